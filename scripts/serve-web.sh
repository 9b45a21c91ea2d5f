#!/usr/bin/env bash
# Serves the built web page on this machine only.
#   scripts/serve-web.sh [SITE_DIR] [PORT]   defaults: web-site/, 8080
set -euo pipefail
cd "$(dirname "$0")/.."
site=${1:-web-site}
if [ ! -f "$site/index.html" ]; then
  echo "error: no page in $site; build it with scripts/build-web.sh $site" >&2
  exit 1
fi
exec node web/tools/serve.mjs "$site" "${2:-8080}"
