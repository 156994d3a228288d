#!/usr/bin/env bash
# End-to-end checks of the hand-off that the crash-point sweep (tests/sweep.sh)
# cannot reach: inputs that folder permissions keep from being taken, FIFOs
# where files are expected, the size limits of the files read, a run short of
# memory, a result path that names an input file, inputs held open by another
# program (under wine, by tests/hold_file.cpp), exports dated in the future, a
# request rewritten during a run, a hand-off cut short as the next run finds
# it (its journal of the first version, as 1.0.0 wrote it), and then the same
# request sent again, a journal of a newer version, the archive folder on a
# full disk or read-only. Each case checks the console bytes, the exit code
# and the files left.
#
# Under a runner (the Windows program under wine) the cases that need a second
# user, a FIFO, a memory limit or strace on the program are skipped; without
# one, the inputs held open (an open file never blocks on Linux).
# XML2GDT_NO_TRACER=1 leaves out the case that needs strace (a sanitizer's
# leak check cannot run under a tracer).
#
# Usage: bash tests/handoff.sh PROGRAM
# shellcheck source=tests/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# ---------------------------------------------------------------- helpers

MiB=1048576


# fill PATH SIZE: appends blanks to PATH until it holds SIZE bytes.
fill() {
  local have
  have=$(wc -c <"$1")
  head -c $(($2 - have)) /dev/zero | tr '\0' ' ' >>"$1"
}

# pattern N: N bytes of 0123456789 repeated.
pattern() { yes 0123456789 | tr -d '\n' | head -c "$1"; }

native_only() {
  if ((${#RUNNER[@]})); then
    skip "$1" "not under a runner"
    return 1
  fi
}

# ---------------------------------------------------------------- cases

# An input that the folder's permissions keep from being taken away, as a
# user other than root: the XML file or the request. Nothing is handed over,
# both inputs stay, exit code -1.
case_read_only_folder() {
  local folder before
  native_only "read-only folders" || return
  if [[ $(id -u) != 0 ]] || ! command -v setpriv >/dev/null; then
    skip "read-only folders" "needs root and setpriv to run as another user"
    return
  fi
  for folder in xml request; do
    begin "read-only $folder folder, run as another user: deletion refused"
    chmod 755 "$ROOT" "$W"
    mkdir "$W/run/in" "$W/run/req" "$W/run/out"
    put_xml "$W/run/in/exam.xml" "$(xml_doc "$(common M1)")"
    printf '%s' "$REQUEST" >"$W/run/req/TOLXEDV1.GDT"
    # The user owns the writable folders; the read-only one stays root's.
    chown 65534:65534 "$W/run/out"
    if [[ $folder == xml ]]; then chown 65534:65534 "$W/run/req"; else chown 65534:65534 "$W/run/in"; fi
    cp -a "$W/run/in" "$W/in.before"
    cp -a "$W/run/req" "$W/req.before"
    run_in "$W/run" setpriv --reuid=65534 --regid=65534 --clear-groups \
      "$PROG" in req/TOLXEDV1.GDT out/out.gdt
    expect_rc 255
    add 'Detected model "M1"\r\n'
    if [[ $folder == xml ]]; then
      add '- Error deleting input XML file "in%sexam.xml"\r\n%s' "$SEP" "$PAUSE"
    else
      add '- Error deleting input GDT file "req/TOLXEDV1.GDT"\r\n%s' "$PAUSE"
    fi
    expect_files "$W/run/out"
    diff -r "$W/in.before" "$W/run/in" >/dev/null || fail "the XML folder changed"
    diff -r "$W/req.before" "$W/run/req" >/dev/null || fail "the request changed"
    expect_stdout "$EXP"
    end
  done
}

# A FIFO where the XML file, the request or config.txt is expected: no hang,
# and the outcome of a file that cannot be read.
case_fifos() {
  local kind before
  native_only "FIFOs" || return
  for kind in "the newest XML file" "the request" config.txt; do
    begin "FIFO as $kind: no hang"
    case $kind in
      "the newest XML file")
        put_xml "$W/run/in/older.xml" "$(xml_doc "$(common OLD)")" '2020-01-01 08:00:00 UTC'
        mkfifo "$W/run/in/exam.xml"
        touch -d "$STAMP" "$W/run/in/exam.xml"
        printf '%s' "$REQUEST" >"$W/run/in/TOLXEDV1.GDT"
        before=$(snapshot)
        run_in "$W/run" timeout 10 "$PROG" in in/TOLXEDV1.GDT out.gdt
        add '- Error loading input XML file "in%sexam.xml"\r\n%s' "$SEP" "$PAUSE"
        expect_rc 255
        expect_unchanged "$before" ;;
      "the request")
        put_xml "$W/run/in/exam.xml" "$(xml_doc "$(common M1)")"
        mkfifo "$W/run/in/TOLXEDV1.GDT"
        run_in "$W/run" timeout 10 "$PROG" in in/TOLXEDV1.GDT out.gdt
        add '- Error loading input GDT file "in/TOLXEDV1.GDT"\r\nDetected model "M1"\r\n%s' "$PAUSE"
        expect_rc 0
        expect_result "$W/run/out.gdt" "$REC_NO_PATIENT"
        expect_files "$W/run/in" TOLXEDV1.GDT
        [[ -p $W/run/in/TOLXEDV1.GDT ]] || fail "the FIFO at the request path is gone" ;;
      config.txt)
        mkdir "$W/run/app"
        cp "$PROG" "$W/run/app/"
        std_inputs "$W/run/app"
        mkfifo "$W/run/app/config.txt"
        run_in "$W/run" timeout 10 "app/$PROG_NAME"
        add '- Error loading config file "app/config.txt"\r\nUsing default values.\r\n'
        add 'Detected model "M1"\r\n%s' "$PAUSE"
        expect_rc 0
        expect_result "$W/run/app/EDV1TOLX.GDT" "$REC_STD"
        expect_files "$W/run/app" "$PROG_NAME" config.txt EDV1TOLX.GDT ;;
    esac
    [[ $RC == 124 ]] && fail "hung: stopped by timeout after 10 s"
    expect_stdout "$EXP"
    end
  done
}

# The size limits: XML file 64 MiB, request and config.txt 1 MiB each; a
# file of the limit is read, one byte more is refused.
case_size_limits() {
  local file size path limit
  while IFS='|' read -r file size; do
    if ((size)); then begin "$file one byte over its limit"; else begin "$file of exactly its limit"; fi
    case $file in
      "XML file")
        std_inputs "$W/run/in"
        fill "$W/run/in/exam.xml" $((64 * MiB + size))
        touch -d "$STAMP" "$W/run/in/exam.xml" ;;
      request)
        put_xml "$W/run/in/exam.xml" "$(xml_doc "$(common M1)")"
        # An unrecognised line pads the request; it is not copied.
        { printf '%s9996220' "$REQUEST"; pattern $((MiB + size - ${#REQUEST} - 9)); printf '\r\n'; } >"$W/run/in/TOLXEDV1.GDT" ;;
      config.txt)
        # The paths of config.txt lead to other/, the defaults to app/.
        mkdir "$W/run/app"
        cp "$PROG" "$W/run/app/"
        std_inputs "$W/run/app"
        std_inputs "$W/run/other"
        put_config "$W/run/app/config.txt" other other/TOLXEDV1.GDT other/out.gdt "pause on error" ""
        fill "$W/run/app/config.txt" $((MiB + size)) ;;
    esac
    case $file in
      "XML file") path=in/exam.xml limit=$((64 * MiB)) ;;
      request) path=in/TOLXEDV1.GDT limit=$MiB ;;
      config.txt) path=app/config.txt limit=$MiB ;;
    esac
    (($(wc -c <"$W/run/$path") == limit + size)) || fail "the $file has $(wc -c <"$W/run/$path") bytes"
    case "$file|$size" in
      "XML file|0" | "request|0")
        run in in/TOLXEDV1.GDT out.gdt
        add 'Detected model "M1"\r\n'
        expect_rc 0
        expect_result "$W/run/out.gdt" "$REC_STD"
        expect_files "$W/run/in" ;;
      "XML file|1")
        cp -a "$W/run/in" "$W/in.before"
        run in in/TOLXEDV1.GDT out.gdt
        add '- Error loading input XML file "in%sexam.xml"\r\n%s' "$SEP" "$PAUSE"
        expect_rc 255
        expect_files "$W/run" in
        diff -r "$W/in.before" "$W/run/in" >/dev/null || fail "the inputs changed" ;;
      "request|1")
        cp -a "$W/run/in" "$W/in.before"
        run in in/TOLXEDV1.GDT out.gdt
        add '- Error loading input GDT file "in/TOLXEDV1.GDT"\r\n%s' "$PAUSE"
        expect_rc 255
        expect_files "$W/run" in
        diff -r "$W/in.before" "$W/run/in" >/dev/null || fail "the inputs changed" ;;
      "config.txt|0")
        run_in "$W/run" "app/$PROG_NAME"
        add 'Detected model "M1"\r\n'
        expect_rc 0
        expect_result "$W/run/other/out.gdt" "$REC_STD"
        expect_files "$W/run/other" out.gdt
        expect_files "$W/run/app" "$PROG_NAME" config.txt exam.xml TOLXEDV1.GDT ;;
      "config.txt|1")
        run_in "$W/run" "app/$PROG_NAME"
        add '- Error loading config file "%s%sconfig.txt"\r\nUsing default values.\r\n' \
          "$(program_dir app)" "$SEP"
        add 'Detected model "M1"\r\n%s' "$PAUSE"
        expect_rc 0
        expect_result "$W/run/app/EDV1TOLX.GDT" "$REC_STD"
        expect_files "$W/run/app" "$PROG_NAME" config.txt EDV1TOLX.GDT
        expect_files "$W/run/other" exam.xml TOLXEDV1.GDT ;;
    esac
    expect_stdout "$EXP"
    end
  done <<'EOF'
XML file|0
XML file|1
request|0
request|1
config.txt|0
config.txt|1
EOF
}

# A 60 MB model name in a file within the XML limit, run with 150 MB of
# virtual memory: no abort; either the loading error with both inputs kept,
# or the complete conversion.
case_memory_limit() {
  native_only "memory limit" || return
  if grep -qa __asan_init "$PROG"; then
    skip "memory limit" "the sanitizer runtime needs more address space than the limit"
    return
  fi
  begin "60 MB model name under a 150 MB memory limit: no abort"
  mkdir "$W/run/in"
  {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<Data><nsCommon:Common><nsCommon:ModelName>'
    pattern 60000000
    printf '</nsCommon:ModelName></nsCommon:Common></Data>\n'
  } >"$W/run/in/exam.xml"
  touch -d "$STAMP" "$W/run/in/exam.xml"
  printf '%s' "$REQUEST" >"$W/run/in/TOLXEDV1.GDT"
  cp -a "$W/run/in" "$W/in.before"
  # shellcheck disable=SC2016  # expanded by the inner shell
  run_in "$W/run" bash -c 'ulimit -v 150000 && exec "$@"' limit "$PROG" in in/TOLXEDV1.GDT out.gdt
  if [[ $RC != 0 && $RC != 255 ]]; then
    fail "exit code $RC (an abort is 134, a signal 128 + its number)"
  elif [[ $RC == 255 ]]; then
    echo "  outcome: loading error"
    add '- Error loading input XML file "in%sexam.xml"\r\n%s' "$SEP" "$PAUSE"
    expect_stdout "$EXP"
    expect_files "$W/run" in
    diff -r "$W/in.before" "$W/run/in" >/dev/null || fail "the inputs changed"
  else
    echo "  outcome: converted"
    expect_rc 0
    [[ $(head -c 11 "$W/stdout") == "Detected mo" ]] || fail "console starts with: $(head -c 80 "$W/stdout")"
    expect_result "$W/run/out.gdt" "$(printf '%s0148100%05d\r\n%s9998402%s\r\n' "$HEAD" $((27 + 25 + 999)) "$PATIENT" "$(pattern 990)")"
    expect_files "$W/run/in"
  fi
  end
}

# The result path names an input file, as typed or through a link: nothing
# is written or deleted.
case_result_is_input() {
  local how result request before
  while IFS='|' read -r how result request; do
    begin "result path $how: nothing written or deleted"
    put_xml "$W/run/in/exam.xml" "$(xml_doc "$(common M1)")"
    printf '%s' "$REQUEST" >"$W/run/$request"
    case $how in
      "a symbolic link to the XML file") ln -s in/exam.xml "$W/run/$result" ;;
      "a symbolic link to the request") ln -s "$request" "$W/run/$result" ;;
      "a hard link to the XML file") ln "$W/run/in/exam.xml" "$W/run/$result" ;;
      "a hard link to the request") ln "$W/run/$request" "$W/run/$result" ;;
    esac
    before=$(snapshot)
    run in "$request" "$result"
    add 'Detected model "M1"\r\n- Error output GDT file is an input file "%s"\r\n%s' "$result" "$PAUSE"
    expect_stdout "$EXP"
    expect_rc 255
    expect_unchanged "$before"
    end
  done <<'EOF'
the XML file|in/exam.xml|in/TOLXEDV1.GDT
the request|in/TOLXEDV1.GDT|in/TOLXEDV1.GDT
a symbolic link to the XML file|out.gdt|in/TOLXEDV1.GDT
a symbolic link to the request|out.gdt|in/TOLXEDV1.GDT
a hard link to the XML file|out.gdt|in/TOLXEDV1.GDT
a hard link to the request|out.gdt|in/TOLXEDV1.GDT
whose .tmp is the request|in/request|in/request.tmp
EOF
}

# ---------------------------------------------------------------- exactly once


# An input another program holds open: the run waits for it up to 5 s in
# all, then ends with its own message, nothing handed over.
case_input_in_use() {
  if ((${#RUNNER[@]} == 0)) || [[ ! -f $HOLD_FILE ]]; then
    skip "inputs held by another program" "Windows only: an open file never blocks on Linux"
    return
  fi
  local what held sharing ms before
  while IFS='|' read -r what held sharing ms; do
    begin "$what"
    std_inputs "$W/run/in"
    before=$(snapshot)
    hold_file "$held" "$ms" "$sharing"
    if ((ms >= 3000)); then
      # --check tells what the run will meet: an input it cannot take.
      run --check in in/TOLXEDV1.GDT out.gdt
      expect_rc 1
      grep -qaF ': in use by another program; a run waits up to 5 seconds for it' "$W/stdout" ||
        fail "--check does not say that the input is in use"
    fi
    run in in/TOLXEDV1.GDT out.gdt
    if ((ms < 3000)); then
      expect_rc 0
      expect_stdout $'Detected model "M1"\r\n'
      expect_result "$W/run/out.gdt" "$REC_STD"
      expect_files "$W/run/in"
    else
      expect_rc 255
      case $held in
        in/exam.xml) add '- Error XML file is in use "in%sexam.xml"\r\n' "$SEP" ;;
        *) add '- Error input GDT file is in use "in/TOLXEDV1.GDT"\r\n' ;;
      esac
      [[ $sharing == alone ]] || EXP='Detected model "M1"'$'\r\n'$EXP
      add '%s' "$PAUSE"
      expect_stdout "$EXP"
      wait "$HOLDER"
      expect_unchanged "$before"
    fi
    wait "$HOLDER"
    end
  done <<'EOF'
an export held for 1.5 s: the run waits and converts|in/exam.xml||1500
an export held for 9 s: in use after 5 s, nothing handed over|in/exam.xml||9000
an export nobody may read for 9 s: in use, an early end|in/exam.xml|alone|9000
a request held for 9 s: in use after 5 s, nothing handed over|in/TOLXEDV1.GDT||9000
EOF
}

# Exports whose dates cannot be trusted: the newest dated in the future
# beside another ends the run before anything is touched; one alone is
# converted; after a conversion every other export goes aside, one as new
# as the converted one too.
case_export_dates() {
  local before
  begin "an export dated in the future beside today's: the run ends, nothing touched"
  std_inputs "$W/run/in"
  put_xml "$W/run/in/left-over.xml" "$(xml_doc "$(common OLD)")" "$(date -u -d '+1 day' '+%Y-%m-%d %H:%M:%S UTC')"
  before=$(snapshot)
  run in in/TOLXEDV1.GDT out.gdt
  expect_rc 255
  add '- Error export dated in the future "in%sleft-over.xml"\r\n%s' "$SEP" "$PAUSE"
  expect_stdout "$EXP"
  expect_unchanged "$before"
  run --check in in/TOLXEDV1.GDT out.gdt
  expect_rc 1
  grep -qaF "Export \"in${SEP}left-over.xml\": dated in the future, " "$W/stdout" ||
    fail "--check does not show the export dated in the future"
  grep -qaF 'the newest export is dated in the future' "$W/stdout" || fail "--check does not say why"
  end

  begin "a single export dated in the future: converted"
  std_inputs "$W/run/in"
  touch -d "$(date -u -d '+1 day' '+%Y-%m-%d %H:%M:%S UTC')" "$W/run/in/exam.xml"
  run in in/TOLXEDV1.GDT out.gdt
  expect_rc 0
  expect_result "$W/run/out.gdt" "$REC_STD"
  end

  begin "an export as new as the converted one: set aside with the older ones"
  std_inputs "$W/run/in"
  put_xml "$W/run/in/same.xml" "$(xml_doc "$(common SAME)")"
  run in in/TOLXEDV1.GDT out.gdt
  expect_rc 0
  # The listing's order decides which one is converted; the other goes aside.
  if [[ -e $W/run/in/same.xml.not-converted ]]; then
    expect_files "$W/run/in" same.xml.not-converted
    expect_result "$W/run/out.gdt" "$REC_STD"
  else
    expect_files "$W/run/in" exam.xml.not-converted
  fi
  end
}

# The practice system writes a new request while a run is finishing: the
# new one is never deleted unread, nothing is handed over, and the next run
# converts the export for the new request.
case_request_rewritten() {
  if ((${#RUNNER[@]})) || [[ ${XML2GDT_NO_TRACER:-} == 1 ]] || ! command -v strace >/dev/null; then
    skip "a request rewritten during a run" "needs strace on the program itself"
    return
  fi
  begin "a request rewritten during the run: kept, nothing handed over; the next run uses it"
  std_inputs "$W/run/in"
  # The first rename without replacing is the request's: held back 1 s.
  (cd "$W/run" && exec strace -f -qq -o /dev/null -e inject=renameat2:delay_enter=1000000:when=1 \
    "$PROG" in in/TOLXEDV1.GDT out.gdt </dev/null >"$W/stdout" 2>/dev/null) &
  local converting=$!
  sleep 0.5
  printf '01380006302\r\n01330004712\r\n0123101Roe\r\n' >"$W/run/in/TOLXEDV1.GDT"
  wait "$converting"
  RC=$?
  expect_rc 255
  add 'Detected model "M1"\r\n- Error input GDT file changed during the run "in/TOLXEDV1.GDT"\r\n%s' "$PAUSE"
  expect_stdout "$EXP"
  expect_no_file "$W/run/out.gdt"
  expect_files "$W/run/in" exam.xml TOLXEDV1.GDT
  run in in/TOLXEDV1.GDT out.gdt
  expect_rc 0
  expect_result "$W/run/out.gdt" $'01380006302\r\n014810000063\r\n01330004712\r\n0123101Roe\r\n0118402M1\r\n'
  expect_files "$W/run/in"
  end
}

# journal_of RESULT_TMP MOVE...: a hand-off journal naming the temporary
# result and the inputs taken ("KIND FROM TO", deleted after the commit), in
# the first version of the journal: a newer program finishes it.
journal_of() {
  local move kind from to
  printf 'xml2gdt hand-off\nresult-temporary %d:%s\n' "${#1}" "$1"
  for move in "${@:2}"; do
    read -r kind from to <<<"$move"
    printf 'move %s 1 %d:%s %d:%s\n' "$kind" "${#from}" "$from" "${#to}" "$to"
  done
  printf 'end\n'
}

# A run that was killed while taking its inputs, as the next run finds it:
# before its result was in place the inputs go back and are converted once;
# after it, the taken inputs are deleted and nothing is converted again.
case_cut_short() {
  local when taken_xml taken_request
  for when in "before its result was in place" "after its result was in place"; do
    begin "a hand-off cut short $when: the next run finishes it, the examination delivered once"
    std_inputs "$W/run/in"
    taken_xml=in${SEP}exam.xml.taken-4242 taken_request=in/TOLXEDV1.GDT.taken-4242
    # Before: cut short between taking the request and the export.
    [[ $when == before* ]] || mv "$W/run/in/exam.xml" "$W/run/in/exam.xml.taken-4242"
    mv "$W/run/in/TOLXEDV1.GDT" "$W/run/$taken_request"
    journal_of out.gdt.tmp "request in/TOLXEDV1.GDT $taken_request" \
      "export in${SEP}exam.xml $taken_xml" >"$W/run/out.gdt.journal"
    if [[ $when == before* ]]; then
      printf 'a record cut short' >"$W/run/out.gdt.tmp"
      run --check in in/TOLXEDV1.GDT out.gdt
      grep -qaF 'a hand-off was cut short before its result was in place; the next start puts its inputs back' "$W/stdout" ||
        fail "--check does not tell the hand-off that was cut short"
      [[ $(tail -n 1 "$W/stdout") == $'A run would first put back the inputs of the interrupted hand-off; the lines above show the folders before that.\r' ]] ||
        fail "--check's last line does not say that the inputs go back first"
      run in in/TOLXEDV1.GDT out.gdt
      expect_rc 0
      expect_stdout $'Detected model "M1"\r\n'
      expect_result "$W/run/out.gdt" "$REC_STD"
      expect_files "$W/run" in out.gdt
    else
      run --check in in/TOLXEDV1.GDT out.gdt
      grep -qaF 'a hand-off was cut short after its result was in place; the next start deletes the inputs it took' "$W/stdout" ||
        fail "--check does not tell the hand-off that was cut short"
      run in in/TOLXEDV1.GDT out.gdt
      expect_rc 255
      add '- Error locating XML file at path "in"\r\n%s' "$PAUSE"
      expect_stdout "$EXP"
      expect_files "$W/run" in
    fi
    expect_files "$W/run/in"
    end
  done
}

# A run killed in its hand-off, and the practice software sends the same
# request again (staff press the button once more): the next run takes it
# for the one taken, puts the export back and converts it for it, also
# beside a newer export, which is set aside. A request with other bytes still
# sets the interrupted examination aside.
case_same_request_again() {
  local which
  for which in "the same request" "another request"; do
    begin "a hand-off cut short, then $which at its name"
    std_inputs "$W/run/in"
    mv "$W/run/in/exam.xml" "$W/run/in/exam.xml.taken-4242"
    cp "$W/run/in/TOLXEDV1.GDT" "$W/run/in/TOLXEDV1.GDT.taken-4242"
    [[ $which == another* ]] && printf '01380006302\r\n01330004712\r\n0123101Roe\r\n' >"$W/run/in/TOLXEDV1.GDT"
    put_xml "$W/run/in/new.xml" "$(xml_doc "$(common NEW)")" '2021-03-05 15:00:00 UTC'
    journal_of out.gdt.tmp "request in/TOLXEDV1.GDT in/TOLXEDV1.GDT.taken-4242" \
      "export in${SEP}exam.xml in${SEP}exam.xml.taken-4242" >"$W/run/out.gdt.journal"
    printf 'a record cut short' >"$W/run/out.gdt.tmp"
    run in in/TOLXEDV1.GDT out.gdt
    expect_rc 0
    if [[ $which == the* ]]; then
      add 'Detected model "M1"\r\n- Older export set aside "in%snew.xml.not-converted"\r\n%s' "$SEP" "$PAUSE"
      expect_stdout "$EXP"
      expect_result "$W/run/out.gdt" "$REC_STD"
      expect_files "$W/run/in" new.xml.not-converted
    else
      # The old request and its export aside; the newer export for the new request.
      add '- Input set aside "in%sTOLXEDV1.GDT.not-converted"\r\n- Input set aside "in%sexam.xml.not-converted"\r\n' "$SEP" "$SEP"
      add 'Detected model "NEW"\r\n%s' "$PAUSE"
      expect_stdout "$EXP"
      expect_result "$W/run/out.gdt" $'01380006302\r\n014810000064\r\n01330004712\r\n0123101Roe\r\n0128402NEW\r\n'
      expect_files "$W/run/in" TOLXEDV1.GDT.not-converted exam.xml.not-converted
    fi
    expect_files "$W/run" in out.gdt
    end
  done
  if ((${#RUNNER[@]})) || [[ ${XML2GDT_NO_TRACER:-} == 1 ]] || ! command -v strace >/dev/null; then
    skip "a run killed in its hand-off, then the same request" "needs strace on the program itself"
    return
  fi
  begin "a run killed in its hand-off, then the same request: converted once by the next run"
  std_inputs "$W/run/in"
  # Killed at its second rename without replacing: the export's, the request taken.
  (cd "$W/run" && exec strace -f -qq -o /dev/null -e inject=renameat2:signal=KILL:when=2 \
    "$PROG" in in/TOLXEDV1.GDT out.gdt </dev/null >"$W/stdout" 2>/dev/null)
  RC=$?
  expect_rc 137
  expect_no_file "$W/run/out.gdt"
  [[ -e $W/run/out.gdt.journal ]] || fail "no journal left by the killed run"
  # A newer export has come meanwhile, and the practice software sends the
  # same request again.
  put_xml "$W/run/in/new.xml" "$(xml_doc "$(common NEW)")" '2021-03-05 15:00:00 UTC'
  printf '%s' "$REQUEST" >"$W/run/in/TOLXEDV1.GDT"
  run in in/TOLXEDV1.GDT out.gdt
  expect_rc 0
  add 'Detected model "M1"\r\n- Older export set aside "in%snew.xml.not-converted"\r\n%s' "$SEP" "$PAUSE"
  expect_stdout "$EXP"
  expect_result "$W/run/out.gdt" "$REC_STD"
  expect_files "$W/run" in out.gdt
  expect_files "$W/run/in" new.xml.not-converted
  end
}

# A journal written by a newer xml2gdt (before a downgrade): kept as it is,
# nothing touched, the run ends naming it; --check says so.
case_newer_journal() {
  local before journal
  begin "a journal of a newer version: kept, the run ends with its line, --check names it"
  std_inputs "$W/run/in"
  journal=$'xml2gdt hand-off 9\nwhat a newer program writes\nend\n'
  printf '%s' "$journal" >"$W/run/out.gdt.journal"
  printf 'a record' >"$W/run/out.gdt.tmp"
  before=$(snapshot)
  run in in/TOLXEDV1.GDT out.gdt
  expect_rc 255
  add '- Error interrupted hand-off of a newer xml2gdt "out.gdt.journal"\r\n%s' "$PAUSE"
  expect_stdout "$EXP"
  expect_unchanged "$before"
  run --check in in/TOLXEDV1.GDT out.gdt
  expect_rc 1
  grep -qaF 'a hand-off was cut short by a newer xml2gdt, whose journal "out.gdt.journal" this version cannot read; a run ends without converting' "$W/stdout" ||
    fail "--check does not name the journal of a newer version"
  expect_unchanged "$before"
  end
}

# The archive folder on a full disk: the export cannot be moved there, so
# nothing is handed over, and the message names the archive.
case_archive_full() {
  local before
  begin "archive folder on a full disk: - Error archiving input XML file, nothing handed over"
  if ! full_disk "$W/run/arch"; then
    skip "archive folder on a full disk" "cannot mount a file system here"
    return
  fi
  std_inputs "$W/run/in"
  put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "pause on error" \
    "archive folder = arch" "log file = run.log"
  before=$(cd "$W/run/in" && find . -printf '%p %s\n' | sort)
  run conf
  expect_rc 255
  add 'Detected model "M1"\r\n- Error archiving input XML file "arch%sexam.xml"\r\n%s' "$SEP" "$PAUSE"
  expect_stdout "$EXP"
  [[ $(cd "$W/run/in" && find . -printf '%p %s\n' | sort) == "$before" ]] || fail "the inputs changed"
  expect_no_file "$W/run/out.gdt"
  expect_files "$W/run/arch" filler
  [[ $(cut -f3 "$W/run/run.log") == "Error archiving input XML file \"arch${SEP}exam.xml\"" ]] ||
    fail "log outcome: $(cut -f3 "$W/run/run.log")"
  end
}

# A read-only archive or report folder (a file system remounted read-only):
# nothing handed over, no journal, temporary file or taken input left, the
# line names the folder; the next run meets the same, not an interrupted
# hand-off. --check names the folder read-only.
case_folder_read_only() {
  local what folder setting before n state
  for what in archive report; do
    begin "$what folder read-only: - Error $what folder is read-only, nothing left behind"
    folder=$what
    mkdir "$W/run/$folder"
    if ((EUID != 0)) || ! mount -t tmpfs -o size=2m tmpfs "$W/run/$folder" 2>/dev/null; then
      skip "$what folder read-only" "needs root to mount a read-only file system"
      return
    fi
    MOUNTS+=("$W/run/$folder")
    mount -o remount,ro "$W/run/$folder" || fail "cannot remount the $what folder read-only"
    std_inputs "$W/run/in"
    put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "pause on error" \
      "$what folder = $folder"
    before=$(snapshot)
    # wine answers a read-only Linux file system as access denied: the
    # Windows program then cannot tell the cause, and names the step.
    state=read-only
    ((${#RUNNER[@]})) && state="not writable"
    for n in 1 2; do
      run conf
      expect_rc 255
      EXP=
      add 'Detected model "M1"\r\n- Error %s folder is read-only "%s"\r\n%s' "$what" "$folder" "$PAUSE"
      if ((${#RUNNER[@]})); then
        [[ $(sed -n 2p "$W/stdout") == "- Error "* ]] || fail "no error line: $(head -c 300 "$W/stdout")"
      else
        expect_stdout "$EXP"
      fi
      expect_unchanged "$before"
    done
    run --check conf
    expect_rc 1
    setting=${what^}
    grep -qaxF "$setting folder \"$folder\": $state; a run would hand nothing over"$'\r' "$W/stdout" ||
      fail "--check does not name the $what folder $state: $(grep -a "^$setting folder" "$W/stdout")"
    end
  done
}

# A result that cannot be written: its folder on a full disk, or not
# writable for the run's user. Nothing is handed over, exit code -1.
case_result_not_written() {
  local how before
  for how in "on a full disk" "not writable"; do
    begin "result folder $how: its error line, nothing handed over, exit -1"
    std_inputs "$W/run/in"
    if [[ $how == "on a full disk" ]]; then
      if ! full_disk "$W/run/out"; then
        skip "result folder $how" "cannot mount a file system here"
        continue
      fi
      add 'Detected model "M1"\r\n- Error writing output GDT file "out/out.gdt"\r\n%s' "$PAUSE"
    else
      if ((${#RUNNER[@]})) || [[ $(id -u) != 0 ]] || ! command -v setpriv >/dev/null; then
        skip "result folder $how" "needs root and setpriv to run as another user, no runner"
        continue
      fi
      mkdir "$W/run/out"
      chmod 755 "$ROOT" "$W"
      chown -R 65534:65534 "$W/run/in"
      add 'Detected model "M1"\r\n- Error opening output GDT file "out/out.gdt"\r\n%s' "$PAUSE"
    fi
    before=$(cd "$W/run/in" && find . -printf '%p %s\n' | sort)
    if [[ $how == "not writable" ]]; then
      run_in "$W/run" setpriv --reuid=65534 --regid=65534 --clear-groups \
        "$PROG" in in/TOLXEDV1.GDT out/out.gdt
    else
      run in in/TOLXEDV1.GDT out/out.gdt
    fi
    expect_rc 255
    expect_stdout "$EXP"
    [[ $(cd "$W/run/in" && find . -printf '%p %s\n' | sort) == "$before" ]] || fail "the inputs changed"
    expect_no_file "$W/run/out/out.gdt"
    expect_no_file "$W/run/out/out.gdt.tmp"
    expect_no_file "$W/run/out/out.gdt.journal"
    end
  done
}

# ---------------------------------------------------------------- main

case_read_only_folder
case_fifos
case_size_limits
case_memory_limit
case_result_is_input
case_input_in_use
case_export_dates
case_request_rewritten
case_cut_short
case_same_request_again
case_newer_journal
case_archive_full
case_folder_read_only
case_result_not_written

finish
