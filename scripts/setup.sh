#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the tools need.
# Quick when everything is already present: apt is only asked when a package is missing.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config clang libclang-rt-14-dev
  libgtest-dev libgmock-dev googletest
  libexif-dev nlohmann-json3-dev
  # Qt 6 Quick with the Material style
  qt6-base-dev qt6-declarative-dev qt6-declarative-dev-tools qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  qml6-module-qtquick qml6-module-qtqml qml6-module-qtqml-models qml6-module-qtqml-workerscript
  qml6-module-qtquick-controls qml6-module-qtquick-templates qml6-module-qtquick-layouts
  qml6-module-qtquick-window qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel qml6-module-qttest
  qml6-module-qtquick-shapes qt6-svg-dev libqt6svg6
  libgl1-mesa-dri
  # test fixtures, screenshots, comparison tools
  xvfb xauth xdotool x11-utils imagemagick libimage-exiftool-perl python3 python3-pil fonts-noto-core fonts-noto-cjk
  # the dialog tests: a private session bus and a stand-in desktop portal on it
  dbus-daemon python3-dbus python3-gi
  # checks of the Debian package's desktop entry and AppStream metadata
  desktop-file-utils appstream
  # peers the strip benchmark compares against
  exiv2
  # Windows lane; the autotools and dpkg-dev build libexif for it from Debian's source package
  g++-mingw-w64-x86-64-posix wine wine64
  dpkg-dev make autoconf automake libtool gettext autopoint
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}" >&2
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Debian has no mingw-w64 build of libexif: make one from its source package (skipped when built).
bash "$(dirname "$0")/mingw-libexif.sh"
