#!/usr/bin/env bash
# Checks that the functions of the product folders stay short: none runs longer than the
# limit below, from the line of its name to its closing brace (about a screen, so that a
# reader sees a function whole; longer work reads better as named steps). Universal Ctags
# finds the functions.
#
# tools/function-length-exceptions.txt lists the functions allowed to run longer, each with
# its length and the reason. A listed function may not grow past that length, and the list
# only shrinks: an entry whose function is gone, now fits or has become shorter than listed
# is reported too.
# Prints every offending function and exits 1 when there is one.
set -euo pipefail
root=${1:-"$(cd "$(dirname "$0")/.." && pwd)"}
cd "$root"

limit=60
exceptions=tools/function-length-exceptions.txt
folders=(dsp core engine effects controls editor plugin platform)

if ! ctags --version 2>/dev/null | grep -q "Universal Ctags"; then
  echo "function length: needs Universal Ctags (the universal-ctags package; tools/setup-debian.sh installs it)" >&2
  exit 1
fi

# One line per function definition: last line|first line|scope|name|file.
existing=()
for folder in "${folders[@]}"; do
  [ -d "$folder" ] && existing+=("$folder")
done
ctags -x --_xformat='%{end}|%n|%{scope}|%N|%F' --kinds-C++=f --fields=+ne \
      --languages=C++ --langmap=C++:+.h -R "${existing[@]}" |
awk -F'|' -v limit="$limit" -v exceptions="$exceptions" '
  BEGIN {
    while ((getline line < exceptions) > 0) {
      if (line ~ /^[ \t]*(#|$)/)
        continue
      n = split (line, field, /[ \t]+/)
      if (n < 4 || field[3] !~ /^[0-9]+$/) {
        print exceptions ": needs FILE FUNCTION LINES REASON: " line
        failures++
        continue
      }
      key = field[1] " " field[2]
      listed[key] = field[3] + 0
      numListed++
    }
  }
  # Lambdas count as part of the function around them.
  $4 ~ /^__anon/ || $1 == "" { next }
  {
    length_ = $1 - $2 + 1
    # The scope without the program namespace and unnamed namespaces.
    scope = ""
    count = split ($3, part, "::")
    for (i = 1; i <= count; ++i)
      if (part[i] != "zarvo" && part[i] !~ /^__anon/ && part[i] != "")
        scope = scope part[i] "::"
    name = scope $4
    key = $5 " " name
    checked++
    if (length_ > longest) {
      longest = length_
      longestName = $5 ":" $2 " " name
    }
    if (key in listed) {
      seen[key] = (seen[key] > length_ ? seen[key] : length_)
      if (length_ > listed[key]) {
        print $5 ":" $2 ": " name " runs " length_ " lines, longer than the " listed[key] " it is listed with"
        failures++
      }
      next
    }
    if (length_ > limit) {
      print $5 ":" $2 ": " name " runs " length_ " lines (at most " limit "): split it into named steps"
      failures++
    }
    else if (length_ > longestUnlisted) {
      longestUnlisted = length_
      longestUnlistedName = $5 ":" $2 " " name
    }
  }
  END {
    for (key in listed) {
      if (! (key in seen)) {
        print exceptions ": " key " is no function of the product folders now; take it off"
        failures++
      } else if (seen[key] <= limit) {
        print exceptions ": " key " runs " seen[key] " lines now, within the limit; take it off"
        failures++
      } else if (seen[key] < listed[key]) {
        print exceptions ": " key " runs " seen[key] " lines now, not the " listed[key] " it is listed with; list its own length"
        failures++
      }
    }
    if (failures > 0) {
      print "function length: " failures " function(s) too long or list entries to update" > "/dev/stderr"
      exit 1
    }
    printf "function length: %d functions, none over %d lines but the %d listed; the longest %s (%d lines), of the others %s (%d)\n", \
           checked, limit, numListed, longestName, longest, longestUnlistedName, longestUnlisted
  }'
