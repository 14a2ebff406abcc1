#!/usr/bin/python3
"""Makes photos with ImageMagick and ExifTool that carry what the default strip leaves (maker APP
segments, a JFXX thumbnail, a multi-picture index with a second image holding a GPS position,
data after the end, a comment between progressive scans, a PNG tIME chunk), then checks with
clarvo-cli that:
- the default strip names each of these in `left`, and inspect in `residual`;
- `strip --thorough --keep-orientation` leaves nothing ExifTool reads as EXIF, XMP, IPTC, maker,
  multi-picture or time data but the one Orientation tag, which ExifTool and Pillow read back, while
  the decoded pixels, the ICC profile and the Adobe segment stay;
- a rotated PNG or WebP keeps its Orientation alone after a default strip, and loses it with
  `--drop-orientation`.

Usage: check_thorough_strip.py CLARVO_CLI FIXTURE_DIR
"""
import io
import json
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile

from PIL import Image

CONVERT = "/usr/bin/convert"  # ImageMagick's own; a stand-in may come first on PATH
ORIENTATION = 0x0112

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def run(*args):
    subprocess.run(args, check=True, capture_output=True)


def exiftool_write(path, *tags):
    run("exiftool", "-q", "-q", "-overwrite_original", *tags, str(path))


def segment(marker, payload):
    return struct.pack(">BBH", 0xFF, marker, len(payload) + 2) + payload


def header_segments(data):
    """(marker, offset, size) of each segment before the first SOS."""
    pos, found = 2, []
    while data[pos] == 0xFF:
        marker = data[pos + 1]
        size = struct.unpack(">H", data[pos + 2:pos + 4])[0] + 2
        found.append((marker, pos, size))
        if marker == 0xDA:
            break
        pos += size
    return found


def insert_before_first(data, markers, extra):
    """Puts `extra` in front of the first header segment whose marker is not in `markers`' complement."""
    for marker, offset, _ in header_segments(data):
        if marker in markers:
            return data[:offset] + extra + data[offset:]
    raise ValueError("no such segment")


def make_phone_photo(work):
    """A phone's photo: full EXIF with a position and a rotation, XMP, IPTC, a comment, Ducky (APP12),
    a Kodak-style APP3, a JFXX thumbnail, then a multi-picture index and a second image with its
    own EXIF and position, and bytes after the end."""
    primary, second, thumb = work / "primary.jpg", work / "second.jpg", work / "thumb.jpg"
    run(CONVERT, "-seed", "11", "-size", "320x240", "plasma:orange-navy", "-strip", "-quality", "88", str(primary))
    run(CONVERT, "-seed", "12", "-size", "160x120", "plasma:gray-green", "-strip", "-quality", "80", str(second))
    run(CONVERT, "-seed", "13", "-size", "32x24", "plasma:orange-navy", "-strip", "-quality", "60", str(thumb))
    exiftool_write(primary, "-Make=FixturePhone", "-Model=FP 7", "-DateTimeOriginal=2024:06:01 12:00:00",
                   "-CreateDate=2024:06:01 12:00:00", "-GPSLatitude=52.52", "-GPSLatitudeRef=N",
                   "-GPSLongitude=13.40", "-GPSLongitudeRef=E", "-Orientation#=6",
                   f"-ThumbnailImage<={thumb}", "-XMP-dc:Creator=Jane Doe", "-IPTC:By-line=Jane Doe",
                   "-Ducky:Quality=88", "-Ducky:Copyright=Jane Doe", "-Comment=holiday")
    exiftool_write(second, "-Make=FixturePhone", "-DateTimeOriginal=2024:06:01 12:00:00",
                   "-GPSLatitude=52.52", "-GPSLatitudeRef=N", "-GPSLongitude=13.40", "-GPSLongitudeRef=E")
    data = primary.read_bytes()
    jfxx = segment(0xE0, b"JFXX\x00\x10" + thumb.read_bytes())
    meta = segment(0xE3, b"Meta\x00\x00CameraOwner=Jane Doe")
    after_jfif = header_segments(data)[1][1]
    data = data[:after_jfif] + jfxx + meta + data[after_jfif:]

    second_bytes = second.read_bytes()

    def mpf_segment(primary_size, second_offset):
        entries = struct.pack("<IIIHH", 0x20030000, primary_size, 0, 0, 0)
        entries += struct.pack("<IIIHH", 0, len(second_bytes), second_offset, 0, 0)
        ifd = struct.pack("<H", 3)
        ifd += struct.pack("<HHI4s", 0xB000, 7, 4, b"0100")
        ifd += struct.pack("<HHII", 0xB001, 4, 1, 2)
        ifd += struct.pack("<HHII", 0xB002, 7, len(entries), 8 + 2 + 3 * 12 + 4)
        ifd += struct.pack("<I", 0)
        return segment(0xE2, b"MPF\x00" + b"II*\x00" + struct.pack("<I", 8) + ifd + entries)

    # The index goes after the APP segments; its size does not depend on the numbers in it.
    no_app = [m for m in range(0xDB, 0xE0)] + [0xC0, 0xC2, 0xC4, 0xDA]
    placed = insert_before_first(data, no_app, mpf_segment(0, 0))
    mpf_at = next(o for m, o, _ in header_segments(placed) if m == 0xE2)
    tiff_start = mpf_at + 4 + 4
    primary_size = len(placed)
    data = insert_before_first(data, no_app, mpf_segment(primary_size, primary_size - tiff_start))
    path = work / "phone.jpg"
    path.write_bytes(data + second_bytes + b"maker data after the last image")
    return path


def make_progressive_photo(work):
    """Progressive scans with a comment between them, EXIF turned the other way, XMP."""
    path = work / "progressive.jpg"
    run(CONVERT, "-seed", "21", "-size", "200x150", "plasma:teal-yellow", "-strip", "-interlace", "JPEG",
        "-quality", "85", str(path))
    exiftool_write(path, "-Orientation#=8", "-DateTimeOriginal=2023:12:31 23:59:59", "-XMP-dc:Title=Fireworks")
    data = path.read_bytes()
    first_sos = data.index(b"\xff\xda")
    second_sos = data.index(b"\xff\xda", first_sos + 2)  # 0xFF in scan data is always stuffed
    path.write_bytes(data[:second_sos] + segment(0xFE, b"retouched between scans") + data[second_sos:])
    return path


def make_cmyk_photo(work, fixture_dir):
    """CMYK with an ICC profile and the Adobe segment, which must stay, plus a Ducky segment."""
    path = work / "cmyk.jpg"
    shutil.copy(fixture_dir / "icc-adobe.jpg", path)
    exiftool_write(path, "-Ducky:Copyright=Jane Doe")
    return path


def make_png(work):
    """A PNG whose tIME chunk says when it was changed, with bytes after its end."""
    path = work / "time.png"
    run(CONVERT, "-seed", "31", "-size", "64x48", "plasma:red-blue", "-strip", str(path))
    exiftool_write(path, "-PNG:ModifyDate=2024:01:02 03:04:05")
    path.write_bytes(path.read_bytes() + b"trailer")
    return path


def make_rotated(work):
    """A PNG (eXIf) and a WebP (EXIF chunk) whose EXIF says to turn them, with a camera and a date."""
    png, webp, source = work / "rotated.png", work / "rotated.webp", work / "rotated-source.png"
    run(CONVERT, "-seed", "41", "-size", "48x32", "plasma:red-blue", "-strip", str(png))
    run(CONVERT, "-seed", "42", "-size", "48x32", "plasma:green-blue", "-strip", str(source))
    run("cwebp", "-quiet", "-lossless", str(source), "-o", str(webp))
    source.unlink()
    exiftool_write(png, "-Orientation#=6", "-Make=FixturePhone", "-DateTimeOriginal=2024:06:01 12:00:00")
    exiftool_write(webp, "-Orientation#=5", "-Make=FixturePhone", "-XMP-dc:Creator=Jane Doe")
    return {png: 6, webp: 5}


def check_upright_by_default(cli, rotated, folder):
    """The default strip keeps a rotated PNG's or WebP's Orientation alone; --drop-orientation drops it."""
    for args, label in ((["--in-place"], "default"), (["--in-place", "--drop-orientation"], "dropped")):
        work = folder / f"upright-{label}"
        work.mkdir()
        for path in rotated:
            shutil.copy(path, work / path.name)
        status, outcomes = run_cli(cli, "strip", "--json", *args, str(work))
        check(status == 0, f"upright {label}: exited {status}")
        numeric = exiftool_tags(work.iterdir(), numeric=True)
        for path, rotation in rotated.items():
            tags = numeric[path.name]
            want = rotation if label == "default" else None
            check(outcomes[path.name]["removedBytes"] > 0, f"upright {label} {path.name}: {outcomes[path.name]}")
            check(tags.get("IFD0:Orientation") == want,
                  f"upright {label} {path.name}: ExifTool reads orientation {tags.get('IFD0:Orientation')}")
            left = sorted(k for k in tags if k.startswith(("IFD0:", "ExifIFD:", "XMP")) and k != "IFD0:Orientation")
            check(not left, f"upright {label} {path.name}: ExifTool still finds {left}")
            check("ExifTool:Warning" not in tags, f"upright {label} {path.name}: {tags.get('ExifTool:Warning')}")
            check(pillow_orientation(work / path.name) == want,
                  f"upright {label} {path.name}: Pillow reads {pillow_orientation(work / path.name)}")
            check(pixels(path) == pixels(work / path.name), f"upright {label} {path.name}: pixels differ")


def pixels(path):
    with Image.open(path) as img:  # the primary image of a multi-picture file
        return img.mode, img.size, img.tobytes()


def pillow_orientation(path):
    with Image.open(path) as img:
        return img.getexif().get(ORIENTATION)


def exiftool_tags(paths, numeric=False):
    args = ["exiftool", "-j", "-a", "-G1", "-s"] + (["-n"] if numeric else [])
    out = subprocess.run(args + [str(p) for p in paths], check=True, capture_output=True, text=True).stdout
    return {pathlib.Path(entry["SourceFile"]).name: entry for entry in json.loads(out)}


def groups(tags):
    return {key.split(":", 1)[0] for key in tags if ":" in key}


# What may remain after --thorough: the file's own description, the JFIF header, the colour
# profile and the Adobe segment, and ExifTool's composites of those. IFD0 only for the Orientation.
ALLOWED_GROUPS = {"ExifTool", "System", "File", "JFIF", "Adobe", "Composite", "PNG", "IFD0"}
# The multi-picture index and the images it lists stay, each cleaned.
ALLOWED_PREFIXES = ("ICC", "MPF", "MPImage")


def kinds(items):
    return [(item["kind"], item.get("marker"), item.get("name")) for item in items]


def run_cli(cli, *args):
    result = subprocess.run([cli, *args], capture_output=True, text=True)
    return result.returncode, {pathlib.Path(o["path"]).name: o for o in map(json.loads, result.stdout.splitlines())}


def check_default_strip_names_the_residue(cli, folder):
    status, inspected = run_cli(cli, "inspect", "--json", str(folder))
    check(status == 0, f"inspect exited {status}")
    status, outcomes = run_cli(cli, "strip", "--copy", "--json", str(folder))
    check(status == 0, f"strip exited {status}")
    expected = {
        "phone.jpg": [("thumbnail", "APP0", "JFXX"), ("makerSegment", "APP3", "Meta"),
                      ("makerSegment", "APP12", "Ducky"), ("makerSegment", "APP2", "MPF"),
                      ("appendedImage", None, "JPEG"), ("dataAfterEnd", None, None)],
        "progressive.jpg": [("betweenScans", "COM", "retouched between scans")],
        "cmyk.jpg": [("makerSegment", "APP12", "Ducky")],
        "time.png": [("timeChunk", None, "tIME"), ("dataAfterEnd", None, None)],
    }
    for name, want in expected.items():
        check(kinds(outcomes[name].get("left", [])) == want, f"{name}: default strip left {outcomes[name].get('left')}")
        check(kinds(inspected[name]["residual"]) == want, f"{name}: inspect residual {inspected[name]['residual']}")
    image = [i for i in outcomes["phone.jpg"].get("left", []) if i["kind"] == "appendedImage"]
    check(image and image[0]["hasExif"] and image[0]["hasGps"], f"phone.jpg: second image not seen with its position")


def check_listed_image(source, cleaned, label):
    """The index's second image, as ExifTool takes it out, decodes to the source's pixels and
    carries nothing ExifTool names."""
    def second(path):
        return subprocess.run(["exiftool", "-b", "-MPImage2", str(path)], capture_output=True, check=True).stdout
    before, after = second(source), second(cleaned)
    check(after[:2] == b"\xff\xd8", f"{label} {cleaned.name}: no second image where the index says")
    with Image.open(io.BytesIO(before)) as a, Image.open(io.BytesIO(after)) as b:
        check(a.tobytes() == b.tobytes() and a.size == b.size, f"{label} {cleaned.name}: second image differs")
    probe = cleaned.with_name("second-" + cleaned.name)
    probe.write_bytes(after)
    tags = exiftool_tags([probe])[probe.name]
    probe.unlink()
    extra = {g for g in groups(tags) if g not in ALLOWED_GROUPS and not g.startswith(ALLOWED_PREFIXES)}
    check(not extra, f"{label} {cleaned.name}: ExifTool finds {sorted(extra)} in the second image")


def check_thorough(cli, sources, folder, keep_orientation):
    label = "thorough+orientation" if keep_orientation else "thorough"
    args = ["strip", "--thorough", "--in-place", "--json"] + (["--keep-orientation"] if keep_orientation
                                                              else ["--drop-orientation"])
    status, outcomes = run_cli(cli, *args, str(folder))
    check(status == 0, f"{label}: exited {status}")
    before, after = exiftool_tags(sources.values()), exiftool_tags(folder.iterdir())
    numeric = exiftool_tags(folder.iterdir(), numeric=True)
    rotations = {"phone.jpg": 6, "progressive.jpg": 8}
    for name, source in sources.items():
        cleaned = folder / name
        outcome = outcomes[name]
        check(outcome["ok"] and outcome["removedBytes"] > 0, f"{label} {name}: {outcome}")
        left = outcome.get("left", [])
        if name == "phone.jpg":
            # The second image stays where the index says, without its own EXIF and position.
            check(kinds(left) == [("makerSegment", "APP2", "MPF"), ("appendedImage", None, "JPEG")],
                  f"{label} {name}: left {left}")
            check(not any(i.get("hasExif") or i.get("hasGps") for i in left), f"{label} {name}: left {left}")
            check_listed_image(source, cleaned, label)
        else:
            check(left == [], f"{label} {name}: left {left}")
        check(pixels(source) == pixels(cleaned), f"{label} {name}: pixels differ")
        tags = after[name]
        extra = {g for g in groups(tags) if g not in ALLOWED_GROUPS and not g.startswith(ALLOWED_PREFIXES)}
        check(not extra, f"{label} {name}: ExifTool still finds {sorted(extra)}")
        check("ExifTool:Warning" not in tags, f"{label} {name}: {tags.get('ExifTool:Warning')}")
        ifd0 = sorted(k for k in tags if k.startswith("IFD0:"))
        # The ICC profile stays, and with it the date its maker gave the profile.
        timed = sorted(k for k in tags if ("Date" in k or "Time" in k) and not k.startswith(("System:", "ICC")))
        check(not timed, f"{label} {name}: time tags {timed}")
        for kept in ("ICC_Profile", "Adobe"):
            if kept in groups(before[name]):
                check(kept in groups(tags), f"{label} {name}: {kept} removed")
        rotation = rotations.get(name) if keep_orientation else None
        check(ifd0 == (["IFD0:Orientation"] if rotation else []), f"{label} {name}: IFD0 holds {ifd0}")
        check(numeric[name].get("IFD0:Orientation") == rotation, f"{label} {name}: ExifTool reads orientation "
              f"{numeric[name].get('IFD0:Orientation')}")
        if name.endswith(".jpg"):
            check(pillow_orientation(cleaned) == rotation, f"{label} {name}: Pillow reads {pillow_orientation(cleaned)}")


def main():
    cli, fixture_dir = sys.argv[1], pathlib.Path(sys.argv[2])
    with tempfile.TemporaryDirectory() as tmp:
        work = pathlib.Path(tmp, "work")
        work.mkdir()
        made = [make_phone_photo(work), make_progressive_photo(work), make_cmyk_photo(work, fixture_dir),
                make_png(work)]
        sources = {}
        for path in made:
            sources[path.name] = pathlib.Path(tmp, "sources", path.name)
            sources[path.name].parent.mkdir(exist_ok=True)
            shutil.copy(path, sources[path.name])
        source_tags = exiftool_tags(sources.values())
        for name, want in {"phone.jpg": {"GPS", "Ducky", "MPF0", "XMP-dc", "IPTC"}, "time.png": {"PNG"}}.items():
            check(want <= groups(source_tags[name]), f"{name} lacks {sorted(want - groups(source_tags[name]))}")

        for folder_name in ("default", "thorough", "orientation"):
            folder = pathlib.Path(tmp, folder_name)
            folder.mkdir()
            for path in made:
                shutil.copy(path, folder / path.name)
        check_default_strip_names_the_residue(cli, pathlib.Path(tmp, "default"))
        check_thorough(cli, sources, pathlib.Path(tmp, "thorough"), keep_orientation=False)
        check_thorough(cli, sources, pathlib.Path(tmp, "orientation"), keep_orientation=True)
        check_upright_by_default(cli, make_rotated(work), pathlib.Path(tmp))

    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(made)} photos made and checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
