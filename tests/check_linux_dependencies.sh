#!/usr/bin/env bash
# Usage: check_linux_dependencies.sh LIBRARY OBJDUMP READELF
# The Linux library loads on the systems Xojo users run: it needs no library but the C and C++
# runtimes' own, and no symbol version newer than glibc 2.28 (RHEL 8, Debian 10, Ubuntu 18.04)
# and the C++ runtime of GCC 5 (GLIBCXX_3.4.21, CXXABI_1.3.9, GCC_4.8.0); on 32-bit ARM, the
# processors of a Raspberry Pi 2 and later.
set -euo pipefail
library=$1
objdump=$2
readelf=$3
fail=0

allowed_libraries=(libc.so.6 libdl.so.2 libm.so.6 libstdc++.so.6 libgcc_s.so.1)
# By the family of a version's name, the newest allowed.
declare -A newest=([GLIBC]=2.28 [GLIBCXX]=3.4.21 [CXXABI]=1.3.9 [GCC]=4.8.0)
# By objdump's name of the processor, glibc's first version there: dlopen and dlsym are bound to it.
# objdump names 32-bit ARM by the architecture built for (armv7, armv8-a): all are family arm.
declare -A first_glibc=([i386:x86-64]=GLIBC_2.2.5 [aarch64]=GLIBC_2.17 [i386]=GLIBC_2.0 [arm]=GLIBC_2.4)
# Where dlopen's first version is a later one: on i386, glibc 2.1's, which takes today's flags.
declare -A first_dlopen=([i386]=GLIBC_2.1)

headers=$("$objdump" -p "$library")
symbols=$("$objdump" -T "$library")

mapfile -t needed < <(awk '$1 == "NEEDED" {print $2}' <<<"$headers")
for lib in "${needed[@]}"; do
  if ! printf '%s\n' "${allowed_libraries[@]}" | grep -qxF -- "$lib"; then
    echo "needs $lib, which is not one of ${allowed_libraries[*]}"
    fail=1
  fi
done

# Lines of "Version References": "required from FILE:", then "HASH FLAGS INDEX NAME" a version.
mapfile -t versions < <(awk '/^Version References:/ {on = 1; next} on && /^$/ {on = 0}
                              on && $1 ~ /^0x/ {print $4}' <<<"$headers" | sort -uV)
for version in "${versions[@]}"; do
  family=${version%%_*}
  number=${version#*_}
  if [ -z "${newest[$family]+set}" ]; then
    echo "needs $version, of no runtime it may need"
    fail=1
  elif [ "$(printf '%s\n' "$number" "${newest[$family]}" | sort -V | tail -n 1)" != "${newest[$family]}" ]; then
    # Dynamic symbol lines end "(VERSION) NAME" for a reference.
    users=$(awk -v v="($version)" 'NF > 1 && $(NF - 1) == v {print $NF}' <<<"$symbols" | tr '\n' ' ')
    echo "needs $version, newer than ${family}_${newest[$family]}: $users"
    fail=1
  fi
done

# dlopen and dlsym are bound to their first version, which lives in libdl on glibc before 2.34.
architecture=$("$objdump" -f "$library" | sed -n 's/^architecture: \([^,]*\),.*/\1/p')
family=$architecture
[[ $architecture == arm* ]] && family=arm
first=${first_glibc[$family]:-}
if [ -z "$first" ]; then
  echo "glibc's first version on $family is not known: add it to first_glibc in $0"
  fail=1
fi
dl_bindings=$(awk 'NF > 1 && $NF ~ /^dl(open|sym|close|error|addr)$/ {print $NF $(NF - 1)}' <<<"$symbols" |
                sort -u | tr '\n' ' ')
for binding in $dl_bindings; do
  name=${binding%%(*}
  expected=$first
  [ "$name" = dlopen ] && expected=${first_dlopen[$family]:-$first}
  if [ -n "$expected" ] && [ "$binding" != "$name($expected)" ]; then
    echo "binds $binding, not $name($expected): bind it as plugin/platform/linux_dl.h does"
    fail=1
  fi
done
if [ -n "$dl_bindings" ] && ! printf '%s\n' "${needed[@]}" | grep -qxF libdl.so.2; then
  echo "binds ${dl_bindings}but does not need libdl.so.2, which holds them before glibc 2.34: link with -l:libdl.so.2 under --no-as-needed"
  fail=1
fi

# On 32-bit ARM the build attributes ask for no more than ARMv7, and for no NEON, which not every
# ARMv7 core has.
if [ "$family" = arm ]; then
  attributes=$("$readelf" -A "$library")
  cpu=$(sed -n 's/^ *Tag_CPU_arch: //p' <<<"$attributes")
  if [[ ! $cpu =~ ^v[4-7] ]]; then
    echo "built for ${cpu:-no processor named} (Tag_CPU_arch), newer than ARMv7: build for -march=armv7-a"
    fail=1
  fi
  simd=$(sed -n 's/^ *Tag_Advanced_SIMD_arch: //p' <<<"$attributes")
  if [ -n "$simd" ]; then
    echo "uses Advanced SIMD ($simd), which an ARMv7 core may lack: choose NEON at run time, if at all"
    fail=1
  fi
fi

[ $fail -eq 0 ] && echo "needs ${needed[*]}; versions ${versions[*]}"
exit $fail
