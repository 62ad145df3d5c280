#!/usr/bin/env bash
# Usage: check_style.sh SOURCE_DIR BUILD_DIR
# The sources are clang-format clean and clang-tidy has nothing to say about the plug-in.
set -euo pipefail
cd "$1"
build=$2
mapfile -t sources < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find plugin host tests -name '*.cpp' -o -name '*.h')
clang-format --dry-run --Werror "${sources[@]}"
mapfile -t plugin < <(printf '%s\n' "${sources[@]}" | grep '^plugin/.*\.cpp$' | grep -v '^plugin/platform/windows')
# clang-tidy reads the build's commands less GCC's tuning switches, which clang does not know.
commands=$(mktemp -d)
trap 'rm -rf "$commands"' EXIT
sed 's/ *[\]*"*-mtune-ctrl=[^ "]*[\]*"*//g' "$build/compile_commands.json" >"$commands/compile_commands.json"
# Every warning is an error (.clang-tidy), so a nonzero exit is a finding.
if ! report=$(printf '%s\n' "${plugin[@]}" |
              xargs -P "$(nproc)" -n 1 clang-tidy -p "$commands" --quiet 2>&1); then
  grep -v 'warnings generated' <<<"$report"
  exit 1
fi
echo "style: clean"
