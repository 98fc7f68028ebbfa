#!/usr/bin/python3
"""FTP server for the tests: one account over a folder, on 127.0.0.1.

Writes the port it listens on to --arquivo-porta once it accepts connections.
--log FILE records the protocol dialogue (the mode tests read it).
--lento N sleeps N seconds after each block sent (the cancel tests need a
transfer that lasts).
"""
import argparse
import logging
import time

from anuncio import anuncia_porta
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer


def main():
    a = argparse.ArgumentParser()
    a.add_argument("--raiz", required=True)
    a.add_argument("--usuario", required=True)
    a.add_argument("--senha", required=True)
    a.add_argument("--arquivo-porta", required=True)
    a.add_argument("--lento", type=float, default=0.0)
    a.add_argument("--log")
    o = a.parse_args()
    if o.log:
        logging.basicConfig(filename=o.log, level=logging.DEBUG)

    auth = DummyAuthorizer()
    auth.add_user(o.usuario, o.senha, o.raiz, perm="elr")
    handler = FTPHandler
    handler.authorizer = auth
    handler.passive_ports = None
    if o.lento > 0:
        class DTPLento(DTPHandler):
            ac_out_buffer_size = 4096

            def send(self, data):
                time.sleep(o.lento)
                return super().send(data)

        handler.dtp_handler = DTPLento
        handler.use_sendfile = False
    server = FTPServer(("127.0.0.1", 0), handler)
    porta = server.socket.getsockname()[1]
    anuncia_porta(o.arquivo_porta, porta)
    server.serve_forever()


if __name__ == "__main__":
    main()
