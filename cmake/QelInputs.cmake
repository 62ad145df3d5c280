# What the build takes from this machine rather than from the project, each given by a cache
# variable and checked when configuring, so that a missing one is named before anything builds.

# Stops the configure: what is missing, what needs it, then each way to give it (ARGN).
function(qel_missing what needed_by)
  list(JOIN ARGN "\n  - " ways)
  message(FATAL_ERROR "${what}\n${needed_by}\nTo give it:\n  - ${ways}")
endfunction()

# ICU's common library: a peer in the bench and a second opinion in the fuzzers, on Linux.
macro(qel_find_icu needed_by)
  find_package(ICU QUIET COMPONENTS uc)
  if(NOT ICU_FOUND)
    qel_missing("ICU's common library (libicuuc and unicode/*.h) was not found."
                "${needed_by}"
                "install the Debian package libicu-dev"
                "or give its prefix, which holds include/unicode/ and lib/, with -DICU_ROOT=DIR")
  endif()
endmacro()

if(BUILD_TESTING)
  set(QEL_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH
      "GoogleTest's sources, which the test programs build with this build's compiler")
  if(NOT EXISTS "${QEL_GTEST_SOURCE_DIR}/CMakeLists.txt")
    qel_missing("GoogleTest's sources were not found: QEL_GTEST_SOURCE_DIR is \"${QEL_GTEST_SOURCE_DIR}\", which holds no CMakeLists.txt."
                "The test programs build GoogleTest from source with this build's compiler."
                "install the Debian package googletest, which puts them in /usr/src/googletest"
                "or give the folder with -DQEL_GTEST_SOURCE_DIR=DIR"
                "or configure without the tests, -DBUILD_TESTING=OFF")
  endif()

  # On Linux the tests ask GIO itself what KindKVX should answer (qel_gio); the plug-in loads it
  # at run time. The tests declare their few calls themselves (tests/api/gio_calls.h), in the
  # target's widths; the build for this machine checks them against GLib's own headers.
  if(NOT WIN32)
    add_library(qel_gio INTERFACE)
    if(CMAKE_CROSSCOMPILING)
      # Of another processor only GIO's run-time libraries are installed, linked by file.
      set(qel_gio_libraries)
      foreach(name IN ITEMS gio gobject glib)
        string(TOUPPER ${name} upper)
        find_library(QEL_${upper}_LIBRARY NAMES lib${name}-2.0.so.0 PATHS /usr/lib/${QEL_MULTIARCH}
                     NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH
                     DOC "lib${name}-2.0.so.0 of ${CMAKE_SYSTEM_PROCESSOR}")
        if(NOT QEL_${upper}_LIBRARY)
          qel_missing("GIO's run-time library lib${name}-2.0.so.0 for ${CMAKE_SYSTEM_PROCESSOR} was not found in /usr/lib/${QEL_MULTIARCH}."
                      "The tests compare what KindKVX answers on Linux with GIO's own answer, asked by the test programs."
                      "install the Debian package libglib2.0-0:${QEL_DEBIAN_ARCH}, after dpkg --add-architecture ${QEL_DEBIAN_ARCH} and apt-get update"
                      "or give the library with -DQEL_${upper}_LIBRARY=FILE"
                      "or configure without the tests, -DBUILD_TESTING=OFF")
        endif()
        list(APPEND qel_gio_libraries ${QEL_${upper}_LIBRARY})
      endforeach()
      target_link_libraries(qel_gio INTERFACE ${qel_gio_libraries})
    else()
      find_package(PkgConfig QUIET)
      if(PkgConfig_FOUND)
        pkg_check_modules(QEL_GIO QUIET IMPORTED_TARGET gio-2.0)
      endif()
      if(NOT QEL_GIO_FOUND)
        qel_missing("GIO's headers and library (gio-2.0, through pkg-config) were not found."
                    "The tests compare what KindKVX answers on Linux with GIO's own answer."
                    "install the Debian package libglib2.0-dev, which brings pkg-config"
                    "or give the folder of gio-2.0.pc with PKG_CONFIG_PATH"
                    "or configure without the tests, -DBUILD_TESTING=OFF")
      endif()
      target_link_libraries(qel_gio INTERFACE PkgConfig::QEL_GIO)
      target_compile_definitions(qel_gio INTERFACE QEL_GIO_HEADERS)
    endif()
  endif()

  get_filename_component(qel_shared_data ${PROJECT_SOURCE_DIR}/../shared/data ABSOLUTE)
  set(QEL_SHARED_DATA_DIR ${qel_shared_data} CACHE PATH
      "Test data from outside the project; it holds UTF-8-test.txt")
  if(NOT EXISTS "${QEL_SHARED_DATA_DIR}/UTF-8-test.txt")
    qel_missing("The shared test data was not found: QEL_SHARED_DATA_DIR is \"${QEL_SHARED_DATA_DIR}\", which holds no UTF-8-test.txt."
                "The transcoder and stress tests read UTF-8-test.txt, Markus Kuhn's UTF-8 decoder stress test, from there; it lies in shared/data beside the project's folder."
                "give the folder that holds UTF-8-test.txt with -DQEL_SHARED_DATA_DIR=DIR"
                "or configure without the tests, -DBUILD_TESTING=OFF, as scripts/package and scripts/demo do")
  endif()
endif()
