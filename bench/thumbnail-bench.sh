#!/usr/bin/env bash
# The memory a row thumbnail takes, per kind of photo, against the cap of 48 MB: each photo is
# decoded in a process of its own and its peak resident size compared with a process that decodes
# nothing (the baseline, measured in the same run). Photos are made once in build/bench-cache/thumbs.
# Usage: bench/thumbnail-bench.sh   (after the build folder has been configured; BUILD_DIR to change it)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
cmake --build "$build" --target clarvo-thumbnail-bench >/dev/null
cache=build/bench-cache/thumbs
mkdir -p "$cache"
make_photo() {  # name, then the command that writes it to $cache/name
  local name=$1
  shift
  [ -f "$cache/$name" ] || "$@" >/dev/null 2>&1
}
source50="$cache/source-50mp.ppm"
make_photo source-50mp.ppm convert -size 8660x5773 plasma:fractal -seed 7 -depth 8 "$source50"
make_photo baseline-50mp.jpg convert "$source50" -quality 90 "$cache/baseline-50mp.jpg"
make_photo progressive-50mp.jpg convert "$source50" -quality 90 -interlace JPEG "$cache/progressive-50mp.jpg"
if [ ! -f "$cache/progressive-exif-50mp.jpg" ]; then
  convert "$cache/progressive-50mp.jpg" -resize 160x160 "$cache/thumb.jpg"
  exiftool -q -o "$cache/progressive-exif-50mp.jpg" "-ThumbnailImage<=$cache/thumb.jpg" -Orientation#=6 \
    "$cache/progressive-50mp.jpg"
fi
make_photo png-24mp.png convert "$source50" -resize 6000x4000 "$cache/png-24mp.png"
make_photo source-12mp.png convert "$source50" -resize 4032x3024 "$cache/source-12mp.png"
make_photo heic-12mp.heic heif-enc -q 80 -o "$cache/heic-12mp.heic" "$cache/source-12mp.png"
make_photo heic-thumb-12mp.heic heif-enc -q 80 -t 320 -o "$cache/heic-thumb-12mp.heic" "$cache/source-12mp.png"
make_photo avif-12mp.avif avifenc -s 8 "$cache/source-12mp.png" "$cache/avif-12mp.avif"
make_photo source-3mp.png convert "$source50" -resize 2000x1500 "$cache/source-3mp.png"
make_photo avif-3mp.avif avifenc -s 8 "$cache/source-3mp.png" "$cache/avif-3mp.avif"
make_photo heic-3mp.heic heif-enc -q 80 -o "$cache/heic-3mp.heic" "$cache/source-3mp.png"
make_photo webp-12mp.webp cwebp -quiet "$cache/source-12mp.png" -o "$cache/webp-12mp.webp"

run() { "$build"/bin/clarvo-thumbnail-bench "$1"; }
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}"
read -r _ base _ < <(run -)
cap=$((48 * 1024))
printf '%-26s %10s %10s %8s %s\n' photo "peak KB" "decode KB" "of cap" thumbnail
for photo in baseline-50mp.jpg progressive-50mp.jpg progressive-exif-50mp.jpg png-24mp.png \
  heic-3mp.heic heic-12mp.heic heic-thumb-12mp.heic avif-3mp.avif avif-12mp.avif webp-12mp.webp; do
  read -r _ peak size < <(run "$cache/$photo")
  printf '%-26s %10d %10d %7.2fx %s\n' "$photo" "$peak" $((peak - base)) \
    "$(echo "($peak - $base) / $cap" | bc -l)" "$size"
done
