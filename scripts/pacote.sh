#!/usr/bin/env bash
# Debian packages of the updater from a Release build: kova-renovador (without a
# window) and kova-renovador-janela, into <build>/pacotes.
#   KOVA_PACOTE_BUILD    the build folder (build/pacote); an existing Release build is reused
#   KOVA_PACOTE_REVISAO  the packages' Debian revision (1)
#   KOVA_PACOTE_SAIDA    where the .deb files go (<build>/pacotes)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${KOVA_PACOTE_BUILD:-$PWD/build/pacote}
SAIDA=${KOVA_PACOTE_SAIDA:-$BUILD/pacotes}

bash scripts/install-deps.sh
LANCADOR=()
if command -v ccache >/dev/null; then
  LANCADOR=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVA_BUILD_TESTS=OFF -DKOVA_WERROR=ON \
  -DKOVA_PACOTE_REVISAO="${KOVA_PACOTE_REVISAO:-1}" "${LANCADOR[@]}" >/dev/null
cmake --build "$BUILD" -j"$(nproc)"
rm -rf "$SAIDA"
(cd "$BUILD" && cpack -G DEB -B "$SAIDA" >/dev/null)
rm -rf "$SAIDA/_CPack_Packages"
ls "$SAIDA"/*.deb
