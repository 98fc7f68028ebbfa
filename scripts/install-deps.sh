#!/usr/bin/env bash
# The one list of Debian packages the project needs. Idempotent; quiet when all are present.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config ninja-build
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libqt6svg6 fonts-dejavu-core
  libgl-dev
  libcurl4-openssl-dev curl ca-certificates
  libarchive-dev libarchive-tools 7zip
  libpugixml-dev
  libsodium-dev libssl-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-common
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang libclang-rt-14-dev
  python3 python3-pyftpdlib tinyproxy
  nginx-light vsftpd squid openssl
  procps psmisc iproute2 time
  systemd libsystemd-dev
  groff-base
  dpkg-dev lintian
  locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
echo "install-deps: instalando ${missing[*]}"
# The servers here (nginx, vsftpd, squid, tinyproxy) are for the tests, which start
# their own copies on 127.0.0.1: the packages' services are not started.
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod 0755 /usr/sbin/policy-rc.d
  trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
fi
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
