#!/usr/bin/env bash
# Renders the README's screenshots of the Windows program into docs/screenshots/windows-*.png:
# clarvo.exe as the Windows lane unpacked it from its zip (run scripts/test-windows.sh first), under
# wine on a virtual display, in light and dark (AppsUseLightTheme) and in English and Japanese
# (InstallerLanguage), with a list of photos and a phone video, then the card of a photo with a GPS
# position.
set -euo pipefail
cd "$(dirname "$0")/.."
build="${CLARVO_WINDOWS_BUILD:-build-windows}"
app="$PWD/$build/exe-test/clarvo"
[ -f "$app/clarvo.exe" ] || {
  echo "no $app/clarvo.exe: run scripts/test-windows.sh first" >&2
  exit 1
}
export WINEPREFIX="$PWD/$build/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's needs, not the program's (see clarvo_exe_test.sh).
export WINEQT_QUICK_BACKEND=software

if [ "${1:-}" != --under-display ]; then
  exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" --under-display
fi
wineserver -p >/dev/null 2>&1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT

photos=$(mktemp -d)
trap 'rm -rf "$photos"; wineserver -k >/dev/null 2>&1 || true' EXIT
fixtures=apps/clarvo/tests/fixtures
cp "$fixtures/camera.jpg" "$photos/IMG_2041.jpg"
cp "$fixtures/xmp.jpg" "$photos/harbour-at-dusk.jpg"
cp "$fixtures/movie-phone.mp4" "$photos/VID_20240517_094500.mp4"
cp "$fixtures/editor.png" "$photos/poster-draft.png"
cp "$fixtures/phone.jpg" "$photos/PXL_20240517_093000.jpg"
cp "$fixtures/webp-camera.webp" "$photos/market-stall.webp"
cp "$fixtures/camera.heic" "$photos/IMG_5120.heic"
cp "$fixtures/plain.png" "$photos/screenshot-2024-05-17.png"
list=()
for f in IMG_2041.jpg harbour-at-dusk.jpg VID_20240517_094500.mp4 poster-draft.png PXL_20240517_093000.jpg market-stall.webp \
  IMG_5120.heic screenshot-2024-05-17.png; do
  list+=("$(winepath -w "$photos/$f")")
done

appdata=$(winepath -u "$(wine cmd.exe /c echo %APPDATA% 2>/dev/null | tr -d '\r')")
theme_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
lang_key='HKCU\Software\Tolvar\clarvo'
mkdir -p docs/screenshots
for theme in light dark; do
  for lang in en ja; do
    rm -rf "$appdata/Tolvar/clarvo"
    wine reg add "$theme_key" /v AppsUseLightTheme /t REG_DWORD /d "$([ $theme = light ] && echo 1 || echo 0)" /f >/dev/null 2>&1
    wine reg add "$lang_key" /v InstallerLanguage /t REG_SZ /d "$lang" /f >/dev/null 2>&1
    xdotool mousemove 0 0  # no row under the pointer, no tooltip
    wine "$app/clarvo.exe" "${list[@]}" >/dev/null 2>&1 &
    pid=$!
    id=""
    for _ in $(seq 1 120); do
      id=$(xdotool search --onlyvisible --name '^[Cc]larvo$' 2>/dev/null | head -n 1 || true)
      [ -n "$id" ] && break
      sleep 0.5
    done
    [ -n "$id" ] || { echo "no window ($theme, $lang)" >&2; exit 1; }
    sleep 4  # the rows' analyses and thumbnails
    import -window "$id" "docs/screenshots/windows-results-$theme-$lang.png"
    # The first row (the camera photo with its GPS position) opens its card.
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove --window "$id" $((WIDTH * 2 / 3)) 150 click 1
    sleep 3
    import -window "$id" "docs/screenshots/windows-card-$theme-$lang.png"
    wine taskkill /IM clarvo.exe >/dev/null 2>&1 || true
    wait "$pid" || true
  done
done
wine reg delete "$theme_key" /v AppsUseLightTheme /f >/dev/null 2>&1 || true
wine reg delete "$lang_key" /f >/dev/null 2>&1 || true
ls docs/screenshots/windows-*.png
