#!/usr/bin/env bash
# Installs the Debian packages the project needs. Usage: scripts/setup.sh [run|test]
#   run   what building the program and running its window need (scripts/run.sh)
#   media ffmpeg, for the video benchmark and for remaking the video fixtures (nothing else)
#   test  that, and everything the tests, the Windows lane, the Debian package lane and the tools
#         need (scripts/test.sh; the default)
# Quick when everything is already present: apt is only asked when a package is missing.
set -euo pipefail

what="${1:-test}"
case "$what" in
  run | test | media) ;;
  *)
    echo "usage: $0 [run|test|media]" >&2
    exit 2
    ;;
esac

run_packages=(
  # build (GoogleTest too: the build files declare the tests, even when only the program is built)
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev googletest
  libexif-dev nlohmann-json3-dev
  # the window's thumbnails of HEIC/AVIF (libheif) and WebP (Qt's image format plugins; libwebp
  # scales large ones)
  libheif-dev qt6-image-formats-plugins libwebp-dev
  # the third-party notices ask fontconfig which font files the window's fonts are
  fontconfig
  # Qt 6 Quick with the Material style
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  qml6-module-qtquick qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  qt6-svg-dev libqt6svg6
  # running the window: drawing, fonts for every interface language, Wayland, the desktop's dialogs
  libgl1-mesa-dri fonts-noto-core fonts-noto-cjk qt6-wayland qt6-xdgdesktopportal-platformtheme
)

test_packages=(
  # the compiler cache the lanes share (build-cache/ccache)
  ccache
  # sanitizer and fuzz builds
  clang libclang-rt-14-dev
  qml6-module-qttest
  # test fixtures, screenshots, comparison tools; libwebp decodes cleaned WebP files in the tests,
  # and its tools (cwebp, img2webp) make the WebP fixtures
  xvfb xauth xdotool x11-utils imagemagick libimage-exiftool-perl python3 python3-pil
  libwebp-dev webp
  # HEIF and AVIF: the encoders that make the fixtures, the decoder that checks cleaned pixels
  libheif-dev libheif-examples libavif-bin
  # the dialog tests: a private session bus and a stand-in desktop portal on it; the accessibility
  # test reads the window's tree over AT-SPI
  dbus-daemon python3-dbus python3-gi at-spi2-core gir1.2-atspi-2.0
  # the Debian package: hardening flags, manual pages, lintian, desktop entry and AppStream checks
  dpkg-dev help2man lintian desktop-file-utils appstream
  # peers the strip benchmark compares against
  exiv2
  # Windows lane; the autotools and dpkg-dev build libexif for it from Debian's source package
  g++-mingw-w64-x86-64-posix wine wine64
  make autoconf automake libtool gettext autopoint
  # Qt for Windows built from Debian's sources (its shaders are compiled by the host's tools), and
  # the zip and the installer of the Windows program
  qt6-shadertools-dev qt6-shader-baker zip wixl msitools
  # dav1d (libheif's AVIF decoder) for Windows builds with meson, its assembly with nasm
  meson nasm
  # the wine prefix's interface font (scripts/test-windows.sh)
  fonts-dejavu-core
)

packages=("${run_packages[@]}")
[ "$what" = run ] || packages+=("${test_packages[@]}")
# The tests need no ffmpeg (the video fixtures are committed), so the test set-up leaves it out.
[ "$what" != media ] || packages=(ffmpeg libimage-exiftool-perl python3)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  # Another apt (an unattended upgrade on a new machine) may hold its locks: wait rather than fail.
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Debian has no mingw-w64 build of libexif, libwebp, libheif or Qt: make them from their source packages
# (each skipped when already built).
if [ "$what" = test ]; then
  bash "$(dirname "$0")/mingw-libexif.sh"
  bash "$(dirname "$0")/mingw-libwebp.sh"
  bash "$(dirname "$0")/mingw-libheif.sh"
  bash "$(dirname "$0")/mingw-qt.sh"
fi
