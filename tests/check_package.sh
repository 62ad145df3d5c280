#!/usr/bin/env bash
# Usage: check_package.sh PACKAGE BUILDS
# The package holds exactly the plug-in's folders and its deflated libraries, and each library
# taken out of it registers in the simulated host just as the one its build made (BUILDS/PRESET,
# the preset's build folder): a DLL under wine, a Linux library of this processor's family
# natively, one of another processor under the emulator its build found.
set -euo pipefail
package=$1
builds=$(realpath "$2")
# One line a part: its folder, the preset that built it, its library, and how its host runs here.
parts=(
  "Windows x86-64|win64|Qel.dll|wine"
  "Windows|win32|Qel.dll|wine"
  "Linux X86|linux-x86|libQel.so|native"
  "Linux x86-64|linux|libQel.so|native"
  "Linux ARM|linux-arm|libQel.so|emulator"
  "Linux arm64|linux-arm64|libQel.so|emulator"
)
# unzip and zipinfo take options from these.
unset UNZIP UNZIPOPT ZIPINFO ZIPINFOOPT

expected=$(for part in "${parts[@]}"; do
  IFS='|' read -r folder _ library _ <<<"$part"
  printf '%s\n' "Qel/Build Resources/$folder/" "Qel/Build Resources/$folder/$library"
done | { printf '%s\n' "Qel/" "Qel/Build Resources/"; LC_ALL=C sort; })
if ! entries=$(unzip -Z1 "$package") || [ "$entries" != "$expected" ]; then
  echo "$package holds other entries than the plug-in's:"
  diff <(echo "$expected") <(echo "$entries") || true
  exit 1
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
unzip -q "$package" -d "$scratch"
# registers_alike NAME BUILT FROM_PACKAGE INSPECT...: both libraries register the same.
registers_alike() {
  local name=$1 built_library=$2 packed_library=$3 built from_package
  shift 3
  built=$("$@" inspect "$built_library")
  if ! from_package=$("$@" inspect "$packed_library") || [ "$from_package" != "$built" ] ||
     ! grep -q '^class ' <<<"$from_package"; then
    echo "the $name part from $package registers otherwise than $built_library:"
    diff <(echo "$built") <(echo "$from_package") || true
    exit 1
  fi
}
# wine shows the Unix root as drive Z:.
windows_path() { local path=${1//\//\\}; echo "Z:$path"; }
for part in "${parts[@]}"; do
  IFS='|' read -r folder preset library runs <<<"$part"
  entry="Qel/Build Resources/$folder/$library"
  # zipinfo's short listing: permissions, version, system, size, type, method, date, time, name.
  method=$(zipinfo -s "$package" "$entry" | awk '{print $6}')
  if [[ $method != def* ]]; then
    echo "$entry is not deflated: $method"
    exit 1
  fi
  build=$builds/$preset
  case $runs in
    wine)
      registers_alike "$folder" "$build/$library" "$(windows_path "$scratch/$entry")" \
        "$build/wine-run" "$build/qelhost.exe" ;;
    native) registers_alike "$folder" "$build/$library" "$scratch/$entry" "$build/qelhost" ;;
    emulator)
      emulator=$(sed -n 's/^QEL_EMULATOR:FILEPATH=//p' "$build/CMakeCache.txt")
      if [ -z "$emulator" ]; then
        echo "$build names no emulator (QEL_EMULATOR): configure it with the tests, cmake --preset $preset"
        exit 1
      fi
      registers_alike "$folder" "$build/$library" "$scratch/$entry" "$emulator" "$build/qelhost" ;;
  esac
done
echo "package: $(wc -l <<<"$entries") entries as expected; each part registers as its build's library does"
