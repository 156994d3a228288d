# Initial cache of the Linux release build (make release):
#
#   cmake -S . -B build-release -C cmake/linux-release.cmake \
#     -Dtinyxml2_DIR=$PWD/build-release/deps/prefix/lib/cmake/tinyxml2
#
# libstdc++ and libgcc are linked in, and tinyxml2 comes as the static library
# that scripts/release-deps.sh builds, so the program loads only the C library
# (libc and the loader) at start. The C library stays shared: the clock text
# follows the locale, and a statically linked glibc reads locale data, NSS and
# gconv modules that must match the glibc it was built from, not the one of
# the machine it runs on.

set(CMAKE_BUILD_TYPE Release CACHE STRING "")
set(CMAKE_EXE_LINKER_FLAGS "-static-libstdc++ -static-libgcc" CACHE STRING "")
set(XML2GDT_TESTS OFF CACHE BOOL "")
# The static durable copy that make bench times the program against.
set(XML2GDT_BENCH_TOOLS ON CACHE BOOL "")
# The release archive: xml2gdt-<version>-linux-x64.tar.gz
set(CPACK_SYSTEM_NAME linux-x64 CACHE STRING "")
