# Toolchain for building 64-bit Windows executables on Debian with mingw-w64.
#
#   cmake -S . -B build-win \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#     -DCMAKE_PREFIX_PATH=$PWD/build-win/deps/prefix
#
# Uses the "posix" thread-model compilers (g++-mingw-w64-x86-64-posix):
# GoogleTest needs std::mutex and friends, which the win32 variant lacks.
# Executables are linked fully statically, so they need no DLL next to them.
# Test executables run through wine (if installed), so ctest works here.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)

set(CMAKE_C_COMPILER   ${MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER  ${MINGW_TRIPLET}-windres)

# Static runtime: libgcc, libstdc++ and winpthread are linked into the .exe,
# leaving only Windows system DLLs (KERNEL32, msvcrt, ...) as imports.
set(CMAKE_EXE_LINKER_FLAGS_INIT    "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static-libgcc -static-libstdc++")

# Headers, libraries and packages come only from the target sysroot and from
# the prefixes given in CMAKE_PREFIX_PATH (the cross-built dependencies);
# programs (code generators, wine, ...) come from the host.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
# A prefix that is itself a find root is searched as-is; without this, the
# ONLY modes below would re-root CMAKE_PREFIX_PATH under the sysroot and miss it.
list(APPEND CMAKE_FIND_ROOT_PATH ${CMAKE_PREFIX_PATH})
if(DEFINED ENV{CMAKE_PREFIX_PATH})
  string(REPLACE ":" ";" _mingw_env_prefixes "$ENV{CMAKE_PREFIX_PATH}")
  list(APPEND CMAKE_FIND_ROOT_PATH ${_mingw_env_prefixes})
endif()
list(REMOVE_DUPLICATES CMAKE_FIND_ROOT_PATH)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Run target executables (add_test, gtest_discover_tests, custom commands)
# through wine with a private prefix inside the build tree, so tests never
# touch ~/.wine. mscoree/mshtml are disabled so that creating the prefix does
# not try to install Mono/Gecko. No display is needed for console programs.
#
# The wrapper first starts wineserver and the wine system processes with
# their output on /dev/null, unless a server is already running. Otherwise
# those processes inherit ctest's output pipes and keep each test "running"
# until the server exits (about 3 s after the test itself has finished).
# The server lingers 3 s after the last program, so a whole ctest run shares
# one server and nothing is left running afterwards.
# Creating a fresh prefix takes about 10 s: gtest_discover_tests needs a
# DISCOVERY_TIMEOUT well above its 5 s default.
find_program(MINGW_WINE NAMES wine wine64 wine-stable PATHS /usr/lib/wine
             DOC "wine used to run Windows executables")
find_program(MINGW_WINESERVER NAMES wineserver wineserver64 PATHS /usr/lib/wine
             DOC "wineserver matching MINGW_WINE")
set(MINGW_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH
    "WINEPREFIX used when running Windows executables under wine")
if(MINGW_WINE AND MINGW_WINESERVER AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
  # One line without ";" so it survives CMake lists and Makefile commands.
  # Called as: sh -c SCRIPT WINE WINESERVER PROGRAM ARGS...
  set(_mingw_wine_run [[mkdir -p "$WINEPREFIX" && ("$1" -p3 </dev/null >/dev/null 2>&1 && "$0" wineboot </dev/null >/dev/null 2>&1 || true) && shift && exec "$0" "$@"]])
  set(CMAKE_CROSSCOMPILING_EMULATOR
      ${CMAKE_COMMAND} -E env
      WINEPREFIX=${MINGW_WINEPREFIX}
      WINEDEBUG=-all
      WINEDLLOVERRIDES=mscoree,mshtml=
      /bin/sh -c ${_mingw_wine_run} ${MINGW_WINE} ${MINGW_WINESERVER})
endif()
