#!/usr/bin/env bash
# Installs the Debian packages that building and testing need, when missing.
# Usage: install-deps.sh [package ...]   (default: the Linux build's packages)
# The report's fonts and colour profile come from fonts-liberation2 and
# icc-profiles-free, subset at build time with fonttools' pyftsubset.
set -euo pipefail

packages=("$@")
if [ ${#packages[@]} -eq 0 ]; then
  packages=(cmake make g++ libtinyxml2-dev libgtest-dev libsqlite3-dev sqlite3 strace zlib1g-dev xz-utils patch
            poppler-utils qpdf fonts-liberation2 fonttools icc-profiles-free)
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}"
  echo "Run this once, then try again:"
  echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends ${missing[*]}"
  exit 1
fi
echo "Installing ${missing[*]} ..."
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
