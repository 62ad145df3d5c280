# The programs of a Linux build for another processor run under that processor's user-mode
# emulator, which CTest puts before each test program. The toolchain file names the emulator
# (QEL_EMULATOR_NAMES); it is called by name, since binfmt_misc may not be mounted.
find_program(QEL_EMULATOR NAMES ${QEL_EMULATOR_NAMES}
             DOC "the user-mode emulator that runs this build's programs (${CMAKE_SYSTEM_PROCESSOR})")

if(BUILD_TESTING AND (NOT EXISTS "${QEL_EMULATOR}" OR IS_DIRECTORY "${QEL_EMULATOR}"))
  list(JOIN QEL_EMULATOR_NAMES " or " qel_emulator_names)
  qel_missing("No emulator to run the tests: QEL_EMULATOR is \"${QEL_EMULATOR}\", which is no program."
              "The ${CMAKE_SYSTEM_PROCESSOR} test programs run under ${qel_emulator_names}, looked for on PATH."
              "install the Debian package qemu-user-static"
              "or give the emulator with -DQEL_EMULATOR=FILE"
              "or configure without the tests, -DBUILD_TESTING=OFF")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR ${QEL_EMULATOR})
