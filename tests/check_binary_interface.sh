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

# On 32-bit Windows, each function of ours that returns to the host popping its own arguments
# (stdcall's "ret $N"), as "name: instruction" lines: REALPluginMain and where it jumps, and every
# function whose address a relocated word of .data or .rdata holds, the definition records'
# members, accessors, constructors and destructors among them. The host uses the C convention,
# where the caller pops.
callee_pops() {
  local scratch base text
  scratch=$(mktemp -d)
  "$tool" -t "$plugin" >"$scratch/symbols"
  "$tool" -s -j .data -j .rdata "$plugin" >"$scratch/data"
  "$tool" -d --no-show-raw-insn "$plugin" >"$scratch/code"
  base=$(awk '$1 == "ImageBase" {print $2}' <<<"$dump")
  text=$("$tool" -h "$plugin" | awk '$2 == ".text" {print $4}')
  awk -v base="$base" -v text="$text" -v scratch="$scratch/" '
    function hex(s,   n, i) {
      s = tolower(s); sub(/^0x/, "", s); n = 0
      for (i = 1; i <= length(s); i++) n = n * 16 + index("0123456789abcdef", substr(s, i, 1)) - 1
      return n
    }
    FILENAME == scratch "symbols" {
      if ($0 ~ /\(sec +1\)/ && $0 ~ /\(ty +20\)/) name[hex(text) + hex($(NF - 1))] = $NF
      next
    }
    FILENAME == "-" {
      if ($1 == "Virtual" && $2 == "Address:") page = hex($3)
      else if ($1 == "reloc" && $NF == "HIGHLOW") relocated[hex(base) + page + hex($4)] = 1
      next
    }
    FILENAME == scratch "data" {
      if ($1 !~ /^[0-9a-f]+$/ || NF < 3) next
      at = hex($1)
      for (i = 2; i <= 5 && $i ~ /^[0-9a-f]+$/; i++)
        for (b = 1; b < length($i); b += 2) byte[at++] = hex(substr($i, b, 2))
      next
    }
    # The code twice: first the functions REALPluginMain jumps to, then every return.
    FNR == 1 {
      pass++
      if (pass == 1) {
        for (at in relocated) if ((at in byte) && ((at + 3) in byte)) {
          word = byte[at] + 256 * (byte[at + 1] + 256 * (byte[at + 2] + 256 * byte[at + 3]))
          if (word in name) called[word] = 1
        }
        for (at in name) if (name[at] == "_REALPluginMain") { called[at] = 1; entry = at }
      }
    }
    # Ours: in namespace qel, a local of a function there, or the export.
    /^[0-9a-f]+ <.*>:$/ {
      current = hex($1); label = substr($2, 2, length($2) - 3)
      ours = label ~ /^__ZZ?N3qel/ || label == "_REALPluginMain"
      next
    }
    pass == 1 && current == entry && /\tjmp +[0-9a-f]+ </ {
      split($0, part, /jmp +/); split(part[2], target, " "); called[hex(target[1])] = 1
    }
    pass == 2 && (current in called) && ours && /\tret +\$/ { sub(/^[ \t]*[0-9a-f]+:[ \t]*/, ""); print label ": " $0 }
  ' "$scratch/symbols" - "$scratch/data" "$scratch/code" "$scratch/code" <<<"$dump"
  rm -rf "$scratch"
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
    # A 32-bit DLL's words are 4 bytes, and its C symbols carry a leading underscore.
    if [[ $("$tool" -f "$plugin") == *"file format pei-i386"* ]]; then
      word=4 decoration=_ registers="[xyz]mm"
    else
      word=8 decoration="" registers="[yz]mm"
    fi
    # The AVX2 and AVX-512 kernels spill 256- and 512-bit registers to a stack aligned to 16
    # bytes only, and a 32-bit caller promises 4: an aligned move of one would fault there.
    aligned=$("$tool" -d "$plugin" |
              grep -E $'\tv?mov(dqa|aps|apd|ntdq)[0-9]* .*(%'"$registers"$'.*\\(|\\(.*%'"$registers"')' || true)
    if [ -n "$aligned" ]; then
      echo "aligned vector moves to or from memory:"
      echo "$aligned"
      fail=1
    fi
    # The constructor list, __CTOR_LIST__: a word of all ones, one address an initializer, zero.
    # Symbols are offsets into their section, .text here.
    text=$("$tool" -h "$plugin" | awk '$2 == ".text" {print $4}')
    symbols=$("$tool" -t "$plugin" |
              awk -v decoration="$decoration" '/\(sec  1\)/ {name = $NF; if (decoration != "") sub("^" decoration, "", name); print $(NF-1), name}')
    list=$(awk '$2 == "__CTOR_LIST__" {print $1; exit}' <<<"$symbols")
    words=$("$tool" -s -j .text --start-address=$((0x$text + list + word)) \
              --stop-address=$((0x$text + list + word * 64)) "$plugin" |
            awk '/^ [0-9a-f]+ / {for (i = 2; i <= 5 && $i ~ /^[0-9a-f]+$/; i++) printf "%s", $i}')
    entries=()
    for ((at = 0; at + 2 * word <= ${#words}; at += 2 * word)); do
      entry=""
      for ((b = at + 2 * word - 2; b >= at; b -= 2)); do entry+=${words:b:2}; done
      (( 0x$entry == 0 )) && break
      entries+=("$(printf '%x' $((0x$entry - 0x$text)))")
    done
    if [ ${#entries[@]} -gt 0 ]; then
      check_initializers < <(names_at "${entries[@]}" <<<"$symbols")
    fi
    if [ "$word" -eq 4 ]; then
      popping=$(callee_pops)
      if [ -n "$popping" ]; then
        echo "functions the host calls that pop their own arguments (the host's convention is C's, where the caller pops):"
        echo "$popping"
        fail=1
      fi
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
