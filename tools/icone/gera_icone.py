#!/usr/bin/env python3
"""Draws the updater's icon (src/win/renovador.ico): the disc and arc of the
Qt view's tray icon, at 16, 32 and 48 pixels, 32-bit with alpha.

Usage: gera_icone.py OUT.ico
"""
import math
import struct
import sys

DISCO = (30, 90, 160)
ARCO = (247, 222, 156)


def pixel(x, y, n):
    """RGBA of the pixel centred at (x, y) of an n x n icon, 4x4 supersampled."""
    soma = [0, 0, 0, 0]
    for sy in range(4):
        for sx in range(4):
            px = (x + (sx + 0.5) / 4) / n * 32
            py = (y + (sy + 0.5) / 4) / n * 32
            dx, dy = px - 16, py - 16
            r = math.hypot(dx, dy)
            if r > 14:
                continue
            cor = DISCO
            # The arc: radius 8, 4 wide, 270 degrees from the right, counter-clockwise.
            angulo = math.degrees(math.atan2(-dy, dx)) % 360
            if abs(r - 8) <= 2 and angulo <= 270:
                cor = ARCO
            soma[0] += cor[0]
            soma[1] += cor[1]
            soma[2] += cor[2]
            soma[3] += 255
    cobertos = soma[3] / 255
    if cobertos == 0:
        return (0, 0, 0, 0)
    return tuple(int(c / cobertos) for c in soma[:3]) + (int(soma[3] / 16),)


def imagem(n):
    """A BMP icon image: header, BGRA rows bottom-up, AND mask."""
    cabecalho = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0)
    linhas = b""
    for y in reversed(range(n)):
        for x in range(n):
            r, g, b, a = pixel(x, y, n)
            linhas += bytes((b, g, r, a))
    mascara = b"\0" * (((n + 31) // 32) * 4 * n)
    return cabecalho + linhas + mascara


def main():
    tamanhos = (16, 32, 48)
    imagens = [imagem(n) for n in tamanhos]
    saida = struct.pack("<HHH", 0, 1, len(tamanhos))
    deslocamento = 6 + 16 * len(tamanhos)
    for n, dados in zip(tamanhos, imagens):
        saida += struct.pack("<BBBBHHII", n, n, 0, 0, 1, 32, len(dados), deslocamento)
        deslocamento += len(dados)
    with open(sys.argv[1], "wb") as f:
        f.write(saida + b"".join(imagens))


if __name__ == "__main__":
    main()
