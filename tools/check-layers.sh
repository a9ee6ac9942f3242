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

# The tests of each layer (tests/<layer>/) keep to the same rule, through the shared helpers
# of tests/support/ too: a helper reaches every folder its includes reach. The tests listed in
# tools/layering-test-exceptions.txt still build the whole plug-in and are left out; the list
# only shrinks (a listed file that keeps to its layer is reported too).
exceptions=tools/layering-test-exceptions.txt
declare -A reachOf=()

# The layer folders a tests/support/ file reaches, directly or through other helpers.
supportReach () {
  local file=$1
  if [ -z "${reachOf[$file]+set}" ]; then
    reachOf[$file]="" # a cycle stops here
    local folders="" line target
    if [ -f "tests/$file" ]; then
      while IFS= read -r line; do
        [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z]+)/([^\"]+)\" ]] || continue
        target=${BASH_REMATCH[1]}
        if [ "$target" = support ]; then
          folders+=" $(supportReach "support/${BASH_REMATCH[2]}")"
        elif (($(rank "$target") >= 0)); then
          folders+=" $target"
        fi
      done < "tests/$file"
    fi
    reachOf[$file]=$(tr ' ' '\n' <<< "$folders" | sort -u | tr '\n' ' ')
  fi
  echo "${reachOf[$file]}"
}

# Whether a file of the layer may include from the folder.
mayInclude () {
  local layer=$1 target=$2 other
  other=$(rank "$target")
  ((other < 0)) || [ "$target" = "$layer" ] || ((other < $(rank "$layer")))
}

testsChecked=0
for layer in "${layers[@]}"; do
  [ -d "tests/$layer" ] || continue
  while IFS= read -r -d '' file; do
    listed=false
    [ -f "$exceptions" ] && grep -qxF "$file" "$exceptions" && listed=true
    testsChecked=$((testsChecked + 1))
    offending=()
    lineNumber=0
    while IFS= read -r line; do
      lineNumber=$((lineNumber + 1))
      [[ $line =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*\"([a-z]+)/([^\"]+)\" ]] || continue
      target=${BASH_REMATCH[1]}
      if [ "$target" = support ]; then
        for reached in $(supportReach "support/${BASH_REMATCH[2]}"); do
          mayInclude "$layer" "$reached" || offending+=("$file:$lineNumber: tests/$layer/ must not reach $reached/ (through support/${BASH_REMATCH[2]})")
        done
      else
        mayInclude "$layer" "$target" || offending+=("$file:$lineNumber: tests/$layer/ must not include $target/: $line")
      fi
    done < "$file"

    if $listed; then
      if ((${#offending[@]} == 0)); then
        echo "$file: keeps to its layer now; take it off $exceptions"
        failures=$((failures + 1))
      fi
    elif ((${#offending[@]} > 0)); then
      printf '%s\n' "${offending[@]}"
      failures=$((failures + ${#offending[@]}))
    fi
  done < <(find "tests/$layer" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
done

if ((failures > 0)); then
  echo "layering: $failures include(s) reach a layer above their own" >&2
  exit 1
fi
echo "layering: $checked files in ${layers[*]} and $testsChecked of their tests, every include within its layer or below"
