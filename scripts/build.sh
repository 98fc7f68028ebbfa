#!/usr/bin/env bash
# Release build of the updater and its tools into build/release.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVA_BUILD_TESTS=OFF -DKOVA_WERROR=ON >/dev/null
cmake --build build/release -j"$(nproc)"
