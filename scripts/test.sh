#!/usr/bin/env bash
# Installs what the tests need, builds under AddressSanitizer and
# UndefinedBehaviorSanitizer, starts the test servers and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${KOVA_TEST_BUILD:-$ROOT/build/test}

bash scripts/install-deps.sh
[ -f scripts/servers.sh ] && source scripts/servers.sh

# The Windows build (renovador.exe and the core's tests, cross-built with
# MinGW-w64; libraries cached outside the clone) runs beside the Linux build and
# tests at the lowest priority: it takes the cores the tests leave idle while
# they wait on their servers. Its packages are installed first, apt being one.
windows_pid=""
WINDOWS_LOG=$BUILD-windows.log
if [ -f scripts/build-windows.sh ]; then
  bash scripts/build-windows.sh --pacotes
  mkdir -p "$(dirname "$WINDOWS_LOG")"
  inicio_windows=$SECONDS
  setsid nice -n 19 bash scripts/build-windows.sh >"$WINDOWS_LOG" 2>&1 &
  windows_pid=$!
  # An early exit (a failed Linux build) stops it too, beside the servers.
  para_windows() { [ -z "$windows_pid" ] || kill -- -"$windows_pid" 2>/dev/null || true; }
  trap 'para_windows; kova_servidores_para' EXIT
fi

# ccache when the machine has it; a fresh machine builds without.
LANCADOR=()
if command -v ccache >/dev/null; then
  LANCADOR=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKOVA_SANITIZE=ON -DKOVA_BUILD_TESTS=ON -DKOVA_WERROR=ON \
  "${LANCADOR[@]}" >/dev/null
cmake --build "$BUILD" -j"$(nproc)"

# A user's plain optimised build stays free of warnings too (other optimiser, other
# warnings): built once, without tests, in a folder of its own, with the
# benchmarks, which run below in their quick mode.
RELEASE=${KOVA_RELEASE_BUILD:-$ROOT/build/ci-release}
cmake -S . -B "$RELEASE" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKOVA_BUILD_TESTS=OFF -DKOVA_BUILD_BENCH=ON -DKOVA_WERROR=ON \
  "${LANCADOR[@]}" >/dev/null
cmake --build "$RELEASE" -j"$(nproc)"

# The exit leak scan walks every thread's dynamic TLS; with libraries that the
# Firebird client loads at run time that walk crashes unless __tls_get_addr is
# left alone.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/tests/support/lsan.supp}
export QT_QPA_PLATFORM=offscreen

status=0
# A test without a time limit of its own (the test helper cannot pass one beside
# several labels) still ends: ctest's limit for those is 15 minutes.
ctest --test-dir "$BUILD" --output-on-failure -j2 --timeout 900 || status=$?
if [ -f scripts/fuzz.sh ]; then bash scripts/fuzz.sh || status=1; fi
# Every benchmark once with small sizes: it must run to its end (timing is not judged).
bash scripts/roda-benchs.sh "$RELEASE" --rapido || status=1
# The Debian packages from the same Release build: installed, upgraded, removed
# and purged on this machine (root), which must be left as it was.
bash scripts/testa-pacote.sh "$RELEASE" || status=1
# The Windows build, run under Wine with an unattended run end to end against
# this build's tools and test servers.
if [ -n "$windows_pid" ]; then
  windows_rc=0
  wait "$windows_pid" || windows_rc=$?
  windows_pid=""
  if [ $windows_rc -eq 0 ]; then
    tail -n 3 "$WINDOWS_LOG"
    KOVA_LINUX_BUILD=$BUILD bash scripts/test-windows.sh || status=1
    # The Windows build's fetch and unpack under Wine once, beside Linux's (timing not judged).
    KOVA_LINUX_BENCH=$RELEASE bash scripts/bench-windows.sh --rapido || status=1
  else
    tail -n 60 "$WINDOWS_LOG"
    echo "test: a compilação para Windows falhou (registro em $WINDOWS_LOG)" >&2
    status=1
  fi
  echo "test: Windows em $((SECONDS - inicio_windows)) s desde o início da compilação"
fi
exit $status
