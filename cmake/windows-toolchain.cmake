# Cross-building for 64-bit Windows with Debian's MinGW-w64 (./build-windows uses it). The -posix
# compilers: the win32 thread model has no std::thread. Everything is linked statically, so the
# programs need no MinGW or SDL DLL beside them. ZODO_WINDOWS_PREFIX names the folder of the
# cross-built libraries; Wine runs the programs that the build and the tests start.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ZODO_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZODO_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZODO_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZODO_MINGW}-windres)
set(CMAKE_AR ${ZODO_MINGW}-gcc-ar-posix)
set(CMAKE_RANLIB ${ZODO_MINGW}-gcc-ranlib-posix)

set(ZODO_WINDOWS_PREFIX "" CACHE PATH "The cross-built libraries")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZODO_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${ZODO_MINGW} ${ZODO_WINDOWS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# GCC 12 warns wrongly of overlapping copies in its own std::string operator+ (its bug 105329).
set(CMAKE_CXX_FLAGS_INIT "-Wno-restrict")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
find_program(ZODO_WINE NAMES wine)
if(ZODO_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZODO_WINE})
endif()
