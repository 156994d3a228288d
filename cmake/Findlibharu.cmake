# Finds the static libharu that scripts/libharu.sh builds into
# <build>/deps/prefix (XML2GDT_DEPS_PREFIX), and only there: never a shared
# libhpdf of the system, so every build links the same version. Defines the
# imported target libharu::hpdf, which brings zlib as a static library.

set(XML2GDT_DEPS_PREFIX "${CMAKE_BINARY_DIR}/deps/prefix" CACHE PATH
    "Prefix of the dependencies built from Debian's source packages")

find_path(LIBHARU_INCLUDE_DIR hpdf.h
  PATHS "${XML2GDT_DEPS_PREFIX}/include" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_library(LIBHARU_LIBRARY NAMES libhpdfs.a
  PATHS "${XML2GDT_DEPS_PREFIX}/lib" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

# Debian's zlib1g-dev (libz-mingw-w64-dev for Windows), linked in.
set(ZLIB_USE_STATIC_LIBS ON)
find_package(ZLIB QUIET)

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(libharu
  REQUIRED_VARS LIBHARU_LIBRARY LIBHARU_INCLUDE_DIR ZLIB_FOUND
  REASON_FAILURE_MESSAGE "run 'bash scripts/libharu.sh ${CMAKE_BINARY_DIR}/deps' (make deps does it for build/)")

if(libharu_FOUND AND NOT TARGET libharu::hpdf)
  add_library(libharu::hpdf STATIC IMPORTED)
  set_target_properties(libharu::hpdf PROPERTIES
    IMPORTED_LOCATION "${LIBHARU_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${LIBHARU_INCLUDE_DIR}"
    INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
endif()
