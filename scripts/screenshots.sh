#!/usr/bin/env bash
# Renders the README's screenshots of the real window under a virtual X display into
# docs/screenshots/. The photos are copies of the test fixtures under everyday names.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target clarvo-screenshots

photos="$(mktemp -d)"
trap 'rm -rf "$photos"' EXIT
fixtures=apps/clarvo/tests/fixtures
cp "$fixtures/camera.jpg" "$photos/IMG_2041.jpg"
cp "$fixtures/xmp.jpg" "$photos/harbour-at-dusk.jpg"
cp "$fixtures/editor.png" "$photos/poster-draft.png"
cp "$fixtures/iptc.jpg" "$photos/press-photo-0412.jpg"
cp "$fixtures/plain.png" "$photos/screenshot-2024-05-17.png"
cp "$fixtures/comment.jpg" "$photos/scan_0007.jpg"
cp "$fixtures/truncated.png" "$photos/half-downloaded.png"
cp "$fixtures/plain.jpg" "$photos/already-clean.jpg"
cp "$fixtures/appended.jpg" "$photos/burst-0093.jpg"
cp "$fixtures/camera.heic" "$photos/IMG_5120.heic"
cp "$fixtures/webp-camera.webp" "$photos/market-stall.webp"
cp "$fixtures/camera.avif" "$photos/banner-hero.avif"
cp "$fixtures/phone.jpg" "$photos/PXL_20240517_093000.jpg"
cp "$fixtures/movie-phone.mp4" "$photos/VID_20240517_094500.mp4"
cp "$fixtures/motion-xmp.heic" "$photos/MVIMG_20240517.heic"
# A live stream's recording: a fragmented MP4 (ftyp, an empty moov, then moof), which is left as it is.
printf '\0\0\0\x14ftypisom\0\0\0\0isom\0\0\0\x08moov\0\0\0\x08moof\0\0\0\x0cmdatdata' \
  >"$photos/VID_live_0001.mp4"

mkdir -p docs/screenshots
xvfb-run -a -s "-screen 0 1280x900x24" build/bin/clarvo-screenshots docs/screenshots \
  "$photos/IMG_2041.jpg" "$photos/harbour-at-dusk.jpg" "$photos/VID_20240517_094500.mp4" "$photos/poster-draft.png" \
  "$photos/press-photo-0412.jpg" "$photos/screenshot-2024-05-17.png" "$photos/scan_0007.jpg" \
  "$photos/half-downloaded.png" "$photos/VID_live_0001.mp4" "$photos/already-clean.jpg" "$photos/burst-0093.jpg" \
  "$photos/IMG_5120.heic" "$photos/market-stall.webp" "$photos/banner-hero.avif" \
  "$photos/PXL_20240517_093000.jpg" "$photos/MVIMG_20240517.heic"
