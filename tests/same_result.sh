#!/usr/bin/env bash
# Runs the Linux program and the Windows program (under wine) on the same
# inputs and checks that they agree: result files and exit codes byte for
# byte, console output apart from path separators, the pause prompt and the
# locale's clock text, and the text of the examination reports apart from
# when each was made.
# Usage: same_result.sh <linux program> <windows program .exe>
set -uo pipefail
# A problem of the scenario being compared (for tests/report_lib.sh).
fail() { problems+=("$*"); }
# shellcheck source=tests/report_lib.sh
source "$(dirname "$0")/report_lib.sh"

linux=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
windows=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$(dirname "$windows")/wineprefix}
export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
# One time zone for both (wine takes it from TZ too): a report's name and
# its examination time are local times.
export TZ='CET-1CEST,M3.5.0,M10.5.0/3'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

# The request and examination of the bundled sample, plus small variants.
sample_xml="$root/examples/exam-2026-12-15-0941.xml"
sample_request="$root/examples/TOLXEDV1.GDT"

# Lays out the inputs of scenario $1 in $work/case.
lay_out() {
  rm -rf "$work/case" && mkdir -p "$work/case/xml"
  local dir=$work/case
  case $1 in
    sample | level4 | report)
      cp "$sample_xml" "$dir/xml/exam.xml"
      cp "$sample_request" "$dir/TOLXEDV1.GDT" ;;
    no-request)
      cp "$sample_xml" "$dir/xml/exam.xml" ;;
    no-sections)
      printf '<Data><nsCommon:Common><nsCommon:ModelName>M &amp; N</nsCommon:ModelName>'`
        `'</nsCommon:Common></Data>\n' > "$dir/xml/exam.xml"
      printf '01330004711\n0173101Beispiel\n' > "$dir/TOLXEDV1.GDT" ;;
    malformed)
      printf '<Data><nsREF:Measure>' > "$dir/xml/exam.xml"
      cp "$sample_request" "$dir/TOLXEDV1.GDT" ;;
    no-xml)
      cp "$sample_request" "$dir/TOLXEDV1.GDT" ;;
  esac
  touch -d '2021-03-05 14:05:33 UTC' "$dir/xml/"* 2>/dev/null || true
  if [ "$1" = level4 ]; then
    printf '%s\n%s\n%s\nall output\n' "$dir/xml" "$dir/TOLXEDV1.GDT" "$dir/EDV1TOLX.GDT" \
      > "$dir/config.txt"
  fi
  # The report folder in the working folder; the record names it on a share,
  # so that both records state the same path.
  if [ "$1" = report ]; then
    mkdir "$dir/rep"
    printf '%s\n%s\n%s\npause on error\nreport folder = rep\nreport folder in record = %s\n' \
      "$dir/xml" "$dir/TOLXEDV1.GDT" "$dir/EDV1TOLX.GDT" '\\server\Berichte' > "$dir/config.txt"
  fi
}

# Runs program $2 on scenario $1; leaves console, code, result and the list of
# files in $work/$3.*
run_one() {
  local scenario=$1 dir=$work/case out=$work/$3
  lay_out "$scenario"
  local -a args=("$dir/xml" "$dir/TOLXEDV1.GDT" "$dir/EDV1TOLX.GDT")
  [ "$scenario" = level4 ] || [ "$scenario" = report ] && args=("$dir")
  if [ "$3" = windows ]; then
    (cd "$dir" && wine "$2" "${args[@]}" < /dev/null > "$out.console" 2> /dev/null)
  else
    (cd "$dir" && "$2" "${args[@]}" < /dev/null > "$out.console" 2> /dev/null)
  fi
  echo $? > "$out.code"
  cp "$dir/EDV1TOLX.GDT" "$out.result" 2> /dev/null || : > "$out.result"
  rm -f "$out.pdf"
  [ -d "$dir/rep" ] && cp "$dir/rep/"*.pdf "$out.pdf" 2> /dev/null
  (cd "$dir" && find . -type f | sort) > "$out.files"
}

# Console text with the differences that are allowed taken out.
normalized() {
  tr '\\' '/' < "$1" |
    sed -e '/Press any key to continue/d' \
        -e 's/\(from: [0-9]*\.[0-9]*\. [0-9]*, \).*\(\r\)$/\1<clock>\2/'
}

for scenario in sample level4 report no-request no-sections malformed no-xml; do
  run_one "$scenario" "$linux" linux
  run_one "$scenario" "$windows" windows
  problems=()
  cmp -s "$work/linux.result" "$work/windows.result" || problems+=("result files differ")
  cmp -s "$work/linux.code" "$work/windows.code" || problems+=("exit codes differ")
  cmp -s "$work/linux.files" "$work/windows.files" || problems+=("files left differ")
  [ "$(grep -c 'Press any key' "$work/linux.console")" = \
    "$(grep -c 'Press any key' "$work/windows.console")" ] || problems+=("pauses differ")
  cmp -s <(normalized "$work/linux.console") <(normalized "$work/windows.console") ||
    problems+=("consoles differ")
  if [ "$scenario" = report ]; then
    if [ -f "$work/linux.pdf" ] && [ -f "$work/windows.pdf" ]; then
      report_check "$work/windows.pdf"
      report_same_text "$work/linux.pdf" "$work/windows.pdf"
    else
      problems+=("a report is missing")
    fi
  fi
  if [ ${#problems[@]} -eq 0 ]; then
    passed=$((passed + 1))
    echo "ok   $scenario (exit $(cat "$work/linux.code"), result $(wc -c < "$work/linux.result") bytes)"
  else
    failed=$((failed + 1))
    (IFS=';' && echo "FAIL $scenario: ${problems[*]}")
    diff <(normalized "$work/linux.console" | od -c) <(normalized "$work/windows.console" | od -c) | head -20
    diff <(od -c "$work/linux.result") <(od -c "$work/windows.result") | head -10
  fi
done
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
