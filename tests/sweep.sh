#!/usr/bin/env bash
# Crash-point sweep of the hand-off, with a follow-up run. One conversion
# runs under strace; for every occurrence of every file-related system call
# on the conversion's own files, one run gets an I/O error (EIO) injected
# there and one run is killed there (SIGKILL on entering the call). Each
# disturbed run is followed by an undisturbed one, as the next start would
# be. A script plays the practice system: whenever a run leaves the new
# record in the result file, it counts a delivery and takes the result away.
#
# Across both runs the examination must be delivered exactly once (or, where
# the export can never be taken, never, with both inputs as they were), and
# the folders must be left clean: no temporary result, no journal, no taken
# input, no part of a copy. The disturbed run itself must tell the truth: an
# exit code of 0 only when its result is in place, -1 only when the result is
# as before (the old one with its bytes and last-write time, or none), and an
# error line with its pause whenever it ended with -1.
#
# Fixtures: no old result; an old result; an older export beside the newest
# (set aside); a record that takes two writes; an archive folder; an archive
# folder on another volume (a copy); the practice software sending the same
# request again, byte for byte, before the follow-up run; a history file,
# new or holding another patient's examination (its SQLite calls swept too:
# never a row without its delivery, never two, none after a run that
# delivered nothing, and the row there after the follow-up run); and, as root, an
# export the run may not take (a sticky folder, the run made as another user
# with setpriv), where every call from the refused rename on, the putting
# back, is disturbed.
#
# The follow-up run reads a config.txt with "require patient = yes", so that
# once the request is gone it leaves everything alone. A delivered
# examination must be in the export folder's ledger after both runs, unless
# the disturbed run said it could not record it.
#
# Injection is restricted to the conversion's files with strace's path filter
# (-P), so the dynamic loader and the console are left alone; strace runs as
# the program's grandchild (-D), so that the program keeps the process number
# the names of its taken inputs carry.
#
# Then: the durability order of a normal run, and a reader polling the result
# path while 200 conversions replace it, which must never see a partial record.
#
# Usage: bash tests/sweep.sh PROGRAM   (needs strace; not for a runner)
# shellcheck source=tests/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

if ! command -v strace >/dev/null; then
  echo "strace is missing (apt-get install strace)"
  exit 2
fi

FIRST_DELIVERED=0  # deliveries by the disturbed run of the pair under way
SYSCALLS=(open openat read write fsync fdatasync close rename renameat renameat2 link unlink
  unlinkat getdents64 newfstatat fstat statx lstat stat utimensat flock pread64 pwrite64
  ftruncate fcntl)
TRACE_SET=$(IFS=,; echo "${SYSCALLS[*]}")
FIX=$ROOT/fixtures
mkdir "$FIX" "$ROOT/runs"

# ---------------------------------------------------------------- fixtures

# pattern N: N bytes of 0123456789 repeated.
pattern() { yes 0123456789 | tr -d '\n' | head -c "$1"; }

# A second volume for the archive: /dev/shm, a memory file system, when it
# is another than the one of the runs.
OTHER_VOLUME=
if [[ -d /dev/shm && -w /dev/shm && $(stat -c %d /dev/shm) != $(stat -c %d "$ROOT") ]]; then
  OTHER_VOLUME=$(mktemp -d /dev/shm/xml2gdt-sweep.XXXXXX)
  trap 'rm -rf "$ROOT" "$OTHER_VOLUME"' EXIT
fi

# make_fixture NAME: lays out $FIX/NAME: in/exam.xml (the bundled sample
# examination), in/TOLXEDV1.GDT, and the lines of config.txt after line 4.
make_fixture() {
  local t=$FIX/$1
  mkdir -p "$t/in"
  # The device's date and time, the examination's, made the file's: the
  # report's name is the same whichever a run takes.
  sed "s|2026-12-15</nsCommon:Date>|$(date -d "$STAMP" +%F)</nsCommon:Date>|; s|09:41:12</nsCommon:Time>|$(date -d "$STAMP" +%T)</nsCommon:Time>|" \
    "$EXAMPLES/exam-2026-12-15-0941.xml" >"$t/in/exam.xml"
  touch -d "$STAMP" "$t/in/exam.xml"
  cp "$EXAMPLES/TOLXEDV1.GDT" "$t/in/TOLXEDV1.GDT"
  case $1 in
    old-result)
      printf '01380006302\r\nold result, not from this run\r\n' >"$t/out.gdt"
      touch -d '2024-06-01 10:20:30.123456789 UTC' "$t/out.gdt" ;;
    older-export) put_xml "$t/in/older.xml" "$(xml_doc "$(common OLD)")" '2020-01-01 08:00:00 UTC' ;;
    # A right median sphere of 88,000 bytes: 89 lines 6228 of 999 bytes, a
    # record of about 89 KB.
    big-record)
      put_xml "$t/in/exam.xml" "$(xml_doc "$(common M1)<nsREF:Measure><nsREF:REF><nsREF:R><nsREF:Median><nsREF:Sphere>$(pattern 88000)</nsREF:Sphere></nsREF:Median></nsREF:R></nsREF:REF></nsREF:Measure>")" ;;
    archive) mkdir "$t/arch" ;;
    report) mkdir "$t/reports" ;;
    # Another patient's examination, kept by an undisturbed run.
    history-kept)
      local other=$ROOT/other-patient
      mkdir -p "$other/in"
      cp "$t/in/exam.xml" "$other/in/exam.xml"
      sed -i 's|>100234<|>999999<|' "$other/in/exam.xml"
      printf '01380006302\r\n01330000815\r\n' >"$other/in/TOLXEDV1.GDT"
      put_config "$other/config.txt" "$other/in" "$other/in/TOLXEDV1.GDT" "$other/out.gdt" \
        "no output" "history file = $t/history.db"
      "$PROG" "$other" >/dev/null 2>&1 </dev/null
      [[ $(history_rows "$t" 0815) == 1 ]] || echo "FAIL fixture history-kept: no row of patient 0815"
      ;;
    # The export cannot be taken by the user the run is made as (65534): a
    # sticky folder, the file root's. The request is that user's.
    export-untakable)
      printf '01380006302\r\nold result, not from this run\r\n' >"$t/out.gdt"
      touch -d '2024-06-01 10:20:30.123456789 UTC' "$t/out.gdt"
      chmod 1777 "$t/in"
      chown 65534:65534 "$t/in/TOLXEDV1.GDT" ;;
  esac
}
FIXTURES=(no-result old-result older-export big-record archive report request-again history
  history-kept)
if [[ -n $OTHER_VOLUME ]]; then
  FIXTURES+=(archive-elsewhere)
else
  skip "fixture archive-elsewhere" "no second volume at /dev/shm"
fi
if [[ $(id -u) == 0 ]] && command -v setpriv >/dev/null; then
  FIXTURES+=(export-untakable)
  chmod 755 "$ROOT"
else
  skip "fixture export-untakable" "needs root and setpriv to run as another user"
fi

# ---------------------------------------------------------------- runs

# new_run FIXTURE: a fresh copy of the fixture in $D, with conf/config.txt
# for the disturbed run and next/config.txt (require patient) for the next.
# Sets ARCH, the archive folder, and RUN_AS, the user the runs are made as.
new_run() {
  local fixture=$1 settings=()
  D=$(mktemp -d "$ROOT/runs/r.XXXXXX")
  cp -a "$FIX/$fixture/." "$D/"
  ARCH=$D/arch RUN_AS=()
  case $fixture in
    archive) settings=("archive folder = $ARCH") ;;
    # The record names the folder as the practice system sees it: the same
    # record in every run.
    report) settings=("report folder = $D/reports" "report folder in record = \\\\server\\Berichte") ;;
    history*) settings=("history file = $D/history.db") ;;
    archive-elsewhere)
      ARCH=$OTHER_VOLUME/$(basename "$D")
      mkdir "$ARCH"
      settings=("archive folder = $ARCH") ;;
    export-untakable)
      RUN_AS=(setpriv --reuid=65534 --regid=65534 --clear-groups)
      chown 65534:65534 "$D" ;;
  esac
  put_config "$D/conf/config.txt" "$D/in" "$D/in/TOLXEDV1.GDT" "$D/out.gdt" "pause on error" \
    ${settings[@]+"${settings[@]}"}
  put_config "$D/next/config.txt" "$D/in" "$D/in/TOLXEDV1.GDT" "$D/out.gdt" "pause on error" \
    ${settings[@]+"${settings[@]}"} "require patient = yes"
}

# The report the sample makes: the patient of its request, the
# examination's date and time (the export's, and its last write's).
REPORT=4711_$(date -d "$STAMP" +%Y%m%d_%H%M%S).pdf

# paths_of PID: the strace path filter naming every file and folder the
# conversion of $D may touch; the taken inputs carry the program's PID.
paths_of() {
  local p
  for p in "$D" "$D/" "$D/in" "$D/in/" "$D/in/exam.xml" "$D/in/older.xml" \
    "$D/in/TOLXEDV1.GDT" "$D/out.gdt" "$D/out.gdt.tmp" "$D/out.gdt.journal" \
    "$D/out.gdt.journal.tmp" "$D/in/exam.xml.taken-$1" "$D/in/TOLXEDV1.GDT.taken-$1" \
    "$D/in/older.xml.not-converted" "$D/in/exam.xml.taken-$1.part" "$ARCH" "$ARCH/" \
    "$ARCH/exam.xml" "$ARCH/exam.GDT" "$ARCH/exam.GDT.tmp" "$ARCH/exam.xml.part" \
    "$D/in/TOLXEDV1.GDT.not-converted" "$D/in/exam.xml.not-converted" "$D/reports" \
    "$D/reports/" "$D/reports/$REPORT" "$D/reports/$REPORT.$1.tmp" "$D/in/xml2gdt.delivered" \
    "$D/in/xml2gdt.delivered.lock" "$D/in/xml2gdt.delivered.tmp" "$D/history.db" \
    "$D/history.db-journal"; do
    printf -- '-P\n%s\n' "$p"
  done
}

# convert STRACE_ARGS...: the disturbed run of $D under strace; console in
# $D.console, exit code in RC. The program is started stopped, so that the
# path filter can name its taken inputs, which carry its process number;
# strace attaches to it before it goes on.
convert() {
  local pid tracer paths
  (cd "$D" && exec bash -c 'kill -STOP $$ && exec "$@"' convert ${RUN_AS[@]+"${RUN_AS[@]}"} \
    "$PROG" "$D/conf" </dev/null >"$D.console" 2>"$D.stderr") &
  pid=$!
  until [[ $(awk '/^State:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) == T ]]; do sleep 0.005; done
  mapfile -t paths < <(cd "$D" && "$SWEEP_PATHS" "$pid")
  strace -f -qq -p "$pid" ${paths[@]+"${paths[@]}"} "$@" 2>>"$D.stderr" &
  tracer=$!
  until [[ $(awk '/^TracerPid:/ { print $2 }' "/proc/$pid/status" 2>/dev/null) =~ ^[1-9] ]]; do
    sleep 0.005
  done
  kill -CONT "$pid"
  { wait "$pid"; } 2>/dev/null
  RC=$?
  wait "$tracer"
}
# follow_up: the next start, undisturbed; for the fixture request-again the
# practice software has written the same request again before it.
follow_up() {
  [[ $1 == request-again ]] && cp "$FIX/$1/in/TOLXEDV1.GDT" "$D/in/TOLXEDV1.GDT"
  (cd "$D" && exec ${RUN_AS[@]+"${RUN_AS[@]}"} "$PROG" "$D/next" </dev/null >"$D.next" 2>&1)
  RC2=$?
}

# ---------------------------------------------------------------- states

# result_state FIXTURE: "new" (the undisturbed record), "before" (as the
# fixture has it: absent, or the old result with its bytes and time), or a
# description of anything else.
result_state() {
  local t=$FIX/$1
  if [[ ! -e $D/out.gdt && ! -L $D/out.gdt ]]; then
    [[ -e $t/out.gdt ]] && echo "absent, the old result gone" || echo before
  elif cmp -s "$t.record" "$D/out.gdt"; then
    echo new
  elif [[ -e $t/out.gdt ]] && cmp -s "$t/out.gdt" "$D/out.gdt" &&
    [[ $(stat -c %y "$t/out.gdt") == "$(stat -c %y "$D/out.gdt")" ]]; then
    echo before
  else
    echo "other ($(wc -c <"$D/out.gdt") bytes)"
  fi
}

# history_rows FOLDER [PATIENT]: the rows of FOLDER/history.db (of patient
# 4711), read from a copy with its journal, so that a write cut short is
# rolled back there, not in FOLDER.
history_rows() {
  local copy
  [[ -f $1/history.db ]] || { echo 0; return; }
  copy=$(mktemp -d "$ROOT/rows.XXXXXX")
  cp "$1/history.db" "$copy/"
  [[ -f $1/history.db-journal ]] && cp "$1/history.db-journal" "$copy/"
  # A file without its schema yet (empty, or its first write rolled back) holds none.
  if [[ $(sqlite3 "$copy/history.db" "SELECT count(*) FROM sqlite_schema WHERE name = 'examination'" 2>&1) == 0 ]]; then
    echo 0
  else
    sqlite3 "$copy/history.db" "SELECT count(*) FROM examination WHERE patient = '${2:-4711}'" 2>&1
  fi
  rm -rf "$copy"
}

# leftovers: the files a hand-off makes for itself that are still there.
leftovers() {
  find "$D" "$ARCH" \( -name '*.tmp' -o -name '*.journal' -o -name '*.taken-*' -o -name '*.part' \
    -o -name '*-journal' \) \
    -printf '%P ' 2>/dev/null
  [[ -d $D/reports ]] && find "$D/reports" -mindepth 1 ! -name "$REPORT" -printf 'reports/%P '
}

# whole_pdf FILE: FILE is a PDF from its first line to its last.
whole_pdf() {
  [[ -f $1 && $(head -c 5 "$1") == %PDF- && $(tail -c 7 "$1" | tr -d '\r\n') == *%%EOF ]]
}

# final_state FIXTURE DELIVERIES: sets WHY when the files after both runs are
# not those of the examination delivered DELIVERIES times (1, or 0 for the
# export that cannot be taken).
final_state() {
  local t=$FIX/$1 expected=1 left archived
  WHY=
  [[ $1 == export-untakable ]] && expected=0
  left=$(leftovers)
  if [[ $2 != "$expected" ]]; then
    WHY="delivered $2 times"
  elif [[ -n $left ]]; then
    WHY="left over: $left"
  elif ((expected == 1)) && ! grep -q '^d ' "$D/in/xml2gdt.delivered" 2>/dev/null &&
    ! grep -qF -- '- Error recording delivered examination' "$D.console"; then
    WHY="the ledger does not know the delivered examination, and no run said so"
  elif [[ $1 == report ]] && ! whole_pdf "$D/reports/$REPORT"; then
    WHY="the report is not there, whole"
  elif [[ $1 == history* && $(history_rows "$D") != "$2" ]]; then
    WHY="the history holds $(history_rows "$D") rows of the examination delivered $2 times"
  elif [[ $1 == history-kept && $(history_rows "$D" 0815) != 1 ]]; then
    WHY="the other patient's row is gone"
  elif ((expected == 0)); then
    cmp -s "$t/in/exam.xml" "$D/in/exam.xml" && cmp -s "$t/in/TOLXEDV1.GDT" "$D/in/TOLXEDV1.GDT" ||
      WHY="the inputs are not as they were"
    [[ $(result_state "$1") == before ]] || WHY+=" the old result is not as it was"
  elif [[ -e $D/in/exam.xml ]] || [[ -e $D/in/TOLXEDV1.GDT && ($1 != request-again || $FIRST_DELIVERED == 0) ]]; then
    # The request sent again after the delivery stays: nothing is left to convert for it.
    WHY="an input is still there after its delivery"
  elif [[ $1 == archive* ]]; then
    # Under its own name, or the next free one where looking at a name failed.
    archived=$(find "$ARCH" -name 'exam*.xml' | head -n 1)
    if [[ $(find "$ARCH" -mindepth 1 | wc -l) -gt 2 ]] || ! cmp -s "$t/in/exam.xml" "$archived"; then
      WHY="the archive does not hold the export alone: $(find "$ARCH" -mindepth 1 -printf '%f ')"
    elif ! cmp -s "$t.record" "${archived%.xml}.GDT" &&
      ! grep -qF -- '- Error archiving output GDT file' "$D.console"; then
      WHY="the archive holds no copy of the record, and none was reported missing"
    fi
  elif [[ $1 == older-export ]] &&
    ! cmp -s "$t/in/older.xml" "$(find "$D/in" -name 'older.xml*.not-converted' | head -n 1)" &&
    ! grep -qF -- '- Error setting aside older export' "$D.console"; then
    WHY="the older export was neither set aside nor reported"
  fi
  [[ -z $WHY ]]
}

# first_run_state FIXTURE KILLED: sets WHY when the disturbed run did not
# tell the truth about its result.
first_run_state() {
  local killed=$2 state
  state=$(result_state "$1")
  WHY=
  if ((killed)); then
    [[ $RC == 137 ]] || WHY="not killed (exit code $RC): the call was not reached"
  elif ! grep -q INJECTED "$D.trace"; then
    WHY="no error injected: the call was not reached"
  elif [[ $RC == 0 ]]; then
    [[ $state == new ]] || WHY="exit code 0, but the result is $state"
  elif [[ $RC == 255 ]]; then
    if [[ $state != before ]]; then
      WHY="exit code -1, but the result is $state"
    elif ! grep -q '^- ' "$D.console" ||
      [[ $(tail -c ${#PAUSE} "$D.console"; printf x) != "${PAUSE}x" ]]; then
      WHY="exit code -1 without an error line and the pause"
    fi
  else
    WHY="exit code $RC"
  fi
  [[ -z $WHY ]]
}

# first_history_state FIXTURE: sets WHY when the disturbed run left a row
# without its delivery, or two.
first_history_state() {
  WHY=
  [[ $1 == history* ]] || return 0
  local rows
  rows=$(history_rows "$D")
  if [[ $(result_state "$1") != new ]]; then
    [[ $rows == 0 ]] || WHY="$rows rows after a run that delivered nothing"
  elif [[ $rows != 0 && $rows != 1 ]]; then
    WHY="$rows rows after one delivery"
  fi
  [[ -z $WHY ]]
}

# ---------------------------------------------------------------- sweep

# show_case WHAT: the failed pair's files and consoles.
show_case() {
  echo "FAIL $1"
  echo "  - $WHY"
  (cd "$D" && find . "$ARCH" -printf '      %p %s bytes\n' 2>/dev/null | sort)
  echo "    first run: exit code $RC, error lines:"
  grep -a '^- ' "$D.console" | sed -n 'l 200' | sed 's/^/      /'
  echo "    next run: exit code ${RC2:-none}, error lines:"
  grep -a '^- ' "$D.next" 2>/dev/null | sed -n 'l 200' | sed 's/^/      /'
}

# deliver: the practice system imports a new result and takes it away;
# counts it in DELIVERIES.
deliver() {
  if [[ $(result_state "$1") == new ]]; then
    DELIVERIES=$((DELIVERIES + 1))
    rm -f "$D/out.gdt"
  fi
}

# disturbed_pair FIXTURE SYSCALL N MODE: the run disturbed at the Nth
# SYSCALL, then the next start; counts and reports the pair.
disturbed_pair() {
  local fixture=$1 s=$2 n=$3 mode=$4 killed=0 fault
  new_run "$fixture"
  if [[ $mode == error ]]; then fault=$s:error=EIO:when=$n; else fault=$s:signal=KILL:when=$n killed=1; fi
  convert -o "$D.trace" -e trace="$s" -e inject="$fault"
  DELIVERIES=0 RC2=
  if first_run_state "$fixture" "$killed" && first_history_state "$fixture"; then
    deliver "$fixture"
    FIRST_DELIVERED=$DELIVERIES
    by_first[$s:$RC]=$((${by_first[$s:$RC]:-0} + 1))
    follow_up "$fixture"
    deliver "$fixture"
    final_state "$fixture" "$DELIVERIES"
  fi
  if [[ -n $WHY ]]; then
    FAILED=$((FAILED + 1))
    show_case "fixture $fixture, $s #$n, $mode"
  else
    PASSED=$((PASSED + 1))
    rm -rf "$D" "$D".*
    [[ -n $OTHER_VOLUME ]] && rm -rf "${OTHER_VOLUME:?}/$(basename "$D")"
  fi
}

# counts FIXTURE: how often each call occurs in the undisturbed run's trace,
# into COUNT; into FROM, the first occurrence to disturb (for the export
# that cannot be taken, the refused rename).
declare -A COUNT FROM
counts() {
  local line name
  COUNT=() FROM=()
  while IFS= read -r line; do
    [[ $line =~ ^[0-9]+\ +([a-z0-9_]+)\( ]] || continue
    name=${BASH_REMATCH[1]}
    COUNT[$name]=$((${COUNT[$name]:-0} + 1))
    if [[ $1 == export-untakable && ${#FROM[@]} == 0 && $name == rename* &&
      $line == *"\"$D/in/exam.xml\""*'= -1 EPERM'* ]]; then
      for name in "${!COUNT[@]}"; do FROM[$name]=$((COUNT[$name] + 0)); done
      FROM[${BASH_REMATCH[1]}]=$((COUNT[${BASH_REMATCH[1]}] - 1))
    fi
  done <"$D.trace"
}

sweep_fixture() {
  local fixture=$1 s n mode
  local -A by_first=()
  new_run "$fixture"
  convert -y -o "$D.trace" -e trace="$TRACE_SET"
  begin "undisturbed run, fixture $fixture"
  W=$D
  if [[ $fixture == export-untakable ]]; then
    expect_rc 255
    [[ $(result_state "$fixture") == before ]] || fail "the result is not as it was"
    grep -qxF -- "- Error deleting input XML file \"$D/in/exam.xml\""$'\r' "$D.console" ||
      fail "no error line for the refused rename"
    # The record it would write: the inputs are those of the first fixture.
    cp "$FIX/no-result.record" "$FIX/$fixture.record" 2>/dev/null
  else
    expect_rc 0
    [[ -f $D/out.gdt ]] && check_gdt "$D/out.gdt"
    cp "$D/out.gdt" "$FIX/$fixture.record" 2>/dev/null
    grep '^- ' "$D.console" | grep -v '^- Older export set aside ' | grep -q . &&
      fail "error line in the console: $(grep '^- ' "$D.console")"
    DELIVERIES=1 FIRST_DELIVERED=1
    rm -f "$D/out.gdt"
    final_state "$fixture" 1 || fail "$WHY"
  fi
  counts "$fixture"
  [[ $fixture == export-untakable && ${#FROM[@]} == 0 ]] && fail "no refused rename of the export in the trace"
  end
  ((CASE_OK)) || return

  for s in "${SYSCALLS[@]}"; do
    for ((n = ${FROM[$s]:-0} + 1; n <= ${COUNT[$s]:-0}; n++)); do
      for mode in error kill; do disturbed_pair "$fixture" "$s" "$n" "$mode"; done
    done
  done
  report_fixture "$fixture"
}

# report_fixture FIXTURE: per call swept, how the disturbed runs ended
# (exit code 0: delivered by the run itself; -1: not; killed), from the
# caller's by_first.
report_fixture() {
  local s ok no killed total=0 total_ok=0 total_no=0 total_killed=0
  for s in "${SYSCALLS[@]}"; do
    ok=${by_first[$s:0]:-0} no=${by_first[$s:255]:-0} killed=${by_first[$s:137]:-0}
    ((ok + no + killed)) || continue
    printf '  %-11s %3d calls: delivered by the run %3d, not %3d, killed %3d\n' "$s" \
      $(((ok + no + killed) / 2)) "$ok" "$no" "$killed"
    total_ok=$((total_ok + ok)) total_no=$((total_no + no)) total_killed=$((total_killed + killed))
  done
  total=$((total_ok + total_no + total_killed))
  echo "fixture $1: $total disturbed runs (delivered by the run $total_ok, not $total_no, killed $total_killed), each followed by the next start"
  echo "$total $total_ok $total_no $total_killed" >"$ROOT/$1.tally"
}

# ---------------------------------------------------------------- order

# The order on the disk of a normal run: the temporary result flushed, the
# journal flushed with its folder, the inputs renamed and their folder
# flushed, the rename over the result, its folder flushed, then the taken
# inputs deleted.
# order_violations D ARCH TRACE: the steps of a hand-off (strace -f -y) that
# break the order on the disk, one line each; nothing when it is kept:
# the result's temporary file and the journal flushed (fdatasync) before
# the journal's rename, and the result's folder flushed after it, before
# the first input is taken; every file flushed before its rename; every
# folder in which a name was made, renamed or deleted flushed after that
# and before the commit; onto another volume, the archive folder flushed
# between the rename of the .part file and the deletion of the taken
# export; the result's folder flushed after the commit and before the
# first taken input is deleted; in an undo, the folders of the inputs put
# back flushed before the temporary result is deleted, and the journal
# deleted after it; no folder flushed again with nothing changed in it
# since, no file flushed with fsync (fdatasync is enough).
order_violations() {
  awk -v D="$1" -v A="$2" '
    function canon(p) { gsub(/\/+/, "/", p); if (p != "/") sub(/\/$/, "", p); return p }
    function folder(p) { p = canon(p); sub(/\/[^\/]*$/, "", p); return p == "" ? "/" : p }
    function mine(p) { p = canon(p); return p == D || index(p, D "/") == 1 || (A != "" && (p == A || index(p, A "/") == 1)) }
    function quoted(line, n,   i, rest) {
      rest = line
      for (i = 1; i <= n; i++) { sub(/^[^"]*"/, "", rest); if (i < n) sub(/^[^"]*"/, "", rest) }
      sub(/".*$/, "", rest)
      return rest
    }
    function bad(what) { print "line " NR ": " what; wrong = 1 }
    function change(p, what, byRename,   f) {
      if (!mine(p)) return
      f = folder(p); folders[f] = 1
      if (!(f in dirty)) dirty[f] = what
      if (byRename) renamedIn[f] = 1
    }
    # Every folder still changed and not flushed, for the step `step`.
    function allFlushed(step, onlyRenamed,   f) {
      for (f in dirty)
        if (!onlyRenamed || (f in renamedIn)) bad(f " not flushed after \"" dirty[f] "\", before " step)
    }
    BEGIN { D = canon(D); if (A != "") A = canon(A); folders[D] = 1 }
    { sub(/^[0-9]+ +/, "") }
    / = -1 / { next }
    /^openat\(/ {
      path = canon(quoted($0, 1))
      if ($0 ~ /O_DIRECTORY/) folders[path] = 1
      if ($0 ~ /O_CREAT/) { change(path, "created " path, 0); made[path] = 1 }
      next
    }
    /^(fsync|fdatasync)\(/ {
      call = $0; sub(/\(.*/, "", call)
      target = $0; sub(/^[a-z]+\([0-9]+</, "", target); sub(/>.*/, "", target); target = canon(target)
      if (!mine(target)) next
      if (target in folders) {
        if ((target in flushedAt) && !(target in dirty)) bad("folder " target " flushed again with nothing changed in it")
        delete dirty[target]; delete renamedIn[target]
        flushedAt[target] = NR
      } else {
        if (call == "fsync" && target !~ /\/history\.db(-journal)?$/) bad("file " target " flushed with fsync")
        synced[target] = NR
      }
      next
    }
    /^(rename|renameat2?)\(/ {
      from = canon(quoted($0, 1)); to = canon(quoted($0, 2))
      if (!mine(from) && !mine(to)) next
      if ((from in made) && !(from in synced)) bad("file " from " renamed before it was flushed")
      if (from == D "/out.gdt.journal.tmp" && !journalAt) {
        if (!(D "/out.gdt.tmp" in synced)) bad("the journal renamed before the temporary result was flushed")
        journalAt = NR
      }
      if (from ~ /\/in\/(exam\.xml|TOLXEDV1\.GDT)$/ && to ~ /\.taken-[0-9]+$/ && !takeAt) {
        takeAt = NR
        if (!journalAt) bad("an input taken before the journal was renamed into place")
        else if (!(flushedAt[D] > journalAt)) bad("an input taken before the journal'"'"'s name was flushed")
      }
      if (from ~ /\.part$/) { partAt = NR; partFolder = folder(to) }
      if (from == D "/out.gdt.tmp" && to == D "/out.gdt") {
        allFlushed("the commit", 0)
        commitAt = NR
      }
      change(from, "renamed " from " -> " to, 1)
      change(to, "renamed " from " -> " to, 1)
      next
    }
    /^(unlink|unlinkat)\(/ {
      path = canon(quoted($0, 1))
      if (!mine(path)) next
      if (path ~ /\.taken-[0-9]+$/) {
        if (commitAt && !deleteAt) {
          deleteAt = NR
          if (!(flushedAt[D] > commitAt)) bad("a taken input deleted before the result'"'"'s name was flushed")
        } else if (!commitAt && path !~ /\.part$/) {
          if (!partAt) bad("a taken input deleted before the commit")
          else if (!(flushedAt[partFolder] > partAt)) bad("the taken export deleted before the copy'"'"'s name was flushed")
        }
      }
      if (path == D "/out.gdt.tmp" && !commitAt && journalAt) {
        allFlushed("the temporary result'"'"'s deletion", 1)
        tmpGoneAt = NR
      }
      if (path == D "/out.gdt.journal" && !commitAt && journalAt && !tmpGoneAt) bad("the journal deleted before the temporary result")
      change(path, "deleted " path, 0)
      next
    }
    END {
      if (!journalAt) bad("no journal renamed into place")
      if (commitAt && !deleteAt) bad("no taken input deleted after the commit")
      if (!commitAt && !tmpGoneAt) bad("neither a commit nor an undo")
      if (wrong) exit 1
    }' "$3"
}

# The order on the disk of an undisturbed run of every fixture (for the
# export that cannot be taken, an undo).
case_order() {
  local fixture problems
  begin "durability order of every fixture: files flushed < journal named and flushed < inputs taken < each changed folder flushed < commit < flushed < taken inputs deleted (or, undone, put back and flushed < temporary result deleted < journal deleted)"
  SWEEP_PATHS=$ROOT/no-paths
  for fixture in "${FIXTURES[@]}"; do
    new_run "$fixture"
    W=$D
    convert -y -o "$D.trace" -e trace=openat,fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat
    if [[ $fixture == export-untakable ]]; then ((RC != 0)) || fail "$fixture: exit code 0"; else ((RC == 0)) || fail "$fixture: exit code $RC"; fi
    if ! problems=$(order_violations "$D" "$ARCH" "$D.trace"); then
      fail "$fixture: $(printf '%s' "$problems" | sed '2,$s/^/    /')"
      grep -E "\"($D|$ARCH)" "$D.trace" | grep -v ' = -1 ' | sed "s|$D|\$D|g; s|$ARCH|\$ARCH|g; s/^/      /"
    fi
  done
  SWEEP_PATHS=$ROOT/paths
  end
}

# ---------------------------------------------------------------- poller

# A reader polls the result path while 200 conversions, one after another,
# each replace it (records of two sizes taking turns): every snapshot must be
# absent or one of the two complete records.
case_poller() {
  local p=$ROOT/poller i snap ok1 ok2 snaps=0 absent=0 bad=0 reader
  begin "poller: 200 conversions replacing the result, no partial snapshot"
  mkdir "$p"
  W=$p
  for i in $(seq 1 200); do
    if ((i % 2)); then cp -a "$FIX/no-result/in" "$p/in$i"; else cp -a "$FIX/big-record/in" "$p/in$i"; fi
  done
  IFS= read -r -d '' ok1 <"$FIX/no-result.record"
  IFS= read -r -d '' ok2 <"$FIX/big-record.record"
  if [[ -z $ok1 || -z $ok2 ]]; then
    fail "no undisturbed records to compare with"
    end
    return
  fi
  (
    while [[ ! -e $p/stop ]]; do
      # The open fails only when the result is absent; an empty snapshot of
      # an existing file is a partial record.
      if { exec 3<"$p/out.gdt"; } 2>/dev/null; then
        snap=
        IFS= read -r -d '' snap <&3
        exec 3<&-
        snaps=$((snaps + 1))
        if [[ $snap != "$ok1" && $snap != "$ok2" ]]; then
          bad=$((bad + 1))
          ((bad <= 3)) && printf '%s' "$snap" >"$p/bad$bad"
        fi
      else
        absent=$((absent + 1))
      fi
    done
    echo "$snaps $absent $bad" >"$p/counts"
  ) &
  reader=$!
  for i in $(seq 1 200); do
    (cd "$p" && exec "$PROG" "in$i" "in$i/TOLXEDV1.GDT" out.gdt </dev/null >/dev/null 2>&1) ||
      fail "conversion $i: exit code $?"
  done
  touch "$p/stop"
  wait "$reader"
  read -r snaps absent bad <"$p/counts"
  echo "  poller: $snaps snapshots of the result checked, $absent times absent, $bad partial or foreign"
  ((bad == 0)) || fail "$bad snapshots were not a complete record, first sizes: $(wc -c "$p"/bad* | head -n 3 | tr '\n' ' ')"
  ((snaps > 0)) || fail "the reader never saw a result"
  for i in $(seq 1 200); do
    [[ -e $p/in$i/exam.xml ]] && { fail "conversion $i kept its XML file"; break; }
  done
  end
}

# ---------------------------------------------------------------- main

# The path filter of a run, for the process number given: a script the
# wrapper in convert() calls (no filter for the order case, which reads all).
# shellcheck disable=SC2016  # the script's own expansions
printf '#!/usr/bin/env bash\nD=$(pwd -P) ARCH=$D/arch REPORT=%q\n[[ -d $D/arch ]] || ARCH=%q/$(basename "$D")\n%s\npaths_of "$1"\n' \
  "$REPORT" "${OTHER_VOLUME:-/nonexistent}" "$(declare -f paths_of)" >"$ROOT/paths"
printf '#!/usr/bin/env bash\n' >"$ROOT/no-paths"
chmod 755 "$ROOT/paths" "$ROOT/no-paths"
SWEEP_PATHS=$ROOT/paths

# The fixtures run two at a time, each in a shell of its own; their reports
# are collected in the fixtures' order. The export that cannot be taken
# compares with the record of the first fixture, so it runs last.
for fixture in "${FIXTURES[@]}"; do make_fixture "$fixture"; done
running=0
for fixture in "${FIXTURES[@]}"; do
  if ((running == 2)) || [[ $fixture == export-untakable ]]; then
    wait
    running=0
  fi
  (
    sweep_fixture "$fixture"
    echo "$PASSED $FAILED" >"$ROOT/$fixture.counts"
  ) >"$ROOT/$fixture.log" 2>&1 &
  running=$((running + 1))
done
wait
total=0
for fixture in "${FIXTURES[@]}"; do
  cat "$ROOT/$fixture.log"
  if read -r p f <"$ROOT/$fixture.counts"; then
    PASSED=$((PASSED + p)) FAILED=$((FAILED + f))
    read -r t _ <"$ROOT/$fixture.tally" 2>/dev/null && total=$((total + t))
  else
    FAILED=$((FAILED + 1))
    echo "FAIL fixture $fixture: the sweep did not finish"
  fi 2>/dev/null
done
echo "all fixtures: $total disturbed runs, each followed by the next start"
case_order
case_poller

finish
