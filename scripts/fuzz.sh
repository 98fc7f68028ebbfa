#!/usr/bin/env bash
# Fuzzes the parsers of outside input with libFuzzer (clang) for a bounded time
# each, starting from the committed corpora under fuzz/corpus/.
set -euo pipefail
cd "$(dirname "$0")/.."
SEGUNDOS=${KOVA_FUZZ_SEGUNDOS:-60}
SAIDA=${KOVA_FUZZ_BUILD:-build/fuzz}
mkdir -p "$SAIDA"
# New inputs go to scratch copies, so the committed corpora stay as they are.
TRABALHO=$(mktemp -d)
trap 'rm -rf "$TRABALHO"' EXIT

# fuzz <name> <max input length> <sources and libraries...>: builds fuzz/<name>_fuzz.cpp
# and runs it from fuzz/corpus/<name>/.
fuzz() {
  local nome=$1 max=$2
  shift 2
  clang++ -std=c++20 -g -O1 -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    -Wall -Wextra -Werror -I src "fuzz/${nome}_fuzz.cpp" "$@" -o "$SAIDA/${nome}_fuzz" || return 1
  local corpus="$TRABALHO/$nome" log="$SAIDA/${nome}_fuzz.log"
  mkdir -p "$corpus"
  cp "fuzz/corpus/$nome/"* "$corpus/"
  echo "fuzz: $nome por ${SEGUNDOS}s"
  if ! "$SAIDA/${nome}_fuzz" -max_total_time="$SEGUNDOS" -max_len="$max" -print_final_stats=1 \
    -artifact_prefix="$SAIDA/" "$corpus" 2>"$log"; then
    tail -n 60 "$log"
    echo "fuzz: $nome FALHOU (entrada em $SAIDA/)"
    return 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$log" || true
  echo "fuzz: $nome sem falhas"
}

status=0
fuzz versao_pe 4096 src/platform/versao_pe.cpp || status=1
# The catalog data packet reader, the filter parser and the module list's number formatting.
fuzz catalogo_pacote 8192 src/catalog/pacote_dados.cpp src/catalog/filtro.cpp src/platform/codificacao.cpp \
  src/platform/data_hora.cpp src/platform/arquivos.cpp src/platform/posix/arquivos.cpp src/platform/relogio.cpp \
  src/platform/posix/relogio.cpp src/install/formatos.cpp src/platform/escrita_segura.cpp \
  src/platform/posix/escrita_segura.cpp -lpugixml || status=1
# The window-message records of the suite's programs.
fuzz registros_mensagem 4096 src/schedule/registros_mensagem.cpp src/schedule/mensagens_processos.cpp \
  src/schedule/criptografa.cpp src/platform/codificacao.cpp src/platform/conversao.cpp src/platform/arquivos.cpp src/platform/posix/arquivos.cpp \
  src/platform/data_hora.cpp src/platform/relogio.cpp src/platform/posix/relogio.cpp src/platform/posix/ipc.cpp || status=1
# The application exception handler's rules over any error message.
fuzz app_exception 4096 src/errors/app_exception.cpp src/errors/traduz_erro_ib.cpp src/platform/codificacao.cpp ||
  status=1
exit $status
