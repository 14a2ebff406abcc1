#!/usr/bin/env bash
# Lists what photos carry (the detail card's inventory) against the analysis of the same bytes, on a
# camera-like 12-megapixel photo, the real-file fixtures and hostile files the program makes itself.
# Usage: bench/inventory-bench.sh [ROUNDS]   (run after ./scripts/test.sh has built build/)
set -euo pipefail
cd "$(dirname "$0")/.."
rounds="${1:-5}"
build="${BUILD_DIR:-build}"
cmake --build "$build" --target clarvo-inventory-bench >/dev/null
cache=build/bench-cache/inventory
mkdir -p "$cache"
if [ ! -f "$cache/camera.jpg" ]; then
  convert -size 4000x3000 plasma:fractal -seed 7 -quality 92 "$cache/camera.jpg"
  exiftool -q -overwrite_original -Make=Bench -Model=Twelve -SerialNumber=SN1 -Artist=Someone \
    -DateTimeOriginal='2024:05:01 10:00:00' -GPSLatitude=48.85 -GPSLatitudeRef=N -GPSLongitude=2.35 \
    -GPSLongitudeRef=E -XMP-dc:Subject=a -XMP-dc:Subject=b -IPTC:Keywords=a "$cache/camera.jpg"
fi
fixtures=apps/clarvo/tests/fixtures
"$build"/bin/clarvo-inventory-bench "$rounds" "$cache/camera.jpg" "$fixtures/identity.jpg" "$fixtures/editor.png"
