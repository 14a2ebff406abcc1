#!/usr/bin/env bash
# Cross-compiles the frame's plain C++ parts for Windows and runs their tests under wine.
set -euo pipefail
cd "$(dirname "$0")/.."

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="${WINEPREFIX:-$PWD/build-mingw/wineprefix}"
cmake -S . -B build-mingw -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake >/dev/null
cmake --build build-mingw -j "$(nproc)"

# One wineserver and one virtual display for the whole run: windows created later need the display
# the server was started with.
run_tests() {
  set -e
  if [ ! -f "$WINEPREFIX/system.reg" ]; then wineboot -i >/dev/null 2>&1; wineserver -w; fi
  wineserver -p >/dev/null 2>&1 || true
  ctest --test-dir build-mingw --output-on-failure
  status=$?
  wineserver -k >/dev/null 2>&1 || true
  return $status
}
export -f run_tests
xvfb-run -a -s "-screen 0 1280x800x24" bash -c run_tests
