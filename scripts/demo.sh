#!/usr/bin/env bash
# The updater's main job on a demo installation: sample modules are published
# with kova-publica (signed catalog, a hash per file) and served over HTTP on
# 127.0.0.1; the installation pins the maker's public key; the updater checks,
# verifies, downloads and installs what changed; a second run finds nothing.
#   --usuarios N   the suite's server program (a stand-in) runs with N users
#                  connected: a first run refuses to replace it, then it ends.
set -euo pipefail
USUARIOS=""
if [ "${1:-}" = "--usuarios" ]; then USUARIOS=${2:?"uso: demo.sh [--usuarios N]"}; fi
cd "$(dirname "$0")/.."
ROOT=$PWD
# KOVA_DEMO_BIN: an existing build folder to use instead of building the release one.
if [ -n "${KOVA_DEMO_BIN:-}" ]; then BIN=$KOVA_DEMO_BIN; else bash scripts/build.sh; BIN=$ROOT/build/release; fi
DEMO=${KOVA_DEMO_DIR:-$ROOT/build/demo}
PY=/usr/bin/python3

rm -rf "$DEMO"
mkdir -p "$DEMO"/{fonte,servidor,instalacao/KOVA_8/ESQUEMA}
FONTE=$DEMO/fonte INST=$DEMO/instalacao

echo "== Módulos de exemplo (arquivos PE com versão, ajuda, instalador, beta)"
gera() { "$BIN/tools/pe/kova-gera-pe" "$1" "$2" >/dev/null; }
# This build under its own name (the catalog's row for the updater), and the
# terminals' Windows updater as an ordinary file.
cp "$BIN/src/app/renovador" "$FONTE/renovador"
gera "$FONTE/renovador.exe" 8.0.26.1
gera "$FONTE/7z.dll" 9.20.0.0
gera "$FONTE/7za.dll" 9.20.0.0
gera "$FONTE/contabil.exe" 8.21.14.418
gera "$FONTE/folha.exe" 8.21.3.10
gera "$FONTE/betafolha.exe" 8.22.0.1
gera "$FONTE/tesouraria.exe" 8.20.1.5
gera "$FONTE/pacotes.exe" 8.0.0.5
[ -z "$USUARIOS" ] || gera "$FONTE/kovaservidor.exe" 8.21.14.418
printf 'Ajuda do KOVA 8 (demonstração)\n' >"$FONTE/kova9.chm"
printf 'Leia-me da versão de demonstração\n' >"$FONTE/leiame.txt"
cat >"$DEMO/descricoes.txt" <<'TXT'
renovador;Atualizador do servidor;XX
renovador.exe;Atualizador dos terminais;XX
contabil.exe;Contabilidade Pública;XX
folha.exe;Folha de Pagamento;XX
betafolha.exe;Folha de Pagamento (beta);XX
tesouraria.exe;Tesouraria;XX
pacotes.exe;Instalador de Pacotes;XX
kova9.chm;Ajuda do Sistema;XX
leiame.txt;Leia-me;XX
TXT
echo "== Par de chaves do fabricante e catálogo assinado"
"$BIN/tools/kova-publica/kova-publica" --gera-chave "$DEMO/chaves"
"$BIN/tools/kova-publica/kova-publica" --descricoes "$DEMO/descricoes.txt" --usuario demonstracao \
  --chave "$DEMO/chaves/kova-catalogo.chave" "$FONTE" "$DEMO/servidor/web"

echo "== Servidor HTTP em 127.0.0.1"
PORTA=$($PY -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
$PY -m http.server "$PORTA" --bind 127.0.0.1 --directory "$DEMO/servidor" >"$DEMO/http.log" 2>&1 &
SERVIDOR=$!
PAR=""
trap 'kill $SERVIDOR $PAR 2>/dev/null || true' EXIT
for _ in $(seq 50); do
  $PY -c "import socket; socket.create_connection(('127.0.0.1', $PORTA), 1)" 2>/dev/null && break
  sleep 0.1
done
echo "http://127.0.0.1:$PORTA/web/contabilidade/kova8zip/"

echo "== Instalação de demonstração em $INST"
cp "$BIN/src/app/renovador" "$INST/renovador"
printf '[KOVA]\r\nTipo=SERVIDOR\r\nCaminho_Base_Dados=%s/KOVA_8/DADOS/\r\nAno=2024\r\n' "$INST" >"$INST/KOVA.INI"
cat >"$INST/renovador.ini" <<INI
[SERVIDOR1]
Nome=Servidor de demonstração
HTTP=http://127.0.0.1:$PORTA/web/
FTP=127.0.0.1
[CHAVES]
ChavePublica=$(cat "$DEMO/chaves/kova-catalogo.pub")
[BANCO]
ServidorLocal=
INI
printf '[LOCAL]\r\nACELERADOR=0\r\nTIPO=0\r\n' >"$INST/downloadftp.ini"
# Older copies of some modules; tesouraria.exe and the help file stay current.
gera "$INST/contabil.exe" 8.21.14.400
gera "$INST/folha.exe" 8.21.3.10
cp "$FONTE/tesouraria.exe" "$FONTE/kova9.chm" "$FONTE/7z.dll" "$FONTE/7za.dll" "$INST/"
touch -d '2020-01-01' "$INST/kova9.chm"
[ -z "$USUARIOS" ] || gera "$INST/kovaservidor.exe" 8.21.14.400

retrato() { (cd "$INST" && find . -maxdepth 1 -type f ! -name '*.ini' ! -name '*.INI' ! -name proxi.txt \
  ! -name renovador ! -name renovador.estado -printf '%f %s\n' | sort | while read -r n t; do echo "$n $t $(md5sum <"$n" | cut -c1-8)"; done); }
retrato >"$DEMO/antes.txt"

# The window when there is a display (KOVA_DEMO_SEM_JANELA=1 forces the headless run).
executa() {
  if [ -n "${DISPLAY:-}" ] && [ -z "${KOVA_DEMO_SEM_JANELA:-}" ]; then
    echo "Na janela: \"Verificar Atualizações\", responda \"Sim\" e feche a janela ao terminar."
    "$INST/renovador" ok
  else
    "$INST/renovador" --agendado
  fi
}

if [ -n "$USUARIOS" ]; then
  echo "== Programa servidor da suíte com $USUARIOS usuário(s) conectado(s)"
  "$BIN/tools/mensagens/kova-servidor-conexoes" --usuarios "$USUARIOS" &
  PAR=$!
  # Its window is a socket in the account's message folder.
  if [ "$(id -u)" = 0 ]; then MENSAGENS=/run/kova; else MENSAGENS="/run/user/$(id -u)/kova /tmp/kova-$(id -u)*"; fi
  janela() { for m in $MENSAGENS; do compgen -G "$m/TfKOVAServidor.*" && return 0; done; return 1; }
  for _ in $(seq 100); do janela >/dev/null && break; sleep 0.1; done
  saida=$("$INST/renovador" --agendado) || true
  echo "$saida"
  grep -q "conectados\? ao sistema!" <<<"$saida"
  mv "$INST"/DownloadLog/LOG_*.TXT "$DEMO/historico-usuarios-conectados.txt" 2>/dev/null || true
  echo "== O programa servidor termina: ninguém mais conectado"
  kill "$PAR"
  wait "$PAR" || true
  PAR=""
fi

echo "== Primeira execução"
status=0
executa || status=$?
echo "(código de saída: $status)"
retrato >"$DEMO/depois.txt"
# Both runs may fall in the same minute, the history file's name: keep the first one aside.
mv "$INST"/DownloadLog/LOG_*.TXT "$DEMO/historico-primeira-execucao.txt" 2>/dev/null || true
echo "== Conferência do que foi recebido"
# The history is Windows-1252 with CR LF, as the suite reads it: converted for this terminal.
iconv -f WINDOWS-1252 -t "$(locale charmap 2>/dev/null || echo UTF-8)//TRANSLIT" "$DEMO/historico-primeira-execucao.txt" |
  tr -d '\r' | grep -i "arquivos verificados"
echo "Série do catálogo aceito: $(grep -a '^Serie=' "$INST/renovador.estado" | tr -d '\r' | cut -d= -f2)"

echo "== O que mudou na pasta dos módulos"
diff "$DEMO/antes.txt" "$DEMO/depois.txt" | sed -n 's/^< \([^ ]*\).*/  antes:  \1/p; s/^> \([^ ]*\) \([^ ]*\).*/  depois: \1 (\2 bytes)/p' || true

echo "== Segunda execução"
saida=$("$INST/renovador" --agendado) || true
echo "$saida"
grep -q "Nenhuma Atualização no Momento..." <<<"$saida"
echo "== Demonstração concluída: históricos em $DEMO/historico-primeira-execucao.txt e $INST/DownloadLog/"
exit "$status"
