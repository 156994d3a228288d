#!/usr/bin/env bash
# Prepares the static Linux release build: builds tinyxml2 from Debian's source
# package (the version of the installed libtinyxml2-dev) and libharu
# (scripts/libharu.sh) as static libraries into <deps>/prefix, so the program
# carries them instead of loading them.
#
# Usage: scripts/release-deps.sh [DEPS_DIR]  (default: build-release/deps)
# Then:  cmake -S . -B build-release -C cmake/linux-release.cmake \
#          -Dtinyxml2_DIR=$PWD/build-release/deps/prefix/lib/cmake/tinyxml2
#
# Skipped when the libraries of those versions are already there.
set -euo pipefail

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
project_dir=$(cd "$script_dir/.." && pwd)
deps_arg=${1:-$project_dir/build-release/deps}
mkdir -p "$deps_arg"
deps=$(cd "$deps_arg" && pwd)
prefix="$deps/prefix"
stamps="$deps/stamps"

bash "$script_dir/install-deps.sh" cmake make g++ dpkg-dev libtinyxml2-dev libsqlite3-dev \
  fonts-liberation2 fonttools icc-profiles-free
bash "$script_dir/tinyxml2-source.sh" "$deps"

tx_version=$(dpkg-query -W -f='${source:Version}' libtinyxml2-dev)
if ! [ -f "$prefix/lib/libtinyxml2.a" ] || ! [ -f "$stamps/tinyxml2" ] ||
   [ "$(cat "$stamps/tinyxml2")" != "$tx_version" ]; then
  printf 'release-deps: building tinyxml2 %s (static)\n' "$tx_version"
  rm -rf "$deps/build/tinyxml2" "$prefix"
  # lib/, not Debian's multiarch lib/x86_64-linux-gnu, so the path above holds.
  cmake -S "$deps/src/tinyxml2" -B "$deps/build/tinyxml2" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_INSTALL_LIBDIR=lib \
    -DBUILD_SHARED_LIBS=OFF \
    -Dtinyxml2_BUILD_TESTING=OFF
  cmake --build "$deps/build/tinyxml2" -j 2
  cmake --install "$deps/build/tinyxml2"
  printf '%s' "$tx_version" >"$stamps/tinyxml2"
fi

# After tinyxml2, whose new build empties the prefix.
bash "$script_dir/libharu.sh" "$deps"
