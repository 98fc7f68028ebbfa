#!/usr/bin/python3
"""A caching HTTP proxy for the tests, on 127.0.0.1: it keeps every GET answer
it forwards and serves the kept copy again, however old, unless the request
asks for a fresh one ("Cache-Control: no-cache" or "Pragma: no-cache"). That
is what an office cache does with an answer it already holds while it still
counts as fresh.

Writes its port to --arquivo-porta and, with --log, one JSON line per request
(url, "HIT" or "MISS").
"""
import argparse
import http.client
import json
import threading
import urllib.parse
from anuncio import anuncia_porta
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

OPCOES = None
GUARDADOS = {}
TRAVA = threading.Lock()


def pede_copia_nova(cabecalhos):
    diretivas = ",".join(cabecalhos.get_all("Cache-Control", []) + cabecalhos.get_all("Pragma", []))
    return "no-cache" in [d.strip().lower() for d in diretivas.split(",")]


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def registra(self, resultado):
        if OPCOES.log:
            with TRAVA, open(OPCOES.log, "a") as f:
                f.write(json.dumps({"url": self.path, "resultado": resultado}) + "\n")

    def do_GET(self):
        with TRAVA:
            guardado = None if pede_copia_nova(self.headers) else GUARDADOS.get(self.path)
        if guardado is None:
            guardado = self.busca()
            with TRAVA:
                GUARDADOS[self.path] = guardado
            self.registra("MISS")
        else:
            self.registra("HIT")
        codigo, motivo, cabecalhos, corpo = guardado
        self.send_response(codigo, motivo)
        for k, v in cabecalhos:
            if k.lower() not in ("connection", "transfer-encoding", "content-length"):
                self.send_header(k, v)
        self.send_header("Content-Length", str(len(corpo)))
        self.end_headers()
        self.wfile.write(corpo)

    def busca(self):
        u = urllib.parse.urlsplit(self.path)
        c = http.client.HTTPConnection(u.hostname, u.port or 80, timeout=30)
        caminho = u.path + ("?" + u.query if u.query else "")
        repassados = {k: v for k, v in self.headers.items() if k.lower() not in ("proxy-connection", "connection")}
        c.request("GET", caminho, headers=repassados)
        r = c.getresponse()
        corpo = r.read()
        c.close()
        return r.status, r.reason, r.getheaders(), corpo


def main():
    global OPCOES
    a = argparse.ArgumentParser()
    a.add_argument("--arquivo-porta", required=True)
    a.add_argument("--log")
    OPCOES = a.parse_args()
    ThreadingHTTPServer.daemon_threads = True
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    anuncia_porta(OPCOES.arquivo_porta, server.server_address[1])
    server.serve_forever()


if __name__ == "__main__":
    main()
