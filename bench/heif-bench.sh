#!/usr/bin/env bash
# HEIF strip benchmark: ./bench/heif-bench.sh [repeats, default 3]
#
# Makes its set once (in build-bench/heic, or $BENCH_DIR/heic): 100 HEIC photos of 12 megapixels
# (heif-enc, then EXIF, GPS and XMP from ExifTool), and a 200-megapixel HEIC laid out as a phone or
# camera would (768 tiles of 512x512 in a grid, EXIF and XMP items; the tiles' coded bytes are
# stand-ins, nothing here decodes them). Then times, on a fresh copy of the set with its files in
# the page cache (median of the repeats):
#   cp -r; sync -f                the durable-copy floor
#   exiftool -all=                ExifTool, one process for the batch (the peer that writes HEIC)
#   clarvo-cli strip --in-place   and --copy, --verify
# and prints the ratios against the goals (in place at most 0.9x ExifTool and 1.3x the floor),
# then the peak memory (RSS) of inspect and strip on the 200-megapixel file.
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

cache=${BENCH_DIR:-$root/build-bench}/heic
set12=$cache/twelve
big=$cache/big
if [ ! -f "$set12/.done" ]; then
  echo "making 100 HEICs of 12 megapixels in $set12 (once; the encode takes a minute)..." >&2
  rm -rf "$set12"
  mkdir -p "$set12"
  convert -seed 1 -size 4000x3000 plasma:fuchsia-teal "$set12/base.png"
  heif-enc -q 80 -o "$set12/base.heic" "$set12/base.png" >/dev/null
  exiftool -q -overwrite_original -Make=BenchCam -Model='BC-12' -DateTimeOriginal='2024:01:01 12:00:00' \
    -GPSLatitude=52.52 -GPSLatitudeRef=N -GPSLongitude=13.40 -GPSLongitudeRef=E \
    -XMP-dc:Creator='Bench' "$set12/base.heic"
  for i in $(seq -w 1 100); do cp "$set12/base.heic" "$set12/photo$i.heic"; done
  rm "$set12/base.png" "$set12/base.heic"
  touch "$set12/.done"
fi
if [ ! -f "$big/.done" ]; then
  echo "making a 200-megapixel HEIC in $big (once)..." >&2
  rm -rf "$big"
  mkdir -p "$big"
  python3 - "$big/big.heic" <<'EOF'
import os, struct, sys

def box(t, p): return struct.pack(">I", 8 + len(p)) + t + p
def full(t, v, p): return box(t, bytes([v, 0, 0, 0]) + p)

tiles, tile_bytes = 768, 64 * 1024
exif = b"\0\0\0\0MM\0\x2a\0\0\0\x08\0\0" + b"\0" * 64
xmp = b"<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF/></x:xmpmeta>"
# The grid: 24 rows and 32 columns of tiles (each stored less one), then the output size.
grid_data = bytes([0, 0, 23, 31]) + struct.pack(">HH", 16384, 12288)
ids = list(range(2, 2 + tiles))
exif_id, xmp_id = 2 + tiles, 3 + tiles
infe = b"".join(full(b"infe", 2, struct.pack(">HH", i, 0) + t + b"\0")
                for i, t in [(1, b"grid")] + [(i, b"hvc1") for i in ids] + [(exif_id, b"Exif")])
infe += full(b"infe", 2, struct.pack(">HH", xmp_id, 0) + b"mime\0application/rdf+xml\0")
iinf = full(b"iinf", 0, struct.pack(">H", tiles + 3) + infe)
dimg = box(b"dimg", struct.pack(">HH", 1, tiles) + b"".join(struct.pack(">H", i) for i in ids))
iref = full(b"iref", 0, dimg + box(b"cdsc", struct.pack(">HHH", exif_id, 1, 1)) +
            box(b"cdsc", struct.pack(">HHH", xmp_id, 1, 1)))
ipco = box(b"ipco", full(b"ispe", 0, struct.pack(">II", 512, 512)) + full(b"ispe", 0, struct.pack(">II", 16384, 12288)))
ipma = full(b"ipma", 0, struct.pack(">I", tiles + 1) + struct.pack(">HBB", 1, 1, 2) +
            b"".join(struct.pack(">HBB", i, 1, 1) for i in ids))
iprp = box(b"iprp", ipco + ipma)
hdlr = full(b"hdlr", 0, b"\0\0\0\0pict" + b"\0" * 13)
pitm = full(b"pitm", 0, struct.pack(">H", 1))
idat = box(b"idat", grid_data)

def iloc(mdat_at):
    e = [struct.pack(">HHHHII", 1, 1, 0, 1, 0, len(grid_data))]
    pos = mdat_at
    for i in ids:
        e.append(struct.pack(">HHHHII", i, 0, 0, 1, pos, tile_bytes)); pos += tile_bytes
    e.append(struct.pack(">HHHHII", exif_id, 0, 0, 1, pos, len(exif))); pos += len(exif)
    e.append(struct.pack(">HHHHII", xmp_id, 0, 0, 1, pos, len(xmp)))
    return full(b"iloc", 1, bytes([0x44, 0x00]) + struct.pack(">H", len(e)) + b"".join(e))

ftyp = box(b"ftyp", b"heic\0\0\0\0mif1heic")
def meta(mdat_at): return full(b"meta", 0, hdlr + pitm + iinf + iloc(mdat_at) + iref + iprp + idat)
mdat_at = len(ftyp) + len(meta(0)) + 8
with open(sys.argv[1], "wb") as f:
    f.write(ftyp + meta(mdat_at))
    payload = tiles * tile_bytes + len(exif) + len(xmp)
    f.write(struct.pack(">I", 8 + payload) + b"mdat")
    tile = os.urandom(tile_bytes)
    for _ in ids: f.write(tile)
    f.write(exif + xmp)
EOF
  touch "$big/.done"
fi

work=$cache/work
. "$root/bench/timing.sh"
copy_durable() { cp -r . ../copy && sync -f ../copy && rm -rf ../copy; }
export -f copy_durable

files=$(find "$set12" -type f -name '*.heic' | wc -l)
echo "== heic: $files files of 12 MP, $(du -sm "$set12" | cut -f1) MB, median of $repeats runs"
t_floor=$(measure "$set12" bash -c copy_durable)
t_exiftool=$(measure "$set12" exiftool -q -all= -overwrite_original -ext heic .)
# The photos are named, so the run does not depend on which extensions a folder walk takes.
t_inplace=$(measure "$set12" bash -c "\"$cli\" strip --in-place ./*.heic")
t_copy=$(measure "$set12" bash -c "\"$cli\" strip --copy ./*.heic")
t_verify=$(measure "$set12" bash -c "\"$cli\" strip --in-place --verify ./*.heic")
printf '  cp -r; sync -f (floor)       %7.2f s\n' "$t_floor"
printf '  exiftool -all= (batch)       %7.2f s\n' "$t_exiftool"
printf '  clarvo-cli strip --in-place  %7.2f s\n' "$t_inplace"
printf '  clarvo-cli strip --copy      %7.2f s\n' "$t_copy"
printf '  clarvo-cli strip --verify    %7.2f s\n' "$t_verify"
goal "in place / exiftool" "$(ratio "$t_inplace" "$t_exiftool")" 0.9
goal "in place / floor" "$(ratio "$t_inplace" "$t_floor")" 1.3
goal "verify / in place" "$(ratio "$t_verify" "$t_inplace")" 1.5
rm -rf "$work"

echo "== peak memory (maximum resident set), goal < 64 MB"
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1 | awk '{ printf "%.1f", $1 / 1024 }'; }
mkdir -p "$work"
cp "$big/big.heic" "$work/big.heic"
printf '  200 MP HEIC %4s MB   inspect %6s MB   strip --copy %6s MB   --verify %6s MB\n' \
  "$(du -m "$big/big.heic" | cut -f1)" "$(peak "$cli" inspect "$work/big.heic")" \
  "$(peak "$cli" strip --copy "$work/big.heic")" "$(peak "$cli" strip --copy --verify "$work/big.heic")"
rm -rf "$work"
