#!/usr/bin/env bash
# Packs the program as a Debian package, installs it on this machine (root, or sudo), starts the
# installed /usr/bin/clarvo on a virtual X display, waits for its "Clarvo" window and closes it with
# SIGTERM, expecting exit code 0. Removes the package again on the way out. Run it last: it changes
# the machine. Usage: scripts/test-package.sh [BUILD_DIR]   (default build/, already configured)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

cmake --build "$build" -j "$(nproc)" --target clarvo
rm -f "$build"/clarvo_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/clarvo_*.deb)
echo "package: $deb"

contents=$(dpkg-deb -c "$deb")
for path in ./usr/bin/clarvo ./usr/share/applications/clarvo.desktop \
  ./usr/share/metainfo/com.tolvar.clarvo.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/clarvo.svg \
  ./usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256,512x512}/apps/clarvo.png; do
  grep -q " $path\$" <<<"$contents" || { echo "package lacks $path" >&2; exit 1; }
done
desktop-file-validate apps/clarvo/linux/data/clarvo.desktop
appstreamcli validate --no-net --explain "$build"/apps/clarvo/linux/com.tolvar.clarvo.metainfo.xml

work=$(mktemp -d)
cleanup() {
  "${sudo_cmd[@]}" dpkg -r clarvo >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

cp "$deb" "$work/"
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends \
  "$work/$(basename "$deb")" >/dev/null
dpkg-query -W -f='installed: ${Package} ${Version}\n' clarvo

# The installed program on a display of its own, with its settings in the scratch folder.
cat >"$work/start.sh" <<'SH'
set -u
/usr/bin/clarvo 2>"$WORK/stderr" &
pid=$!
window=""
for _ in $(seq 1 300); do
  window=$(xdotool search --onlyvisible --name '^Clarvo$' 2>/dev/null | head -n 1) && [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "no window titled Clarvo appeared" >&2
  cat "$WORK/stderr" >&2
  kill -KILL "$pid" 2>/dev/null
  exit 1
fi
xwininfo -id "$window" | grep -E 'Width|Height|Map State' >&2
kill -TERM "$pid"
wait "$pid"
code=$?
echo "exit code after close: $code" >&2
exit "$code"
SH
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY WORK="$work" TOLVAR_DATA_DIR="$work/data" \
  xvfb-run -a -s "-screen 0 1920x1080x24" bash "$work/start.sh"
[ -d "$work/data/clarvo" ] || { echo "the settings folder was not made" >&2; exit 1; }
echo "package test passed"
