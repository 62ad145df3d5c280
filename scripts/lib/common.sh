# Shared by the scripts: the packages the project needs, installed when missing.

# The Debian packages by what needs them; each script asks for the groups it uses. A configure
# with tests (every preset but fuzz) builds GoogleTest from its sources, and the win64 one finds
# wine for them; the linux presets also configure the bench and the fuzzers' replays, hence
# Google Benchmark, LLVM and ICU, and their tests ask GIO (libglib2.0-dev) what KindKVX should
# answer, from the shared MIME database. The style tools and valgrind serve only the tests.
declare -A QEL_PACKAGES=(
  [linux]="cmake g++ googletest libbenchmark-dev llvm-14-dev libicu-dev shared-mime-info libglib2.0-0 libglib2.0-dev"
  [style]="clang-format clang-tidy"
  [windows]="cmake googletest g++-mingw-w64-x86-64-posix wine64"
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
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    {
      apt-get update -q &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
    } >>"${QEL_APT_LOG:-/dev/stdout}" 2>&1 || {
      echo "apt-get could not install them${QEL_APT_LOG:+ (its output is in $QEL_APT_LOG)}" >&2
      exit 1
    }
  else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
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
