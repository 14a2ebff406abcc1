#!/usr/bin/env bash
# Builds Qt for Windows (x86_64-w64-mingw32, shared DLLs) from Debian's own source packages of the
# installed Qt (with Debian's patches): qtbase, qtdeclarative and the WebP plug-in of
# qtimageformats, only what clarvo.exe uses (Qt Quick's shaders are baked by the build machine's
# qsb, so no shader tools for Windows). Installs into a prefix named for the Qt version
# (CLARVO_MINGW_QT_PREFIX, default /opt/clarvo-mingw-qt-VERSION), where scripts/test-windows.sh
# looks for it. Run by scripts/setup.sh after the packages; does nothing when the prefix holds a
# build of these sources with these options.
#
# Where the compiler cache (the lanes' cache, build-cache/ccache, unless CCACHE_DIR says otherwise)
# already holds Qt's objects, or CLARVO_QT_CCACHE=1 asks for it, every compile goes through it, in
# a fixed work folder, so a rebuild after the prefix was removed or the options changed takes
# minutes. A new machine's first build goes without: filling a cache nobody reads again only costs.
# CLARVO_QT_JOBS bounds the parallel jobs (default: the machine's cores).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
host=x86_64-w64-mingw32
jobs="${CLARVO_QT_JOBS:-$(nproc)}"

# Each module's source package, at the version of the installed Linux Qt: the host tools (moc,
# rcc, qmlcachegen, qsb) come from there and must match.
declare -A pkg_of=(
  [qtbase]=qt6-base-dev
  [qtdeclarative]=qt6-declarative-dev
  [qtimageformats]=qt6-image-formats-plugins
)
modules=(qtbase qtdeclarative qtimageformats)
declare -A src_name src_version
for m in "${modules[@]}"; do
  src_name[$m]=$(dpkg-query -W -f='${source:Package}' "${pkg_of[$m]}")
  src_version[$m]=$(dpkg-query -W -f='${source:Version}' "${pkg_of[$m]}")
done
qt_version=$(dpkg-query -W -f='${source:Upstream-Version}' qt6-base-dev)
qt_version=${qt_version%%+*}
prefix="${CLARVO_MINGW_QT_PREFIX:-/opt/clarvo-mingw-qt-$qt_version}"

# Only the modules and features the program uses: no SQL, XML, printing, D-Bus, test library,
# widgets (the file dialog is Windows' own, through Qt Quick's dialogs) or Vulkan (Direct2D stays:
# Qt 6.4 builds its DirectWrite font database only with it, but not its platform plug-in); of the
# network, only local sockets (the hand-over to a running window); no FreeType (Windows draws text
# with DirectWrite); Qt Quick without its debugger, profiler, designer hooks, particles, network
# access, development tools (qmllint and the like run on the build machine), the labs modules other
# than the models and the folder model the dialogs use, and the Controls styles other than Material
# and Basic.
qtbase_options=(
  -release -opengl desktop -nomake examples -nomake tests
  -no-widgets -no-dbus -no-icu -qt-zlib -qt-libpng -qt-libjpeg -qt-pcre -qt-harfbuzz -no-freetype
  -qt-doubleconversion -no-zstd -no-pkg-config -no-openssl -no-feature-tabletevent
  -no-feature-sql -no-feature-xml -no-feature-printsupport -no-feature-testlib -no-feature-vulkan
  -no-feature-tuiotouch -no-feature-ssl -no-feature-schannel -no-feature-http
  -no-feature-networkproxy -no-feature-socks5 -no-feature-udpsocket -no-feature-dnslookup
  -no-feature-networkdiskcache -no-feature-dtls -no-feature-ocsp
  -no-feature-topleveldomain -no-feature-sspi -no-feature-gssapi -no-feature-sctp
  -no-feature-networklistmanager -no-feature-brotli
)
qtdeclarative_options=(
  -no-feature-qml-debug -no-feature-qml-profiler -no-feature-qml-preview -no-feature-quick-designer
  -no-feature-quick-particles -no-feature-qml-network -no-feature-qml-xmllistmodel
  -no-feature-qml-devtools
  -no-feature-quickcontrols2-fusion -no-feature-quickcontrols2-imagine
  -no-feature-quickcontrols2-universal -no-feature-quickcontrols2-macos
  -no-feature-quickcontrols2-ios -no-feature-quickcontrols2-windows
)
# WebP only; its source carries libwebp.
qtimageformats_options=(
  -no-tiff -no-jasper -no-mng -qt-webp
)

stamp="$prefix/share/clarvo/qt.build"
want=$(
  for m in "${modules[@]}"; do echo "$m ${src_name[$m]} ${src_version[$m]}"; done
  echo "qtbase ${qtbase_options[*]}"
  echo "qtdeclarative ${qtdeclarative_options[*]} styles: Material Basic"
  echo "qtimageformats ${qtimageformats_options[*]}"
  echo "trimmed: dialog styles, labs, qmllint, tooling, target tools, platform plug-ins"
)
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$want" ]; then
  exit 0
fi
echo "setup: building Qt $qt_version for $host into $prefix (a few minutes with 8+ cores, about 45 on 2)" >&2

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
. "$root/scripts/deb-src.sh"
for m in "${modules[@]}"; do clarvo_deb_src "${src_name[$m]}" "${src_version[$m]}"; done

# A fixed folder, so the compiler cache sees the same paths on every build.
work="${CLARVO_QT_WORK:-${TMPDIR:-/var/tmp}/clarvo-mingw-qt}"
rm -rf "$work"
mkdir -p "$work/logs"
kept_logs="${TMPDIR:-/tmp}/clarvo-mingw-qt-logs"
trap 'rm -rf "$work"' EXIT
cd "$work"
for m in "${modules[@]}"; do
  # As root apt would hand the download to its unprivileged user, who cannot write here.
  apt-get source -qq -o APT::Sandbox::User="$(id -un)" "${src_name[$m]}=${src_version[$m]}" >/dev/null
  mv "$(find . -maxdepth 1 -type d -name "${src_name[$m]}-*" | head -n 1)" "$m-src"
done
rm -f ./*.tar.* ./*.dsc
# Qt 6.4 builds every Controls style whatever the style features say: keep Material (the program's)
# and Basic (its base), drop Fusion, Imagine, Universal and the native Windows style.
sed -i -E '/add_subdirectory\((fusion|imagine|universal|windows)\)/d' qtdeclarative-src/src/quickcontrols2/CMakeLists.txt
sed -i '/add_subdirectory(quicknativestyle)/d' qtdeclarative-src/src/CMakeLists.txt
# The dialogs' QML of the styles dropped above; the labs modules nothing here imports; the qmllint
# plug-ins and the QML tooling module (development tools); the target's own tools (qml, qmlscene:
# the build machine's Qt has them). Only the Windows platform plug-in: no Direct2D, offscreen or
# minimal ones.
sed -i -E '/"qml\/\+(Fusion|Imagine|Universal)\//d' qtdeclarative-src/src/quickdialogs2/quickdialogs2quickimpl/CMakeLists.txt
sed -i -E '/add_subdirectory\((platform|animation|wavefrontmesh|sharedimage|settings)\)/d' qtdeclarative-src/src/labs/CMakeLists.txt
sed -i -E 's/^add_subdirectory\(qmllint\)/if(QT_FEATURE_qml_devtools)\n    add_subdirectory(qmllint)\nendif()/' qtdeclarative-src/src/plugins/CMakeLists.txt
sed -i '/add_subdirectory(tooling)/d' qtdeclarative-src/src/imports/CMakeLists.txt
echo "# No target tools: the build machine's Qt runs them." >qtdeclarative-src/tools/CMakeLists.txt
sed -i -E '/^\s*add_subdirectory\((minimal|offscreen|direct2d)\)/d' qtbase-src/src/plugins/platforms/CMakeLists.txt

export CCACHE_DIR="${CCACHE_DIR:-$root/build-cache/ccache}"
qt_cached="$CCACHE_DIR/clarvo-mingw-qt.cached"
if command -v ccache >/dev/null && { [ -f "$qt_cached" ] || [ "${CLARVO_QT_CCACHE:-}" = 1 ]; }; then
  export CCACHE_BASEDIR="$work"
  # Qt compiles with precompiled headers; without these ccache would miss on every file.
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
else
  launcher=()
fi

# The old prefix goes; the toolchain file lives in the new one, since Qt's own toolchain file
# (used by qt-cmake for the program) loads it from there.
"${sudo_cmd[@]}" rm -rf "$prefix"
"${sudo_cmd[@]}" mkdir -p "$prefix/share/clarvo"
cat >"$work/mingw.cmake" <<EOF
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
EOF
"${sudo_cmd[@]}" cp "$work/mingw.cmake" "$prefix/share/clarvo/mingw.cmake"

step() {
  local name=$1
  shift
  local start=$SECONDS
  if ! "$@" >"$work/logs/$name.log" 2>&1; then
    # The failing commands and their errors, not the pages of warnings before them.
    grep -E -A 12 '^FAILED:|error:|Error|ERROR' "$work/logs/$name.log" | head -n 120 >&2 ||
      tail -n 60 "$work/logs/$name.log" >&2
    mkdir -p "$kept_logs" && cp "$work/logs/$name.log" "$kept_logs/"
    echo "setup: building Qt for $host failed at $name (log: $kept_logs/$name.log)" >&2
    exit 1
  fi
  echo "setup: Qt $name $((SECONDS - start)) s" >&2
}

mkdir -p build-qtbase
step qtbase-configure sh -c 'cd build-qtbase && exec ../qtbase-src/configure -prefix "$0" -xplatform win32-g++ \
  -qt-host-path /usr "$@"' "$prefix" "${qtbase_options[@]}" -- -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$prefix/share/clarvo/mingw.cmake" \
  -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake "${launcher[@]}"
step qtbase-build cmake --build build-qtbase --parallel "$jobs"
step qtbase-install "${sudo_cmd[@]}" cmake --install build-qtbase
rm -rf build-qtbase qtbase-src

module() {
  local m=$1
  shift
  mkdir -p "build-$m"
  step "$m-configure" sh -c 'cd "$0" && exec "$@"' "build-$m" "$prefix/bin/qt-configure-module" \
    "../$m-src" "$@" -- "${launcher[@]}" -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF
  step "$m-build" cmake --build "build-$m" --parallel "$jobs"
  step "$m-install" "${sudo_cmd[@]}" cmake --install "build-$m"
  rm -rf "build-$m" "$m-src"
}
module qtdeclarative "${qtdeclarative_options[@]}"
module qtimageformats "${qtimageformats_options[@]}"

echo "$want" | "${sudo_cmd[@]}" tee "$stamp" >/dev/null
[ ${#launcher[@]} -eq 0 ] || touch "$qt_cached"
