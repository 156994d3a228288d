#!/usr/bin/env bash
# Where the time of one conversion of the bundled sample goes, against the
# durable copy of tests/durable_copy.cpp (export folder -> result folder):
#   1. whole-process times (hyperfine, medians of rounds in alternating
#      order, one core: taskset; BENCH_CORE=N picks it, else the last one)
#      on the disk of the scratch folder and on a memory file system
#      (/dev/shm), with the flushes made no-ops (eatmydata's library,
#      preloaded through env on both sides), and of programs that only
#      start; the phases are differences of these;
#   2. the instructions of each phase in user space (valgrind's callgrind:
#      counts, not times, the same on any load);
#   3. each flush's wait on the disk (strace -T).
# Debian's hyperfine, jq, valgrind, strace and eatmydata, installed if missing.
# Usage: bench_profile.sh PROGRAM [DURABLE_COPY]
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 || ! -x $1 ]]; then
  echo "usage: bash $0 PROGRAM [DURABLE_COPY]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
bash "$root/scripts/install-deps.sh" hyperfine jq valgrind strace eatmydata util-linux

export LC_ALL=C
scratch=$(mktemp -d)
memory=
trap 'rm -rf "$scratch" ${memory:+"$memory"}' EXIT
# fstype PATH: the type of the file system PATH is on.
fstype() { findmnt -n -o FSTYPE -T "$1" 2>/dev/null | head -n 1; }
if [[ $(fstype /dev/shm) == tmpfs && -w /dev/shm ]]; then
  memory=$(mktemp -d /dev/shm/xml2gdt-profile.XXXXXX)
fi
durable=${2:-$(dirname "$program")/durable_copy}
if [ ! -x "$durable" ]; then
  durable=$scratch/durable_copy
  g++ -O2 -static -o "$durable" "$root/tests/durable_copy.cpp"
fi
nosync=$(dpkg -L libeatmydata1 | grep -m 1 '/libeatmydata\.so$')
core=${BENCH_CORE:-$(($(nproc) - 1))}
log=$scratch/profile.log
# shellcheck source=scripts/bench_lib.sh
source "$root/scripts/bench_lib.sh"

disk=$scratch/disk
mkdir -p "$disk/xml" ${memory:+"$memory/xml"}
cp "$root/examples/exam-2026-12-15-0941.xml" "$scratch/sample.xml"
cp "$root/examples/TOLXEDV1.GDT" "$scratch/TOLXEDV1.GDT"
# On the memory file system the inputs are copies: a link cannot cross. The
# ledger of delivered examinations goes, so that each run delivers anew.
cat > "$scratch/relink.sh" << EOF
case \$1 in
  disk | memory) rm -f "$disk/xml/xml2gdt.delivered" ${memory:+"$memory/xml/xml2gdt.delivered"} ;;
esac
case \$1 in
  disk)   ln -f "$scratch/sample.xml" "$disk/xml/exam.xml"
          ln -f "$scratch/TOLXEDV1.GDT" "$disk/TOLXEDV1.GDT" ;;
  memory) cp "$scratch/sample.xml" "$memory/xml/exam.xml"
          cp "$scratch/TOLXEDV1.GDT" "$memory/TOLXEDV1.GDT" ;;
esac
EOF

# convert DIR: a conversion in DIR, each word quoted.
convert() { printf '%q %q %q %q' "$program" "$1/xml" "$1/TOLXEDV1.GDT" "$1/EDV1TOLX.GDT"; }
# copy DIR: the durable copy of the export in DIR.
copy() { printf '%q %q %q' "$durable" "$1/xml/exam.xml" "$1/EDV1TOLX.GDT"; }
# median NAME COMMAND: the median over the rounds, in microseconds.
median() {
  medians "$1" "$2" | sort -g | awk '{ v[++n] = $1 }
    END { printf "%.0f\n", (n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2) * 1e6 }'
}

# Both commands must do their work before they are timed.
for where in disk ${memory:+memory}; do
  dir=$disk
  [ "$where" = memory ] && dir=$memory
  bash "$scratch/relink.sh" "$where"
  eval "$(convert "$dir")" > /dev/null
  [[ ! -e $dir/TOLXEDV1.GDT && -s $dir/EDV1TOLX.GDT ]] || { echo "profile: no conversion" >&2; exit 1; }
  bash "$scratch/relink.sh" "$where"
  eval "$(copy "$dir")"
  [ ! -e "$dir/xml/exam.xml" ] || { echo "profile: no durable copy" >&2; exit 1; }
done

echo "== where the time goes: timing on core $core" >&2
start_static="$(printf '%q --start' "$durable")"
start_program="$(printf '%q --version' "$program")"
# env on every side, so that the preloaded library is the only difference;
# the starts in the same rounds, so that every difference is of one time.
synced="env $(convert "$disk")"
unsynced="env LD_PRELOAD=$nosync $(convert "$disk")"
started_unsynced="env LD_PRELOAD=$nosync $start_program"
measure disk 10 5 50 disk "$(convert "$disk")" "$(copy "$disk")" "$synced" "$unsynced" \
  "$started_unsynced" "$start_static" "$start_program"
[ -n "$memory" ] && measure memory 10 5 50 memory "$(convert "$memory")" "$(copy "$memory")" \
  "$start_static" "$start_program"

fs=$(fstype "$disk")
fs=${fs:-disk}
s=$(median disk "$start_static")
v=$(median disk "$start_program")
cd_=$(median disk "$(convert "$disk")")
kd=$(median disk "$(copy "$disk")")
e=$(median disk "$synced")
en=$(median disk "$unsynced")
evn=$(median disk "$started_unsynced")

echo "== where the time of one conversion of the sample goes (microseconds, medians of"
echo "   10 rounds, core $core; the scratch folder on $fs)"
printf '%-66s %7s\n' "whole process" "us"
printf '%-66s %7d\n' "conversion on $fs" "$cd_" "durable copy on $fs" "$kd"
awk -v a="$cd_" -v b="$kd" 'BEGIN { printf "%-66s %7.2fx\n", "  ratio", a / b }'
if [ -n "$memory" ]; then
  cm=$(median memory "$(convert "$memory")")
  km=$(median memory "$(copy "$memory")")
  sm=$(median memory "$start_static")
  vm=$(median memory "$start_program")
  printf '%-66s %7d\n' "conversion on tmpfs (no flush reaches a disk)" "$cm" \
    "durable copy on tmpfs" "$km"
  awk -v a="$cm" -v b="$km" 'BEGIN { printf "%-66s %7.2fx\n", "  ratio", a / b }'
fi
echo "phases of the conversion on $fs"
printf '%-66s %7d\n' "process start and end: a static program doing nothing" "$s" \
  "the program's own start beyond it (--version: loader, libc, C++)" "$((v - s))" \
  "the conversion's work without flushes (flushes off, --version off)" "$((en - evn))" \
  "waits of its flushes (flushes on - flushes off)" "$((e - en))"
echo "the same of the durable copy"
printf '%-66s %7d\n' "process start and end" "$s" \
  "copy, rename, delete and 3 flushes" "$((kd - s))"
if [ -n "$memory" ]; then
  echo "on tmpfs"
  printf '%-66s %7d\n' "process start and end" "$sm" \
    "the program's own start beyond it" "$((vm - sm))" \
    "the conversion's work" "$((cm - vm))" \
    "the durable copy's work" "$((km - sm))"
fi
awk -v c="$cd_" -v k="$kd" -v fs="$fs" 'BEGIN {
  printf "%-66s %7.0f\n", "at most 1.25x the durable copy on " fs ": at most", 1.25 * k
  printf "%-66s %7.0f\n", "  to save", c - 1.25 * k }'

# --- Instructions ------------------------------------------------------------
bash "$scratch/relink.sh" disk
valgrind --tool=callgrind --callgrind-out-file="$scratch/callgrind.out" \
  "$program" "$disk/xml" "$disk/TOLXEDV1.GDT" "$disk/EDV1TOLX.GDT" > /dev/null 2> "$scratch/valgrind.txt"
bash "$scratch/relink.sh" disk
valgrind --tool=callgrind --callgrind-out-file="$scratch/copy.out" \
  "$durable" "$disk/xml/exam.xml" "$disk/EDV1TOLX.GDT" 2>> "$scratch/valgrind.txt"
callgrind_annotate --inclusive=yes --threshold=100 "$scratch/callgrind.out" > "$scratch/inclusive.txt"
total=$(awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1; exit }' "$scratch/inclusive.txt")
copy_total=$(callgrind_annotate "$scratch/copy.out" | awk '/PROGRAM TOTALS/ { gsub(",", "", $1); print $1; exit }')
# inclusive PATTERN: the instructions of the first function whose name
# matches, with what it calls; "-" when none does (renamed, or inlined).
inclusive() {
  awk -v re="$1" '$0 ~ re { gsub(",", "", $1); print $1; found = 1; exit } END { if (!found) print "-" }' \
    "$scratch/inclusive.txt"
}
echo "instructions in user space (callgrind), conversion $total, durable copy $copy_total"
phase() {
  awk -v l="$1" -v n="$2" -v t="$total" 'BEGIN {
    if (n == "-") printf "  %-64s %9s\n", l, "(no such function)"
    else printf "  %-64s %9d %5.1f%%\n", l, n, n * 100 / t }'
}
main=$(inclusive '[?]:main \\[')
phase "loader and start-up before main" "$((total - main))"
phase "settings (arguments, config.txt)" "$(inclusive ':settleSettings\(')"
phase "lock of the result's folder" "$(inclusive ':ResultLock::take\(')"
phase "journal of an interrupted hand-off" "$(inclusive ':recoverHandOff\(')"
phase "listing of the XML folder" "$(inclusive ':findExports\(')"
phase "reading the request" "$(inclusive ':readRequest\(')"
phase "reading and parsing the export (XML)" "$(inclusive ':loadExport\(')"
phase "readings of the export" "$(inclusive ':recordInputOf\(')"
phase "the console's tables" "$(inclusive ':consoleTablesOf')"
phase "the record (its lines and text)" "$(inclusive ':buildRecord')"
phase "hand-off (journal, renames, flushes)" "$(inclusive ':handOver\(HandOffPlan')"
phase "exit handlers" "$(inclusive '/exit\\.c:exit \\[')"

# --- Flushes -------------------------------------------------------------------
bash "$scratch/relink.sh" disk
strace -f -T -o "$scratch/trace" -e trace=fsync,fdatasync \
  "$program" "$disk/xml" "$disk/TOLXEDV1.GDT" "$disk/EDV1TOLX.GDT" > /dev/null
bash "$scratch/relink.sh" disk
strace -f -T -o "$scratch/copy.trace" -e trace=fsync,fdatasync \
  "$durable" "$disk/xml/exam.xml" "$disk/EDV1TOLX.GDT"
# waits TRACE: the flushes' count and the sum and each of their times.
waits() {
  awk '/sync\(/ { t = $NF; gsub(/[<>]/, "", t); n++; sum += t; each = each sprintf(" %.0f", t * 1e6) }
    END { printf "%d flushes, %.0f us in all:%s\n", n, sum * 1e6, each }' "$1"
}
echo "flush waits on $fs (strace -T, one run each, microseconds)"
echo "  conversion:   $(waits "$scratch/trace")"
echo "  durable copy: $(waits "$scratch/copy.trace")"
