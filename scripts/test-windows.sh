#!/usr/bin/env bash
# Cross-compiles the plain C++ parts and the native host for Windows with mingw-w64 and runs their
# tests under wine. The programs land in build-windows/bin, built in Release: the tests run the code
# that ships. With Qt for Windows built by the set-up (scripts/mingw-qt.sh) it also builds
# clarvo.exe, the real program, packs what a Windows user downloads (build-windows/dist: the
# portable zip and the installer) and tests those under wine.
# One virtual display and one persistent wineserver serve the whole run: test discovery at build
# time and the tests themselves then start wine in a fraction of a second, and windows created later
# find the display the server was started with.
set -euo pipefail
cd "$(dirname "$0")/.."

export CLARVO_WINDOWS_BUILD="${CLARVO_WINDOWS_BUILD:-build-windows}"
export WINEDEBUG=-all
export WINEARCH=win64
# No .NET or HTML engine prompts in a fresh prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="${WINEPREFIX:-$PWD/$CLARVO_WINDOWS_BUILD/wineprefix}"

lane() {
  mkdir -p "$WINEPREFIX"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== creating the wine prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1
    wineserver -w
  fi
  # Real fonts, as on Windows: the prefix has none of its own beyond wine's few. The program's
  # families (Noto Sans, Noto Sans CJK) from Debian's packages.
  fonts="$WINEPREFIX/drive_c/windows/Fonts"
  for f in /usr/share/fonts/truetype/noto/NotoSans-{Regular,Bold,Italic}.ttf \
    /usr/share/fonts/opentype/noto/NotoSansCJK-{Regular,Bold}.ttc; do
    if [ -f "$f" ] && [ ! -f "$fonts/$(basename "$f")" ]; then cp "$f" "$fonts/"; fi
  done
  wineserver -p >/dev/null 2>&1
  wine cmd.exe /c exit 0 >/dev/null 2>&1 || true  # brings up wine's services once, before any test
  # Windows' interface font, in which Qt draws every text that names no family of its own: wine's
  # names for it (MS Shell Dlg, MS Shell Dlg 2) stand for Tahoma, which this wine lacks, and Qt then
  # takes the first family it knows, a serif one. A sans-serif face in its place, as on Windows
  # (wine reports a substitute by its full name, which is the family's only for DejaVu Sans here).
  for f in /usr/share/fonts/truetype/dejavu/DejaVuSans{,-Bold}.ttf; do
    if [ -f "$f" ] && [ ! -f "$fonts/$(basename "$f")" ]; then cp "$f" "$fonts/"; fi
  done
  for alias in 'MS Shell Dlg' 'MS Shell Dlg 2'; do
    wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' /v "$alias" \
      /d 'DejaVu Sans' /f >/dev/null 2>&1 || true
  done
  # No window manager runs on the virtual display: with wine's windows managed, hiding or destroying
  # a shown window waits two seconds for a window manager's answer that never comes.
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 || true
  trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
  cmake --build "$CLARVO_WINDOWS_BUILD" -j "$(nproc)"
  if [ -f "$CLARVO_WINDOWS_BUILD/bin/clarvo.exe" ]; then
    echo "== packing clarvo.exe (zip and installer)"
    scripts/package-windows.sh "$CLARVO_WINDOWS_BUILD" "$qt_prefix" >/dev/null
  fi
  export CLARVO_WINE_RESTART_LOG="$PWD/$CLARVO_WINDOWS_BUILD/wine-restarts.log"
  : >"$CLARVO_WINE_RESTART_LOG"
  status=0
  # CLARVO_WINDOWS_TESTS: a regular expression of the tests to run (all by default).
  ctest --test-dir "$CLARVO_WINDOWS_BUILD" --output-on-failure -j "$(nproc)" \
    ${CLARVO_WINDOWS_TESTS:+-R "$CLARVO_WINDOWS_TESTS"} || status=$?
  if [ -s "$CLARVO_WINE_RESTART_LOG" ]; then
    echo "== wine ended $(wc -l <"$CLARVO_WINE_RESTART_LOG") program start(s) before main; started again:"
    cat "$CLARVO_WINE_RESTART_LOG"
  fi
  return "$status"
}
# xvfb-run is a POSIX shell script, which drops exported bash functions: re-enter this script instead.
if [ "${1:-}" = --under-display ]; then
  lane
  exit
fi
. scripts/build-env.sh
# Qt for Windows, where the set-up built it for the installed Qt's version.
qt_version=$(dpkg-query -W -f='${source:Upstream-Version}' qt6-base-dev)
export qt_prefix="${CLARVO_MINGW_QT_PREFIX:-/opt/clarvo-mingw-qt-${qt_version%%+*}}"
qt_args=(-DCLARVO_WINDOWS_QT=OFF -DCLARVO_MINGW_QT_PREFIX=)
if [ -f "$qt_prefix/share/clarvo/qt.build" ]; then
  qt_args=(-DCLARVO_WINDOWS_QT=ON "-DCLARVO_MINGW_QT_PREFIX=$qt_prefix")
else
  echo "== no Qt for Windows in $qt_prefix (scripts/mingw-qt.sh): clarvo.exe is neither built nor tested"
fi
# The set-up's mingw libraries (libexif, libwebp, libheif), from CLARVO_MINGW_PREFIX on every run,
# not only the first, and looked up anew each time (pkg-config's answers are otherwise kept).
mingw_prefix="${CLARVO_MINGW_PREFIX:-/opt/clarvo-mingw}"
if [ ! -f "$mingw_prefix/share/clarvo/libheif.versions" ]; then
  echo "== no libheif for Windows in $mingw_prefix (scripts/mingw-libheif.sh): HEIC and AVIF rows show the format's icon"
fi
cmake -S . -B "$CLARVO_WINDOWS_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake "${clarvo_cache_args[@]}" "${qt_args[@]}" \
  "-DCLARVO_MINGW_PREFIX=$mingw_prefix" -U '__pkg_config_checked_*' >/dev/null
# A screen large enough for the host's window at 168 dpi (2240 x 1260 and its frame): Windows keeps a
# new window within the screen's size.
xvfb-run -a -s "-screen 0 2560x1600x24" bash "$0" --under-display
