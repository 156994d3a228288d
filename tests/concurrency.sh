#!/usr/bin/env bash
# Runs that meet on one result file. A first run is held in its hand-off by
# strace (a delay on entering the rename of its temporary file, or under
# wine the write into it) while a second run starts on the same result:
#   - the second waits for its turn and then goes on: it finds no export
#     (the first has deleted it) or converts its own after the first; a reader
#     polling the result meanwhile sees no partial record, and the records in
#     the order of the runs;
#   - a first run killed while it holds the lock does not hold up the next;
#   - a run that finds the lock held for longer than 10 s ends with
#     "- Error output GDT file is in use", touching nothing;
#   - --check, while the lock is held, says so without waiting.
# That the second run waited is read from the traces: it was started before
# the first's last call (on Linux the release of its lock), and listed the XML
# folder only after it; on Linux its trace also shows its attempts at the
# lock that found it busy.
#
# The Linux program runs the first four; the Windows program (under a runner,
# wine) the lock between two runs, a killed run, whose <result>.lock must be
# gone afterwards, and a <result>.lock left over with no run holding it.
#
# Usage: bash tests/concurrency.sh PROGRAM   (needs strace)
# shellcheck source=tests/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# ---------------------------------------------------------------- helpers

# The records of the two exports: model M1 (exam.xml) and M2 (exam2.xml),
# both for REQUEST.
REC_M2=$HEAD$'014810000063\r\n'$PATIENT$'0118402M2\r\n'
RENAMES=rename,renameat,renameat2
WRITES=write,pwrite64

# in_background NAME COMMAND...: starts COMMAND from $W/run with standard
# input from /dev/null; console in $W/NAME.out, its process id in
# $W/NAME.pid, its exit code in $W/NAME.rc once it has ended. JOB is the
# shell that waits for it.
in_background() {
  local name=$1
  shift
  (
    cd "$W/run" || exit
    "$@" </dev/null >"$W/$name.out" 2>"$W/$name.err" &
    echo $! >"$W/$name.pid"
    wait $! 2>/dev/null
    echo $? >"$W/$name.rc"
  ) &
  JOB=$!
}

# held_run NAME SYSCALLS DELAY_US ARGS...: a run of the program (through the
# runner) in the background under strace, held DELAY_US microseconds on
# entering SYSCALLS on its temporary file out.gdt.tmp. The program's own
# process id goes to $W/NAME.program; the trace of its calls on the result's
# folder and the temporary file, with absolute times, to $W/NAME.trace.
held_run() {
  local name=$1 calls=$2 delay=$3
  shift 3
  # shellcheck disable=SC2016  # expanded by the inner shell
  in_background "$name" strace -f -q -ttt -y -o "$W/$name.trace" -P out.gdt.tmp \
    -P "$W/run/out.gdt.tmp" -P "$W/run" -e inject="$calls:delay_enter=$delay" \
    bash -c 'echo $$ >"$0" && exec "$@"' "$W/$name.program" \
    ${RUNNER[@]+"${RUNNER[@]}"} "$PROG" "$@"
}

# wait_for PATH: until PATH exists, at most 20 s.
wait_for() {
  local i
  for ((i = 0; i < 400; i++)); do
    [[ -e $1 ]] && return 0
    sleep 0.05
  done
  fail "${1#"$W/"} did not appear within 20 s"
  return 1
}

# now_us: the clock in microseconds; us TIME: a strace time (seconds with six
# decimals) in microseconds.
now_us() { local t; t=$(date +%s%N); echo "${t:0:-3}"; }
us() { echo "${1/./}"; }

# last_call TRACE: the time of the last call in a trace of held_run: on Linux
# the closing of the result's folder that ends the run's lock; under wine the
# last look at the folder, before the lock file's handle is closed.
last_call() { us "$(grep -vE '^[0-9]+ +[0-9.]+ (\+\+\+|---)' "$1" | tail -n 1 | awk '{print $2}')"; }

# first_listing TRACE: the time of the first listing of the XML folder in it.
first_listing() {
  local t
  t=$(grep -m 1 -E "^[0-9]+ +[0-9.]+ getdents64\([0-9]+<$W/run/in>" "$1" | awk '{print $2}')
  [[ -n $t ]] && us "$t"
}

# waited_for FIRST SECOND STARTED: the run SECOND (started at STARTED, in
# microseconds) was started before the run FIRST made its last call and
# listed the XML folder only after that call.
waited_for() {
  local end listing
  end=$(last_call "$W/$1.trace")
  listing=$(first_listing "$W/$2.trace")
  if [[ -z $end || -z $listing ]]; then
    fail "no last call of the $1 run ('$end') or no listing of the XML folder by the $2 ('$listing')"
  elif ((${3} >= end)); then
    fail "the $2 run was started after the $1 run had ended: nothing to wait for"
  elif ((listing <= end)); then
    fail "the $2 run listed the XML folder $(((end - listing) / 1000)) ms before the $1 run's last call"
  else
    echo "  the $2 run was started $(((end - $3) / 1000)) ms before the $1 run's last call" \
      "and listed the XML folder $(((listing - end) / 1000)) ms after"
  fi
}

# expect_console NAME EXPECTED: the console of the background run NAME.
expect_console() {
  printf '%s' "$2" >"$W/expected"
  same_bytes "console of the $1 run" "$W/expected" "$W/$1.out"
}
expect_exit() {
  local rc
  rc=$(cat "$W/$1.rc" 2>/dev/null)
  [[ $rc == "$2" ]] || fail "the $1 run: exit code '$rc', expected $2"
}

# snapshot: every entry under $W/run with its type, inode, size, last-write
# time and bytes; the first line is the folder itself.
snapshot() {
  (cd "$W/run" && find . -printf '%p %y %i %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort)
}

# start_reader RECORD...: polls $W/run/out.gdt in the background until
# $W/stop exists; every snapshot must be absent or one of the RECORDs. In
# $W/reader: snapshots, times absent, partial or foreign ones, and the
# sequence of the states seen (0 absent, N the Nth RECORD).
start_reader() {
  (
    local snap snaps=0 absent=0 bad=0 seen=none order='' i state
    local records=("$@")
    while [[ ! -e $W/stop ]]; do
      # The open fails only when the result is absent; an empty snapshot of
      # an existing file is a partial record.
      if { exec 3<"$W/run/out.gdt"; } 2>/dev/null; then
        snap=
        IFS= read -r -d '' snap <&3
        exec 3<&-
        snaps=$((snaps + 1)) state=x
        for i in "${!records[@]}"; do
          [[ $snap == "${records[i]}" ]] && state=$((i + 1))
        done
        if [[ $state == x ]]; then
          bad=$((bad + 1))
          continue
        fi
      else
        absent=$((absent + 1)) state=0
      fi
      [[ $state != "$seen" ]] && order+=" $state" seen=$state
    done
    echo "$snaps $absent $bad $order" >"$W/reader"
  ) &
  READER=$!
}
# stop_reader EXPECTED_ORDER: stops the reader; no partial snapshot, and the
# states seen in EXPECTED_ORDER (a regular expression over "0 1 2 ...").
stop_reader() {
  local snaps absent bad order
  touch "$W/stop"
  wait "$READER"
  read -r snaps absent bad order <"$W/reader"
  echo "  reader: $snaps snapshots, $absent times absent, $bad partial or foreign; states seen: $order"
  SNAPSHOTS=$((SNAPSHOTS + snaps)) PARTIAL=$((PARTIAL + bad))
  ((bad == 0)) || fail "$bad snapshots were not a complete record"
  ((snaps > 0)) || fail "the reader never saw a result"
  [[ $order =~ ^($1)$ ]] || fail "states seen in the order '$order', expected '$1'"
}
SNAPSHOTS=0 PARTIAL=0

# expect_turns_taken VARIANT: after two runs on one result, the first run's
# conversion, then the second's end: no export left to it ("no export left"),
# or its own converted after the first's; the reader saw the records in that
# order, and nothing else is left.
expect_turns_taken() {
  expect_exit first 0
  expect_console first $'Detected model "M1"\r\n'
  if [[ $1 == "no export left" ]]; then
    stop_reader '(0 )?1'
    expect_exit second 255
    expect_console second "- Error locating XML file at path \"in\""$'\r\n'"$PAUSE"
    expect_result "$W/run/out.gdt" "$REC_STD"
  else
    stop_reader '(0 )?1 2'
    expect_exit second 0
    expect_console second $'Detected model "M2"\r\n'
    expect_result "$W/run/out.gdt" "$REC_M2"
  fi
  expect_files "$W/run/in"
  expect_files "$W/run" in out.gdt
}

# expect_next_run_not_held: after a run killed while holding the lock, with
# its .tmp left, the next run converts at once (a lock that outlived its
# process would make it wait the full 10 s) and removes the .tmp.
expect_next_run_not_held() {
  local start elapsed
  [[ -e $W/run/out.gdt.tmp ]] || fail "the killed run left no out.gdt.tmp"
  start=$(now_us)
  run in in/TOLXEDV1.GDT out.gdt
  elapsed=$((($(now_us) - start) / 1000))
  echo "  the next run took $elapsed ms"
  # A lock that outlived its process would make it wait the full 10 s.
  ((elapsed < 5000)) || fail "the next run took $elapsed ms: it waited for the killed run's lock"
  expect_rc 0
  expect_stdout $'Detected model "M1"\r\n'
  expect_result "$W/run/out.gdt" "$REC_STD"
  expect_files "$W/run/in"
  expect_files "$W/run" in out.gdt
}

# busy_attempts TRACE: how often the run found the lock of the result's
# folder busy (Linux).
busy_attempts() { grep -cE 'flock\(.*LOCK_EX\|LOCK_NB\) += -1 (EAGAIN|EWOULDBLOCK) ' "$1"; }

# ---------------------------------------------------------------- cases

# Two runs at once on the same result, the first held before its rename,
# the second held in any write to its temporary file: with the same export
# the second finds none; with an export of its own (a newer one, and its own
# request) it converts after the first.
case_two_runs() {
  local variant request started busy
  for variant in "no export left" "an export of its own"; do
    begin "two runs on one result: the second waits its turn, $variant"
    started=
    std_inputs "$W/run/in"
    request=in/TOLXEDV1.GDT
    if [[ $variant == "an export of its own" ]]; then
      printf '%s' "$REQUEST" >"$W/run/in/TOLXEDV2.GDT"
      request=in/TOLXEDV2.GDT
      start_reader "$REC_STD" "$REC_M2"
    else
      start_reader "$REC_STD"
    fi
    held_run first "$RENAMES" 2000000 in in/TOLXEDV1.GDT out.gdt
    local first=$JOB
    if wait_for "$W/run/out.gdt.tmp"; then
      # The first has chosen exam.xml; the newer export is the second's.
      [[ $variant == "an export of its own" ]] &&
        put_xml "$W/run/in/exam2.xml" "$(xml_doc "$(common M2)")" '2021-03-05 15:00:00 UTC'
      started=$(now_us)
      in_background second strace -f -q -ttt -y -o "$W/second.trace" -P "$W/run" -P "$W/run/in" \
        -P out.gdt.tmp -P "$W/run/out.gdt.tmp" -e trace=flock,getdents64,write \
        -e inject=write:delay_enter=1000000 "$PROG" in "$request" out.gdt
      wait "$JOB"
    fi
    wait "$first"
    expect_turns_taken "$variant"
    if [[ -n ${started:-} ]]; then
      waited_for first second "$started"
      busy=$(busy_attempts "$W/second.trace")
      echo "  the second run found the lock busy $busy times"
      ((busy > 0)) || fail "the second run never found the lock busy"
      grep -qE 'flock\(.*LOCK_EX\|LOCK_NB\) += 0' "$W/second.trace" ||
        fail "the second run never took the lock"
    fi
    end
  done
}

# A run killed while it holds the lock (held before its rename): the lock
# ends with it, so the next run, started at once, takes it without the 10 s
# wait and converts, removing the leftover .tmp.
case_killed_holder() {
  begin "a run killed while it holds the lock does not hold up the next"
  std_inputs "$W/run/in"
  held_run first "$RENAMES" 30000000 in in/TOLXEDV1.GDT out.gdt
  if wait_for "$W/run/out.gdt.tmp"; then
    flock -n "$W/run" true && fail "the result's folder is not locked while the run hands over"
    # The program first; then strace, which would otherwise keep the killed
    # process (and its lock) until the delay is over.
    kill -KILL "$(cat "$W/first.program")"
    kill -KILL "$(cat "$W/first.pid")"
  fi
  wait "$JOB"
  expect_next_run_not_held
  end
}

# A run holding the lock for 13 s (before its rename): --check says so at
# once; a second run waits 10 s, then ends with the in-use error, having
# written, moved and deleted nothing; the first then completes.
case_lock_limit() {
  local start elapsed before
  begin "--check while a run holds the lock: the in-use line, no wait"
  std_inputs "$W/run/in"
  printf '01380006302\r\nold result\r\n' >"$W/run/out.gdt"
  held_run first "$RENAMES" 13000000 in in/TOLXEDV1.GDT out.gdt
  local first=$JOB
  if ! wait_for "$W/run/out.gdt.tmp"; then
    end
    wait "$first"
    return
  fi
  before=$(snapshot)
  start=$(now_us)
  run --check in in/TOLXEDV1.GDT out.gdt
  elapsed=$((($(now_us) - start) / 1000))
  echo "  --check took $elapsed ms"
  # The run has taken its inputs out of reach: no run would find them.
  expect_rc 1
  grep -qxF 'Result file "out.gdt": in use by a run right now; a run waits for it'$'\r' "$W/stdout" ||
    fail "no in-use line in: $(grep -a '^Result' "$W/stdout")"
  grep -qa 'cut short' "$W/stdout" && fail "the running hand-off shown as one cut short"
  ((elapsed < 5000)) || fail "--check took $elapsed ms: it waited"
  # Its probe file comes and goes in the result's folder: the folder's time
  # is not compared.
  [[ $(snapshot | sed 1d) == "$(echo "$before" | sed 1d)" ]] || fail "--check changed the files"
  end

  local w=$W
  begin "a run finding the lock held for over 10 s: in use, nothing touched"
  W=$w
  before=$(snapshot)
  run in in/TOLXEDV1.GDT out.gdt
  [[ -e $W/first.rc ]] && fail "the first run ended before the waiting run: nothing was held"
  expect_rc 255
  expect_stdout "- Error output GDT file is in use \"out.gdt\""$'\r\n'"$PAUSE"
  [[ $(snapshot) == "$before" ]] ||
    fail "files changed: $(diff <(echo "$before") <(snapshot) | grep '^[<>]' | head -n 4 | tr '\n' ' ')"
  wait "$first"
  expect_exit first 0
  expect_result "$W/run/out.gdt" "$REC_STD"
  expect_files "$W/run/in"
  expect_files "$W/run" in out.gdt
  end
}

# The Windows program under wine: the lock is the file out.gdt.lock, there
# while the first run (held in writing its temporary file) hands over. The
# second run (held in writing too, should it get that far) waits and then
# finds no export, or converts its own; the lock file is gone after both.
case_windows_turns() {
  local variant request started
  for variant in "no export left" "an export of its own"; do
    begin "Windows program, two runs on one result: the second waits its turn, $variant"
    started=
    std_inputs "$W/run/in"
    request=in/TOLXEDV1.GDT
    if [[ $variant == "an export of its own" ]]; then
      printf '%s' "$REQUEST" >"$W/run/in/TOLXEDV2.GDT"
      request=in/TOLXEDV2.GDT
      start_reader "$REC_STD" "$REC_M2"
    else
      start_reader "$REC_STD"
    fi
    # A running wine server, so that none is started (and traced) below.
    run --version
    held_run first "$WRITES" 3000000 in in/TOLXEDV1.GDT out.gdt
    local first=$JOB
    if wait_for "$W/run/out.gdt.tmp"; then
      [[ -e $W/run/out.gdt.lock ]] || fail "no out.gdt.lock while the first run hands over"
      [[ $variant == "an export of its own" ]] &&
        put_xml "$W/run/in/exam2.xml" "$(xml_doc "$(common M2)")" '2021-03-05 15:00:00 UTC'
      started=$(now_us)
      in_background second strace -f -q -ttt -y -o "$W/second.trace" -P "$W/run/in" \
        -P "$W/run/out.gdt.tmp" -e trace=getdents64,"$WRITES" -e inject="$WRITES":delay_enter=1000000 \
        "${RUNNER[@]}" "$PROG" in "$request" out.gdt
      wait "$JOB"
    fi
    wait "$first"
    expect_turns_taken "$variant"
    [[ -n ${started:-} ]] && waited_for first second "$started"
    end
  done
}

# A Windows run killed while it holds the lock: the system deletes
# out.gdt.lock with the process, and the next run converts without waiting.
case_windows_killed_holder() {
  local i
  begin "Windows program, a run killed while it holds the lock: out.gdt.lock gone"
  std_inputs "$W/run/in"
  run --version
  held_run first "$WRITES" 30000000 in in/TOLXEDV1.GDT out.gdt
  if wait_for "$W/run/out.gdt.tmp"; then
    [[ -e $W/run/out.gdt.lock ]] || fail "no out.gdt.lock while the run hands over"
    kill -KILL "$(cat "$W/first.program")"
    kill -KILL "$(cat "$W/first.pid")"
  fi
  wait "$JOB"
  # The wine server closes the killed process's handles on its own time.
  for ((i = 0; i < 100; i++)); do
    [[ -e $W/run/out.gdt.lock ]] || break
    sleep 0.05
  done
  expect_no_file "$W/run/out.gdt.lock"
  expect_next_run_not_held
  end
}

# A lock file left over from a power cut is no lock: nothing holds it open,
# so the next run takes it over, converts without waiting and deletes it.
case_windows_leftover_lock() {
  local start elapsed
  begin "Windows program, out.gdt.lock left over with no run: no wait, deleted"
  std_inputs "$W/run/in"
  : >"$W/run/out.gdt.lock"
  start=$(now_us)
  run in in/TOLXEDV1.GDT out.gdt
  elapsed=$((($(now_us) - start) / 1000))
  ((elapsed < 5000)) || fail "the run took $elapsed ms: it waited for a lock nobody holds"
  expect_rc 0
  expect_stdout $'Detected model "M1"\r\n'
  expect_result "$W/run/out.gdt" "$REC_STD"
  expect_files "$W/run/in"
  expect_files "$W/run" in out.gdt
  end
}

# ---------------------------------------------------------------- main

if ! command -v strace >/dev/null; then
  skip "all cases" "strace is missing (apt-get install strace)"
elif ((${#RUNNER[@]})); then
  case_windows_turns
  case_windows_killed_holder
  case_windows_leftover_lock
else
  case_two_runs
  case_killed_holder
  case_lock_limit
fi
echo "reader: $SNAPSHOTS snapshots of the result in all, $PARTIAL partial"

finish
