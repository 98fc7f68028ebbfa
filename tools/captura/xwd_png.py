#!/usr/bin/env python3
"""Converts an X window dump (xwd, 24/32-bit TrueColor, ZPixmap) to PNG,
optionally cropped: xwd_png.py IN.xwd OUT.png [X Y WIDTH HEIGHT]."""
import struct
import sys
import zlib


def le_xwd(dados):
    campos = struct.unpack(">25I", dados[:100])
    tamanho_cabecalho, _versao, formato, profundidade, largura, altura = campos[:6]
    ordem_bytes, bits_por_pixel, bytes_por_linha = campos[7], campos[11], campos[12]
    mascaras = campos[14:17]
    cores = campos[19]
    if formato != 2 or bits_por_pixel not in (24, 32) or profundidade < 24:
        raise SystemExit("xwd_png: só ZPixmap de 24 ou 32 bits")
    inicio = tamanho_cabecalho + cores * 12
    passo = bits_por_pixel // 8
    deslocamentos = [(m & -m).bit_length() - 1 for m in mascaras]
    linhas = []
    for y in range(altura):
        base = inicio + y * bytes_por_linha
        linha = bytearray()
        for x in range(largura):
            p = dados[base + x * passo : base + x * passo + passo]
            v = int.from_bytes(p, "little" if ordem_bytes == 0 else "big")
            linha += bytes(((v & m) >> d) & 0xFF for m, d in zip(mascaras, deslocamentos))
        linhas.append(bytes(linha))
    return largura, altura, linhas


def grava_png(caminho, largura, altura, linhas):
    def bloco(tipo, conteudo):
        return struct.pack(">I", len(conteudo)) + tipo + conteudo + struct.pack(">I", zlib.crc32(tipo + conteudo))

    cru = b"".join(b"\0" + l for l in linhas)
    png = b"\x89PNG\r\n\x1a\n" + bloco(b"IHDR", struct.pack(">IIBBBBB", largura, altura, 8, 2, 0, 0, 0))
    png += bloco(b"IDAT", zlib.compress(cru, 9)) + bloco(b"IEND", b"")
    with open(caminho, "wb") as f:
        f.write(png)


def main():
    largura, altura, linhas = le_xwd(open(sys.argv[1], "rb").read())
    if len(sys.argv) == 7:
        x, y, l, a = (int(v) for v in sys.argv[3:7])
        l, a = min(l, largura - x), min(a, altura - y)
        linhas = [linha[x * 3 : (x + l) * 3] for linha in linhas[y : y + a]]
        largura, altura = l, a
    grava_png(sys.argv[2], largura, altura, linhas)


if __name__ == "__main__":
    main()
