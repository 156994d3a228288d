#!/usr/bin/env bash
# Fetches the sources of Debian's tinyxml2, the same version as the installed
# libtinyxml2-dev, with Debian's patches applied, into <deps>/src/tinyxml2.
# The Windows cross-build and the static Linux release build them from there.
#
# Usage: scripts/tinyxml2-source.sh DEPS_DIR
#
# Skipped when the sources of that version are already there. apt-get runs
# with a configuration of its own under DEPS_DIR/src/apt
# (scripts/debian-source.sh), so the system's apt settings stay as they are.
set -euo pipefail

script_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ $# -ne 1 ]; then
  echo "usage: bash $0 DEPS_DIR" >&2
  exit 2
fi
mkdir -p "$1"
deps=$(cd "$1" && pwd)
stamps="$deps/stamps"
tx_src="$deps/src/tinyxml2"

log() { printf 'tinyxml2-source: %s\n' "$*"; }

tx_version=$(dpkg-query -W -f='${source:Version}' libtinyxml2-dev)

# The stamp holds the version the sources are of.
if [ -f "$tx_src/CMakeLists.txt" ] && [ -f "$stamps/tinyxml2-src" ] &&
   [ "$(cat "$stamps/tinyxml2-src")" = "$tx_version" ]; then
  exit 0
fi

log "fetching tinyxml2 $tx_version sources"
rm -rf "$deps/src/dl" "$tx_src"
mkdir -p "$deps/src/dl" "$stamps"
# apt-get source unpacks with Debian's patches applied.
(cd "$deps/src/dl" && bash "$script_dir/debian-source.sh" "$deps/src/apt" "tinyxml2=$tx_version")
mv "$(find "$deps/src/dl" -mindepth 1 -maxdepth 1 -type d -name 'tinyxml2-*' | head -n 1)" "$tx_src"
rm -rf "$deps/src/dl"
printf '%s' "$tx_version" >"$stamps/tinyxml2-src"
