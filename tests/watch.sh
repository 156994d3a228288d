#!/usr/bin/env bash
# End-to-end checks of the resident mode (--watch), with this script playing
# the practice system (it writes the request) and the device (it writes the
# export): a slow export converted once it has settled, several examinations
# in a row, exports and a request already there when it starts, exports
# waiting for a request, a broken export, the XML folder gone and back,
# stopping while idle and during a conversion, a second watcher on the same
# result or export folder, a manual run beside the watcher (refused); an export that
# failed for one patient (the archive on a full disk, or held open by another
# program) and then another patient's request, a request that cannot be
# taken, a left-over export dated in the future, config.txt edited while
# watching. The pairing, in both orders of a practice: no order set, an
# export written again 2 s after its conversion, a restart between request
# and export, a kill between an export's arrival and its conversion and the
# same request sent again, a watcher killed in its hand-off, a request and an
# export too old, a late export after the grace, a request replaced while its
# export settles, a request read while it is written, ties.
#
# Usage: bash tests/watch.sh PROGRAM
# XML2GDT_NO_TRACER=1 leaves out the case that needs strace (a sanitizer's
# leak check cannot run under a tracer).
# shellcheck source=tests/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# ---------------------------------------------------------------- helpers

# The watcher is stopped as a service manager or Ctrl+C would: SIGTERM; wine
# hands the program SIGINT as Ctrl+C (a SIGTERM ends wine itself).
STOP_SIGNAL=TERM
((${#RUNNER[@]})) && STOP_SIGNAL=INT
WATCH_PID='' WATCH_RC=''

# wait_for WHAT SECONDS COMMAND...: waits until COMMAND succeeds; fails the
# case with WHAT when it does not within SECONDS.
wait_for() {
  local what=$1 limit=$(($2 * 20)) i
  shift 2
  for ((i = 0; i < limit; i++)); do
    "$@" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "$what: not within $((limit / 20)) s"
  return 1
}
# lines_with TEXT: how many lines of the watcher's console hold TEXT.
lines_with() { grep -caF -- "$1" "$W/watch.out"; }
# count_is N TEXT: N lines of the watcher's console hold TEXT.
count_is() { [[ $(lines_with "$2") == "$1" ]]; }
# waiting_line NAME [N]: waits for the watcher's Nth line (1st by default)
# that NAME.xml waits for a request: it has seen the export. Then a moment
# more, so that what is written next has a later last-write time (the system
# stamps files by a coarse clock): a start places files by those times.
waiting_line() {
  wait_for "$1 waiting" 10 count_is "${2:-1}" "to convert \"in${SEP}$1.xml\""
  sleep 0.2
}
# result_names NUMBER: the result file names patient NUMBER.
result_names() { grep -qaF "0133000$1" "$W/run/out.gdt"; }

# start_watch ARGS...: starts the watcher from $W/run (SIGINT not ignored, as
# in a console), its console in $W/watch.out; waits for its first line.
RUN_AS=()
start_watch() {
  (cd "$W/run" && exec perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or exit 127' ${RUN_AS[@]+"${RUN_AS[@]}"} \
    ${RUNNER[@]+"${RUNNER[@]}"} "$PROG" --watch "$@" </dev/null >"$W/watch.out" 2>"$W/watch.err") &
  WATCH_PID=$!
  wait_for "the watcher's first line" 20 grep -q '^Watching ' "$W/watch.out"
}
# stop_watch: stops the watcher and waits for it; sets WATCH_RC.
stop_watch() {
  kill -s "$STOP_SIGNAL" "$WATCH_PID" 2>/dev/null
  wait "$WATCH_PID"
  WATCH_RC=$?
  WATCH_PID=''
}
# end_watch: the closing checks of every case: stopped with its line and exit
# code 0, no temporary file and no watch lock left. A failed case shows the
# watcher's console.
end_watch() {
  [[ -n $WATCH_PID ]] && stop_watch
  ((CASE_OK)) || head -n 40 "$W/watch.out" | sed 's/^/      | /'
  [[ $WATCH_RC == 0 ]] || fail "the watcher ended with $WATCH_RC"
  [[ $(tail -n 1 "$W/watch.out") == $'Stopped watching.\r' ]] || fail "last line: $(tail -n 1 "$W/watch.out")"
  expect_no_file "$W/run/out.gdt.tmp"
  expect_no_file "$W/run/out.gdt.watch"
  expect_no_file "$W/run/out.gdt.lock"
  expect_no_file "$W/run/in/xml2gdt.watch"
  expect_no_file "$W/run/out.gdt.journal"
  end
}

# watch_config LEVEL SETTING...: config.txt in $W/run/conf for in/ and
# out.gdt, settle time 300 ms and pairing request first unless a setting
# says otherwise.
watch_config() {
  put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "$1" "settle time = 300" \
    "pairing = request first" "${@:2}"
}
# export_of NAME MODEL [TIME]: the device exports NAME.xml for MODEL (last
# written at TIME); request_for NUMBER [TIME]: the practice system asks for
# patient NUMBER. A request and an export are written apart, as a patient is
# measured, a second or until the watcher says it has seen the export: both
# first seen in one look are a tie, never paired.
export_of() { put_xml "$W/run/in/$1.xml" "$(xml_doc "$(common "$2")")" "${3:-now}"; }
request_for() {
  printf '01380006302\r\n0133000%s\r\n0123101Doe\r\n' "$1" >"$W/run/in/TOLXEDV1.GDT"
  [[ -z ${2:-} ]] || touch -d "$2" "$W/run/in/TOLXEDV1.GDT"
}
# ago SECONDS: a time SECONDS before now, for touch -d.
ago() { date -u -d "-$1 seconds" '+%Y-%m-%d %H:%M:%S UTC'; }
# kill_watch: ends the watcher at once, as a crash or a power cut would.
kill_watch() {
  kill -KILL "$WATCH_PID" 2>/dev/null
  wait "$WATCH_PID" 2>/dev/null
  WATCH_PID=''
}
# pairings: the orders each pairing case runs in.
PAIRINGS=("request first" "export first")

# ---------------------------------------------------------------- cases

case_slow_export() {
  begin "an export written in slow pieces: converted once, after it settled, never half-read"
  mkdir -p "$W/run/in"
  watch_config "pause on error" "settle time = 1000"
  start_watch conf
  request_for 4711
  sleep 1
  local doc piece from to
  doc=$(xml_doc "$(common SLOW)<nsTM:Measure/>")
  for piece in 0 1 2; do
    from=$((piece * ${#doc} / 3)) to=$(((piece + 1) * ${#doc} / 3))
    printf '%s' "${doc:from:to-from}" >>"$W/run/in/exam.xml"
    sleep 0.4
  done
  wait_for "a result" 10 test -f "$W/run/out.gdt"
  sleep 0.5
  [[ $(lines_with 'Detected model "SLOW"') == 1 ]] || fail "not converted exactly once"
  grep -qa '^- ' "$W/watch.out" && fail "an error line: $(grep -a '^- ' "$W/watch.out" | head -n 1)"
  result_names 4711 || fail "the result does not name patient 4711"
  grep -qaF '0138402SLOW' "$W/run/out.gdt" || fail "the result lacks the model"
  expect_files "$W/run/in" xml2gdt.watch
  end_watch
}

# Three examinations, each request written before its export: each result
# names its own patient, and the watcher's lines of a conversion are the
# lines a run prints for the same files.
case_examinations_in_a_row() {
  begin "three examinations in a row: each converted for its own request, as a run would"
  mkdir -p "$W/run/in"
  watch_config "pause on error"
  start_watch conf
  local number
  for number in 4711 4712 4713; do
    request_for "$number"
    sleep 1
    export_of "exam$number" "M$number"
    wait_for "the result for $number" 10 result_names "$number"
    wait_for "the inputs of $number taken away" 10 test ! -e "$W/run/in/TOLXEDV1.GDT"
  done
  [[ $(lines_with 'Detected model') == 3 ]] || fail "$(lines_with 'Detected model') conversions, expected 3"
  stop_watch
  # The same last examination through a run, in a folder of its own.
  mkdir -p "$W/single/in"
  (cd "$W/run" && sed -n '/Detected model "M4713"/,$p' "$W/watch.out" | sed '$d') >"$W/watched"
  put_xml "$W/single/in/exam4713.xml" "$(xml_doc "$(common M4713)")"
  printf '01380006302\r\n01330004713\r\n0123101Doe\r\n' >"$W/single/in/TOLXEDV1.GDT"
  (cd "$W/single" && exec ${RUNNER[@]+"${RUNNER[@]}"} "$PROG" in in/TOLXEDV1.GDT out.gdt \
    </dev/null >"$W/single.out" 2>/dev/null)
  same_bytes "console of a conversion" "$W/single.out" "$W/watched"
  same_bytes "result" "$W/single/out.gdt" "$W/run/out.gdt"
  end_watch
}

case_exports_without_a_request() {
  begin "export first, exports without a request: nothing converted, one waiting line each; then the newest"
  mkdir -p "$W/run/in"
  watch_config "pause on error" "pairing = export first"
  start_watch conf
  export_of first FIRST "$(date -u -d '-1 minute' '+%Y-%m-%d %H:%M:%S UTC')"
  export_of second SECOND
  sleep 1.5
  [[ $(lines_with "Waiting for a request at \"in/TOLXEDV1.GDT\" to convert \"in${SEP}second.xml\"") == 1 ]] ||
    fail "$(lines_with 'Waiting for a request') waiting lines, expected 1 for the newest"
  [[ $(lines_with 'Detected model') == 0 ]] || fail "converted without a request"
  expect_no_file "$W/run/out.gdt"
  request_for 4711
  wait_for "a result" 10 test -f "$W/run/out.gdt"
  wait_for "the request taken away" 10 test ! -e "$W/run/in/TOLXEDV1.GDT"
  [[ $(lines_with 'Detected model "SECOND"') == 1 && $(lines_with 'Detected model') == 1 ]] ||
    fail "not the newest export converted once"
  [[ $(lines_with "- Older export set aside \"in${SEP}first.xml.not-converted\"") == 1 ]] ||
    fail "the older export not set aside"
  expect_files "$W/run/in" xml2gdt.watch first.xml.not-converted
  end_watch
}

case_exports_already_there() {
  begin "request first, an export and a request there when it starts: the export listed, never used, set aside later; the request still valid"
  mkdir -p "$W/run/in"
  export_of left LEFT "$(ago 60)"
  request_for 4711 "$(ago 20)"
  watch_config "pause on error" "log file = watch.log"
  start_watch conf
  sleep 1
  [[ $(lines_with "Export already there, not converted \"in${SEP}left.xml\"") == 1 ]] ||
    fail "the export already there is not listed"
  [[ $(lines_with 'Request already there, still valid "in/TOLXEDV1.GDT"') == 1 ]] ||
    fail "the request already there is not listed"
  [[ $(lines_with 'Detected model') == 0 ]] || fail "converted the export already there"
  # The patient is measured: that export is the request's.
  export_of new NEW
  wait_for "a result" 10 test -f "$W/run/out.gdt"
  wait_for "the request taken away" 10 test ! -e "$W/run/in/TOLXEDV1.GDT"
  [[ $(lines_with 'Detected model "NEW"') == 1 ]] || fail "the new export not converted"
  expect_files "$W/run/in" xml2gdt.watch left.xml.not-converted
  stop_watch
  local outcomes
  outcomes=$(cut -f3 "$W/run/watch.log" | tr -d '\r' | tr '\n' '|')
  [[ $outcomes == 'watching started|export already there, not converted|request already there, still valid|converted|watching stopped|' ]] ||
    fail "log: $outcomes"
  end_watch
}

case_broken_export() {
  begin "a broken export: reported once, no retry until it changes; the next good one converted"
  mkdir -p "$W/run/in"
  watch_config "pause on error"
  start_watch conf
  request_for 4711
  sleep 1
  put_xml "$W/run/in/broken.xml" '<Data><nsCommon:Common>' "$(date -u -d '-1 minute' '+%Y-%m-%d %H:%M:%S UTC')"
  wait_for "the loading error" 10 grep -qaF 'Error loading input XML file' "$W/watch.out"
  sleep 3
  [[ $(lines_with "- Error loading input XML file \"in${SEP}broken.xml\"") == 1 ]] ||
    fail "the broken export reported $(lines_with 'Error loading input XML file') times"
  export_of good GOOD
  wait_for "a result" 10 test -f "$W/run/out.gdt"
  wait_for "the request taken away" 10 test ! -e "$W/run/in/TOLXEDV1.GDT"
  [[ $(lines_with 'Detected model "GOOD"') == 1 ]] || fail "the good export not converted"
  expect_files "$W/run/in" xml2gdt.watch broken.xml.not-converted
  end_watch
}

case_folder_gone_and_back() {
  begin "the XML folder removed and restored: reported once each way, then converting again"
  mkdir -p "$W/run/in" "$W/run/gdt"
  put_config "$W/run/conf/config.txt" in gdt/TOLXEDV1.GDT out.gdt "pause on error" "settle time = 300" \
    "pairing = request first"
  start_watch conf
  rm -rf "$W/run/in"
  wait_for "the folder reported gone" 10 grep -qaF -- '- Error watching XML folder "in"' "$W/watch.out"
  sleep 4.5
  [[ $(lines_with 'Error watching XML folder') == 1 ]] || fail "reported $(lines_with 'Error watching XML folder') times"
  mkdir "$W/run/in"
  wait_for "the folder reported back" 10 grep -qaF 'XML folder is back "in"' "$W/watch.out"
  printf '01380006302\r\n01330004711\r\n0123101Doe\r\n' >"$W/run/gdt/TOLXEDV1.GDT"
  sleep 1
  export_of again AGAIN
  wait_for "a result" 10 test -f "$W/run/out.gdt"
  [[ $(lines_with 'Detected model "AGAIN"') == 1 ]] || fail "not converted after the folder came back"
  end_watch
}

case_second_watcher() {
  begin "a second watcher on the same result file is refused"
  mkdir -p "$W/run/in"
  watch_config "pause on error"
  start_watch conf
  (cd "$W/run" && exec ${RUNNER[@]+"${RUNNER[@]}"} "$PROG" --watch conf </dev/null >"$W/second.out" 2>/dev/null)
  local rc=$?
  [[ $rc == 255 ]] || fail "the second watcher ended with $rc"
  grep -qxF -- '- Error output GDT file is already watched "out.gdt"'$'\r' "$W/second.out" ||
    fail "second watcher: $(head -c 200 "$W/second.out")"
  run --check conf
  grep -qaF 'watched by a running xml2gdt --watch' "$W/stdout" || fail "--check does not tell"
  end_watch
}

case_manual_run_beside() {
  begin "a manual run beside the watcher: refused before it touches anything, --check says why; the watcher converts"
  mkdir -p "$W/run/in"
  watch_config "pause on error" "settle time = 3000"
  start_watch conf
  request_for 4711
  sleep 1
  export_of exam MANUAL
  local before
  before=$(snapshot)
  run conf
  expect_rc 255
  expect_stdout "- Error XML folder is watched by a resident xml2gdt \"in\""$'\r\n'"$PAUSE"
  expect_unchanged "$before"
  run --check conf
  expect_rc 1
  grep -qaxF 'XML folder "in": watched by a resident xml2gdt (--watch), which converts its exports itself; a run started beside it ends without converting'$'\r' "$W/stdout" ||
    fail "--check does not say that the XML folder is watched"
  wait_for "the watcher's conversion" 10 result_names 4711
  [[ $(lines_with 'Detected model "MANUAL"') == 1 ]] || fail "not converted once by the watcher"
  grep -qa '^- ' "$W/watch.out" && fail "an error line: $(grep -a '^- ' "$W/watch.out" | head -n 1)"
  expect_files "$W/run/in" xml2gdt.watch
  end_watch
}

# A stop while a conversion is under way ends the watcher after the hand-off.
case_stop_during_conversion() {
  if ((${#RUNNER[@]})) || [[ ${XML2GDT_NO_TRACER:-} == 1 ]] || ! command -v strace >/dev/null; then
    skip "a stop during a conversion" "needs strace, no runner and no sanitizer"
    return
  fi
  begin "a stop during a slowed conversion: the hand-off is completed, then it stops"
  mkdir -p "$W/run/in"
  watch_config "pause on error"
  # The one rename(2) of a conversion puts the temporary file over the result.
  (cd "$W/run" && exec strace -f -qq -o "$W/trace" -e trace=rename \
    -e inject=rename:delay_enter=1500000 \
    "$PROG" --watch conf </dev/null >"$W/watch.out" 2>"$W/watch.err") &
  local tracer=$! program
  wait_for "the watcher's first line" 20 grep -q '^Watching ' "$W/watch.out"
  program=$(pgrep -P "$tracer" | head -n 1)
  request_for 4711
  sleep 1
  export_of exam SLOWED
  # The temporary file is written; its rename over the result is held back.
  wait_for "the temporary file" 10 test -f "$W/run/out.gdt.tmp"
  kill -TERM "$program"
  wait "$tracer"
  WATCH_RC=$?
  if [[ ! -f $W/run/out.gdt ]] || ! result_names 4711; then fail "no complete result"; fi
  expect_files "$W/run/in"
  end_watch
}

# ---------------------------------------------------------------- pairing


# An export whose conversion failed stays bound to the patient it was tried
# for: when the next patient's request comes, it is set aside, never
# converted for that patient; that patient's own export then is. The
# failure: the archive folder on a full disk, or (Windows) the export held
# open by another program for longer than a run waits.
case_bound_export() {
  local how
  for how in "archive on a full disk" "export held by another program"; do
    begin "$how, then the next patient's request: set aside, never converted for that patient"
    mkdir -p "$W/run/in"
    if [[ $how == archive* ]]; then
      if ! full_disk "$W/run/arch"; then
        skip "$how" "cannot mount a file system here"
        continue
      fi
      watch_config "pause on error" "archive folder = arch"
    else
      if ((${#RUNNER[@]} == 0)) || [[ ! -f $HOLD_FILE ]]; then
        skip "$how" "Windows only: an open file never blocks on Linux"
        continue
      fi
      watch_config "pause on error"
    fi
    start_watch conf
    request_for 5001
    sleep 1
    export_of first FIRST
    [[ $how == export* ]] && hold_file in/first.xml 8000
    if [[ $how == archive* ]]; then
      wait_for "the archive error" 10 grep -qaF 'Error archiving input XML file' "$W/watch.out"
    else
      wait_for "the in-use error" 20 grep -qaF "Error XML file is in use \"in${SEP}first.xml\"" "$W/watch.out"
      wait "$HOLDER"
    fi
    request_for 5002
    wait_for "the export set aside" 10 grep -qaF -- "- Older export set aside \"in${SEP}first.xml.not-converted\"" "$W/watch.out"
    expect_no_file "$W/run/out.gdt"
    [[ $(lines_with 'Detected model "FIRST"') == 1 ]] || fail "FIRST converted $(lines_with 'Detected model "FIRST"') times, expected once (for 5001)"
    if [[ $how == archive* ]]; then
      # The archive has room again; 5002's own examination arrives.
      umount "$W/run/arch"
      export_of second SECOND
      wait_for "a result" 10 test -f "$W/run/out.gdt"
      result_names 5002 || fail "the result does not name 5002"
      grep -qaF '0158402SECOND' "$W/run/out.gdt" || fail "the result is not 5002's examination"
    fi
    end_watch
  done
}

# A request that cannot be taken away (its folder not writable for the
# watcher's user, or held open by another program): nothing is handed over,
# the request is not used for the next patient's export.
case_request_not_taken() {
  begin "export first, a request that cannot be taken away: nothing handed over, not used for the next export, its export set aside for the next patient"
  mkdir -p "$W/run/in" "$W/run/req"
  put_config "$W/run/conf/config.txt" in req/TOLXEDV1.GDT out.gdt "pause on error" "settle time = 300" \
    "pairing = export first" "export grace = 60"
  if ((${#RUNNER[@]})); then
    if [[ ! -f $HOLD_FILE ]]; then
      skip "a request that cannot be taken away" "no hold_file program"
      return
    fi
    start_watch conf
    printf '01380006302\r\n01330005001\r\n0123101Doe\r\n' >"$W/run/req/TOLXEDV1.GDT"
    hold_file req/TOLXEDV1.GDT 8000
    export_of first FIRST
    wait_for "the in-use error" 20 grep -qaF 'Error input GDT file is in use "req/TOLXEDV1.GDT"' "$W/watch.out"
    wait "$HOLDER"
  else
    if [[ $(id -u) != 0 ]] || ! command -v setpriv >/dev/null; then
      skip "a request that cannot be taken away" "needs root and setpriv to run as another user"
      return
    fi
    chmod 755 "$ROOT" "$W"
    chown 65534:65534 "$W/run" "$W/run/in"
    RUN_AS=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    start_watch conf
    RUN_AS=()
    printf '01380006302\r\n01330005001\r\n0123101Doe\r\n' >"$W/run/req/TOLXEDV1.GDT"
    export_of first FIRST
    wait_for "the error" 10 grep -qaF 'Error deleting input GDT file "req/TOLXEDV1.GDT"' "$W/watch.out"
  fi
  sleep 1
  expect_no_file "$W/run/out.gdt"
  [[ -f $W/run/in/first.xml ]] || fail "the export is gone"
  # The request belongs to the first examination: the next export waits for
  # a request of its own.
  export_of second SECOND
  wait_for "the second export waiting" 10 grep -qaF "Request \"req/TOLXEDV1.GDT\" not used for \"in${SEP}second.xml\": already used" "$W/watch.out"
  sleep 1
  expect_no_file "$W/run/out.gdt"
  [[ $(lines_with 'Detected model "SECOND"') == 0 ]] || fail "the second export tried with the first one's request"
  printf '01380006302\r\n01330005002\r\n0123101Roe\r\n' >"$W/run/req/TOLXEDV1.GDT"
  wait_for "the export set aside" 10 grep -qaF -- "- Older export set aside \"in${SEP}first.xml.not-converted\"" "$W/watch.out"
  if ((${#RUNNER[@]})); then
    # The new request can be taken: the waiting export is converted for it.
    wait_for "the second export converted for 5002" 10 result_names 5002
    grep -qaF 'SECOND' "$W/run/out.gdt" || fail "the result is not the second export's"
  else
    sleep 1
    expect_no_file "$W/run/out.gdt"
  fi
  end_watch
}

case_two_watchers_one_folder() {
  begin "a second watcher on the same export folder, another result file: refused"
  mkdir -p "$W/run/in"
  watch_config "pause on error"
  put_config "$W/run/other/config.txt" in in/TOLXEDV1.GDT other.gdt "pause on error" "pairing = export first"
  start_watch conf
  (cd "$W/run" && exec ${RUNNER[@]+"${RUNNER[@]}"} "$PROG" --watch other </dev/null >"$W/second.out" 2>/dev/null)
  local rc=$?
  [[ $rc == 255 ]] || fail "the second watcher ended with $rc"
  grep -qxF -- '- Error XML folder is already watched "in"'$'\r' "$W/second.out" ||
    fail "second watcher: $(head -c 200 "$W/second.out")"
  end_watch
}

# A left-over export whose date lies in the future (a device clock set
# wrong) is there when watching starts: today's export is the one converted.
case_future_left_over() {
  begin "a left-over export dated in the future: today's export converted, the left-over set aside"
  mkdir -p "$W/run/in"
  export_of left-over LEFT "$(date -u -d '+1 day' '+%Y-%m-%d %H:%M:%S UTC')"
  watch_config "pause on error"
  start_watch conf
  request_for 4711
  sleep 1
  export_of today TODAY
  wait_for "a result" 10 test -f "$W/run/out.gdt"
  grep -qaF '0148402TODAY' "$W/run/out.gdt" || fail "not today's export converted"
  wait_for "the left-over set aside" 10 test -f "$W/run/in/left-over.xml.not-converted"
  end_watch
}

# config.txt edited while watching: the new settings are taken once it has
# settled; a config.txt with a mistake keeps the settings as they were.
case_settings_reloaded() {
  begin "config.txt edited while watching: reloaded; one with a mistake keeps the settings"
  mkdir -p "$W/run/in"
  watch_config "pause on error" "log file = watch.log"
  start_watch conf
  sleep 0.5
  put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT new.gdt "pause on error" \
    "settle time = 300" "log file = watch.log" "pairing = request first"
  wait_for "the reload" 10 grep -qaF "Settings reloaded from \"conf${SEP}config.txt\"" "$W/watch.out"
  request_for 4711
  sleep 1
  export_of exam NEW
  wait_for "the result at the new path" 10 test -f "$W/run/new.gdt"
  expect_no_file "$W/run/out.gdt"
  put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT third.gdt "pause on error" \
    "settle time = 300" "recordtype = 6310" "pairing = request first"
  wait_for "the error line" 10 grep -qaF -- "- Error reloading config file \"conf${SEP}config.txt\"" "$W/watch.out"
  request_for 4712
  sleep 1
  export_of exam2 KEPT
  wait_for "the next result" 10 grep -qaF '0138402KEPT' "$W/run/new.gdt"
  expect_no_file "$W/run/third.gdt"
  sleep 1
  [[ $(lines_with 'Error reloading config file') == 1 ]] || fail "the mistake reported $(lines_with 'Error reloading config file') times"
  stop_watch
  local outcomes
  outcomes=$(cut -f3 "$W/run/watch.log" | tr -d '\r' | tr '\n' '|')
  [[ $outcomes == "watching started|settings reloaded|converted|Error reloading config file \"conf${SEP}config.txt\"|converted|watching stopped|" ]] ||
    fail "log: $outcomes"
  expect_no_file "$W/run/new.gdt.watch"
  end_watch
}

# ---------------------------------------------------------------- the order of a practice

# Without the practice's order a watcher does not start: config.txt names
# it, or with three paths the option before them.
case_pairing_not_set() {
  begin "no pairing: --watch does not start, names config.txt; --pairing before three paths"
  mkdir -p "$W/run/in"
  put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "pause on error" "log file = watch.log"
  local rc
  (cd "$W/run" && exec ${RUNNER[@]+"${RUNNER[@]}"} "$PROG" --watch conf </dev/null >"$W/first.out" 2>/dev/null)
  rc=$?
  [[ $rc == 255 ]] || fail "ended with $rc"
  [[ $(cat "$W/first.out") == "- Error pairing not set in config file \"conf${SEP}config.txt\""$'\r' ]] ||
    fail "console: $(head -c 300 "$W/first.out")"
  grep -qaF 'Error pairing not set in config file' "$W/run/watch.log" || fail "not in the run log"
  (cd "$W/run" && exec ${RUNNER[@]+"${RUNNER[@]}"} "$PROG" --watch in in/TOLXEDV1.GDT out.gdt </dev/null >"$W/second.out" 2>/dev/null)
  rc=$?
  [[ $rc == 255 ]] || fail "three paths: ended with $rc"
  grep -qaE -- "^- Error pairing not set in config file \".*program.config\\.txt\""$'\r$' "$W/second.out" ||
    fail "three paths: $(head -c 300 "$W/second.out")"
  grep -qaF -- '--pairing=request-first or --pairing=export-first' "$W/second.out" || fail "the option is not named"
  expect_files "$W/run/in"
  start_watch --pairing=export-first in in/TOLXEDV1.GDT out.gdt
  export_of exam EXAM
  waiting_line exam
  request_for 4711
  wait_for "a result" 10 result_names 4711
  end_watch
}

# The device writes the export again 2 s after its conversion: that copy is
# never the next patient's, who gets an own examination.
case_written_again() {
  local pairing
  for pairing in "${PAIRINGS[@]}"; do
    begin "$pairing, an export written again 2 s after its conversion: never the next patient's"
    mkdir -p "$W/run/in"
    watch_config "pause on error" "pairing = $pairing"
    start_watch conf
    if [[ $pairing == request* ]]; then
      request_for 5001
      sleep 1
      export_of exam FIRST
    else
      export_of exam FIRST
      waiting_line exam
      request_for 5001
    fi
    wait_for "5001's result" 10 result_names 5001
    wait_for "5001's inputs taken away" 10 test ! -e "$W/run/in/exam.xml" -a ! -e "$W/run/in/TOLXEDV1.GDT"
    rm "$W/run/out.gdt"
    sleep 2
    export_of exam FIRST
    if [[ $pairing == request* ]]; then
      wait_for "the copy noted" 10 grep -qaF "Export without a request before it, not converted \"in${SEP}exam.xml\"" "$W/watch.out"
      request_for 5002
      wait_for "the request not used for the copy" 10 grep -qaF "Request \"in/TOLXEDV1.GDT\" not used for \"in${SEP}exam.xml\": written after the export" "$W/watch.out"
      sleep 1
      expect_no_file "$W/run/out.gdt"
      export_of exam2 SECOND
    else
      waiting_line exam 2
      export_of exam2 SECOND
      waiting_line exam2
      request_for 5002
    fi
    wait_for "5002's result" 10 result_names 5002
    grep -qaF '0158402SECOND' "$W/run/out.gdt" || fail "5002's result is not 5002's examination"
    [[ $(lines_with 'Detected model "FIRST"') == 1 ]] || fail "FIRST converted $(lines_with 'Detected model "FIRST"') times"
    wait_for "the copy set aside" 10 test -f "$W/run/in/exam.xml.not-converted"
    end_watch
  done
}

# Export first: the copy the device writes of a delivered examination is
# newer than the next patient's export when that patient's request comes.
# The run finds the copy among the delivered examinations and sets it aside;
# the request then takes that patient's own export.
case_copy_newest() {
  begin "export first, a copy of a delivered examination the newest when a request comes: set aside as delivered, the patient's own converted"
  mkdir -p "$W/run/in"
  watch_config "pause on error" "pairing = export first"
  start_watch conf
  export_of exam FIRST
  waiting_line exam
  request_for 5001
  wait_for "5001's result" 10 result_names 5001
  wait_for "5001's inputs taken away" 10 test ! -e "$W/run/in/exam.xml" -a ! -e "$W/run/in/TOLXEDV1.GDT"
  rm "$W/run/out.gdt"
  export_of exam2 SECOND
  waiting_line exam2
  export_of exam FIRST
  waiting_line exam 2
  request_for 5002
  wait_for "5002's result" 10 result_names 5002
  grep -qaF '0158402SECOND' "$W/run/out.gdt" || fail "5002's result is not 5002's examination"
  [[ $(lines_with "- Export already delivered, set aside \"in${SEP}exam.xml.delivered\"") == 1 ]] ||
    fail "the copy not set aside as delivered"
  [[ $(lines_with 'Detected model "FIRST"') == 1 ]] || fail "FIRST converted $(lines_with 'Detected model "FIRST"') times"
  expect_files "$W/run/in" xml2gdt.watch xml2gdt.delivered exam.xml.delivered
  end_watch
}

# A watcher restarted between the request and the export (request first),
# or between the export and the request (export first): what it finds there
# is placed by its last write, and the examination reaches its patient.
case_restart_between() {
  local pairing
  for pairing in "${PAIRINGS[@]}"; do
    begin "$pairing, a restart between the two: the examination reaches its patient"
    mkdir -p "$W/run/in"
    watch_config "pause on error" "pairing = $pairing"
    start_watch conf
    if [[ $pairing == request* ]]; then request_for 5001; else export_of exam EXAM; fi
    sleep 1
    stop_watch
    start_watch conf
    if [[ $pairing == request* ]]; then
      wait_for "the request listed" 10 grep -qaF 'Request already there, still valid "in/TOLXEDV1.GDT"' "$W/watch.out"
      export_of exam EXAM
    else
      wait_for "the export waiting" 10 grep -qaF "Waiting for a request at \"in/TOLXEDV1.GDT\" to convert \"in${SEP}exam.xml\"" "$W/watch.out"
      request_for 5001
    fi
    wait_for "the result" 10 result_names 5001
    wait_for "the inputs taken away" 10 test ! -e "$W/run/in/TOLXEDV1.GDT"
    expect_files "$W/run/in" xml2gdt.watch
    end_watch
  done
}

# A watcher killed between the export's arrival and its conversion, started
# again, and the practice software sends the same request once more: the
# examination is converted once, for its patient.
case_killed_before_conversion() {
  local pairing
  for pairing in "${PAIRINGS[@]}"; do
    begin "$pairing, killed between an export's arrival and its conversion, the same request again: converted once"
    mkdir -p "$W/run/in"
    watch_config "pause on error" "pairing = $pairing" "settle time = 3000"
    start_watch conf
    if [[ $pairing == request* ]]; then
      request_for 5001
      sleep 1
      export_of exam EXAM
    else
      export_of exam EXAM
      waiting_line exam
      request_for 5001
    fi
    sleep 0.5
    kill_watch
    expect_no_file "$W/run/out.gdt"
    start_watch conf
    request_for 5001
    wait_for "the result" 15 result_names 5001
    wait_for "the inputs taken away" 10 test ! -e "$W/run/in/TOLXEDV1.GDT"
    sleep 1
    [[ $(lines_with 'Detected model "EXAM"') == 1 ]] || fail "converted $(lines_with 'Detected model "EXAM"') times"
    expect_files "$W/run/in" xml2gdt.watch
    end_watch
  done
}

# With `request valid for = 5`: a request written 6 minutes ago is too old
# for an examination, and so is an export; the export goes aside at once.
case_too_old() {
  local pairing
  for pairing in "${PAIRINGS[@]}"; do
    begin "$pairing, a request and an export older than request valid for: not used, the export set aside"
    mkdir -p "$W/run/in"
    request_for 5001 "$(ago 360)"
    export_of old OLD "$(ago 360)"
    watch_config "pause on error" "pairing = $pairing" "request valid for = 5"
    start_watch conf
    wait_for "the request listed" 10 grep -qaF 'Request already there, too old, not used "in/TOLXEDV1.GDT"' "$W/watch.out"
    wait_for "the export set aside" 10 grep -qaF -- "- Export older than request valid for, set aside \"in${SEP}old.xml.not-converted\"" "$W/watch.out"
    export_of exam EXAM
    wait_for "the reason" 10 grep -qaF "Request \"in/TOLXEDV1.GDT\" not used for \"in${SEP}exam.xml\": older than 5 minutes" "$W/watch.out"
    sleep 1
    expect_no_file "$W/run/out.gdt"
    [[ $(lines_with 'Request "in/TOLXEDV1.GDT" not used') == 1 ]] || fail "the reason said $(lines_with 'Request "in/TOLXEDV1.GDT" not used') times"
    if [[ $pairing == export* ]]; then
      # Written anew, the request takes the export waiting.
      request_for 5001
      wait_for "the result" 10 result_names 5001
    fi
    end_watch
  done
}

# Export first: a request that finds no export is answered by one within the
# grace; after it, the request closes and an export that comes then is set
# aside (it may be that patient's, measured late, or the next one's).
case_export_grace() {
  begin "export first: an export within the grace converted, a late one after it set aside"
  mkdir -p "$W/run/in"
  watch_config "pause on error" "pairing = export first" "export grace = 2"
  start_watch conf
  request_for 5001
  sleep 1
  export_of exam EXAM
  wait_for "the result" 10 result_names 5001
  wait_for "the inputs taken away" 10 test ! -e "$W/run/in/TOLXEDV1.GDT"
  rm "$W/run/out.gdt"
  request_for 5002
  wait_for "the request closed" 10 grep -qaF 'Request not answered by an export within 2 seconds, no longer used "in/TOLXEDV1.GDT"' "$W/watch.out"
  export_of late LATE
  wait_for "the late export set aside" 10 grep -qaF -- "- Export after a request that closed unanswered, set aside \"in${SEP}late.xml.not-converted\"" "$W/watch.out"
  sleep 1
  expect_no_file "$W/run/out.gdt"
  [[ $(lines_with 'Detected model "LATE"') == 0 ]] || fail "the late export converted"
  end_watch
}

# A request replaced by another patient's while its export settles: the
# export was the first request's, so it goes aside; the new request still
# gets its own examination.
case_replaced_while_settling() {
  local pairing
  for pairing in "${PAIRINGS[@]}"; do
    begin "$pairing, a request replaced while its export settles: the export set aside"
    mkdir -p "$W/run/in"
    watch_config "pause on error" "pairing = $pairing" "settle time = 2500"
    start_watch conf
    if [[ $pairing == request* ]]; then
      request_for 5001
      sleep 1
      export_of exam FIRST
    else
      export_of exam FIRST
      waiting_line exam
      request_for 5001
    fi
    sleep 1
    request_for 5002
    wait_for "the export set aside" 10 grep -qaF -- "- Export's request was replaced, set aside \"in${SEP}exam.xml.not-converted\"" "$W/watch.out"
    export_of exam2 SECOND
    wait_for "5002's result" 15 result_names 5002
    grep -qaF '0158402SECOND' "$W/run/out.gdt" || fail "5002's result is not 5002's examination"
    [[ $(lines_with 'Detected model "FIRST"') == 0 ]] || fail "the first export converted"
    end_watch
  done
}

# The practice software writes its request in two pieces, and the watcher
# reads the first alone: under export first the request that takes the
# export waiting, under request first the same request sent again while its
# export settles. Half a request is no other request: converted, nothing
# set aside.
case_request_in_pieces() {
  local pairing
  for pairing in "${PAIRINGS[@]}"; do
    begin "$pairing, a request read while it is written: the same request, converted"
    mkdir -p "$W/run/in"
    watch_config "pause on error" "pairing = $pairing" "settle time = 1500"
    start_watch conf
    if [[ $pairing == request* ]]; then
      request_for 5001
      sleep 1
      export_of exam EXAM
      sleep 0.3
    else
      export_of exam EXAM
      waiting_line exam
    fi
    { printf '01380006302\r\n0133000'; sleep 0.3; printf '5001\r\n0123101Doe\r\n'; } >"$W/run/in/TOLXEDV1.GDT"
    wait_for "the result" 10 result_names 5001
    wait_for "the inputs taken away" 10 test ! -e "$W/run/in/TOLXEDV1.GDT"
    grep -qaF '0138402EXAM' "$W/run/out.gdt" || fail "the result is not the examination's"
    grep -qa '^- ' "$W/watch.out" && fail "an error line: $(grep -a '^- ' "$W/watch.out" | head -n 1)"
    expect_files "$W/run/in" xml2gdt.watch
    end_watch
  done
}

# A request and an export written at the same time cannot be told apart by
# their order: not paired, with a line.
case_tie() {
  local pairing when
  for pairing in "${PAIRINGS[@]}"; do
    begin "$pairing, a request and an export with the same last write: not paired"
    mkdir -p "$W/run/in"
    when=$(ago 20)
    request_for 5001 "$when"
    export_of exam EXAM "$when"
    watch_config "pause on error" "pairing = $pairing"
    start_watch conf
    wait_for "the tie" 10 grep -qaF "Export and request came at the same time, not paired \"in${SEP}exam.xml\"" "$W/watch.out"
    sleep 1
    expect_no_file "$W/run/out.gdt"
    [[ -f $W/run/in/exam.xml ]] || fail "the export is gone"
    end_watch
  done
}

# A watcher killed in its hand-off, after the journal and before the result:
# started again, it puts the inputs back and converts them for each other
# first, in either order.
case_killed_in_hand_off() {
  if ((${#RUNNER[@]})) || [[ ${XML2GDT_NO_TRACER:-} == 1 ]] || ! command -v strace >/dev/null; then
    skip "a watcher killed in its hand-off" "needs strace, no runner and no sanitizer"
    return
  fi
  local pairing tracer program
  for pairing in "${PAIRINGS[@]}"; do
    begin "$pairing, a watcher killed in its hand-off: the inputs put back, converted for each other"
    mkdir -p "$W/run/in"
    watch_config "pause on error" "pairing = $pairing"
    # Each rename(2) of the hand-off is held back: the inputs' and the result's.
    (cd "$W/run" && exec strace -f -qq -o /dev/null -e trace=rename \
      -e inject=rename:delay_enter=2000000 \
      "$PROG" --watch conf </dev/null >"$W/watch.out" 2>"$W/watch.err") &
    tracer=$!
    wait_for "the watcher's first line" 20 grep -q '^Watching ' "$W/watch.out"
    program=$(pgrep -P "$tracer" | head -n 1)
    if [[ $pairing == request* ]]; then
      request_for 5001
      sleep 1
      export_of exam EXAM
    else
      export_of exam EXAM
      waiting_line exam
      request_for 5001
    fi
    wait_for "the journal" 10 test -f "$W/run/out.gdt.journal"
    kill -KILL "$program"
    wait "$tracer" 2>/dev/null
    expect_no_file "$W/run/out.gdt"
    start_watch conf
    wait_for "the result" 10 result_names 5001
    wait_for "the inputs taken away" 10 test ! -e "$W/run/in/TOLXEDV1.GDT"
    grep -qaF '0138402EXAM' "$W/run/out.gdt" || fail "the result is not the examination's"
    expect_files "$W/run/in" xml2gdt.watch
    end_watch
  done
}

# ---------------------------------------------------------------- main

case_slow_export
case_examinations_in_a_row
case_exports_without_a_request
case_exports_already_there
case_broken_export
case_folder_gone_and_back
case_second_watcher
case_manual_run_beside
case_stop_during_conversion
case_bound_export
case_request_not_taken
case_two_watchers_one_folder
case_future_left_over
case_settings_reloaded
case_pairing_not_set
case_written_again
case_copy_newest
case_restart_between
case_killed_before_conversion
case_too_old
case_export_grace
case_replaced_while_settling
case_request_in_pieces
case_tie
case_killed_in_hand_off

finish
