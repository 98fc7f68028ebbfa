#!/bin/sh
# renovadord must load no toolkit and no display library, directly or through
# another library, and must answer without a display.
set -eu
programa=$1
bibliotecas=$(ldd "$programa")
if printf '%s\n' "$bibliotecas" | grep -E 'libQt|libX|libxcb|libGL|libEGL|libOpenGL|libwayland|libxkb|libgtk|libfontconfig|libfreetype'; then
  echo "renovadord carrega bibliotecas de janela" >&2
  exit 1
fi
env -u DISPLAY -u WAYLAND_DISPLAY "$programa" --version >/dev/null
