#!/usr/bin/env bash
# Draws the main window with a filled module list into docs/janela_principal.png
# on Qt's offscreen platform (no display needed) and prints how long it took to open.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${KOVA_SCREENSHOT_BUILD:-build/screenshot}
bash scripts/install-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVA_BUILD_TESTS=OFF -DKOVA_WERROR=ON >/dev/null
cmake --build "$BUILD" --target renovador-captura -j"$(nproc)"
mkdir -p docs
QT_QPA_PLATFORM=offscreen "$BUILD/src/app/renovador-captura" docs/janela_principal.png
