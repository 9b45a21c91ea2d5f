#!/usr/bin/env bash
# What --every costs a render: 60 frames of the demonstration at 960x540,
# plain and with every frame written as a PNG, in one run, best of three
# each. Prints a markdown section with both times and their ratio.
#   bench/host_every_cost.sh PATH/TO/watercolor-host
set -euo pipefail

host=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "### What --every costs"
echo
if [ ! -x "$host" ]; then
  echo "Not measured: the host program was not built."
  echo
  exit 0
fi

best() {
  local best=""
  for _ in 1 2 3; do
    local start end seconds
    start=$(date +%s.%N)
    EGL_PLATFORM=surfaceless "$host" render --frames 60 --size 960x540 --seed 1 --no-animation --quiet \
      --out "$out/run" "$@" >/dev/null
    end=$(date +%s.%N)
    seconds=$(echo "$end - $start" | bc)
    if [ -z "$best" ] || [ "$(echo "$seconds < $best" | bc)" = 1 ]; then best=$seconds; fi
  done
  echo "$best"
}

plain=$(best)
every=$(best --every 1)
bytes=$(du -sb "$out/run/frames" | cut -f1)
printf '60 frames at 960x540, best of three: %.2f s plain, %.2f s with `--every 1` (%.1f x), %s bytes of frames.\n' \
  "$plain" "$every" "$(echo "$every / $plain" | bc -l)" "$bytes"
echo
