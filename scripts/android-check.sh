#!/usr/bin/env bash
# Compile-only check of the plug-in and the engine stand-in for Android's two
# ABIs, without an NDK: Clang with the NDK's target triples, the platform's
# own headers from Debian (android-liblog-dev for <android/log.h>,
# android-platform-frameworks-native-headers for <android/input.h>), and the
# GNU cross C++ and C headers in place of the NDK's sysroot
# (scripts/install-cross-deps.sh installs them all). It catches what an Android build alone sees: code under
# __ANDROID__, the platform's log header, and 32-bit ARM on armv7a.
#   scripts/android-check.sh [API_LEVEL]     (default 24)
set -euo pipefail
cd "$(dirname "$0")/.."

api=${1:-24}
cxx=${CXX_FOR_ANDROID_CHECK:-clang++}
sources=(scene/*.cpp init/*.cpp component/*.cpp drops/*.cpp fields/*.cpp
         kivcommon/*.cpp kivcommon/render/*.cpp kivcommon/render/*/*.cpp)

# Only the GL and Android headers of /usr/include, none of the build
# machine's own C library.
headers=$(mktemp -d)
trap 'rm -rf "$headers"' EXIT
for dir in EGL GLES2 KHR; do ln -s "/usr/include/$dir" "$headers/$dir"; done
ln -s /usr/include/android/android "$headers/android"
# Android's armv7a ABI passes floats in integer registers (softfp), so glibc's
# armhf headers ask for the soft-float list of unimplemented functions; the
# list only names stubs, and the hard-float one serves.
mkdir "$headers/gnu"
echo '#include <gnu/stubs-hard.h>' >"$headers/gnu/stubs-soft.h"

resource=$("$cxx" -print-resource-dir)
status=0
# The NDK's triple, then the Debian cross headers that stand in for its
# sysroot.
for abi in "aarch64-linux-android$api aarch64-linux-gnu" \
           "armv7a-linux-androideabi$api arm-linux-gnueabihf"; do
  read -r target gnu <<<"$abi"
  root=/usr/$gnu/include
  flags=(--target="$target" -std=c++17 -fsyntax-only -Wall -Wextra -Werror -ffp-contract=off
         -D__ANDROID__ -nostdinc -nostdinc++
         -isystem "$root/c++/12" -isystem "$root/c++/12/$gnu" -isystem "$root/c++/12/backward"
         -isystem "$resource/include" -isystem "$root" -isystem "$headers" -I.)
  failed=0
  for source in "${sources[@]}"; do
    "$cxx" "${flags[@]}" "$source" || failed=$((failed + 1))
  done
  echo "android-check $target: ${#sources[@]} files, $failed failed"
  [ "$failed" -eq 0 ] || status=1
done
[ $status -eq 0 ] || exit $status

# The project's Android configuration (ANDROID set, as the NDK's toolchain
# file sets it), built with the GNU arm64 cross compiler against Debian's
# arm64 liblog and Mesa: both libraries must link with no undefined symbol,
# and nothing else may be built.
build=build-android-check
rm -rf "$build"
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/aarch64-linux-gnu.cmake -DANDROID=ON \
  -DWATERCOLOR_WERROR=ON "-DCMAKE_CXX_FLAGS=-D__ANDROID__ -isystem /usr/include/android" \
  -DCMAKE_SHARED_LINKER_FLAGS=-L/usr/lib/aarch64-linux-gnu/android >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null
built=$(cd "$build" && find . -maxdepth 3 -type f \( -name '*.so' -o -name '*.a' -o -perm -u+x \) \
        ! -path './CMakeFiles/*' | sort | tr '\n' ' ')
needed=$(aarch64-linux-gnu-readelf -d "$build"/libtilmoKivCommon.so "$build"/libtilmoWaterColor.so |
         sed -n 's/.*NEEDED.*\[\(lib[A-Za-z0-9]*\).*/\1/p' | sort -u | tr '\n' ' ')
echo "android-check configuration: built $built; needs $needed"
[ "$built" = "./libtilmoKivCommon.so ./libtilmoWaterColor.so " ] || { echo "error: the Android build makes more than the two libraries" >&2; exit 1; }
for lib in libEGL libGLESv2 liblog; do
  [[ " $needed" == *" $lib "* ]] || { echo "error: the Android build does not link $lib" >&2; exit 1; }
done
