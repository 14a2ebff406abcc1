#!/usr/bin/env bash
# Builds libwebp for the Windows program's thumbnails: a static mingw-w64 library made from Debian's
# own source package (with Debian's patches), the same version as the installed libwebp-dev,
# installed into /opt/clarvo-mingw (CLARVO_MINGW_PREFIX) beside libexif, found through its
# pkg-config file. Run by scripts/setup.sh; does nothing when that version is already built.
set -euo pipefail

prefix="${CLARVO_MINGW_PREFIX:-/opt/clarvo-mingw}"
host=x86_64-w64-mingw32
version=$(dpkg-query -W -f='${source:Version}' libwebp-dev)
stamp="$prefix/share/clarvo/libwebp.version"
if [ -f "$prefix/lib/libwebp.a" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$version" ]; then
  exit 0
fi
echo "setup: building libwebp $version for $host into $prefix" >&2

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
. "$(dirname "$0")/deb-src.sh"
clarvo_deb_src libwebp "$version"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# As root apt would hand the download to its unprivileged user, who cannot write here.
apt-get source -qq -o APT::Sandbox::User="$(id -un)" "libwebp=$version" >/dev/null
cd libwebp-*/
cat >"$work/mingw.cmake" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $host-gcc-posix)
set(CMAKE_FIND_ROOT_PATH /usr/$host)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
TOOLCHAIN
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache)
log="$work/build.log"
build() {
  # The decoder and encoder libraries only: no tools, no GIF/PNG/JPEG readers, no animation.
  cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "${launcher[@]}" \
    -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF -DWEBP_BUILD_GIF2WEBP=OFF \
    -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_LIBWEBPMUX=OFF \
    -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
  cmake --build build
}
build >"$log" 2>&1 || { cat "$log" >&2; echo "setup: building libwebp for $host failed" >&2; exit 1; }
"${sudo_cmd[@]}" cmake --install build >/dev/null
"${sudo_cmd[@]}" mkdir -p "$(dirname "$stamp")"
echo "$version" | "${sudo_cmd[@]}" tee "$stamp" >/dev/null
