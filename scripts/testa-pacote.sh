#!/usr/bin/env bash
# The Debian packages on this machine, as root: built twice (revisions 1 and 2)
# from a Release build, checked by lintian, installed, upgraded, removed and
# purged; the machine must be left as it was found. Called by scripts/test.sh.
#   bash scripts/testa-pacote.sh [Release build folder, default build/pacote]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${1:-$ROOT/build/pacote}
if [ "$(id -u)" -ne 0 ]; then
  echo "testa-pacote: precisa de root; nada foi testado" >&2
  exit 0
fi

PACOTES=(kova-renovador kova-renovador-janela)
UNIDADE=/lib/systemd/system/download_kova8_sv.service
COMPLEMENTO=/etc/systemd/system/download_kova8_sv.service.d
CONF=/etc/kova-renovador/renovador.ini
for p in "${PACOTES[@]}"; do
  if dpkg-query -W -f='${db:Status-Abbrev}' "$p" 2>/dev/null | grep -q '^[a-z]i\|^.c'; then
    echo "testa-pacote: $p já está nesta máquina; nada foi testado" >&2
    exit 1
  fi
done

TMP=$(mktemp -d)
falhas=0
falha() { echo "testa-pacote: FALHA: $*" >&2; falhas=$((falhas + 1)); }
confere() { local msg=$1; shift; "$@" || falha "$msg"; }

# What the packages may touch, listed before and compared after.
retrato() {
  {
    find /etc/kova-renovador /usr/lib/kova-renovador "$COMPLEMENTO" /var/lib/systemd/deb-systemd-helper-enabled \
      /var/lib/systemd/deb-systemd-helper-masked /etc/systemd/system -xdev 2>/dev/null || true
    ls -l "$UNIDADE" /usr/sbin/renovadord /usr/bin/renovador /usr/share/man/man8/renovador.8.gz 2>&1 || true
    dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' 'kova-renovador*' 2>&1 || true
  } | sort >"$1"
}

# Sets a key right below its section's header (the first one wins), or in a new section.
define_chave() {
  awk -v s="[$1]" -v k="$2" -v v="$3" '
    { print } tolower($0) == tolower(s) && !f { print k "=" v; f = 1 }
    END { if (!f) { print s; print k "=" v } }' "$CONF" >"$TMP/conf" && cat "$TMP/conf" >"$CONF"
}

limpa() {
  dpkg -P "${PACOTES[@]}" >/dev/null 2>&1 || true
  rm -rf "$TMP"
}
trap limpa EXIT

retrato "$TMP/antes"

for rev in 2 1; do
  KOVA_PACOTE_BUILD=$BUILD KOVA_PACOTE_REVISAO=$rev KOVA_PACOTE_SAIDA=$TMP/r$rev bash scripts/pacote.sh >/dev/null
done
V1=("$TMP"/r1/kova-renovador_*.deb "$TMP"/r1/kova-renovador-janela_*.deb)
V2=("$TMP"/r2/kova-renovador_*.deb "$TMP"/r2/kova-renovador-janela_*.deb)

confere "lintian" lintian --fail-on error,warning "${V1[@]}"

# Installed: the program root's own, the conffile 0600, the unit disabled.
dpkg -i "${V1[@]}" >/dev/null
confere "renovadord não responde" /usr/sbin/renovadord --version >/dev/null
confere "renovadord carrega bibliotecas de janela" sh tests/e2e/sem_janela.sh /usr/sbin/renovadord
confere "dono/modo do programa" test "$(stat -c '%U %a' /usr/lib/kova-renovador/renovadord)" = "root 755"
confere "dono/modo do renovador.ini" test "$(stat -c '%U %G %a' "$CONF")" = "root root 600"
confere "unidade ausente" test -f "$UNIDADE"
confere "unidade habilitada na instalação" test ! -e /etc/systemd/system/multi-user.target.wants/download_kova8_sv.service
confere "desktop" test -f /usr/share/applications/kova-renovador.desktop
if command -v systemd-analyze >/dev/null; then
  confere "unidade inválida" systemd-analyze verify "$UNIDADE"
fi
saida=$(/usr/sbin/renovadord --agendado 2>&1) && falha "--agendado sem pasta terminou com 0"
confere "--agendado sem pasta não diz por quê: $saida" grep -q "não foi definida" <<<"$saida"

# /INSTALL configures the package's unit with the folder (service manager: the tests' stand-in).
mkdir -p "$TMP/suite"
define_chave INSTALACAO Pasta "$TMP/suite"
define_chave SERVICO Gerenciador "$ROOT/tools/peers/gerenciador_servicos.sh"
cp -p "$CONF" "$TMP/conf-alterado"
confere "/INSTALL" /usr/sbin/renovadord /INSTALL >/dev/null
confere "complemento sem a pasta" grep -q -- "--servico --pasta \"$TMP/suite\"" "$COMPLEMENTO/kova-renovador.conf"
if command -v systemd-analyze >/dev/null; then
  confere "unidade com o complemento inválida" systemd-analyze verify download_kova8_sv.service
fi

# Upgrade to revision 2: the changed conffile and the drop-in stay.
dpkg -i "${V2[@]}" >/dev/null
confere "versão após a atualização" test "$(dpkg-query -W -f='${Version}' kova-renovador)" = "$(dpkg-deb -f "${V2[0]}" Version)"
confere "renovador.ini alterado perdido na atualização" cmp -s "$CONF" "$TMP/conf-alterado"
confere "complemento perdido na atualização" test -f "$COMPLEMENTO/kova-renovador.conf"

# Removal: programs and unit go, the conffile stays; purge takes everything.
dpkg -r "${PACOTES[@]}" >/dev/null
confere "programa após remover" test ! -e /usr/lib/kova-renovador/renovadord -a ! -e /usr/sbin/renovadord
confere "unidade após remover" test ! -e "$UNIDADE"
confere "renovador.ini perdido na remoção" cmp -s "$CONF" "$TMP/conf-alterado"
confere "estado após remover" test "$(dpkg-query -W -f='${db:Status-Abbrev}' kova-renovador)" = "rc "
dpkg -P "${PACOTES[@]}" >/dev/null 2>&1  # the window package, without conffiles, is gone already
confere "renovador.ini após o expurgo" test ! -e /etc/kova-renovador
confere "complemento após o expurgo" test ! -e "$COMPLEMENTO"
confere "pasta da suíte tocada" test -d "$TMP/suite"

retrato "$TMP/depois"
confere "a máquina não ficou como estava" diff -u "$TMP/antes" "$TMP/depois"

if [ "$falhas" -ne 0 ]; then
  echo "testa-pacote: $falhas falha(s)" >&2
  exit 1
fi
echo "testa-pacote: instalação, atualização, remoção e expurgo conferidos"
