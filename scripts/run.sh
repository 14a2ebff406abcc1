#!/usr/bin/env bash
# Installs what building and running need (scripts/setup.sh run: no test tools, no Windows
# toolchain), builds the program in build/ (as scripts/test.sh does) and starts its window,
# build/bin/clarvo. It needs a display (X11 or Wayland). Arguments are handed to the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh run

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target clarvo

exec "$root/build/bin/clarvo" "$@"
