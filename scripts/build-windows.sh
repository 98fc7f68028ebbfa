#!/usr/bin/env bash
# Cross-builds the Windows updater, renovador.exe (statically linked: it needs
# only Windows' own DLLs), and the core's test programs with Debian's MinGW-w64.
# The libraries come from Debian's own source packages, pinned to the versions
# the Linux build uses, cross-built once into a cache outside the clone
# (KOVA_MINGW_CACHE, default ~/.cache/kova-mingw) and reused while the version
# stays the same. Result: build/windows/src/win/renovador.exe.
# --pacotes only installs the Debian packages it needs; --bibliotecas stops once
# the libraries are ready.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${KOVA_WINDOWS_BUILD:-$ROOT/build/windows}
CACHE=${KOVA_MINGW_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/kova-mingw}
HOST=x86_64-w64-mingw32
JOBS=${KOVA_JOBS:-$(nproc)}
TOOLCHAIN=$ROOT/cmake/mingw-w64.cmake

PACKAGES=(
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 libz-mingw-w64-dev wine wine64
  autoconf automake libtool make dpkg-dev xz-utils cmake ninja-build googletest firebird-dev
)
missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  echo "build-windows: instalando ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
[ "${1:-}" = --pacotes ] && exit 0

# Debian's source packages through a deb-src copy of the machine's own sources,
# in a folder of the cache, so that the machine's apt setup stays as it was.
APT=$CACHE/apt
APT_OPTS=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$APT/sources.list.d"
  -o Dir::State::Lists="$APT/lists" -o Dir::Cache="$APT/cache" -o APT::Sandbox::User=root)
apt_src_ready=0
prepara_apt_src() {
  [ $apt_src_ready -eq 1 ] && return
  mkdir -p "$APT/sources.list.d" "$APT/lists/partial" "$APT/cache/archives/partial"
  local f
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -e "$f" ] || continue
    sed 's/^Types:.*/Types: deb-src/' "$f" >"$APT/sources.list.d/$(basename "$f")"
  done
  if [ -f /etc/apt/sources.list ]; then
    sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$APT/sources.list.d/sources.list"
  fi
  apt-get "${APT_OPTS[@]}" update -qq
  apt_src_ready=1
}

# The version Debian gives the Linux build of a library (its binary package).
versao_debian() { apt-cache policy "$1" | awk '/Candidate:/ {print $2}'; }

# Unpacks Debian's source package NAME=VERSION (with Debian's patches) into $2.
fonte() {
  local nome=$1 versao=$2 destino=$3 baixa
  prepara_apt_src
  baixa=$(mktemp -d "$CACHE/src.XXXXXX")
  (cd "$baixa" && apt-get "${APT_OPTS[@]}" source -qq --download-only "$nome=$versao" >/dev/null &&
    dpkg-source --no-check -x ./*.dsc fonte >/dev/null)
  mv "$baixa/fonte" "$destino"
  rm -rf "$baixa"
}

PREFIXOS=()
# biblioteca NAME BINARY-PACKAGE RECIPE: cross-builds NAME's source at the
# version of BINARY-PACKAGE into its own prefix unless it is already there.
biblioteca() {
  local nome=$1 pacote=$2 receita=$3 versao prefixo fontes inicio
  versao=$(versao_debian "$pacote")
  [ -n "$versao" ] || { echo "build-windows: versão de $pacote desconhecida" >&2; return 1; }
  prefixo=$CACHE/$nome-${versao//[:+~]/_}
  PREFIXOS+=("$prefixo")
  [ -f "$prefixo/.pronto" ] && return 0
  echo "build-windows: compilando $nome $versao"
  inicio=$SECONDS
  rm -rf "$prefixo" "$prefixo.fonte"
  fontes=$prefixo.fonte
  if [ "$nome" = googletest ]; then
    cp -r /usr/src/googletest "$fontes"
  else
    fonte "$nome" "$versao" "$fontes"
  fi
  # The recipe stops at its first failing command (errexit does not hold in a
  # subshell that is itself a condition, hence the explicit status).
  set +e
  (
    set -e
    cd "$fontes"
    "$receita" "$prefixo"
  ) >"$prefixo.log" 2>&1
  local rc=$?
  set -e
  if [ $rc -ne 0 ]; then
    tail -n 40 "$prefixo.log"
    echo "build-windows: $nome falhou (registro em $prefixo.log)" >&2
    return 1
  fi
  rm -rf "$fontes"
  touch "$prefixo/.pronto"
  echo "build-windows: $nome pronto em $((SECONDS - inicio)) s"
}

cmake_cruzado() {
  local prefixo=$1
  shift
  cmake -S . -B _build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DKOVA_MINGW_PREFIXES="$(
      IFS=';'
      echo "${PREFIXOS[*]}"
    )" -DCMAKE_INSTALL_PREFIX="$prefixo" -DBUILD_SHARED_LIBS=OFF "$@"
}

receita_pugixml() {
  cmake_cruzado "$1"
  cmake --build _build -j"$JOBS"
  cmake --install _build
}

receita_googletest() {
  cmake_cruzado "$1" -Dgtest_disable_pthreads=OFF
  cmake --build _build -j"$JOBS"
  cmake --install _build
}

receita_libsodium() {
  [ -x configure ] || ./autogen.sh -s
  ./configure --host=$HOST --prefix="$1" --disable-shared --enable-static
  make -j"$JOBS"
  make install
}

receita_xz() {
  [ -x configure ] || ./autogen.sh --no-po4a
  ./configure --host=$HOST --prefix="$1" --disable-shared --enable-static --disable-xz --disable-xzdec \
    --disable-lzmadec --disable-lzmainfo --disable-lzma-links --disable-scripts --disable-doc --disable-nls
  make -C src/liblzma -j"$JOBS"
  make -C src/liblzma install
}

receita_curl() {
  [ -x configure ] || autoreconf -fi
  ./configure --host=$HOST --prefix="$1" --disable-shared --enable-static \
    --with-schannel --without-openssl --without-gnutls --without-mbedtls --without-wolfssl --without-bearssl \
    --without-rustls --without-nss --without-libpsl --without-libssh2 --without-libssh --without-librtmp \
    --without-libidn2 --without-nghttp2 --without-nghttp3 --without-ngtcp2 --without-brotli --without-zstd \
    --without-ca-bundle --without-ca-path --with-zlib=/usr/$HOST \
    --enable-http --enable-ftp --enable-proxy --enable-ipv6 --enable-sspi --disable-ldap --disable-ldaps \
    --disable-rtsp --disable-dict --disable-telnet --disable-tftp --disable-pop3 --disable-imap --disable-smtp \
    --disable-gopher --disable-mqtt --disable-smb --disable-manual --disable-docs
  make -C lib -j"$JOBS"
  make -C lib install
  make -C include install
}

receita_libarchive() {
  local lzma=${PREFIXOS[-2]}
  cmake_cruzado "$1" -DENABLE_CNG=ON -DENABLE_OPENSSL=OFF -DENABLE_MBEDTLS=OFF -DENABLE_NETTLE=OFF \
    -DENABLE_LIBXML2=OFF -DENABLE_EXPAT=OFF -DENABLE_LZ4=OFF -DENABLE_ZSTD=OFF -DENABLE_BZip2=OFF -DENABLE_ICONV=OFF \
    -DENABLE_ACL=OFF -DENABLE_XATTR=OFF -DENABLE_LIBB2=OFF -DENABLE_LZO=OFF -DENABLE_TEST=OFF -DENABLE_TAR=OFF \
    -DENABLE_CPIO=OFF -DENABLE_CAT=OFF -DENABLE_ZLIB=ON -DENABLE_LZMA=ON -DZLIB_WINAPI_EXITCODE=1 -DZLIB_WINAPI_EXITCODE__TRYRUN_OUTPUT= \
    -DZLIB_LIBRARY=/usr/$HOST/lib/libz.a -DZLIB_INCLUDE_DIR=/usr/$HOST/include \
    -DLIBLZMA_LIBRARY="$lzma/lib/liblzma.a" -DLIBLZMA_INCLUDE_DIR="$lzma/include"
  cmake --build _build -j"$JOBS" --target archive_static
  mkdir -p "$1/lib" "$1/include"
  cp _build/libarchive/libarchive_static.a "$1/lib/libarchive.a"
  cp libarchive/archive.h libarchive/archive_entry.h "$1/include/"
}

# Only the client API's headers: the client itself is loaded at run time.
receita_firebird() {
  mkdir -p "$1/include"
  cp /usr/include/ibase.h "$1/include/"
}

inicio_total=$SECONDS
mkdir -p "$CACHE"
biblioteca pugixml libpugixml-dev receita_pugixml
biblioteca googletest googletest receita_googletest
biblioteca libsodium libsodium-dev receita_libsodium
biblioteca curl libcurl4-openssl-dev receita_curl
biblioteca xz-utils liblzma-dev receita_xz
biblioteca libarchive libarchive-dev receita_libarchive
# The headers of the installed firebird-dev, copied (never the whole /usr/include).
fb=$CACHE/firebird-headers-$(versao_debian firebird-dev | tr ':+~' '___')
PREFIXOS+=("$fb")
[ -f "$fb/include/ibase.h" ] || receita_firebird "$fb"
echo "build-windows: bibliotecas prontas em $((SECONDS - inicio_total)) s"
[ "${1:-}" = --bibliotecas ] && exit 0

LANCADOR=()
if command -v ccache >/dev/null; then
  LANCADOR=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
  -DKOVA_MINGW_PREFIXES="$(
    IFS=';'
    echo "${PREFIXOS[*]}"
  )" -DKOVA_BUILD_GUI=OFF -DKOVA_BUILD_TESTS="${KOVA_WINDOWS_TESTS:-ON}" -DKOVA_BUILD_BENCH=ON -DKOVA_WERROR=ON "${LANCADOR[@]}" >/dev/null
cmake --build "$BUILD" -j"$JOBS"
echo "build-windows: $BUILD/src/win/renovador.exe ($((SECONDS - inicio_total)) s)"
