#!/usr/bin/env bash
# End-to-end checks of the tools for the person who installs the converter:
# --help, --version, --check, the run log and the archive folder.
# Helpers, fixtures and the environment for a runner: tests/e2e_lib.sh.
#
# Usage: bash tests/tools.sh PROGRAM
# shellcheck source=tests/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# ---------------------------------------------------------------- helpers

VERSION=$(sed -n 's/^project(xml2gdt VERSION \([0-9.]*\).*/\1/p' \
  "$(dirname "${BASH_SOURCE[0]}")/../CMakeLists.txt")
# What --version states: the version, and the commit built for a build in git.
COMMIT=$(git -C "$(dirname "${BASH_SOURCE[0]}")" rev-parse --short HEAD 2>/dev/null)
VERSION_LINE="xml2gdt $VERSION${COMMIT:+ ($COMMIT)}"
BIRTH=12081964
# A request with a birth date, so that the log can be searched for it.
REQUEST_BIRTH=$REQUEST$'0173103'$BIRTH$'\r\n'
LOG_LINE_START='^[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}'

# snapshot DIR: every entry below DIR with its type and, for files, size,
# modification time and checksum (a folder's own time changes when a file is
# created and removed in it, so it is left out).
snapshot() {
  (cd "$1" && find . -printf '%y %p\n' | sort &&
    find . -type f -printf '%p %s %T@\n' | sort &&
    find . -type f -exec sha256sum {} + | sort)
}
keep_tree() { snapshot "$W/run" >"$W/tree.before"; }
expect_tree_kept() {
  snapshot "$W/run" >"$W/tree.after"
  cmp -s "$W/tree.before" "$W/tree.after" ||
    fail "the folder tree changed: $(diff "$W/tree.before" "$W/tree.after" | head -n 4 | tr '\n' ' ')"
}

# check_inputs: std_inputs in $W/run/in, the folders out/ and arch/, and
# conf/config.txt at level "pause" with a log file and an archive folder.
check_inputs() {
  std_inputs "$W/run/in"
  mkdir "$W/run/out" "$W/run/arch"
  put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out/o.gdt pause \
    "log file = run.log" "archive folder = arch"
}

# check_head: the findings of --check for check_inputs up to the named
# settings, with RESULT_LINE for the result folder: each relative path with
# the absolute one it stands for, the export's time in local time (run in
# TZ=$CET, an hour east of UTC in winter).
check_head() {
  add_place "XML folder" in
  add 'XML folder "in": readable, 1 *.xml entry, the newest "in%sexam.xml" from 2021-03-05 15:05:33 +01:00\r\n' \
    "$SEP"
  add "Examination time: 2021-03-05 15:05:33 +01:00 (the file's last-write time: the export's date and time are not understood)\r\n"
  add_place "Request file" in/TOLXEDV1.GDT
  add 'Request file "in/TOLXEDV1.GDT": patient number 4711\r\n'
  add_place "Result file" out/o.gdt
  add '%s\r\n' "$1"
  add 'Record type: 6302\r\nRequest character set: ibm (the GDT default)\r\n'
  add "Character set: ibm (the request's)\r\n"
}
CET='CET-1CEST,M3.5.0,M10.5.0/3'
# The lines of --check about the report and the settle time, by default.
NO_REPORT='Report folder: none; no report is made'
SETTLE_TIME='Settle time: 1000 ms (--watch only; the default)'
# What --check says of the pairing of --watch when config.txt, or the three
# paths' option, does not set it; then of its times, by default.
UNPAIRED='Pairing: not set; xml2gdt --watch does not start without pairing = request first or export first in config.txt'
UNPAIRED_ARGS='Pairing: not set; xml2gdt --watch does not start without --pairing=request-first or --pairing=export-first before the three paths'
VALID_FOR='Request valid for: 60 minutes (--watch only; the default)'
GRACE='Export grace: 10 seconds (--watch with export first only; the default)'


# local_time_of FILE: the last write of FILE in local time, as the log states it.
local_time_of() { date -d "@$(stat -c %Y "$1")" '+%Y-%m-%d %H:%M:%S'; }

# log_line_of FILE: sets REPLY to the one line of the log FILE without the
# date and time; fails the case when it is not exactly one CR LF line.
log_line_of() {
  REPLY=
  if [[ ! -f $1 ]]; then
    fail "no log ${1#"$W/"}"
    return
  fi
  local lines
  lines=$(wc -l <"$1")
  ((lines == 1)) || fail "${1#"$W/"} has $lines lines, expected 1"
  [[ $(tail -c 2 "$1" | od -An -c | tr -d ' ') == '\r\n' ]] || fail "log line lacks CR LF"
  REPLY=$(head -n 1 "$1" | tr -d '\r')
  [[ $REPLY =~ $LOG_LINE_START$'\t' ]] || fail "log line starts '${REPLY:0:25}'"
  REPLY=${REPLY:20}
}

# ---------------------------------------------------------------- options

case_help_and_version() {
  local word
  for word in --help -h '/?' --version; do
    begin "$word: text on standard output, exit 0, no file read or written"
    mkdir "$W/run/app"
    cp "$PROG" "$W/run/app/"
    std_inputs "$W/run/app"
    put_config "$W/run/app/config.txt" . TOLXEDV1.GDT EDV1TOLX.GDT "all output"
    keep_tree
    run_in "$W/run" "app/$PROG_NAME" "$word"
    expect_rc 0
    expect_pauses 0
    expect_tree_kept
    if [[ $word == --version ]]; then
      expect_stdout "$VERSION_LINE"$'\r\n'
    else
      [[ $(head -n 1 "$W/stdout") == $'Usage:\r' ]] || fail "no usage text"
      # Every line ends in CR LF, and the text names what an installer needs.
      [[ $(grep -c $'\r$' "$W/stdout") == $(wc -l <"$W/stdout") ]] || fail "a line without CR"
      local want
      for want in --check config.txt "log file = " "archive folder = " "Exit codes" "pause on error"; do
        grep -qF -- "$want" "$W/stdout" || fail "usage text lacks '$want'"
      done
    fi
    end
  done
}

case_option_like_folder() {
  begin "./--check: a configuration folder named like an option converts"
  std_inputs "$W/run/in"
  put_config "$W/run/--check/config.txt" in in/TOLXEDV1.GDT out.gdt "pause on error"
  run ./--check
  expect_stdout $'Detected model "M1"\r\n'
  expect_rc 0
  expect_result "$W/run/out.gdt" "$REC_STD"
  expect_files "$W/run/in"
  end
}

# ---------------------------------------------------------------- --check

case_check_healthy() {
  begin "--check, healthy set-up: findings, tables, record; exit 0; nothing changed"
  check_inputs
  keep_tree
  TZ=$CET run --check conf
  add_place "Config file" "conf${SEP}config.txt"
  add 'Level: line 4 "pause" gives level 3 (pause): waits for a key at the end of every run\r\n'
  check_head 'Result folder "out": writable, N free'
  add_place "Log file" run.log
  add 'Log file "run.log": not there yet; the next run creates it\r\n'
  add_place "Archive folder" arch
  add 'Archive folder "arch": writable, N free; converted XML files are moved there\r\n'
  add '%s\r\n' "$NO_REPORT" "$SETTLE_TIME" "$UNPAIRED" "$VALID_FOR" "$GRACE"
  add 'Detected model "M1"\r\n'
  add 'Record of 63 bytes that a run would write to "out/o.gdt":\r\n%s' "$REC_STD"
  add 'A run would convert "in%sexam.xml" and write "out/o.gdt".\r\n' "$SEP"
  expect_check_stdout "$EXP"
  expect_rc 0
  expect_pauses 0
  expect_tree_kept
  end
}

case_check_three_paths() {
  begin "--check with three paths: no config.txt, no log, no archive; exit 0"
  check_inputs
  printf 'x\r\n' >"$W/run/run.log"
  keep_tree
  TZ=$CET run --check in in/TOLXEDV1.GDT out/o.gdt
  add 'Level: three paths on the command line, so level 2 (pause on error): waits for a key when a run ends early or shows an error line\r\n'
  check_head 'Result folder "out": writable, N free'
  add 'Log file: none\r\nArchive folder: none; converted XML files are deleted\r\n'
  add '%s\r\n' "$NO_REPORT" "$SETTLE_TIME" "$UNPAIRED_ARGS" "$VALID_FOR" "$GRACE"
  add 'Detected model "M1"\r\n'
  add 'Record of 63 bytes that a run would write to "out/o.gdt":\r\n%s' "$REC_STD"
  add 'A run would convert "in%sexam.xml" and write "out/o.gdt".\r\n' "$SEP"
  expect_check_stdout "$EXP"
  expect_rc 0
  expect_tree_kept
  end
}

case_check_record_is_the_runs() {
  local type
  for type in 6302 6310; do
    begin "--check, record type $type: the record shown is the one the run then writes"
    check_inputs
    put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out/o.gdt "no output" "record type = $type"
    run --check conf
    expect_rc 0
    # The lines between "Record of N bytes ..." and the closing line.
    sed -n '/^Record of [0-9]* bytes that a run would write to/,$p' "$W/stdout" | sed '1d;$d' \
      >"$W/shown"
    grep -q "^0138000$type"$'\r$' "$W/shown" || fail "shown record is not of type $type"
    run conf
    expect_rc 0
    same_bytes "record shown by --check and result" "$W/shown" "$W/run/out/o.gdt"
    end
  done
}

case_check_problems() {
  local kind finding
  while IFS='|' read -r kind finding; do
    begin "--check, $kind: named with its path, exit 1, nothing changed"
    check_inputs
    case $kind in
      "no XML file") rm "$W/run/in/exam.xml" ;;
      "request over 1 MiB") head -c 1048577 /dev/zero >"$W/run/in/TOLXEDV1.GDT" ;;
      "result folder missing") rmdir "$W/run/out" ;;
      "archive folder missing") rmdir "$W/run/arch" ;;
      "XML file not well-formed") printf '<Data>' >"$W/run/in/exam.xml" ;;
    esac
    keep_tree
    run --check conf
    grep -qF -- "$finding"$'\r' "$W/stdout" || fail "no line '$finding'"
    [[ $(tail -n 1 "$W/stdout") == $'A run would not write a result.\r' ]] ||
      fail "last line: $(tail -n 1 "$W/stdout")"
    expect_rc 1
    expect_pauses 0
    expect_tree_kept
    end
  done <<'EOF'
no XML file|XML folder "in": readable, no *.xml file in it
request over 1 MiB|Request file "in/TOLXEDV1.GDT": larger than 1 MiB; a run ends without converting
result folder missing|Result folder "out": missing
archive folder missing|Archive folder "arch": missing; a run ends without converting
XML file not well-formed|cannot be loaded
EOF
}

case_check_read_only_result_folder() {
  if ((${#RUNNER[@]})) || ((EUID != 0)) || ! command -v setpriv >/dev/null; then
    skip "--check, read-only result folder" "needs root, setpriv and no runner"
    return
  fi
  begin "--check, result folder not writable for the user: exit 1, nothing changed"
  check_inputs
  chmod a+rx "$ROOT" "$ROOT/program" "$W" "$W/run"
  chmod -R a+rX "$W/run"
  chmod a+w "$W/run/arch"
  chmod 555 "$W/run/out"
  keep_tree
  (cd "$W/run" && exec setpriv --reuid=65534 --regid=65534 --clear-groups "$PROG" --check conf \
    </dev/null >"$W/stdout" 2>"$W/stderr")
  RC=$?
  grep -qF 'Result folder "out": not writable'$'\r' "$W/stdout" || fail "no line for the folder"
  expect_rc 1
  expect_tree_kept
  end
}

# A result folder and an archive on a disk with less than 1 MiB free: the
# run could not write there, so --check says so and exits 1. The disk is a
# tmpfs of 2 MiB and 5 inodes: first empty, then with 1.5 MiB taken, then
# with no inode left either, so that not even the test file can be made.
case_check_full_disk() {
  if ((EUID != 0)) || ! command -v mount >/dev/null; then
    skip "--check, result folder and archive on a full disk" "mounting a small tmpfs needs root"
    return
  fi
  begin "--check, result folder and archive on a full disk: free space named, exit 1"
  check_inputs
  mkdir "$W/run/disk"
  if ! mount -t tmpfs -o size=2m,nr_inodes=5 xml2gdt-test "$W/run/disk" 2>/dev/null; then
    skip "--check, result folder and archive on a full disk" "cannot mount a file system here"
    return
  fi
  MOUNTS+=("$W/run/disk")
  mkdir "$W/run/disk/out" "$W/run/disk/arch"
  put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT disk/out/o.gdt pause \
    "archive folder = disk/arch"
  run --check conf
  expect_rc 0
  local want
  for want in 'Result folder "disk/out": writable, 2.0 MiB free' \
    'Archive folder "disk/arch": writable, 2.0 MiB free; converted XML files are moved there'; do
    grep -qaxF -- "$want"$'\r' "$W/stdout" || fail "--check on the empty disk lacks: $want"
  done
  head -c 1572864 /dev/zero >"$W/run/disk/fill"
  keep_tree
  run --check conf
  expect_rc 1
  for want in \
    'Result folder "disk/out": writable, but only 512 KiB free: keep at least 1 MiB free there' \
    'Archive folder "disk/arch": writable, but only 512 KiB free: keep at least 1 MiB free there' \
    "A run would convert \"in${SEP}exam.xml\" and write \"disk/out/o.gdt\", but a folder it writes into has less than 1 MiB free."; do
    grep -qaxF -- "$want"$'\r' "$W/stdout" || fail "--check on the full disk lacks: $want"
  done
  expect_tree_kept
  : >"$W/run/disk/last-inode"
  keep_tree
  run --check conf
  expect_rc 1
  for want in \
    'Result folder "disk/out": not writable, only 512 KiB free: keep at least 1 MiB free there' \
    'Archive folder "disk/arch": not writable, only 512 KiB free: keep at least 1 MiB free there'; do
    grep -qaxF -- "$want"$'\r' "$W/stdout" || fail "--check with no inode left lacks: $want"
  done
  expect_tree_kept
  umount "$W/run/disk" || fail "cannot unmount the tmpfs"
  end
}

# ---------------------------------------------------------------- report

# --check on the report a run would make: the report folder, the name for
# the newest export (15:05:33 in TZ=$CET) counting names already taken, the
# path the record gives it in the record's character set, the language.
# Each case: what | named settings (";" between them) | entries made in
# $W/run first (a folder ends in "/") | lines --check shows (printf %b; SEP
# the path separator, ABS the folder "rep" made absolute, @ a double quote)
# | the exit code.
case_check_report() {
  local what settings entries lines rc setting entry want absolute
  while IFS='|' read -r what settings entries lines rc; do
    begin "--check, report: $what"
    check_inputs
    put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out/o.gdt "no output"
    IFS=';' read -r -a setting <<<"$settings"
    printf '%s\r\n' "${setting[@]}" >>"$W/run/conf/config.txt"
    for entry in $entries; do
      if [[ $entry == */ ]]; then
        mkdir -p "$W/run/$entry"
      else
        mkdir -p "$W/run/$(dirname "$entry")" && printf 'x' >"$W/run/$entry"
      fi
    done
    keep_tree
    TZ=$CET run --check conf
    expect_rc "$rc"
    expect_tree_kept
    sed -E -i 's/(writable, )[0-9.]+ (bytes?|KiB|MiB|GiB|TiB) free/\1N free/' "$W/stdout"
    absolute=$(where_run "$W/run/rep")
    while IFS= read -r want; do
      want=${want//SEP/"$SEP"}
      want=${want//ABS/"$absolute"}
      want=${want//@/\"}
      grep -qaxF -- "$want"$'\r' "$W/stdout" || fail "--check lacks: $want"
    done < <(printf '%b\n' "$lines")
    # A record holding a path its character set lacks is never written.
    [[ $what != "a path outside"* ]] || ! grep -qa '^Record of' "$W/stdout" ||
      fail "--check shows a record that a run would not write"
    end
  done <<'EOF'
the name for the inputs, the relative folder made absolute|report folder = rep|rep/|Report folder @rep@: writable, N free; a run puts a PDF report of the examination there\nReport file @4711_20210305_150533.pdf@: the name a run gives the report of @inSEPexam.xml@\nReport path in the record (6305): @ABSSEP4711_20210305_150533.pdf@\nReport language: de (the default)\nSettle time: 1000 ms (--watch only; the default)|0
a name already taken twice|report folder = rep;report language = EN;settle time = 300|rep/4711_20210305_150533.pdf rep/4711_20210305_150533_2.pdf|Report file @4711_20210305_150533_3.pdf@: the name a run gives the report of @inSEPexam.xml@\nReport language: en (set in config.txt)\nSettle time: 300 ms (--watch only; set in config.txt)|0
a missing report folder|report folder = rep||Report folder @rep@: missing; a run ends without converting\nReport path in the record (6305): @ABSSEP4711_20210305_150533.pdf@\nA run would not write a result.|1
a 7-bit record writes / for each backslash|report folder = rep;record type = 6310;character set = 7-bit;report folder in record = \\server\Berichte|rep/|Report path in the record (6305): @//server/Berichte/4711_20210305_150533.pdf@; the record's character set 7-bit has no @\\@, so each is written as @/@|0
a path outside the record's character set|report folder = rep;record type = 6310;character set = 7-bit;report folder in record = P:\Befunde Hélène|rep/|Report path @P:\\Befunde Hélène\\4711_20210305_150533.pdf@: cannot be written in the record's character set 7-bit; a run ends without converting\nA run would not write a result.|1
EOF
}

# ---------------------------------------------------------------- run log

case_log_of_runs() {
  local kind outcome name bytes inputs aside rc
  while IFS='|' read -r kind outcome name bytes inputs aside rc; do
    begin "run log, $kind: one line, no patient data"
    std_inputs "$W/run/in"
    printf '%s' "$REQUEST_BIRTH" >"$W/run/in/TOLXEDV1.GDT"
    local result=out.gdt
    case $kind in
      "no XML file") rm "$W/run/in/exam.xml" ;;
      "XML file not well-formed") printf '<Data>' >"$W/run/in/exam.xml" ;;
      "request over 1 MiB") head -c 1048577 /dev/zero >"$W/run/in/TOLXEDV1.GDT" ;;
      "result folder missing") result=none/out.gdt ;;
      "two older exports set aside")
        put_xml "$W/run/in/old1.xml" "$(xml_doc "$(common OLD)")" '2020-01-01 08:00:00 UTC'
        put_xml "$W/run/in/old2.xml" "$(xml_doc "$(common OLD)")" '2020-01-02 08:00:00 UTC' ;;
      "no patient") printf '01380006302\r\n0123101Doe\r\n' >"$W/run/in/TOLXEDV1.GDT" ;;
    esac
    put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT "$result" "no output" "log file = logs/run.log"
    mkdir "$W/run/logs"
    # A delivery states when its request and its export were last written.
    local written=$'\t-\t-'
    ((rc == 0)) && written=$'\t'$(local_time_of "$W/run/in/TOLXEDV1.GDT")$'\t'$(local_time_of "$W/run/in/exam.xml")
    run conf
    expect_rc "$rc"
    log_line_of "$W/run/logs/run.log"
    outcome=${outcome//SEP/$SEP}
    [[ $REPLY == "$VERSION"$'\t'"$outcome"$'\t'"$name"$'\t'"$bytes"$'\t'"$inputs"$'\t'"$aside"$'\t-'"$written"$'\t-\t-' ]] ||
      fail "log line '$REPLY', expected the times$written"
    if grep -qE "4711|Doe|$BIRTH" "$W/run/logs/run.log"; then fail "patient data in the log"; fi
    expect_files "$W/run/logs" run.log
    end
  done <<'EOF'
converted|converted|exam.xml|80|inputs deleted|0|0
two older exports set aside|converted|exam.xml|80|inputs deleted|2|0
no patient|converted without patient|exam.xml|50|inputs deleted|0|0
no XML file|Error locating XML file at path "in"|-|0|inputs kept|0|255
XML file not well-formed|Error loading input XML file "inSEPexam.xml"|exam.xml|0|inputs kept|0|255
request over 1 MiB|Error loading input GDT file "in/TOLXEDV1.GDT"|exam.xml|0|inputs kept|0|255
result folder missing|Error opening output GDT file "none/out.gdt"|exam.xml|80|inputs kept|0|255
EOF
}

case_log_turn_over() {
  local fill
  for fill in 1048540 1048576; do
    begin "run log of $fill bytes: the next line goes beyond 1 MiB, turned over to .1"
    std_inputs "$W/run/in"
    put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "no output" "log file = run.log"
    head -c "$fill" /dev/zero | tr '\0' 'x' >"$W/run/run.log"
    cp "$W/run/run.log" "$W/old.log"
    printf 'an older turn-over\r\n' >"$W/run/run.log.1"
    run conf
    expect_rc 0
    same_bytes "run.log.1" "$W/old.log" "$W/run/run.log.1"
    log_line_of "$W/run/run.log"
    [[ $REPLY == "$VERSION"$'\tconverted\texam.xml\t63\tinputs deleted\t0\t-\t'* ]] || fail "log line '$REPLY'"
    end
  done
  begin "run log with room for the line: appended, not turned over"
  std_inputs "$W/run/in"
  put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "no output" "log file = run.log"
  printf 'earlier line\r\n' >"$W/run/run.log"
  run conf
  [[ $(head -n 1 "$W/run/run.log") == $'earlier line\r' && $(wc -l <"$W/run/run.log") == 2 ]] ||
    fail "log not appended: $(head -c 200 "$W/run/run.log")"
  expect_no_file "$W/run/run.log.1"
  end
}

case_log_not_writable() {
  begin "run log path is a folder: the run is unchanged, no message, no pause"
  std_inputs "$W/run/in"
  put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "pause on error" "log file = run.log"
  mkdir "$W/run/run.log"
  run conf
  expect_stdout $'Detected model "M1"\r\n'
  expect_rc 0
  expect_result "$W/run/out.gdt" "$REC_STD"
  expect_files "$W/run/in"
  expect_files "$W/run/run.log"
  end
}

# ---------------------------------------------------------------- archive

case_archive_name_clash() {
  begin "archive folder: XML moved under a free name, record copy beside it"
  std_inputs "$W/run/in"
  mkdir "$W/run/arch"
  printf 'first' >"$W/run/arch/exam.xml"
  printf 'a record without its export' >"$W/run/arch/exam (2).GDT"
  cp "$W/run/in/exam.xml" "$W/exam.xml"
  put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "all output" "archive folder = arch"
  run conf
  v4_complete conf "in${SEP}exam.xml" in/TOLXEDV1.GDT out.gdt M1 ""
  expect_stdout "$EXP"
  expect_rc 0
  expect_result "$W/run/out.gdt" "$REC_STD"
  expect_files "$W/run/in"
  expect_files "$W/run/arch" exam.xml "exam (2).GDT" "exam (3).xml" "exam (3).GDT"
  same_bytes "archived XML file" "$W/exam.xml" "$W/run/arch/exam (3).xml"
  expect_result "$W/run/arch/exam (3).GDT" "$REC_STD"
  [[ $(cat "$W/run/arch/exam.xml") == first ]] || fail "arch/exam.xml changed"
  end
}

case_archive_missing() {
  local kind
  for kind in missing "a file"; do
    begin "archive folder $kind: found before anything is written, an early end"
    std_inputs "$W/run/in"
    [[ $kind == "a file" ]] && printf 'x' >"$W/run/arch"
    put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "no output" "archive folder = arch"
    keep_tree
    run conf
    add '- Error archive folder not found "arch"\r\n'
    expect_stdout "$EXP"
    expect_rc 255
    expect_tree_kept
    end
  done
}

case_archive_copy_fails() {
  if ((${#RUNNER[@]})); then
    skip "archive folder, record copy cannot be written" "needs a dangling link, not under a runner"
    return
  fi
  begin "archive folder, record copy cannot be written: reported, the run stays a success"
  std_inputs "$W/run/in"
  mkdir "$W/run/arch"
  # A dangling link in the copy's place: nothing is there, yet nothing can be created.
  ln -s nowhere/none "$W/run/arch/exam.GDT"
  put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "pause on error" "archive folder = arch"
  run conf
  add 'Detected model "M1"\r\n- Error archiving output GDT file "arch/exam.GDT"\r\n%s' "$PAUSE"
  expect_stdout "$EXP"
  expect_rc 0
  expect_result "$W/run/out.gdt" "$REC_STD"
  expect_files "$W/run/in"
  expect_files "$W/run/arch" exam.xml exam.GDT
  [[ -L $W/run/arch/exam.GDT ]] || fail "the link was replaced"
  end
}

# ---------------------------------------------------------------- main

case_help_and_version
case_option_like_folder
case_check_healthy
case_check_three_paths
case_check_record_is_the_runs
case_check_problems
case_check_read_only_result_folder
case_check_full_disk
case_check_report
case_log_of_runs
case_log_turn_over
case_log_not_writable
case_archive_name_clash
case_archive_missing
case_archive_copy_fails

finish
