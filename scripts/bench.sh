#!/usr/bin/env bash
# Builds and runs the benchmarks (release build in build/bench). The test
# servers are started as for the tests: the store benchmark also measures the
# server path (and says so when it has no server).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
[ -f scripts/servers.sh ] && source scripts/servers.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVA_BUILD_BENCH=ON -DKOVA_BUILD_TESTS=OFF -DKOVA_BUILD_GUI=OFF -DKOVA_WERROR=ON >/dev/null
cmake --build build/bench -j"$(nproc)" --target download_bench catalogo_bench descompacta_bench verifica_bench store_bench
KOVA_SOURCE_DIR=$PWD build/bench/bench/download_bench
build/bench/bench/catalogo_bench
build/bench/bench/descompacta_bench
build/bench/bench/verifica_bench
build/bench/bench/store_bench
