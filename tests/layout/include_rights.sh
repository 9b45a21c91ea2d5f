#!/usr/bin/env bash
# Holds every part of the tree to the folders it may include: each quoted
# include names a top folder ("engine/LMDraw.h" is engine/), and a part
# whose rule does not list that folder fails with the file and the line.
# Includes without a folder are the part's own files.
#   include_rights.sh SOURCE_DIR
set -euo pipefail
cd "$1"

# part folders | the folders its files may include
rules=(
  "scene init component drops fields | scene init component drops fields engine platform"
  "engine | engine"
  "kivcommon | engine kivcommon platform"
  "platform | platform"
  "hostkit | engine hostkit"
  "hostdriver | engine hostkit hostdriver kivcommon"
  "testkit | scene init component drops fields engine kivcommon platform hostkit hostdriver testkit"
  "host | host hostkit hostdriver"
  "web | engine hostkit hostdriver testkit"
  "bench | support scene init component drops fields engine kivcommon platform hostkit hostdriver testkit"
  "fuzz | fuzz host fields engine kivcommon platform hostkit hostdriver"
)

status=0
for rule in "${rules[@]}"; do
  folders=${rule%%|*}
  allowed=" ${rule#*|} "
  # shellcheck disable=SC2086
  while IFS=: read -r file line text; do
    top=$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"/]+)\/.*/\1/' <<<"$text")
    if [[ "$allowed" != *" $top "* ]]; then
      echo "$file:$line: includes $top/, which is not among what $(echo $folders) may include: $(echo $allowed)" >&2
      status=1
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' $folders \
             --include='*.h' --include='*.cpp' --exclude-dir=tests || true)
done
[ $status -eq 0 ] && echo "every part includes only what it may"
exit $status
