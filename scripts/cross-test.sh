#!/usr/bin/env bash
# Cross-builds for Debian ARM and runs tests under qemu's user-mode
# emulator (scripts/install-cross-deps.sh installs both).
#   scripts/cross-test.sh arm64          the suite less its slowest GL programs,
#                                        and a short session on softpipe
#                                        compared byte for byte with the
#                                        build machine's
#   scripts/cross-test.sh armhf          the programs that need no GL, and the
#                                        scene's layout as a host sees it, on
#                                        softpipe
#   scripts/cross-test.sh arm64|armhf --all   every test program
# Of the host only its number parsing is cross-built (the program and its
# core need SDL2, FFmpeg and the picture libraries); the benchmarks are not.
set -euo pipefail
cd "$(dirname "$0")/.."

arch=${1:-}
all=${2:-}
case "$arch" in
  arm64) triple=aarch64-linux-gnu ;;
  armhf) triple=arm-linux-gnueabihf ;;
  *) echo "usage: $0 arm64|armhf [--all]" >&2; exit 2 ;;
esac
case "$all" in
  ""|--all) ;;
  *) echo "usage: $0 arm64|armhf [--all]" >&2; exit 2 ;;
esac

# Programs that need no GL context: the float arithmetic, the drop model,
# the fields, the frame clock, the engine's grid and registry shell, the
# log, and the host's whole numbers (--seed and its 32-bit range).
no_gl=(animation_manager_test drop_list_test drop_update_test fields_test
       kivcommon_grid_test kivcommon_scene_component_test platform_log_test
       touch_strokes_test whole_number_test)
# The scene as a host sees it: its layout, slots and exported symbols.
layout=(scene_slots_test scene_test)
# Minutes each under emulation, and they check pictures within tolerances
# rather than exact values, or (the advect regions, a step back's replay) one
# run against another on the same machine: left to the native runs. The lost
# context's programs (15 to 50 s a test emulated) hold GL bookkeeping that no
# CPU changes; the scene's whole life through the plug-in stays in.
slow_gl=(watercolor_look_test watercolor_frames frame_setup_test frame_passes_test
         frame_resize_test frame_context_test frame_commands_test advect_region_test
         composite_test radial_brush_test advect_pass_test look_layer_test
         renderer_lifecycle_test shader_program_test paint_session_test
         paint_on_pictures_test painting_survival_test)

join() { local IFS='|'; echo "$*"; }

# The configure preset of the same name: the toolchain file for the triple,
# and of the host only its number parsing.
build=build-$arch
ctest_args=(--output-on-failure --timeout 600 -j"$(nproc)")
targets=()
if [ -z "$all" ]; then
  if [ "$arch" = arm64 ]; then
    ctest_args+=(-LE "^($(join "${slow_gl[@]}"))\$")
  else
    targets=("${no_gl[@]}" "${layout[@]}")
    ctest_args+=(-L "^($(join "${targets[@]}"))\$")
  fi
fi
# llvmpipe draws wrong pixels under qemu-arm; softpipe draws them right.
if [ "$arch" = armhf ]; then export GALLIUM_DRIVER=softpipe; fi

cmake --preset "$arch" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"
else
  cmake --build "$build" -j"$(nproc)"
fi

# The float rule in the machine code: on aarch64 a contracted a * b + c shows
# as one fused instruction (fmadd, fmsub, fnmadd, fnmsub, or fmla and fmls on
# vectors); there must be none in the plug-in and the engine. (armhf's VFPv3
# has no fused instructions to use.)
if [ "$arch" = arm64 ]; then
  for library in "$build"/libtilmoWaterColor.so "$build"/libtilmoKivCommon.so; do
    fused=$($triple-objdump -d "$library" | grep -cE '\sf(n)?m(add|sub|la|ls)\s' || true)
    echo "$(basename "$library"): $fused fused multiply-add instructions"
    [ "$fused" -eq 0 ] || { echo "error: $library contracts float expressions" >&2; exit 1; }
  done
fi

ctest --test-dir "$build" "${ctest_args[@]}"

# The plug-in's arithmetic is exact on every CPU, so on one GL
# implementation a session paints the same bytes here as on the build
# machine. softpipe, not llvmpipe: llvmpipe's rasterizer draws differently
# under emulation. A contracted a * b + c in the plug-in shows here too.
if [ "$arch" = arm64 ]; then
  native=build-cross-reference
  # The cross builds' settings on the build machine's own compiler.
  cmake --preset cross-reference >/dev/null
  cmake --build "$native" -j"$(nproc)" --target watercolor_session_bytes >/dev/null
  export EGL_PLATFORM=surfaceless GALLIUM_DRIVER=softpipe
  "$native/tests/tools/watercolor_session_bytes" "$native/session.bytes"
  qemu-aarch64-static "$build/tests/tools/watercolor_session_bytes" "$build/session.bytes"
  cmp "$native/session.bytes" "$build/session.bytes" ||
    { echo "error: the session on softpipe paints other bytes on $arch than on $(uname -m)" >&2; exit 1; }
  echo "session on softpipe: the same bytes on $arch and $(uname -m)"
fi
