#!/usr/bin/env bash
# Builds SQLite for the Windows program as a static library into
# DEPS_DIR/prefix (lib/libsqlite3.a and include/sqlite3.h), compiling with
# mingw-w64 the amalgamation that scripts/sqlite-source.sh makes from
# Debian's source package (once, into build-deps/). The Linux builds use
# Debian's own libsqlite3-dev instead.
#
# Compile options, beside SQLite's defaults:
#   SQLITE_THREADSAFE=1         as Debian builds it: both programs lock alike,
#                               whichever thread calls; the cost is a few
#                               uncontended mutexes per call
#   SQLITE_SECURE_DELETE        as Debian builds it: deleted rows (--forget)
#                               are overwritten with zeros, not left in free
#                               pages of the file
#   SQLITE_OMIT_LOAD_EXTENSION  the program never loads a DLL through SQLite
#   SQLITE_LIKE_DOESNT_MATCH_BLOBS, SQLITE_MAX_SCHEMA_RETRY=25: as Debian
# Foreign keys, the temporary store, the journal mode and URI file names are
# set by the program itself on each connection (history/), the same for
# Debian's build, so no compile option is needed for them.
#
# Usage: scripts/sqlite.sh DEPS_DIR
#
# Skipped when the library of that amalgamation is already there.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: bash $0 DEPS_DIR" >&2
  exit 2
fi
script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
project_dir=$(cd "$script_dir/.." && pwd)
mkdir -p "$1"
deps=$(cd "$1" && pwd)
prefix="$deps/prefix"
stamps="$deps/stamps"
triplet=x86_64-w64-mingw32

options=(-O2 -DSQLITE_THREADSAFE=1 -DSQLITE_SECURE_DELETE -DSQLITE_OMIT_LOAD_EXTENSION
         -DSQLITE_LIKE_DOESNT_MATCH_BLOBS -DSQLITE_MAX_SCHEMA_RETRY=25)
# The stamp names the package files and the options; a change rebuilds.
want="$(cat "$script_dir/sqlite.sha256") ${options[*]}"
if [ -f "$prefix/lib/libsqlite3.a" ] && [ -f "$prefix/include/sqlite3.h" ] &&
   [ -f "$stamps/sqlite" ] && [ "$(cat "$stamps/sqlite")" = "$want" ]; then
  exit 0
fi

bash "$script_dir/install-deps.sh" g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64
amalgamation=$(bash "$script_dir/sqlite-source.sh" "$project_dir/build-deps")

printf 'sqlite: building %s for Windows (static)\n' \
  "$(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$amalgamation/sqlite3.h")"
build="$deps/build/sqlite"
rm -rf "$build"
mkdir -p "$build" "$prefix/lib" "$prefix/include" "$stamps"
"$triplet-gcc-posix" "${options[@]}" -c "$amalgamation/sqlite3.c" -o "$build/sqlite3.o"
rm -f "$prefix/lib/libsqlite3.a"
"$triplet-ar" rcs "$prefix/lib/libsqlite3.a" "$build/sqlite3.o"
cp "$amalgamation/sqlite3.h" "$prefix/include/sqlite3.h"
printf '%s' "$want" >"$stamps/sqlite"
