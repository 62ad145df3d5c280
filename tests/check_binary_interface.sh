#!/usr/bin/env bash
# Usage: check_binary_interface.sh PLUGIN TOOL [OBJDUMP]
# TOOL is objdump for a Windows DLL and nm for a Linux shared library, which also takes objdump.
set -euo pipefail
plugin=$1
tool=$2
objdump=${3:-objdump}
fail=0

# Loading the library runs none of our code: every table is static data. What runs at load is
# the toolchain's own: GCC's frame registration (frame_dummy, register_frame_ctor), in the DLL
# the emergency exception pool of the libstdc++ linked in, and in a sanitizer build each file's
# registration with the sanitizers (at GCC's reserved priority 99).
toolchain_initializers=" frame_dummy register_frame_ctor _GLOBAL__sub_I__ZN9__gnu_cxx9__freeresEv "
sanitizer_initializer="_sub_I_00099_*"

# Reads "ADDRESS NAME" lines of the library's symbols on stdin; for each address given, prints
# the names there, or the address alone where no symbol names it.
names_at() {
  awk -v wanted="$*" 'BEGIN { n = split(wanted, w, " "); for (i = 1; i <= n; i++) want[w[i]] = 1 }
    { a = tolower($1); sub(/^0x/, "", a); sub(/^0*/, "", a); name = $2 }
    # A section named for its one function stands for it: .text.startup._GLOBAL__sub_I_...
    name ~ /^\./ { if (name !~ /\._GLOBAL__/) next; sub(/^.*\._GLOBAL__/, "_GLOBAL__", name) }
    (a in want) && !((a, name) in seen) { seen[a, name] = 1; names[a] = names[a] " " name }
    END { for (i = 1; i <= n; i++) print (w[i] in names) ? substr(names[w[i]], 2) : "0x" w[i] }'
}

# Each initializer given as "names..." lines on stdin that is not the toolchain's, reported.
check_initializers() {
  local names name ours
  while read -r names; do
    ours=1
    for name in $names; do
      [[ $toolchain_initializers == *" $name "* || $name == $sanitizer_initializer ]] && ours=0
    done
    if [ $ours -eq 1 ]; then
      echo "code that runs when the library loads: $names"
      echo "  an object of ours initialized by code: give it a constant initializer (in a table," \
           "casts written in place and lists by ListOf); if it is the toolchain's, name it above"
      fail=1
    fi
  done
}

# The 4-byte little-endian word at address 0xOFFSET of .init_array, in hex.
init_array_word() {
  "$objdump" -s -j .init_array --start-address=$((0x$1)) --stop-address=$((0x$1 + 4)) "$plugin" |
    awk '/^ [0-9a-f]+ [0-9a-f]+ / && length($2) == 8 {w = $2; print substr(w, 7, 2) substr(w, 5, 2) substr(w, 3, 2) substr(w, 1, 2); exit}'
}

case "$plugin" in
  *.dll)
    dump=$("$tool" -p "$plugin")
    imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | sort -u)
    while read -r dll; do
      case "${dll,,}" in
        kernel32.dll | msvcrt.dll | shell32.dll | ole32.dll | user32.dll | advapi32.dll) ;;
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
    # The constructor list, __CTOR_LIST__: a word of all ones, one address an initializer, zero.
    # Symbols are offsets into their section, .text here.
    text=$("$tool" -h "$plugin" | awk '$2 == ".text" {print $4}')
    symbols=$("$tool" -t "$plugin" | awk '/\(sec  1\)/ {print $(NF-1), $NF}')
    list=$(awk '$2 == "__CTOR_LIST__" {print $1}' <<<"$symbols")
    words=$("$tool" -s -j .text --start-address=$((0x$text + list + 8)) \
              --stop-address=$((0x$text + list + 8 * 64)) "$plugin" |
            awk '/^ [0-9a-f]+ / {for (i = 2; i <= 5 && $i ~ /^[0-9a-f]+$/; i++) printf "%s", $i}')
    entries=()
    for ((at = 0; at + 16 <= ${#words}; at += 16)); do
      entry=""
      for ((b = at + 14; b >= at; b -= 2)); do entry+=${words:b:2}; done
      (( 0x$entry == 0 )) && break
      entries+=("$(printf '%x' $((0x$entry - 0x$text)))")
    done
    if [ ${#entries[@]} -gt 0 ]; then
      check_initializers < <(names_at "${entries[@]}" <<<"$symbols")
    fi
    # The export table lists "[Ordinal/Name Pointer] Table" rows as "[ n] name".
    exports=$(awk '/Ordinal\/Name Pointer/ {on=1; next} on && /^[ \t]*\[/ {print $NF} on && /^[ \t]*$/ {on=0}' <<<"$dump")
    ;;
  *)
    exports=$("$tool" -D --defined-only "$plugin" | awk '{print $NF}')
    imports=""
    # Each .init_array entry is a relocation of its word: to an address, or to a symbol.
    read -r start size < <("$objdump" -h "$plugin" | awk '$2 == ".init_array" {print $4, $3}') || true
    entries=()
    # On ARM a Thumb function's address has bit 0 set, which its symbol's value lacks.
    thumb_bit=0
    [[ $("$objdump" -f "$plugin") == *"architecture: arm"* ]] && thumb_bit=1
    if [ -n "${start:-}" ]; then
      while read -r offset value; do
        if (( 0x$offset >= 0x$start && 0x$offset < 0x$start + 0x$size )); then
          # A 32-bit target's relocation keeps its addend in the word itself (REL, not RELA).
          [ "$value" = "*ABS*" ] && value=$(init_array_word "$offset")
          value=${value#\*ABS\*+0x}
          value=${value%%+*}
          entries+=("$(printf '%x' $((0x$value & ~thumb_bit)))")
        fi
      done < <("$objdump" -R "$plugin" | awk '$1 ~ /^[0-9a-f]+$/ {print $1, $3}')
    fi
    if [ ${#entries[@]} -gt 0 ]; then
      check_initializers < <("$tool" --defined-only "$plugin" | awk '{print $1, $NF}' |
                             names_at "${entries[@]}")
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
