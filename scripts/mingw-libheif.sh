#!/usr/bin/env bash
# Builds libheif for the Windows program's HEIC and AVIF thumbnails, with its decoders libde265
# (HEIC) and dav1d (AVIF): DLLs for mingw-w64 made from Debian's own source packages (with Debian's
# patches), the versions of the installed libheif-dev, libde265-dev and libdav1d-dev, installed into
# /opt/clarvo-mingw (CLARVO_MINGW_PREFIX) beside libexif and libwebp, found through their
# pkg-config files. DLLs rather than static libraries: they are LGPL and BSD code that a user may
# replace beside clarvo.exe. No encoders, tools or plug-in loading: the program only decodes. Also
# lib/libheif.delay.a, for loading libheif when first needed.
# Run by scripts/setup.sh; does nothing when those versions are already built.
set -euo pipefail

prefix="${CLARVO_MINGW_PREFIX:-/opt/clarvo-mingw}"
host=x86_64-w64-mingw32
versions=""
for p in libde265-dev libdav1d-dev libheif-dev; do
  versions+="$(dpkg-query -W -f='${source:Package}=${source:Version}' "$p") "
done
versions=${versions% }
stamp="$prefix/share/clarvo/libheif.versions"
if [ -f "$prefix/lib/libheif.delay.a" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$versions" ]; then
  exit 0
fi
echo "setup: building $versions for $host into $prefix" >&2

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
. "$(dirname "$0")/deb-src.sh"
for source in $versions; do clarvo_deb_src "${source%%=*}" "${source#*=}"; done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
# As root apt would hand the download to its unprivileged user, who cannot write here.
# shellcheck disable=SC2086  # one word per source package
apt-get source -qq -o APT::Sandbox::User="$(id -un)" $versions >/dev/null

cat >"$work/mingw.cmake" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $host-gcc-posix)
set(CMAKE_CXX_COMPILER $host-g++-posix)
set(CMAKE_RC_COMPILER $host-windres)
set(CMAKE_FIND_ROOT_PATH /usr/$host $prefix)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
TOOLCHAIN
launcher=()
ccache=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  ccache=("'ccache', ")
fi
cat >"$work/mingw.meson" <<CROSS
[binaries]
c = [${ccache[*]}'$host-gcc-posix']
cpp = [${ccache[*]}'$host-g++-posix']
ar = '$host-ar'
strip = '$host-strip'
windres = '$host-windres'
pkgconfig = 'pkg-config'

[host_machine]
system = 'windows'
cpu_family = 'x86_64'
cpu = 'x86_64'
endian = 'little'
CROSS
# The decoders first, installed where libheif's build then finds them through pkg-config. The stamp
# comes last: a build stopped half-way is made again by the next set-up.
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig" PKG_CONFIG_PATH=""
jobs=$(nproc)
log="$work/build.log"
build() {
  (cd libde265-*/ &&
    cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON "${launcher[@]}" \
      -DENABLE_SDL=OFF -DENABLE_DECODER=OFF -DENABLE_ENCODER=OFF &&
    cmake --build build -j "$jobs" && "${sudo_cmd[@]}" cmake --install build)
  (cd dav1d-*/ &&
    meson setup build --cross-file "$work/mingw.meson" --prefix="$prefix" --buildtype=release \
      --default-library=shared -Denable_tools=false -Denable_tests=false -Denable_examples=false &&
    ninja -C build -j "$jobs" && "${sudo_cmd[@]}" ninja -C build install)
  (cd libheif-*/ &&
    cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$work/mingw.cmake" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=ON "${launcher[@]}" -DENABLE_PLUGIN_LOADING=OFF -DWITH_EXAMPLES=OFF \
      -DWITH_LIBDE265=ON -DWITH_DAV1D=ON -DWITH_X265=OFF -DWITH_AOM_ENCODER=OFF \
      -DWITH_AOM_DECODER=OFF -DWITH_SvtEnc=OFF -DWITH_RAV1E=OFF &&
    cmake --build build -j "$jobs" && "${sudo_cmd[@]}" cmake --install build)
}
build >"$log" 2>&1 || { cat "$log" >&2; echo "setup: building libheif for $host failed" >&2; exit 1; }
# Both decoders built in, or one format's thumbnails would be missing without a word.
grep -q "libde265 (HEIC decoder): found (built-in)" "$log" && grep -q "Dav1d (AVIF decoder): found (built-in)" "$log" ||
  { cat "$log" >&2; echo "setup: libheif for $host was built without its decoders" >&2; exit 1; }
# A delay-load import library of libheif's C interface: the program then loads libheif (and with it
# the decoders) at its first HEIC or AVIF thumbnail instead of at every start.
{
  echo "LIBRARY libheif.dll"
  echo "EXPORTS"
  "$host-objdump" -p "$prefix/bin/libheif.dll" |
    awk '/\[Ordinal\/Name Pointer\] Table/ { t = 1; next } t && /^[ \t]*\[ *[0-9]+\]/ { print $NF; next } t { t = 0 }' |
    grep '^heif_'
} >"$work/libheif.def"
"$host-dlltool" --input-def "$work/libheif.def" --dllname libheif.dll --output-delaylib "$work/libheif.delay.a"
"${sudo_cmd[@]}" cp "$work/libheif.delay.a" "$prefix/lib/"
# The licences the DLLs ship with (the package copies them beside the program).
for source in libde265 dav1d libheif; do
  "${sudo_cmd[@]}" mkdir -p "$prefix/share/licenses/$source"
  "${sudo_cmd[@]}" cp "$source"-*/COPYING "$prefix/share/licenses/$source/"
done
"${sudo_cmd[@]}" mkdir -p "$(dirname "$stamp")"
echo "$versions" | "${sudo_cmd[@]}" tee "$stamp" >/dev/null
