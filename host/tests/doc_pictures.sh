#!/usr/bin/env bash
# Renders each picture that host/doc/pictures.txt names and compares it, pixel
# by pixel, with the one the documentation shows: a change to what the code
# paints must come with the pictures rendered anew.
#   doc_pictures.sh WATERCOLOR_HOST PICTURE_PROBE SOURCE_DIR
set -euo pipefail
host=$1
probe=$2
source=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

status=0
while read -r name options; do
  case "$name" in ""|"#"*) continue ;; esac
  # The options are words of the list, split as the shell splits them.
  # shellcheck disable=SC2086
  "$host" render $options --no-animation --quiet --out "$work/$name.d" >/dev/null
  shown="$source/host/doc/$name"
  if ! largest=$("$probe" largest "$work/$name.d/final.png" "$shown" 2>&1); then
    echo "FAIL: host/doc/$name is not what the code renders ($largest); scripts/update-doc-pictures.sh renders it anew" >&2
    status=1
  elif [ "$largest" != 0 ]; then
    echo "FAIL: host/doc/$name is not what the code renders (largest difference $largest); scripts/update-doc-pictures.sh renders it anew" >&2
    status=1
  else
    echo "host/doc/$name: what the code renders"
  fi
done <"$source/host/doc/pictures.txt"
exit $status
