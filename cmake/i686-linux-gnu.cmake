# Cross-compiles for Linux X86 (32-bit, i386) with Debian's cross compiler; the test programs run
# natively on an x86-64 machine with the i386 run-time libraries, so no emulator stands before them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/i686-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)

# No emulator: the kernel runs i386 programs itself. Debian's name for the processor and the
# multiarch folder of its run-time libraries.
set(QEL_EMULATOR_NAMES)
set(QEL_DEBIAN_ARCH i386)
set(QEL_MULTIARCH i386-linux-gnu)
