#!/usr/bin/env bash
# The Android ABIs as far as this machine allows, without an NDK: Clang with
# the NDK's target triples, the NDK's C++ library (libc++, from Debian's
# libc++-14-dev headers), the platform's own headers from Debian
# (android-liblog-dev for <android/log.h>,
# android-platform-frameworks-native-headers for <android/input.h>), and the
# GNU cross C headers in place of bionic (scripts/install-cross-deps.sh
# installs them all). For arm64-v8a and armeabi-v7a it compiles, to object
# code:
#   - every source of the plug-in and the engine library, against libc++;
#   - a host: the example host and the installed kit's sources, against
#     libc++, so the kit's view of the scene holds there;
#   - the check of the plug-in's scene classes against that view, with
#     libc++ and with libstdc++ (the GNU cross C++ headers), so every data
#     model and C++ library that a build may meet has its pinned offsets
#     held.
# Then it builds the project's Android configuration and links it (below).
# It catches what an Android build alone sees: code under __ANDROID__, the
# platform's log header, libc++ in place of libstdc++, and 32-bit ARM with
# floats passed in integer registers on armv7a.
#   scripts/android-check.sh [API_LEVEL]     (default 24)
set -euo pipefail
cd "$(dirname "$0")/.."

api=${1:-24}
cxx=${CXX_FOR_ANDROID_CHECK:-clang++}
libcxx=/usr/lib/llvm-14/include/c++/v1
sources=(scene/*.cpp init/*.cpp component/*.cpp drops/*.cpp fields/*.cpp
         kivcommon/*.cpp kivcommon/render/*.cpp kivcommon/render/*/*.cpp)
# What a host compiles of the kit: the example and the installed kit's code.
host_sources=(examples/paint_once.cpp hostkit/GeneratedPictures.cpp hostkit/HeadlessEGL.cpp
              hostkit/Picture.cpp hostkit/Plugin.cpp)
layout_check=web/SceneLayoutCheck.cpp
[ -f "$libcxx/vector" ] || { echo "error: no libc++ headers in $libcxx (libc++-14-dev)" >&2; exit 1; }

# Only the GL, PNG and Android headers of /usr/include, none of the build
# machine's own C library.
headers=$(mktemp -d)
trap 'rm -rf "$headers"' EXIT
for dir in EGL GLES2 KHR libpng16; do ln -s "/usr/include/$dir" "$headers/$dir"; done
ln -s /usr/include/android/android "$headers/android"
# Android's armv7a ABI passes floats in integer registers (softfp), so glibc's
# armhf headers ask for the soft-float list of unimplemented functions; the
# list only names stubs, and the hard-float one serves.
mkdir "$headers/gnu"
echo '#include <gnu/stubs-hard.h>' >"$headers/gnu/stubs-soft.h"

resource=$("$cxx" -print-resource-dir)
status=0
# compile WHAT FLAGS... -- FILES...: each file to object code, four at a time;
# one line of the count.
compile() {
  local what=$1; shift
  local flags=()
  while [ "$1" != -- ]; do flags+=("$1"); shift; done
  shift
  local failed
  failed=$(printf '%s\0' "$@" |
           xargs -0 -n1 -P4 sh -c '"$0" "$@" -o /dev/null || echo failed' "$cxx" "${flags[@]}" -c |
           grep -c failed || true)
  echo "android-check $target $what: $# files, $failed failed"
  [ "$failed" -eq 0 ] || status=1
}
# The NDK's triple, then the Debian cross headers that stand in for bionic.
for abi in "aarch64-linux-android$api aarch64-linux-gnu" \
           "armv7a-linux-androideabi$api arm-linux-gnueabihf"; do
  read -r target gnu <<<"$abi"
  root=/usr/$gnu/include
  common=(--target="$target" -std=c++17 -O2 -fPIC -Wall -Wextra -Werror -ffp-contract=off
          -D__ANDROID__ -nostdinc -nostdinc++)
  c_headers=(-isystem "$resource/include" -isystem "$root" -isystem "$headers"
             -isystem "$headers/libpng16" -I.)
  with_libcxx=("${common[@]}" -isystem "$libcxx" "${c_headers[@]}")
  with_libstdcxx=("${common[@]}" -isystem "$root/c++/12" -isystem "$root/c++/12/$gnu"
                  -isystem "$root/c++/12/backward" "${c_headers[@]}")
  compile "libraries, libc++" "${with_libcxx[@]}" -- "${sources[@]}"
  compile "host and kit, libc++" "${with_libcxx[@]}" -- "${host_sources[@]}"
  compile "scene layout, libc++" "${with_libcxx[@]}" -- "$layout_check"
  compile "scene layout, libstdc++" "${with_libstdcxx[@]}" -- "$layout_check"
done
[ $status -eq 0 ] || exit $status

# The project's Android configuration (ANDROID set, as the NDK's toolchain
# file sets it), built with the NDK's compiler and linker, Clang and lld,
# for arm64 against Debian's arm64 glibc, libstdc++, liblog and Mesa (Debian's
# libc++ cannot be installed for arm64 beside the build machine's own): both
# libraries must link with no undefined symbol, lld must have linked them,
# and nothing else may be built.
build=build-android-check
rm -rf "$build"
cmake --preset android-check >/dev/null
cmake --build "$build" -j4 >/dev/null
built=$(cd "$build" && find . -maxdepth 3 -type f \( -name '*.so' -o -name '*.a' -o -perm -u+x \) \
        ! -path './CMakeFiles/*' | sort | tr '\n' ' ')
needed=$(aarch64-linux-gnu-readelf -d "$build"/libtilmoKivCommon.so "$build"/libtilmoWaterColor.so |
         sed -n 's/.*NEEDED.*\[\(lib[A-Za-z0-9]*\).*/\1/p' | sort -u | tr '\n' ' ')
echo "android-check configuration: built $built; needs $needed"
[ "$built" = "./libtilmoKivCommon.so ./libtilmoWaterColor.so " ] || { echo "error: the Android build makes more than the two libraries" >&2; exit 1; }
for lib in libEGL libGLESv2 liblog; do
  [[ " $needed" == *" $lib "* ]] || { echo "error: the Android build does not link $lib" >&2; exit 1; }
done
for library in "$build"/libtilmoKivCommon.so "$build"/libtilmoWaterColor.so; do
  aarch64-linux-gnu-readelf -p .comment "$library" | grep -qE "Linker: .*LLD" ||
    { echo "error: $library was not linked by lld" >&2; exit 1; }
done
