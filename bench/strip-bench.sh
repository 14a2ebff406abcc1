#!/usr/bin/env bash
# Strip benchmark: ./bench/strip-bench.sh [repeats, default 3]
#
# Makes its sets once (in build-bench/, or $BENCH_DIR):
#   large  200 JPEGs of ~5 MB each with EXIF, GPS, XMP and a comment (~1 GB)
#   tiny   2,000 small photos, half JPEG with EXIF and GPS, half PNG with text chunks
# and times, on each set, every tool in place on a fresh copy of the folder with its files in the
# page cache (median of the repeats; each round runs every tool once, in turn):
#   cp -r                       the copy alone, nothing made durable
#   cp -r; sync -f              the durable-copy floor
#   exiv2 rm                    Exiv2, one process for the batch
#   exiftool -all=              ExifTool, one process for the batch
#   clarvo-cli strip --in-place and --copy, each cleaned file and its name on disk before it is reported
#   clarvo-cli strip --in-place --thorough, which also walks every scan
#   clarvo-cli strip --in-place --verify and --copy --verify, which read each written file back and
#     prove it
# then prints ratios measured in the same run against the goals (large set: in place at most 0.9x
# the faster peer and 1.3x the floor; tiny set: in place at most 0.5x the faster peer, copy at most
# 2x the floor; --verify at most 1.5x the default, in place and in copy mode). The machine may be shared: a ratio is
# only as steady as the runs under it. Last, peak memory (RSS) of clarvo-cli inspect and
# strip on a 4 GB photo and on hostile files: 8 MB of FF D0 markers, 1.3 GB of APP1 segments.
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

cache=${BENCH_DIR:-$root/build-bench}
large=$cache/large
tiny=$cache/tiny
hostile=$cache/hostile
if [ ! -f "$large/.done" ]; then
  echo "making 200 JPEGs of ~5 MB in $large (once)..." >&2
  rm -rf "$large"
  mkdir -p "$large"
  # Pure noise at quality 95 gives ~5 MB at this size.
  convert -seed 1 -size 2900x2150 xc:gray50 +noise Random -quality 95 "$large/base.jpg"
  exiftool -q -overwrite_original -Make=BenchCam -Model='BC-5' -DateTimeOriginal='2024:01:01 12:00:00' \
    -GPSLatitude=52.52 -GPSLatitudeRef=N -GPSLongitude=13.40 -GPSLongitudeRef=E \
    -XMP-dc:Creator='Bench' -Comment='benchmark photo' "$large/base.jpg"
  for i in $(seq -w 1 200); do cp "$large/base.jpg" "$large/photo$i.jpg"; done
  rm "$large/base.jpg"
  touch "$large/.done"
fi
if [ ! -f "$tiny/.done" ]; then
  echo "making 2,000 small photos in $tiny (once)..." >&2
  rm -rf "$tiny"
  mkdir -p "$tiny"
  convert -seed 2 -size 80x80 xc:gray50 +noise Random -quality 90 "$tiny/base.jpg"
  exiftool -q -overwrite_original -Make=BenchCam -Model='BC-1' -DateTimeOriginal='2024:01:01 12:00:00' \
    -GPSLatitude=52.52 -GPSLatitudeRef=N -GPSLongitude=13.40 -GPSLongitudeRef=E -Comment='tiny' "$tiny/base.jpg"
  convert -seed 3 -size 40x40 xc:gray50 +noise Random -set comment 'tiny png' \
    -define png:exclude-chunks=date,time "$tiny/base.png"
  exiftool -q -overwrite_original -PNG:Title='tiny' -PNG:Author='bench' "$tiny/base.png"
  for i in $(seq -w 1 1000); do
    cp "$tiny/base.jpg" "$tiny/photo$i.jpg"
    cp "$tiny/base.png" "$tiny/image$i.png"
  done
  rm "$tiny/base.jpg" "$tiny/base.png"
  touch "$tiny/.done"
fi
if [ ! -f "$hostile/.done" ]; then
  echo "making hostile files and a 4 GB photo in $hostile (once)..." >&2
  rm -rf "$hostile"
  mkdir -p "$hostile"
  python3 - "$hostile" <<'EOF'
import os, sys
d = sys.argv[1]
sos = b"\xff\xda\x00\x08\x01\x01\x00\x00\x3f\x00"
# 8 MB of restart markers: one tiny segment every two bytes, and a comment so there is work.
with open(os.path.join(d, "markers.jpg"), "wb") as f:
    f.write(b"\xff\xd8\xff\xfe\x00\x06note" + b"\xff\xd0" * (4 * 1024 * 1024) + sos + b"\x11" * 64 + b"\xff\xd9")
# 1.3 GB of the largest APP1 segments before the first scan.
seg = b"\xff\xe1\xff\xff" + b"http://ns.adobe.com/xap/1.0/\0" + b"x" * (65533 - 29)
with open(os.path.join(d, "app-area.jpg"), "wb") as f:
    f.write(b"\xff\xd8")
    for _ in range(20000):
        f.write(seg)
    f.write(sos + b"\x11" * 64 + b"\xff\xd9")
# A 4 GB photo: EXIF and a frame, then 4 GB of scan data (sparse on disk).
with open(os.path.join(d, "huge.jpg"), "wb") as f:
    f.write(b"\xff\xd8\xff\xe1\x00\x10Exif\0\0MM\0\x2a\0\0\0\x08" + b"\xff\xc0\x00\x0b\x08\x01\x00\x01\x00\x01\x01\x11\x00" + sos)
    f.truncate(4 * 1024 ** 3)
    f.seek(0, 2)
    f.write(b"\xff\xd9")
EOF
  touch "$hostile/.done"
fi

work=$cache/work
. "$root/bench/timing.sh"
min() { awk -v a="$1" -v b="$2" 'BEGIN { print (a < b ? a : b) }'; }
copy_only() { cp -r . ../copy && rm -rf ../copy; }
copy_durable() { cp -r . ../copy && sync -f ../copy && rm -rf ../copy; }
export -f copy_only copy_durable

# goal NAME RATIO TARGET: one line saying whether the ratio holds its goal.
goal() {
  awk -v n="$1" -v r="$2" -v t="$3" 'BEGIN { printf "  goal %-24s %5.2f <= %-4s %s\n", n, r, t, (r <= t ? "held" : "MISSED") }'
}

run_set() {
  local name=$1 src=$2 peer_target=$3 floor_target=$4 copy_target=$5
  local files mb
  files=$(find "$src" -type f ! -name .done | wc -l)
  mb=$(du -sm "$src" | cut -f1)
  echo "== $name: $files files, $mb MB, median of $repeats runs"
  local t_cp t_floor t_exiv2 t_exiftool t_inplace t_copy t_thorough t_verify t_verify_copy
  # Each round times every command once, in turn: what one command leaves the file system doing
  # (a journal still writing out another's deletions) then weighs on all of them alike, not on
  # whichever happens to come next in a row of five.
  local -A samples=()
  for _ in $(seq "$repeats"); do
    samples[cp]+="$(time_on "$src" bash -c copy_only) "
    samples[floor]+="$(time_on "$src" bash -c copy_durable) "
    samples[exiv2]+="$(time_on "$src" bash -c 'exiv2 rm ./*') "
    samples[exiftool]+="$(time_on "$src" exiftool -q -all= -overwrite_original .) "
    samples[inplace]+="$(time_on "$src" "$cli" strip --in-place .) "
    samples[copy]+="$(time_on "$src" "$cli" strip --copy .) "
    samples[thorough]+="$(time_on "$src" "$cli" strip --in-place --thorough .) "
    samples[verify]+="$(time_on "$src" "$cli" strip --in-place --verify .) "
    samples[verify_copy]+="$(time_on "$src" "$cli" strip --copy --verify .) "
  done
  of() { printf '%s\n' ${samples[$1]} | median; }
  t_cp=$(of cp)
  t_floor=$(of floor)
  t_exiv2=$(of exiv2)
  t_exiftool=$(of exiftool)
  t_inplace=$(of inplace)
  t_copy=$(of copy)
  t_thorough=$(of thorough)
  t_verify=$(of verify)
  t_verify_copy=$(of verify_copy)
  printf '  cp -r                        %7.2f s\n' "$t_cp"
  printf '  cp -r; sync -f (floor)       %7.2f s\n' "$t_floor"
  printf '  exiv2 rm                     %7.2f s\n' "$t_exiv2"
  printf '  exiftool -all= (batch)       %7.2f s\n' "$t_exiftool"
  printf '  clarvo-cli strip --in-place  %7.2f s\n' "$t_inplace"
  printf '  clarvo-cli strip --copy      %7.2f s\n' "$t_copy"
  printf '  clarvo-cli strip --thorough  %7.2f s\n' "$t_thorough"
  printf '  clarvo-cli strip --verify    %7.2f s\n' "$t_verify"
  printf '  clarvo-cli strip --copy --verify %5.2f s\n' "$t_verify_copy"
  local peer
  peer=$(min "$t_exiv2" "$t_exiftool")
  echo "  in-place / faster peer = $(ratio "$t_inplace" "$peer")   copy / faster peer = $(ratio "$t_copy" "$peer")"
  echo "  in-place / floor       = $(ratio "$t_inplace" "$t_floor")   copy / floor       = $(ratio "$t_copy" "$t_floor")"
  echo "  thorough / in-place    = $(ratio "$t_thorough" "$t_inplace")   verify / in-place  = $(ratio "$t_verify" "$t_inplace")"
  echo "  verify copy / copy     = $(ratio "$t_verify_copy" "$t_copy")"
  goal "in place / faster peer" "$(ratio "$t_inplace" "$peer")" "$peer_target"
  [ -n "$floor_target" ] && goal "in place / floor" "$(ratio "$t_inplace" "$t_floor")" "$floor_target"
  [ -n "$copy_target" ] && goal "copy / floor" "$(ratio "$t_copy" "$t_floor")" "$copy_target"
  goal "verify / in place" "$(ratio "$t_verify" "$t_inplace")" 1.5
  goal "verify / copy" "$(ratio "$t_verify_copy" "$t_copy")" 1.5
}

run_set "large" "$large" 0.9 1.3 ""
run_set "tiny" "$tiny" 0.5 "" 2
rm -rf "$work"

echo "== peak memory (maximum resident set)"
peak() {
  # Prints the peak RSS in MB of COMMAND...
  /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.1f", $1 / 1024 }'
}
mkdir -p "$work"
for f in huge.jpg markers.jpg app-area.jpg; do
  size=$(du -m --apparent-size "$hostile/$f" | cut -f1)
  cp --sparse=always "$hostile/$f" "$work/$f"
  printf '  %-13s %6s MB   inspect %6s MB   strip --copy %6s MB   --thorough %6s MB\n' "$f" "$size" \
    "$(peak "$cli" inspect "$work/$f")" "$(peak "$cli" strip --copy "$work/$f")" \
    "$(peak "$cli" strip --copy --thorough "$work/$f")"
  rm -f "$work"/*
done
rm -rf "$work"
