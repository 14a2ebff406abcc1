#!/usr/bin/env bash
# The window's accessibility tree read over AT-SPI, as a screen reader reads it: a virtual display, a
# private session bus (its accessibility bus starts on demand), the window on two photos, and
# atspi_tree.py reading the tree. Usage: atspi_tree_test.sh CLARVO FIXTURES_DIR
set -euo pipefail
clarvo=$1
fixtures=$2
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp "$fixtures/camera.jpg" "$work/gps.jpg"
cp "$fixtures/plain.png" "$work/plain.png"
export TOLVAR_DATA_DIR="$work/data" TOLVAR_LOCALE=en QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb
unset QT_QPA_PLATFORMTHEME
exec xvfb-run -a -s "-screen 0 1280x900x24" dbus-run-session -- bash -c '
  "$0" "$1" "$2" &
  window=$!
  status=0
  /usr/bin/python3 "$3" || status=$?
  kill "$window" 2>/dev/null || true
  wait "$window" 2>/dev/null || true
  exit $status' "$clarvo" "$work/gps.jpg" "$work/plain.png" "$here/atspi_tree.py"
