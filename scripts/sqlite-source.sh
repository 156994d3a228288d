#!/usr/bin/env bash
# Makes SQLite's amalgamation (sqlite3.c and sqlite3.h) from Debian's source
# package sqlite3, once, into DOWNLOADS_DIR/sqlite-amalgamation, and prints
# that folder. The package's files (its .dsc and tarballs) are fetched with
# `apt-get source --download-only` and checked against the names and SHA-256
# sums in scripts/sqlite.sha256; dpkg-source unpacks them with Debian's
# patches applied (its security fixes among them), and SQLite's own build
# (configure, then `make sqlite3.c`, which runs Debian's tclsh and small
# helper programs built with the host's gcc) joins the sources into the
# amalgamation. The amalgamation is the same for every target; scripts/
# sqlite.sh compiles it for Windows.
#
# Usage: scripts/sqlite-source.sh [DOWNLOADS_DIR]  (default: build-deps)
#
# apt-get runs with a configuration of its own under DOWNLOADS_DIR/apt
# (scripts/debian-source.sh), so the system's apt settings and lists are left
# as they are. Skipped when the amalgamation of the checked files is there.
set -euo pipefail

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
project_dir=$(cd "$script_dir/.." && pwd)
downloads_arg=${1:-$project_dir/build-deps}
mkdir -p "$downloads_arg"
downloads=$(cd "$downloads_arg" && pwd)
sums="$script_dir/sqlite.sha256"
out="$downloads/sqlite-amalgamation"

log() { printf 'sqlite-source: %s\n' "$*" >&2; }
fail() { printf 'sqlite-source: %s\n' "$*" >&2; exit 1; }

# The stamp is the checksum file's content: new package files make it anew.
if [ -f "$out/sqlite3.c" ] && [ -f "$out/sqlite3.h" ] && [ -f "$out/stamp" ] &&
   cmp -s "$out/stamp" "$sums"; then
  printf '%s\n' "$out"
  exit 0
fi

bash "$script_dir/install-deps.sh" make gcc libc6-dev tcl xz-utils dpkg-dev >&2
dsc=$(awk '$2 ~ /[.]dsc$/ { print $2 }' "$sums")
[ -n "$dsc" ] || fail "scripts/sqlite.sha256 names no .dsc"

log "fetching Debian's source package sqlite3"
work="$downloads/sqlite-dl"
rm -rf "$work"
mkdir -p "$work"
(cd "$work" && bash "$script_dir/debian-source.sh" "$downloads/apt" --download-only sqlite3) ||
  fail "apt-get source --download-only sqlite3 failed"
[ -f "$work/$dsc" ] ||
  fail "Debian's sqlite3 source package is not $dsc (it has: $(find "$work" -maxdepth 1 -type f -printf '%f '));" \
    "update scripts/sqlite.sha256 to the new version after checking it"
(cd "$work" && sha256sum --quiet -c "$sums" >&2) ||
  fail "the files of Debian's sqlite3 source package do not have the SHA-256 sums of scripts/sqlite.sha256"

# Unpacked with Debian's patches; dpkg-source checks the tarballs against the
# .dsc (its signature cannot be checked without Debian's keyring: the sums
# above are what is trusted).
(cd "$work" && dpkg-source -x "$dsc" src >&2)
mkdir -p "$work/build"
(cd "$work/build" && ../src/configure --disable-tcl >configure.log 2>&1) ||
  fail "SQLite's configure failed (see $work/build/configure.log)"
make -C "$work/build" -j 2 sqlite3.c >"$work/make.log" 2>&1 ||
  fail "make sqlite3.c failed (see $work/make.log)"

rm -rf "$out"
mkdir -p "$out"
cp "$work/build/sqlite3.c" "$work/build/sqlite3.h" "$out/"
cp "$sums" "$out/stamp"
rm -rf "$work"
log "made $(sed -n 's/^#define SQLITE_VERSION *"\(.*\)"/\1/p' "$out/sqlite3.h") from $dsc"
printf '%s\n' "$out"
