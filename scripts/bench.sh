#!/usr/bin/env bash
# Speed figures of a program build, measured with hyperfine (medians), on
# one processor core (taskset; BENCH_CORE=N picks it, else the last one):
#   1. one conversion of the bundled sample export, against a durable copy of
#      that export (tests/durable_copy.cpp, static: copied to a temporary
#      name, flushed, renamed, its folder flushed, the export deleted and its
#      folder flushed), with the export in one folder and the result in
#      another, and with export, request and result in one folder; against
#      cp of that export and against the same copy flushed (dd conv=fsync);
#      and the start of a program that does nothing: the floor of any run;
#   2. a conversion whose XML folder holds 100,000 *.xml entries, of which it
#      sets the 99,999 older ones aside, against perl doing that file work
#      (listing them with their times, renaming each);
#   3. a conversion of an export with 10,000 refraction readings per eye
#      (stored, not printed), against cp of that export;
#   4. a conversion of the sample that writes its examination report (a PDF
#      with its fonts embedded) too, against the same conversion without
#      one, and the size of that report;
#   5. where the time of one conversion goes: scripts/bench_profile.sh;
#   6. the flushes to the disk of one conversion: scripts/bench_flushes.sh;
#   7. the resident mode (--watch): scripts/bench_watch.sh.
# Before each timed run the inputs are linked back into place (--prepare), so
# both sides of a comparison pay the same set-up.
# Usage: bench.sh <program> [<program to compare, e.g. the development build>]
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 || ! -x $1 ]]; then
  echo "usage: bash $0 PROGRAM [OTHER_PROGRAM]" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
other=
[ $# -eq 2 ] && other=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")

bash "$root/scripts/install-deps.sh" hyperfine jq util-linux

export LC_ALL=C
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
in=$scratch/in
mkdir -p "$in" "$scratch/sample/xml" "$scratch/one" "$scratch/many/xml" "$scratch/many/gdt" \
  "$scratch/big/xml" "$scratch/report/xml" "$scratch/report/reports"

# The durable copy: the release build's, beside the program, else built here.
durable=$(dirname "$program")/durable_copy
if [ ! -x "$durable" ]; then
  durable=$scratch/durable_copy
  g++ -O2 -static -o "$durable" "$root/tests/durable_copy.cpp"
fi
# Every timed command runs on one core, the same for all.
core=${BENCH_CORE:-$(($(nproc) - 1))}
# shellcheck source=scripts/bench_lib.sh
source "$root/scripts/bench_lib.sh"
# The report case reads config.txt, with and without a report folder.
for with in with without; do
  mkdir "$scratch/report/$with"
  printf '%s\r\n' "$scratch/report/xml" "$scratch/report/TOLXEDV1.GDT" "$scratch/report/EDV1TOLX.GDT" \
    "no output" > "$scratch/report/$with/config.txt"
done
printf 'report folder = %s\r\n' "$scratch/report/reports" >> "$scratch/report/with/config.txt"
cp "$root/examples/exam-2026-12-15-0941.xml" "$in/sample.xml"
cp "$root/examples/TOLXEDV1.GDT" "$in/TOLXEDV1.GDT"

# The sample with 10,000 more refraction readings before each eye's median.
awk '
  /<nsREF:Median>/ {
    for (i = 1; i <= 10000; i++)
      printf "        <nsREF:List No=\"%d\"><nsREF:Sphere unit=\"D\">-1.25</nsREF:Sphere>" \
             "<nsREF:Cylinder unit=\"D\">-0.50</nsREF:Cylinder><nsREF:Axis unit=\"deg\">90" \
             "</nsREF:Axis><nsREF:SE unit=\"D\">-1.50</nsREF:SE></nsREF:List>\n", i + 3
  }
  { print }
' "$in/sample.xml" > "$in/big.xml"

# 99,999 empty *.xml files, each with its own time, all older than the sample.
perl -e '
  my ($dir, $count) = @ARGV;
  for my $i (1 .. $count) {
    my $name = sprintf("%s/exam-%06d.xml", $dir, $i);
    open(my $file, ">", $name) or die "$name: $!";
    close($file);
    utime(1600000000 + $i, 1600000000 + $i, $name) or die "$name: $!";
  }
' "$scratch/many/xml" 99999
touch "$in/sample.xml"

# relink.sh CASE: puts the export and the request of CASE back into place,
# and takes the ledger of delivered examinations away, so that each run
# delivers the examination anew (and writes the ledger, as a first one does).
cat > "$scratch/relink.sh" <<EOF
rm -f "$scratch/\$1/xml/xml2gdt.delivered"
case \$1 in
  sample) ln -f "$in/sample.xml" "$scratch/sample/xml/exam.xml"
          ln -f "$in/TOLXEDV1.GDT" "$scratch/sample/TOLXEDV1.GDT" ;;
  one)    rm -f "$scratch/one/xml2gdt.delivered"
          ln -f "$in/sample.xml" "$scratch/one/exam.xml"
          ln -f "$in/TOLXEDV1.GDT" "$scratch/one/TOLXEDV1.GDT" ;;
  many)   perl -e 'for my \$f (glob(\$ARGV[0] . "/*.not-converted")) {
                       (my \$t = \$f) =~ s/[.]not-converted\$//; rename(\$f, \$t) or die }' \
            "$scratch/many/xml"
          ln -f "$in/sample.xml" "$scratch/many/xml/exam-newest.xml"
          ln -f "$in/TOLXEDV1.GDT" "$scratch/many/gdt/TOLXEDV1.GDT" ;;
  big)    ln -f "$in/big.xml" "$scratch/big/xml/exam.xml"
          ln -f "$in/TOLXEDV1.GDT" "$scratch/big/TOLXEDV1.GDT" ;;
  report) ln -f "$in/sample.xml" "$scratch/report/xml/exam.xml"
          ln -f "$in/TOLXEDV1.GDT" "$scratch/report/TOLXEDV1.GDT"
          rm -f "$scratch/report/reports/"*.pdf ;;
esac
EOF

# convert PROGRAM CASE: the command line of one conversion in CASE's folder,
# each word quoted (hyperfine splits it like a shell; a path may hold blanks).
convert() {
  local dir=$scratch/$2
  local gdt=$dir xml=$dir/xml
  [ "$2" = many ] && gdt=$dir/gdt
  [ "$2" = one ] && xml=$dir
  printf '%q %q %q %q' "$1" "$xml" "$gdt/TOLXEDV1.GDT" "$gdt/EDV1TOLX.GDT"
}

# run_once PROGRAM CASE: one conversion, its console discarded.
run_once() {
  eval "$(convert "$1" "$2")" > /dev/null
}

# Each timed command must really convert: exit code 0, inputs gone, and the
# same result as the sample's.
bash "$scratch/relink.sh" sample
run_once "$program" sample
reference=$scratch/sample/EDV1TOLX.GDT.reference
mv "$scratch/sample/EDV1TOLX.GDT" "$reference"
for case in sample one many big; do
  bash "$scratch/relink.sh" "$case"
  gdt=$scratch/$case
  [ "$case" = many ] && gdt=$gdt/gdt
  if ! run_once "$program" "$case" || [ -e "$gdt/TOLXEDV1.GDT" ] ||
     ! cmp -s "$reference" "$gdt/EDV1TOLX.GDT"; then
    echo "bench: the $case conversion did not convert the newest export" >&2
    exit 1
  fi
done
# The durable copies must copy, and delete the export.
for case in sample one; do
  bash "$scratch/relink.sh" "$case"
  xml=$scratch/$case/xml/exam.xml
  [ "$case" = one ] && xml=$scratch/one/exam.xml
  if ! "$durable" "$xml" "$scratch/$case/EDV1TOLX.GDT" || [ -e "$xml" ] ||
     ! cmp -s "$in/sample.xml" "$scratch/$case/EDV1TOLX.GDT"; then
    echo "bench: the durable copy in $case did not copy the export" >&2
    exit 1
  fi
done

bash "$scratch/relink.sh" report
"$program" "$scratch/report/with" > /dev/null
if [ -e "$scratch/report/TOLXEDV1.GDT" ] || [ -z "$(ls "$scratch/report/reports")" ]; then
  echo "bench: the conversion with a report did not convert, or wrote no report" >&2
  exit 1
fi
report_bytes=$(cat "$scratch/report/reports/"*.pdf | wc -c)

log=$(dirname "$program")/bench.log
: > "$log"
echo "== timing with hyperfine $(hyperfine --version | cut -d' ' -f2) on core $core;" \
  "its reports: $log" >&2
sample_convert=$(convert "$program" sample)
sample_cp="cp $scratch/sample/xml/exam.xml $scratch/sample/EDV1TOLX.GDT"
# cp leaves its copy in the page cache; the converter flushes its result and
# the result's folder to the disk before it deletes the inputs. dd with
# conv=fsync is the same copy made durable.
sample_dd="dd if=$scratch/sample/xml/exam.xml of=$scratch/sample/EDV1TOLX.GDT conv=fsync status=none"
sample_durable="$(printf '%q %q %q' "$durable" "$scratch/sample/xml/exam.xml" \
  "$scratch/sample/EDV1TOLX.GDT")"
sample_commands=("$sample_convert" "$sample_durable" "$sample_cp" "$sample_dd")
[ -n "$other" ] && sample_commands+=("$(convert "$other" sample)")
measure sample 10 5 50 sample "${sample_commands[@]}"
one_convert=$(convert "$program" one)
one_durable="$(printf '%q %q %q' "$durable" "$scratch/one/exam.xml" "$scratch/one/EDV1TOLX.GDT")"
measure one 10 5 50 one "$one_convert" "$one_durable"
# The floor of a run: a static program that only starts and ends, the
# release program's own start (its --version), and the shell's true.
start_static="$(printf '%q --start' "$durable")"
start_program="$(printf '%q --version' "$program")"
measure start 10 5 100 none "$start_program" "$start_static" /bin/true
many_convert=$(convert "$program" many)
# The same file work: every *.xml with its time, each renamed to end in
# .not-converted (the newest as well: one more rename, no conversion).
cat > "$scratch/aside.pl" <<'EOF'
my $dir = $ARGV[0];
opendir(my $listing, $dir) or die "$dir: $!";
for my $name (grep { /[.]xml$/ } readdir($listing)) {
  my @times = stat("$dir/$name");
  rename("$dir/$name", "$dir/$name.not-converted") or die "$name: $!";
}
EOF
many_find="perl $(printf %q "$scratch/aside.pl") $(printf %q "$scratch/many/xml")"
measure many 6 1 5 many "$many_convert" "$many_find"
big_convert=$(convert "$program" big)
big_cp="cp $scratch/big/xml/exam.xml $scratch/big/EDV1TOLX.GDT"
measure big 6 1 8 big "$big_convert" "$big_cp"
report_with="$(printf '%q %q' "$program" "$scratch/report/with")"
report_without="$(printf '%q %q' "$program" "$scratch/report/without")"
measure report 10 5 50 report "$report_with" "$report_without"

echo "== $(basename "$program"): medians over the rounds, ratio = left / right, on core $core"
row sample "conversion of the sample export" "$sample_convert" \
  "durable copy to the result folder" "$sample_durable" 1.25
row one "the same, export and result in one folder" "$one_convert" \
  "durable copy in that folder" "$one_durable" 1.25
row sample "conversion of the sample export" "$sample_convert" \
  "cp of the export" "$sample_cp" 1.1
row sample "the same" "$sample_convert" "dd conv=fsync of the export" "$sample_dd" -
if [ -n "$other" ]; then
  row sample "the same, $(basename "$(dirname "$other")")/$(basename "$other")" \
    "$(convert "$other" sample)" "cp of the export" "$sample_cp" -
fi
row many "conversion, 99,999 older *.xml set aside" "$many_convert" \
  "perl: list, stat, rename them" "$many_find" -
row big "conversion, 10,000 refraction readings/eye" "$big_convert" \
  "cp of the export ($(($(wc -c < "$in/big.xml") / 1024)) KiB)" "$big_cp" -
echo "(refraction readings are stored, not printed; the result is the sample's)"
row report "conversion of the sample with its report" "$report_with" \
  "the same without a report" "$report_without" 2.0
# The report's fonts are subsets of the glyphs it uses, embedded.
awk -v bytes="$report_bytes" 'BEGIN {
  printf "%-42s %9d bytes (%.1f KB)   target at most 40 KB (40,000 bytes): %s\n",
         "the sample'"'"'s report", bytes, bytes / 1000, bytes <= 40000 ? "met" : "MISSED" }'
row start "start of the program (--version)" "$start_program" \
  "start of a static program" "$start_static" -
row start "start of /bin/true (dynamic)" /bin/true \
  "start of a static program" "$start_static" -
echo "(durable copy: tests/durable_copy.cpp, linked statically; a static program that does"
echo " nothing is the floor of any process: the start, the loading and the end)"

echo
bash "$root/scripts/bench_profile.sh" "$program" "$durable"
echo
bash "$root/scripts/bench_flushes.sh" "$program"
echo

bash "$root/scripts/bench_watch.sh" "$program"
