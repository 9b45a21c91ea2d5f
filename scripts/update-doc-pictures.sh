#!/usr/bin/env bash
# Renders the pictures the documentation shows (host/doc/pictures.txt names
# them and their render options) with a Release build of the host program
# and puts them in host/doc/.
#   scripts/update-doc-pictures.sh
set -euo pipefail
cd "$(dirname "$0")/.."

build=build-release
cmake --preset release >/dev/null
cmake --build "$build" -j"$(nproc)" --target watercolor-host >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
while read -r name options; do
  case "$name" in ""|"#"*) continue ;; esac
  # shellcheck disable=SC2086
  "$build/host/watercolor-host" render $options --no-animation --quiet --out "$work/$name.d" >/dev/null
  mv "$work/$name.d/final.png" "host/doc/$name"
  echo "host/doc/$name"
done <host/doc/pictures.txt
