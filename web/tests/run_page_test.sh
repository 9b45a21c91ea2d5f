#!/usr/bin/env bash
# Builds the web page with Emscripten and checks it in headless Chromium.
#   run_page_test.sh WORK_DIR [DESKTOP_HOST]
# WORK_DIR takes the Emscripten build, the site and the screenshots; the
# desktop host, when given, renders the background the page must show.
# Without Emscripten or Chromium the test fails: it never passes unrun.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
work=$1
host=${2:-}

for tool in emcmake node; do
  if ! command -v "$tool" >/dev/null; then
    echo "error: $tool not found; scripts/install-deps.sh installs what the web test needs" >&2
    exit 1
  fi
done

mkdir -p "$work"
WEB_WERROR=1 WEB_BUILD_DIR="$work/build-web" "$root/scripts/build-web.sh" "$work/site" | tail -n 1
args=(--site "$work/site" --shots "$work/shots")
[ -n "$host" ] && args+=(--reference-host "$host")
exec node "$here/page_test.mjs" "${args[@]}"
