#!/usr/bin/env bash
# Runs `apt-get source` with a configuration of its own, so that the
# system's apt settings and lists stay as they are: its deb-src entries are
# the Debian archive's deb entries of this machine
# (/etc/apt/sources.list.d/debian.sources, else /etc/apt/sources.list), and
# its lists and caches live in APT_DIR. The source lands in the current
# folder.
#
# Usage: scripts/debian-source.sh APT_DIR SOURCE_OPTIONS... PACKAGE
#   e.g. scripts/debian-source.sh build-deps/apt --tar-only libharu
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: bash $0 APT_DIR [apt-get source options] PACKAGE" >&2
  exit 2
fi
script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
apt_dir=$1
shift

log() { printf 'debian-source: %s\n' "$*" >&2; }

bash "$script_dir/install-deps.sh" apt ca-certificates dpkg-dev >&2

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

rm -rf "$apt_dir"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
apt_dir=$(cd "$apt_dir" && pwd)
: >"$apt_dir/sources.list"
if [ -f "$deb822_sources" ]; then
  deb822_as_src "$deb822_sources" >"$apt_dir/sources.list.d/debian.sources"
elif [ -f "$classic_sources" ]; then
  classic_as_src "$classic_sources" >"$apt_dir/sources.list"
fi
if ! grep -qs 'deb-src' "$apt_dir/sources.list" "$apt_dir/sources.list.d/debian.sources"; then
  log "no deb entry of a Debian archive in $deb822_sources or $classic_sources"
  exit 1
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
  # whether the archive that has the package was read.
  log "apt-get update reported problems (see $apt_dir/update.log)"
fi
if ! apt-get "${apt_options[@]}" source -q "$@" >&2; then
  cat "$apt_dir/update.log" >&2
  log "apt-get source $* failed"
  exit 1
fi
