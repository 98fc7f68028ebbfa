#!/usr/bin/env bash
# Fuzzes the PE version reader with libFuzzer (clang) for a bounded time,
# starting from the committed corpus of generated PE files.
set -euo pipefail
cd "$(dirname "$0")/.."
SEGUNDOS=${KOVA_FUZZ_SEGUNDOS:-60}
SAIDA=${KOVA_FUZZ_BUILD:-build/fuzz}
mkdir -p "$SAIDA"

clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Wall -Wextra -Werror -I src fuzz/versao_pe_fuzz.cpp src/platform/versao_pe.cpp -o "$SAIDA/versao_pe_fuzz"

# New inputs go to a scratch copy, so the committed corpus stays as it is.
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus/versao_pe/* "$corpus/"
echo "fuzz: versao_pe por ${SEGUNDOS}s"
"$SAIDA/versao_pe_fuzz" -max_total_time="$SEGUNDOS" -max_len=4096 -print_final_stats=1 \
  -artifact_prefix="$SAIDA/" "$corpus" 2>"$SAIDA/versao_pe_fuzz.log" || {
  tail -n 60 "$SAIDA/versao_pe_fuzz.log"
  echo "fuzz: versao_pe FALHOU (entrada em $SAIDA/)"
  exit 1
}
grep -E '^stat::number_of_executed_units|^Done' "$SAIDA/versao_pe_fuzz.log" || true
echo "fuzz: versao_pe sem falhas"
