#!/usr/bin/env bash
# The Windows build's fetch and unpack under Wine, against the Linux build and
# against curl and bsdtar on Linux, in the same run (each sample runs the sides
# in another order). Wine's cost shows twice: in the operation's own time,
# measured inside the process, and in the whole process, Wine's start included.
# Usage: bench-windows.sh [--rapido] [--amostras N]   (default 5 samples, or
# KOVA_BENCH_AMOSTRAS; --rapido: small sizes and one sample, only to show that
# it runs). Needs scripts/build-windows.sh done (KOVA_WINDOWS_BUILD, default
# build/windows) and a Linux build with -DKOVA_BUILD_BENCH=ON (KOVA_LINUX_BENCH,
# default build/bench, as scripts/bench.sh makes it).
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
WIN=${KOVA_WINDOWS_BUILD:-$ROOT/build/windows}
LINUX=${KOVA_LINUX_BENCH:-$ROOT/build/bench}
AMOSTRAS=${KOVA_BENCH_AMOSTRAS:-5}
MIB=256 ENTRADAS=16 MIB_ENTRADA=16
while [ $# -gt 0 ]; do
  case $1 in
    --rapido) AMOSTRAS=1 MIB=8 ENTRADAS=4 MIB_ENTRADA=1 ;;
    --amostras) AMOSTRAS=$2 && shift ;;
    *) echo "uso: bench-windows.sh [--rapido] [--amostras N]" >&2 && exit 2 ;;
  esac
  shift
done
UMA_LINUX=$LINUX/bench/kova-bench-uma
UMA_WINDOWS=$WIN/bench/kova-bench-uma.exe
for f in "$UMA_LINUX" "$UMA_WINDOWS"; do
  [ -x "$f" ] || { echo "bench-windows: falta $f" >&2 && exit 1; }
done
command -v bsdtar >/dev/null || { echo "bench-windows: falta bsdtar (libarchive-tools)" >&2 && exit 1; }

TMP=$(mktemp -d /tmp/kova-bench-wine.XXXXXX)
export WINEPREFIX=$TMP/prefixo WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
SERVIDOR=""
limpa() {
  [ -z "$SERVIDOR" ] || kill "$SERVIDOR" 2>/dev/null || true
  timeout 30 wineserver -k 2>/dev/null || true
  timeout 30 wineserver -w 2>/dev/null || true
  rm -rf "$TMP"
}
trap limpa EXIT
mkdir -p "$WINEPREFIX" "$TMP/dados"
wineserver -p
timeout 300 wineboot -i >/dev/null 2>&1
carga_inicial=$(cut -d' ' -f1-3 /proc/loadavg)

DADOS=$TMP/dados
truncate -s "${MIB}M" "$DADOS/grande.bin"
RESUMO=$(sha256sum "$DADOS/grande.bin" | cut -d' ' -f1)
"$UMA_LINUX" prepara-zip "$DADOS/grande.zip" "$ENTRADAS" "$MIB_ENTRADA" >/dev/null
/usr/bin/python3 "$ROOT/tools/peers/http_peer.py" --raiz "$DADOS" --arquivo-porta "$TMP/porta" --log /dev/null \
  >/dev/null 2>&1 &
SERVIDOR=$!
for _ in $(seq 100); do [ -s "$TMP/porta" ] && break; sleep 0.1; done
URL=http://127.0.0.1:$(cat "$TMP/porta")/grande.bin
W() { winepath -w "$1" 2>/dev/null; }

# lado NAME: one run of a side; prints "<seconds of the operation> <seconds of the process>".
lado() {
  local destino=$TMP/destino inicio interno
  rm -rf "$destino" && mkdir -p "$destino"
  inicio=$(date +%s.%N)
  case $1 in
    curl) curl -sS -o "$destino/grande.bin" "$URL" ;;
    linux) interno=$("$UMA_LINUX" baixa "$URL" "$destino/grande.bin") ;;
    linux-sha) interno=$("$UMA_LINUX" baixa "$URL" "$destino/grande.bin" "$RESUMO") ;;
    wine) interno=$(wine "$UMA_WINDOWS" baixa "$URL" "$(W "$destino")\\grande.bin") ;;
    wine-sha) interno=$(wine "$UMA_WINDOWS" baixa "$URL" "$(W "$destino")\\grande.bin" "$RESUMO") ;;
    bsdtar) bsdtar -xf "$DADOS/grande.zip" -C "$destino" ;;
    linux-zip) interno=$("$UMA_LINUX" descompacta "$DADOS/grande.zip" "$destino") ;;
    wine-zip) interno=$(wine "$UMA_WINDOWS" descompacta "$(W "$DADOS/grande.zip")" "$(W "$destino")") ;;
  esac
  local total
  total=$(echo "$(date +%s.%N) $inicio" | awk '{printf "%.6f", $1 - $2}')
  case $1 in
    *-zip | bsdtar) [ -s "$destino/grande/modulo0.exe" ] ;;
    *) [ "$(stat -c %s "$destino/grande.bin")" = $((MIB << 20)) ] ;;
  esac || { echo "bench-windows: $1 não produziu o resultado esperado" >&2 && return 1; }
  echo "$(echo "${interno:-$total}" | tr -d '\r' | tail -n 1) $total"
}

RESULTADOS=$TMP/resultados
for ((i = 0; i < AMOSTRAS; i++)); do
  for grupo in "curl linux linux-sha wine wine-sha" "bsdtar linux-zip wine-zip"; do
    read -ra lados <<<"$grupo"
    for ((j = 0; j < ${#lados[@]}; j++)); do
      l=${lados[$(((i + j) % ${#lados[@]}))]}
      echo "$l $i $(lado "$l")" >>"$RESULTADOS"
    done
  done
done

/usr/bin/python3 - "$RESULTADOS" "$MIB" "$((ENTRADAS * MIB_ENTRADA))" "$AMOSTRAS" <<'PY'
import statistics, sys
linhas = [l.split() for l in open(sys.argv[1])]
mib, mib_zip, n = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
t = {}  # side -> (operation seconds, process seconds) per sample
for lado, i, interno, total in linhas:
    t.setdefault(lado, {})[int(i)] = (float(interno), float(total))
def serie(v, rotulo, unidade):
    print(f"  {rotulo}: mediana {statistics.median(v):.3f}{unidade} (mín. {min(v):.3f}, máx. {max(v):.3f})")
def razao(a, b, rotulo, qual=0, qual_b=0):
    serie([t[b][i][qual_b] / t[a][i][qual] for i in range(n)], rotulo, "")
print(f"bench-windows: download de {mib} MiB por HTTP (127.0.0.1), {n} amostras")
for lado, rotulo in [("curl", "curl (Linux)"), ("linux", "nosso cliente, Linux"),
                     ("linux-sha", "nosso cliente conferindo o SHA-256, Linux"), ("wine", "nosso cliente, Wine"),
                     ("wine-sha", "nosso cliente conferindo o SHA-256, Wine")]:
    serie([mib / t[lado][i][0] for i in range(n)], rotulo + " (operação)", " MiB/s")
serie([mib / t["wine"][i][1] for i in range(n)], "nosso cliente, Wine (processo inteiro)", " MiB/s")
razao("linux", "curl", "razão de vazão nosso/curl, Linux")
razao("linux-sha", "curl", "razão de vazão conferindo/curl, Linux")
razao("wine", "curl", "razão de vazão nosso no Wine/curl no Linux (operação)")
razao("wine-sha", "curl", "razão de vazão conferindo no Wine/curl no Linux (operação)")
razao("wine", "curl", "razão de vazão nosso no Wine/curl no Linux (processo inteiro)", 1, 1)
razao("wine", "linux", "custo do Wine: vazão no Wine/no Linux (operação)")
print(f"bench-windows: descompactação de um zip de {mib_zip} MiB, {n} amostras")
for lado, rotulo in [("bsdtar", "bsdtar -xf (Linux)"), ("linux-zip", "DescompactaArquivo, Linux"),
                     ("wine-zip", "DescompactaArquivo, Wine")]:
    serie([t[lado][i][0] for i in range(n)], rotulo + " (operação)", " s")
serie([t["wine-zip"][i][1] for i in range(n)], "DescompactaArquivo, Wine (processo inteiro)", " s")
razao("linux-zip", "bsdtar", "razão de velocidade nosso/bsdtar, Linux")
razao("wine-zip", "bsdtar", "razão de velocidade nosso no Wine/bsdtar no Linux (operação)")
razao("wine-zip", "bsdtar", "razão de velocidade nosso no Wine/bsdtar no Linux (processo inteiro)", 1, 1)
razao("wine-zip", "linux-zip", "custo do Wine: velocidade no Wine/no Linux (operação)")
PY
echo "  máquina: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) núcleos;" \
  "carga no início $carga_inicial, no fim $(cut -d' ' -f1-3 /proc/loadavg); $(wine --version)"
