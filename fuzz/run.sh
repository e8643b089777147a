#!/usr/bin/env bash
# Builds the .xls reader's fuzz target (clang, libFuzzer, ASan/UBSan) and runs it on the
# kept corpus for a fixed time:  fuzz/run.sh [SECONDS] [--grow]
# scripts/test runs it for a minute: every input found so far must still pass. A longer run
# with --grow merges what reaches new code into fuzz/corpus (minimised), to be committed.
# The executions of the run are printed at the end (stat::number_of_executed_units).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
grow=${2:-}
build=${FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DVELTOR_FUZZ=ON -DVELTOR_GUI=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target fuzz_xls_reader >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p fuzz/corpus
export ASAN_OPTIONS=fast_unwind_on_malloc=0:detect_leaks=1
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp
# New inputs go to the first folder, a scratch one: the kept corpus changes only by --grow.
"$build/fuzz/fuzz_xls_reader" -max_len=65536 -dict=fuzz/xls.dict -timeout=20 -rss_limit_mb=2048 \
  -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" \
  "$work" fuzz/corpus fuzz/seeds tests/xls/data 2>"$work/log" || {
  tail -n 60 "$work/log" >&2
  for crash in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    [ -e "$crash" ] && cp "$crash" . && echo "kept the failing input as ./$(basename "$crash")" >&2
  done
  exit 1
}
grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+ +DONE)' "$work/log" || true
if [ "$grow" = "--grow" ]; then
  "$build/fuzz/fuzz_xls_reader" -merge=1 -max_len=65536 fuzz/corpus "$work" 2>/dev/null
  echo "fuzz/corpus: $(ls fuzz/corpus | wc -l) inputs"
fi
