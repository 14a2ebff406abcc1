#!/usr/bin/env bash
# The window's start, memory, scrolling and UI-thread figures against a minimal Qt Quick Controls
# window, measured side by side in one run under a virtual display (Mesa's software renderer).
# Lists 10,000 photos (links to one 8-megapixel JPEG with EXIF, GPS and a rotation) in
# build/bench-cache/window.
# Usage: bench/window-bench.sh   (after the build folder has been configured; BUILD_DIR to change it)
#   WINDOW_BENCH_ROUNDS=N      start each program N times instead of 3 (the median is taken)
#   WINDOW_BENCH_START_ONLY=1  the first frames and RSS only, not the scrolling and analysis figures
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
cmake --build "$build" --target clarvo clarvo-window-bench >/dev/null
cache=build/bench-cache/window
mkdir -p "$cache"
if [ ! -f "$cache/master.jpg" ]; then
  convert -size 3264x2448 plasma:fractal -seed 11 -quality 90 "$cache/master.jpg"
  exiftool -q -overwrite_original -Make=Bench -Model=Eight -Orientation#=6 -DateTimeOriginal='2024:05:01 10:00:00' \
    -GPSLatitude=48.85 -GPSLatitudeRef=N -GPSLongitude=2.35 -GPSLongitudeRef=E "$cache/master.jpg"
fi
photos="$cache/photos"
if [ "$(find "$photos" -name '*.jpg' 2>/dev/null | wc -l)" -ne 10000 ]; then
  rm -rf "$photos"
  mkdir -p "$photos"
  for i in $(seq -w 1 10000); do ln "$cache/master.jpg" "$photos/IMG_$i.jpg"; done
fi
xvfb-run -a -s "-screen 0 1280x900x24" "$build"/bin/clarvo-window-bench "$(realpath "$photos")" "$(realpath "$build"/bin/clarvo)"
