# Test servers on 127.0.0.1, sourced by scripts/test.sh (set -e is in force there).
# Each part installs and starts its server, exports what the tests need and
# registers its stop in the EXIT trap (kova_servidores_para).

KOVA_PARADAS=()
kova_servidores_para() {
  local p
  for p in "${KOVA_PARADAS[@]}"; do eval "$p" || true; done
}
trap kova_servidores_para EXIT

# --- Firebird 3 server (the update store's TCP and services tests) -----------
# Listens on 127.0.0.1:3050 only. The administrator password is a test value;
# it never reaches a log. Server-side test databases live in KOVA_FB_PASTA,
# a folder of the `firebird` user.
kova_firebird_servidor() {
  local senha=${KOVA_FB_SENHA_ADMIN:-masterkey}
  local conta=${KOVA_FB_CONTA:-QTSKOVA8} senhaConta=${KOVA_FB_SENHA_CONTA:-qtsk}
  local conf=/etc/firebird/3.0/firebird.conf
  local secdb=/var/lib/firebird/3.0/system/security3.fdb
  local SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"

  if ! dpkg-query -W -f='${Status}' firebird3.0-server 2>/dev/null | grep -q 'install ok installed'; then
    printf '%s\n' \
      "firebird3.0-server shared/firebird/sysdba_password/first_install password $senha" \
      "firebird3.0-server shared/firebird/sysdba_password/new_password password $senha" \
      | $SUDO debconf-set-selections
    # No init system here: the package's own start may fail; we start it below.
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
      firebird3.0-server >/dev/null 2>&1 \
      || { $SUDO apt-get update -qq >/dev/null 2>&1 || true
           DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends \
             firebird3.0-server >/dev/null 2>&1 || true; }
    dpkg-query -W -f='${Status}' firebird3.0-server 2>/dev/null | grep -q 'install ok installed' \
      || { DEBIAN_FRONTEND=noninteractive $SUDO dpkg --configure -a >/dev/null 2>&1 || true; }
  fi
  [ -x /usr/sbin/fbguard ] && [ -f "$secdb" ] || { echo "servers.sh: firebird3.0-server indisponível" >&2; return 1; }

  $SUDO /etc/init.d/firebird3.0 stop >/dev/null 2>&1 || true
  # 127.0.0.1 only (the package says "localhost", which may resolve to ::1).
  if grep -q '^RemoteBindAddress' "$conf"; then
    $SUDO sed -i 's/^RemoteBindAddress.*/RemoteBindAddress = 127.0.0.1/' "$conf"
  else
    echo 'RemoteBindAddress = 127.0.0.1' | $SUDO tee -a "$conf" >/dev/null
  fi

  # Administrator password set in the security database while the server is
  # stopped; a private lock folder keeps root's lock files away from the server's.
  # Nothing else, as on a fresh installation: the suite's account does not
  # exist and may not create databases (a grant left by an earlier run is
  # taken back), so the tests prove that the updater sets up what it needs.
  local lock
  lock=$(mktemp -d)
  printf "create or alter user SYSDBA password '%s' using plugin Srp;\nrevoke create database from user %s;\ncreate or alter user %s password 'x' using plugin Srp;\ndrop user %s using plugin Srp;\ncommit;\n" \
    "${senha//\'/\'\'}" "$conta" "$conta" "$conta" \
    | $SUDO env FIREBIRD_LOCK="$lock" isql-fb -q -user SYSDBA "$secdb" >/dev/null 2>&1
  $SUDO rm -rf "$lock"
  $SUDO chown firebird:firebird "$secdb"

  $SUDO /etc/init.d/firebird3.0 start >/dev/null
  KOVA_PARADAS+=("$SUDO /etc/init.d/firebird3.0 stop >/dev/null 2>&1")

  local i
  for i in $(seq 1 60); do
    if ISC_PASSWORD="$senha" fbsvcmgr 127.0.0.1/3050:service_mgr -user SYSDBA info_server_version >/dev/null 2>&1; then
      break
    fi
    [ "$i" -eq 60 ] && { echo "servers.sh: o servidor Firebird não respondeu" >&2; return 1; }
    sleep 0.5
  done

  local pasta=/var/lib/firebird/kova-testes
  $SUDO mkdir -p "$pasta"
  $SUDO chown firebird:firebird "$pasta"
  $SUDO chmod 0770 "$pasta"

  export KOVA_FB_HOST=127.0.0.1
  export KOVA_FB_PORTA=3050
  export KOVA_FB_USUARIO_ADMIN=SYSDBA
  export KOVA_FB_SENHA_ADMIN=$senha
  export KOVA_FB_PASTA=$pasta
  export KOVA_FB_CONTA=$conta
  export KOVA_FB_SENHA_CONTA=$senhaConta
  echo "servers.sh: Firebird em $KOVA_FB_HOST/$KOVA_FB_PORTA"
}
kova_firebird_servidor || echo "servers.sh: sem servidor Firebird; os testes que o usam serão pulados" >&2
