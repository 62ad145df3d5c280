#!/usr/bin/env bash
# Usage: check_linux_dependencies.sh LIBRARY OBJDUMP
# The Linux library loads on the systems Xojo users run: it needs no library but the C and C++
# runtimes' own, and no symbol version newer than glibc 2.28 (RHEL 8, Debian 10, Ubuntu 18.04)
# and the C++ runtime of GCC 5 (GLIBCXX_3.4.21, CXXABI_1.3.9, GCC_4.8.0).
set -euo pipefail
library=$1
objdump=$2
fail=0

allowed_libraries=(libc.so.6 libdl.so.2 libm.so.6 libstdc++.so.6 libgcc_s.so.1)
# By the family of a version's name, the newest allowed.
declare -A newest=([GLIBC]=2.28 [GLIBCXX]=3.4.21 [CXXABI]=1.3.9 [GCC]=4.8.0)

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

# dlopen and dlsym bound to their first version live in libdl on glibc before 2.34.
dl_users=$(awk 'NF > 1 && $(NF - 1) == "(GLIBC_2.2.5)" && $NF ~ /^dl(open|sym|close|error|addr)$/ {print $NF}' \
             <<<"$symbols" | tr '\n' ' ')
if [ -n "$dl_users" ] && ! printf '%s\n' "${needed[@]}" | grep -qxF libdl.so.2; then
  echo "binds ${dl_users}by their first version but does not need libdl.so.2"
  fail=1
fi

[ $fail -eq 0 ] && echo "needs ${needed[*]}; versions ${versions[*]}"
exit $fail
