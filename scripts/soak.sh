#!/usr/bin/env bash
# A long random painting session through the plug-in, driven as the host
# program drives it, with context losses and re-initialisations at new
# surface sizes. Reports resident memory at the start (after a warm-up), in
# the middle and at the end, and the census of GL objects; fails if the
# census changes while the scene lives or anything is left after it.
#   scripts/soak.sh                   300 000 frames (about half an hour)
#   scripts/soak.sh 50000 --seed 3    another length or session
#   scripts/soak.sh --ci              5000 frames, and resident memory may
#                                     grow by at most 12 MiB
set -euo pipefail
cd "$(dirname "$0")/.."

arguments=("$@")
if [ "${1:-}" = "--ci" ]; then
  # Runs of 5000 frames grew by -1 to +4 MiB here; a leak of 3 KB a frame
  # goes past the bound.
  arguments=(5000 --max-rss-growth-mib 12 "${@:2}")
elif [ $# -eq 0 ]; then
  arguments=(300000)
fi

build=build
cmake --preset default >/dev/null
cmake --build "$build" -j"$(nproc)" --target watercolor_soak
EGL_PLATFORM=surfaceless "$build/tests/tools/watercolor_soak" "${arguments[@]}"
