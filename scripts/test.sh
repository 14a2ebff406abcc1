#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, an ASan+UBSan build, the Windows lane and
# the Debian packages checked, installed and started.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh test

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

echo "== build and test (AddressSanitizer + UndefinedBehaviorSanitizer)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCLARVO_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
# Qt and fontconfig keep caches for the life of the process; leak reports there are not ours.
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== Windows lane (mingw-w64, tests under wine)"
bash scripts/test-windows.sh

# Last: it installs the Debian packages on this machine (and purges them again). They are built in
# build-deb, with Debian's hardening flags.
echo "== Debian packages (build with hardening flags, lintian, install, start under Xvfb)"
bash scripts/test-package.sh
