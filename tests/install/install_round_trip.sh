#!/usr/bin/env bash
# Installs the build to a fresh prefix, moves the tree elsewhere, and then
# uses it as an embedder and a packager would: the host program runs from
# it and plays the sample gestures it ships, the example host builds from
# the shipped source through the CMake package and through pkg-config, its
# pictures show paint where it tapped and the bare background far from it,
# and both builds still run, to the same bytes, once the tree has moved a
# second time. A project that enables no language is told why the package
# cannot serve it. The version that --version, the package, the pkg-config
# file and the README give must be one.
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

# What a packager ships beside the libraries.
doc=$prefix/share/doc/tilmowatercolor
for file in README.md docs/embedding.md examples/CMakeLists.txt examples/paint_once.cpp; do
  [ -f "$doc/$file" ] || fail "$doc/$file is not installed"
done
gestures=("$doc"/examples/gestures/*.txt)
[ -f "${gestures[0]}" ] || fail "no sample gesture file is installed"
for file in "${gestures[@]}"; do
  "$prefix/bin/watercolor-host" render --gestures "$file" --size 160x120 --no-animation \
    --out "$work/sample" >/dev/null || fail "the installed host program does not play $file"
done

# No run path in what pkg-config hands its users: it would name this
# prefix, which may move again.
if pkg-config --libs tilmowatercolor | grep -q rpath; then
  fail "pkg-config gives a run path: $(pkg-config --libs tilmowatercolor)"
fi

# The example from the shipped copy, so that no file of the source tree is
# at hand. Neither build names the plug-in's file: each finds it beside the
# engine library the loader gave it.
cp -r "$doc/examples" "$work/examples"
cmake -S "$work/examples" -B "$work/example-build" -DCMAKE_PREFIX_PATH="$prefix" \
  -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$work/example-build" >/dev/null
cmake_host=$work/example-build/paint_once
pc_host=$work/paint_once_pc
"$cxx" -std=c++17 -O1 -o "$pc_host" "$work/examples/paint_once.cpp" \
  $(pkg-config --cflags --libs tilmowatercolor) -lpng
LD_LIBRARY_PATH=$prefix/lib "$cmake_host" "$work/tap.png" || fail "the example host failed"
# The example seeds rand() after making its scene, so a run in a later
# second, when time() seeds differently, paints the same bytes.
start=$(date +%s)
while [ "$(date +%s)" = "$start" ]; do sleep 0.1; done
LD_LIBRARY_PATH=$prefix/lib "$cmake_host" "$work/tap-again.png" || fail "the example host failed"
cmp -s "$work/tap.png" "$work/tap-again.png" || fail "two runs of the example host differ"
# The same through pkg-config, with a resize and a lost context.
LD_LIBRARY_PATH=$prefix/lib "$pc_host" "$work/disrupted.png" --disrupt ||
  fail "the example host failed with --disrupt"

# The tree moves again under its built users: found through the loader's
# search, each takes up the engine library and the plug-in from where they
# lie now and paints what it painted before.
mv "$prefix" "$work/moved-again"
prefix=$work/moved-again
LD_LIBRARY_PATH=$prefix/lib "$cmake_host" "$work/tap-moved.png" ||
  fail "the example host built through the CMake package fails once the tree moves again"
LD_LIBRARY_PATH=$prefix/lib "$pc_host" "$work/disrupted-moved.png" --disrupt ||
  fail "the example host built through pkg-config fails once the tree moves again"
cmp -s "$work/tap.png" "$work/tap-moved.png" || fail "the moved tree paints other bytes"
cmp -s "$work/disrupted.png" "$work/disrupted-moved.png" || fail "the moved tree paints other bytes"

# A project that enables no language learns why the package cannot serve it.
mkdir "$work/no-language"
printf 'cmake_minimum_required(VERSION 3.22)\nproject(none NONE)\nfind_package(TilmoWaterColor REQUIRED)\n' \
  >"$work/no-language/CMakeLists.txt"
if cmake -S "$work/no-language" -B "$work/no-language-build" -DCMAKE_PREFIX_PATH="$prefix" \
     >"$work/no-language.log" 2>&1; then
  fail "the package is found by a project that enables no language"
fi
grep -q "needs C or C++ enabled" "$work/no-language.log" ||
  fail "the package does not say why a project without a language cannot have it: $(cat "$work/no-language.log")"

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
echo "installed, moved, built against, painted and moved again: version $version"
