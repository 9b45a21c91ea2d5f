#!/usr/bin/env bash
# Fails if any ELF program or library under the given folders would look for
# libraries in the folder it is started from: a RUNPATH or RPATH with an
# empty element (the loader takes it for the current folder) or a relative
# one. Every element must be absolute or start with $ORIGIN.
#   library_search_paths.sh FOLDER...
set -uo pipefail

checked=0
bad=0
while IFS= read -r -d '' file; do
  # Only ELF files: the build tree also holds scripts and object files.
  [[ "$(head -c 4 "$file" 2>/dev/null | od -An -c | tr -d ' ')" == '177ELF' ]] || continue
  case "$file" in *.o|*.a) continue ;; esac
  checked=$((checked + 1))
  while IFS= read -r line; do
    # "... (RUNPATH)  Library runpath: [a:b]"
    [[ "$line" =~ \((RUNPATH|RPATH)\).*\[(.*)\] ]] || continue
    kind=${BASH_REMATCH[1]}
    value=${BASH_REMATCH[2]}
    if [[ ":$value:" == *::* ]]; then
      echo "$file: $kind '$value' has an empty element, which is the working folder" >&2
      bad=$((bad + 1))
      continue
    fi
    IFS=':' read -r -a elements <<<"$value"
    for element in "${elements[@]}"; do
      if [[ "$element" != /* && "$element" != '$ORIGIN'* ]]; then
        echo "$file: $kind '$value' has the relative element '$element'" >&2
        bad=$((bad + 1))
      fi
    done
  done < <(readelf -d "$file" 2>/dev/null)
done < <(find "$@" -type f -not -path '*/CMakeFiles/*' -print0)

if ((checked == 0)); then
  echo "no ELF file found under $*" >&2
  exit 1
fi
if ((bad > 0)); then exit 1; fi
echo "$checked ELF files, none searches the working folder"
