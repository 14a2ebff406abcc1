#!/usr/bin/env bash
# Memory benchmark: ./bench/memory-bench.sh
#
# Makes once (in build-bench/many, or $BENCH_DIR/many) 100,000 small JPEGs with EXIF and GPS, in
# 100 folders of 1,000 under a path as long as a real photo library's, and prints the peak memory
# (RSS) of clarvo-cli on all of them in every output mode: inspect as a table and as JSON, strip
# --copy and --in-place as a table and as JSON (each strip on a fresh copy of the set). The goal
# is under 48 MB in every mode; the baseline printed beside it is `cat` reading every file.
# CLARVO_CLI=path/to/clarvo-cli skips building build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

cli=${CLARVO_CLI:-$root/build/bin/clarvo-cli}
if [ -z "${CLARVO_CLI:-}" ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$(nproc)" --target clarvo-cli >/dev/null
fi

cache=${BENCH_DIR:-$root/build-bench}
many=$cache/many
library="$many/home/someone/Pictures"
if [ ! -f "$many/.done" ]; then
  echo "making 100,000 small photos in $many (once)..." >&2
  rm -rf "$many"
  python3 - "$library" "$root/apps/clarvo/tests/fixtures/camera.jpg" <<'PY'
import os, sys
library, source = sys.argv[1], open(sys.argv[2], 'rb').read()
for d in range(1, 101):
    folder = os.path.join(library, f"2024-05 Holiday in the Mountains, part {d:03}")
    os.makedirs(folder)
    for i in range(1, 1001):
        with open(os.path.join(folder, f"IMG_20240517_0930{d:03}_{i:04}.jpg"), 'wb') as f:
            f.write(source)
PY
  # Written long ago: a photo written in the last seconds may still be arriving and is left alone.
  find "$many" -type f -exec touch -d '1 hour ago' {} +
  touch "$many/.done"
fi

work=$cache/many-work
peak() {  # peak RSS in MB of the command
  /usr/bin/time -f '%M' -o "$cache/peak" "$@" >/dev/null 2>&1 || true
  awk '{ printf "%.1f", $1 / 1024 }' "$cache/peak"
}
fresh() {
  rm -rf "$work"
  cp -a "$library" "$work"
}

printf '%-26s %8s\n' "100,000 photos" "peak MB"
printf '%-26s %8s\n' "cat (baseline)" "$(peak sh -c "find '$library' -type f -exec cat {} + >/dev/null")"
printf '%-26s %8s\n' "inspect" "$(peak "$cli" inspect "$library")"
printf '%-26s %8s\n' "inspect --json" "$(peak "$cli" inspect --json "$library")"
for mode in --copy --in-place; do
  fresh
  printf '%-26s %8s\n' "strip $mode" "$(peak "$cli" strip "$mode" "$work")"
  fresh
  printf '%-26s %8s\n' "strip $mode --json" "$(peak "$cli" strip "$mode" --json "$work")"
done
rm -rf "$work"
echo "goal: under 48 MB in every mode"
