#!/usr/bin/env bash
# qelhost check on packages made here with zip from the foreign test plug-in (and Qel): each
# broken package must be reported with its message, each good one must pass.
# Usage: check_packages.sh LINUX_BUILD [WIN64_BUILD [LINUX_ARM64_BUILD]]; the cases with a
# Windows part run when the Windows build is given, those with a Linux arm64 part (under the
# emulator that build's configure found, else the one on PATH) when that build is.
set -euo pipefail
linux=$(realpath "$1")
win64=${2:+$(realpath "$2")}
arm64=${3:+$(realpath "$3")}
qelhost=("$linux/qelhost" check)
[ -n "$win64" ] && windows_host=(--windows-host "$win64/qelhost.exe") || windows_host=()
arm64_host=()
if [ -n "$arm64" ]; then
  emulator=$(sed -n 's/^QEL_EMULATOR:FILEPATH=//p' "$arm64/CMakeCache.txt")
  emulator=${emulator:-$(command -v qemu-aarch64-static || true)}
  if [ -z "$emulator" ]; then
    echo "FAILED: the Linux arm64 cases run under qemu-aarch64-static, which neither $arm64's configure nor PATH gives: install Debian's qemu-user-static"
    exit 1
  fi
  arm64_host=(--host-for "Linux arm64=$arm64/qelhost" --emulator "Linux arm64=$emulator")
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

# package NAME.xojo_plugin ENTRY=SOURCE...: a zip of the entries, SOURCE a file to copy, or
# nothing for an empty file; ENTRY ending in / is a folder.
package() {
  local name=$1 tree="$scratch/${1%.xojo_plugin}"
  shift
  rm -rf "$tree" && mkdir -p "$tree"
  local pair entry source
  for pair in "$@"; do
    entry=${pair%%=*}
    source=${pair#*=}
    [ "$pair" = "$entry" ] && source=
    if [ "${entry%/}" != "$entry" ]; then
      mkdir -p "$tree/$entry"
    else
      mkdir -p "$tree/$(dirname "$entry")"
      if [ -n "$source" ]; then cp "$source" "$tree/$entry"; else : >"$tree/$entry"; fi
    fi
  done
  rm -f "$scratch/$name"
  (cd "$tree" && zip -qr "$scratch/$name" .)
  echo "$scratch/$name"
}

# expect CASE STATUS PACKAGE LINE...: qelhost check on PACKAGE ends with STATUS and prints every
# LINE; a LINE starting with ~ is an extended regular expression for one line. The hosts are
# those in windows_host and arm64_host, unless check_options holds other options.
expect() {
  local name=$1 status=$2 file=$3 output actual=0 line
  local options=("${windows_host[@]}" "${arm64_host[@]}")
  shift 3
  [ -n "${check_options+set}" ] && options=("${check_options[@]}")
  output=$("${qelhost[@]}" "$file" "${options[@]}" 2>&1) || actual=$?
  local ok=1
  [ "$actual" -eq "$status" ] || ok=0
  for line in "$@"; do
    if [ "${line:0:1}" = "~" ]; then
      grep -qxE -- "${line:1}" <<<"$output" || ok=0
    else
      grep -qxF -- "$line" <<<"$output" || ok=0
    fi
  done
  if [ "$ok" -eq 1 ]; then
    echo "ok: $name"
  else
    failed=1
    echo "FAILED: $name (status $actual, expected $status); expected lines:"
    printf '  %s\n' "$@"
    echo "printed:"
    sed 's/^/  /' <<<"$output"
  fi
}

so=$linux/foreign_plugin.so
r="Foreign/Build Resources"
q="Qel/Build Resources"
missing="asks for what this host does not offer: REALExampleMissingService"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$linux/CMakeCache.txt")
# What the check says of records laid out otherwise, and of a service that registers.
short_module="module ForeignTools: the record is not laid out as this host reads it (words at +96 to +184 and +196 to +212 not zero); its flags are not compared"
unknown_flag="class ForeignGauge: the record is not laid out as this host reads it (flags 0x10000 hold bits that no flag has); its flags are not compared"
unchecked="asks for what this host does not offer: REALExampleMissingService, PluginRegisterDBEngine; what it registers through PluginRegisterDBEngine is not checked"

# The cases that every Linux part answers alike, the foreign plug-in and Qel built for one
# processor: linux_part_cases SUFFIX FOLDER BUILD MACHINE STARTED, MACHINE as ELF names it and
# STARTED how the check says it started the part; SUFFIX ends each case's name.
linux_part_cases() {
  local suffix=$1 folder=$2 build=$3 machine=$4 started=$5
  local part="$r/$folder/foreign.so"
  expect "good_linux_part$suffix" 0 "$(package Foreign.xojo_plugin "$part=$build/foreign_plugin.so")" \
    "warning: $part: $missing" \
    "Foreign.xojo_plugin: no problems, 1 warning" \
    "  $part: ELF for $machine, exports REALPluginMain; $started, registers 1 class, 1 global method; asked for 4 services, 1 not offered"

  expect "entry_not_exported$suffix" 1 "$(package Foreign.xojo_plugin \
    "$part=$build/foreign_plugin_unexported.so")" \
    "problem: $part: does not export REALPluginMain (it exports RealPluginMain)"

  # The ending differs with the build: a signal, or the sanitizers' exit status.
  expect "crash_names_last_service$suffix" 1 "$(package Foreign.xojo_plugin \
    "$part=$build/foreign_plugin_trusting.so")" \
    "~problem: $r/$folder/foreign\\.so: crashed \\(.+\\) while starting, after asking for REALExampleMissingService \\(not offered\\)" \
    "Foreign.xojo_plugin: 1 problem" \
    "  layout: $r/ holds $folder"

  # What this host cannot judge is a warning that says so, and the rest is checked.
  expect "short_module_record$suffix" 0 "$(package Foreign.xojo_plugin \
    "$part=$build/foreign_plugin_short_module.so")" \
    "warning: $part: $unchecked" \
    "warning: $part: $short_module" \
    "warning: $part: $unknown_flag" \
    "Foreign.xojo_plugin: no problems, 3 warnings" \
    "  $part: ELF for $machine, exports REALPluginMain; $started, registers 1 class, 1 module, 1 global method; asked for 6 services, 2 not offered"

  expect "qel_linux_part$suffix" 0 "$(package Qel.xojo_plugin "$q/$folder/libQel.so=$build/libQel.so")" \
    "Qel.xojo_plugin: no problems" \
    "~  $q/$folder/libQel\\.so: ELF for $machine, version ${version//./\\.}, exports REALPluginMain; $started, registers .+"
}
linux_part_cases "" "Linux x86-64" "$linux" x86-64 started

expect misspelled_platform_folder 1 "$(package Foreign.xojo_plugin "$r/Linux x86_64/foreign.so=$so")" \
  "problem: $r/Linux x86_64/: not a platform folder (the names are matched as spelled); did you mean \"Linux x86-64\"?" \
  "problem: $r/: holds no platform folder"

expect stray_entries 1 "$(package Foreign.xojo_plugin "$r/Linux x86-64/foreign.so=$so" \
  "__MACOSX/$r/Linux x86-64/._foreign.so" "$r/.DS_Store")" \
  "problem: __MACOSX/: a stray entry, left by the macOS Finder's archiver; remove it" \
  "problem: $r/.DS_Store: a stray entry, left by the macOS Finder; remove it"

expect two_libraries_in_one_folder 1 "$(package Foreign.xojo_plugin "$r/Linux x86-64/foreign.so=$so" \
  "$r/Linux x86-64/readme.txt")" \
  "problem: $r/Linux x86-64/: holds 2 files (foreign.so, readme.txt); a platform folder holds exactly one library"

expect other_architecture 1 "$(package Foreign.xojo_plugin "$r/Linux arm64/foreign.so=$so")" \
  "problem: $r/Linux arm64/foreign.so: ELF for x86-64, where \"Linux arm64\" takes ELF for AArch64"

expect other_format 1 "$(package Foreign.xojo_plugin "$r/Windows x86-64/foreign.so=$so")" \
  "problem: $r/Windows x86-64/foreign.so: ELF for x86-64, where \"Windows x86-64\" takes PE for AMD64"

expect top_folder_named_otherwise 0 "$(package Gauge.xojo_plugin "$r/Linux x86-64/foreign.so=$so")" \
  "warning: Foreign/: the top folder's name differs from the package's, \"Gauge\"" \
  "Gauge.xojo_plugin: no problems, 2 warnings"

if [ -n "$win64" ]; then
  dll=$win64/foreign_plugin.dll
  expect good_two_parts 0 "$(package Foreign.xojo_plugin "$r/Windows x86-64/foreign.dll=$dll" \
    "$r/Linux x86-64/foreign.so=$so")" \
    "  $r/Windows x86-64/foreign.dll: PE for AMD64, exports REALPluginMain; started under wine, registers 1 class, 1 global method; asked for 4 services, 1 not offered" \
    "  Windows x86-64 and Linux x86-64 register the same definitions"

  expect parts_register_differently 1 "$(package Foreign.xojo_plugin \
    "$r/Windows x86-64/foreign.dll=$win64/foreign_plugin_changed.dll" "$r/Linux x86-64/foreign.so=$so")" \
    "problem: Windows x86-64 and Linux x86-64 register different definitions, first in class ForeignGauge: Windows x86-64 has \"method Reset(toLevel as Int32), flags 0x0\", Linux x86-64 has \"method Reset(), flags 0x0\""

  expect windows_library_in_32_bit_folder 1 "$(package Foreign.xojo_plugin "$r/Windows/foreign.dll=$dll")" \
    "problem: $r/Windows/foreign.dll: PE for AMD64, where \"Windows\" takes PE for i386"

  expect windows_entry_not_exported 1 "$(package Foreign.xojo_plugin \
    "$r/Windows x86-64/foreign.dll=$win64/foreign_plugin_unexported.dll")" \
    "problem: $r/Windows x86-64/foreign.dll: does not export REALPluginMain (it exports RealPluginMain)"

  expect windows_crash_names_last_service 1 "$(package Foreign.xojo_plugin \
    "$r/Windows x86-64/foreign.dll=$win64/foreign_plugin_trusting.dll")" \
    "~problem: $r/Windows x86-64/foreign\\.dll: crashed \\(access violation\\) while starting, after asking for REALExampleMissingService \\(not offered\\)"

  expect short_module_records_in_two_parts 0 "$(package Foreign.xojo_plugin \
    "$r/Windows x86-64/foreign.dll=$win64/foreign_plugin_short_module.dll" \
    "$r/Linux x86-64/foreign.so=$linux/foreign_plugin_short_module.so")" \
    "warning: $r/Windows x86-64/foreign.dll: $short_module" \
    "warning: $r/Linux x86-64/foreign.so: $short_module" \
    "Foreign.xojo_plugin: no problems, 6 warnings" \
    "  Windows x86-64 and Linux x86-64 register the same definitions"

  # A Windows host without the build's wrapper beside it, and no wine to run it with.
  mkdir -p "$scratch/lonely"
  cp "$win64/qelhost.exe" "$scratch/lonely/"
  check_options=(--windows-host "$scratch/lonely/qelhost.exe")
  WINE=$scratch/no-wine expect wine_not_found 0 "$(package Foreign.xojo_plugin \
    "$r/Windows x86-64/foreign.dll=$dll")" \
    "warning: $r/Windows x86-64/foreign.dll: not started: wine not found; WINE names $scratch/no-wine, which is not a program: name wine's loader there, or unset it" \
    "  $r/Windows x86-64/foreign.dll: PE for AMD64, exports REALPluginMain; not started"
  unset check_options

  # The same build of Qel, but the Linux library says it is of another version.
  other=${version//[0-8]/9}
  [ "$other" != "$version" ] || other=${version//9/8}
  perl -0777 -pe "s/QEL_VERSION=\Q$version\E\0/QEL_VERSION=$other\0/g" "$linux/libQel.so" >"$scratch/libQel.so"
  expect versions_differ 0 "$(package Qel.xojo_plugin "$q/Windows x86-64/Qel.dll=$win64/Qel.dll" \
    "$q/Linux x86-64/libQel.so=$scratch/libQel.so")" \
    "warning: the parts carry different versions: Windows x86-64 $version, Linux x86-64 $other" \
    "Qel.xojo_plugin: no problems, 1 warning"

  expect qel_two_parts 0 "$(package Qel.xojo_plugin "$q/Windows x86-64/Qel.dll=$win64/Qel.dll" \
    "$q/Linux x86-64/libQel.so=$linux/libQel.so")" \
    "Qel.xojo_plugin: no problems" \
    "  the parts carry the same version, $version" \
    "  Windows x86-64 and Linux x86-64 register the same definitions"
fi

if [ -n "$arm64" ]; then
  linux_part_cases _arm64 "Linux arm64" "$arm64" AArch64 "started under $(basename "$emulator")"

  expect arm64_library_in_x86_64_folder 1 "$(package Foreign.xojo_plugin \
    "$r/Linux x86-64/foreign.so=$arm64/foreign_plugin.so")" \
    "problem: $r/Linux x86-64/foreign.so: ELF for AArch64, where \"Linux x86-64\" takes ELF for x86-64"

  expect linux_parts_register_differently 1 "$(package Foreign.xojo_plugin "$r/Linux x86-64/foreign.so=$so" \
    "$r/Linux arm64/foreign.so=$arm64/foreign_plugin_changed.so")" \
    "problem: Linux x86-64 and Linux arm64 register different definitions, first in class ForeignGauge: Linux x86-64 has \"method Reset(), flags 0x0\", Linux arm64 has \"method Reset(toLevel as Int32), flags 0x0\""

  # What is missing to start the part is a warning that says how to give it.
  arm64_part="$r/Linux arm64/foreign.so"
  arm64_package=$(package Foreign.xojo_plugin "$arm64_part=$arm64/foreign_plugin.so")
  not_started="  $arm64_part: ELF for AArch64, exports REALPluginMain; not started"
  # A Linux qelhost with no linux-arm64 build beside its own.
  mkdir -p "$scratch/alone/linux"
  cp "$linux/qelhost" "$scratch/alone/linux/"
  alone=$(realpath "$scratch/alone")
  check_options=(--emulator "Linux arm64=$emulator")
  qelhost=("$alone/linux/qelhost" check)
  expect arm64_host_not_found 0 "$arm64_package" \
    "warning: $arm64_part: not started: no host for \"Linux arm64\" at $alone/linux-arm64/qelhost; give qelhost of the linux-arm64 build with --host-for \"Linux arm64\"=PATH" \
    "Foreign.xojo_plugin: no problems, 1 warning" "$not_started"
  # No emulator on PATH, which holds unzip alone.
  mkdir -p "$scratch/bin"
  ln -s "$(command -v unzip)" "$scratch/bin/unzip"
  check_options=(--host-for "Linux arm64=$arm64/qelhost")
  qelhost=(env "PATH=$scratch/bin" "$linux/qelhost" check)
  expect arm64_emulator_not_found 0 "$arm64_package" \
    "warning: $arm64_part: not started: no emulator for \"Linux arm64\" on PATH (qemu-aarch64-static or qemu-aarch64); install Debian's qemu-user-static or give one with --emulator \"Linux arm64\"=PATH" \
    "Foreign.xojo_plugin: no problems, 1 warning" "$not_started"
  # An emulator that finds none of arm64's libraries, as qemu says it.
  cat >"$scratch/bin/qemu-without-libraries" <<'EMULATOR'
#!/bin/sh
echo "qemu-aarch64-static: Could not open '/lib/ld-linux-aarch64.so.1': No such file or directory" >&2
exit 255
EMULATOR
  chmod +x "$scratch/bin/qemu-without-libraries"
  check_options=(--host-for "Linux arm64=$arm64/qelhost" --emulator "Linux arm64=$scratch/bin/qemu-without-libraries")
  qelhost=("$linux/qelhost" check)
  expect arm64_host_does_not_run 0 "$arm64_package" \
    "warning: $arm64_part: not started: the host for \"Linux arm64\", $arm64/qelhost, does not run under $scratch/bin/qemu-without-libraries (qemu-aarch64-static: Could not open '/lib/ld-linux-aarch64.so.1': No such file or directory); install arm64's C and C++ libraries (Debian's libc6:arm64 and libstdc++6:arm64, after dpkg --add-architecture arm64) or give another host with --host-for \"Linux arm64\"=PATH" \
    "Foreign.xojo_plugin: no problems, 1 warning" "$not_started"
  unset check_options

  if [ -n "$win64" ]; then
    expect good_three_parts 0 "$(package Foreign.xojo_plugin "$r/Windows x86-64/foreign.dll=$win64/foreign_plugin.dll" \
      "$r/Linux x86-64/foreign.so=$so" "$arm64_part=$arm64/foreign_plugin.so")" \
      "Foreign.xojo_plugin: no problems, 3 warnings" \
      "  Windows x86-64 and Linux x86-64 register the same definitions" \
      "  Windows x86-64 and Linux arm64 register the same definitions"

    expect qel_three_parts 0 "$(package Qel.xojo_plugin "$q/Windows x86-64/Qel.dll=$win64/Qel.dll" \
      "$q/Linux x86-64/libQel.so=$linux/libQel.so" "$q/Linux arm64/libQel.so=$arm64/libQel.so")" \
      "Qel.xojo_plugin: no problems" \
      "  the parts carry the same version, $version" \
      "  Windows x86-64 and Linux x86-64 register the same definitions" \
      "  Windows x86-64 and Linux arm64 register the same definitions"
  fi
fi
exit $failed
