#!/usr/bin/env bash
# Fetches the sources of Debian's tinyxml2, the same version as the installed
# libtinyxml2-dev, with Debian's patches applied, into <deps>/src/tinyxml2.
# The Windows cross-build and the static Linux release build them from there.
#
# Usage: scripts/tinyxml2-source.sh DEPS_DIR
#
# Skipped when the sources of that version are already there. Outside DEPS_DIR
# it only adds one apt source file (deb-src entries for the already configured
# Debian archive) when apt knows no source package yet; it needs dpkg-dev.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: bash $0 DEPS_DIR" >&2
  exit 2
fi
mkdir -p "$1"
deps=$(cd "$1" && pwd)
stamps="$deps/stamps"
tx_src="$deps/src/tinyxml2"

apt_sources=/etc/apt/sources.list.d/debian.sources
src_list=/etc/apt/sources.list.d/xml2gdt-src.sources

log() { printf 'tinyxml2-source: %s\n' "$*"; }
is_root() { [ "$(id -u)" -eq 0 ]; }

tx_version=$(dpkg-query -W -f='${source:Version}' libtinyxml2-dev)

# The stamp holds the version the sources are of.
if [ -f "$tx_src/CMakeLists.txt" ] && [ -f "$stamps/tinyxml2-src" ] &&
   [ "$(cat "$stamps/tinyxml2-src")" = "$tx_version" ]; then
  exit 0
fi

# True when apt knows the source package of tinyxml2 (deb-src is configured).
have_deb_src() { apt-cache showsrc tinyxml2 2>/dev/null | grep -q '^Package:'; }

# Each "Types: deb" stanza of the configured Debian archive, as deb-src.
deb_src_stanzas() {
  awk '
    /^[[:space:]]*#/ { next }
    /^[[:space:]]*$/ { if (keep) print block; block = ""; keep = 0; next }
    /^Types:/ { if ($0 ~ /[[:space:]]deb([[:space:]]|$)/) keep = 1; $0 = "Types: deb-src" }
    { block = block $0 "\n" }
    END { if (keep) print block }
  ' "$apt_sources"
}

if ! have_deb_src; then
  [ -f "$apt_sources" ] || { echo "tinyxml2-source: $apt_sources not found" >&2; exit 1; }
  if ! is_root; then
    echo "tinyxml2-source: no deb-src entry; as root, create $src_list with:" >&2
    deb_src_stanzas >&2
    echo "then run: sudo apt-get update" >&2
    exit 1
  fi
  if [ ! -f "$src_list" ]; then
    log "adding $src_list"
    deb_src_stanzas >"$src_list"
  fi
  apt-get update -q
fi
log "fetching tinyxml2 $tx_version sources"
rm -rf "$deps/src/dl" "$tx_src"
mkdir -p "$deps/src/dl" "$stamps"
# apt-get source unpacks with Debian's patches applied. Downloading as the
# invoking user avoids apt's warning that "_apt" cannot write here.
(cd "$deps/src/dl" && apt-get source -q -o APT::Sandbox::User="$(id -un)" "tinyxml2=$tx_version")
mv "$(find "$deps/src/dl" -mindepth 1 -maxdepth 1 -type d -name 'tinyxml2-*' | head -n 1)" "$tx_src"
rm -rf "$deps/src/dl"
printf '%s' "$tx_version" >"$stamps/tinyxml2-src"
