#!/usr/bin/env bash
# Builds everything and runs the whole test suite.
#   scripts/test.sh              GCC, warnings as errors
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer
#   scripts/test.sh --clang      Clang, warnings as errors
# The web page's test (Emscripten, headless Chromium) runs in the first only:
# it builds its own WebAssembly module whatever the host compiler.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each variant is a configure preset of CMakePresets.json, built in its folder.
preset=default
build=build
case "${1:-}" in
  "") ;;
  --sanitize)
    preset=sanitize
    build=build-sanitize
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
    export LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp:print_suppressions=0"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    # Two rasterizer threads, as llvmpipe starts on a two-core machine: the
    # allocation order at exit then is the one a small CI machine has.
    export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"
    ;;
  --clang)
    preset=clang
    build=build-clang
    ;;
  *) echo "usage: $0 [--sanitize|--clang]" >&2; exit 2 ;;
esac

jobs=$(nproc)
cmake --preset "$preset" >/dev/null
cmake --build "$build" -j"$jobs"
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300
