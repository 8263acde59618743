# Cross build for 64-bit Windows with Debian's mingw-w64 (the posix thread variant:
# g++-mingw-w64-x86-64-posix). Programs are linked statically, so they need none of the
# toolchain's DLLs, and run under Wine, so that ctest runs the tests as on a native build.
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DTINYXML_ROOT=<prefix> -DCMAKE_FIND_ROOT_PATH=<prefix>
#
# where <prefix> holds the dependencies built for the target (GoogleTest, TinyXML); the
# packages of the build machine are never used.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TERVOX_MINGW_TRIPLET x86_64-w64-mingw32)
# The generic compiler names point at the win32 thread variant when both are installed.
set(CMAKE_C_COMPILER ${TERVOX_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TERVOX_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${TERVOX_MINGW_TRIPLET}-windres)

list(APPEND CMAKE_FIND_ROOT_PATH /usr/${TERVOX_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ runtimes and winpthreads go into every program and DLL.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

# Wine runs what was built: a prefix of its own in the build folder, no debug chatter.
find_program(TERVOX_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(TERVOX_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR
    env WINEDEBUG=-all WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDLLOVERRIDES=mscoree,mshtml=
    ${TERVOX_WINE})
endif()

# Windows finds a program's DLLs beside it: every program and DLL of the build goes into
# one folder.
if(NOT CMAKE_RUNTIME_OUTPUT_DIRECTORY)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
