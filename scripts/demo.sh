#!/usr/bin/env bash
# Converts the bundled sample examination in a scratch directory and shows
# the console output and the result file.
# Usage: demo.sh <program> <examples directory>
set -euo pipefail

program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
examples=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir -p "$scratch/exports"
cp "$examples"/*.xml "$scratch/exports/"
# Dated as the device measured it, as an export fresh from the device is.
touch -d "2026-12-15 09:41:12" "$scratch"/exports/*.xml
cp "$examples/TOLXEDV1.GDT" "$scratch/"
# One argument: the directory that holds config.txt.
printf '%s\n%s\n%s\n%s\n' "$scratch/exports" "$scratch/TOLXEDV1.GDT" \
  "$scratch/EDV1TOLX.GDT" "all output" > "$scratch/config.txt"

# The table text is single-byte (the degree sign is 0xB0); show it as UTF-8.
show() { tr -d '\r' | iconv -f ISO-8859-1 -t UTF-8; }

echo "== xml2gdt $scratch   (config.txt asks for \"all output\")"
set +e
"$program" "$scratch" < /dev/null > "$scratch/console.txt"
status=$?
set -e
show < "$scratch/console.txt"
echo
echo "== exit code $status"
echo "== result file EDV1TOLX.GDT, $(wc -c < "$scratch/EDV1TOLX.GDT") bytes:"
show < "$scratch/EDV1TOLX.GDT"
echo
echo "== left in the scratch directory (both inputs were deleted):"
(cd "$scratch" && find . -mindepth 1 ! -name console.txt | sort)
