#!/usr/bin/python3
"""Draws the program's logo and writes it where the builds pick it up:

  apps/clarvo/assets/logo.svg                  the logo as a vector drawing
  apps/clarvo/assets/icons/clarvo-<N>.png      renderings for desktop icons, 16 to 512 pixels
  apps/clarvo/windows/resources/app_icon.ico   the Windows icon group, seven 32-bit images

The logo is the frame's logo tile in the light theme: a rounded square (corner radius 0.28 of the
edge) filled with a diagonal gradient from the primary colour at the top-left corner to the tertiary
colour at the bottom-right one, and a capital T in the on-primary colour, weight 800, at a font size
of 0.62 of the edge. The outputs are committed; run this again only when the logo changes.
Needs Debian's python3-pil.
"""

import io
import pathlib
import struct

from PIL import Image, ImageDraw

ROOT = pathlib.Path(__file__).resolve().parent.parent
ASSETS = ROOT / "apps/clarvo/assets"
ICO_PATH = ROOT / "apps/clarvo/windows/resources/app_icon.ico"

# Light tonal-spot scheme of the seed 0xFF3D5AFE, as packages/tolvar_core/src/ui/theme computes it.
PRIMARY = (0x52, 0x5A, 0x92)
TERTIARY = (0x77, 0x53, 0x6D)
ON_PRIMARY = (0xFF, 0xFF, 0xFF)

CORNER_RADIUS = 0.28
FONT_SIZE = 0.62
# The capital T of Noto Sans ExtraBold (weight 800), in font units of a 1000-unit em, y up:
# a bar across the top and a centred stem, square cut. Its cap height is 714 units.
UNITS_PER_EM = 1000.0
T_BAR = (22, 573, 562, 714)    # x0, y0, x1, y1
T_STEM = (207, 0, 377, 573)
T_INK = (22, 0, 562, 714)

PNG_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)
ICO_SIZES = (16, 24, 32, 48, 64, 128, 256)
SUPERSAMPLE = 8


def letter_rects(size):
    """The T's two rectangles in pixel coordinates (y down) for a tile of `size`, its ink centred."""
    scale = size * FONT_SIZE / UNITS_PER_EM
    ink_w = (T_INK[2] - T_INK[0]) * scale
    ink_h = (T_INK[3] - T_INK[1]) * scale
    left = (size - ink_w) / 2 - T_INK[0] * scale
    top = (size - ink_h) / 2 + T_INK[3] * scale  # where y = 0 of the glyph lands

    def place(r):
        x0, y0, x1, y1 = r
        return (left + x0 * scale, top - y1 * scale, left + x1 * scale, top - y0 * scale)

    return place(T_BAR), place(T_STEM)


def svg():
    size = 512
    bar, stem = letter_rects(size)

    def rect_path(r):
        x0, y0, x1, y1 = (round(v, 2) for v in r)
        return f"M{x0:g} {y0:g}H{x1:g}V{y1:g}H{x0:g}Z"

    hexc = lambda c: "#%02X%02X%02X" % c
    return f"""<svg xmlns="http://www.w3.org/2000/svg" width="{size}" height="{size}" viewBox="0 0 {size} {size}">
  <defs>
    <linearGradient id="tile" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="{hexc(PRIMARY)}"/>
      <stop offset="1" stop-color="{hexc(TERTIARY)}"/>
    </linearGradient>
  </defs>
  <rect width="{size}" height="{size}" rx="{size * CORNER_RADIUS:g}" fill="url(#tile)"/>
  <path d="{rect_path(bar)}{rect_path(stem)}" fill="{hexc(ON_PRIMARY)}"/>
</svg>
"""


def coverage(size, draw_shapes):
    """An 'L' mask of what `draw_shapes` covers, anti-aliased by drawing large and shrinking."""
    big = size * SUPERSAMPLE
    mask = Image.new("L", (big, big), 0)
    draw_shapes(ImageDraw.Draw(mask), big)
    return mask.resize((size, size), Image.Resampling.BOX)


def render(size):
    tile = coverage(size, lambda d, n: d.rounded_rectangle((0, 0, n - 1, n - 1), radius=n * CORNER_RADIUS, fill=255))

    def draw_letter(d, n):
        for x0, y0, x1, y1 in letter_rects(n):
            d.rectangle((round(x0), round(y0), round(x1) - 1, round(y1) - 1), fill=255)

    letter = coverage(size, draw_letter)
    out = Image.new("RGBA", (size, size))
    pixels = out.load()
    tile_px, letter_px = tile.load(), letter.load()
    span = 2.0 * (size - 1) if size > 1 else 1.0
    for y in range(size):
        for x in range(size):
            t = (x + y) / span  # along the diagonal, top-left to bottom-right
            base = [PRIMARY[i] + (TERTIARY[i] - PRIMARY[i]) * t for i in range(3)]
            a = letter_px[x, y] / 255.0
            rgb = tuple(round(base[i] + (ON_PRIMARY[i] - base[i]) * a) for i in range(3))
            pixels[x, y] = rgb + (tile_px[x, y],)
    return out


def ico_bitmap(image):
    """A 32-bit bottom-up DIB with its AND mask, as icon directories store images below 256 pixels."""
    w, h = image.size
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    px = image.load()
    for y in range(h - 1, -1, -1):
        rows.append(b"".join(bytes((px[x, y][2], px[x, y][1], px[x, y][0], px[x, y][3])) for x in range(w)))
    mask_stride = ((w + 31) // 32) * 4
    mask = bytes(mask_stride * h)  # all zero: the alpha channel decides
    return header + b"".join(rows) + mask


def ico(images):
    entries, blobs = [], []
    offset = 6 + 16 * len(images)
    for image in images:
        size = image.size[0]
        if size >= 256:
            buffer = io.BytesIO()
            image.save(buffer, "PNG")
            blob = buffer.getvalue()
        else:
            blob = ico_bitmap(image)
        dim = 0 if size >= 256 else size
        entries.append(struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(blob), offset))
        blobs.append(blob)
        offset += len(blob)
    return struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(blobs)


def main():
    (ASSETS / "icons").mkdir(parents=True, exist_ok=True)
    (ASSETS / "logo.svg").write_text(svg())
    rendered = {size: render(size) for size in sorted(set(PNG_SIZES) | set(ICO_SIZES))}
    for size in PNG_SIZES:
        rendered[size].save(ASSETS / "icons" / f"clarvo-{size}.png", optimize=True)
    ICO_PATH.parent.mkdir(parents=True, exist_ok=True)
    ICO_PATH.write_bytes(ico([rendered[s] for s in ICO_SIZES]))


if __name__ == "__main__":
    main()
