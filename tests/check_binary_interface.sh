#!/usr/bin/env bash
# Usage: check_binary_interface.sh PLUGIN TOOL
# TOOL is objdump for a Windows DLL and nm for a Linux shared library.
set -euo pipefail
plugin=$1
tool=$2
fail=0

case "$plugin" in
  *.dll)
    dump=$("$tool" -p "$plugin")
    imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | sort -u)
    while read -r dll; do
      case "${dll,,}" in
        kernel32.dll | msvcrt.dll | shell32.dll | user32.dll | advapi32.dll) ;;
        *) echo "imports a non-system DLL: $dll"; fail=1 ;;
      esac
    done <<<"$imports"
    # The AVX2 and AVX-512 kernels spill 256- and 512-bit registers to a stack aligned to 16
    # bytes only: an aligned move of one would fault there.
    aligned=$("$tool" -d "$plugin" | grep -E $'\tvmov(dqa|aps|apd|ntdq)[0-9]* .*(%[yz]mm.*\\(|\\(.*%[yz]mm)' || true)
    if [ -n "$aligned" ]; then
      echo "aligned 256- or 512-bit moves:"
      echo "$aligned"
      fail=1
    fi
    # The export table lists "[Ordinal/Name Pointer] Table" rows as "[ n] name".
    exports=$(awk '/Ordinal\/Name Pointer/ {on=1; next} on && /^[ \t]*\[/ {print $NF} on && /^[ \t]*$/ {on=0}' <<<"$dump")
    ;;
  *)
    exports=$("$tool" -D --defined-only "$plugin" | awk '{print $NF}')
    imports=""
    # Loading the library runs none of its code: every table is static data.
    initializers=$("$tool" "$plugin" | grep '_GLOBAL__sub_I_' || true)
    if [ -n "$initializers" ]; then
      echo "code that runs at load:"
      echo "$initializers"
      fail=1
    fi
    ;;
esac

if [ "$exports" != "REALPluginMain" ]; then
  echo "exports must be exactly REALPluginMain, found:"
  echo "$exports"
  fail=1
fi
[ -n "$imports" ] && echo "imports:" $imports
[ $fail -eq 0 ] && echo "exports: $exports"
exit $fail
