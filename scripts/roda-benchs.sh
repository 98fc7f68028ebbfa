#!/usr/bin/env bash
# Runs every benchmark built in BUILD (with -DKOVA_BUILD_BENCH=ON), each to its
# end even when one before failed; ends with 1 when any failed to run.
# Usage: roda-benchs.sh BUILD [--rapido] [--amostras N]
# --rapido: small sizes and one sample each, only to show that they run
# (scripts/test.sh); timings are printed, never judged.
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD=$1
shift
export KOVA_SOURCE_DIR=$PWD
falhas=()
for b in download_bench catalogo_bench descompacta_bench verifica_bench store_bench; do
  if ! "$BUILD/bench/$b" "$@"; then
    echo "$b falhou" >&2
    falhas+=("$b")
  fi
done
if [ ${#falhas[@]} -gt 0 ]; then
  echo "benchmarks que falharam: ${falhas[*]}" >&2
  exit 1
fi
