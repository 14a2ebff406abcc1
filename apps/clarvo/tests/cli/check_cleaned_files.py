#!/usr/bin/python3
"""Cleans a copy of every fixture with clarvo-cli, in both modes, then checks each cleaned file
against its source: the same pixels (decoded with Pillow, HEIC and AVIF through libheif's
heif-convert) and, by ExifTool's reading, no EXIF, XMP, IPTC, comment or PNG text left while the
ICC profile and the Adobe segment stay.

Usage: check_cleaned_files.py CLARVO_CLI FIXTURE_DIR
"""
import json
import pathlib
import shutil
import subprocess
import sys
import tempfile

from PIL import Image, ImageFile

# truncated-scan.jpg ends inside its scan data; both sides decode the same partial image.
ImageFile.LOAD_TRUNCATED_IMAGES = True

# ExifTool groups (-G1) that carry removable metadata.
METADATA_GROUPS = {"IFD0", "IFD1", "ExifIFD", "GPS", "InteropIFD", "IPTC", "Photoshop"}
METADATA_GROUP_PREFIXES = ("XMP",)
# PNG text chunk keywords written by the fixture script; PNG:* also holds IHDR fields, which stay.
PNG_TEXT_TAGS = {"Software", "Description", "Title", "Title-de"}

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


HEIF_SUFFIXES = (".heic", ".avif")


def pixels(path):
    """Every frame's pixels (an animated WebP has several)."""
    if path.suffix in HEIF_SUFFIXES:
        # Decoded to a lossless PNG first; Debian's Pillow has no HEIF decoder.
        with tempfile.TemporaryDirectory() as tmp:
            png = pathlib.Path(tmp, "decoded.png")
            subprocess.run(["heif-convert", str(path), str(png)], check=True, capture_output=True)
            return pixels(png)
    frames = []
    with Image.open(path) as img:
        for index in range(getattr(img, "n_frames", 1)):
            img.seek(index)
            frames.append((img.mode, img.size, img.tobytes()))
    return frames


# The XMP namespaces the strip writes back because they only say how to draw the photo.
RENDERING_XMP_GROUPS = {"XMP-GCamera", "XMP-Container", "XMP-hdrgm"}


def exiftool_tags(paths):
    """Tags of every file, read by one ExifTool process (each start costs a fraction of a second)."""
    out = subprocess.run(["exiftool", "-j", "-a", "-G1", "-s", *map(str, paths)], check=True,
                         capture_output=True, text=True).stdout
    return {entry["SourceFile"]: entry for entry in json.loads(out)}


def groups(tags):
    return {key.split(":", 1)[0] for key in tags if ":" in key}


def check_clean(pairs):
    """pairs: (source, cleaned) paths."""
    tags = exiftool_tags([p for pair in pairs for p in pair])
    for source, cleaned in pairs:
        check_pair(source.name, pixels(source) == pixels(cleaned), tags[str(source)], tags[str(cleaned)])


def check_pair(name, same_pixels, before, after):
    check(same_pixels, f"{name}: pixels differ after cleaning")
    left = {g for g in groups(after)
            if g in METADATA_GROUPS or g.startswith(METADATA_GROUP_PREFIXES)}
    # A rotated photo keeps its Orientation alone, and stays upright.
    ifd0 = sorted(key for key in after if key.startswith("IFD0:"))
    if ifd0 == ["IFD0:Orientation"]:
        left.discard("IFD0")
    # A motion photo's or gain map's declaration stays, so that the clip plays and the HDR renders.
    left -= RENDERING_XMP_GROUPS
    check(after.get("IFD0:Orientation") == (before.get("IFD0:Orientation")
                                            if before.get("IFD0:Orientation") != "Horizontal (normal)" else None),
          f"{name}: orientation {before.get('IFD0:Orientation')} became {after.get('IFD0:Orientation')}")
    check(not left, f"{name}: metadata left in {sorted(left)}")
    check(not any(key.endswith(":Comment") for key in after), f"{name}: comment left")
    png_text = {key for key in after if key.split(":")[-1] in PNG_TEXT_TAGS}
    check(not png_text, f"{name}: PNG text left: {sorted(png_text)}")
    for kept in ("ICC_Profile", "ICC-header", "Adobe"):
        if kept in groups(before):
            check(kept in groups(after), f"{name}: {kept} was removed")


def run_cli(cli, *args):
    result = subprocess.run([cli, *args], capture_output=True, text=True)
    return result.returncode, [json.loads(line) for line in result.stdout.splitlines()]


def check_heif(cli, fixture_dir):
    """HEIC and AVIF named one by one, copied and in place with the written file proved."""
    photos = sorted(p for p in fixture_dir.iterdir() if p.suffix in HEIF_SUFFIXES)
    with tempfile.TemporaryDirectory() as tmp:
        for mode in ("--copy", "--in-place"):
            folder = pathlib.Path(tmp, mode.strip("-"))
            folder.mkdir()
            for photo in photos:
                shutil.copy(photo, folder / photo.name)
            status, outcomes = run_cli(cli, "strip", mode, "--verify", "--json",
                                       *(str(folder / p.name) for p in photos))
            check(status == 0, f"HEIF strip {mode} exited {status}")
            check(len(outcomes) == len(photos), f"HEIF {mode}: one outcome per photo")
            pairs = []
            for outcome in outcomes:
                path = pathlib.Path(outcome["path"])
                check(outcome["ok"], f"{path.name} {mode}: not ok")
                if outcome["removedBytes"] > 0:
                    pairs.append((fixture_dir / path.name, pathlib.Path(outcome["output"])))
                else:
                    check(path.read_bytes() == (fixture_dir / path.name).read_bytes(),
                          f"{path.name}: changed although nothing was removed")
            check(len(pairs) >= 3, f"HEIF {mode}: only {len(pairs)} fixtures were cleaned")
            check_clean(pairs)


def main():
    cli, fixture_dir = sys.argv[1], pathlib.Path(sys.argv[2])
    photos = sorted(p for p in fixture_dir.iterdir() if p.suffix in (".jpg", ".png", ".webp"))
    with tempfile.TemporaryDirectory() as tmp:
        copies, in_place = pathlib.Path(tmp, "copies"), pathlib.Path(tmp, "in-place")
        for folder in (copies, in_place):
            folder.mkdir()
            for photo in photos:
                shutil.copy(photo, folder / photo.name)

        status, outcomes = run_cli(cli, "strip", "--copy", "--json", str(copies))
        check(status == 0, f"strip --copy exited {status}")
        check(len(outcomes) == len(photos), "one outcome per photo")
        pairs = []
        for outcome in outcomes:
            source = pathlib.Path(outcome["path"])
            copy = source.with_name(source.stem + "_clean" + source.suffix)
            check(outcome["ok"], f"{source.name}: not ok")
            check(copy.exists() == (outcome["removedBytes"] > 0), f"{source.name}: copy presence")
            if copy.exists():
                pairs.append((source, copy))
                check(source.read_bytes() == (fixture_dir / source.name).read_bytes(),
                      f"{source.name}: source changed in copy mode")
        check(len(pairs) >= 10, f"only {len(pairs)} fixtures were cleaned")
        check_clean(pairs)

        status, outcomes = run_cli(cli, "strip", "--in-place", "--json", str(in_place))
        check(status == 0, f"strip --in-place exited {status}")
        pairs = []
        for outcome in outcomes:
            path = pathlib.Path(outcome["path"])
            if outcome["removedBytes"] > 0:
                pairs.append((fixture_dir / path.name, path))
            else:
                check(path.read_bytes() == (fixture_dir / path.name).read_bytes(),
                      f"{path.name}: changed although nothing was removed")
        check_clean(pairs)
        leftovers = list(in_place.glob("*.tolvar_tmp"))
        check(not leftovers, f"temporary files left: {leftovers}")

    check_heif(cli, fixture_dir)

    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(photos)} fixtures checked, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
