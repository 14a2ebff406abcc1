#!/usr/bin/env bash
# Builds the libFuzzer targets in build-fuzz (clang, ASan + UBSan) and runs each for a while with
# the real-file fixtures and the hand-made seeds as seed corpus: ./scripts/fuzz.sh [seconds per target, default 60].
# A finding is saved in apps/clarvo/fuzz/crashers/, where the normal test run replays it for good.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds=${1:-60}
bash scripts/setup.sh

sanitizers="address,undefined"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,$sanitizers -fno-omit-frame-pointer -fno-sanitize-recover=undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=$sanitizers" \
  -DCLARVO_FUZZ=ON -DCLARVO_WITH_QT=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)" --target fuzz_jpeg fuzz_png fuzz_webp fuzz_heif fuzz_movie fuzz_analysis fuzz_stream fuzz_inventory

crashers=apps/clarvo/fuzz/crashers
status=0
for target in jpeg png webp heif movie analysis stream inventory; do
  # The working corpus grows between runs; the seeds stay read-only.
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "== fuzz_$target for ${seconds}s"
  if ! UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    build-fuzz/bin/fuzz_$target "$corpus" apps/clarvo/tests/fixtures apps/clarvo/fuzz/seeds "$crashers" \
      -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
      -artifact_prefix="$crashers/$target-" -print_final_stats=1 2>build-fuzz/fuzz_$target.log; then
    status=1
    echo "fuzz_$target: FINDING, see build-fuzz/fuzz_$target.log and $crashers/" >&2
  fi
  grep -E '^(stat::number_of_executed_units|stat::new_units_added)' build-fuzz/fuzz_$target.log || true
done
exit $status
