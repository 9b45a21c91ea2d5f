#!/usr/bin/env bash
# Builds the plug-in, the engine library and the host program, then renders
# the built-in demonstration into a folder (default: demo/).
#   scripts/demo.sh [OUTPUT_DIR] [extra render options...]
set -euo pipefail
cd "$(dirname "$0")/.."

out="${1:-demo}"
shift || true

cmake --preset release >/dev/null
cmake --build build-release -j"$(nproc)" --target watercolor-host >/dev/null
build-release/host/watercolor-host render --seed 1 --out "$out" "$@"
