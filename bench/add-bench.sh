#!/usr/bin/env bash
# Adds 500 photos of 12 megapixels to the work list and compares with reading every file whole.
# Usage: bench/add-bench.sh [COUNT]   (run after ./scripts/run.sh or ./scripts/test.sh has built build/)
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-500}"
cache=build/bench-cache/add-12mp
mkdir -p "$cache"
build="${BUILD_DIR:-build}"
cmake --build "$build" --target clv-add-bench >/dev/null

if [ ! -f "$cache/master.jpg" ]; then
  # 4000 x 3000 with texture, so the file has a camera-like size; EXIF as a camera writes it.
  convert -size 4000x3000 plasma:fractal -seed 7 -quality 92 "$cache/master.jpg"
  exiftool -q -overwrite_original -Make=Bench -Model=Twelve -DateTimeOriginal='2024:05:01 10:00:00' \
    -GPSLatitude=48.85 -GPSLatitudeRef=N -GPSLongitude=2.35 -GPSLongitudeRef=E "$cache/master.jpg"
fi
photos="$cache/photos-$count"
if [ ! -d "$photos" ]; then
  mkdir -p "$photos"
  for i in $(seq -w 1 "$count"); do cp "$cache/master.jpg" "$photos/IMG_$i.jpg"; done
fi
echo "photo size: $(du -h "$cache/master.jpg" | cut -f1), folder: $(du -sh "$photos" | cut -f1)"
# Warm the page cache so both sides read from memory.
cat "$photos"/*.jpg >/dev/null
"$build"/bin/clv-add-bench "$photos" 3
