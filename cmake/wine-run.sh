#!/usr/bin/env bash
# Runs a Windows test program under wine for ctest and test discovery.
# Now and then (about one start in a few thousand, under a shared wineserver) wine ends a program
# with a failing status before its main has run: nothing on either stream, a hundredth of a second.
# A test program always prints something, so an exit like that is wine's, not the test's: start it
# again, at most twice, and leave a line in the file CLARVO_WINE_RESTART_LOG names, so that the lane
# can say how often it happened. Any run that printed anything keeps its own status and output.
set -u
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
log="${CLARVO_WINE_RESTART_LOG:-}"
for attempt in 1 2 3; do
  wine "$@" >"$out" 2>"$err"
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$out" ] || [ -s "$err" ] || [ "$attempt" -eq 3 ]; then
    break
  fi
  [ -z "$log" ] || echo "exit $status with no output, attempt $attempt: $*" >>"$log"
done
cat "$out"
cat "$err" >&2
exit "$status"
