# Cross-building for 64-bit Windows with MinGW-w64 from Debian:
#   cmake -S . -B build-windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
# The posix thread variant of the compiler: the win32 one of GCC 12 has no
# std::mutex or std::thread, which GoogleTest needs.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(AI_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${AI_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${AI_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${AI_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${AI_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Fully static: without -static, libwinpthread-1.dll would have to ship
# beside the executables. With it they import only KERNEL32 and msvcrt.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Test executables (also gtest_discover_tests) run under wine, in a prefix
# of the build tree's own so that ~/.wine is never made or touched, and in
# a locale of their own: wine takes its code pages and the character set of
# file names from the Unix locale, and under C (no LANG: containers, cron,
# env -i) every Cyrillic letter becomes "?". C.UTF-8 is built into glibc.
set(AI_WINE_LOCALE C.UTF-8)
find_program(AI_WINE wine)
if(AI_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env WINEPREFIX=${CMAKE_BINARY_DIR}/prefix WINEDEBUG=-all
      LC_ALL=${AI_WINE_LOCALE} ${AI_WINE})
endif()
