# Timing helpers the strip benchmarks share; sourced after they set $work (a scratch folder that
# each timed command runs in) and $repeats.
now() { date +%s.%N; }
median() { sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
fresh_copy() {
  rm -rf "$work"
  cp -r "$1" "$work"
  rm -f "$work/.done"
  sync
  cat "$work"/* >/dev/null  # the page cache cannot be dropped here: warm every file instead
}
# time_on SOURCE_DIR COMMAND...: seconds taken by COMMAND (run in $work) on a fresh copy.
time_on() {
  local src=$1
  shift
  fresh_copy "$src"
  local start end
  start=$(now)
  (cd "$work" && "$@") >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(now)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
measure() {
  local src=$1
  shift
  for _ in $(seq "$repeats"); do time_on "$src" "$@"; done | median
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
goal() {
  awk -v n="$1" -v r="$2" -v t="$3" 'BEGIN { printf "  goal %-24s %5.2f <= %-4s %s\n", n, r, t, (r <= t ? "held" : "MISSED") }'
}
