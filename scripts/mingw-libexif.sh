#!/usr/bin/env bash
# Builds libexif for the Windows lane: a static mingw-w64 library made from Debian's own source
# package (with Debian's patches), the same version as the installed libexif-dev, installed into
# /opt/clarvo-mingw (CLARVO_MINGW_PREFIX), where cmake/mingw-w64.cmake looks for it.
# Run by scripts/setup.sh after the packages; does nothing when that version is already built.
set -euo pipefail

prefix="${CLARVO_MINGW_PREFIX:-/opt/clarvo-mingw}"
host=x86_64-w64-mingw32
version=$(dpkg-query -W -f='${Version}' libexif-dev)
stamp="$prefix/share/clarvo/libexif.version"
if [ -f "$prefix/lib/libexif.a" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
  exit 0
fi
echo "setup: building libexif $version for $host into $prefix" >&2

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)

. "$(dirname "$0")/deb-src.sh"
clarvo_deb_src libexif "$version"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# As root apt would hand the download to its unprivileged user, who cannot write here.
apt-get source -qq -o APT::Sandbox::User="$(id -un)" "libexif=$version" >/dev/null
cd libexif-*/
log="$work/build.log"
build() {
  # Debian's source has no generated configure script.
  autoreconf -i
  ./configure --host="$host" --prefix="$prefix" --enable-static --disable-shared --disable-nls \
    --disable-docs CC="$host-gcc-posix" CFLAGS="-O2"
  make -j "$(nproc)" -C libexif
}
build >"$log" 2>&1 || { cat "$log" >&2; echo "setup: building libexif for $host failed" >&2; exit 1; }
# The library, its headers and its pkg-config file; no programs, tests or translations.
"${sudo_cmd[@]}" make -s -C libexif install >/dev/null
"${sudo_cmd[@]}" make -s install-pkgconfigDATA >/dev/null
"${sudo_cmd[@]}" mkdir -p "$(dirname "$stamp")"
echo "$version" | "${sudo_cmd[@]}" tee "$stamp" >/dev/null
