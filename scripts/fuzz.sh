#!/usr/bin/env bash
# Builds the libFuzzer targets (Clang, AddressSanitizer, UndefinedBehavior-
# Sanitizer) and runs each for a bounded time, one per CPU at a time;
# fails on any finding.
#   scripts/fuzz.sh               every fuzzer for 20 seconds
#   scripts/fuzz.sh 600           every fuzzer for 10 minutes
#   scripts/fuzz.sh 3600 gestures one fuzzer for an hour
# The corpus each run grows is kept in build-fuzz/corpus/NAME and starts from
# fuzz/corpus/NAME and fuzz/regressions/NAME. An input that trips a fuzzer is
# saved as build-fuzz/findings/NAME-crash-...; once the fault is mended, add
# it to fuzz/regressions/NAME so that the test suite replays it from then on.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-20}
shift || true
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(gestures pictures result_folders flow_field plugin_events)

build=build-fuzz
cmake --preset fuzz >/dev/null
targets=()
for name in "${names[@]}"; do targets+=("${name}_fuzzer"); done
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" tilmoWaterColor

export EGL_PLATFORM=surfaceless
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

mkdir -p "$build/findings"

# One fuzzer runs on one CPU: they run side by side, as many at a time as
# the machine has CPUs, each writing its verdict beside its log.
fuzz_one() {
  local name=$1
  local corpus="$build/corpus/$name"
  local log="$build/findings/$name.log"
  mkdir -p "$corpus"
  local seeds=(fuzz/corpus/"$name")
  [ -d fuzz/regressions/"$name" ] && seeds+=(fuzz/regressions/"$name")
  local options=(-max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 -print_final_stats=1
                 -artifact_prefix="$build/findings/$name-")
  [ -f fuzz/"$name".dict ] && options+=(-dict=fuzz/"$name".dict)
  if "$build/fuzz/${name}_fuzzer" "${options[@]}" "$corpus" "${seeds[@]}" >"$log" 2>&1; then
    local runs
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    echo "$name: ${runs:-?} executions in $seconds s, corpus $(ls "$corpus" | wc -l) inputs" \
      >"$build/findings/$name.verdict"
  else
    echo "$name: FINDING, see $log and $build/findings/$name-*" >"$build/findings/$name.verdict"
  fi
}

at_once=$(nproc)
running=0
for name in "${names[@]}"; do
  rm -f "$build/findings/$name.verdict"
  if [ "$running" -ge "$at_once" ]; then
    wait -n
    running=$((running - 1))
  fi
  echo "== $name: ${seconds} s"
  fuzz_one "$name" &
  running=$((running + 1))
done
wait

failed=()
for name in "${names[@]}"; do
  verdict=$(cat "$build/findings/$name.verdict" 2>/dev/null || echo "$name: FINDING, no verdict written")
  echo "$verdict"
  case "$verdict" in
    *FINDING*)
      tail -n 40 "$build/findings/$name.log" 2>/dev/null || true
      failed+=("$name") ;;
  esac
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzers with findings: ${failed[*]}" >&2
  exit 1
fi
