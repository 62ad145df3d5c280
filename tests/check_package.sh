#!/usr/bin/env bash
# Usage: check_package.sh PACKAGE WIN64_BUILD LINUX_BUILD LINUX_ARM64_BUILD
# The package holds exactly the plug-in's folders and its deflated libraries, and each library
# taken out of it registers in the simulated host just as the one its build made: the DLL under
# wine, the Linux library natively, the Linux arm64 library under the emulator its build found.
set -euo pipefail
package=$1
win64=$2
linux=$3
arm64=$4
dll="Qel/Build Resources/Windows x86-64/Qel.dll"
so="Qel/Build Resources/Linux x86-64/libQel.so"
arm64_so="Qel/Build Resources/Linux arm64/libQel.so"
emulator=$(sed -n 's/^QEL_EMULATOR:FILEPATH=//p' "$arm64/CMakeCache.txt")
emulator=${emulator:-qemu-aarch64-static}
# unzip and zipinfo take options from these.
unset UNZIP UNZIPOPT ZIPINFO ZIPINFOOPT

expected=$(printf '%s\n' "Qel/" "Qel/Build Resources/" "Qel/Build Resources/Linux arm64/" "$arm64_so" \
                         "Qel/Build Resources/Linux x86-64/" "$so" \
                         "Qel/Build Resources/Windows x86-64/" "$dll")
if ! entries=$(unzip -Z1 "$package") || [ "$entries" != "$expected" ]; then
  echo "$package holds other entries than the plug-in's:"
  diff <(echo "$expected") <(echo "$entries") || true
  exit 1
fi
# zipinfo's short listing: permissions, version, system, size, type, method, date, time, name.
for library in "$dll" "$so" "$arm64_so"; do
  method=$(zipinfo -s "$package" "$library" | awk '{print $6}')
  if [[ $method != def* ]]; then
    echo "$library is not deflated: $method"
    exit 1
  fi
done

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
    echo "the $name from $package registers otherwise than $built_library:"
    diff <(echo "$built") <(echo "$from_package") || true
    exit 1
  fi
}
# wine shows the Unix root as drive Z:.
registers_alike DLL "$win64/Qel.dll" "Z:${scratch//\//\\}\\${dll//\//\\}" \
  "$win64/wine-run" "$win64/qelhost.exe"
registers_alike "Linux library" "$linux/libQel.so" "$scratch/$so" "$linux/qelhost"
registers_alike "Linux arm64 library" "$arm64/libQel.so" "$scratch/$arm64_so" "$emulator" "$arm64/qelhost"
echo "package: $(wc -l <<<"$entries") entries as expected, its DLL registers under wine, its Linux library natively and its Linux arm64 library under $emulator"
