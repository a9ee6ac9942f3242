#!/usr/bin/env bash
# Checks that the source folders form layers: each file includes only from its own folder
# and the folders below it.
#
#   dsp  ->  core  ->  engine, effects  ->  controls  ->  editor  ->  plugin
#
# engine and effects sit side by side and never include each other (what both need belongs
# in dsp). platform/ stands apart: nothing in the layers includes it. Prints every offending
# line and exits 1 when there is one.
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"

rank () {
  case $1 in
    dsp) echo 0 ;;
    core) echo 1 ;;
    engine|effects) echo 2 ;;
    controls) echo 3 ;;
    editor) echo 4 ;;
    plugin) echo 5 ;;
    platform) echo 99 ;;
    *) echo -1 ;;
  esac
}

layers=(dsp core engine effects controls editor plugin)
failures=0
checked=0

for layer in "${layers[@]}"; do
  [ -d "$layer" ] || continue
  own=$(rank "$layer")
  while IFS= read -r -d '' file; do
    checked=$((checked + 1))
    lineNumber=0
    while IFS= read -r line; do
      lineNumber=$((lineNumber + 1))
      [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z]+)/ ]] || continue
      target=${BASH_REMATCH[1]}
      other=$(rank "$target")
      ((other < 0)) && continue # a folder of its own, such as a generated header's
      if [ "$target" != "$layer" ] && { ((other >= own)); }; then
        echo "$file:$lineNumber: $layer/ must not include $target/: $line"
        failures=$((failures + 1))
      fi
    done < "$file"
  done < <(find "$layer" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
done

if ((failures > 0)); then
  echo "layering: $failures include(s) reach a layer above their own" >&2
  exit 1
fi
echo "layering: $checked files in ${layers[*]}, every include within its layer or below"
