#!/usr/bin/env bash
# Installs the build to a fresh prefix, moves the tree elsewhere, and then
# uses it as an embedder would: the host program runs from it, the example
# host builds against it through the CMake package and through pkg-config,
# and its pictures show paint where it tapped and the bare background far
# from it. The version that --version, the package, the pkg-config file and
# the README give must be one.
#   install_round_trip.sh BUILD_DIR SOURCE_DIR PICTURE_PROBE VERSION CXX
set -euo pipefail
build=$1 source=$2 probe=$3 version=$4 cxx=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/installed" >/dev/null
mv "$work/installed" "$work/moved"
prefix=$work/moved
export PKG_CONFIG_PATH=$prefix/lib/pkgconfig

# Nothing in the tree points back at the source or the build.
if grep -rlF -e "$source" -e "$build" "$prefix/lib/cmake" "$prefix/lib/pkgconfig" "$prefix/include"; then
  fail "the installed package names the source or build tree"
fi
for binary in "$prefix"/bin/* "$prefix"/lib/*.so; do
  readelf -d "$binary" | grep -E 'R(UN)?PATH' | grep -qF '$ORIGIN' || fail "$binary has no \$ORIGIN search path"
  if readelf -d "$binary" | grep -qF -e "$build" -e "$source"; then fail "$binary searches the build tree"; fi
done
"$source/tests/binaries/library_search_paths.sh" "$prefix" >/dev/null || fail "an installed binary searches the working folder"

[ "$("$prefix/bin/watercolor-host" --version)" = "watercolor-host $version" ] || fail "--version is not $version"
[ "$(pkg-config --modversion tilmowatercolor)" = "$version" ] || fail "the pkg-config file is not $version"
grep -qF "set(PACKAGE_VERSION \"$version\")" "$prefix/lib/cmake/TilmoWaterColor/TilmoWaterColorConfigVersion.cmake" ||
  fail "the CMake package is not $version"
grep -qF "version $version" "$source/README.md" || fail "the README does not give version $version"

# The moved host program finds the engine library and the plug-in; a
# session without gestures leaves the bare background to compare with.
printf 'size 320x240\n' >"$work/nothing.txt"
"$prefix/bin/watercolor-host" render --gestures "$work/nothing.txt" --frames 4 \
  --out "$work/bare" >/dev/null || fail "the installed host program does not run"

# The example from a copy, so that no file of the source tree is at hand.
cp -r "$source/examples" "$work/examples"
cmake -S "$work/examples" -B "$work/example-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/example-build" >/dev/null
"$work/example-build/paint_once" "$work/tap.png" || fail "the example host failed"

# The same through pkg-config, with a resize and a lost context.
"$cxx" -std=c++17 -O1 -o "$work/paint_once_pc" "$work/examples/paint_once.cpp" \
  -DWATERCOLOR_PLUGIN="\"$(pkg-config --variable=plugin tilmowatercolor)\"" \
  $(pkg-config --cflags --libs tilmowatercolor) -lpng -ldl
"$work/paint_once_pc" "$work/disrupted.png" --disrupt || fail "the example host failed with --disrupt"

# paint PICTURE W H: paint at the centre, where the tap was, and none in the
# corners.
paint() {
  local picture=$1 w=$2 h=$3 bare=$4 centre corner
  [ "$("$probe" size "$picture")" = "${w}x${h}" ] || fail "$picture is not ${w}x${h}"
  centre=$("$probe" diff "$picture" "$bare" $((w / 2)) $((h / 2)) 12)
  awk -v d="$centre" 'BEGIN { exit !(d > 8) }' || fail "$picture: no paint at the tap (mean difference $centre)"
  echo "$picture: mean difference $centre at the tap"
  for xy in "6 6" "$((w - 7)) 6" "6 $((h - 7))" "$((w - 7)) $((h - 7))"; do
    corner=$("$probe" diff "$picture" "$bare" $xy 5)
    awk -v d="$corner" 'BEGIN { exit !(d < 3) }' || fail "$picture: paint in the corner at $xy (mean difference $corner)"
  done
}
paint "$work/tap.png" 320 240 "$work/bare/final.png"
printf 'size 240x320\n' >"$work/nothing.txt"
"$prefix/bin/watercolor-host" render --gestures "$work/nothing.txt" --frames 4 --out "$work/bare-tall" >/dev/null
paint "$work/disrupted.png" 240 320 "$work/bare-tall/final.png"
echo "installed, moved, built against and painted: version $version"
