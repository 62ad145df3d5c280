# Shared by the scripts: the packages the project needs, installed when missing.

# The Debian packages by what needs them; each script asks for the groups it uses. A configure
# with tests (every preset but fuzz) builds GoogleTest from its sources, and the win64 one finds
# wine for them; the linux presets also configure the bench and the fuzzers' replays, hence
# Google Benchmark, LLVM and ICU, and their tests ask GIO (libglib2.0-dev) what KindKVX should
# answer, from the shared MIME database. The style tools and valgrind serve only the tests. The
# arm64 and ARM (32-bit) builds run their tests under qemu with that processor's own C, C++ and
# GIO run-time libraries (a package NAME:ARCH is of that foreign architecture), the x86 (32-bit)
# build natively with i386's; the tests declare their GIO calls themselves, so a build for another
# processor needs no GIO headers. The 32-bit Windows DLL's tests run under wine's 32-bit loader
# (wine32:i386), in a prefix wine64 sets up as it does for the 64-bit DLL.
declare -A QEL_PACKAGES=(
  [linux]="cmake g++ googletest libbenchmark-dev llvm-14-dev libicu-dev shared-mime-info libglib2.0-0 libglib2.0-dev"
  [style]="clang-format clang-tidy"
  [windows]="cmake googletest g++-mingw-w64-x86-64-posix wine64 g++-mingw-w64-i686-posix wine32:i386"
  [arm64]="cmake googletest g++-aarch64-linux-gnu qemu-user-static shared-mime-info libc6:arm64 libstdc++6:arm64 libglib2.0-0:arm64"
  [arm]="cmake googletest g++-arm-linux-gnueabihf qemu-user-static shared-mime-info libc6:armhf libstdc++6:armhf libglib2.0-0:armhf"
  [x86]="cmake googletest g++-i686-linux-gnu shared-mime-info libc6:i386 libstdc++6:i386 libglib2.0-0:i386"
  [valgrind]="valgrind"
  [fuzz]="cmake clang-14 libclang-rt-14-dev libicu-dev"
  [package]="zip unzip"
)

# Usage: [QEL_APT_LOG=FILE] qel_ensure_packages GROUP...
# apt-get's output goes to FILE when given.
qel_ensure_packages() {
  local wanted=() missing=() packages=() group package
  for group in "$@"; do
    [ -n "${QEL_PACKAGES[$group]+set}" ] || { echo "qel_ensure_packages: no group $group" >&2; exit 2; }
    read -r -a packages <<<"${QEL_PACKAGES[$group]}"
    wanted+=("${packages[@]}")
  done
  for package in $(printf '%s\n' "${wanted[@]}" | sort -u); do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  # The foreign architectures of the missing packages that dpkg does not know yet.
  local architectures=() architecture
  for architecture in $(printf '%s\n' "${missing[@]}" | sed -n 's/^[^:]*://p' | sort -u); do
    dpkg --print-foreign-architectures | grep -qxF "$architecture" || architectures+=("$architecture")
  done
  if [ "$(id -u)" -eq 0 ]; then
    for architecture in "${architectures[@]}"; do
      echo "Adding the architecture $architecture"
      dpkg --add-architecture "$architecture"
    done
    echo "Installing: ${missing[*]}"
    {
      apt-get update -q &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
    } >>"${QEL_APT_LOG:-/dev/stdout}" 2>&1 || {
      echo "apt-get could not install them${QEL_APT_LOG:+ (its output is in $QEL_APT_LOG)}" >&2
      exit 1
    }
  else
    local add=""
    for architecture in "${architectures[@]}"; do add+="sudo dpkg --add-architecture $architecture && "; done
    echo "Missing Debian packages. Install them with:" >&2
    echo "  ${add}sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# Usage: qel_quietly COMMAND...
# Runs COMMAND and shows its output only when it fails.
qel_quietly() {
  local log status=0
  log=$(mktemp)
  "$@" >"$log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || cat "$log" >&2
  rm -f "$log"
  return "$status"
}

# Usage: qel_configure_once PRESET DIR
# Configures DIR from PRESET when it holds no build yet, without the tests: they need data from
# outside the project, and what a user builds does not. The presets switch the tests on, so a
# later configure from the preset (scripts/test, cmake --workflow) brings them back.
qel_configure_once() {
  [ -f "$2/CMakeCache.txt" ] || qel_quietly cmake --preset "$1" -B "$2" -DBUILD_TESTING=OFF
}

# Usage: qel_stop_wine BUILD_DIR
# Ends the wine processes that the build's own prefix started, and only those, with the
# wineserver its configure found.
qel_stop_wine() {
  if [ -x "$1/wine-stop" ]; then "$1/wine-stop"; fi
}

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
