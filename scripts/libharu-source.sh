#!/usr/bin/env bash
# Fetches the upstream tarball of libharu that Debian's source package
# carries, once, into DOWNLOADS_DIR, and checks it against the name and
# SHA-256 in scripts/libharu.sha256. Prints the tarball's path.
#
# Usage: scripts/libharu-source.sh [DOWNLOADS_DIR]  (default: build-deps)
#
# apt-get runs with a configuration of its own under DOWNLOADS_DIR/apt: its
# deb-src entries are the Debian archive's deb entries of this machine
# (/etc/apt/sources.list.d/debian.sources, else /etc/apt/sources.list), and
# its lists and caches stay there, so the system's apt settings and lists are
# left as they are. Skipped when the checked tarball is already there.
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

bash "$script_dir/install-deps.sh" apt ca-certificates >&2

deb822_sources=/etc/apt/sources.list.d/debian.sources
classic_sources=/etc/apt/sources.list

# Each "Types: deb" stanza of a deb822 file, as deb-src.
deb822_as_src() {
  awk '
    /^[[:space:]]*#/ { next }
    /^[[:space:]]*$/ { if (keep) print block; block = ""; keep = 0; next }
    /^Types:/ { if ($0 ~ /[[:space:]]deb([[:space:]]|$)/) keep = 1; $0 = "Types: deb-src" }
    { block = block $0 "\n" }
    END { if (keep) print block }
  ' "$1"
}

# Each "deb" line of a classic sources.list, as deb-src.
classic_as_src() {
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$1"
}

apt_dir=$downloads/apt
rm -rf "$apt_dir"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
: >"$apt_dir/sources.list"
if [ -f "$deb822_sources" ]; then
  deb822_as_src "$deb822_sources" >"$apt_dir/sources.list.d/debian.sources"
elif [ -f "$classic_sources" ]; then
  classic_as_src "$classic_sources" >"$apt_dir/sources.list"
fi
if ! grep -qs 'deb-src' "$apt_dir/sources.list" "$apt_dir/sources.list.d/debian.sources"; then
  fail "no deb entry of a Debian archive in $deb822_sources or $classic_sources"
fi

# Downloads as the invoking user: apt's own user "_apt" may not write here.
apt_options=(
  -o Dir::Etc::SourceList="$apt_dir/sources.list"
  -o Dir::Etc::SourceParts="$apt_dir/sources.list.d"
  -o Dir::State::Lists="$apt_dir/lists"
  -o Dir::Cache="$apt_dir/cache"
  -o APT::Sandbox::User="$(id -un)"
)
log "fetching the source package index of this machine's Debian archive"
if ! apt-get "${apt_options[@]}" update -q >"$apt_dir/update.log" 2>&1; then
  # A source without deb-src indices fails the update; the fetch below says
  # whether the archive that has libharu was read.
  log "apt-get update reported problems (see $apt_dir/update.log)"
fi
log "fetching $tarball"
rm -rf "$downloads/dl"
mkdir -p "$downloads/dl"
if ! (cd "$downloads/dl" && apt-get "${apt_options[@]}" source -q --tar-only libharu) >&2; then
  cat "$apt_dir/update.log" >&2
  fail "apt-get source --tar-only libharu failed"
fi
[ -f "$downloads/dl/$tarball" ] ||
  fail "Debian's libharu source package does not carry $tarball (it has: $(find "$downloads/dl" -maxdepth 1 -type f -printf '%f '));" \
    "update scripts/libharu.sha256 to the new version after checking it"
got_sha=$(sha_of "$downloads/dl/$tarball")
[ "$got_sha" = "$want_sha" ] ||
  fail "$tarball has SHA-256 $got_sha, not $want_sha as scripts/libharu.sha256 records"
mv "$downloads/dl/$tarball" "$downloads/$tarball"
rm -rf "$downloads/dl"
printf '%s\n' "$downloads/$tarball"
