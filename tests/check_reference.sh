#!/usr/bin/env bash
# Usage: check_reference.sh QELHOST PLUGIN REFERENCE
# The reference documents exactly what the plug-in registers, on a host that takes modules
# and on hosts that do not: every declaration, verbatim, under the class or module it
# belongs to, and nothing the plug-in does not register.
#
# In REFERENCE the declarations are the backticked spans in table columns whose header
# begins with "Declaration". They belong to the member owner named in backticks in that
# header, or else in the nearest heading above; with no name in either they are global
# methods.
set -euo pipefail
export LC_ALL=C  # sort and comm must order alike
qelhost=$1
plugin=$2
reference=$3

# Each registration as "OWNER<tab>DECLARATION"; global methods have no owner.
registered() {
  "$qelhost" inspect "$plugin" --host-version "$1" | tr -d '\r' | awk '
    function declaration(line, kind) {
      sub("^ *" kind " ", "", line)
      sub(/, (flags 0x[0-9a-f]+|HOST WORDS NOT ZERO).*$/, "", line)
      return line
    }
    /^class extension / { owner = substr($0, 17); next }
    /^class / { owner = substr($0, 7); next }
    /^module / { owner = substr($0, 8); next }
    /^global method / { print "\t" declaration($0, "global method"); next }
    /^  (shared )?(property|method) / { kind = $1 == "shared" ? $1 " " $2 : $1
                                         print owner "\t" declaration($0, kind); next }
    /^  event / { print owner "\t" declaration($0, "event") }'
}

documented() {
  awk '
    function first_code(text) {
      return match(text, /`[^`]+`/) ? substr(text, RSTART + 1, RLENGTH - 2) : ""
    }
    function trim(text) { gsub(/^[ \t]+|[ \t]+$/, "", text); return text }
    /^#/ { heading_owner = first_code($0); in_table = 0; next }
    !/^\|/ { in_table = 0; next }
    !in_table {  # a header row
      in_table = 1
      delete column_owner
      n = split($0, cells, "|")
      for (i = 2; i < n; ++i) {
        cell = trim(cells[i])
        if (cell ~ /^Declaration/) {
          named = first_code(cell)
          column_owner[i] = named != "" ? named : heading_owner
        }
      }
      next
    }
    /^\|[ :|-]+$/ { next }
    {
      n = split($0, cells, "|")
      for (i in column_owner) {
        rest = cells[i]
        while (match(rest, /`[^`]+`/)) {
          print column_owner[i] "\t" substr(rest, RSTART + 1, RLENGTH - 2)
          rest = substr(rest, RSTART + RLENGTH)
        }
      }
    }' "$reference"
}

registered_file=$(mktemp)
documented_file=$(mktemp)
trap 'rm -f "$registered_file" "$documented_file"' EXIT

# 2019r1 (2019.01) takes modules; 2012.0 and 3000.0 take a class extension and single global methods.
for version in 2019r1 2012.0 3000.0; do
  registered "$version" >>"$registered_file" || {
    echo "qelhost inspect failed for host version $version"
    exit 1
  }
done
sort -u -o "$registered_file" "$registered_file"
documented | sort -u >"$documented_file"

show() {
  while IFS=$'\t' read -r owner declaration; do
    echo "  ${owner:-global method}: \`$declaration\`"
  done
}

fail=0
missing=$(comm -23 "$registered_file" "$documented_file")
if [ -n "$missing" ]; then
  echo "registered but missing from $reference:"
  show <<<"$missing"
  fail=1
fi
unknown=$(comm -13 "$registered_file" "$documented_file")
if [ -n "$unknown" ]; then
  echo "in $reference but not registered on any host version:"
  show <<<"$unknown"
  fail=1
fi
[ $fail -eq 0 ] && echo "reference: all $(wc -l <"$registered_file") declarations documented, none extra"
exit $fail
