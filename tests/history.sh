#!/usr/bin/env bash
# End-to-end checks of the history file (`history file = <path>`), read back
# with Debian's sqlite3: a sequence of examinations of two patients (both
# record types, a report, the file's time standing in for the device's, a
# value that is no number, a request without patient number); the same
# export delivered twice; a hand-off undone; a history file that does not
# take the row once the result is in place (locked by another program past
# the busy timeout, on a read-only file system, or a full disk), its row
# written by the next start; files that are no history of ours, a missing
# folder; --history and --forget; --check; --watch.
#
# Usage: bash tests/history.sh PROGRAM
# Under a runner (the Windows program under wine) the cases that need strace
# on the program are done otherwise or skipped; XML2GDT_NO_TRACER=1 leaves
# them out (a sanitizer's leak check cannot run under a tracer).
# shellcheck source=tests/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

if ! command -v sqlite3 >/dev/null; then
  echo "sqlite3 is missing (apt-get install sqlite3)"
  exit 2
fi

# ---------------------------------------------------------------- helpers

TRACER=1
if ((${#RUNNER[@]})) || [[ -n ${XML2GDT_NO_TRACER:-} ]] || ! command -v strace >/dev/null; then
  TRACER=0
fi
SAMPLE_XML=$EXAMPLES/exam-2026-12-15-0941.xml

# exam FILE DATE TIME IOP_R IOP_L [MODEL]: the sample export with the
# device's DATE and TIME, the average pressures IOP_R and IOP_L and the
# model MODEL (default the sample's), last written at $STAMP.
exam() {
  mkdir -p "$(dirname "$1")"
  local average='<nsTM:Average><nsTM:IOP_mmHg unit="mmHg">'
  sed -e "s|>2026-12-15</nsCommon:Date>|>$2</nsCommon:Date>|" \
    -e "s|>09:41:12</nsCommon:Time>|>$3</nsCommon:Time>|" \
    -e "s|$average""15<|$average@R@<|" -e "s|$average""17<|$average@L@<|" \
    -e "s|@R@|$4|" -e "s|@L@|$5|" -e "s|>XR-3 Combi<|>${6:-XR-3 Combi}<|" "$SAMPLE_XML" >"$1"
  touch -d "$STAMP" "$1"
}
# request_for NUMBER: the request of patient NUMBER ("-": none) in $W/run/in.
request_for() {
  if [[ $1 == - ]]; then
    printf '01380006302\r\n0123101Doe\r\n' >"$W/run/in/TOLXEDV1.GDT"
  else
    printf '01380006302\r\n0133000%s\r\n0123101Doe\r\n' "$1" >"$W/run/in/TOLXEDV1.GDT"
  fi
}
# config LEVEL SETTING...: $W/run/conf/config.txt for in/ and out.gdt with
# the history file hist/history.db and the log log.txt.
HISTORY_SETTING="history file = hist${SEP}history.db"
config() {
  put_config "$W/run/conf/config.txt" in "in${SEP}TOLXEDV1.GDT" out.gdt "$1" "$HISTORY_SETTING" \
    "log file = log.txt" "${@:2}"
}
DB=hist/history.db
# rows: the history's rows as sqlite3 reads them, one per line: patient,
# time, model, export, report ("-" for none), the right pressure's text and
# its number ("-" for none), the left one's, ordered by patient and time.
rows() {
  sqlite3 -readonly -separator '|' "$W/run/$DB" "
    SELECT e.patient, e.examined, e.model, e.export_name, coalesce(e.report_name, '-'),
           r.text, coalesce(r.number, '-'), l.text, coalesce(l.number, '-')
    FROM examination e
    LEFT JOIN examination_value r ON r.examination = e.id AND r.test = 'TM_R_IOP'
    LEFT JOIN examination_value l ON l.examination = e.id AND l.test = 'TM_L_IOP'
    ORDER BY e.patient, e.examined" 2>&1
}
count_rows() { sqlite3 -readonly "$W/run/$DB" "SELECT count(*) FROM examination" 2>&1; }
# expect_rows EXPECTED: rows gives EXPECTED (lines).
expect_rows() {
  local got
  got=$(rows)
  [[ $got == "$1" ]] || fail "history rows: $(diff <(echo "$1") <(echo "$got") | grep '^[<>]' | head -n 6 | tr '\n' ' ')"
}
# last_log_field: field 12 of the log's last line.
last_log_field() { tail -n 1 "$W/run/log.txt" | tr -d '\r' | cut -f 12; }
# expect_error_line TEXT: the console holds the line "- Error TEXT".
expect_error_line() {
  grep -qaxF -- "- Error $1"$'\r' "$W/stdout" || fail "no line '- Error $1': $(grep -a '^- ' "$W/stdout" | head -n 2)"
}
# hold_lock SECONDS: another program (Debian's sqlite3) holds the history
# file locked for writing for SECONDS; returns once it holds it.
hold_lock() {
  rm -f "$W/locked"
  (printf 'BEGIN EXCLUSIVE;\n.shell touch %s\n' "$W/locked"; sleep "$1"; printf 'COMMIT;\n') |
    sqlite3 "$W/run/$DB" >/dev/null 2>&1 &
  LOCKER=$!
  local i
  for ((i = 0; i < 200; i++)); do
    [[ -e $W/locked ]] && break
    sleep 0.05
  done
  [[ -e $W/locked ]] || fail "sqlite3 did not take the lock"
}
# journal_row_count: the history rows the journal still owes.
journal_rows() { grep -ac '^owed history \|^carried history ' "$W/run/out.gdt.journal" 2>/dev/null; }

# ---------------------------------------------------------------- cases

# Six examinations of two patients, one after another, each read back: the
# device's time (the file's where the device's is not understood), model,
# export, report, pressures as written and as numbers; a request without a
# patient number keeps nothing.
case_sequence() {
  begin "a sequence of examinations of two patients: one row each, read back by sqlite3"
  mkdir -p "$W/run/in" "$W/run/hist" "$W/run/reports"
  local n patient date time iop_r iop_l model type extra expected='' report
  while IFS='|' read -r n patient date time iop_r iop_l model type extra; do
    exam "$W/run/in/exam$n.xml" "$date" "$time" "$iop_r" "$iop_l" "$model"
    request_for "$patient"
    config "no output" "record type = $type" ${extra:+"$extra"}
    run conf
    expect_rc 0
    [[ $(wc -l <"$W/run/log.txt") == "$n" ]] || fail "log lines: $(wc -l <"$W/run/log.txt")"
    if [[ $patient == - ]]; then
      [[ $(last_log_field) == "not kept" ]] || fail "log field 12 of run $n: '$(last_log_field)'"
      continue
    fi
    [[ $(last_log_field) == kept ]] || fail "log field 12 of run $n: '$(last_log_field)'"
    local when="$date $time" number_r=$iop_r.0 number_l=$iop_l.0
    # Not understood: the file's last write, in local time.
    [[ $time == *.* ]] && when=$(date -d "$STAMP" '+%F %T')
    [[ $iop_r == *,* ]] && number_r=${iop_r/,/.}
    [[ $iop_r =~ ^[0-9]+$ || $iop_r == *,* ]] || number_r=-
    report=-
    [[ -n $extra ]] && report=${patient}_$(date -d "$when" +%Y%m%d_%H%M%S).pdf
    expected+="$patient|$when|$model|exam$n.xml|$report|$iop_r|$number_r|$iop_l|$number_l"$'\n'
  done <<'EOF'
1|4711|2024-03-01|08:00:00|15|16|XR-3 Combi|6302|
2|4712|2024-03-02|09:30:00|21|22|XR-3 Combi|6310|
3|4711|2024-06-01|08:15:30|17|18|XR-3 Combi|6310|report folder = reports
4|4712|2024-06-02|10:00:00|Err|23|XR-5|6302|
5|-|2024-07-01|11:00:00|12|12|XR-3 Combi|6302|
6|4711|2024-09-01|07:.5|15,5|17|XR-5|6302|
EOF
  expect_rows "$(sort -t '|' -k1,1 -k2,2 <<<"${expected%$'\n'}")"
  # No name, no date of birth: the request's 3101 "Doe" is nowhere in the file.
  grep -qa Doe "$W/run/$DB" && fail "the patient's name is in the history file"
  # SQLite's rollback journal, not a write-ahead log; nothing left beside it.
  [[ $(sqlite3 -readonly "$W/run/$DB" 'PRAGMA journal_mode') == delete ]] || fail "journal mode"
  expect_files "$W/run/hist" history.db
  end
}

case_delivered_twice() {
  begin "the same export delivered twice (the ledger lost): one row"
  mkdir -p "$W/run/in" "$W/run/hist"
  config "no output"
  exam "$W/run/in/exam.xml" 2024-03-01 08:00:00 15 16
  cp "$W/run/in/exam.xml" "$W/exam.xml"
  request_for 4711
  run conf
  expect_rc 0
  rm "$W/run/in/xml2gdt.delivered"
  cp -p "$W/exam.xml" "$W/run/in/exam.xml"
  request_for 4711
  run conf
  expect_rc 0
  [[ $(count_rows) == 1 ]] || fail "$(count_rows) rows"
  [[ $(last_log_field) == kept ]] || fail "log field 12: '$(last_log_field)'"
  end
}

# A hand-off that is undone writes no row: its commit refused (strace), or
# its export held by another program past the wait (under wine).
case_undone() {
  begin "an undone hand-off: no row, the inputs back"
  mkdir -p "$W/run/in" "$W/run/hist"
  config "no output"
  exam "$W/run/in/exam.xml" 2024-03-01 08:00:00 15 16
  request_for 4711
  if ((${#RUNNER[@]})); then
    hold_file "$W/run/in/exam.xml" 9000
    run conf
    wait "$HOLDER"
  elif ((TRACER)); then
    run_in "$W/run" strace -f -qq -o /dev/null -P out.gdt.tmp -e trace=rename,renameat,renameat2 \
      -e inject=rename,renameat,renameat2:error=EIO "$PROG" conf
  else
    skip "undone hand-off" "needs strace or a runner"
    return
  fi
  expect_rc 255
  expect_no_file "$W/run/out.gdt"
  expect_no_file "$W/run/out.gdt.journal"
  [[ -f $W/run/in/exam.xml && -f $W/run/in/TOLXEDV1.GDT ]] || fail "the inputs are not back"
  [[ ! -e $W/run/$DB || $(count_rows) == 0 ]] || fail "$(count_rows) rows"
  # The next start delivers it, with its row.
  run conf
  expect_rc 0
  [[ $(count_rows) == 1 ]] || fail "after the next start: $(count_rows) rows"
  end
}

# The result is in place, the history does not take the row: exit 0, one
# error line, the journal keeps the row, and the next start writes it (also
# one that ends without converting).
case_not_writable() {
  local how
  for how in "locked by sqlite3 past the busy timeout" "on a read-only file system" "on a full disk"; do
    begin "history file $how: delivered all the same, exit 0, the next start writes the row"
    mkdir -p "$W/run/in" "$W/run/hist"
    if [[ $how == *read-only* ]] &&
      { ((EUID != 0)) || ! mount -t tmpfs -o size=2m tmpfs "$W/run/hist" 2>/dev/null; }; then
      skip "history file $how" "needs root to mount a file system"
      continue
    fi
    [[ $how == *read-only* ]] && MOUNTS+=("$W/run/hist")
    if [[ $how == *full* ]] && ((!TRACER)); then
      skip "history file $how" "needs strace on the program"
      continue
    fi
    config "pause on error"
    exam "$W/run/in/first.xml" 2024-03-01 08:00:00 15 16
    request_for 4711
    run conf
    expect_rc 0
    exam "$W/run/in/exam.xml" 2024-06-01 08:00:00 19 20
    request_for 4712
    LOCKER=
    case $how in
      locked*)
        hold_lock 8
        run conf
        ;;
      *read-only*)
        mount -o remount,ro "$W/run/hist" || fail "cannot remount read-only"
        run conf
        ;;
      *full*)
        run_in "$W/run" strace -f -qq -o /dev/null -P "$W/run/$DB" -P "$W/run/$DB-journal" \
          -e trace=write,pwrite64 -e inject=write,pwrite64:error=ENOSPC "$PROG" conf
        ;;
    esac
    expect_rc 0
    grep -qaF '01330004712' "$W/run/out.gdt" || fail "the result is not the second patient's"
    expect_error_line "writing history file \"hist${SEP}history.db\""
    expect_pauses 1
    [[ $(grep -ac '^- ' "$W/stdout") == 1 ]] || fail "more than one error line"
    [[ $(last_log_field) == "not kept" ]] || fail "log field 12: '$(last_log_field)'"
    [[ $(journal_rows) == 1 ]] || fail "the journal owes $(journal_rows) rows"
    expect_files "$W/run/in"
    [[ -n $LOCKER ]] && wait "$LOCKER"
    [[ $how == *read-only* ]] && { mount -o remount,rw "$W/run/hist" || fail "cannot remount"; }
    # --check tells, and changes nothing.
    run --check conf
    grep -qaF 'the history rows of 1 examination delivered are not written yet' "$W/stdout" ||
      fail "--check does not tell the row owed"
    [[ $(journal_rows) == 1 ]] || fail "--check changed the journal"
    # The next start, with nothing to convert, writes it.
    run conf
    expect_rc 255
    [[ $(count_rows) == 2 ]] || fail "after the next start: $(count_rows) rows"
    grep -qa 'writing history' "$W/stdout" && fail "the next start reports the history again"
    expect_no_file "$W/run/out.gdt.journal"
    [[ $(rows | cut -d'|' -f1,2) == $'4711|2024-03-01 08:00:00\n4712|2024-06-01 08:00:00' ]] ||
      fail "rows: $(rows | tr '\n' ' ')"
    expect_files "$W/run/hist" history.db
    end
  done
}

# Files that are no history of ours end the run before anything is
# touched, and are never written; a missing folder too.
case_not_ours() {
  local what
  while IFS='|' read -r what; do
    begin "history file $what: the run ends before anything is touched, the file stays"
    mkdir -p "$W/run/in" "$W/run/hist"
    config "pause on error"
    exam "$W/run/in/exam.xml" 2024-03-01 08:00:00 15 16
    request_for 4711
    local line="history file cannot be used \"hist${SEP}history.db\""
    case $what in
      "a text file") printf 'not a database\r\n' >"$W/run/$DB" ;;
      "another program's database")
        sqlite3 "$W/run/$DB" 'CREATE TABLE examination (x); INSERT INTO examination VALUES (1)' ;;
      "of a newer schema")
        sqlite3 "$W/run/$DB" 'PRAGMA application_id = 2016569188; PRAGMA user_version = 2;
          CREATE TABLE examination (id INTEGER PRIMARY KEY, patient TEXT)' ;;
      "a folder") mkdir "$W/run/$DB" ;;
      "in a folder that is not there")
        rm -r "$W/run/hist"
        line="history folder not found \"hist\"" ;;
    esac
    local before
    before=$(snapshot)
    run conf
    expect_rc 255
    expect_stdout "- Error $line"$'\r\n'"$PAUSE"
    # The run's log line is all it writes.
    [[ $(cut -f 3 "$W/run/log.txt" | tr -d '\r') == "Error $line" ]] || fail "log: $(cat "$W/run/log.txt")"
    rm "$W/run/log.txt"
    expect_unchanged "$before"
    end
  done <<'EOF'
a text file
another program's database
of a newer schema
a folder
in a folder that is not there
EOF
}

# --history lists a patient's rows, --forget removes one or all (listing
# them only without --yes), each with its exit code; the log records a
# removal without patient data.
case_history_and_forget() {
  begin "--history and --forget: listed, removed, exit codes 0, 1 and -1"
  mkdir -p "$W/run/in" "$W/run/hist"
  config "no output"
  local n
  for n in 1 2 3; do
    exam "$W/run/in/exam$n.xml" "2024-0$n-01" 08:00:00 "1$n" 16
    request_for $((n == 2 ? 4712 : 4711))
    run conf
  done
  local db="hist${SEP}history.db"
  run --history 4711 conf
  expect_rc 0
  [[ $(head -n 1 "$W/stdout") == "History file \"$db\", patient 4711: 2 examinations"$'\r' ]] ||
    fail "first line: $(head -n 1 "$W/stdout")"
  [[ $(grep -a '^2024' "$W/stdout" | tr -d '\r') == $'20240101_080000  model "XR-3 Combi", serial "100234", export "exam1.xml", report none\n20240301_080000  model "XR-3 Combi", serial "100234", export "exam3.xml", report none' ]] ||
    fail "--history: $(grep -a '^2024' "$W/stdout")"
  [[ $(grep -ao 'TM_[RL]_IOP [0-9]*' "$W/stdout" | tr '\n' ' ') == 'TM_R_IOP 11 TM_L_IOP 16 TM_R_IOP 13 TM_L_IOP 16 ' ]] ||
    fail "--history's pressures: $(grep -ao 'TM_[RL]_IOP [0-9]*' "$W/stdout" | tr '\n' ' ')"
  run --history 4799 conf
  expect_rc 1
  expect_stdout "History file \"$db\", patient 4799: no examination"$'\r\n'

  run --forget 4711 all conf
  expect_rc 0
  grep -qaxF 'Nothing removed: add --yes to remove these 2 examinations.'$'\r' "$W/stdout" ||
    fail "--forget without --yes: $(tail -n 1 "$W/stdout")"
  [[ $(count_rows) == 3 ]] || fail "--forget without --yes removed rows"
  run --forget 4711 20240301_080000 conf
  expect_rc 0
  [[ $(head -n 1 "$W/stdout") == "Removed from history file \"$db\", patient 4711:"$'\r' &&
    $(tail -n 1 "$W/stdout") == $'1 examination removed.\r' ]] || fail "--forget: $(head -c 300 "$W/stdout")"
  run --forget 4711 20240301_080000 conf
  expect_rc 1
  expect_stdout "History file \"$db\", patient 4711: no examination of 20240301_080000"$'\r\n'
  run --forget 4711 all --yes conf
  expect_rc 0
  [[ $(tail -n 1 "$W/stdout") == $'1 examination removed.\r' ]] || fail "--forget all: $(tail -n 1 "$W/stdout")"
  [[ $(rows | cut -d'|' -f1,2) == '4712|2024-02-01 08:00:00' ]] || fail "rows left: $(rows | tr '\n' ' ')"
  [[ $(tail -n 2 "$W/run/log.txt" | cut -f 3 | tr -d '\r' | tr '\n' '|') == 'history: 1 examination removed|history: 1 examination removed|' ]] ||
    fail "log: $(tail -n 2 "$W/run/log.txt")"
  grep -qa 4711 "$W/run/log.txt" && fail "the patient number is in the log"
  # The removed rows are overwritten, not left in the file's free pages.
  grep -qa 'exam1.xml' "$W/run/$DB" && fail "a removed row's text is still in the file"

  run --forget 4711 20241301_080000 conf
  expect_rc 255
  grep -qa '^Usage: xml2gdt --forget' "$W/stdout" || fail "no usage for a wrong time"
  put_config "$W/run/none/config.txt" in in/TOLXEDV1.GDT out.gdt "no output"
  run --history 4712 none
  expect_rc 255
  expect_stdout "- Error no history file set in config file \"none${SEP}config.txt\""$'\r\n'
  printf 'x' >"$W/run/hist/other.db"
  config "no output" "history file = hist${SEP}other.db"
  run --forget 4712 all --yes conf
  expect_rc 255
  expect_stdout "- Error history file cannot be used \"hist${SEP}other.db\""$'\r\n'
  end
}

# Two converters of different result files share one history file: they
# take turns through SQLite's lock, every row is kept, none is refused.
case_shared() {
  begin "two converters sharing one history file: all rows, no error"
  mkdir -p "$W/run/hist"
  local side n
  for side in a b; do
    mkdir -p "$W/run/$side/in"
    put_config "$W/run/$side/conf/config.txt" "$side${SEP}in" "$side${SEP}in${SEP}TOLXEDV1.GDT" \
      "$side${SEP}out.gdt" "no output" "$HISTORY_SETTING"
  done
  for side in a b; do
    (
      local day=01 patient=4711
      [[ $side == b ]] && day=02 patient=4712
      for n in 1 2 3 4 5 6; do
        exam "$W/run/$side/in/exam.xml" "2024-0$n-$day" 08:00:00 1$n 16
        printf '01380006302\r\n0133000%s\r\n' "$patient" >"$W/run/$side/in/TOLXEDV1.GDT"
        (cd "$W/run" && exec ${RUNNER[@]+"${RUNNER[@]}"} "$PROG" "$side${SEP}conf" </dev/null \
          >>"$W/$side.out" 2>&1) || echo "run $n: exit code $?" >>"$W/$side.out"
        rm -f "$W/run/$side/out.gdt"
      done
    ) &
  done
  wait
  [[ $(count_rows) == 12 ]] || fail "$(count_rows) rows"
  grep -qa -- '^- \|exit code' "$W/a.out" "$W/b.out" && fail "$(grep -a -- '^- \|exit code' "$W/a.out" "$W/b.out" | head -n 3)"
  end
}

case_check() {
  begin "--check: the history file, its examinations, schema and whether it can be written"
  mkdir -p "$W/run/in" "$W/run/hist"
  config "no output"
  std_inputs "$W/run/in"
  run --check conf
  grep -qaxF "History file \"hist${SEP}history.db\": not there yet; the first examination delivered creates it"$'\r' "$W/stdout" ||
    fail "--check, missing: $(grep -a '^History' "$W/stdout")"
  expect_no_file "$W/run/$DB"
  run conf
  expect_rc 0
  run --check conf
  grep -qaxF "History file \"hist${SEP}history.db\": schema version 1, 1 examination, writable"$'\r' "$W/stdout" ||
    fail "--check: $(grep -a '^History' "$W/stdout")"
  grep -qa 'network' "$W/stdout" && fail "a local file reported as on a network drive"
  end
  # A share: the warning. Windows names it by its UNC path; Linux knows a
  # network file system only by its type, which no test here can mount.
  if [[ ${XML2GDT_WINDOWS:-} == 1 ]]; then
    begin "--check: a history file on a share is warned about"
    mkdir -p "$W/run/in"
    std_inputs "$W/run/in"
    config "no output" 'history file = \\server\share\history.db'
    run --check conf
    grep -qaF 'History file "\\server\share\history.db": on a network drive or share' "$W/stdout" ||
      fail "no warning: $(grep -a '^History' "$W/stdout")"
    end
  else
    skip "--check on a share" "Linux tells a network file system by its type; none can be mounted here"
  fi
}

# --watch writes rows like a run, holds the file only while it writes, and
# reports a history file that does not take rows once.
case_watch() {
  begin "--watch: a row per examination, no connection while idle, a failure reported once"
  if ((EUID != 0)) || ! mkdir -p "$W/run/hist" || ! mount -t tmpfs -o size=2m tmpfs "$W/run/hist" 2>/dev/null; then
    skip "--watch with a history" "needs root to mount a file system"
    return
  fi
  MOUNTS+=("$W/run/hist")
  mkdir -p "$W/run/in"
  put_config "$W/run/conf/config.txt" in "in${SEP}TOLXEDV1.GDT" out.gdt "pause on error" \
    "settle time = 300" "pairing = request first" "$HISTORY_SETTING"
  local stop=TERM
  ((${#RUNNER[@]})) && stop=INT
  (cd "$W/run" && exec perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or exit 127' \
    ${RUNNER[@]+"${RUNNER[@]}"} "$PROG" --watch conf </dev/null >"$W/watch.out" 2>"$W/watch.err") &
  local pid=$! n
  watch_until "its first line" grep -q '^Watching ' "$W/watch.out"
  # deliver N DATE PATIENT: an examination, converted.
  # The request first, the export a second later, as a patient is measured
  # (both first seen in one look would be a tie, never paired).
  deliver() {
    request_for "$3"
    sleep 1
    exam "$W/run/in/exam$1.xml" "$2" 08:00:00 1$1 16
    touch "$W/run/in/exam$1.xml"
    watch_until "examination $1 converted" grep -qaF "0133000$3" "$W/run/out.gdt"
    rm -f "$W/run/out.gdt"
    watch_until "examination $1 taken" test ! -e "$W/run/in/TOLXEDV1.GDT"
  }
  deliver 1 2024-01-01 4711
  [[ $(count_rows) == 1 ]] || fail "after the first: $(count_rows) rows"
  # Idle: the file is not held open.
  if ((${#RUNNER[@]} == 0)); then
    sleep 0.5
    ls -l "/proc/$pid/fd" 2>/dev/null | grep -q 'history\.db' && fail "the idle watcher holds the history file open"
  fi
  mount -o remount,ro "$W/run/hist" || fail "cannot remount read-only"
  deliver 2 2024-02-01 4712
  deliver 3 2024-03-01 4713
  sleep 0.5
  [[ $(grep -ac -- "- Error writing history file" "$W/watch.out") == 1 ]] ||
    fail "the failure is reported $(grep -ac -- "- Error writing history file" "$W/watch.out") times"
  mount -o remount,rw "$W/run/hist" || fail "cannot remount"
  deliver 4 2024-04-01 4714
  sleep 0.5
  [[ $(count_rows) == 4 ]] || fail "after the file took rows again: $(count_rows) rows"
  n=$(grep -ac -- '^- ' "$W/watch.out")
  ((n == 1)) || fail "$n error lines: $(grep -a '^- ' "$W/watch.out" | tr '\r\n' '  ')"
  kill -s "$stop" "$pid"
  wait "$pid" || fail "the watcher ended with $?"
  expect_no_file "$W/run/out.gdt.journal"
  expect_files "$W/run/hist" history.db
  end
}
# A history file a run would refuse: the watcher waits, says so once, and
# converts once it is usable.
case_watch_refused() {
  begin "--watch: a history file that cannot be used, reported once, waited for"
  mkdir -p "$W/run/in" "$W/run/hist"
  printf 'not a database\r\n' >"$W/run/$DB"
  put_config "$W/run/conf/config.txt" in "in${SEP}TOLXEDV1.GDT" out.gdt "pause on error" \
    "settle time = 300" "pairing = request first" "$HISTORY_SETTING"
  local stop=TERM
  ((${#RUNNER[@]})) && stop=INT
  (cd "$W/run" && exec perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or exit 127' \
    ${RUNNER[@]+"${RUNNER[@]}"} "$PROG" --watch conf </dev/null >"$W/watch.out" 2>"$W/watch.err") &
  local pid=$!
  watch_until "its first line" grep -q '^Watching ' "$W/watch.out"
  request_for 4711
  sleep 1
  exam "$W/run/in/exam.xml" 2024-01-01 08:00:00 15 16
  touch "$W/run/in/exam.xml"
  sleep 3
  expect_no_file "$W/run/out.gdt"
  [[ $(grep -acF -- "- Error history file cannot be used \"hist${SEP}history.db\"" "$W/watch.out") == 1 ]] ||
    fail "reported $(grep -ac -- '- Error history file cannot be used' "$W/watch.out") times"
  rm "$W/run/$DB"
  watch_until "the line that it can be used again" \
    grep -qaF "History file can be used again \"hist${SEP}history.db\"" "$W/watch.out"
  # The next examination is converted.
  sleep 1
  request_for 4711
  sleep 1
  exam "$W/run/in/exam2.xml" 2024-02-01 08:00:00 15 16
  touch "$W/run/in/exam2.xml"
  watch_until "converted once the file can be used" test -f "$W/run/out.gdt"
  sleep 1
  # A row for each conversion (what came meanwhile may be paired too, as
  # the practice's order says).
  local converted
  converted=$(grep -ac '^Detected model' "$W/watch.out")
  [[ $(count_rows) == "$converted" ]] || fail "$(count_rows) rows for $converted conversions"
  kill -s "$stop" "$pid"
  wait "$pid" || fail "the watcher ended with $?"
  end
}

# watch_until WHAT COMMAND...: waits up to 30 s for COMMAND.
watch_until() {
  local what=$1 i
  shift
  for ((i = 0; i < 600; i++)); do
    "$@" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "$what: not within 30 s"
  return 1
}

case_sequence
case_delivered_twice
case_undone
case_not_writable
case_not_ours
case_history_and_forget
case_shared
case_check
case_watch
case_watch_refused
finish
