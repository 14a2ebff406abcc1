#!/usr/bin/env bash
# Strip and inspect benchmark: ./bench/strip-bench.sh [repeats, default 3]
# Times, on ~100 large JPEGs (~5 MB, made once and cached in build/bench-cache):
#   clarvo   `clarvo-cli strip --copy DIR`
#   floor    each file read, written and fsync'ed before the next (bench/durable_copy.py)
#   exiftool `exiftool -all= -overwrite_original DIR` (one process for the batch)
# and `clarvo-cli inspect` on the large files against as many tiny ones. Each figure is the median
# of the repeats, every run on a fresh copy of the folder with its files already in the page cache.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
repeats=${1:-3}
count=100
# Pure noise at quality 95 gives ~5 MB per file at this size.
width=2900
height=2150

cli=${CLARVO_CLI:-$root/build/bin/clarvo-cli}
if [ -z "${CLARVO_CLI:-}" ]; then
  bash scripts/setup.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$(nproc)" --target clarvo-cli >/dev/null
fi

cache=$root/build/bench-cache
large=$cache/large
tiny=$cache/tiny
if [ ! -f "$large/.done" ]; then
  echo "making $count JPEGs of ~5 MB in $large (once)..." >&2
  rm -rf "$large" "$tiny"
  mkdir -p "$large" "$tiny"
  convert -seed 1 -size ${width}x${height} xc:gray50 +noise Random -quality 95 "$large/base.jpg"
  exiftool -q -overwrite_original -Make=BenchCam -Model='BC-5' -DateTimeOriginal='2024:01:01 12:00:00' \
    -GPSLatitude=52.52 -GPSLatitudeRef=N -GPSLongitude=13.40 -GPSLongitudeRef=E \
    -XMP-dc:Creator='Bench' -Comment='benchmark photo' "$large/base.jpg"
  for i in $(seq -w 1 $count); do
    cp "$large/base.jpg" "$large/photo$i.jpg"
    cp apps/clarvo/tests/fixtures/camera.jpg "$tiny/photo$i.jpg"
  done
  rm "$large/base.jpg"
  # Vary the metadata per file in one ExifTool process.
  exiftool -q -overwrite_original '-ImageDescription<FileName' "$large" "$tiny"
  touch "$large/.done"
fi

work=$cache/work
now() { date +%s.%N; }
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
fresh_copy() {
  rm -rf "$work"
  cp -r "$1" "$work"
  sync
  cat "$work"/* >/dev/null  # page cache cannot be dropped here: warm every file instead
}
# time_on SOURCE_DIR COMMAND...: seconds taken by COMMAND (with $work as its folder) on a fresh copy.
time_on() {
  local src=$1
  shift
  fresh_copy "$src"
  local start end
  start=$(now)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(now)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
measure() {
  local src=$1
  shift
  for _ in $(seq "$repeats"); do time_on "$src" "$@"; done | median
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
mb=$(du -sm "$large" | cut -f1)

echo "strip: $count JPEGs, $mb MB in all, median of $repeats runs"
t_clarvo=$(measure "$large" "$cli" strip --copy "$work")
t_floor=$(measure "$large" /usr/bin/python3 bench/durable_copy.py "$work")
t_exiftool=$(measure "$large" exiftool -q -all= -overwrite_original "$work")
printf '  clarvo-cli strip --copy   %7.2f s\n' "$t_clarvo"
printf '  durable copy (floor)      %7.2f s\n' "$t_floor"
printf '  exiftool -all= (batch)    %7.2f s\n' "$t_exiftool"
echo "  clarvo/floor    = $(ratio "$t_clarvo" "$t_floor")   (1.00 is the best possible)"
echo "  exiftool/clarvo = $(ratio "$t_exiftool" "$t_clarvo")   (above 1: clarvo is faster)"

echo "inspect: $count large vs $count tiny JPEGs, median of $repeats runs"
t_large=$(measure "$large" "$cli" inspect --json "$work")
t_tiny=$(measure "$tiny" "$cli" inspect --json "$work")
printf '  large %7.3f s   tiny %7.3f s\n' "$t_large" "$t_tiny"
echo "  large/tiny      = $(ratio "$t_large" "$t_tiny")   (close to 1: only the header is read)"
rm -rf "$work"
