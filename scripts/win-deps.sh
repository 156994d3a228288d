#!/usr/bin/env bash
# Prepares the Windows cross-build: installs the mingw-w64 toolchain and wine,
# then cross-builds tinyxml2 (from Debian's source package), libharu
# (scripts/libharu.sh), SQLite (scripts/sqlite.sh) and GoogleTest (from
# Debian's /usr/src/googletest) as static libraries into <deps>/prefix.
#
# Usage: scripts/win-deps.sh [DEPS_DIR]  (default: build-win/deps in the project)
# Then:  cmake -S . -B build-win \
#          -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#          -DCMAKE_PREFIX_PATH=$PWD/build-win/deps/prefix
#
# Every step is skipped when its result is already there, so re-runs are quick.
# Outside DEPS_DIR it only installs Debian packages; the sources come through
# an apt configuration of its own (scripts/debian-source.sh).
set -euo pipefail

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
project_dir=$(cd "$script_dir/.." && pwd)
toolchain="$project_dir/cmake/mingw-w64-x86_64.cmake"
deps_arg=${1:-$project_dir/build-win/deps}
mkdir -p "$deps_arg"
deps=$(cd "$deps_arg" && pwd)
prefix="$deps/prefix"
stamps="$deps/stamps"
jobs=$(nproc 2>/dev/null || echo 2)

log() { printf 'win-deps: %s\n' "$*"; }
is_root() { [ "$(id -u)" -eq 0 ]; }

# --- 1. Debian packages -------------------------------------------------------
# wine provides /usr/bin/wine, wine64 the 64-bit loader it starts; recommends
# are skipped (wine's fonts, 32-bit wine, ... are not needed for console
# programs). The report's fonts and colour profile, built into the program,
# come from fonts-liberation2 and icc-profiles-free (fonttools subsets them).
packages=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 wine wine64
          dpkg-dev cmake make googletest libtinyxml2-dev libz-mingw-w64-dev xz-utils
          patch poppler-utils qpdf fonts-liberation2 fonttools icc-profiles-free
          sqlite3)
missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if ! is_root; then
    echo "win-deps: missing packages; run:" >&2
    echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  log "installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

mkdir -p "$stamps"
# A stamp holds the version it was made for, so a new version rebuilds; the
# step's output must still exist too.
stamp_ok() { [ -e "$3" ] && [ -f "$stamps/$1" ] && [ "$(cat "$stamps/$1")" = "$2" ]; }
stamp_set() { printf '%s' "$2" >"$stamps/$1"; }

# --- 2. tinyxml2 sources, same version as the installed libtinyxml2-dev -------
tx_version=$(dpkg-query -W -f='${source:Version}' libtinyxml2-dev)
tx_src="$deps/src/tinyxml2"

bash "$script_dir/tinyxml2-source.sh" "$deps"

# Configures, builds and installs one CMake project into the prefix.
cross_build() {
  local name=$1 srcdir=$2; shift 2
  rm -rf "$deps/build/$name"
  cmake -S "$srcdir" -B "$deps/build/$name" \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" \
    -DBUILD_SHARED_LIBS=OFF \
    "$@"
  cmake --build "$deps/build/$name" -j "$jobs"
  cmake --install "$deps/build/$name"
}

# --- 3. tinyxml2, static ----------------------------------------------------------
if ! stamp_ok tinyxml2 "$tx_version" "$prefix/lib/libtinyxml2.a"; then
  log "cross-building tinyxml2 $tx_version"
  cross_build tinyxml2 "$tx_src" -Dtinyxml2_BUILD_TESTING=OFF
  stamp_set tinyxml2 "$tx_version"
fi

# --- 4. libharu, static (its own stamp) ------------------------------------------
bash "$script_dir/libharu.sh" "$deps" "$toolchain"

# --- 5. SQLite, static (its own stamp) --------------------------------------------
bash "$script_dir/sqlite.sh" "$deps"

# --- 6. GoogleTest (with GoogleMock), static --------------------------------------
gt_version=$(dpkg-query -W -f='${Version}' googletest)
if ! stamp_ok googletest "$gt_version" "$prefix/lib/libgtest.a"; then
  log "cross-building googletest $gt_version"
  cross_build googletest /usr/src/googletest -DINSTALL_GTEST=ON -DBUILD_GMOCK=ON
  stamp_set googletest "$gt_version"
fi

log "ready: -DCMAKE_TOOLCHAIN_FILE=$toolchain -DCMAKE_PREFIX_PATH=$prefix"
