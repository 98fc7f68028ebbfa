#!/usr/bin/env bash
# Builds and runs the benchmarks (release build in build/bench). The test
# servers are started as for the tests: the store benchmark also measures the
# server path (and says so when it has no server). Arguments go to each
# benchmark: --amostras N (default 5, or KOVA_BENCH_AMOSTRAS), --rapido.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
[ -f scripts/servers.sh ] && source scripts/servers.sh
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKOVA_BUILD_BENCH=ON -DKOVA_BUILD_TESTS=OFF -DKOVA_BUILD_GUI=OFF -DKOVA_WERROR=ON >/dev/null
cmake --build build/bench -j"$(nproc)" --target download_bench catalogo_bench descompacta_bench verifica_bench store_bench
bash scripts/roda-benchs.sh build/bench "$@"
