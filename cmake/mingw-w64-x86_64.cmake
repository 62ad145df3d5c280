# Cross-compiles for 64-bit Windows (Windows x86-64) with mingw-w64; the test programs run under
# wine64 (cmake/QelWine.cmake).
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(QEL_MINGW_TRIPLET x86_64-w64-mingw32)
# wine's loader for 64-bit programs: Debian's wine64 in /usr/lib/wine, another system's on PATH.
set(QEL_WINE_NAMES wine64 wine)
set(QEL_WINE_PACKAGE wine64)
include(${CMAKE_CURRENT_LIST_DIR}/QelMingwCross.cmake)
