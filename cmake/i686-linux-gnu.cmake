# Cross-compiles for Linux X86 (32-bit, i386) with Debian's cross compiler; the test programs run
# natively on an x86-64 machine with the i386 run-time libraries, so no emulator stands before them.
set(CMAKE_SYSTEM_PROCESSOR i686)
# Debian's name for the processor and the multiarch folder of its run-time libraries.
set(QEL_EMULATOR_NAMES)
set(QEL_DEBIAN_ARCH i386)
set(QEL_MULTIARCH i386-linux-gnu)
set(QEL_CROSS_TRIPLET i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/QelLinuxCross.cmake)
