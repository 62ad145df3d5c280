# Cross-compiles for Linux arm64 (AArch64) with Debian's cross compiler; the test programs run
# under qemu's user-mode emulator (cmake/QelEmulator.cmake).
set(CMAKE_SYSTEM_PROCESSOR aarch64)
# What runs this processor's programs here; Debian's name for it and the multiarch folder of
# its run-time libraries.
set(QEL_EMULATOR_NAMES qemu-aarch64-static qemu-aarch64)
set(QEL_DEBIAN_ARCH arm64)
set(QEL_MULTIARCH aarch64-linux-gnu)
set(QEL_CROSS_TRIPLET aarch64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/QelLinuxCross.cmake)
