#!/usr/bin/env bash
# Sets up, builds build/ (as scripts/test.sh does) and starts the program's window, build/bin/clarvo.
# It needs a display (X11 or Wayland). Arguments are handed to the program, which does not use them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target clarvo

exec "$root/build/bin/clarvo" "$@"
