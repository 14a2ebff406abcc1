#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, an ASan+UBSan build, the Windows lane and
# the Debian packages checked, installed and started. Prints each lane's time at the end.
set -euo pipefail
cd "$(dirname "$0")/.."

lanes=()
started=$SECONDS
lane_started=$SECONDS
lane() {
  [ ${#lanes[@]} -eq 0 ] || lanes[-1]+=" $((SECONDS - lane_started))"
  lanes+=("$1")
  lane_started=$SECONDS
  echo "== $1"
}
report() {
  status=$?
  [ ${#lanes[@]} -eq 0 ] || lanes[-1]+=" $((SECONDS - lane_started))"
  echo "== times"
  for entry in "${lanes[@]}"; do
    printf '%-10s %4d s\n' "${entry% *}" "${entry##* }"
  done
  printf '%-10s %4d s%s\n' total $((SECONDS - started)) "$([ "$status" -eq 0 ] || echo " (failed)")"
}
trap report EXIT

lane set-up
bash scripts/setup.sh test
. scripts/build-env.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# Built with the Debian packages' flags, and as they are built, so that the package lane finds its
# objects in the cache.
lane normal
cmake -S . -B build -G Ninja "${clarvo_debian_args[@]}" "${clarvo_cache_args[@]}" >/dev/null
clarvo_build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# Line tables are all a sanitizer's report needs of the debug information, and much cheaper to make.
# The code that reads files and settings (engine, CLI, details, catalogues, the fuzzers' findings),
# built without Qt: the window's tests run in the normal lane; built a second time with the
# sanitizers, they would cost a two-core machine more than all of these together.
lane asan
echo "   (AddressSanitizer + UndefinedBehaviorSanitizer; the tests of everything without Qt)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
  -DCLARVO_SANITIZE=ON -DCLARVO_WITH_TOOLS=OFF -DCLARVO_WITH_QT=OFF "${clarvo_cache_args[@]}" >/dev/null
cmake --build build-asan -j "$jobs"
# Qt and fontconfig keep caches for the life of the process; leak reports there are not ours.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

lane windows
echo "   (mingw-w64, tests under wine)"
bash scripts/test-windows.sh

# Last: it installs the Debian packages on this machine (and purges them again). They are built in
# build-deb, with Debian's hardening flags, twice, and compared.
lane packages
echo "   (Debian packages: built twice and compared, lintian, install, start under Xvfb)"
bash scripts/test-package.sh
