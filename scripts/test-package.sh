#!/usr/bin/env bash
# The Debian packages clarvo (the window) and clarvo-cli (the command-line tool): built with Debian's
# hardening flags in a build folder of their own, built again from clean and compared byte for byte
# (reproducible: dates come from the changelog), checked with lintian (any error or warning fails),
# installed on this machine (root, or sudo) and tried as installed: the manual pages, clarvo-cli
# --version and inspect, and /usr/bin/clarvo started on a virtual X display with two photos named on
# its command line, which must land in its list, then closed with SIGTERM, expecting exit code 0.
# Purges the packages on the way out. Run it last: it changes the machine.
# Usage: scripts/test-package.sh [BUILD_DIR]   (default build-deb; configured here)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
build="${1:-build-deb}"

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
fail() {
  echo "package test: $*" >&2
  exit 1
}

# Debian's hardening flags and the compiler cache (scripts/test.sh builds its normal lane with the
# same flags, so the objects here come from the cache).
. scripts/build-env.sh
# Every date the packages carry (files' times in the packages, the manual pages' dates, resources
# compiled in) is the changelog's (SOURCE_DATE_EPOCH, set there), not the build clock's.

# Only what the packages hold is built, from clean (what an earlier run generated may have been made
# otherwise; the objects come from the cache): the two programs and their manual pages.
build_packages() {
  cmake -S . -B "$build" -G Ninja "${clarvo_debian_args[@]}" "${clarvo_cache_args[@]}" >/dev/null
  cmake --build "$build" --target clean >/dev/null
  clarvo_build "$build" -j "$(nproc)" --target clarvo clarvo-cli clarvo-man clarvo-cli-man
  rm -f "$build"/clarvo*.deb
  (cd "$build" && cpack -G DEB >/dev/null)
}
build_packages
app_deb=$(ls "$build"/clarvo_*_amd64.deb)
cli_deb=$(ls "$build"/clarvo-cli_*_amd64.deb)
echo "packages: $app_deb $cli_deb"

echo "== reproducible: built again from clean, at another time"
first="$build/first-build"
rm -rf "$first"
mkdir -p "$first"
cp "$app_deb" "$cli_deb" "$first/"
# The notices are gathered anew when configuring; a second later, every clock-made date would differ.
rm -f "$build/CMakeCache.txt"
sleep 1
build_packages >/dev/null
for deb in "$app_deb" "$cli_deb"; do
  if ! cmp -s "$deb" "$first/$(basename "$deb")"; then
    diff <(dpkg-deb -c "$first/$(basename "$deb")") <(dpkg-deb -c "$deb") >&2 || true
    fail "$(basename "$deb") differs between two builds of the same tree (first: $first)"
  fi
done
echo "both packages are identical"

echo "== lintian"
lintian --fail-on error,warning --info "$app_deb" "$cli_deb" || fail "lintian found errors or warnings"

echo "== contents"
contents=$(dpkg-deb -c "$app_deb")
for path in ./usr/bin/clarvo ./usr/share/applications/clarvo.desktop \
  ./usr/share/metainfo/com.tolvar.clarvo.metainfo.xml ./usr/share/icons/hicolor/scalable/apps/clarvo.svg \
  ./usr/share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256,512x512}/apps/clarvo.png \
  ./usr/share/man/man1/clarvo.1.gz ./usr/share/doc/clarvo/{copyright,changelog.gz,THIRD-PARTY-NOTICES.md.gz}; do
  grep -q " $path\$" <<<"$contents" || fail "clarvo lacks $path"
done
contents=$(dpkg-deb -c "$cli_deb")
for path in ./usr/bin/clarvo-cli ./usr/share/man/man1/clarvo-cli.1.gz \
  ./usr/share/doc/clarvo-cli/{copyright,changelog.gz}; do
  grep -q " $path\$" <<<"$contents" || fail "clarvo-cli lacks $path"
done
# The command-line tool is for machines without a desktop.
if dpkg-deb -f "$cli_deb" Depends | grep -Eq 'qt|qml|fonts-'; then
  fail "clarvo-cli depends on Qt or fonts: $(dpkg-deb -f "$cli_deb" Depends)"
fi
desktop-file-validate apps/clarvo/linux/data/clarvo.desktop
appstreamcli validate --pedantic --no-net --explain "$build"/apps/clarvo/linux/com.tolvar.clarvo.metainfo.xml

work=$(mktemp -d)
cleanup() {
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 purge -y -qq clarvo clarvo-cli >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "== install"
cp "$app_deb" "$cli_deb" "$work/"
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends \
  "$work/$(basename "$app_deb")" "$work/$(basename "$cli_deb")" >/dev/null
dpkg-query -W -f='installed: ${Package} ${Version}\n' clarvo clarvo-cli
for program in /usr/bin/clarvo /usr/bin/clarvo-cli; do
  if readelf -d "$program" | grep -Eq 'RUNPATH|RPATH'; then fail "$program has a library search path"; fi
done

echo "== clarvo-cli"
version=$(grep -m1 -o '^project(clarvo VERSION [0-9.]*' CMakeLists.txt | awk '{print $3}')
[ "$(clarvo-cli --version)" = "clarvo-cli $version" ] || fail "clarvo-cli --version says '$(clarvo-cli --version)'"
[ "$(clarvo --version)" = "clarvo $version" ] || fail "clarvo --version says '$(clarvo --version)'"
for page in clarvo clarvo-cli; do
  gzip -dc "/usr/share/man/man1/$page.1.gz" | grep -q '^\.SH "\?EXIT STATUS' || fail "$page(1) has no EXIT STATUS"
done
gzip -dc /usr/share/man/man1/clarvo-cli.1.gz | grep -q 'JSON OUTPUT' || fail "clarvo-cli(1) has no JSON OUTPUT"
# Two photos, one with a space in its name, as a file manager's "Open with" passes them.
cp apps/clarvo/tests/fixtures/camera.jpg "$work/holiday photo.jpg"
cp apps/clarvo/tests/fixtures/editor.png "$work/drawing.png"
clarvo-cli inspect --json "$work/holiday photo.jpg" | grep -q '"hasExif":true' || fail "clarvo-cli inspect"

echo "== clarvo under Xvfb"
# The installed program with two photos on its command line, on a display of its own, with its
# settings in the scratch folder: the list it keeps there must name both.
cat >"$work/start.sh" <<'SH'
set -u
/usr/bin/clarvo "$WORK/holiday photo.jpg" "$WORK/drawing.png" 2>"$WORK/stderr" &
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
listed=no
for _ in $(seq 1 150); do
  if grep -q 'holiday photo.jpg' "$WORK/data/clarvo/settings.json" 2>/dev/null &&
    grep -q 'drawing.png' "$WORK/data/clarvo/settings.json" 2>/dev/null; then
    listed=yes
    break
  fi
  sleep 0.1
done
# A moment for the rows to be drawn: the picture is for whoever reads a failure.
sleep 1
command -v import >/dev/null && import -window root "$WORK/window.png" 2>/dev/null
kill -TERM "$pid"
wait "$pid"
code=$?
echo "exit code after close: $code" >&2
[ "$listed" = yes ] || { echo "the two photos named on the command line were not listed" >&2; exit 1; }
exit "$code"
SH
status=0
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY WORK="$work" TOLVAR_DATA_DIR="$work/data" \
  xvfb-run -a -s "-screen 0 1920x1080x24" bash "$work/start.sh" || status=$?
[ -f "$work/window.png" ] && cp "$work/window.png" "$build/package-window.png"
[ "$status" -eq 0 ] || fail "the installed window (picture: $build/package-window.png)"

echo "== purge"
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 purge -y -qq clarvo clarvo-cli >/dev/null
for path in /usr/bin/clarvo /usr/bin/clarvo-cli /usr/share/doc/clarvo /usr/share/doc/clarvo-cli; do
  [ ! -e "$path" ] || fail "$path is left after purge"
done
echo "package test passed"
