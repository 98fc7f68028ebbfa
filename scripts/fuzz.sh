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

# The catalog data packet reader and the filter parser, from a small seed corpus.
clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -Wall -Wextra -Werror -I src fuzz/catalogo_pacote_fuzz.cpp src/catalog/pacote_dados.cpp src/catalog/filtro.cpp \
  src/platform/codificacao.cpp src/platform/data_hora.cpp -lpugixml -o "$SAIDA/catalogo_pacote_fuzz"
corpus_pacote=$(mktemp -d)
trap 'rm -rf "$corpus" "$corpus_pacote"' EXIT
cp fuzz/corpus/catalogo_pacote/* "$corpus_pacote/"
echo "fuzz: catalogo_pacote por ${SEGUNDOS}s"
"$SAIDA/catalogo_pacote_fuzz" -max_total_time="$SEGUNDOS" -max_len=8192 -print_final_stats=1 \
  -artifact_prefix="$SAIDA/" "$corpus_pacote" 2>"$SAIDA/catalogo_pacote_fuzz.log" || {
  tail -n 60 "$SAIDA/catalogo_pacote_fuzz.log"
  echo "fuzz: catalogo_pacote FALHOU (entrada em $SAIDA/)"
  exit 1
}
grep -E '^stat::number_of_executed_units|^Done' "$SAIDA/catalogo_pacote_fuzz.log" || true
echo "fuzz: catalogo_pacote sem falhas"
