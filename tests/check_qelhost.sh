#!/usr/bin/env bash
# What qelhost tells a person: one line for each wrong invocation, with status 2; host versions
# in Xojo's spelling and as decimals; a library it cannot load named by the user's path, with
# the host that loads it; a crash while starting with its cause and the last service asked for.
# Usage: check_qelhost.sh BUILD [RUNNER]: BUILD holds qelhost and the plug-ins; RUNNER is the
# build's emulator: the Windows build's wine-run, through which BUILD's qelhost.exe and DLLs are
# checked, or qemu for a Linux build of another processor.
set -euo pipefail
build=$(realpath "$1")
runner=${2:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

if [ -f "$build/qelhost.exe" ]; then
  host=("$runner" "$build/qelhost.exe")
  # wine shows the Unix root as drive Z:.
  arg() { local path; path=$(realpath "$1"); echo "Z:${path//\//\\}"; }
  plugin=$(arg "$build/Qel.dll")
  trusting=$(arg "$build/foreign_plugin_trusting.dll")
  crash_cause="access violation"
else
  host=(${runner:+"$runner"} "$build/qelhost")
  arg() { realpath "$1"; }
  plugin=$build/libQel.so
  trusting=$build/foreign_plugin_trusting.so
  crash_cause="Segmentation fault"
  # Every copy of a library the host loads is made here, and none may stay.
  export TMPDIR=$scratch/tmp
  mkdir "$TMPDIR"
fi

built_for='qelhost is built for "Windows x86-64", "Windows", "Linux x86-64", "Linux arm64", "Linux X86" and "Linux ARM" alone'

# TEXT as an extended regular expression that matches it alone.
literal() { sed 's/[][\\.()*+?^$|{}]/\\&/g' <<<"$1"; }

# Library headers of other systems and machines, enough for a reader of formats and no more.
# pe FILE MACHINE FLAGS and elf FILE MACHINE [TYPE], each number as four hex digits; an ELF file
# is a shared object unless TYPE says otherwise.
pe() {
  { printf 'MZ'; head -c 58 /dev/zero; printf '\x40\0\0\0PE\0\0'; printf "\\x${2:2:2}\\x${2:0:2}"
    head -c 16 /dev/zero; printf "\\x${3:2:2}\\x${3:0:2}"; head -c 32 /dev/zero; } >"$1"
}
elf() {
  local type=${3:-0003}
  { printf '\x7FELF\x02\x01\x01'; head -c 9 /dev/zero; printf "\\x${type:2:2}\\x${type:0:2}"
    printf "\\x${2:2:2}\\x${2:0:2}"; head -c 44 /dev/zero; } >"$1"
}
pe "$scratch/amd64.dll" 8664 2022
pe "$scratch/i386.dll" 014C 2122
pe "$scratch/arm64.dll" AA64 2022
pe "$scratch/program.exe" 8664 0022
pe "$scratch/i386-program.exe" 014C 0102
elf "$scratch/x86-64.so" 003E
elf "$scratch/aarch64.so" 00B7
elf "$scratch/i386.so" 0003
elf "$scratch/x86-64-program" 003E 0002
elf "$scratch/arm.so" 0028
echo "not a library" >"$scratch/notes.txt"
amd64=$(arg "$scratch/amd64.dll")
i386=$(arg "$scratch/i386.dll")
arm64_dll=$(arg "$scratch/arm64.dll")
x86_64=$(arg "$scratch/x86-64.so")
aarch64=$(arg "$scratch/aarch64.so")
i386_so=$(arg "$scratch/i386.so")
arm_so=$(arg "$scratch/arm.so")
notes=$(arg "$scratch/notes.txt")
absent=$(arg "$scratch")/absent.txt

# expect CASE STATUS LINE ARGUMENT...: qelhost ARGUMENT... ends with STATUS ("crash": any but 0)
# and prints LINE, either as its whole output or, starting with ~, as an extended
# regular expression for one of its lines.
expect() {
  local name=$1 status=$2 line=$3 output actual=0 ok=1
  shift 3
  output=$("${host[@]}" "$@" 2>&1 | tr -d '\r') || actual=$?
  if [ "$status" = crash ]; then
    [ "$actual" -ne 0 ] || ok=0
  else
    [ "$actual" -eq "$status" ] || ok=0
  fi
  if [ "${line:0:1}" = "~" ]; then
    grep -qxE -- "${line:1}" <<<"$output" || ok=0
  else
    [ "$output" = "$line" ] || ok=0
  fi
  if [ "$ok" -eq 1 ]; then
    echo "ok: $name"
  else
    failed=1
    echo "FAILED: $name (status $actual, expected $status); expected:"
    echo "  $line"
    echo "printed:"
    sed 's/^/  /' <<<"$output"
  fi
}

usage_line="usage: qelhost inspect PLUGIN \\[HOST OPTION\\]\\.\\.\\. \\[--services\\]"
expect help 0 "~$usage_line" --help
expect help_short 0 "~ +2019\\.011, 2013\\.04\\); 1\\.0 or above; default 2021\\.03 \\(2021r3\\)\\." -h
expect help_after_command 0 "~ +3000\\.0 is no release: it stands for a host newer than any the" \
  inspect "$plugin" --help
expect no_arguments 2 "~$usage_line"
if [ -z "$runner" ]; then
  # The usage asked for goes to standard output, the usage of a wrong call to standard error.
  if ! "${host[@]}" --help 2>/dev/null | grep -qx "$usage_line" ||
     "${host[@]}" 2>/dev/null | grep -q .; then
    failed=1
    echo "FAILED: usage_streams: --help prints to standard output, no arguments to standard error"
  else
    echo "ok: usage_streams"
  fi
fi

expect unknown_command 2 \
  'qelhost: unknown command "list": inspect, run, kind or check (qelhost --help shows them)' list
expect option_before_command 2 \
  "qelhost: unknown option --bogus; qelhost takes a command first: inspect, run, kind or check (qelhost --help shows them)" \
  --bogus
expect unknown_option 2 "qelhost: unknown option --bogus (qelhost --help lists the options)" \
  inspect "$plugin" --bogus
expect option_of_another_command 2 "qelhost: --debug is an option of kind, not of inspect" \
  inspect "$plugin" --debug
expect no_plugin 2 "qelhost: inspect needs a PLUGIN first: qelhost inspect PLUGIN [HOST OPTION]... [--services]" \
  inspect
expect check_without_package 2 \
  "qelhost: check needs a PACKAGE first: qelhost check PACKAGE [--host-for FOLDER=QELHOST]... [--emulator FOLDER=EMULATOR]..." \
  check
expect two_plugins 2 "qelhost: inspect takes one PLUGIN and then only options, not \"$plugin\"" \
  inspect "$plugin" "$plugin"
expect absent_plugin 2 "~qelhost: cannot read $(literal "$absent"): .+" \
  inspect "$absent"

version_examples="a host version such as 2019.01 or 2019r1"
expect version_not_a_number 2 "qelhost: --host-version takes $version_examples, not \"abc\"" \
  inspect "$plugin" --host-version abc
expect version_not_finite 2 "qelhost: --host-version takes $version_examples, not \"inf\"" \
  inspect "$plugin" --host-version inf
expect version_release_zero 2 "qelhost: --host-version takes $version_examples, not \"2019r0\"" \
  inspect "$plugin" --host-version 2019r0
expect version_below_one 2 \
  "qelhost: --host-version -5 is below 1.0, where host versions start; give $version_examples" \
  inspect "$plugin" --host-version -5
expect version_missing 2 "qelhost: --host-version needs $version_examples" \
  inspect "$plugin" --host-version
expect version_and_no_version 2 \
  "qelhost: --host-version and --no-version-service exclude each other; give one" \
  inspect "$plugin" --no-version-service --host-version 2019r1
expect missing_unknown_service 2 \
  "~qelhost: --missing Foo: the host has no service of that name; it knows REALGetRBVersion, RegisterPluginVersion, .+, RuntimeRaiseException and REALpathFromFolderItem" \
  inspect "$plugin" --missing Foo

expect run_without_steps 2 \
  "qelhost: run needs at least one STEP: call DECLARATION [nil], set MODULE.PROPERTY VALUE or get MODULE.PROPERTY" \
  run "$plugin"
expect run_unknown_step 2 \
  "qelhost: unknown step \"frob\"; the steps are call DECLARATION [nil], set MODULE.PROPERTY VALUE and get MODULE.PROPERTY" \
  run "$plugin" frob
expect run_set_without_module 2 \
  "qelhost: set needs MODULE.PROPERTY and a VALUE, as in set QelGlobalsKVX.Debugging true" \
  run "$plugin" set Debugging true
expect run_set_other_value 2 \
  "qelhost: set QelGlobalsKVX.Debugging takes true, false or an integer, not \"yes\"" \
  run "$plugin" set QelGlobalsKVX.Debugging yes
expect kind_without_path 2 \
  "qelhost: kind needs at least one PATH: qelhost kind PLUGIN [HOST OPTION]... [--path-encoding ENCODING] [--debug] PATH..." \
  kind "$plugin"
expect kind_other_encoding 2 \
  "qelhost: --path-encoding takes utf8, utf16, ascii, windows-latin1 or unknown, not \"latin1\"" \
  kind "$plugin" --path-encoding latin1 "$absent"

# Each spelling of a version, and what the plug-in makes of it: interface version 13 from 2013r4.
while IFS='|' read -r name version shown interface; do
  expect "version_$name" 0 "~$(literal "host version $shown")" inspect "$plugin" --host-version "$version"
  expect "version_${name}_reaches_plugin" 0 "~plug-in interface version $interface" \
    inspect "$plugin" --host-version "$version"
done <<'EOF'
xojo_release|2013r4|2013.04 (2013r4)|13
xojo_release_before|2013r3|2013.03 (2013r3)|12
xojo_bug_fix|2010r2.9|2010.029 (2010r2.9)|9
xojo_bug_fix_one|2019r1.1|2019.011 (2019r1.1)|13
decimal|2019.01|2019.01 (2019r1)|13
decimal_no_release|2012.0|2012|10
decimal_future|3000.0|3000|13
EOF

expect nil_string 0 "~$(literal "$absent: nil (the program sees \"\")")" kind "$plugin" "$absent"
if [ -f "$build/qelhost.exe" ]; then
  # The Windows qelhost.exe of either width, by the machine its PE header names (after "PE\0\0",
  # at the offset the word at 0x3C gives); each refuses the other's libraries.
  pe_header=$(od -An -tu4 -j60 -N4 "$build/qelhost.exe" | tr -d ' ')
  if [ "$(od -An -tx2 -j$((pe_header + 4)) -N2 "$build/qelhost.exe" | tr -d ' ')" = 014c ]; then
    own="Windows" own_library=$i386
    other_case=windows_64_bit_library other_library=$amd64
    other="PE for AMD64, a library for \"Windows x86-64\"" other_host="the Windows build"
  else
    own="Windows x86-64" own_library=$amd64
    other_case=windows_32_bit_library other_library=$i386
    other="PE for i386, a library for \"Windows\"" other_host="the win32 build"
  fi
  expect linux_library 1 \
    "qelhost: $x86_64 is ELF for x86-64, a library for \"Linux x86-64\", which this qelhost (for \"$own\") does not load: start it with qelhost of the Linux build" \
    inspect "$x86_64"
  expect "$other_case" 1 \
    "qelhost: $other_library is $other, which this qelhost (for \"$own\") does not load: start it with qelhost.exe of $other_host, under wine" \
    inspect "$other_library"
  expect library_fails_to_load 1 "~qelhost: $(literal "$own_library") cannot be loaded: [^%\\\\]+ \\(error 193\\)" \
    inspect "$own_library"
else
  # The Linux qelhost of this processor (under qemu for the ARM ones), by the machine its ELF
  # header names; a library of another Linux processor, with the host that loads it.
  other_so=$arm_so
  other_form='ELF for ARM, a library for "Linux ARM"'
  other_advice="start it with qelhost of the linux-arm build, under qemu-arm-static"
  case $(od -An -tx1 -j18 -N1 "$build/qelhost" | tr -d ' ') in
    b7) own="Linux arm64" own_library=$aarch64 ;;
    03) own="Linux X86" own_library=$i386_so ;;
    28)
      own="Linux ARM" own_library=$arm_so other_so=$aarch64
      other_form='ELF for AArch64, a library for "Linux arm64"'
      other_advice="start it with qelhost of the linux-arm64 build, under qemu-aarch64-static"
      ;;
    *) own="Linux x86-64" own_library=$x86_64 ;;
  esac
  expect windows_library 1 \
    "qelhost: $amd64 is PE for AMD64, a library for \"Windows x86-64\", which this qelhost (for \"$own\") does not load: start it with qelhost.exe of the Windows build, under wine" \
    inspect "$amd64"
  expect other_linux_processor 1 \
    "qelhost: $other_so is $other_form, which this qelhost (for \"$own\") does not load: $other_advice" \
    inspect "$other_so"
  expect other_machine 1 \
    "qelhost: $arm64_dll is PE for ARM64, a library for \"Windows arm64\", which this qelhost (for \"$own\") does not load: a host for \"Windows arm64\" loads it; $built_for" \
    inspect "$arm64_dll"
  expect library_fails_to_load 1 "~qelhost: $own_library cannot be loaded: [^/]+" inspect "$own_library"

  # The host of a part and the emulator of a part of another processor, each given to check as
  # FOLDER=PATH: CASE|OPTION|VALUE|LINE, LINE as for expect, VALUE empty for none.
  arm64='"Linux arm64"'
  give_host="give qelhost of the linux-arm64 build (build/linux-arm64/qelhost)"
  give_win32="give qelhost.exe of the win32 build (build/win32/qelhost.exe)"
  give_emulator="give qemu-aarch64-static (Debian's qemu-user-static)"
  started='the platform folder of a part that check starts, "Windows x86-64", "Windows", "Linux x86-64", "Linux X86", "Linux ARM" or "Linux arm64"'
  emulated="the platform folder of a part that check starts under an emulator, $arm64 or \"Linux ARM\""
  program=$(arg "$scratch/x86-64-program")
  program32=$(arg "$scratch/i386-program.exe")
  amd64_program=$(arg "$scratch/program.exe")
  while IFS='|' read -r name option value line; do
    expect "$name" 2 "$line" check "$scratch/any.xojo_plugin" "$option" ${value:+"$value"}
  done <<EOF
windows_host_renamed|--windows-host|$program32|qelhost: --windows-host is now --host-for "Windows x86-64"=QELHOST_EXE, and --host-for "Windows"=QELHOST_EXE gives the host of the 32-bit Windows part
host_for_without_value|--host-for||qelhost: --host-for needs FOLDER=PATH, as in --host-for "Windows x86-64"=build/win64/qelhost.exe
host_for_without_folder|--host-for|$x86_64|qelhost: --host-for takes FOLDER=PATH, as in --host-for "Windows x86-64"=build/win64/qelhost.exe, not "$x86_64"
host_for_other_folder|--host-for|Mac arm64=$x86_64|qelhost: --host-for names $started, not "Mac arm64"
host_for_absent|--host-for|Linux arm64=$absent|~qelhost: --host-for $(literal "$arm64=$absent"): .+; $(literal "$give_host")
host_for_other_processor|--host-for|Linux arm64=$program|qelhost: --host-for $arm64=$program is ELF for x86-64, not a program for $arm64; $give_host
host_for_a_library|--host-for|Linux arm64=$aarch64|qelhost: --host-for $arm64=$aarch64 is ELF for AArch64, a library, not a program for $arm64; $give_host
host_for_not_a_program|--host-for|Linux arm64=$notes|qelhost: --host-for $arm64=$notes is neither PE, ELF nor Mach-O, not a program for $arm64; $give_host
windows_host_of_other_width|--host-for|Windows=$amd64_program|qelhost: --host-for "Windows"=$amd64_program is PE for AMD64, not a program for "Windows"; $give_win32
windows_host_not_windows|--host-for|Windows x86-64=$x86_64|qelhost: --host-for "Windows x86-64"=$x86_64 is ELF for x86-64, a library, not a program for "Windows x86-64"; give qelhost.exe of the win64 build (build/win64/qelhost.exe)
linux_x86_host_of_other_width|--host-for|Linux X86=$program|qelhost: --host-for "Linux X86"=$program is ELF for x86-64, not a program for "Linux X86"; give qelhost of the linux-x86 build (build/linux-x86/qelhost)
emulator_other_folder|--emulator|Windows x86-64=$notes|qelhost: --emulator names $emulated, not "Windows x86-64"
emulator_absent|--emulator|Linux arm64=$absent|qelhost: --emulator $arm64=$absent: no such file; $give_emulator
emulator_not_executable|--emulator|Linux arm64=$notes|qelhost: --emulator $arm64=$notes: not executable; $give_emulator
EOF
  expect emulator_of_check_only 2 "qelhost: --emulator is an option of check, not of inspect" \
    inspect "$plugin" --emulator "Linux arm64=$notes"
fi
expect program_not_library 1 "qelhost: $(arg "$scratch/program.exe") is a program (PE for AMD64), not a library" \
  inspect "$(arg "$scratch/program.exe")"
expect not_a_library 1 "qelhost: $notes is not a library: it is neither PE, ELF nor Mach-O" \
  inspect "$notes"

# The ending differs with the build: the signal, the sanitizers' status (1 unless told to abort)
# or wine's.
escaped_trusting=$(literal "$trusting")
expect crash_while_starting crash \
  "~$escaped_trusting: crashed \\($crash_cause\\) while starting, after asking for REALExampleMissingService \\(not offered\\)" \
  inspect "$trusting"
expect crash_while_starting_run crash \
  "~$escaped_trusting: crashed \\($crash_cause\\) while starting, after asking for REALExampleMissingService \\(not offered\\)" \
  run "$trusting" get A.B

if [ -z "$runner" ]; then
  TMPDIR=$scratch/absent expect copies_in_tmpdir 1 \
    "~qelhost: $(literal "$plugin") cannot be loaded: no temporary folder for a copy \\(.+\\); TMPDIR names \"$(literal "$scratch/absent")\": set it to a folder, or unset it" \
    inspect "$plugin"
  left=$(ls -A "$TMPDIR")
  if [ -n "$left" ]; then
    failed=1
    echo "FAILED: no_copies_left: $TMPDIR holds $left"
  else
    echo "ok: no_copies_left"
  fi
fi
exit $failed
