#!/usr/bin/env bash
# clarvo.exe as a Windows user meets it, under wine on the lane's virtual display (scripts/test-windows.sh):
# unpacked from the zip, or installed from the MSI. Usage: clarvo_exe_test.sh CASE BUILD FIXTURES
#   unpack       unpacks the zip into BUILD/exe-test (the other cases run that copy); the zip is at
#                most 40 MB and holds an optimised, stripped program
#   start        starts with two photos; the window shows a frame; closing it ends with 0; the
#                photos were listed (the settings under %APPDATA% keep the list)
#   no-window    a program whose window cannot be made (its QML modules removed) ends with 1
#   hand-over    a second start with a photo gives it to the running window and ends with 0 at once
#   theme        AppsUseLightTheme 0 and 1 in the registry: a dark and a light window
#   dpi          LogPixels 144 and 192 make the window 1.5 and 2 times its size at 96
#   language     InstallerLanguage ja under Software\Tolvar\clarvo: the window's texts change
#   fonts        its texts, English and Japanese, are drawn in sans-serif faces, as on Windows
#   thumbnails   the rows of a HEIC and an AVIF show their pictures (libheif), like a JPEG's, and
#                the format's icon when libheif.dll is missing (skipped where the set-up built no
#                libheif for Windows)
#   file-dialog  the add button opens the system's file dialog, which returns two photos at once
#   strip-copy   the window's clean copies of a JPEG, a PNG, a WebP and a HEIC equal clarvo-cli's
#   strip-in-place  the same, the photos replaced in place (skipped without the Linux clarvo-cli)
#   msi          msiexec /i installs per user, the Open-with entries of the photo and video types
#                start the installed program with a photo and with a video, msiexec /x leaves the
#                prefix's files and registry as they were
#   msi-upgrade  this version installed over an older one, and rebuilt over itself, replaces it:
#                one installed Clarvo, its files only; an older one is refused; a clean uninstall
# Under wine Qt Quick draws with its software renderer: wine cannot compile Qt's Direct3D shaders
# (a blank window), and OpenGL into the view, a child of the host's window, reaches no X window
# under Xvfb. Set here for the tests only; on Windows Qt chooses for itself. (Wine passes a QT_*
# variable to the program only when given as WINEQT_*.)
set -euo pipefail

case_name=$1
build=$2
fixtures=$3
work="$build/exe-test"
app="$work/clarvo"
export WINEQT_QUICK_BACKEND=software
export WINEDEBUG=-all

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

win_path() { winepath -w "$1" 2>/dev/null; }
appdata() {
  local d
  d=$(wine cmd.exe /c echo %APPDATA% 2>/dev/null | tr -d '\r')
  winepath -u "$d" 2>/dev/null
}
settings_file() { echo "$(appdata)/Tolvar/clarvo/settings.json"; }
reset_settings() { rm -rf "$(appdata)/Tolvar/clarvo"; }

# The visible top-level window of the program, waited for (it is shown after its first frame).
wait_window() {
  local pid=$1 id=""
  for _ in $(seq 1 120); do
    id=$(xdotool search --onlyvisible --name '^[Cc]larvo$' 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && break
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.5
  done
  [ -n "$id" ] || return 1
  echo "$id"
}

# Starts the program in the background: sets $pid.
start_app() {
  local exe=$1
  shift
  wine "$exe" "$@" >"$work/run.log" 2>&1 &
  pid=$!
}

# Closes the window as Windows would (WM_CLOSE) and returns the program's exit code.
close_app() {
  wine taskkill /IM clarvo.exe >/dev/null 2>&1 || true
  local code=0
  for _ in $(seq 1 60); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  if kill -0 "$pid" 2>/dev/null; then
    wine taskkill /F /IM clarvo.exe >/dev/null 2>&1 || true
    wait "$pid" || true
    fail "clarvo.exe did not end after WM_CLOSE"
  fi
  wait "$pid" || code=$?
  return "$code"
}

# The mean brightness (0..1) of a window's picture.
brightness() {
  import -window "$1" "$work/shot.png" 2>/dev/null
  convert "$work/shot.png" -colorspace Gray -format '%[fx:mean]' info:
}

photo() {
  mkdir -p "$work/photos"
  cp "$fixtures/$1" "$work/photos/$2"
  win_path "$work/photos/$2"
}

# The prefix's files (without wine's temporary files and caches, and the program's settings, which
# are the user's), and the registry keys an install writes to, as wine holds them now. Windows
# Installer's own folders and keys (its cache, its product lists) stay, as on Windows; anything of
# this product in them is a value line, and counts.
snapshot() {
  (cd "$WINEPREFIX/drive_c" && find . -path './users/*/AppData/Roaming/Tolvar' -prune -o -print |
    grep -v -e '/Temp/' -e '/INetCache/' -e '/Installer$' | sort)
  for key in 'HKCU\Software\Classes' 'HKCU\Software\Tolvar' 'HKCU\Software\Microsoft\Installer' \
    'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Installer' \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'; do
    rm -f "$work/key.reg"
    echo "== $key"
    if wine reg export "$key" "$(win_path "$work/key.reg")" /y >/dev/null 2>&1; then
      # The export's header line too: a fresh prefix has no Windows Installer key until the
      # first install makes one, which then stays (as on Windows).
      iconv -f UTF-16LE -t UTF-8 "$work/key.reg" | tr -d '\r' | grep -v '^$' |
        grep -v -e 'Windows Registry Editor Version' -e '^\[HKEY_CURRENT_USER\\Software\\Microsoft\\Installer' \
          -e '^\[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Installer' || true
    fi
  done
}

# The command "Open with" runs for a file of a ProgID, as Explorer reads it.
open_with_command() {
  wine reg query "HKCU\\Software\\Classes\\$1\\shell\\open\\command" /ve 2>/dev/null |
    tr -d '\r' | sed -n 's/.*REG_SZ *//p'
}

# Products named Clarvo in Windows Installer's list of the user's products, then entries named
# Clarvo among the installed programs (Settings > Apps), as "PRODUCTS ENTRIES".
installed_count() {
  count() { wine reg query "$1" /s 2>/dev/null | tr -d '\r' | grep -c -E "^ +$2 +REG_SZ +Clarvo\$" || true; }
  echo "$(count 'HKCU\Software\Microsoft\Installer\Products' ProductName)" \
    "$(($(count 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' DisplayName) +
      $(count 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' DisplayName)))"
}

# Removes every Clarvo still installed (by a case that failed before its uninstall), by product code.
uninstall_every_clarvo() {
  local key code
  for key in 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall' \
    'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'; do
    wine reg query "$key" /s 2>/dev/null | tr -d '\r' |
      awk '/^HKEY/ { k = $0 } /^ +DisplayName +REG_SZ +Clarvo$/ { sub(/.*\\/, "", k); print k }' || true
  done | while read -r code; do
    wine msiexec /x "$code" /qn >/dev/null 2>&1 || true
  done
}

installed_folder() {
  echo "$(winepath -u "$(wine cmd.exe /c echo %LOCALAPPDATA% 2>/dev/null | tr -d '\r')")/Programs/Clarvo"
}

set_reg() { wine reg add "$1" /v "$2" /t "$3" /d "$4" /f >/dev/null 2>&1; }
del_reg() { wine reg delete "$1" /v "$2" /f >/dev/null 2>&1 || true; }

case "$case_name" in
  unpack)
    zip=$(ls "$build"/dist/clarvo-*-windows-x64.zip 2>/dev/null | head -n 1)
    [ -n "$zip" ] || fail "no zip in $build/dist (scripts/package-windows.sh)"
    rm -rf "$work"
    mkdir -p "$work"
    unzip -q "$zip" -d "$work"
    mv "$work"/clarvo-*-windows-x64 "$app"
    [ -f "$app/clarvo.exe" ] || fail "the zip holds no clarvo.exe"
    # Nothing the program needs may come from outside the folder but Windows itself.
    missing=$(for f in "$app"/clarvo.exe "$app"/*.dll; do x86_64-w64-mingw32-objdump -p "$f" | sed -n 's/^\s*DLL Name: //p'; done |
      sort -u | while read -r dll; do
        case "${dll,,}" in api-ms-win-* | ext-ms-win-*) continue ;; esac  # API sets: Windows resolves them
        [ -f "$app/$dll" ] || [ -f "$(winepath -u "C:\\windows\\system32\\$dll" 2>/dev/null)" ] || echo "$dll"
      done)
    [ -z "$missing" ] || fail "DLLs neither in the zip nor in Windows: $missing"
    # What users download is the optimised program, stripped, and small enough to fetch.
    size=$(stat -c %s "$zip")
    [ "$size" -le $((40 * 1048576)) ] || fail "the zip holds $size bytes, more than 40 MB"
    flags=$(python3 - "$app/clarvo.exe" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
at = data.find(struct.pack("<I", 0xFEEF04BD))  # VS_FIXEDFILEINFO's signature
print(-1 if at < 0 else struct.unpack_from("<I", data, at + 28)[0])  # its dwFileFlags
PY
)
    [ "$flags" -ge 0 ] || fail "clarvo.exe has no version resource"
    [ $((flags & 1)) -eq 0 ] || fail "clarvo.exe is a debug build (VS_FF_DEBUG)"
    debug=$(find "$app" \( -name '*.exe' -o -name '*.dll' \) -exec sh -c \
      'x86_64-w64-mingw32-objdump -h "$1" | grep -q "\.debug_" && echo "$1"' _ {} \;)
    [ -z "$debug" ] || fail "not stripped: $debug"
    # Each library shipped as a DLL of its own carries its licence.
    for entry in libheif.dll:libheif libde265.dll:libde265 libdav1d.dll:dav1d; do
      [ ! -f "$app/${entry%%:*}" ] || [ -s "$app/licenses/${entry#*:}-COPYING.txt" ] ||
        fail "${entry%%:*} ships without its licence"
    done
    ;;

  start)
    reset_settings
    a=$(photo camera.jpg "IMG_2041.jpg")
    b=$(photo editor.png "poster draft.png")
    start_app "$app/clarvo.exe" "$a" "$b"
    id=$(wait_window "$pid") || { cat "$work/run.log" >&2; fail "no window was shown"; }
    # A drawn frame, not an empty one: the window holds more than a few colours.
    import -window "$id" "$work/start.png"
    colours=$(identify -format '%k' "$work/start.png")
    [ "$colours" -gt 50 ] || fail "the window shows $colours colours: nothing drawn"
    sleep 2  # the rows are analysed in the background after the first frame
    code=0
    close_app || code=$?
    [ "$code" -eq 0 ] || fail "closing the window ended the program with $code"
    settings=$(settings_file)
    [ -f "$settings" ] || fail "no settings under %APPDATA%: $settings"
    grep -q 'IMG_2041.jpg' "$settings" && grep -q 'poster draft.png' "$settings" ||
      fail "the photos named on the command line were not listed: $(cat "$settings")"
    ;;

  no-window)
    broken="$work/broken"
    rm -rf "$broken"
    cp -r "$app" "$broken"
    rm -rf "$broken/qml"
    code=0
    timeout 120 wine "$broken/clarvo.exe" >"$work/run.log" 2>&1 || code=$?
    [ "$code" -eq 1 ] || { cat "$work/run.log" >&2; fail "without its QML modules the program ended with $code, not 1"; }
    ;;

  hand-over)
    reset_settings
    a=$(photo camera.jpg "first.jpg")
    b=$(photo plain.png "handed over.png")
    start_app "$app/clarvo.exe" "$a"
    first=$pid
    wait_window "$first" >/dev/null || fail "no window was shown"
    code=0
    timeout 60 wine "$app/clarvo.exe" "$b" >"$work/second.log" 2>&1 || code=$?
    [ "$code" -eq 0 ] || fail "the second start ended with $code"
    [ "$(xdotool search --onlyvisible --name '^[Cc]larvo$' | wc -l)" -eq 1 ] || fail "a second window opened"
    sleep 2
    pid=$first
    close_app || fail "the first window did not end with 0"
    grep -q 'handed over.png' "$(settings_file)" || fail "the running window did not list the handed-over photo"
    ;;

  theme)
    key='HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize'
    trap 'del_reg "$key" AppsUseLightTheme' EXIT
    for light in 0 1; do
      reset_settings
      set_reg "$key" AppsUseLightTheme REG_DWORD "$light"
      start_app "$app/clarvo.exe"
      id=$(wait_window "$pid") || fail "no window was shown"
      sleep 1
      level=$(brightness "$id")
      echo "AppsUseLightTheme $light: brightness $level"
      close_app || true
      if [ "$light" = 0 ]; then
        awk "BEGIN{exit !($level < 0.35)}" || fail "AppsUseLightTheme 0 gave a light window ($level)"
      else
        awk "BEGIN{exit !($level > 0.65)}" || fail "AppsUseLightTheme 1 gave a dark window ($level)"
      fi
    done
    ;;

  dpi)
    key='HKCU\Control Panel\Desktop'
    trap 'set_reg "$key" LogPixels REG_DWORD 96' EXIT
    # The window keeps its size in logical pixels: at 144 and 192 dpi it is 1.5 and 2 times as wide
    # and as high as at 96.
    for dpi in 96 144 192; do
      set_reg "$key" LogPixels REG_DWORD "$dpi"
      start_app "$app/clarvo.exe"
      id=$(wait_window "$pid") || fail "no window was shown at $dpi dpi"
      sleep 1
      eval "$(xdotool getwindowgeometry --shell "$id")"
      close_app || true
      echo "LogPixels $dpi: $WIDTH x $HEIGHT"
      if [ "$dpi" = 96 ]; then
        base_w=$WIDTH base_h=$HEIGHT
        continue
      fi
      awk -v w="$WIDTH" -v h="$HEIGHT" -v bw="$base_w" -v bh="$base_h" -v f="$dpi" 'BEGIN {
        f /= 96; exit !(w >= bw * f * 0.97 && w <= bw * f * 1.03 && h >= bh * f * 0.97 && h <= bh * f * 1.03) }' ||
        fail "at $dpi dpi the window is $WIDTH x $HEIGHT, at 96 dpi $base_w x $base_h"
    done
    ;;

  language)
    key='HKCU\Software\Tolvar\clarvo'
    trap 'wine reg delete "HKCU\\Software\\Tolvar" /f >/dev/null 2>&1 || true' EXIT
    # The same empty window without and with InstallerLanguage ja: the texts change.
    for lang in none ja; do
      reset_settings
      [ "$lang" = none ] || set_reg "$key" InstallerLanguage REG_SZ "$lang"
      start_app "$app/clarvo.exe"
      id=$(wait_window "$pid") || fail "no window was shown"
      sleep 1
      import -window "$id" "$work/language-$lang.png"
      close_app || true
    done
    differing=$(compare -metric AE -fuzz 10% "$work/language-none.png" "$work/language-ja.png" null: 2>&1 || true)
    total=$(identify -format '%[fx:w*h]' "$work/language-none.png")
    echo "InstallerLanguage ja: $differing of $total pixels differ"
    awk "BEGIN{exit !($differing > $total / 200)}" || fail "InstallerLanguage ja did not change the window's language"
    ;;

  fonts)
    # Latin text is drawn in sans-serif faces, as on Windows, and the Japanese window's own texts in
    # the Japanese CJK face: the font engines Qt makes, from its log.
    trap 'wine reg delete "HKCU\\Software\\Tolvar" /f >/dev/null 2>&1 || true' EXIT
    export WINEQT_FORCE_STDERR_LOGGING=1 WINEQT_LOGGING_RULES=qt.qpa.fonts=true
    for lang in en ja; do
      reset_settings
      set_reg 'HKCU\Software\Tolvar\clarvo' InstallerLanguage REG_SZ "$lang"
      start_app "$app/clarvo.exe" "$(photo camera.jpg "IMG_2041.jpg")"
      wait_window "$pid" >/dev/null || fail "no window was shown"
      sleep 2
      close_app || true
      # Qt's Material style first asks for Roboto and Noto, which Windows lacks too, to see whether
      # to use them; the face it gets for that question draws nothing.
      families=$(awk '/fallbacksForFamily "(Roboto|Noto)"/ { probe = 1; next }
        match($0, /createEngine "[^"]*"/) { if (!probe) print substr($0, RSTART + 14, RLENGTH - 15); probe = 0 }' \
        "$work/run.log" | sort -u)
      [ -n "$families" ] || fail "no font engine in Qt's log ($lang)"
      if [ "$lang" = en ]; then
        echo "en: $(echo "$families" | paste -sd, -)"
        others=$(echo "$families" | grep -v -E '^(Noto Sans|DejaVu Sans)( .*)?$' || true)
        [ -z "$others" ] || fail "English text drawn in faces that are not sans-serif: $others"
      else
        # Characters the interface face lacks make Qt try one family after another, so the Japanese
        # run names many; its own face must be among them.
        echo "$families" | grep -q -x 'Noto Sans CJK JP' || fail "the Japanese window does not use Noto Sans CJK JP"
      fi
    done
    ;;

  thumbnails)
    # HEIC and AVIF rows show the photo, decoded by libheif, as the JPEG row above them does: a
    # picture of many colours where a format's icon has a few (about 40).
    [ -f "$app/libheif.dll" ] || { echo "no libheif for Windows (scripts/mingw-libheif.sh): skipped"; exit 77; }
    reset_settings
    list=()
    for f in camera.jpg camera.heic camera.avif; do list+=("$(photo "$f" "$f")"); done
    xdotool mousemove 0 0
    start_app "$app/clarvo.exe" "${list[@]}"
    id=$(wait_window "$pid") || fail "no window was shown"
    sleep 4  # thumbnails are made in the background
    import -window "$id" "$work/thumbnails.png"
    close_app || true
    # The rows' pictures in the window at 96 dpi: 36 pixels square, one row every 52.
    row=0
    for f in camera.jpg camera.heic camera.avif; do
      colours=$(convert "$work/thumbnails.png" -crop "36x36+405+$((132 + 52 * row))" +repage -format '%k' info:)
      echo "$f: $colours colours"
      [ "$colours" -gt 100 ] || fail "the $f row shows no thumbnail ($colours colours; $work/thumbnails.png)"
      row=$((row + 1))
    done
    # A folder whose libheif.dll went missing: the HEIC row shows the format's icon, and closing the
    # window still ends the program with 0.
    rm -rf "$work/no-libheif" && cp -r "$app" "$work/no-libheif" && rm "$work/no-libheif/libheif.dll"
    reset_settings
    start_app "$work/no-libheif/clarvo.exe" "${list[1]}"
    id=$(wait_window "$pid") || fail "without libheif.dll no window was shown"
    sleep 3
    import -window "$id" "$work/no-libheif.png"
    code=0
    close_app || code=$?
    [ "$code" -eq 0 ] || fail "without libheif.dll the program ended with $code"
    colours=$(convert "$work/no-libheif.png" -crop 36x36+405+132 +repage -format '%k' info:)
    [ "$colours" -le 100 ] || fail "without libheif.dll the HEIC row shows $colours colours, not the icon"
    ;;

  file-dialog)
    # The add button opens the system's file dialog (wine's IFileOpenDialog here), which returns
    # two photos typed as Windows' dialog takes several: each name in quotes.
    reset_settings
    a=$(photo camera.jpg "chosen one.jpg")
    b=$(photo editor.png "chosen two.png")
    xdotool mousemove 0 0
    start_app "$app/clarvo.exe"
    id=$(wait_window "$pid") || fail "no window was shown"
    sleep 2
    windows_before=$(xdotool search --onlyvisible --name '.*' 2>/dev/null | wc -l)
    # The control panel's add button, in the window at 96 dpi.
    xdotool mousemove --window "$id" 313 116 click 1
    for _ in $(seq 1 20); do
      [ "$(xdotool search --onlyvisible --name '.*' 2>/dev/null | wc -l)" -gt "$windows_before" ] && break
      sleep 0.5
    done
    [ "$(xdotool search --onlyvisible --name '.*' 2>/dev/null | wc -l)" -gt "$windows_before" ] || fail "no file dialog opened"
    sleep 1
    import -window root "$work/file-dialog.png"
    xdotool type --delay 20 "\"$a\" \"$b\""
    xdotool key Return
    sleep 3
    close_app || true
    grep -q 'chosen one.jpg' "$(settings_file)" && grep -q 'chosen two.png' "$(settings_file)" ||
      fail "the dialog's two photos were not listed: $(cat "$(settings_file)")"
    ;;

  strip-copy | strip-in-place)
    # What the window writes equals what clarvo-cli writes on Linux, byte for byte.
    cli="$(cd "$build/.." && pwd)/build/bin/clarvo-cli"
    [ -x "$cli" ] || { echo "no Linux clarvo-cli at $cli (the normal lane builds it): skipped"; exit 77; }
    reset_settings
    rm -rf "$work/strip" && mkdir -p "$work/strip/window" "$work/strip/cli"
    names=(camera.jpg editor.png webp-camera.webp camera.heic)
    list=()
    for f in "${names[@]}"; do
      cp "$fixtures/$f" "$work/strip/window/$f"
      cp "$fixtures/$f" "$work/strip/cli/$f"
      list+=("$(win_path "$work/strip/window/$f")")
    done
    mode=--copy
    [ "$case_name" = strip-copy ] || mode=--in-place
    "$cli" strip "$mode" "$work/strip/cli"/* >/dev/null
    xdotool mousemove 0 0
    start_app "$app/clarvo.exe" "${list[@]}"
    id=$(wait_window "$pid") || fail "no window was shown"
    sleep 3
    # The window at 96 dpi: "Replace originals" and the "Remove metadata" button of the control panel.
    if [ "$case_name" = strip-in-place ]; then
      xdotool mousemove --window "$id" 38 222 click 1
      sleep 1
    fi
    xdotool mousemove --window "$id" 193 683 click 1
    for _ in $(seq 1 60); do
      if [ "$case_name" = strip-copy ]; then
        [ "$(find "$work/strip/window" -name '*_clean.*' | wc -l)" -eq ${#names[@]} ] && break
      else
        changed=0
        for f in "${names[@]}"; do cmp -s "$fixtures/$f" "$work/strip/window/$f" || changed=$((changed + 1)); done
        [ "$changed" -eq ${#names[@]} ] && break
      fi
      sleep 0.5
    done
    sleep 1
    import -window "$id" "$work/strip-$case_name.png"
    close_app || true
    for f in "${names[@]}"; do
      out=$f
      [ "$case_name" = strip-in-place ] || out="${f%.*}_clean.${f##*.}"
      [ -f "$work/strip/window/$out" ] || fail "the window wrote no $out"
      cmp "$work/strip/window/$out" "$work/strip/cli/$out" || fail "$out differs from clarvo-cli's"
    done
    ;;

  msi)
    msi=$(ls "$build"/dist/clarvo-*-windows-x64.msi 2>/dev/null | head -n 1)
    [ -n "$msi" ] || fail "no installer in $build/dist"
    uninstall_every_clarvo
    reset_settings
    # No trace of an earlier case (the language case's key): the comparison starts clean.
    wine reg delete 'HKCU\Software\Tolvar' /f >/dev/null 2>&1 || true
    before=$(snapshot)
    wine msiexec /i "$(win_path "$msi")" /qn >"$work/msi.log" 2>&1 || fail "msiexec /i failed"
    programs=$(installed_folder)
    [ -f "$programs/clarvo.exe" ] || fail "nothing installed in $programs"
    start_menu=$(find "$WINEPREFIX/drive_c/users" -iname 'Clarvo.lnk' | head -n 1)
    [ -n "$start_menu" ] || fail "no Start-menu entry"
    # Listed under Open with for the photo and the video types, the default programs untouched.
    for ext in .jpg:Photo .jpeg:Photo .png:Photo .webp:Photo .heic:Photo .heif:Photo .hif:Photo .avif:Photo \
      .mp4:Video .m4v:Video .mov:Video .3gp:Video; do
      progid=Tolvar.Clarvo.${ext#*:}
      ext=${ext%:*}
      wine reg query "HKCU\\Software\\Classes\\$ext\\OpenWithProgids" /v "$progid" >/dev/null 2>&1 ||
        fail "$ext does not offer Clarvo ($progid) under Open with"
      wine reg query 'HKCU\Software\Classes\Applications\clarvo.exe\SupportedTypes' /v "$ext" >/dev/null 2>&1 ||
        fail "$ext is not among clarvo.exe's supported types"
      if wine reg query "HKCU\\Software\\Classes\\$ext" /ve 2>/dev/null | grep -q Tolvar; then
        fail "$ext was made Clarvo's"
      fi
    done
    # The Open-with commands, as Explorer runs them for a photo and for a video: the installed
    # program starts with the file and lists it.
    for entry in Photo:camera.jpg:"opened with.jpg" Video:movie-phone.mp4:"opened with.mp4"; do
      IFS=: read -r kind fixture name <<<"$entry"
      command=$(open_with_command "Tolvar.Clarvo.$kind")
      exe=$(echo "$command" | sed -n 's/^"\([^"]*\)" "%1"$/\1/p')
      [ -n "$exe" ] || fail "no Open-with command for a $kind: $command"
      reset_settings
      start_app "$(winepath -u "$exe")" "$(photo "$fixture" "$name")"
      wait_window "$pid" >/dev/null || fail "the installed program showed no window for a $kind"
      sleep 2
      close_app || fail "the installed program did not end with 0"
      grep -q "$name" "$(settings_file)" || fail "the $kind opened with Clarvo was not listed"
    done
    wine msiexec /x "$(win_path "$msi")" /qn >>"$work/msi.log" 2>&1 || fail "msiexec /x failed"
    after=$(snapshot)
    if [ "$before" != "$after" ]; then
      diff <(echo "$before") <(echo "$after") >&2 || true
      fail "the uninstall left files or registry entries behind"
    fi
    ;;

  msi-upgrade)
    # An older version installed, then this one over it: one Clarvo among the installed programs,
    # this version's files and none of the older one's left; the same version built again replaces
    # it too; the older one cannot go over this one; and the uninstall leaves the prefix as it was.
    msi=$(ls "$build"/dist/clarvo-*-windows-x64.msi 2>/dev/null | head -n 1)
    [ -n "$msi" ] || fail "no installer in $build/dist"
    read -r _ version <"$build/clarvo-windows-version.txt"
    version=${version//,/.}
    repo="$(cd "$(dirname "$0")/../../../../.." && pwd)"
    uninstall_every_clarvo
    reset_settings
    wine reg delete 'HKCU\Software\Tolvar' /f >/dev/null 2>&1 || true
    before=$(snapshot)
    # The older version: a notice that has changed since and a file this version no longer has.
    old="$work/old/clarvo"
    rm -rf "$work/old" && mkdir -p "$work/old"
    cp -r "$app" "$old"
    echo "notices of an older Clarvo" >"$old/licenses/THIRD-PARTY-NOTICES.md"
    echo "left by an older Clarvo" >"$old/licenses/OLDER.txt"
    bash "$repo/scripts/windows-msi.sh" "$old" 0.0.9.1 "$work/old/clarvo-old.msi" >"$work/msi.log" 2>&1 ||
      fail "no older installer: $(cat "$work/msi.log")"
    # This version again with another product code, as a rebuild with a new build number makes it.
    bash "$repo/scripts/windows-msi.sh" "$app" "${version%.*}.$((${version##*.} + 1))" "$work/old/clarvo-rebuilt.msi" \
      >>"$work/msi.log" 2>&1 || fail "no rebuilt installer: $(cat "$work/msi.log")"
    wine msiexec /i "$(win_path "$work/old/clarvo-old.msi")" /qn >>"$work/msi.log" 2>&1 || fail "the older version did not install"
    programs=$(installed_folder)
    [ -f "$programs/licenses/OLDER.txt" ] || fail "the older version's files are not in $programs"
    [ "$(installed_count)" = "1 1" ] || fail "after the older install: $(installed_count) products and entries"
    for new in "$msi" "$work/old/clarvo-rebuilt.msi"; do
      wine msiexec /i "$(win_path "$new")" /qn >>"$work/msi.log" 2>&1 || fail "$(basename "$new") did not install over the older one"
      [ "$(installed_count)" = "1 1" ] || fail "after $(basename "$new"): $(installed_count) products and entries, not one"
      [ ! -e "$programs/licenses/OLDER.txt" ] || fail "$(basename "$new") left the older version's file"
      cmp -s "$programs/licenses/THIRD-PARTY-NOTICES.md" "$app/licenses/THIRD-PARTY-NOTICES.md" ||
        fail "$(basename "$new") did not replace the older version's notices"
      cmp -s "$programs/clarvo.exe" "$app/clarvo.exe" || fail "$(basename "$new") installed another clarvo.exe"
      open_with_command Tolvar.Clarvo.Video | grep -q clarvo.exe || fail "$(basename "$new") lost the Open-with entries"
    done
    if wine msiexec /i "$(win_path "$work/old/clarvo-old.msi")" /qn >>"$work/msi.log" 2>&1; then
      fail "the older version installed over a newer one"
    fi
    [ "$(installed_count)" = "1 1" ] && [ ! -e "$programs/licenses/OLDER.txt" ] ||
      fail "the refused older install changed the installed program"
    wine msiexec /x "$(win_path "$work/old/clarvo-rebuilt.msi")" /qn >>"$work/msi.log" 2>&1 || fail "msiexec /x failed"
    after=$(snapshot)
    if [ "$before" != "$after" ]; then
      diff <(echo "$before") <(echo "$after") >&2 || true
      fail "the uninstall after the upgrades left files or registry entries behind"
    fi
    ;;

  *)
    fail "unknown case $case_name"
    ;;
esac
echo "ok: $case_name"
