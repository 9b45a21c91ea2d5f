#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them, then prints the results
# table with the date and a description of the machine and writes it to
# bench/RESULTS.md. The frame benchmarks run twice: with llvmpipe's own
# thread count and, in a second process, with LP_NUM_THREADS=2. The raw
# results go to BUILD/bench-results.json and BUILD/bench-results-2threads.json,
# the rows the table is made from to BUILD/bench-rows*.txt. The frames of the
# drop goals run in two more processes, for their spread. Where Emscripten
# and Chromium are installed, the web page's frame rate too (bench/web_fps.mjs).
#   scripts/bench.sh [BUILD]      BUILD defaults to build-bench
# Takes three to four minutes on an idle machine.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build-bench}
jobs=$(nproc)
# The bench preset, in the folder given.
cmake --preset bench -B "$build" >/dev/null
targets=(--target watercolor_bench)
[ -f host/CMakeLists.txt ] && targets+=(--target watercolor-host)
cmake --build "$build" -j"$jobs" "${targets[@]}"

bench="$build/bench/watercolor_bench"
export EGL_PLATFORM=surfaceless
# Start-up is measured cold.
export MESA_SHADER_CACHE_DISABLE=true

# The machine, so that figures from different machines are told apart.
cpu=$(grep -m1 'model name' /proc/cpuinfo | sed 's/^[^:]*: *//')
cpuid=$(awk -F': *' '/^cpu family/{f=$2} /^model\t/{m=$2} /^stepping/{s=$2} END{print "family " f ", model " m ", stepping " s}' /proc/cpuinfo)
if grep -qm1 '^flags.* hypervisor' /proc/cpuinfo; then
  virtual=", virtual machine"
  hv=$(lscpu 2>/dev/null | sed -n 's/^Hypervisor vendor: *//p')
  [ -n "$hv" ] && virtual=", virtual machine ($hv)"
else
  virtual=""
fi
l3=$(lscpu 2>/dev/null | sed -n 's/^L3 cache: *//p' | sed 's/ (.*//')
memory=$(awk '/^MemTotal/{printf "%.0f GB", $2 / 1048576}' /proc/meminfo)
# A run pinned to some of the CPUs (taskset) says so.
cpus="$(nproc --all) CPUs"
[ "$(nproc)" != "$(nproc --all)" ] && cpus="$(nproc --all) CPUs, this run pinned to $(nproc) of them"
machine="$cpus ($cpu; $cpuid$virtual${l3:+; L3 $l3}), $memory memory, Linux $(uname -r)"
renderer=$("$bench" --gl-renderer 2>/dev/null || echo "unknown")
started=$(date -u '+%Y-%m-%d %H:%M UTC')
load=$(cut -d' ' -f1-3 /proc/loadavg)
echo "machine: $machine" >&2
echo "load average at the start: $load" >&2

table=$(mktemp)
trap 'rm -f "$table"' EXIT
rows="$build/bench-rows.txt"
rows2="$build/bench-rows-2threads.txt"
rm -f "$rows" "$rows2" "$build"/bench-rows-process*.txt
"$bench" --benchmark_out="$build/bench-results.json" --benchmark_out_format=json \
  --rows="$rows" >&2
# llvmpipe takes its thread count from the environment when the driver
# loads: the frame rows again, with two, in a process of their own.
echo "the frame benchmarks again with LP_NUM_THREADS=2" >&2
LP_NUM_THREADS=2 "$bench" --benchmark_filter='^frame/' --benchmark_out="$build/bench-results-2threads.json" \
  --benchmark_out_format=json --rows="$rows2" >&2
# The drop goals' frames differ from process to process: each again in
# fresh processes, for their spread.
process_rows=()
for k in 1 2; do
  echo "the drop goals' frames again, process $((k + 1)) of 3" >&2
  "$bench" --benchmark_filter='^frame/1080x1920/drops:(100|1000)/' --rows="$build/bench-rows-process$k.txt" \
    >/dev/null
  process_rows+=(--process-rows="$build/bench-rows-process$k.txt")
done
load_end=$(cut -d' ' -f1-3 /proc/loadavg)
echo "load average at the end: $load_end" >&2
"$bench" --from-rows="$rows" --two-threads-rows="$rows2" "${process_rows[@]}" --table="$table" >/dev/null

results=bench/RESULTS.md
{
  echo "## Benchmarks"
  echo
  echo "\`scripts/bench.sh\` (builds in Release, runs the suite, writes this table to"
  echo "\`bench/RESULTS.md\`) on $started on one machine: $machine;"
  echo "GL renderer $renderer. Load average $load at the start, $load_end at the end of the GL"
  echo "benchmarks. Times are this machine's; each figure that matters is a ratio to a reference"
  echo "measured in the same run, since these machines are shared and noisy."
  echo
  cat "$table"
  bench/host_rest_cpu.sh "$build/host/watercolor-host"
  bench/host_every_cost.sh "$build/host/watercolor-host"
  echo
  # The web page, where Emscripten and Chromium are installed; its moves a
  # frame come from this run's paint model.
  if command -v emcmake >/dev/null && command -v node >/dev/null &&
    { [ -n "${CHROMIUM:-}" ] || command -v chromium >/dev/null || command -v chromium-browser >/dev/null; }; then
    WEB_BUILD_DIR="$build-web" scripts/build-web.sh "$build-web-site" >&2
    node bench/web_fps.mjs --site "$build-web-site" --rows "$rows"
  else
    echo "### Web page"
    echo
    echo 'Not run: `bench/web_fps.mjs` needs Emscripten, Node and Chromium (scripts/install-deps.sh).'
  fi
  echo
  echo "Where the goals are missed, and why: \`docs/benchmarks.md\`."
} >"$results"
cat "$results"
