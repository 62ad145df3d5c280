# Cross-compiles for Linux ARM (32-bit ARMv7, hard-float) with Debian's cross compiler; the test
# programs run under qemu's user-mode emulator (cmake/QelEmulator.cmake).
set(CMAKE_SYSTEM_PROCESSOR arm)
# What runs this processor's programs here; Debian's name for it and the multiarch folder of
# its run-time libraries.
set(QEL_EMULATOR_NAMES qemu-arm-static qemu-arm)
set(QEL_DEBIAN_ARCH armhf)
set(QEL_MULTIARCH arm-linux-gnueabihf)
set(QEL_CROSS_TRIPLET arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/QelLinuxCross.cmake)
