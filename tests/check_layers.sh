#!/usr/bin/env bash
# Usage: check_layers.sh SOURCE_DIR
# No include in plugin/ runs from a floor to one above it, and the simulated host includes
# nothing of the plug-in but plugin/abi/. The floors share one include root, so the build alone
# would let either pass.
set -euo pipefail
cd "$1"
mapfile -t sources < <(find plugin host -name '*.cpp' -o -name '*.h' | LC_ALL=C sort)
awk '
BEGIN {
  # Bottom up; folders on one floor may include each other.
  split("abi platform services text diagnostics registration api entry", folders, " ")
  split("0 1 2 3 3 4 5 6", levels, " ")
  for (i in folders) floor[folders[i]] = levels[i] + 0
}
FNR == 1 {
  split(FILENAME, part, "/")
  side = part[1]
  folder = part[2]
  if (side == "plugin" && !(folder in floor)) {
    printf "%s lies in no floor of the plug-in\n", FILENAME
    bad = 1
  }
}
/^[ \t]*#[ \t]*include[ \t]*"/ {
  included = $0
  sub(/^[^"]*"/, "", included)
  sub(/".*$/, "", included)
  slash = index(included, "/")
  target = slash > 0 ? substr(included, 1, slash - 1) : ""
  where = FILENAME ":" FNR
  if (side == "host") {
    if (target != "" && target != "abi") {
      printf "%s includes \"%s\": the host includes only plugin/abi/ of the plug-in\n", where,
             included
      bad = 1
    }
  } else if (folder in floor) {
    if (target == "") target = folder
    if (!(target in floor)) {
      printf "%s includes \"%s\", which lies in no floor of the plug-in\n", where, included
      bad = 1
    } else if (floor[target] > floor[folder]) {
      printf "%s includes \"%s\": %s/ stands below %s/\n", where, included, folder, target
      bad = 1
    }
  }
}
END { exit bad }
' "${sources[@]}"
echo "layers: no include runs upward"
