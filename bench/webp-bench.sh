#!/usr/bin/env bash
# WebP strip benchmark: ./bench/webp-bench.sh [repeats, default 3]
#
# Makes its set once (in build-bench/webp, or $BENCH_DIR/webp): 100 WebP photos of 12 megapixels
# (4000x3000, lossy, from noise) with EXIF, GPS and XMP written by ExifTool, and times, in place on a
# fresh copy of the folder with its files in the page cache (median of the repeats):
#   cp -r; sync -f              the durable-copy floor
#   exiftool -all=              ExifTool, one process for the batch (the peer that writes WebP)
#   clarvo-cli strip --in-place and --copy
#   clarvo-cli strip --in-place --verify
# then prints ratios measured in the same run against the goals (in place at most 0.9x ExifTool
# and 1.3x the floor), and the peak memory (RSS) of inspect and strip on one photo. The machine
# may be shared: a ratio is only as steady as the runs under it.
# CLARVO_CLI=path/to/clarvo-cli skips building build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
repeats=${1:-3}

cli=${CLARVO_CLI:-$root/build/bin/clarvo-cli}
if [ -z "${CLARVO_CLI:-}" ]; then
  bash scripts/setup.sh
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$(nproc)" --target clarvo-cli >/dev/null
fi

set_dir=${BENCH_DIR:-$root/build-bench}/webp
if [ ! -f "$set_dir/.done" ]; then
  echo "making 100 WebP photos of 12 MP in $set_dir (once)..." >&2
  rm -rf "$set_dir"
  mkdir -p "$set_dir"
  convert -seed 4 -size 4000x3000 xc:gray50 +noise Random "$set_dir/base.png"
  cwebp -quiet -q 85 "$set_dir/base.png" -o "$set_dir/base.webp"
  exiftool -q -overwrite_original -Make=BenchCam -Model='BC-12' -DateTimeOriginal='2024:01:01 12:00:00' \
    -GPSLatitude=52.52 -GPSLatitudeRef=N -GPSLongitude=13.40 -GPSLongitudeRef=E \
    -XMP-dc:Creator='Bench' "$set_dir/base.webp"
  for i in $(seq -w 1 100); do cp "$set_dir/base.webp" "$set_dir/photo$i.webp"; done
  rm "$set_dir/base.png" "$set_dir/base.webp"
  touch "$set_dir/.done"
fi

work=${BENCH_DIR:-$root/build-bench}/webp-work
. "$root/bench/timing.sh"
copy_durable() { cp -r . ../webp-copy && sync -f ../webp-copy && rm -rf ../webp-copy; }
export -f copy_durable

files=$(find "$set_dir" -type f ! -name .done | wc -l)
mb=$(du -sm "$set_dir" | cut -f1)
echo "== webp: $files files, $mb MB, median of $repeats runs"
t_floor=$(measure "$set_dir" bash -c copy_durable)
t_exiftool=$(measure "$set_dir" exiftool -q -all= -overwrite_original .)
t_inplace=$(measure "$set_dir" "$cli" strip --in-place .)
t_copy=$(measure "$set_dir" "$cli" strip --copy .)
t_verify=$(measure "$set_dir" "$cli" strip --in-place --verify .)
printf '  cp -r; sync -f (floor)       %7.2f s\n' "$t_floor"
printf '  exiftool -all= (batch)       %7.2f s\n' "$t_exiftool"
printf '  clarvo-cli strip --in-place  %7.2f s\n' "$t_inplace"
printf '  clarvo-cli strip --copy      %7.2f s\n' "$t_copy"
printf '  clarvo-cli strip --verify    %7.2f s\n' "$t_verify"
goal "in place / exiftool" "$(ratio "$t_inplace" "$t_exiftool")" 0.9
goal "in place / floor" "$(ratio "$t_inplace" "$t_floor")" 1.3
echo "  copy / floor = $(ratio "$t_copy" "$t_floor")   verify / in place = $(ratio "$t_verify" "$t_inplace")"

echo "== peak memory (maximum resident set)"
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.1f", $1 / 1024 }'; }
fresh_copy "$set_dir"
one=$(find "$work" -name '*.webp' | sort | head -1)
printf '  %-13s inspect %6s MB   strip --copy %6s MB   --verify %6s MB\n' "$(basename "$one")" \
  "$(peak "$cli" inspect "$one")" "$(peak "$cli" strip --copy "$one")" "$(peak "$cli" strip --in-place --verify "$one")"
rm -rf "$work"
