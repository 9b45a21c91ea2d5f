#!/usr/bin/env bash
# Builds the web page (the plug-in and its engine as WebAssembly on WebGL)
# into a folder that any static web server can serve.
#   scripts/build-web.sh [SITE_DIR]      default: web-site/
# Environment: WEB_BUILD_DIR, the CMake build folder (default build-web/);
# WEB_WERROR=1 treats compiler warnings as errors, as the tests do.
set -euo pipefail
cd "$(dirname "$0")/.."

site=${1:-web-site}
build=${WEB_BUILD_DIR:-build-web}

if ! command -v emcmake >/dev/null; then
  echo "error: emcmake not found; scripts/install-deps.sh installs Emscripten" >&2
  exit 1
fi
# Debian's Emscripten runs its JavaScript tools with the machine's Node,
# which does not look in Debian's own module folder.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

emcmake cmake --preset web -B "$build" \
  -DWATERCOLOR_WERROR="$([ "${WEB_WERROR:-0}" = 1 ] && echo ON || echo OFF)" >/dev/null
cmake --build "$build" -j"$(nproc)"

mkdir -p "$site"
for file in index.html page.js page.css watercolor.js watercolor.wasm; do
  cp "$build/site/$file" "$site/$file.tmp"
  mv "$site/$file.tmp" "$site/$file"
done
bytes=$(cat "$site"/{index.html,page.js,page.css,watercolor.js,watercolor.wasm} | gzip -9 | wc -c)
echo "site: $site ($((bytes / 1024)) KB gzipped)"
