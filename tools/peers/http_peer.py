#!/usr/bin/python3
"""HTTP server for the tests and benchmarks: serves a folder on 127.0.0.1 and
misbehaves on demand, chosen by the first path segment:

  /__404/x      404 Not Found
  /__302/x      302 to /x
  /__301/x?para=URL  301 to URL (any scheme)
  /__laco/x     302 to itself, without end
  /__gzip/x     x compressed with "Content-Encoding: gzip", whatever was asked
  /__trunca/x   announces the whole length of x, sends half of it and closes
  /__para/x     sends the headers and half of x, then goes silent
  /__lento/x    sends x in blocks of ?bloco= bytes every ?atraso= seconds
  /__semtamanho/x  sends x without Content-Length (ends by closing)
  /__semrange/x    ignores a Range header (whole file, 200)
  /__infinito/x sends zeros without end and without Content-Length
  /__gota/x     announces x, then sends one byte a second without end

Otherwise "Range: bytes=N-" is honoured (206 from N; 416 beyond the end).

Writes its port to --arquivo-porta when it accepts connections and, with
--log, one JSON line per request (method, path, headers).
Serves HTTPS with --certificado and --chave.
"""
import argparse
import gzip
import json
import os
import re
import socket
import ssl
import threading
import time
import urllib.parse
from anuncio import anuncia_porta
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

OPCOES = None
LOG_LOCK = threading.Lock()


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, *args):
        pass

    def registra(self):
        if not OPCOES.log:
            return
        linha = json.dumps({"metodo": self.command, "caminho": self.path,
                            "cabecalhos": [[k, v] for k, v in self.headers.items()]})
        with LOG_LOCK, open(OPCOES.log, "a") as f:
            f.write(linha + "\n")

    def do_GET(self):
        self.registra()
        url = urllib.parse.urlsplit(self.path)
        q = urllib.parse.parse_qs(url.query)
        partes = urllib.parse.unquote(url.path).lstrip("/").split("/", 1)
        modo = ""
        resto = "/".join(partes)
        if partes[0].startswith("__"):
            modo = partes[0][2:]
            resto = partes[1] if len(partes) > 1 else ""
        if modo == "404":
            return self.simples(404, "Not Found")
        if modo in ("302", "301", "laco"):
            destino = {"302": "/" + resto, "301": q.get("para", [""])[0], "laco": self.path}[modo]
            self.send_response(int(modo) if modo != "laco" else 302)
            self.send_header("Location", destino)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        arq = os.path.realpath(os.path.join(OPCOES.raiz, resto))
        if not arq.startswith(os.path.realpath(OPCOES.raiz) + os.sep) or not os.path.isfile(arq):
            return self.simples(404, "Not Found")
        if modo == "gzip":
            with open(arq, "rb") as f:
                corpo = gzip.compress(f.read())
            self.send_response(200)
            self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(corpo)))
            self.end_headers()
            self.wfile.write(corpo)
            return
        tam = os.path.getsize(arq)
        inicio = 0
        faixa = re.fullmatch(r"bytes=(\d+)-", self.headers.get("Range", "").strip())
        if faixa and modo != "semrange":
            inicio = int(faixa.group(1))
            if inicio >= tam:
                return self.simples(416, "Range Not Satisfiable")
            self.send_response(206)
            self.send_header("Content-Range", "bytes %d-%d/%d" % (inicio, tam - 1, tam))
        else:
            self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if modo not in ("semtamanho", "infinito"):
            self.send_header("Content-Length", str(tam - inicio))
        self.end_headers()
        self.wfile.flush()
        with open(arq, "rb") as f:
            f.seek(inicio)
            tam -= inicio
            if modo in ("trunca", "para"):
                self.wfile.write(f.read(tam // 2))
                self.wfile.flush()
                if modo == "para":
                    time.sleep(3600)
                return
            if modo in ("infinito", "gota"):
                return self.sem_fim(b"\0" * (65536 if modo == "infinito" else 1), modo == "gota")
            if modo == "lento":
                bloco = int(q.get("bloco", ["1024"])[0])
                atraso = float(q.get("atraso", ["0.1"])[0])
                while True:
                    d = f.read(bloco)
                    if not d:
                        break
                    self.wfile.write(d)
                    self.wfile.flush()
                    time.sleep(atraso)
                return
            self.connection.sendfile(f, inicio)

    def sem_fim(self, bloco, devagar):
        try:
            while True:
                self.wfile.write(bloco)
                self.wfile.flush()
                if devagar:
                    time.sleep(1)
        except OSError:
            pass

    def simples(self, codigo, texto):
        corpo = texto.encode()
        self.send_response(codigo, texto)
        self.send_header("Content-Length", str(len(corpo)))
        self.end_headers()
        self.wfile.write(corpo)


def main():
    global OPCOES
    a = argparse.ArgumentParser()
    a.add_argument("--raiz", required=True)
    a.add_argument("--arquivo-porta", required=True)
    a.add_argument("--log")
    a.add_argument("--certificado")
    a.add_argument("--chave")
    OPCOES = a.parse_args()
    ThreadingHTTPServer.daemon_threads = True
    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.socket.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    if OPCOES.certificado:
        ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        ctx.load_cert_chain(OPCOES.certificado, OPCOES.chave)
        server.socket = ctx.wrap_socket(server.socket, server_side=True)
    porta = server.server_address[1]
    anuncia_porta(OPCOES.arquivo_porta, porta)
    server.serve_forever()


if __name__ == "__main__":
    main()
