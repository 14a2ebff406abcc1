#!/usr/bin/env bash
# The installer of a portable folder of clarvo.exe (scripts/package-windows.sh makes both): every
# file of the folder as a component of the install folder, then the program's entries
# (scripts/clarvo-msi.wxs), built with Debian's wixl.
# Usage: scripts/windows-msi.sh FOLDER VERSION OUT.msi   (VERSION as the version resource: 0.1.0.1)
set -euo pipefail
folder=$1
version=$2
msi=$3
here="$(cd "$(dirname "$0")" && pwd)"
IFS=. read -r major minor patch _ <<<"$version"
[ -n "$patch" ] || { echo "windows-msi: a version of three or four numbers, not $version" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$folder" && find . -type f | sed 's|^\./||' | sort) | python3 "$here/clarvo-msi-files.py" >"$work/files.wxs"
# wixl reads the sources from a path relative to where it runs.
wixl -a x64 -D Version="$version" -D UpgradeBelow="$major.$minor.$((patch + 1))" \
  -D SourceDir="$(realpath --relative-to=. "$folder")" -o "$msi" "$here/clarvo-msi.wxs" "$work/files.wxs"
