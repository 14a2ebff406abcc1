#!/usr/bin/env bash
# Video strip benchmark: ./bench/movie-bench.sh [repeats, default 3]
#
# Makes its set once (in build-bench/movie, or $BENCH_DIR/movie): 10 phone-like videos of about
# 100 MB each (1080p, x264, moov first as phones write it), with Apple's keys (position, make,
# model), QuickTime user data and XMP written by ExifTool, and times, in place on a fresh copy of the
# folder with its files in the page cache (median of the repeats):
#   cp -r; sync -f              the durable-copy floor
#   exiftool -all=              ExifTool, one process for the batch
#   clarvo-cli strip --in-place, --copy, --in-place --thorough and --in-place --verify
# then prints ratios measured in the same run against the goals (in place at most 0.9x ExifTool
# and 1.3x the floor), and the peak memory (RSS) of inspect and strip on one video and on a 4 GB one
# (its samples, then 4 GB of `free` box, sparse on disk). The machine may be shared: a ratio is only
# as steady as the runs under it. CLARVO_CLI=path/to/clarvo-cli skips building build/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh media
repeats=${1:-3}

cli=${CLARVO_CLI:-$root/build/bin/clarvo-cli}
if [ -z "${CLARVO_CLI:-}" ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$(nproc)" --target clarvo-cli >/dev/null
fi

set_dir=${BENCH_DIR:-$root/build-bench}/movie
big=${BENCH_DIR:-$root/build-bench}/movie-4g
if [ ! -f "$set_dir/.done" ]; then
  echo "making 10 videos of about 100 MB in $set_dir (once)..." >&2
  rm -rf "$set_dir" "$big"
  mkdir -p "$set_dir" "$big"
  ffmpeg -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=30 -f lavfi -i sine=frequency=440 -t 20 \
    -c:v libx264 -preset ultrafast -b:v 40M -maxrate 40M -bufsize 80M -pix_fmt yuv420p -c:a aac \
    -metadata creation_time=2024-05-17T09:30:00Z -movflags +faststart "$set_dir/base.mp4"
  exiftool -q -overwrite_original -Keys:GPSCoordinates='48.8584, 2.2945, 35' -Keys:Make=Apple \
    -Keys:Model='iPhone 15' -UserData:GPSCoordinates='48.8584, 2.2945' -XMP-dc:Creator='Bench' "$set_dir/base.mp4"
  for i in $(seq -w 1 10); do cp "$set_dir/base.mp4" "$set_dir/video$i.mp4"; done
  # 4 GB: the video, then a top-level free box of 4 GB that the walk steps over and the copy keeps sparse.
  /usr/bin/python3 - "$set_dir/base.mp4" "$big/big.mp4" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
size = 4 * 1024 ** 3
with open(sys.argv[2], "wb") as f:
    f.write(data)
    f.write(struct.pack(">I4sQ", 1, b"free", size))
    f.truncate(len(data) + size)
PY
  rm "$set_dir/base.mp4"
  touch "$set_dir/.done"
fi

work=${BENCH_DIR:-$root/build-bench}/movie-work
. "$root/bench/timing.sh"
copy_durable() { cp -r . ../movie-copy && sync -f ../movie-copy && rm -rf ../movie-copy; }
export -f copy_durable

files=$(find "$set_dir" -type f ! -name .done | wc -l)
mb=$(du -sm "$set_dir" | cut -f1)
echo "== movie: $files files, $mb MB, median of $repeats runs"
t_floor=$(measure "$set_dir" bash -c copy_durable)
t_exiftool=$(measure "$set_dir" exiftool -q -all= -overwrite_original .)
t_inplace=$(measure "$set_dir" "$cli" strip --in-place .)
t_copy=$(measure "$set_dir" "$cli" strip --copy .)
t_thorough=$(measure "$set_dir" "$cli" strip --in-place --thorough .)
t_verify=$(measure "$set_dir" "$cli" strip --in-place --verify .)
printf '  cp -r; sync -f (floor)       %7.2f s\n' "$t_floor"
printf '  exiftool -all= (batch)       %7.2f s\n' "$t_exiftool"
printf '  clarvo-cli strip --in-place  %7.2f s\n' "$t_inplace"
printf '  clarvo-cli strip --copy      %7.2f s\n' "$t_copy"
printf '  clarvo-cli strip --thorough  %7.2f s\n' "$t_thorough"
printf '  clarvo-cli strip --verify    %7.2f s\n' "$t_verify"
goal "in place / exiftool" "$(ratio "$t_inplace" "$t_exiftool")" 0.9
goal "in place / floor" "$(ratio "$t_inplace" "$t_floor")" 1.3
echo "  copy / floor = $(ratio "$t_copy" "$t_floor")   verify / in place = $(ratio "$t_verify" "$t_inplace")"

echo "== peak memory (maximum resident set)"
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.1f", $1 / 1024 }'; }
fresh_copy "$set_dir"
one=$(find "$work" -name '*.mp4' | sort | head -1)
printf '  %-13s inspect %6s MB   strip --in-place %6s MB   --verify %6s MB\n' "$(basename "$one")" \
  "$(peak "$cli" inspect "$one")" "$(peak "$cli" strip --in-place "$one")" \
  "$(peak "$cli" strip --in-place --thorough --verify "$one")"
rm -rf "$work"
mkdir -p "$work"
cp --sparse=always "$big/big.mp4" "$work/big.mp4"
printf '  %-13s inspect %6s MB   strip --in-place %6s MB\n' "big.mp4 (4 GB)" \
  "$(peak "$cli" inspect "$work/big.mp4")" "$(peak "$cli" strip --in-place "$work/big.mp4")"
rm -rf "$work"
