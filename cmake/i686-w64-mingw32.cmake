# Cross-compiles for 32-bit Windows (Windows x86, PE i386) with mingw-w64; the test programs run
# under wine's 32-bit loader (cmake/QelWine.cmake).
set(CMAKE_SYSTEM_PROCESSOR i686)
set(QEL_MINGW_TRIPLET i686-w64-mingw32)
# wine's loader for 32-bit programs: Debian's wine32:i386 puts it in /usr/lib/wine as wine.
set(QEL_WINE_NAMES wine)
set(QEL_WINE_PACKAGE wine32:i386)
include(${CMAKE_CURRENT_LIST_DIR}/QelMingwCross.cmake)
