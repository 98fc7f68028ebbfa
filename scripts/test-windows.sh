#!/usr/bin/env bash
# Runs the Windows build under Wine, in a fresh Wine prefix removed at the end:
# the core's test programs (ctest in the Windows build folder), then
# renovador.exe --agendado end to end against the Linux tests' HTTP server on
# 127.0.0.1 (check, fetch, verify, unpack, install, history; a refusal while the
# suite's server program, a stand-in window, reports users, then a run with
# nobody connected; a second run finds nothing), after the window under Xvfb,
# driven through window messages. Needs scripts/build-windows.sh done and the
# Linux tools (kova-publica, kova-gera-pe) of KOVA_LINUX_BUILD (default
# build/test). KOVA_WINDOWS_NUCLEO=0 leaves out the core's test programs. With
# --captura FILE.png only the window runs, and its picture after the check is
# written to FILE.png (the README's), and of the schedule page to FILE_agenda.png.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
WIN=${KOVA_WINDOWS_BUILD:-$ROOT/build/windows}
LINUX=${KOVA_LINUX_BUILD:-$ROOT/build/test}
PY=/usr/bin/python3
EXE=$WIN/src/win/renovador.exe
CAPTURA=""
if [ "${1:-}" = --captura ]; then
  CAPTURA=$(realpath -m "${2:?uso: test-windows.sh [--captura ARQUIVO.png]}")
  KOVA_WINDOWS_NUCLEO=0
fi
[ -x "$LINUX/tools/kova-publica/kova-publica" ] || {
  echo "test-windows: falta $LINUX/tools/kova-publica/kova-publica" >&2
  exit 1
}

TMP=$(mktemp -d /tmp/kova-wine.XXXXXX)
export WINEPREFIX=$TMP/prefixo WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
SERVIDORES=()
PACOTES=(xvfb)
[ -z "$CAPTURA" ] || PACOTES+=(x11-apps x11-utils)  # xwd, xwininfo
for p in "${PACOTES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' ||
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$p" >/dev/null
done
limpa() {
  [ ${#SERVIDORES[@]} -eq 0 ] || kill "${SERVIDORES[@]}" 2>/dev/null || true
  timeout 30 wineserver -k 2>/dev/null || true
  timeout 30 wineserver -w 2>/dev/null || true
  rm -rf "$TMP"
}
trap limpa EXIT

inicio=$SECONDS
mkdir -p "$WINEPREFIX"
# Every Wine process of the run draws on one Xvfb display of its own: a prefix
# whose first window came up without a display has no graphics driver at all.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$TMP/tela" 2>/dev/null &
SERVIDORES+=($!)
for _ in $(seq 100); do [ -s "$TMP/tela" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$TMP/tela")
# One wineserver for every test program, started before the prefix is made (a
# second one cannot take over): each start then costs far less.
wineserver -p
timeout 300 wineboot -i >/dev/null 2>&1
# wineboot -i under a persistent wineserver leaves two service control
# managers running, each with its own list: a service created through one is
# unknown to the other. The server restarted has one.
wineserver -k
wineserver -w
wineserver -p
# One program first, alone, so that the desktop and the services come up
# before test programs start side by side (the suite's window messages need them).
timeout 120 wine reg query 'HKCU\Software\Wine' >/dev/null 2>&1 || true
echo "test-windows: prefixo do Wine pronto em $((SECONDS - inicio)) s"

status=0
if [ "${KOVA_WINDOWS_NUCLEO:-1}" != 0 ]; then
  timeout 1800 ctest --test-dir "$WIN" --output-on-failure -j2 --timeout 300 || status=1
  echo "test-windows: testes do núcleo em $((SECONDS - inicio)) s"
fi

# End to end: modules published with kova-publica (signed catalog, a hash per
# file), served over HTTP; the installation pins the maker's key.
E2E=$TMP/e2e
FONTE=$E2E/fonte INST=$E2E/instalacao
mkdir -p "$FONTE" "$E2E/servidor" "$INST/KOVA_8/ESQUEMA"
gera() { "$LINUX/tools/pe/kova-gera-pe" "$1" "$2" >/dev/null; }
cp "$EXE" "$FONTE/renovador.exe"  # the updater's own row: this build
gera "$FONTE/contabil.exe" 8.21.14.418
gera "$FONTE/folha.exe" 8.21.3.10
gera "$FONTE/tesouraria.exe" 8.20.1.5
gera "$FONTE/kovaservidor.exe" 8.21.0.2
gera "$FONTE/7z.dll" 9.20.0.0
gera "$FONTE/7za.dll" 9.20.0.0
printf 'Leia-me (teste no Windows)\r\n' >"$FONTE/leiame.txt"
"$LINUX/tools/kova-publica/kova-publica" --gera-chave "$E2E/chaves" >/dev/null
"$LINUX/tools/kova-publica/kova-publica" --usuario teste --chave "$E2E/chaves/kova-catalogo.chave" \
  "$FONTE" "$E2E/servidor/web" >/dev/null

inicia() {  # inicia NAME SCRIPT ARGS...: a test server of tools/peers; its port in $PORTA
  local nome=$1 script=$2
  shift 2
  $PY "$ROOT/tools/peers/$script" --raiz "$E2E/servidor" --arquivo-porta "$E2E/$nome.porta" \
    --log "$E2E/$nome.log" "$@" >"$E2E/$nome.saida" 2>&1 &
  SERVIDORES+=($!)
  for _ in $(seq 100); do [ -s "$E2E/$nome.porta" ] && break; sleep 0.1; done
  PORTA=$(cat "$E2E/$nome.porta")
}
inicia ftp ftp_peer.py --usuario kova --senha segredo
PORTA_FTP=$PORTA
inicia http http_peer.py

cp "$EXE" "$INST/renovador.exe"
DADOS=$(winepath -w "$INST/KOVA_8/DADOS" 2>/dev/null)
printf '[KOVA]\r\nTipo=SERVIDOR\r\nCaminho_Base_Dados=%s\\\r\nAno=2024\r\n' "$DADOS" >"$INST/KOVA.INI"
printf '[SERVIDOR1]\r\nNome=Servidor de teste\r\nHTTP=http://127.0.0.1:%s/web/\r\nFTP=127.0.0.1\r\n[CHAVES]\r\nChavePublica=%s\r\n' \
  "$PORTA" "$(cat "$E2E/chaves/kova-catalogo.pub")" >"$INST/renovador.ini"
printf '[LOCAL]\r\nACELERADOR=0\r\nTIPO=0\r\n' >"$INST/downloadftp.ini"
gera "$INST/contabil.exe" 8.21.14.400  # older: replaced
gera "$INST/kovaservidor.exe" 8.21.0.1  # the suite's server program, older: replaced once nobody is connected
cp "$FONTE/tesouraria.exe" "$FONTE/7z.dll" "$FONTE/7za.dll" "$INST/"
# The same installation fetching by FTP (passive: a port on proxi.txt's second line).
INST_FTP=$E2E/instalacao-ftp
cp -a "$INST" "$INST_FTP"
printf '[SERVIDOR1]\r\nNome=Servidor de teste\r\nHTTP=http://127.0.0.1:1/web/\r\nFTP=127.0.0.1\r\nFTPPorta=%s\r\nFTPUsuario=kova\r\nFTPSenha=segredo\r\n[CHAVES]\r\nChavePublica=%s\r\n' \
  "$PORTA_FTP" "$(cat "$E2E/chaves/kova-catalogo.pub")" >"$INST_FTP/renovador.ini"
printf '\r\n21\r\n\r\n\r\nDOWNLOADFTP\r\n' >"$INST_FTP/proxi.txt"
INST_JANELA=$E2E/instalacao-janela  # the same installation, for the window
cp -a "$INST" "$INST_JANELA"

falha() {
  echo "test-windows: FALHOU: $*" >&2
  status=1
}
confere() {  # confere FILE TEXT: the run's output holds TEXT
  grep -qF -- "$2" "$1" || falha "\"$2\" não aparece em $(basename "$1")"
}
executa() {  # executa NAME [FOLDER]: renovador.exe --agendado in the installation; its exit code in $codigo
  local inst=${2:-$INST}
  codigo=0
  (cd "$inst" && timeout 600 wine "$inst/renovador.exe" --agendado) >"$E2E/$1.txt" 2>"$E2E/$1.erros" || codigo=$?
  tr -d '\r' <"$E2E/$1.txt" >"$E2E/$1.lf" && mv "$E2E/$1.lf" "$E2E/$1.txt"
  echo "--- renovador.exe --agendado ($1): código $codigo"
  cat "$E2E/$1.txt"
}

# The suite's server program (a stand-in window of class TfKOVAServidor) answering N connected users.
PROGRAMA_SERVIDOR=
programa_servidor() {
  local pronto=$E2E/programa-servidor.pronto
  rm -f "$pronto"
  wine "$WIN/tools/mensagens/kova-servidor-conexoes.exe" --usuarios "$1" --pronto "$(winepath -w "$pronto")" \
    --registro "$(winepath -w "$E2E/programa-servidor.log")" >/dev/null 2>&1 &
  PROGRAMA_SERVIDOR=$!
  SERVIDORES+=($PROGRAMA_SERVIDOR)
  for _ in $(seq 300); do [ -s "$pronto" ] && return; sleep 0.1; done
  falha "o programa servidor de teste não abriu sua janela"
}
para_programa_servidor() {
  kill "$PROGRAMA_SERVIDOR" 2>/dev/null || true
  wait "$PROGRAMA_SERVIDOR" 2>/dev/null || true
}

versao=$(timeout 120 wine "$EXE" --version | tr -d '\r')
[ "$versao" = "$(sed -n 's/^project(kova_renovador VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)" ] ||
  falha "--version respondeu \"$versao\""
codigo=0
timeout 120 wine "$EXE" --nada >/dev/null 2>"$TMP/uso" || codigo=$?
[ "$codigo" = 2 ] && grep -q "opção desconhecida: --nada" "$TMP/uso" || falha "opção desconhecida terminou com $codigo"

# The window, driven by
# kova-dirige-janela through window messages: the check ticks the rows, the
# download installs them; its boxes (the missing fbclient.dll, and "em uso"
# when a close is asked during the run, answered "Não") show their captions,
# Portuguese buttons and default button; the close keeps the settings and
# the history. A program of the suite asks the window for authorization
# through its message window (class TFKOVADownload). The schedule page then
# meets the missing service program, then installs and removes the service
# with the program beside it (TfrmMsgService shows each batch file's output),
# and installs application mode: the Run value names the updater, the close
# only hides the window, a peer's message brings it back, "&Finalizar" ends
# it; the next start is in the tray, and removes the schedule again.
CHAVE_SV='HKLM\SYSTEM\CurrentControlSet\services\Download_KOVA8_Sv'
(cd "$INST_JANELA" && timeout 600 wine "$INST_JANELA/renovador.exe") >"$E2E/renovador-janela.txt" 2>&1 &
janela=$!
if [ -z "$CAPTURA" ]; then
  for _ in $(seq 120); do
    codigo=0
    timeout 60 wine "$WIN/tools/mensagens/kova-requisitante.exe" >"$E2E/requisitante.txt" 2>&1 || codigo=$?
    [ "$codigo" = 2 ] || break
    sleep 0.5
  done
  tr -d '\r' <"$E2E/requisitante.txt"
  grep -q '^resposta token=.* status=F' "$E2E/requisitante.txt" ||
    falha "a janela não respondeu ao pedido de autorização de um programa do sistema"
fi
if [ -n "$CAPTURA" ]; then
  # The driver stops after the check; the window's own rectangle is cut from the screen.
  coproc DIRIGE { timeout 600 wine "$WIN/tests/windows/kova-dirige-janela.exe" --captura 2>&1; }
  while IFS= read -r linha <&"${DIRIGE[0]}"; do
    linha=${linha%$'\r'}
    printf '%s\n' "$linha" >>"$E2E/janela.txt"
    case $linha in
    "pronto para a captura "*)
      area=$(xwininfo -root -tree | sed -n 's/.*"KOVA 8\.0 - .*: (.*)  *\([0-9]*\)x\([0-9]*\)+\([0-9]*\)+\([0-9]*\) .*/\3 \4 \1 \2/p' | head -n 1)
      xwd -root -silent >"$E2E/tela.xwd"
      # shellcheck disable=SC2086  # x y width height
      # The first page to FILE.png, the schedule page beside it (FILE_agenda.png).
      arquivo=$CAPTURA
      [ "${linha#pronto para a captura }" = atualizacao ] || arquivo=${CAPTURA%.png}_${linha#pronto para a captura }.png
      $PY "$ROOT/tools/captura/xwd_png.py" "$E2E/tela.xwd" "$arquivo" $area
      echo "test-windows: captura em $arquivo ($area)"
      echo >&"${DIRIGE[1]}"
      ;;
    esac
  done
else
  timeout 600 wine "$WIN/tests/windows/kova-dirige-janela.exe" "$(winepath -w "$WIN/src/servico_win/DOWNLOAD_KOVA8_SV.exe")" \
    "$(winepath -w "$INST_JANELA")\\DOWNLOAD_KOVA8_SV.exe" >"$E2E/janela.txt" 2>&1 || falha "o roteiro da janela falhou"
fi
codigo=0
wait $janela || codigo=$?
tr -d '\r' <"$E2E/janela.txt" >"$E2E/janela.lf" && mv "$E2E/janela.lf" "$E2E/janela.txt"
echo "--- renovador.exe (janela): código $codigo"
cat "$E2E/janela.txt"
if [ -n "$CAPTURA" ]; then
  [ "$codigo" = 0 ] && [ -s "$CAPTURA" ] && grep -q "janela fechada" "$E2E/janela.txt" && exit 0
  echo "test-windows: FALHOU: captura" >&2
  exit 1
fi
[ "$codigo" = 0 ] || falha "a janela terminou com $codigo"
confere "$E2E/janela.txt" "título: KOVA 8.0 - "
confere "$E2E/janela.txt" "BTNVERIFICA: Verificar Atualizações"
grep -Eq '^verificação: [0-9]+ linhas, [1-9][0-9]* marcadas' "$E2E/janela.txt" || falha "a verificação não marcou linhas"
confere "$E2E/janela.txt" "fbclient.dll) !!! | OK | padrão OK"
confere "$E2E/janela.txt" "caixa: Atenção | Atualizador de Sistemas do KOVA em uso! Deseja realmente finaliza-lo? | &Sim|&Não | padrão &Não"
confere "$E2E/janela.txt" "caixa: Erro na Base de Dados | Um arquivo DLL necessário"
confere "$E2E/janela.txt" "Deseja Efetuar Download dos Arquivos Agora? | &Sim|&Não | padrão &Não"
confere "$E2E/janela.txt" "download: 0 marcadas"
confere "$E2E/janela.txt" "janela fechada"
for f in contabil.exe folha.exe leiame.txt; do
  cmp -s "$FONTE/$f" "$INST_JANELA/$f" || falha "$f não foi instalado pela janela igual ao publicado"
done
ls "$INST_JANELA"/DownloadLog/*.TXT >/dev/null 2>&1 || falha "a janela não gravou o histórico ao fechar"
[ -f "$INST_JANELA/proxi.txt" ] || falha "a janela não gravou as configurações (proxi.txt) ao fechar"
# The settings group: the proxy tab and "Arquivos em:", kept at the close.
confere "$E2E/janela.txt" "aba proxy: cboUF oculto | senha mascarada com *"
confere "$E2E/janela.txt" "proxy do sistema: proxy.exemplo | 8080"
# Windows folders, with their separator only.
grep -Eq '^arquivos em Servidor: [^/]+\\ \| [^/]+\\$' "$E2E/janela.txt" || falha "\"Servidor\" não deu as duas pastas do Windows"
[ "$(grep -c '^seletor: Selecione a Entidade ... | OK|Cancela$' "$E2E/janela.txt")" = 2 ] ||
  falha "o seletor de pastas não abriu duas vezes com seus botões"
confere "$E2E/janela.txt" "arquivos em Outros: pasta mantida | esquema a mesma, escolhida"
[ "$(tr -d '\r' <"$INST_JANELA/proxi.txt" | head -4 | paste -sd' ')" = "proxy.exemplo 8080 usuario s3nh@" ] ||
  falha "proxi.txt não guardou o proxy da janela: $(head -4 "$INST_JANELA/proxi.txt" | tr -d '\r' | paste -sd' ')"
tr -d '\r' <"$INST_JANELA/downloadftp.ini" | grep -qx "TIPO=2" || falha "downloadftp.ini não guardou \"Outros\""
confere "$E2E/janela.txt" "tipo de agenda: Aplicação"
confere "$E2E/janela.txt" "caixa: Atenção | O agendamento do atualizador com serviço é limitado"
confere "$E2E/janela.txt" "Arquivo “Download_KOVA8_Sv.exe” não foi encontrado!"
confere "$E2E/janela.txt" "serviço: não instalado"
# Then with the service program beside it: installed and removed from the page,
# each batch file's output in TfrmMsgService.
confere "$E2E/janela.txt" "Serviço instalado."
confere "$E2E/janela.txt" "Serviço desinstalado."
[ "$(grep -c 'Operacao concluida com exito' "$E2E/janela.txt")" = 4 ] ||
  falha "TfrmMsgService não mostrou o êxito dos quatro arquivos de lote"
confere "$E2E/janela.txt" "| Description Utilitário de Download (Serviço) - KOVA 8.0"
confere "$E2E/janela.txt" "serviço: desinstalado | chave (ausente)"
! timeout 60 wine reg query "$CHAVE_SV" >/dev/null 2>&1 || falha "a chave do serviço ficou depois de desinstalar pela janela"
confere "$E2E/janela.txt" "credenciais: Configuração do usuário de autenticação na rede | usuário \"\""
confere "$E2E/janela.txt" "credenciais de novo: usuário \"DOMINIO\\ana\""
tr -d '\r' <"$INST_JANELA/KOVA.INI" >"$E2E/kova.ini"
grep -Eq '^UsrRede=[0-9A-F]{22}$' "$E2E/kova.ini" && grep -Eq '^UsrSenhaRede=[0-9A-F]{12}$' "$E2E/kova.ini" ||
  falha "as credenciais de rede não foram gravadas cifradas no KOVA.INI: $(grep -i '^usr' "$E2E/kova.ini" | tr '\n' ' ')"
confere "$E2E/janela.txt" "fechar: escondida"
confere "$E2E/janela.txt" "trazida pela mensagem"
RUN='HKLM\Software\Microsoft\Windows\CurrentVersion\Run'
timeout 60 wine reg query "$RUN" /v Download_KOVA8 2>/dev/null | tr -d '\r' >"$E2E/run.txt" || true
cat "$E2E/run.txt"
grep -qiF "$(winepath -w "$INST_JANELA/renovador.exe" 2>/dev/null)" "$E2E/run.txt" ||
  falha "o valor Run Download_KOVA8 não aponta para o atualizador"
(cd "$INST_JANELA" && timeout 600 wine "$INST_JANELA/renovador.exe") >"$E2E/renovador-bandeja.txt" 2>&1 &
janela=$!
timeout 600 wine "$WIN/tests/windows/kova-dirige-janela.exe" --bandeja 2>&1 | tr -d '\r' >"$E2E/bandeja.txt" ||
  falha "o roteiro da janela na bandeja falhou"
codigo=0
wait $janela || codigo=$?
cat "$E2E/bandeja.txt"
[ "$codigo" = 0 ] || falha "a janela iniciada na bandeja terminou com $codigo"
confere "$E2E/bandeja.txt" "iniciou na bandeja"
confere "$E2E/bandeja.txt" "aplicação: desinstalada"
! timeout 60 wine reg query "$RUN" /v Download_KOVA8 >/dev/null 2>&1 || falha "o valor Run ficou depois de desinstalar"

# Wine runs every process elevated: a program folder that everyone may write
# into (Wine shows mode 0777 as an Everyone entry) is refused before any work.
chmod 0777 "$INST"
executa elevado
chmod 0755 "$INST"
[ "$codigo" = 1 ] || falha "execução elevada numa pasta aberta terminou com $codigo"
confere "$E2E/elevado.erros" "outras contas podem alterar o programa ou as suas configurações"
confere "$E2E/elevado.erros" "/grant:r *S-1-1-0:(OI)(CI)RX"
[ ! -e "$INST/folha.exe" ] || falha "a execução recusada instalou arquivos"

# Users connected to the suite's server program: the run refuses before it replaces anything.
cp "$INST/contabil.exe" "$E2E/contabil.velho"
programa_servidor 3
executa usuarios
para_programa_servidor
[ "$codigo" = 1 ] || falha "execução com usuários conectados terminou com $codigo"
confere "$E2E/usuarios.txt" "Existem (3) usuários conectados ao sistema!"
cmp -s "$E2E/contabil.velho" "$INST/contabil.exe" || falha "contabil.exe foi substituído com usuários conectados"
grep -q "consulta programa=Atualizador versao=.* bytes=114" "$E2E/programa-servidor.log" ||
  falha "o programa servidor não recebeu a consulta"

# Nobody connected: the run goes ahead and replaces the server program too.
programa_servidor 0
executa primeira
para_programa_servidor
# No Firebird client exists for Windows here: the store step shows its
# missing-DLL message, an error, so the run ends with 1 after everything else.
[ "$codigo" = 1 ] || falha "primeira execução terminou com $codigo (esperado 1: sem fbclient.dll)"
confere "$E2E/primeira.txt" "Um arquivo DLL necessário para o correto funcionamento do sistema não foi encontrado ("
confere "$E2E/primeira.txt" "fbclient.dll) !!!"
for f in contabil.exe folha.exe leiame.txt kovaservidor.exe; do
  cmp -s "$FONTE/$f" "$INST/$f" || falha "$f não foi instalado igual ao publicado"
done
[ ! -e "$INST/contabil.exe_old" ] || falha "a cópia _old ficou depois do sucesso"
ls "$INST"/DownloadLog/LOG_*.TXT >/dev/null 2>&1 || falha "histórico não gravado em DownloadLog"
grep -q '^Serie=' "$INST/renovador.estado" || falha "série do catálogo aceito não gravada"
if grep -q "recebido com conteúdo diferente\|não foram verificados" "$E2E/primeira.txt"; then
  falha "arquivos sem verificação ou recusados"
fi
grep -q '"/web/' "$E2E/http.log" || falha "nada foi pedido ao servidor HTTP"

executa ftp "$INST_FTP"
[ "$codigo" = 1 ] || falha "execução por FTP terminou com $codigo (esperado 1: sem fbclient.dll)"
for f in contabil.exe folha.exe leiame.txt; do
  cmp -s "$FONTE/$f" "$INST_FTP/$f" || falha "$f não foi instalado por FTP igual ao publicado"
done
grep -q 'RETR' "$E2E/ftp.log" || falha "nada foi pedido ao servidor FTP"

executa segunda
confere "$E2E/segunda.txt" "Nenhuma Atualização no Momento..."
[ "$codigo" = 0 ] || falha "segunda execução terminou com $codigo"

# A file whose bytes differ from the published hash is refused and the old copy stays.
gera "$INST/tesouraria.exe" 8.20.1.1
cp "$INST/tesouraria.exe" "$E2E/tesouraria.velho"
arquivo=$(find "$E2E/servidor/web" -iname 'tesouraria*' -type f | head -n 1)
printf 'X' >>"$arquivo"
rm -f "$INST"/DownloadLog/LOG_*.TXT
executa adulterado
confere "$E2E/adulterado.txt" "recebido com conteúdo diferente do publicado"
[ "$codigo" = 1 ] || falha "execução com arquivo adulterado terminou com $codigo"
cmp -s "$E2E/tesouraria.velho" "$INST/tesouraria.exe" || falha "a cópia antiga de tesouraria.exe não ficou"

# ---- The scheduling service, DOWNLOAD_KOVA8_SV.exe ----
# Installed in a copy of the installation with one module older and the
# schedule Monday 08:30 in KOVA.INI; the service control manager starts it
# with a test clock one minute before the slot (the service key's
# Environment), the service runs the check and the download run, writes the
# history, stops and is removed. Its batch files run in windows_autostart_test.
INST_SV=$E2E/instalacao-servico
cp -a "$INST" "$INST_SV"
rm -rf "$INST_SV/DownloadLog"
cp "$WIN/src/servico_win/DOWNLOAD_KOVA8_SV.exe" "$FONTE/tesouraria.exe" "$INST_SV/"
gera "$INST_SV/contabil.exe" 8.21.14.400
printf '[COFIG]\r\nDownload_Semana=SEG;\r\nDownload_Hora=08:30;\r\n' >>"$INST_SV/KOVA.INI"
servico() {  # servico NAME ARGS...: a command of the service's, its output in $E2E/NAME.txt, its exit code in $codigo
  local nome=$1
  shift
  codigo=0
  (cd "$INST_SV" && timeout 300 wine "$@") >"$E2E/$nome.txt" 2>&1 || codigo=$?
}
servico sv-instala "$INST_SV/DOWNLOAD_KOVA8_SV.exe" /INSTALL
[ "$codigo" = 0 ] || falha "DOWNLOAD_KOVA8_SV.exe /INSTALL terminou com $codigo"
servico sv-inicio reg query "$CHAVE_SV" /v Start
confere "$E2E/sv-inicio.txt" "0x2"
servico sv-ambiente reg add "$CHAVE_SV" /v Environment /t REG_MULTI_SZ /d "KOVA_RELOGIO_INICIO=2024-02-05 08:29" /f
servico sv-start net start DOWNLOAD_KOVA8_SV
[ "$codigo" = 0 ] || falha "NET START DOWNLOAD_KOVA8_SV terminou com $codigo"
for _ in $(seq 300); do ls "$INST_SV"/DownloadLog/LOG_*.TXT >/dev/null 2>&1 && break; sleep 1; done
cat "$INST_SV"/DownloadLog/LOG_*.TXT 2>/dev/null | iconv -f WINDOWS-1252 -t UTF-8 | tr -d '\r' >"$E2E/sv-historico.txt" || true
echo "--- DOWNLOAD_KOVA8_SV.exe: histórico do horário de 08:30"
cat "$E2E/sv-historico.txt"
cmp -s "$FONTE/contabil.exe" "$INST_SV/contabil.exe" || falha "o serviço não instalou contabil.exe no horário agendado"
confere "$E2E/sv-historico.txt" "fbclient.dll) !!!"  # the run reached its store step, as the runs above
servico sv-stop net stop DOWNLOAD_KOVA8_SV
[ "$codigo" = 0 ] || falha "NET STOP DOWNLOAD_KOVA8_SV terminou com $codigo"
servico sv-desinstala "$INST_SV/DOWNLOAD_KOVA8_SV.exe" /UNINSTALL
[ "$codigo" = 0 ] || falha "DOWNLOAD_KOVA8_SV.exe /UNINSTALL terminou com $codigo"
servico sv-chave reg query "$CHAVE_SV"
[ "$codigo" != 0 ] || falha "a chave do serviço ficou depois de /UNINSTALL"
# ---- end of the scheduling service ----

echo "test-windows: fim em $((SECONDS - inicio)) s"
[ $status -eq 0 ] && echo "test-windows: tudo certo" || echo "test-windows: FALHOU"
exit $status
