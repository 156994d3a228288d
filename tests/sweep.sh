#!/usr/bin/env bash
# Crash-point sweep of one conversion (three-argument form) under strace: for
# every occurrence of every file-related system call on the conversion's own
# files, one run gets an I/O error (EIO) injected there and one run is killed
# there (SIGKILL on entering the call). Each run must leave one of:
#   A  the complete result (byte-identical to the undisturbed run's record,
#      which is a valid GDT record), the XML file gone, and the request gone
#      unless the console says "- Error deleting input GDT file" or the run
#      was killed;
#   B  both inputs intact and the result as before: absent, or the old result
#      with its bytes and its last-write time;
#   C  (only after a kill) the complete result with both inputs intact.
# A leftover result + ".tmp" is allowed only after a kill. An older export in
# the XML folder is untouched in B and C; in A it is set aside (renamed to
# older.xml.not-converted, its bytes unchanged), unless the run was killed or
# the rename failed with its error line. After an injected error the exit code is 0
# or 255 and the console carries the error line for the failed step, unless
# the run ended in A with the undisturbed run's console. An error in reading
# the old result, before anything is written, must be reported ("- Error
# opening output GDT file") and end in B.
#
# One more fixture keeps the XML file: its folder is sticky and world-writable,
# the XML file root's, and the run is made as another user, so the deletion is
# refused (EPERM) and the run takes its new result back. Every call after that
# refusal, the taking back itself, gets an error and a kill: after an error
# the old result is back (the putting back tries twice) with the undisturbed
# console; after a kill the old or the new complete result, perhaps with a
# leftover ".tmp", which the next run removes, putting back what it found.
#
# Injection is restricted to the conversion's files with strace's path filter
# (-P), so the dynamic loader and the console (standard output, sent to a
# file) are left alone.
#
# Then: the durability order of a normal run (tmp fsync, rename, folder fsync,
# input unlinks), and a reader polling the result path while 200 conversions
# replace it, which must never see a partial record.
#
# Usage: bash tests/sweep.sh PROGRAM   (needs strace; not for a runner)
# shellcheck source=tests/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

if ! command -v strace >/dev/null; then
  echo "strace is missing (apt-get install strace)"
  exit 2
fi

SYSCALLS=(open openat read write fsync close rename renameat renameat2 unlink unlinkat
  getdents64 newfstatat fstat statx lstat stat utimensat flock)
TRACE_SET=$(IFS=,; echo "${SYSCALLS[*]}")
FIX=$ROOT/fixtures
mkdir "$FIX" "$ROOT/runs"

# ---------------------------------------------------------------- fixtures

# pattern N: N bytes of 0123456789 repeated.
pattern() { yes 0123456789 | tr -d '\n' | head -c "$1"; }

# make_fixture NAME: lays out $FIX/NAME: in/exam.xml (the bundled sample
# examination) and in/TOLXEDV1.GDT, plus what the fixture adds.
make_fixture() {
  local t=$FIX/$1
  mkdir -p "$t/in"
  cp "$EXAMPLES/exam-2026-12-15-0941.xml" "$t/in/exam.xml"
  touch -d "$STAMP" "$t/in/exam.xml"
  cp "$EXAMPLES/TOLXEDV1.GDT" "$t/in/TOLXEDV1.GDT"
  case $1 in
    old-result) printf '01380006302\r\nold result, not from this run\r\n' >"$t/out.gdt" ;;
    # The XML file cannot be deleted by the user the run is made as (65534):
    # a sticky folder, the file root's. The request is that user's.
    xml-undeletable)
      printf '01380006302\r\nold result, not from this run\r\n' >"$t/out.gdt"
      touch -d '2024-06-01 10:20:30.123456789 UTC' "$t/out.gdt"
      chmod 1777 "$t/in"
      chown 65534:65534 "$t/in/TOLXEDV1.GDT" ;;
    older-export) put_xml "$t/in/older.xml" "$(xml_doc "$(common OLD)")" '2020-01-01 08:00:00 UTC' ;;
    # A right median sphere of 88,000 bytes: 89 lines 6228 of 999 bytes, a
    # record of about 89 KB.
    big-record)
      put_xml "$t/in/exam.xml" "$(xml_doc "$(common M1)<nsREF:Measure><nsREF:REF><nsREF:R><nsREF:Median><nsREF:Sphere>$(pattern 88000)</nsREF:Sphere></nsREF:Median></nsREF:R></nsREF:REF></nsREF:Measure>")" ;;
  esac
}
FIXTURES=(no-result old-result older-export big-record)
# The take-back fixture needs a second user.
if [[ $(id -u) == 0 ]] && command -v setpriv >/dev/null; then
  FIXTURES+=(xml-undeletable)
  chmod 755 "$ROOT"
else
  skip "fixture xml-undeletable" "needs root and setpriv to run as another user"
fi

# ---------------------------------------------------------------- runs

# The command the program is started through (the take-back fixture's user).
RUN_AS=()

# new_run FIXTURE: a fresh copy of the fixture in $D; sets PATHS, the strace
# path filter naming every file and folder of the conversion.
new_run() {
  D=$(mktemp -d "$ROOT/runs/r.XXXXXX")
  cp -a "$FIX/$1/." "$D/"
  # The user of the take-back fixture owns the result's folder.
  [[ $1 == xml-undeletable ]] && chown 65534:65534 "$D"
  PATHS=()
  local p
  for p in "$D" "$D/" "$D/in" "$D/in/" "$D/in/exam.xml" "$D/in/older.xml" \
    "$D/in/TOLXEDV1.GDT" "$D/out.gdt" "$D/out.gdt.tmp"; do
    PATHS+=(-P "$p")
  done
}

# convert STRACE_ARGS...: runs the conversion of $D under strace; console in
# $D.console, exit code in RC. A kill is not reported by the shell.
convert() {
  { (cd "$D" && exec strace -f -qq "${PATHS[@]}" "$@" ${RUN_AS[@]+"${RUN_AS[@]}"} "$PROG" \
    "$D/in" "$D/in/TOLXEDV1.GDT" "$D/out.gdt" </dev/null >"$D.console" 2>"$D.stderr"); } 2>/dev/null
  RC=$?
}
# convert_plain: the same conversion without strace.
convert_plain() {
  (cd "$D" && exec ${RUN_AS[@]+"${RUN_AS[@]}"} "$PROG" "$D/in" "$D/in/TOLXEDV1.GDT" \
    "$D/out.gdt" </dev/null >"$D.console" 2>"$D.stderr")
  RC=$?
}

# ---------------------------------------------------------------- states

# classify FIXTURE KILLED: sets STATE (A, B, C or X) and WHY for the files of
# $D against the fixture and the undisturbed record $FIX/FIXTURE.record.
classify() {
  local t=$FIX/$1 killed=$2 xml request result extra older=none
  STATE=X WHY=
  if [[ -e $t/in/older.xml ]]; then
    if cmp -s "$t/in/older.xml" "$D/in/older.xml" && [[ ! -e $D/in/older.xml.not-converted ]]; then
      older=kept
    elif [[ ! -e $D/in/older.xml ]] && cmp -s "$t/in/older.xml" "$D/in/older.xml.not-converted"; then
      older=set-aside
    else
      WHY="the older export changed or vanished"
      return
    fi
  fi
  if [[ -e $D/out.gdt.tmp || -L $D/out.gdt.tmp ]] && ((!killed)); then
    WHY="out.gdt.tmp left without a kill"
    return
  fi
  extra=$(find "$D" "$D/in" -mindepth 1 -maxdepth 1 ! -name in ! -name out.gdt \
    ! -name out.gdt.tmp ! -name exam.xml ! -name TOLXEDV1.GDT ! -name older.xml \
    ! -name older.xml.not-converted -printf '%P ')
  if [[ -n $extra ]]; then
    WHY="unexpected entries: $extra"
    return
  fi
  if cmp -s "$t/in/exam.xml" "$D/in/exam.xml"; then xml=kept
  elif [[ ! -e $D/in/exam.xml && ! -L $D/in/exam.xml ]]; then xml=gone
  else xml=changed; fi
  if cmp -s "$t/in/TOLXEDV1.GDT" "$D/in/TOLXEDV1.GDT"; then request=kept
  elif [[ ! -e $D/in/TOLXEDV1.GDT && ! -L $D/in/TOLXEDV1.GDT ]]; then request=gone
  else request=changed; fi
  if [[ ! -e $D/out.gdt && ! -L $D/out.gdt ]]; then result=absent
  elif cmp -s "$t.record" "$D/out.gdt"; then result=new
  elif [[ -e $t/out.gdt ]] && cmp -s "$t/out.gdt" "$D/out.gdt"; then
    # Put back or never replaced, the old result keeps its last-write time.
    if [[ $(stat -c %y "$t/out.gdt") == "$(stat -c %y "$D/out.gdt")" ]]; then result=old
    else result="old with the last-write time $(stat -c %y "$D/out.gdt")"; fi
  else result=other; fi
  WHY="result $result, XML file $xml, request $request, older export $older"
  if [[ $result == new && $xml == gone ]]; then
    if [[ $older == kept ]] && ((!killed)) &&
      ! grep -qF -- '- Error setting aside older export' "$D.console"; then
      WHY+=" without a kill or an error line"
    elif [[ $request == gone ]] || { [[ $request == kept ]] &&
      { ((killed)) || grep -qF -- '- Error deleting input GDT file' "$D.console"; }; }; then
      STATE=A
    fi
  elif [[ $xml == kept && $request == kept && $older != set-aside ]]; then
    # B is the result as it was: the old one where there was one.
    case $result in
      absent) [[ -e $t/out.gdt ]] || STATE=B ;;
      old) STATE=B ;;
      new) ((killed)) && STATE=C ;;
    esac
  fi
}

# ---------------------------------------------------------------- targets

# targets FIXTURE: from the undisturbed trace (fds shown as paths), what the
# Nth call of each system call works on: TARGET[syscall:N] is one of folder
# (the XML folder and its listing), xml, older, request, tmp, result,
# resfolder; COUNT[syscall] is how often the call occurs; BEFORE[syscall] how
# often it occurred up to a refused (EPERM) deletion of the XML file, which
# REFUSED tells.
declare -A TARGET COUNT BEFORE
REFUSED=0
CALL_RE='^[0-9]+ +([a-z0-9_]+)\((.*)$'
FD_RE='^[0-9]+<([^>]*)>'
AT_NAME_RE='^(AT_FDCWD(<[^>]*>)?|[0-9]+<[^>]*>), "([^"]*)"'
NAME_RE='^"([^"]*)"'
targets() {
  local line name args path fdpath string n
  TARGET=() COUNT=() BEFORE=() REFUSED=0
  while IFS= read -r line; do
    [[ $line =~ $CALL_RE ]] || continue
    name=${BASH_REMATCH[1]} args=${BASH_REMATCH[2]}
    fdpath='' string='' path=''
    [[ $args =~ $FD_RE ]] && fdpath=${BASH_REMATCH[1]% (deleted)}
    # A name argument: the first one of a path call, or after the folder
    # descriptor of an *at call (not a read or write buffer).
    if [[ $name == *at || $name == *at2 || $name == statx ]]; then
      [[ $args =~ $AT_NAME_RE ]] && string=${BASH_REMATCH[3]}
    else
      [[ $args =~ $NAME_RE ]] && string=${BASH_REMATCH[1]}
    fi
    if [[ -n $fdpath && -n $string ]]; then
      path=$fdpath/$string
      [[ $fdpath == "$D/in" ]] && path=$D/in
    elif [[ -n $string ]]; then
      path=$string
    else
      path=$fdpath
    fi
    path=${path%/}
    n=$((${COUNT[$name]:-0} + 1))
    COUNT[$name]=$n
    case $path in
      "$D/in") TARGET[$name:$n]=folder ;;
      "$D/in/exam.xml") TARGET[$name:$n]=xml ;;
      "$D/in/older.xml") TARGET[$name:$n]=older ;;
      "$D/in/TOLXEDV1.GDT") TARGET[$name:$n]=request ;;
      "$D/out.gdt.tmp") TARGET[$name:$n]=tmp ;;
      "$D/out.gdt") TARGET[$name:$n]=result ;;
      "$D") TARGET[$name:$n]=resfolder ;;
      *) TARGET[$name:$n]="other ($path)" ;;
    esac
    if [[ $name == unlink* && $path == "$D/in/exam.xml" && $line == *'= -1 EPERM '* ]]; then
      REFUSED=1
      for name in "${!COUNT[@]}"; do BEFORE[$name]=${COUNT[$name]}; done
    fi
  done <"$D.trace"
}

# expected_error SYSCALL TARGET: sets WANT_LINE (the console error line, with
# @ for the run's folder), WANT_RC and WANT_STATE for an error injected into
# that call.
expected_error() {
  WANT_RC=0 WANT_STATE=B
  case $2 in
    folder) WANT_LINE='- Error locating XML file at path "@/in"' WANT_RC=255 ;;
    xml)
      if [[ $1 == unlink* ]]; then
        WANT_LINE='- Error deleting input XML file "@/in/exam.xml"'
      else
        WANT_LINE='- Error loading input XML file "@/in/exam.xml"' WANT_RC=255
      fi ;;
    older) WANT_LINE='- Error setting aside older export "@/in/older.xml"' WANT_STATE=A ;;
    request)
      if [[ $1 == unlink* ]]; then
        WANT_LINE='- Error deleting input GDT file "@/in/TOLXEDV1.GDT"' WANT_STATE=A
      else
        WANT_LINE='- Error loading input GDT file "@/in/TOLXEDV1.GDT"' WANT_RC=255
      fi ;;
    tmp | result)
      case $1 in
        write | fsync | fdatasync | close | fstat) WANT_LINE='- Error writing output GDT file "@/out.gdt"' ;;
        *) WANT_LINE='- Error opening output GDT file "@/out.gdt"' ;;
      esac ;;
    resfolder) WANT_LINE='- Error writing output GDT file "@/out.gdt"' ;;
    *) WANT_LINE="(no error line known for $2)" ;;
  esac
}

# ---------------------------------------------------------------- sweep

# show_case WHAT: the failed run's files and console.
show_case() {
  echo "FAIL $1"
  echo "  - $WHY"
  (cd "$D" && find . -printf '      %p %s bytes\n' | sort)
  echo "    exit code $RC, console error lines and last line:"
  { grep -a '^- ' "$D.console"; tail -n 1 "$D.console"; } | sed -n 'l 200' | sed 's/^/      /'
}

declare -A TALLY
# tally_run WHAT SYSCALL: counts the disturbed run just classified (STATE),
# shows it when it failed, and removes its files when it passed. by_state is
# the calling fixture's count per call and state.
tally_run() {
  if [[ $STATE == X ]]; then
    FAILED=$((FAILED + 1))
    show_case "$1"
  else
    PASSED=$((PASSED + 1))
    rm -rf "$D" "$D".*
  fi
  by_state[$2:$STATE]=$((${by_state[$2:$STATE]:-0} + 1))
  TALLY[$STATE]=$((${TALLY[$STATE]:-0} + 1))
}
sweep_fixture() {
  local fixture=$1 s n mode killed target want_console console fault
  local -A by_state=()
  if [[ $fixture == xml-undeletable ]]; then
    sweep_take_back
    return
  fi
  # The undisturbed run: the record, the console, the calls and their targets.
  new_run "$fixture"
  convert -y -o "$D.trace" -e trace="$TRACE_SET"
  begin "undisturbed run, fixture $fixture"
  W=$D
  expect_rc 0
  [[ -f $D/out.gdt ]] && check_gdt "$D/out.gdt"
  cp "$D/out.gdt" "$FIX/$fixture.record" 2>/dev/null
  classify "$fixture" 0
  [[ $STATE == A ]] || fail "not a complete conversion: $WHY"
  # Setting an older export aside is the one error line of an undisturbed run.
  grep '^- ' "$D.console" | grep -v '^- Older export set aside ' | grep -q . &&
    fail "error line in the console: $(grep '^- ' "$D.console")"
  targets
  want_console=$(sed "s|$D|@|g" "$D.console"; printf x)
  end
  ((CASE_OK)) || return

  for s in "${SYSCALLS[@]}"; do
    for ((n = 1; n <= ${COUNT[$s]:-0}; n++)); do
      target=${TARGET[$s:$n]}
      for mode in error kill; do
        new_run "$fixture"
        if [[ $mode == error ]]; then
          fault=$s:error=EIO:when=$n killed=0
        else
          fault=$s:signal=KILL:when=$n killed=1
        fi
        convert -o "$D.trace" -e trace="$s" -e inject="$fault"
        classify "$fixture" "$killed"
        if [[ $mode == kill ]]; then
          [[ $RC == 137 ]] || { STATE=X WHY="not killed (exit code $RC): the call was not reached"; }
        elif ! grep -q INJECTED "$D.trace"; then
          STATE=X WHY="no error injected: the call was not reached"
        elif [[ $RC != 0 && $RC != 255 ]]; then
          STATE=X WHY="exit code $RC"
        elif [[ $STATE != X ]]; then
          console=$(sed "s|$D|@|g" "$D.console"; printf x)
          # Reading the old result must not fail unnoticed; an error in
          # closing it after reading changes nothing.
          if [[ $target == result && $s != close ]] ||
            ! [[ $STATE == A && $RC == 0 && $console == "$want_console" ]]; then
            expected_error "$s" "$target"
            if ! grep -qxF -- "$WANT_LINE"$'\r' <(sed "s|$D|@|g" "$D.console"); then
              STATE=X WHY="console lacks: $WANT_LINE ($WHY)"
            elif [[ $RC != "$WANT_RC" || $STATE != "$WANT_STATE" ]]; then
              STATE=X WHY="state $STATE, exit code $RC after '$WANT_LINE'; expected $WANT_STATE, $WANT_RC"
            elif [[ ${console%x} != *"$PAUSE" ]]; then
              STATE=X WHY="no pause at the end after '$WANT_LINE'"
            fi
          fi
        fi
        tally_run "fixture $fixture, $s #$n ($target), $mode" "$s"
      done
    done
  done
  report_fixture "$fixture"
}

# report_fixture FIXTURE: the states per system call swept, from the caller's
# by_state (two runs per call).
report_fixture() {
  local s a b c x total_a=0 total_b=0 total_c=0 total_x=0
  for s in "${SYSCALLS[@]}"; do
    a=${by_state[$s:A]:-0} b=${by_state[$s:B]:-0} c=${by_state[$s:C]:-0} x=${by_state[$s:X]:-0}
    ((a + b + c + x)) || continue
    printf '  %-11s %3d calls: A %3d, B %3d, C %3d, other %d\n' "$s" $(((a + b + c + x) / 2)) \
      "$a" "$b" "$c" "$x"
    total_a=$((total_a + a)) total_b=$((total_b + b)) total_c=$((total_c + c)) total_x=$((total_x + x))
  done
  echo "fixture $1: A $total_a, B $total_b, C $total_c, other $total_x"
}

# ---------------------------------------------------------------- take-back

# The fixture whose XML file cannot be deleted, run as user 65534. Its
# undisturbed run takes the new result back and puts the old one back; then
# every call after the refused deletion gets an error and a kill, and every
# killed run is followed by an undisturbed one.
sweep_take_back() {
  local fixture=xml-undeletable s n mode killed fault target want_console console state before
  local -A by_state=()
  RUN_AS=(setpriv --reuid=65534 --regid=65534 --clear-groups)

  # The new record and its console: the same inputs converted by root, who
  # may delete the XML file.
  begin "fixture $fixture: its inputs converted by root"
  new_run "$fixture"
  W=$D
  (cd "$D" && exec "$PROG" "$D/in" "$D/in/TOLXEDV1.GDT" "$D/out.gdt" </dev/null >"$D.console" 2>&1)
  RC=$?
  expect_rc 0
  cp "$D/out.gdt" "$FIX/$fixture.record" 2>/dev/null
  [[ -f $D/out.gdt ]] && check_gdt "$D/out.gdt"
  cmp -s "$FIX/$fixture.record" "$FIX/$fixture/out.gdt" && fail "the new record is the old result"
  grep -q '^- ' "$D.console" && fail "error line in the console: $(grep '^- ' "$D.console")"
  # The user's run says the deletion failed and pauses.
  want_console=$(sed "s|$D|@|g" "$D.console"; printf -- '- Error deleting input XML file "@/in/exam.xml"\r\n%sx' "$PAUSE")
  end
  ((CASE_OK)) || return

  begin "undisturbed run, fixture $fixture: deletion refused, old result put back"
  new_run "$fixture"
  W=$D
  convert -y -o "$D.trace" -e trace="$TRACE_SET"
  expect_rc 0
  console=$(sed "s|$D|@|g" "$D.console"; printf x)
  if [[ $console != "$want_console" ]]; then
    printf '%s' "${want_console%x}" >"$D.want"
    sed "s|$D|@|g" "$D.console" >"$D.got"
    same_bytes "console" "$D.want" "$D.got"
  fi
  classify "$fixture" 0
  [[ $STATE == B ]] || fail "not the old result with both inputs: $WHY"
  targets
  ((REFUSED)) || fail "the trace shows no refused deletion of the XML file"
  end
  ((CASE_OK)) || return

  for s in "${SYSCALLS[@]}"; do
    for ((n = ${BEFORE[$s]:-0} + 1; n <= ${COUNT[$s]:-0}; n++)); do
      target=${TARGET[$s:$n]}
      for mode in error kill; do
        new_run "$fixture"
        if [[ $mode == error ]]; then
          fault=$s:error=EIO:when=$n killed=0
        else
          fault=$s:signal=KILL:when=$n killed=1
        fi
        convert -o "$D.trace" -e trace="$s" -e inject="$fault"
        classify "$fixture" "$killed"
        console=$(sed "s|$D|@|g" "$D.console"; printf x)
        if [[ $mode == error ]]; then
          if ! grep -q INJECTED "$D.trace"; then
            STATE=X WHY="no error injected: the call was not reached"
          elif [[ $RC != 0 ]]; then
            STATE=X WHY="exit code $RC ($WHY)"
          elif [[ $console != "$want_console" ]]; then
            STATE=X WHY="console differs from the undisturbed run's ($WHY)"
          elif [[ $STATE != B ]]; then
            STATE=X WHY="not the old result with both inputs: $WHY"
          fi
        elif [[ $RC != 137 ]]; then
          STATE=X WHY="not killed (exit code $RC): the call was not reached"
        elif [[ $STATE != X ]]; then
          # The next run removes a leftover .tmp, converts again, is refused
          # the deletion and puts back the result it found.
          state=$STATE
          before=$(cksum <"$D/out.gdt"; stat -c %y "$D/out.gdt")
          convert_plain
          classify "$fixture" 1
          console=$(sed "s|$D|@|g" "$D.console"; printf x)
          if [[ -e $D/out.gdt.tmp ]]; then
            STATE=X WHY="the next run left out.gdt.tmp"
          elif [[ $RC != 0 || $console != "$want_console" ]]; then
            STATE=X WHY="the next run: exit code $RC, console not the undisturbed run's"
          elif [[ $STATE != "$state" || $before != "$(cksum <"$D/out.gdt"; stat -c %y "$D/out.gdt")" ]]; then
            STATE=X WHY="the next run did not put back the result it found ($WHY)"
          else
            STATE=$state
          fi
        fi
        tally_run "fixture $fixture, $s #$n ($target), $mode" "$s"
      done
    done
  done
  report_fixture "$fixture"
}

# ---------------------------------------------------------------- order

# Durability order of a normal run: the tmp file's fsync, then the rename onto
# the result, then the fsync of the result's folder, then the first unlink of
# an input.
case_order() {
  local trace d tmp_sync rename dir_sync unlink
  begin "durability order: fsync(tmp) < rename < fsync(folder) < unlink(input)"
  new_run no-result
  W=$D
  PATHS=()
  convert -y -o "$D.trace" -e trace=openat,fsync,fdatasync,rename,renameat,renameat2,unlink,unlinkat,close
  expect_rc 0
  trace=$D.trace
  # Lines are "PID  call(...)", the PID padded with blanks.
  # shellcheck disable=SC2016  # a sed expression, not a shell one
  d=$(printf '%s' "$D" | sed 's/[].[*^$()+?{|\\]/\\&/g')
  tmp_sync=$(grep -nE "^[0-9]+ +f(data)?sync\([0-9]+<$d/out\.gdt\.tmp>\) += 0" "$trace" | head -n 1 | cut -d: -f1)
  rename=$(grep -nE "^[0-9]+ +rename(at2?)?\(.*\"$d/out\.gdt\.tmp\".*\"$d/out\.gdt\".*\) += 0" "$trace" | head -n 1 | cut -d: -f1)
  dir_sync=$(grep -nE "^[0-9]+ +f(data)?sync\([0-9]+<$d>\) += 0" "$trace" | head -n 1 | cut -d: -f1)
  unlink=$(grep -nE "^[0-9]+ +unlink(at)?\(.*\"$d/in/(exam\.xml|TOLXEDV1\.GDT)\"" "$trace" | head -n 1 | cut -d: -f1)
  if [[ -z $tmp_sync || -z $rename || -z $dir_sync || -z $unlink ]]; then
    fail "missing: fsync(tmp) '${tmp_sync}', rename '${rename}', fsync(folder) '${dir_sync}', unlink(input) '${unlink}'"
  elif ! ((tmp_sync < rename && rename < dir_sync && dir_sync < unlink)); then
    fail "trace lines: fsync(tmp) $tmp_sync, rename $rename, fsync(folder) $dir_sync, unlink(input) $unlink"
  fi
  ((CASE_OK)) || grep -E "$D" "$trace" | sed 's/^/      /'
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

# Two fixtures at a time, each in a shell of its own; its report and counts
# are collected in the fixtures' order.
for fixture in "${FIXTURES[@]}"; do make_fixture "$fixture"; done
running=0
for fixture in "${FIXTURES[@]}"; do
  if ((running == 2)); then wait -n; running=$((running - 1)); fi
  (
    sweep_fixture "$fixture"
    echo "$PASSED $FAILED ${TALLY[A]:-0} ${TALLY[B]:-0} ${TALLY[C]:-0} ${TALLY[X]:-0}" >"$ROOT/$fixture.counts"
  ) >"$ROOT/$fixture.log" 2>&1 &
  running=$((running + 1))
done
wait
for fixture in "${FIXTURES[@]}"; do
  cat "$ROOT/$fixture.log"
  if read -r p f a b c x <"$ROOT/$fixture.counts"; then
    PASSED=$((PASSED + p)) FAILED=$((FAILED + f))
    TALLY[A]=$((${TALLY[A]:-0} + a)) TALLY[B]=$((${TALLY[B]:-0} + b))
    TALLY[C]=$((${TALLY[C]:-0} + c)) TALLY[X]=$((${TALLY[X]:-0} + x))
  else
    FAILED=$((FAILED + 1))
    echo "FAIL fixture $fixture: the sweep did not finish"
  fi 2>/dev/null
done
echo "all fixtures: A ${TALLY[A]:-0}, B ${TALLY[B]:-0}, C ${TALLY[C]:-0}, other ${TALLY[X]:-0}"
case_order
case_poller

finish
