#!/usr/bin/env bash
# Speed of a conversion with a history file, measured with hyperfine
# (medians): the bundled sample converted with its report for patient 4711,
# once with a history of 100,000 examinations (1,000 of them this patient's,
# over 30 years, each with the sample's 37 values) and once with an empty
# history, the same set-up else. Before each timed run the inputs are linked
# back into place and the row the conversion wrote is taken out again, so
# that every run delivers and keeps the examination anew. Prints the ratio
# against its target (at most 1.3x) and the history file's size.
# Usage: bench_history_run.sh <program>
set -euo pipefail

if [[ $# -ne 1 || ! -x $1 ]]; then
  echo "usage: bash $0 PROGRAM" >&2
  exit 2
fi
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
bash "$root/scripts/install-deps.sh" hyperfine jq sqlite3 util-linux

export LC_ALL=C
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/xml" "$scratch/reports" "$scratch/in"
cp "$root/examples/exam-2026-12-15-0941.xml" "$scratch/in/sample.xml"
cp "$root/examples/TOLXEDV1.GDT" "$scratch/in/TOLXEDV1.GDT"
for history in full empty; do
  mkdir "$scratch/$history"
  printf '%s\r\n' "$scratch/xml" "$scratch/TOLXEDV1.GDT" "$scratch/EDV1TOLX.GDT" "no output" \
    "report folder = $scratch/reports" "history file = $scratch/$history.db" \
    >"$scratch/$history/config.txt"
done

# relink.sh [CASE]: the inputs back, the report and the ledger gone, and
# the row of the sample's examination taken out of both histories.
cat >"$scratch/relink.sh" <<EOF
ln -f "$scratch/in/sample.xml" "$scratch/xml/exam.xml"
ln -f "$scratch/in/TOLXEDV1.GDT" "$scratch/TOLXEDV1.GDT"
rm -f "$scratch/xml/xml2gdt.delivered" "$scratch/reports/"*.pdf
for db in "$scratch/full.db" "$scratch/empty.db"; do
  sqlite3 "\$db" "PRAGMA foreign_keys = ON; DELETE FROM examination WHERE export_name = 'exam.xml'"
done
EOF

# Each history made by a conversion (its schema, the sample's row); the full
# one, made last, then filled with SQL, each examination with the sample's
# values.
for history in empty full; do
  bash "$scratch/relink.sh" 2>/dev/null || true
  "$program" "$scratch/$history" >/dev/null
  if [[ -e $scratch/TOLXEDV1.GDT ]] ||
    [[ $(sqlite3 "$scratch/$history.db" 'SELECT count(*) FROM examination') != 1 ]]; then
    echo "bench: the conversion with the $history history did not convert, or kept no row" >&2
    exit 1
  fi
done
echo "== filling a history of 100,000 examinations" >&2
sqlite3 "$scratch/full.db" <<'EOF'
PRAGMA foreign_keys = ON;
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO examination (patient, identity, examined, model, serial, export_name, report_name)
SELECT CASE WHEN i % 100 = 0 THEN '4711' ELSE printf('%d', 10000 + i % 9900) END,
       'bench ' || i,
       datetime('2026-12-14 08:00:00', printf('-%d minutes', i * 157)),
       CASE WHEN i % 7 = 0 THEN 'XR-5' ELSE 'XR-3 Combi' END, '100234',
       printf('exam-%06d.xml', i), printf('%d_%06d.pdf', 4711, i)
FROM n;
INSERT INTO examination_value (examination, test, place, text, number)
SELECT e.id, v.test, v.place, v.text, v.number
FROM examination AS e, examination_value AS v
WHERE e.identity LIKE 'bench %'
  AND v.examination = (SELECT id FROM examination WHERE export_name = 'exam.xml');
COMMIT;
EOF
[[ $(sqlite3 "$scratch/full.db" "SELECT count(*) FROM examination WHERE patient = '4711'") == 1001 ]] || {
  echo "bench: the history was not filled" >&2
  exit 1
}
bash "$scratch/relink.sh"

log=$(dirname "$program")/bench-history.log
: >"$log"
core=${BENCH_CORE:-$(($(nproc) - 1))}
# shellcheck source=scripts/bench_lib.sh
source "$root/scripts/bench_lib.sh"
full="$(printf '%q %q' "$program" "$scratch/full")"
empty="$(printf '%q %q' "$program" "$scratch/empty")"
measure history 6 3 30 history "$full" "$empty"
echo "== $(basename "$program") with a history file: medians over the rounds, ratio = left / right (hyperfine's reports: $log)"
row history "conversion, report, history of 100,000" "$full" "the same, empty history" "$empty" 1.3
awk -v size="$(wc -c <"$scratch/full.db")" \
  'BEGIN { printf "%-42s %9.1f MiB\n", "the history file of 100,000 examinations", size / 1048576 }'
