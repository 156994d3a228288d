# shellcheck shell=bash
# shellcheck disable=SC2034  # the fixtures are used by the sourcing scripts
# Shared part of the end-to-end scripts (tests/e2e.sh, tests/faults.sh): each
# case runs the program in a fresh temporary directory with standard input from
# /dev/null and checks the console bytes, the exit code, the result file bytes
# and the files left.
#
# Sourced by a script that is run as: bash SCRIPT PROGRAM
# Environment, for a Windows build run under a runner such as wine:
#   XML2GDT_RUNNER      command put before the program (default: none)
#   XML2GDT_WINDOWS     1 for the Windows program under wine: it joins paths
#                       with a backslash and sees its own path in DOS form
#   XML2GDT_PAUSE_TEXT  bytes of one pause, printf %b escapes
#                       (default "Press any key to continue . . . \r\n")
#   XML2GDT_TIME_TEXT   the locale's time text for 14:05:33 (default 14:05:33)
set -u
export LC_ALL=C  # byte lengths, byte-wise sed, and the HH:MM:SS time format

if [[ $# -ne 1 || ! -f $1 ]]; then
  echo "usage: bash $0 PROGRAM" >&2
  exit 2
fi
read -r -a RUNNER <<<"${XML2GDT_RUNNER:-}"
SEP=/
[[ ${XML2GDT_WINDOWS:-} == 1 ]] && SEP='\'

printf -v PAUSE '%b' "${XML2GDT_PAUSE_TEXT:-Press any key to continue . . . \r\n}"
TIME_TEXT=${XML2GDT_TIME_TEXT:-14:05:33}
STAMP='2021-03-05 14:05:33 UTC'  # mtime of the XML files, reported as 5.3. 2021
EXAMPLES=$(cd "$(dirname "${BASH_SOURCE[0]}")/../examples" && pwd -P)

# Physical path, so that it equals what the system reports as the program file.
ROOT=$(mktemp -d) && ROOT=$(cd "$ROOT" && pwd -P) || exit 2
MOUNTS=()
cleanup() {
  local mount
  for mount in ${MOUNTS[@]+"${MOUNTS[@]}"}; do umount "$mount" 2>/dev/null; done
  rm -rf "$ROOT"
}
trap cleanup EXIT
# Every case runs one snapshot of the program, even if it is rebuilt meanwhile.
PROG_NAME=$(basename "$1")
mkdir "$ROOT/program" && cp "$1" "$ROOT/program/" || exit 2
PROG=$ROOT/program/$PROG_NAME

# ---------------------------------------------------------------- helpers

PASSED=0 FAILED=0 CASE='' CASE_OK=1 W='' RC='' EXP=''

# begin NAME: starts a case with a fresh directory; the program runs in $W/run.
begin() {
  CASE=$1 CASE_OK=1 EXP=
  W=$(mktemp -d "$ROOT/case.XXXXXX")
  mkdir "$W/run"
}
end() {
  if ((CASE_OK)); then
    PASSED=$((PASSED + 1)); echo "ok   $CASE"
  else
    FAILED=$((FAILED + 1)); echo "FAIL $CASE"
  fi
}
fail() { echo "  - $*"; CASE_OK=0; }
skip() { echo "skip $1 ($2)"; }

# add FORMAT ARGS...: appends printf output to the expected console EXP.
# shellcheck disable=SC2059  # the format is the caller's
add() { local s; printf -v s -- "$@"; EXP+=$s; }

# same_bytes WHAT EXPECTED_FILE ACTUAL_FILE: on a mismatch shows both files
# line by line with CR, TAB and other bytes escaped (< expected, > actual).
same_bytes() {
  cmp -s "$2" "$3" && return 0
  fail "$1 differs: $(cmp "$2" "$3" 2>&1 | head -n 1)"
  diff <(sed -n 'l 0' "$2") <(sed -n 'l 0' "$3") | sed 's/^/      /'
  return 1
}

# run_in DIR PROGRAM ARGS...: runs PROGRAM from DIR, stdin from /dev/null,
# stdout into $W/stdout; sets RC. Checks what holds for every run: nothing on
# standard error, at most one pause.
run_in() {
  local dir=$1
  shift
  (cd "$dir" && exec ${RUNNER[@]+"${RUNNER[@]}"} "$@" </dev/null >"$W/stdout" 2>"$W/stderr")
  RC=$?
  # A runner may talk on standard error itself.
  if ((${#RUNNER[@]} == 0)) && [[ -s $W/stderr ]]; then
    fail "standard error not empty: $(head -c 300 "$W/stderr")"
  fi
  local pauses
  pauses=$(count_pauses)
  ((pauses <= 1)) || fail "$pauses pauses in one run"
}
run() { run_in "$W/run" "$PROG" "$@"; }

# count_pauses: how often the pause text occurs in the console output. One
# global removal, linear in the output's size (a loop of ${rest#*"$PAUSE"} is
# quadratic and takes minutes on a console of megabytes).
count_pauses() {
  local all rest
  all=$(cat "$W/stdout"; printf x)
  rest=${all//"$PAUSE"/}
  echo $(((${#all} - ${#rest}) / ${#PAUSE}))
}

expect_stdout() {
  printf '%s' "$1" >"$W/expected"
  same_bytes "console output" "$W/expected" "$W/stdout"
}
expect_rc() { [[ $RC == "$1" ]] || fail "exit code $RC, expected $1"; }
expect_pauses() {
  local n
  n=$(count_pauses)
  [[ $n == "$1" ]] || fail "$n pauses, expected $1"
}
expect_no_file() { [[ ! -e $1 ]] || fail "${1#"$W/"} exists, expected none"; }

# lines FIELD CONTENT...: sets REPLY to one GDT line per pair, the length
# digits counted here.
lines() {
  local out=''
  while (($# >= 2)); do
    printf -v out '%s%03d%s%s\r\n' "$out" $((${#2} + 9)) "$1" "$2"
    shift 2
  done
  REPLY=$out
}
# iconv's name of a character set: a 9206 digit, "none" (a request without
# 9206 is code page 437) or a setting word.
iconv_name() {
  case $1 in 1 | 7-bit) echo DIN_66003 ;; 2 | ibm | none) echo CP437 ;; 3 | ansi) echo CP1252 ;; esac
}
# hold_file PATH MILLISECONDS [alone]: under a runner, another program holds
# the file open without sharing it for renaming (with "alone", not at all),
# as a virus scanner does; returns once it holds it.
HOLD_FILE=$(dirname "$1")/hold_file.exe  # beside the Windows program
hold_file() {
  (cd "$W/run" && exec "${RUNNER[@]}" "$HOLD_FILE" "${1//\//\\}" "$2" ${3:+"$3"} </dev/null >"$W/held" 2>/dev/null) &
  HOLDER=$!
  local i
  for ((i = 0; i < 400; i++)); do
    grep -q held "$W/held" 2>/dev/null && return 0
    sleep 0.05
  done
  fail "the file was not held within 20 s"
}
# snapshot: every entry under $W/run with its type, link target, inode and
# bytes, so that a rewrite, a replacement or a deletion shows.
snapshot() {
  (cd "$W/run" && find . -printf '%p %y %l %i %s\n' | sort && find . -type f -exec md5sum {} + | sort)
}
# expect_unchanged BEFORE: $W/run is as the snapshot BEFORE shows it.
expect_unchanged() {
  local now
  now=$(snapshot)
  [[ $now == "$1" ]] || fail "files changed: $(diff <(echo "$1") <(echo "$now") | grep '^[<>]' | head -n 4 | tr '\n' ' ')"
}

# expect_files DIR NAME...: exactly these entries are left in DIR. The
# ledger of delivered examinations, which every delivery leaves in its export
# folder, counts only when it is named.
expect_files() {
  local want got ledger=(! -name xml2gdt.delivered)
  want=$(printf '%s\n' "${@:2}" | sort)
  [[ " ${*:2} " == *" xml2gdt.delivered "* ]] && ledger=()
  got=$(find "$1" -mindepth 1 -maxdepth 1 ${ledger[@]+"${ledger[@]}"} -printf '%f\n' | sort)
  [[ $want == "$got" ]] ||
    fail "entries of ${1#"$W/"}: [${got//$'\n'/ }], expected [${want//$'\n'/ }]"
}

# expect_result FILE BYTES: the result file holds exactly BYTES and is a
# well-formed record: a 6310 record is read strictly (check_6310).
expect_result() {
  if [[ ! -f $1 ]]; then
    fail "result file ${1#"$W/"} missing"
    return
  fi
  printf '%s' "$2" >"$W/expected"
  same_bytes "result file ${1#"$W/"}" "$W/expected" "$1"
  if [[ $(head -c 11 "$1") == 01380006310 ]]; then
    check_6310 "$1"
  else
    check_gdt "$1"
  fi
}

# check_gdt FILE: every line ends in CR LF and its three digits state its byte
# length; the 8100 line states the file size.
check_gdt() {
  local line n=0 size stated=
  size=$(wc -c <"$1")
  [[ $(tail -c 2 "$1" | od -An -c | tr -d ' ') == '\r\n' ]] || fail "${1#"$W/"}: last line lacks CR LF"
  while IFS= read -r line; do
    n=$((n + 1))
    if [[ $line != *$'\r' ]]; then
      fail "${1#"$W/"} line $n lacks CR LF"
    elif [[ ! $line =~ ^[0-9]{7} ]] || ((10#${line:0:3} != ${#line} + 1)); then
      fail "${1#"$W/"} line $n states '${line:0:3}' but has $((${#line} + 1)) bytes"
    fi
    [[ ${line:3:4} == 8100 ]] && stated=${line:7:5}
  done <"$1"
  if [[ ! $stated =~ ^[0-9]{5}$ ]] || ((10#$stated != size)); then
    fail "${1#"$W/"}: 8100 states '$stated', the file has $size bytes"
  fi
}

# check_6310 FILE: a strict reading of a 6310 record: the line form of
# check_gdt, then the fields in their order: 8000 (6310), 8100, 8315?, 8316?,
# 9206 (1, 2 or 3), 9218?, the patient lines (a 9218 among the lines so far),
# 8402, 6200 (DDMMYYYY), 6201 (HHMMSS), the reference to a report (6302,
# 6303, 6304, 6305)?, test blocks of 8410, 8411?, 8420 (a decimal number),
# 8421?, then 6228 lines.
check_6310() {
  local line fields='' field content name=${1#"$W/"}
  check_gdt "$1"
  while IFS= read -r line; do
    field=${line:3:4} content=${line:7} content=${content%$'\r'}
    fields+="$field "
    case $field in
      8000) [[ $content == 6310 ]] || fail "$name: record type '$content', expected 6310" ;;
      9206) [[ $content =~ ^[123]$ ]] || fail "$name: 9206 '$content' is no character set" ;;
      6200) date_ok "$content" || fail "$name: 6200 '$content' is no date DDMMYYYY" ;;
      6201) [[ $content =~ ^([01][0-9]|2[0-3])[0-5][0-9][0-5][0-9]$ ]] ||
        fail "$name: 6201 '$content' is no time HHMMSS" ;;
      8420) [[ $content =~ ^[+-]?[0-9]+([.,][0-9]+)?$ ]] ||
        fail "$name: 8420 '$content' is no decimal number" ;;
    esac
  done <"$1"
  local patient='(9218|3000|3101|3102|3103|3105|3110) '
  local order="^8000 8100 (8315 )?(8316 )?9206 ($patient)*8402 6200 6201 (6302 6303 6304 6305 )?"
  order+='(8410 (8411 )?8420 (8421 )?)*(6228 )*$'
  [[ $fields =~ $order ]] || fail "$name: fields out of order: $fields"
  [[ ${fields%%8402*} == *9218* ]] || fail "$name: no 9218 line before 8402"
}
# date_ok DDMMYYYY: a calendar date.
date_ok() {
  [[ $1 =~ ^[0-9]{8}$ ]] || return 1
  local day=$((10#${1:0:2})) month=$((10#${1:2:2})) year=$((10#${1:4:4}))
  ((month >= 1 && month <= 12 && day >= 1)) || return 1
  local days=(31 28 31 30 31 30 31 31 30 31 30 31)
  ((year % 4 == 0 && (year % 100 != 0 || year % 400 == 0))) && days[1]=29
  ((day <= days[month - 1]))
}

# Inputs.
xml_doc() { printf '<?xml version="1.0" encoding="UTF-8"?>\n<Data>%s</Data>\n' "$1"; }
common() { printf '<nsCommon:Common><nsCommon:ModelName>%s</nsCommon:ModelName></nsCommon:Common>' "$1"; }
# put_xml PATH CONTENT [MTIME]
put_xml() {
  mkdir -p "$(dirname "$1")"
  printf '%s' "$2" >"$1"
  touch -d "${3:-$STAMP}" "$1"
}
# put_config PATH LINE...: CR LF line ends.
put_config() {
  local file=$1
  shift
  mkdir -p "$(dirname "$file")"
  printf '%s\r\n' "$@" >"$file"
}
REQUEST=$'01380006302\r\n01330004711\r\n0123101Doe\r\n0176200x y z\r\n'
# std_inputs DIR: DIR/exam.xml (model M1, no section) and DIR/TOLXEDV1.GDT.
std_inputs() {
  put_xml "$1/exam.xml" "$(xml_doc "$(common M1)")"
  printf '%s' "$REQUEST" >"$1/TOLXEDV1.GDT"
}

# Expected records: 8000, 8100, patient lines (3000 and 3101 of REQUEST), 8402.
HEAD=$'01380006302\r\n'
PATIENT=$'01330004711\r\n0123101Doe\r\n'
MODEL_M1=$'0118402M1\r\n'
REC_STD=$HEAD$'014810000063\r\n'$PATIENT$MODEL_M1
REC_NO_PATIENT=$HEAD$'014810000038\r\n'$MODEL_M1

# strip_6228 LINES: sets REPLY to the console text of 6228 lines (each line
# without its first 7 bytes).
strip_6228() {
  REPLY=$(printf '%s' "$1" | sed 's/^.\{7\}//'; printf x)
  REPLY=${REPLY%x}
}

# Level-4 lines before the request is read.
# program_dir DIR: how the program names its own directory when started as
# DIR/PROGRAM from $W/run: as typed, or in DOS form when wine hands the
# program its full path (XML2GDT_WINDOWS=1).
program_dir() {
  if [[ ${XML2GDT_WINDOWS:-} == 1 ]]; then
    local full="Z:$W/run/$1"
    echo "${full//\//\\}"
  else
    echo "$1"
  fi
}
v4_config() { add '+ Loaded config file "%s%sconfig.txt"\r\n' "$1" "$SEP"; }

# where_run DIR: how the program names the folder DIR it runs in: as it is,
# or in DOS form under wine (XML2GDT_WINDOWS=1).
where_run() {
  if [[ ${XML2GDT_WINDOWS:-} == 1 ]]; then
    local full="Z:$1"
    echo "${full//\//\\}"
  else
    echo "$1"
  fi
}
# add_place WHAT PATH [DIR]: the --check line for the relative PATH of the
# setting WHAT, taken from the working folder DIR (default $W/run).
add_place() {
  local folder absolute
  folder=$(where_run "${3:-$W/run}")
  absolute=$(where_run "${3:-$W/run}/$2")
  add '%s "%s": relative, taken from the working folder "%s" as "%s"; ' "$1" "$2" "$folder" "$absolute"
  add 'the practice software may start xml2gdt from another folder\r\n'
}
# expect_check_stdout EXPECTED: expect_stdout with the free space of a disk,
# which no test can know, written as "N" in the console ("writable, N free").
expect_check_stdout() {
  sed -E -i 's/(writable, )[0-9.]+ (bytes?|KiB|MiB|GiB|TiB) free/\1N free/' "$W/stdout"
  expect_stdout "$1"
}
v4_found() {
  add '+ The newest XML file found: "%s", from: 5.3. 2021, %s\r\n' "$1" "$TIME_TEXT"
  add '+ Located newest XML file "%s"\r\n' "$1"
}
# v4_complete CONFIG_DIR XML_PATH REQUEST_PATH RESULT_PATH MODEL REPORT: a
# level-4 run that loads everything and writes its result.
v4_complete() {
  v4_config "$1"
  v4_found "$2"
  add '+ Loaded input GDT file "%s"\r\n' "$3"
  add '+ Loaded input XML file "%s"\r\n' "$2"
  add 'Detected model "%s"\r\n%s' "$5" "$6"
  add '+ Written output GDT file "%s"\r\n%s' "$4" "$PAUSE"
}

# full_disk DIR: mounts a small file system at DIR and fills it, so that
# nothing more can be written there; fails (and the caller skips) where no
# file system can be mounted (not root, a container that forbids it).
full_disk() {
  mkdir -p "$1"
  mount -t tmpfs -o size=64k tmpfs "$1" 2>/dev/null || return 1
  MOUNTS+=("$1")
  head -c 1048576 /dev/zero >"$1/filler" 2>/dev/null
  return 0
}

# finish: the closing line; fails when a case failed.
finish() {
  echo "$PASSED passed, $FAILED failed"
  ((FAILED == 0))
}
