#!/usr/bin/env bash
# Usage: check_package.sh PACKAGE WIN64_BUILD
# The package holds exactly the plug-in's folders and its deflated DLL, and the DLL taken out of it
# registers in the simulated host under wine just as the one WIN64_BUILD built.
set -euo pipefail
package=$1
build=$2
dll="Qel/Build Resources/Windows x86-64/Qel.dll"
# unzip and zipinfo take options from these.
unset UNZIP UNZIPOPT ZIPINFO ZIPINFOOPT

expected=$(printf '%s\n' "Qel/" "Qel/Build Resources/" "Qel/Build Resources/Windows x86-64/" "$dll")
if ! entries=$(unzip -Z1 "$package") || [ "$entries" != "$expected" ]; then
  echo "$package holds other entries than the plug-in's:"
  diff <(echo "$expected") <(echo "$entries") || true
  exit 1
fi
# zipinfo's short listing: permissions, version, system, size, type, method, date, time, name.
method=$(zipinfo -s "$package" "$dll" | awk '{print $6}')
if [[ $method != def* ]]; then
  echo "$dll is not deflated: $method"
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unzip -q "$package" -d "$scratch"
inspect() { "$build/wine-run" "$build/qelhost.exe" inspect "$1"; }
# wine shows the Unix root as drive Z:.
built=$(inspect "$build/Qel.dll")
if ! from_package=$(inspect "Z:${scratch//\//\\}\\${dll//\//\\}") || [ "$from_package" != "$built" ] ||
   ! grep -q '^class ' <<<"$from_package"; then
  echo "the DLL from $package registers otherwise than $build/Qel.dll:"
  diff <(echo "$built") <(echo "$from_package") || true
  exit 1
fi
echo "package: $(wc -l <<<"$entries") entries as expected, its DLL registers under wine"
