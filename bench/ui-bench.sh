#!/usr/bin/env bash
# The window with a big list: how long adding COUNT photos of 12 megapixels holds the UI thread, and
# the gaps between frames of the progress bar during a real run of all of them, as ratios against the
# same animation while nothing works. Writes COUNT _clean copies (about 4 MB each) into build/bench-cache.
# Usage: bench/ui-bench.sh [COUNT]   (default 1000; run after ./scripts/test.sh has built build/)
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-1000}"
cache=build/bench-cache/add-12mp
build="${BUILD_DIR:-build}"
cmake --build "$build" --target clarvo-ui-bench >/dev/null
mkdir -p "$cache"
if [ ! -f "$cache/master.jpg" ]; then
  convert -size 4000x3000 plasma:fractal -seed 7 -quality 92 "$cache/master.jpg"
  exiftool -q -overwrite_original -Make=Bench -Model=Twelve -DateTimeOriginal='2024:05:01 10:00:00' \
    -GPSLatitude=48.85 -GPSLatitudeRef=N -GPSLongitude=2.35 -GPSLongitudeRef=E "$cache/master.jpg"
fi
photos="$cache/ui-$count"
rm -rf "$photos"
mkdir -p "$photos"
for i in $(seq -w 1 "$count"); do cp "$cache/master.jpg" "$photos/IMG_$i.jpg"; done
cat "$photos"/*.jpg >/dev/null
# The real window under a virtual display, where frames are drawn as on a desktop.
xvfb-run -a -s "-screen 0 1280x900x24" "$build"/bin/clarvo-ui-bench "$photos"
rm -rf "$photos"
