#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them, then prints the results
# table with the date and a description of the machine and writes it to
# bench/RESULTS.md. The raw results go to BUILD/bench-results.json.
#   scripts/bench.sh [BUILD]      BUILD defaults to build-bench
# Takes two to three minutes.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-bench}
jobs=$(nproc)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
targets=(--target watercolor_bench)
[ -f host/CMakeLists.txt ] && targets+=(--target watercolor-host)
cmake --build "$build" -j"$jobs" "${targets[@]}"

bench="$build/bench/watercolor_bench"
export EGL_PLATFORM=surfaceless
# Start-up is measured cold.
export MESA_SHADER_CACHE_DISABLE=true

cpu=$(grep -m1 'model name' /proc/cpuinfo | sed 's/^[^:]*: *//')
renderer=$("$bench" --gl-renderer 2>/dev/null || echo "unknown")
started=$(date -u '+%Y-%m-%d %H:%M UTC')
load=$(cut -d' ' -f1-3 /proc/loadavg)

table=$(mktemp)
trap 'rm -f "$table"' EXIT
"$bench" --benchmark_out="$build/bench-results.json" --benchmark_out_format=json \
  --table="$table" >&2

results=bench/RESULTS.md
{
  echo "## Benchmarks"
  echo
  echo "\`scripts/bench.sh\` (builds in Release, runs the suite, writes this table to"
  echo "\`bench/RESULTS.md\`) on $started: $(nproc) CPUs ($cpu), GL renderer $renderer;"
  echo "load average $load at the start. Times are this machine's; each figure that matters is a"
  echo "ratio to a reference measured in the same run, since these machines are shared and noisy."
  echo
  cat "$table"
  bench/host_rest_cpu.sh "$build/host/watercolor-host"
} >"$results"
cat "$results"
