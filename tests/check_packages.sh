#!/usr/bin/env bash
# qelhost check on packages made here with zip from the foreign test plug-in (and Qel): each
# broken package must be reported with its message, each good one must pass.
# Usage: check_packages.sh LINUX_BUILD [PRESET=BUILD]...: LINUX_BUILD is the Linux x86-64 build,
# whose qelhost checks; the cases of another part run when its build is given (win64, win32,
# linux-x86, linux-arm, linux-arm64), one of another processor under the emulator that build's
# configure found, else the one on PATH.
set -euo pipefail
linux=$(realpath "$1")
shift
declare -A builds=()
for given in "$@"; do
  [[ $given == ?*=?* ]] || { echo "check_packages.sh: $given is not PRESET=BUILD"; exit 2; }
  builds[${given%%=*}]=$(realpath "${given#*=}")
done
qelhost=("$linux/qelhost" check)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0

# One line a part: its build's preset, its platform folder, its machine as the check names it
# and the bits of its word, in the order the check lists the parts.
parts=(
  "win64|Windows x86-64|PE for AMD64|64"
  "win32|Windows|PE for i386|32"
  "linux|Linux x86-64|ELF for x86-64|64"
  "linux-x86|Linux X86|ELF for i386|32"
  "linux-arm|Linux ARM|ELF for ARM|32"
  "linux-arm64|Linux arm64|ELF for AArch64|64"
)
builds[linux]=$linux
# The hosts and emulators of the parts given; how the check says it started each part; the
# emulator of each part of another processor, where its build's configure names none.
hosts=()
declare -A started=([linux]=started [linux-x86]="started natively" [win64]="started under wine"
                    [win32]="started under wine")
declare -A emulators=([linux-arm]=qemu-arm-static [linux-arm64]=qemu-aarch64-static)
for part in "${parts[@]}"; do
  IFS='|' read -r preset folder _ _ <<<"$part"
  build=${builds[$preset]:-}
  [ -n "$build" ] || continue
  if [[ $folder == Windows* ]]; then
    hosts+=(--host-for "$folder=$build/qelhost.exe")
  else
    hosts+=(--host-for "$folder=$build/qelhost")
  fi
  [ -z "${started[$preset]:-}" ] || continue
  emulator=$(sed -n 's/^QEL_EMULATOR:FILEPATH=//p' "$build/CMakeCache.txt")
  emulator=${emulator:-$(command -v "${emulators[$preset]}" || true)}
  if [ -z "$emulator" ]; then
    echo "FAILED: the $folder cases run under ${emulators[$preset]}, which neither $build's configure nor PATH gives: install Debian's qemu-user-static"
    exit 1
  fi
  hosts+=(--emulator "$folder=$emulator")
  started[$preset]="started under $(basename "$emulator")"
  emulators[$preset]=$emulator
done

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
# those of the builds given, unless check_options is set: then it holds the options, if any.
expect() {
  local name=$1 status=$2 file=$3 output actual=0 line
  local options=("${hosts[@]}")
  shift 3
  if declare -p check_options &>/dev/null; then options=("${check_options[@]}"); fi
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
# What the check says of records laid out otherwise, and of a service that registers; where the
# host's words lie in the short module record depends on the word's size.
short_module() {
  local words="+96 to +184 and +196 to +212"
  [ "$1" -eq 64 ] || words="+48 to +104"
  echo "module ForeignTools: the record is not laid out as this host reads it (words at $words not zero); its flags are not compared"
}
unknown_flag="class ForeignGauge: the record is not laid out as this host reads it (flags 0x10000 hold bits that no flag has); its flags are not compared"
unchecked="asks for what this host does not offer: REALExampleMissingService, PluginRegisterDBEngine; what it registers through PluginRegisterDBEngine is not checked"
# different FIRST SECOND CHANGED: the problem of two parts whose Reset differs, CHANGED (FIRST or
# SECOND) the one whose Reset takes a parameter.
different() {
  local plain="method Reset(), flags 0x0" changed="method Reset(toLevel as Int32), flags 0x0"
  local a=$plain b=$changed
  [ "$3" != "$1" ] || { a=$changed; b=$plain; }
  echo "problem: $1 and $2 register different definitions, first in class ForeignGauge: $1 has \"$a\", $2 has \"$b\""
}

# The cases that every part answers alike, the foreign plug-in and Qel built for one target:
# part_cases SUFFIX PRESET FOLDER BUILD FORM BITS, FORM the library's format and machine as the
# check names them, BITS its word's size; SUFFIX ends each case's name.
part_cases() {
  local suffix=$1 preset=$2 folder=$3 build=$4 form=$5 bits=$6
  # Another folder of the same system, whose machine differs.
  local started=${started[$preset]} ext=so qel=libQel.so crash=".+" wrong="Linux x86-64"
  local wrong_takes="ELF for x86-64"
  [ "$folder" != "Linux x86-64" ] || { wrong="Linux X86" wrong_takes="ELF for i386"; }
  if [[ $folder == Windows* ]]; then
    ext=dll qel=Qel.dll crash="access violation" wrong=Windows wrong_takes="PE for i386"
    [ "$folder" = "Windows x86-64" ] || { wrong="Windows x86-64" wrong_takes="PE for AMD64"; }
  fi
  local part="$r/$folder/foreign.$ext" foreign=$build/foreign_plugin
  expect "good_part$suffix" 0 "$(package Foreign.xojo_plugin "$part=$foreign.$ext")" \
    "warning: $part: $missing" \
    "Foreign.xojo_plugin: no problems, 1 warning" \
    "  $part: $form, exports REALPluginMain; $started, registers 1 class, 1 global method; asked for 4 services, 1 not offered"

  expect "entry_not_exported$suffix" 1 "$(package Foreign.xojo_plugin "$part=${foreign}_unexported.$ext")" \
    "problem: $part: does not export REALPluginMain (it exports RealPluginMain)"

  # On Linux the ending differs with the build: a signal, or the sanitizers' exit status.
  expect "crash_names_last_service$suffix" 1 "$(package Foreign.xojo_plugin "$part=${foreign}_trusting.$ext")" \
    "~problem: $r/$folder/foreign\\.$ext: crashed \\($crash\\) while starting, after asking for REALExampleMissingService \\(not offered\\)" \
    "Foreign.xojo_plugin: 1 problem" \
    "  layout: $r/ holds $folder"

  # What this host cannot judge is a warning that says so, and the rest is checked.
  expect "short_module_record$suffix" 0 "$(package Foreign.xojo_plugin \
    "$part=${foreign}_short_module.$ext")" \
    "warning: $part: $unchecked" \
    "warning: $part: $(short_module "$bits")" \
    "warning: $part: $unknown_flag" \
    "Foreign.xojo_plugin: no problems, 3 warnings" \
    "  $part: $form, exports REALPluginMain; $started, registers 1 class, 1 module, 1 global method; asked for 6 services, 2 not offered"

  expect "qel_part$suffix" 0 "$(package Qel.xojo_plugin "$q/$folder/$qel=$build/$qel")" \
    "Qel.xojo_plugin: no problems" \
    "~  $q/$folder/${qel//./\\.}: ${form//./\\.}, version ${version//./\\.}, exports REALPluginMain; $started, registers .+"

  expect "library_in_other_folder$suffix" 1 "$(package Foreign.xojo_plugin \
    "$r/$wrong/foreign.$ext=$foreign.$ext")" \
    "problem: $r/$wrong/foreign.$ext: $form, where \"$wrong\" takes $wrong_takes"

  # Beside the Linux x86-64 part, in the order the check lists them.
  [ "$folder" != "Linux x86-64" ] || return 0
  local linux_part="$r/Linux x86-64/foreign.so" first=$folder second="Linux x86-64"
  [[ $folder == Windows* ]] || { first="Linux x86-64" second=$folder; }
  expect "registers_as_linux_x86_64$suffix" 0 "$(package Foreign.xojo_plugin "$part=$foreign.$ext" \
    "$linux_part=$so")" \
    "Foreign.xojo_plugin: no problems, 2 warnings" \
    "  $first and $second register the same definitions"

  expect "registers_otherwise$suffix" 1 "$(package Foreign.xojo_plugin \
    "$part=${foreign}_changed.$ext" "$linux_part=$so")" \
    "$(different "$first" "$second" "$folder")"

  # Records this host cannot judge leave their flags out of the comparison too.
  expect "short_module_records_in_two_parts$suffix" 0 "$(package Foreign.xojo_plugin \
    "$part=${foreign}_short_module.$ext" "$linux_part=$linux/foreign_plugin_short_module.so")" \
    "warning: $part: $(short_module "$bits")" \
    "warning: $linux_part: $(short_module 64)" \
    "Foreign.xojo_plugin: no problems, 6 warnings" \
    "  $first and $second register the same definitions"
}

part_cases "" linux "Linux x86-64" "$linux" "ELF for x86-64" 64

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

for part in "${parts[@]}"; do
  IFS='|' read -r preset folder form bits <<<"$part"
  build=${builds[$preset]:-}
  [ -n "$build" ] && [ "$preset" != linux ] || continue
  part_cases "_${preset//-/_}" "$preset" "$folder" "$build" "$form" "$bits"
done

# What is missing to start a part is a warning that says how to give it, one case for each way
# of starting a part that the builds given allow.
# A Linux qelhost with no other build beside its own.
mkdir -p "$scratch/alone/linux" "$scratch/bin"
cp "$linux/qelhost" "$scratch/alone/linux/"
alone=$(realpath "$scratch/alone")
# A PATH that holds unzip alone.
ln -s "$(command -v unzip)" "$scratch/bin/unzip"
# not_started CASE FORM WARNING: the check starts nothing, and says WARNING of the part;
# check_options and qelhost hold what the check is given.
not_started() {
  expect "$1" 0 "$package" "warning: $part: not started: $3" \
    "Foreign.xojo_plugin: no problems, 1 warning" "  $part: $2, exports REALPluginMain; not started"
}

# foreign_alone PRESET: `package` holds the foreign plug-in's part of PRESET's build alone, as
# `part`; `folder`, `form` and `host` are that part's folder, form and host program.
foreign_alone() {
  local each ext=so
  for each in "${parts[@]}"; do
    IFS='|' read -r preset folder form _ <<<"$each"
    [ "$preset" != "$1" ] || break
  done
  host=qelhost
  [[ $folder != Windows* ]] || { ext=dll host=qelhost.exe; }
  part="$r/$folder/foreign.$ext"
  package=$(package Foreign.xojo_plugin "$part=${builds[$1]}/foreign_plugin.$ext")
}

# Every part but Linux x86-64's, checked by a qelhost with no other build beside its own.
check_options=()
qelhost=("$alone/linux/qelhost" check)
for given in "${!builds[@]}"; do
  [ "$given" != linux ] || continue
  foreign_alone "$given"
  not_started "host_not_found_${given//-/_}" "$form" \
    "no host for \"$folder\" at $alone/$given/$host; give $host of the $given build with --host-for \"$folder\"=PATH"
done
qelhost=("$linux/qelhost" check)
unset check_options

if [ -n "${builds[win64]:-}" ]; then
  win64=${builds[win64]}
  foreign_alone win64
  # A Windows host without the build's wrapper beside it, and no wine to run it with.
  mkdir -p "$scratch/lonely64"
  cp "$win64/qelhost.exe" "$scratch/lonely64/"
  check_options=(--host-for "Windows x86-64=$scratch/lonely64/qelhost.exe")
  WINE=$scratch/no-wine not_started wine_not_found "PE for AMD64" \
    "wine not found; WINE names $scratch/no-wine, which is not a program: name wine's loader there, or unset it"
  unset check_options

  # The same build of Qel, but the Linux library says it is of another version.
  other=${version//[0-8]/9}
  [ "$other" != "$version" ] || other=${version//9/8}
  perl -0777 -pe "s/QEL_VERSION=\Q$version\E\0/QEL_VERSION=$other\0/g" "$linux/libQel.so" >"$scratch/libQel.so"
  expect versions_differ 0 "$(package Qel.xojo_plugin "$q/Windows x86-64/Qel.dll=$win64/Qel.dll" \
    "$q/Linux x86-64/libQel.so=$scratch/libQel.so")" \
    "warning: the parts carry different versions: Windows x86-64 $version, Linux x86-64 $other" \
    "Qel.xojo_plugin: no problems, 1 warning"
fi

if [ -n "${builds[win32]:-}" ]; then
  win32=${builds[win32]}
  foreign_alone win32
  # A wine without its 32-bit part, as Debian's wine says it.
  mkdir -p "$scratch/lonely32"
  cp "$win32/qelhost.exe" "$scratch/lonely32/"
  cat >"$scratch/bin/wine-without-32-bits" <<'WINE'
#!/bin/sh
echo "it looks like wine32 is missing, you should install it." >&2
exit 1
WINE
  chmod +x "$scratch/bin/wine-without-32-bits"
  check_options=(--host-for "Windows=$scratch/lonely32/qelhost.exe")
  WINE=$scratch/bin/wine-without-32-bits not_started windows_host_does_not_run "PE for i386" \
    "the host for \"Windows\", $scratch/lonely32/qelhost.exe, does not run under $scratch/bin/wine-without-32-bits (it looks like wine32 is missing, you should install it.); install wine's 32-bit part (Debian's wine32:i386, after dpkg --add-architecture i386) or give another host with --host-for \"Windows\"=PATH"
  unset check_options
fi

if [ -n "${builds[linux-x86]:-}" ]; then
  x86=${builds[linux-x86]}
  foreign_alone linux-x86
  # A host whose loader is not installed, as where i386's C library is missing.
  perl -0777 -pe 's{/lib/ld-linux\.so\.2\0}{/nonexistent/ld.so\0}' "$x86/qelhost" >"$scratch/qelhost-x86"
  chmod +x "$scratch/qelhost-x86"
  check_options=(--host-for "Linux X86=$scratch/qelhost-x86")
  not_started x86_host_does_not_run "ELF for i386" \
    "the host for \"Linux X86\", $scratch/qelhost-x86, does not run here (the system cannot run it: No such file or directory); install i386's C and C++ libraries (Debian's libc6:i386 and libstdc++6:i386, after dpkg --add-architecture i386) or give another host with --host-for \"Linux X86\"=PATH"
  unset check_options
fi

if [ -n "${builds[linux-arm64]:-}" ]; then
  arm64=${builds[linux-arm64]}
  foreign_alone linux-arm64
  check_options=(--host-for "Linux arm64=$arm64/qelhost")
  qelhost=(env "PATH=$scratch/bin" "$linux/qelhost" check)
  not_started arm64_emulator_not_found "ELF for AArch64" \
    "no emulator for \"Linux arm64\" on PATH (qemu-aarch64-static or qemu-aarch64); install Debian's qemu-user-static or give one with --emulator \"Linux arm64\"=PATH"
  # An emulator that finds none of arm64's libraries, as qemu says it.
  cat >"$scratch/bin/qemu-without-libraries" <<'EMULATOR'
#!/bin/sh
echo "qemu-aarch64-static: Could not open '/lib/ld-linux-aarch64.so.1': No such file or directory" >&2
exit 255
EMULATOR
  chmod +x "$scratch/bin/qemu-without-libraries"
  check_options=(--host-for "Linux arm64=$arm64/qelhost" --emulator "Linux arm64=$scratch/bin/qemu-without-libraries")
  qelhost=("$linux/qelhost" check)
  not_started arm64_host_does_not_run "ELF for AArch64" \
    "the host for \"Linux arm64\", $arm64/qelhost, does not run under $scratch/bin/qemu-without-libraries (qemu-aarch64-static: Could not open '/lib/ld-linux-aarch64.so.1': No such file or directory); install arm64's C and C++ libraries (Debian's libc6:arm64 and libstdc++6:arm64, after dpkg --add-architecture arm64) or give another host with --host-for \"Linux arm64\"=PATH"
  unset check_options
fi

# Every part given in one package, the foreign plug-in's and Qel's: each starts and registers
# what the first does.
if [ "${#builds[@]}" -gt 1 ]; then
  foreign=()
  qel=()
  alike=()
  first=
  for part in "${parts[@]}"; do
    IFS='|' read -r preset folder _ _ <<<"$part"
    build=${builds[$preset]:-}
    [ -n "$build" ] || continue
    if [[ $folder == Windows* ]]; then
      foreign+=("$r/$folder/foreign.dll=$build/foreign_plugin.dll")
      qel+=("$q/$folder/Qel.dll=$build/Qel.dll")
    else
      foreign+=("$r/$folder/foreign.so=$build/foreign_plugin.so")
      qel+=("$q/$folder/libQel.so=$build/libQel.so")
    fi
    if [ -z "$first" ]; then
      first=$folder
    else
      alike+=("  $first and $folder register the same definitions")
    fi
  done
  expect good_every_part 0 "$(package Foreign.xojo_plugin "${foreign[@]}")" \
    "Foreign.xojo_plugin: no problems, ${#foreign[@]} warnings" "${alike[@]}"
  expect qel_every_part 0 "$(package Qel.xojo_plugin "${qel[@]}")" \
    "Qel.xojo_plugin: no problems" "  the parts carry the same version, $version" "${alike[@]}"
fi
exit $failed
