#!/usr/bin/env bash
# Sets up, builds build/ (as scripts/test.sh does) and runs the program on the given photos or
# folders. Until the graphical program exists this is `clarvo-cli inspect`; with no arguments it
# inspects a bundled sample photo.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
# Photos named relative to where the command was typed.
args=()
for a in "$@"; do
  case "$a" in /* | -*) args+=("$a") ;; *) args+=("$PWD/$a") ;; esac
done
set -- ${args[@]+"${args[@]}"}
cd "$root"
bash scripts/setup.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target clarvo-cli

if [ $# -eq 0 ]; then
  set -- "$root/apps/clarvo/tests/fixtures/camera.jpg"
fi
exec "$root/build/bin/clarvo-cli" inspect "$@"
