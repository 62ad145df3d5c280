#!/usr/bin/env bash
# qelhost check on packages made here with zip from the foreign test plug-in (and Qel): each
# broken package must be reported with its message, each good one must pass.
# Usage: check_packages.sh LINUX_BUILD [WIN64_BUILD]; the cases with a Windows part run when
# the Windows build is given.
set -euo pipefail
linux=$(realpath "$1")
win64=${2:+$(realpath "$2")}
qelhost=("$linux/qelhost" check)
[ -n "$win64" ] && windows_host=(--windows-host "$win64/qelhost.exe") || windows_host=()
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
# LINE; a LINE starting with ~ is an extended regular expression for one line. The Windows host
# is the one in windows_host, unless check_options holds other options.
expect() {
  local name=$1 status=$2 file=$3 output actual=0 line options=("${windows_host[@]}")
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

expect good_linux_part 0 "$(package Foreign.xojo_plugin "$r/Linux x86-64/foreign.so=$so")" \
  "warning: $r/Linux x86-64/foreign.so: $missing" \
  "Foreign.xojo_plugin: no problems, 1 warning" \
  "  $r/Linux x86-64/foreign.so: ELF for x86-64, exports REALPluginMain; started, registers 1 class, 1 global method; asked for 4 services, 1 not offered"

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

expect entry_not_exported 1 "$(package Foreign.xojo_plugin \
  "$r/Linux x86-64/foreign.so=$linux/foreign_plugin_unexported.so")" \
  "problem: $r/Linux x86-64/foreign.so: does not export REALPluginMain (it exports RealPluginMain)"

# The ending differs with the build: a signal, or the sanitizers' exit status.
expect crash_names_last_service 1 "$(package Foreign.xojo_plugin \
  "$r/Linux x86-64/foreign.so=$linux/foreign_plugin_trusting.so")" \
  "~problem: $r/Linux x86-64/foreign\\.so: crashed \\(.+\\) while starting, after asking for REALExampleMissingService \\(not offered\\)" \
  "Foreign.xojo_plugin: 1 problem" \
  "  layout: $r/ holds Linux x86-64"

# What this host cannot judge is a warning that says so, and the rest is checked.
expect short_module_record 0 "$(package Foreign.xojo_plugin \
  "$r/Linux x86-64/foreign.so=$linux/foreign_plugin_short_module.so")" \
  "warning: $r/Linux x86-64/foreign.so: $unchecked" \
  "warning: $r/Linux x86-64/foreign.so: $short_module" \
  "warning: $r/Linux x86-64/foreign.so: $unknown_flag" \
  "Foreign.xojo_plugin: no problems, 3 warnings" \
  "  $r/Linux x86-64/foreign.so: ELF for x86-64, exports REALPluginMain; started, registers 1 class, 1 module, 1 global method; asked for 6 services, 2 not offered"

expect qel_linux_part 0 "$(package Qel.xojo_plugin "$q/Linux x86-64/libQel.so=$linux/libQel.so")" \
  "Qel.xojo_plugin: no problems" \
  "~  $q/Linux x86-64/libQel\\.so: ELF for x86-64, version ${version//./\\.}, exports REALPluginMain; started, registers .+"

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
exit $failed
