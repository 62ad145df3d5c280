# Cross-compiles for Linux arm64 (AArch64) with Debian's cross compiler; the test programs run
# under qemu's user-mode emulator (cmake/QelEmulator.cmake).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# What runs this processor's programs here; Debian's name for it and the multiarch folder of
# its run-time libraries.
set(QEL_EMULATOR_NAMES qemu-aarch64-static qemu-aarch64)
set(QEL_DEBIAN_ARCH arm64)
set(QEL_MULTIARCH aarch64-linux-gnu)
