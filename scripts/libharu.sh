#!/usr/bin/env bash
# Builds libharu as a static library into DEPS_DIR/prefix (lib/libhpdfs.a and
# include/hpdf*.h), from the upstream tarball of Debian's source package
# (scripts/libharu-source.sh fetches it once, checked against
# scripts/libharu.sha256, into build-deps/), with our changes of
# scripts/libharu.patch applied. PNG support is off; zlib comes from Debian:
# zlib1g-dev for the host, libz-mingw-w64-dev with the toolchain.
#
# Usage: scripts/libharu.sh DEPS_DIR [TOOLCHAIN_FILE]
#   without TOOLCHAIN_FILE for the host (make build, make release, the
#   sanitizer and fuzz builds), with cmake/mingw-w64-x86_64.cmake for Windows.
#
# Skipped when the library of that tarball and that patch is already there.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: bash $0 DEPS_DIR [TOOLCHAIN_FILE]" >&2
  exit 2
fi
script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
project_dir=$(cd "$script_dir/.." && pwd)
mkdir -p "$1"
deps=$(cd "$1" && pwd)
prefix="$deps/prefix"
stamps="$deps/stamps"
toolchain=${2:-}

read -r sha tarball <"$script_dir/libharu.sha256"
patch_file="$script_dir/libharu.patch"
# The stamp names the tarball and its checksum, and the patch's; a new one
# of either rebuilds.
want="$tarball $sha patch $(sha256sum "$patch_file" | cut -d' ' -f1)"
if [ -f "$prefix/lib/libhpdfs.a" ] && [ -f "$prefix/include/hpdf.h" ] &&
   [ -f "$stamps/libharu" ] && [ "$(cat "$stamps/libharu")" = "$want" ]; then
  exit 0
fi

if [ -n "$toolchain" ]; then
  bash "$script_dir/install-deps.sh" cmake make xz-utils patch libz-mingw-w64-dev \
    g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
else
  bash "$script_dir/install-deps.sh" cmake make xz-utils patch gcc zlib1g-dev
fi
source_tarball=$(bash "$script_dir/libharu-source.sh" "$project_dir/build-deps")

printf 'libharu: building %s%s (static)\n' "$tarball" "${toolchain:+ with $(basename "$toolchain")}"
rm -rf "$deps/src/libharu" "$deps/build/libharu"
mkdir -p "$deps/src/libharu" "$stamps"
tar -xJf "$source_tarball" -C "$deps/src/libharu" --strip-components=1
patch -p1 --quiet --forward -d "$deps/src/libharu" <"$patch_file"
# Its CMakeLists.txt asks for CMake 2.4.8; the policy floor keeps newer CMake
# releases building it. LIBHPDF_STATIC alone: no shared library, no demos.
toolchain_options=()
[ -n "$toolchain" ] && toolchain_options=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
cmake -S "$deps/src/libharu" -B "$deps/build/libharu" \
  ${toolchain_options[@]+"${toolchain_options[@]}"} \
  -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DCMAKE_POLICY_VERSION_MINIMUM=3.5 \
  -DCMAKE_POSITION_INDEPENDENT_CODE=ON \
  -DLIBHPDF_SHARED=OFF -DLIBHPDF_STATIC=ON -DLIBHPDF_EXAMPLES=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_PNG=ON \
  -DZLIB_USE_STATIC_LIBS=ON \
  -Wno-dev
cmake --build "$deps/build/libharu" -j 2
cmake --install "$deps/build/libharu"
printf '%s' "$want" >"$stamps/libharu"
