#!/usr/bin/env bash
# The flushes to the disk of one conversion of the bundled sample, counted
# with strace (Debian's strace, installed by the script if missing), in each
# lay-out of the folders:
#   two folders   the export in its folder, request and result in another
#   one folder    export, request and result in one folder
#   archive       two folders and an archive folder
#   other volume  the archive folder on another file system (/dev/shm)
#   report        two folders and a report folder
#   trailing /    the XML, archive and report folders configured with a
#                 trailing slash (two spellings of each)
#   one folder /  one folder, configured once with a trailing slash
#   all in one    one folder that is the report folder too (as the release's
#                 sample/config.txt has it)
# Per lay-out: the fsync and fdatasync calls (strace -f -c), and how many of
# the folder flushes found nothing changed in that folder (no entry made,
# renamed or removed) since its last flush, under whatever spelling.
# With --list also each flush: what it flushed (the path as opened, and the
# file it is), and the last change before it in that file or folder.
# Usage: bench_flushes.sh [--list] PROGRAM
set -euo pipefail

list=
if [ "${1-}" = --list ]; then
  list=1
  shift
fi
if [[ $# -ne 1 || ! -x $1 ]]; then
  echo "usage: bash $0 [--list] PROGRAM" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
bash "$root/scripts/install-deps.sh" strace

export LC_ALL=C
scratch=$(mktemp -d)
other=
trap 'rm -rf "$scratch" ${other:+"$other"}' EXIT
if [[ -d /dev/shm && -w /dev/shm && $(stat -c %d /dev/shm) != $(stat -c %d "$scratch") ]]; then
  other=$(mktemp -d /dev/shm/xml2gdt-flushes.XXXXXX)
fi

cases=("two folders" "one folder" "archive" "other volume" "report" "trailing /" "one folder /"
  "all in one")

# lay_out DIR CASE: the folders, the sample's export and request, and a
# config.txt for CASE in DIR/config.
lay_out() {
  local dir=$1 xml=$1/xml slash="" extra=()
  rm -rf "$dir"
  mkdir -p "$dir/xml" "$dir/gdt" "$dir/config"
  case $2 in
    "one folder" | "one folder /" | "all in one") xml=$dir/gdt ;;
  esac
  case $2 in
    "trailing /" | "one folder /") slash=/ ;;
  esac
  case $2 in
    archive | "trailing /")
      mkdir "$dir/archive"
      extra+=("archive folder = $dir/archive$slash") ;;
    "other volume")
      rm -rf "$other/archive"
      mkdir "$other/archive"
      extra+=("archive folder = $other/archive") ;;
  esac
  case $2 in
    report | "trailing /")
      mkdir "$dir/reports"
      extra+=("report folder = $dir/reports$slash") ;;
    "all in one") extra+=("report folder = $dir/gdt") ;;
  esac
  cp "$root/examples/exam-2026-12-15-0941.xml" "$xml/exam.xml"
  cp "$root/examples/TOLXEDV1.GDT" "$dir/gdt/TOLXEDV1.GDT"
  printf '%s\r\n' "$xml$slash" "$dir/gdt/TOLXEDV1.GDT" "$dir/gdt/EDV1TOLX.GDT" "no output" \
    ${extra[@]+"${extra[@]}"} > "$dir/config/config.txt"
}

# traced DIR TRACE STRACE_OPTION...: one conversion under strace; it must convert.
traced() {
  local dir=$1 trace=$2
  shift 2
  if ! strace -f -o "$trace" "$@" "$program" "$dir/config" > /dev/null ||
     [ -e "$dir/gdt/TOLXEDV1.GDT" ] || [ ! -s "$dir/gdt/EDV1TOLX.GDT" ]; then
    echo "bench_flushes: the conversion in $dir did not convert" >&2
    exit 1
  fi
}

# The flushes of a trace (strace -y), one line each: number, what was
# flushed (file or folder, the path as opened, and the file it is), the last
# change in it before, and "again" for a folder flushed before with no
# change in it since.
flushes_of() {
  awk '
    # A path with its doubled and trailing slashes gone: one folder, one name.
    function canonical(p) { gsub(/\/+/, "/", p); if (p != "/") sub(/\/$/, "", p); return p }
    function folder(p) { p = canonical(p); if (p !~ /\//) return "."; sub(/\/[^\/]*$/, "", p); return p == "" ? "/" : p }
    function quoted(line, n,   i, rest) {
      rest = line
      for (i = 1; i <= n; i++) { sub(/^[^"]*"/, "", rest); if (i < n) sub(/^[^"]*"/, "", rest) }
      sub(/".*$/, "", rest)
      return rest
    }
    function change(dir, what) { changed[dir] = what; dirty[dir] = 1 }
    {
      sub(/^[0-9]+ +/, "")
    }
    / = -1 / { next }
    /^openat\(/ {
      path = quoted($0, 1)
      fd = $0; sub(/.* = /, "", fd); sub(/<.*/, "", fd)
      opened[fd] = path
      if ($0 ~ /O_CREAT/) change(folder(path), "created " path)
      next
    }
    /^(rename|renameat2?)\(/ {
      from = quoted($0, 1); to = quoted($0, 2)
      change(folder(from), "renamed " from " -> " to)
      change(folder(to), "renamed " from " -> " to)
      last[canonical(to)] = "renamed in from " from
      next
    }
    /^(unlink|unlinkat)\(/ {
      path = quoted($0, 1)
      change(folder(path), "deleted " path)
      next
    }
    /^(write|pwrite64)\(/ {
      fd = $0; sub(/^[a-z0-9]+\(/, "", fd); sub(/<.*/, "", fd)
      wrote[fd] = 1
      next
    }
    /^(fsync|fdatasync|sync_file_range)\(/ {
      call = $0; sub(/\(.*/, "", call)
      fd = $0; sub(/^[a-z_]+\(/, "", fd); target = fd; sub(/<.*/, "", fd)
      sub(/^[0-9]+</, "", target); sub(/>.*/, "", target)
      n++
      if ($0 ~ /O_DIRECTORY/ || !(fd in wrote)) {
        dir = canonical(target)
        again = (dir in flushed) && !dirty[dir] ? "  again" : ""
        printf "%2d %-9s folder %s (as \"%s\")%s\n      after: %s\n", n, call, dir, opened[fd], again,
               dir in changed ? changed[dir] : "no change"
        flushed[dir] = 1; dirty[dir] = 0
      } else {
        printf "%2d %-9s file   %s\n", n, call, opened[fd]
      }
      delete wrote[fd]
      next
    }
  ' "$1"
}

rows=()
details=()
for case in "${cases[@]}"; do
  [[ $case == "other volume" && -z $other ]] && continue
  dir=$scratch/case
  lay_out "$dir" "$case"
  traced "$dir" "$scratch/count" -c -e trace=fsync,fdatasync,sync_file_range
  fsyncs=$(awk '$NF == "fsync" { print $4 }' "$scratch/count")
  fdatasyncs=$(awk '$NF == "fdatasync" { print $4 }' "$scratch/count")
  lay_out "$dir" "$case"
  traced "$dir" "$scratch/trace" -y \
    -e trace=fsync,fdatasync,sync_file_range,openat,rename,renameat,renameat2,unlink,unlinkat,write
  listing=$(flushes_of "$scratch/trace" | sed "s#$scratch/case/##g; s#$scratch/case##g${other:+; s#$other/##g}")
  folders=$(grep -c ' folder ' <<< "$listing" || true)
  again=$(grep -c '  again$' <<< "$listing" || true)
  rows+=("$(printf '%-14s %6d %10d %8d %8d %12d' "$case" "${fsyncs:-0}" "${fdatasyncs:-0}" \
    "$(grep -c ' file ' <<< "$listing" || true)" "$folders" "$again")")
  details+=("== $case" "$listing")
done

echo "Flushes of one conversion of the sample (strace -f -c; paths relative to the case's folder)"
printf '%-14s %6s %10s %8s %8s %12s\n' "lay-out" fsync fdatasync files folders "folder again"
printf '%s\n' "${rows[@]}"
echo "(folder again: a folder flushed before with no entry made, renamed or removed in it since)"
if [ -n "$list" ]; then
  echo
  printf '%s\n' "${details[@]}"
fi
