# The Windows programs of a cross build run under wine, in a prefix inside the build folder:
# wine-run runs one of them (CTest's emulator), wine-stop ends what that prefix started.

# Debian's wine64 and wine32 put their loaders in /usr/lib/wine and nothing on PATH; other
# systems have them on PATH, and a prefix's server has to be the one beside its loader. The
# toolchain file names the loader for its programs' width (QEL_WINE_NAMES) and its package.
find_program(QEL_WINE NAMES ${QEL_WINE_NAMES} HINTS /usr/lib/wine
             DOC "wine's loader, which runs the Windows test programs (${CMAKE_SYSTEM_PROCESSOR})")
get_filename_component(qel_wine_dir "${QEL_WINE}" DIRECTORY)
find_program(QEL_WINESERVER NAMES wineserver HINTS ${qel_wine_dir} /usr/lib/wine
             DOC "the wineserver of QEL_WINE, which wine-stop asks to end the build's prefix")

if(BUILD_TESTING)
  list(JOIN QEL_WINE_NAMES " or " qel_wine_names)
  foreach(program IN ITEMS QEL_WINE QEL_WINESERVER)
    if(NOT EXISTS "${${program}}" OR IS_DIRECTORY "${${program}}")
      qel_missing("No wine to run the tests: ${program} is \"${${program}}\", which is no program."
                  "The Windows test programs run under wine; its loader (${qel_wine_names}) and the wineserver beside it are looked for in /usr/lib/wine, then on PATH."
                  "install the Debian package ${QEL_WINE_PACKAGE}"
                  "or give the loader with -DQEL_WINE=FILE and its server with -DQEL_WINESERVER=FILE"
                  "or configure without the tests, -DBUILD_TESTING=OFF")
    endif()
  endforeach()
endif()

foreach(script IN ITEMS wine-run wine-stop)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${script}.sh.in ${CMAKE_BINARY_DIR}/${script} @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
endforeach()
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_BINARY_DIR}/wine-run)
