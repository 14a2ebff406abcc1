#!/usr/bin/env bash
# clarvo.exe under wine against the smallest Qt Quick Controls window built with the same Qt for
# Windows (bench/windows), both started the same way from the same portable folder: the time until
# the first frame is on screen (the window becomes visible) and the memory (RSS of the process)
# once it has settled, as ratios measured in this run; and the zip's size against 40 MB.
# Usage: bench/windows-bench.sh   (after scripts/test-windows.sh; ROUNDS=N starts, default 5)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${CLARVO_WINDOWS_BUILD:-build-windows}"
qt_version=$(dpkg-query -W -f='${source:Upstream-Version}' qt6-base-dev)
qt="${CLARVO_MINGW_QT_PREFIX:-/opt/clarvo-mingw-qt-${qt_version%%+*}}"
app="$PWD/$build/exe-test/clarvo"
[ -f "$app/clarvo.exe" ] || { echo "run scripts/test-windows.sh first" >&2; exit 1; }
export WINEPREFIX="$PWD/$build/wineprefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEQT_QUICK_BACKEND=software

if [ "${1:-}" != --under-display ]; then
  "$qt/bin/qt-cmake" -S bench/windows -B "$build/bench-minimal" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build/bench-minimal" >/dev/null
  cp "$build/bench-minimal/minimal-quick.exe" "$app/"
  x86_64-w64-mingw32-strip "$app/minimal-quick.exe"
  exec xvfb-run -a -s "-screen 0 1600x1000x24" bash "$0" --under-display
fi
wineserver -p >/dev/null 2>&1
wine cmd.exe /c exit 0 >/dev/null 2>&1 || true
trap 'rm -f "$app/minimal-quick.exe"; wineserver -k >/dev/null 2>&1 || true' EXIT
rounds="${ROUNDS:-5}"
appdata=$(winepath -u "$(wine cmd.exe /c echo %APPDATA% 2>/dev/null | tr -d '\r')")

# one EXE: seconds to a visible window, then its RSS in kB two seconds later.
one() {
  local exe=$1 start id="" pid rss
  rm -rf "$appdata/Tolvar/clarvo"
  start=$(date +%s.%N)
  wine "$app/$exe" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 2000); do
    id=$(xdotool search --onlyvisible --name '^[Cc]larvo$' 2>/dev/null | head -n 1 || true)
    [ -n "$id" ] && break
    sleep 0.02
  done
  local shown
  shown=$(date +%s.%N)
  sleep 2
  rss=$(ps -C "$exe" -o rss= | sort -n | tail -n 1)
  wine taskkill /IM "$exe" >/dev/null 2>&1 || true
  wait "$pid" || true
  awk -v a="$start" -v b="$shown" -v r="$rss" 'BEGIN { printf "%.3f %d\n", b - a, r }'
}
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
# The two in turn, round by round, so that a change in the machine's load falls on both alike.
: >"$build/bench-minimal-quick.exe.txt"
: >"$build/bench-clarvo.exe.txt"
for _ in $(seq "$rounds"); do
  for exe in minimal-quick.exe clarvo.exe; do one "$exe" >>"$build/bench-$exe.txt"; done
done
base_t=$(cut -d' ' -f1 "$build/bench-minimal-quick.exe.txt" | median)
base_m=$(cut -d' ' -f2 "$build/bench-minimal-quick.exe.txt" | median)
t=$(cut -d' ' -f1 "$build/bench-clarvo.exe.txt" | median)
m=$(cut -d' ' -f2 "$build/bench-clarvo.exe.txt" | median)
zip=$(ls "$build"/dist/clarvo-*-windows-x64.zip | head -n 1)
size=$(stat -c %s "$zip")
awk -v bt="$base_t" -v t="$t" -v bm="$base_m" -v m="$m" -v z="$size" 'BEGIN {
  printf "first frame  minimal %.2f s  clarvo %.2f s  ratio %.2f (goal <= 1.20: %s)\n", bt, t, t / bt, (t / bt <= 1.2 ? "held" : "MISSED")
  printf "memory       minimal %d kB  clarvo %d kB  ratio %.2f (goal <= 1.20: %s)\n", bm, m, m / bm, (m / bm <= 1.2 ? "held" : "MISSED")
  printf "zip          %.1f MB (goal <= 40 MB: %s)\n", z / 1048576, (z <= 40 * 1048576 ? "held" : "MISSED")
}'
