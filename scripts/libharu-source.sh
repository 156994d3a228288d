#!/usr/bin/env bash
# Fetches the upstream tarball of libharu that Debian's source package
# carries, once, into DOWNLOADS_DIR, and checks it against the name and
# SHA-256 in scripts/libharu.sha256. Prints the tarball's path.
#
# Usage: scripts/libharu-source.sh [DOWNLOADS_DIR]  (default: build-deps)
#
# apt-get runs with a configuration of its own under DOWNLOADS_DIR/apt
# (scripts/debian-source.sh), so the system's apt settings and lists are left
# as they are. Skipped when the checked tarball is already there.
set -euo pipefail

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
project_dir=$(cd "$script_dir/.." && pwd)
downloads_arg=${1:-$project_dir/build-deps}
mkdir -p "$downloads_arg"
downloads=$(cd "$downloads_arg" && pwd)
read -r want_sha tarball <"$script_dir/libharu.sha256"

log() { printf 'libharu-source: %s\n' "$*" >&2; }
fail() { printf 'libharu-source: %s\n' "$*" >&2; exit 1; }

sha_of() { sha256sum "$1" | cut -d' ' -f1; }

if [ -f "$downloads/$tarball" ] && [ "$(sha_of "$downloads/$tarball")" = "$want_sha" ]; then
  printf '%s\n' "$downloads/$tarball"
  exit 0
fi

log "fetching $tarball"
rm -rf "$downloads/dl"
mkdir -p "$downloads/dl"
(cd "$downloads/dl" && bash "$script_dir/debian-source.sh" "$downloads/apt" --tar-only libharu) ||
  fail "apt-get source --tar-only libharu failed"
[ -f "$downloads/dl/$tarball" ] ||
  fail "Debian's libharu source package does not carry $tarball (it has: $(find "$downloads/dl" -maxdepth 1 -type f -printf '%f '));" \
    "update scripts/libharu.sha256 to the new version after checking it"
got_sha=$(sha_of "$downloads/dl/$tarball")
[ "$got_sha" = "$want_sha" ] ||
  fail "$tarball has SHA-256 $got_sha, not $want_sha as scripts/libharu.sha256 records"
mv "$downloads/dl/$tarball" "$downloads/$tarball"
rm -rf "$downloads/dl"
printf '%s\n' "$downloads/$tarball"
