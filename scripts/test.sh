#!/usr/bin/env bash
# Builds everything and runs the whole test suite.
#   scripts/test.sh              GCC, warnings as errors
#   scripts/test.sh --sanitize   AddressSanitizer + UndefinedBehaviorSanitizer
#   scripts/test.sh --clang      Clang, warnings as errors (the suite less what
#                                only the GL driver decides)
# The web page's test (Emscripten, headless Chromium) runs in the first only:
# it builds its own WebAssembly module whatever the host compiler.
set -euo pipefail
cd "$(dirname "$0")/.."

# Each variant is a configure preset of CMakePresets.json, built in its folder.
preset=default
build=build
ctest_filter=()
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
    # What only the driver decides is not run again under the second
    # compiler: the renderer programs' second run under GL name reuse, the
    # look's picture measures and the window's synthetic input (GCC's run
    # and the sanitizers' hold them), a minute on two cores.
    ctest_filter=(-LE '^(namereuse|paint_on_pictures_test|paint_under_xvfb)$')
    ;;
  *) echo "usage: $0 [--sanitize|--clang]" >&2; exit 2 ;;
esac

jobs=$(nproc)
cmake --preset "$preset" >/dev/null

# The web page's test spends its minutes waiting on the page's own 60 Hz
# clock, not computing (35 CPU-seconds in 160 s on two cores): it starts as
# soon as the host program it compares with is built and runs beside the
# rest of the build and the suite, which would otherwise wait for it.
# ctest in the test's own folder reads only that folder's tests, so it never
# lists the test programs still being built.
web_pid=
web_tests=$build/web/tests
web_log=$build/web-test.log
if [ "$preset" = default ] && [ -f "$web_tests/CTestTestfile.cmake" ]; then
  cmake --build "$build" -j"$jobs" --target watercolor-host
  ctest --test-dir "$web_tests" --output-on-failure --timeout 900 >"$web_log" 2>&1 &
  web_pid=$!
  # A failed build below must not leave the page test running on its own.
  trap 'if [ -n "$web_pid" ]; then kill "$web_pid" 2>/dev/null || true; fi' EXIT
fi

cmake --build "$build" -j"$jobs"
status=0
if [ -n "$web_pid" ]; then
  ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300 -LE '^web$' || status=$?
  wait "$web_pid" || status=$?
  web_pid=
  cat "$web_log"
else
  ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 300 ${ctest_filter[@]+"${ctest_filter[@]}"} || status=$?
fi
exit "$status"
