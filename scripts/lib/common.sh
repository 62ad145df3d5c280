# Shared by the scripts: the packages the project needs, installed when missing.

QEL_PACKAGES=(cmake g++ googletest g++-mingw-w64-x86-64-posix wine64 clang-format clang-tidy valgrind
              clang-14 libclang-rt-14-dev libbenchmark-dev llvm-14-dev libicu-dev zip unzip)

qel_ensure_packages() {
  local missing=() package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
  else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
}

# Usage: qel_stop_wine BUILD_DIR
# Ends the wine processes that the build's own prefix started, and only those, with the
# wineserver its configure found.
qel_stop_wine() {
  if [ -x "$1/wine-stop" ]; then "$1/wine-stop"; fi
}

export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
