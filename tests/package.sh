#!/usr/bin/env bash
# Checks a release archive the way an installer first meets it: unpacked into
# a fresh folder (the tarball into a folder of its own, xml2gdt-<version>/,
# and nothing beside it), it holds the program, README.md with the manual docs/ (its
# links resolving there), config.txt, the licence of the font built into the
# program and the folder sample; from that folder
# `xml2gdt --check sample` finds the sample export and says a run would
# convert it, changing nothing; `xml2gdt sample` then writes
# the record the Linux development program writes for the same inputs and
# settings, and takes the export and the request away, so a second run finds
# no export.
#
# The Windows zip's xml2gdt.exe runs under wine, with the prefix the Windows
# build's tests use (WINEPREFIX, default: wineprefix beside the archive).
# Usage: package.sh ARCHIVE DEVELOPMENT_PROGRAM
#   ARCHIVE  xml2gdt-<version>-windows-x64.zip or xml2gdt-<version>-linux-x64.tar.gz
set -uo pipefail
export LC_ALL=C

if [[ $# -ne 2 || ! -f $1 || ! -f $2 ]]; then
  echo "usage: bash $0 ARCHIVE DEVELOPMENT_PROGRAM" >&2
  exit 2
fi
archive=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
development=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d) && work=$(cd "$work" && pwd -P)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

sample_xml=exam-2026-12-15-0941.xml
top=''
case $archive in
  *.zip)
    program=xml2gdt.exe sep=\\ service='' shipped_config=config.txt
    export WINEPREFIX=${WINEPREFIX:-$(dirname "$archive")/wineprefix}
    export WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml='
    runner=(wine) ;;
  *.tar.gz)
    program=xml2gdt sep=/ service=' xml2gdt-watch.service' shipped_config=config-linux.txt
    top=$(basename "$archive")
    top=${top%-linux-x64.tar.gz}/
    runner=() ;;
  *)
    echo "package.sh: $archive is neither a .zip nor a .tar.gz" >&2
    exit 2 ;;
esac

# check NAME PROBLEM...: counts a check as passed when no problem was given.
check() {
  local name=$1
  shift
  if [ $# -eq 0 ]; then
    passed=$((passed + 1))
    echo "ok   $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    printf '  - %s\n' "$@"
  fi
}

# snapshot DIR: every entry below DIR with its type, size and checksum.
snapshot() {
  (cd "$1" && find . -printf '%y %p %s\n' | sort && find . -type f -exec cksum {} + | sort -k 3)
}

# run_unpacked NAME ARGS...: runs the unpacked program from the unpacked
# folder, as `xml2gdt ARGS` from a command prompt in it; console and exit
# code in $work/NAME.console and $work/NAME.code.
run_unpacked() {
  local name=$1
  shift
  (cd "$work/unpacked" && exec ${runner[@]+"${runner[@]}"} "./$program" "$@" \
    < /dev/null > "$work/$name.console" 2> "$work/$name.stderr")
  echo $? > "$work/$name.code"
}

# Console text with what may differ between the two programs taken out: the
# path separator (\134 is the backslash), the pause prompt and the locale's
# clock text.
normalized() {
  tr '\134' / < "$1" |
    sed -e '/Press any key to continue/d' \
        -e 's/\(from: [0-9]*\.[0-9]*\. [0-9]*, \).*\(\r\)$/\1<clock>\2/'
}

# Record lines with the report's path taken out: it names the folder the
# program ran in, and the length of the record with it.
without_report_path() { grep -av '^...\(6305\|8100\)' "$1"; }

# has_line FILE LINE: FILE holds LINE, ended by CR LF.
has_line() { grep -qxF -- "$2"$'\r' "$1"; }

# --- What the archive holds -----------------------------------------------------
# cmake's tar reads both kinds of archive, so no unzip is needed.
problems=()
mkdir "$work/archive"
entries=$(cmake -E tar tf "$archive" | grep -v '/$' | sort)
outside=$(grep -v "^$top" <<<"$entries" | tr '\n' ' ')
[ -z "$outside" ] || problems+=("holds outside ${top:-its top}: $outside")
listing=$(sed "s|^$top||" <<<"$entries" | tr '\n' ' ')
(cd "$work/archive" && cmake -E tar xf "$archive") || problems+=("does not unpack")
mv "$work/archive/$top" "$work/unpacked"
manual=$(cd "$root" && find docs -type f | sort | tr '\n' ' ')
want=$(printf '%s\n' README.md config.txt font-licence.txt $manual sample/TOLXEDV1.GDT \
  sample/config.txt "sample/$sample_xml" $program$service | sort | tr '\n' ' ')
[ "$listing" = "$want" ] || problems+=("holds: $listing")
for file in README.md $manual; do
  cmp -s "$work/unpacked/$file" "$root/$file" || problems+=("$file differs")
done
grep -q 'SIL Open Font License' "$work/unpacked/font-licence.txt" 2>/dev/null ||
  problems+=("font-licence.txt is not the font's licence")
cmp -s "$work/unpacked/config.txt" "$root/examples/$shipped_config" ||
  problems+=("config.txt is not examples/$shipped_config")
cmp -s "$work/unpacked/sample/$sample_xml" "$root/examples/$sample_xml" ||
  problems+=("sample/$sample_xml is not the bundled export")
cmp -s "$work/unpacked/sample/TOLXEDV1.GDT" "$root/examples/TOLXEDV1.GDT" ||
  problems+=("sample/TOLXEDV1.GDT is not the bundled request")
{
  printf 'sample\r\nsample%sTOLXEDV1.GDT\r\nsample%sEDV1TOLX.GDT\r\nall output\r\nreport folder = sample\r\n' \
    "$sep" "$sep"
  printf '%s\r\n' \
    '# pairing, for xml2gdt --watch: request first when the practice software writes the request before the patient is measured,' \
    '# export first when the patient is measured before the practice software writes the request' \
    'pairing = request first'
} > "$work/config.want"
cmp -s "$work/unpacked/sample/config.txt" "$work/config.want" ||
  problems+=("sample/config.txt: $(sed -n 'l 0' "$work/unpacked/sample/config.txt" | tr '\n' ' ')")
check "$(basename "$archive") holds the program, README.md, the manual, config.txt, the font's licence and the sample" \
  ${problems[@]+"${problems[@]}"}

# The manual as it is unpacked: its links lead to files and headings in it.
problems=()
bash "$root/tests/docs_links.sh" "$work/unpacked" > "$work/links" 2>&1 ||
  problems+=("$(cat "$work/links")")
check "the unpacked manual's links resolve" ${problems[@]+"${problems[@]}"}

# --- xml2gdt --check with the config.txt as shipped ---------------------------------
# Beside the program: the paths of README step 3 (absolute Linux ones in the
# tarball), none of them there yet. Nothing else is wrong: no line of
# config.txt is named, no error line; the folders are missing, and with
# `require patient = yes` so a run would not convert.
read -r -a paths < <(sed -n '1,3p' "$work/unpacked/config.txt" | tr -d '\r' | tr '\n' ' ')
snapshot "$work/unpacked" > "$work/before"
run_unpacked shipped --check
problems=()
[ "$(cat "$work/shipped.code")" = 1 ] || problems+=("exit code $(cat "$work/shipped.code"), expected 1")
printf '%s\r\n' \
  'Level: line 4 "pause on error" gives level 2 (pause on error): waits for a key when a run ends early or shows an error line' \
  "XML folder \"${paths[0]}\": missing" \
  "Request file \"${paths[1]}\": missing; a run ends without converting (require patient)" \
  "Result folder \"${paths[2]%"$sep"*}\": missing" \
  'Record type: 6302' \
  'Character set: ibm (code page 437, as a 6302 record without a request)' \
  'Log file: none' \
  'Archive folder: none; converted XML files are deleted' \
  'Report folder: none; no report is made' \
  'Settle time: 1000 ms (--watch only; the default)' \
  'Pairing: request first (--watch only; set in config.txt): the practice software writes the request, then the patient is measured; --watch converts an export written after a valid request for it' \
  'Request valid for: 60 minutes (--watch only; the default)' \
  'Export grace: 10 seconds (--watch with export first only; the default)' \
  'A run would not write a result.' > "$work/shipped.want"
# Started as ./xml2gdt it finds config.txt beside itself: no relative-path note.
cmp -s "$work/shipped.want" "$work/shipped.console" ||
  problems+=("--check shows: $(diff "$work/shipped.want" "$work/shipped.console" | grep '^[<>]' | head -n 6)")
snapshot "$work/unpacked" > "$work/after"
cmp -s "$work/before" "$work/after" || problems+=("files changed")
check "--check with the shipped config.txt: only the folders not yet there, exit 1" \
  ${problems[@]+"${problems[@]}"}

# The same sample and settings for the development program, in its separator.
mkdir "$work/reference"
cp -pR "$work/unpacked/sample" "$work/reference/"
tr '\134' / < "$work/config.want" > "$work/reference/sample/config.txt"

# --- xml2gdt --check sample -------------------------------------------------------
snapshot "$work/unpacked" > "$work/before"
run_unpacked check --check sample
sed -E -i 's/(writable, )[0-9.]+ (bytes?|KiB|MiB|GiB|TiB) free/\1N free/' "$work/check.console"
problems=()
[ "$(cat "$work/check.code")" = 0 ] || problems+=("exit code $(cat "$work/check.code"), expected 0")
for line in \
  "+ Loaded config file \"sample${sep}config.txt\"" \
  "Request file \"sample${sep}TOLXEDV1.GDT\": patient number 4711" \
  "Result folder \"sample\": writable, N free" \
  "A run would convert \"sample${sep}$sample_xml\" and write \"sample${sep}EDV1TOLX.GDT\"."; do
  has_line "$work/check.console" "$line" || problems+=("no line: $line")
done
grep -qF "XML folder \"sample\": readable, 1 *.xml entry, the newest \"sample${sep}$sample_xml\"" \
  "$work/check.console" || problems+=("does not name the sample export")
grep -q '^- ' "$work/check.console" && problems+=("error lines: $(grep '^- ' "$work/check.console")")
snapshot "$work/unpacked" > "$work/after"
cmp -s "$work/before" "$work/after" ||
  problems+=("files changed: $(diff "$work/before" "$work/after" | grep '^[<>]' | head -n 4 | tr '\n' ' ')")
check "--check sample: exit 0, a run would convert the sample export, nothing changed" \
  ${problems[@]+"${problems[@]}"}

# --- xml2gdt sample ----------------------------------------------------------------
run_unpacked run sample
(cd "$work/reference" && "$development" sample < /dev/null > "$work/reference.console" 2>&1)
echo $? > "$work/reference.code"
problems=()
[ "$(cat "$work/run.code")" = 0 ] || problems+=("exit code $(cat "$work/run.code"), expected 0")
[ "$(cat "$work/reference.code")" = 0 ] ||
  problems+=("the development program ended with $(cat "$work/reference.code")")
if [ ! -f "$work/unpacked/sample/EDV1TOLX.GDT" ]; then
  problems+=("no sample/EDV1TOLX.GDT")
elif ! cmp -s <(without_report_path "$work/reference/sample/EDV1TOLX.GDT") \
  <(without_report_path "$work/unpacked/sample/EDV1TOLX.GDT"); then
  problems+=("sample/EDV1TOLX.GDT is not the development program's record:"
    "$(diff <(without_report_path "$work/reference/sample/EDV1TOLX.GDT") \
      <(without_report_path "$work/unpacked/sample/EDV1TOLX.GDT") | head -n 4)")
fi
# The report beside it, one page, referenced by the record with its full path.
report=$(cd "$work/unpacked/sample" && find . -name '4711_*.pdf' -printf '%P')
if [ -z "$report" ]; then
  problems+=("no report sample/4711_<date>_<time>.pdf")
else
  grep -aqF "${report%.pdf}"$'\r' "$work/unpacked/sample/EDV1TOLX.GDT" ||
    problems+=("the result does not reference $report")
  grep -aq "^...6305.*[/\\]unpacked[/\\]sample[/\\]$report"$'\r$' "$work/unpacked/sample/EDV1TOLX.GDT" ||
    problems+=("the result's 6305 line is not the report's full path")
  if command -v pdfinfo > /dev/null; then
    pdfinfo "$work/unpacked/sample/$report" 2>&1 | grep -q '^Pages: *1$' ||
      problems+=("$report is no one-page PDF")
  fi
fi
head -c 11 "$work/unpacked/sample/EDV1TOLX.GDT" 2> /dev/null | grep -qx 01380006302 ||
  problems+=("the result is no 6302 record")
grep -aqF $'01330004711\r' "$work/unpacked/sample/EDV1TOLX.GDT" 2> /dev/null ||
  problems+=("the result does not name the sample's patient 4711")
left=$(cd "$work/unpacked/sample" && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')
# The sample folder is its export folder: it keeps the list of delivered examinations.
[ "$left" = "$report EDV1TOLX.GDT config.txt xml2gdt.delivered " ] || problems+=("sample holds: $left")
has_line "$work/run.console" "+ Written output GDT file \"sample${sep}EDV1TOLX.GDT\"" ||
  problems+=("no line saying the result was written")
[ "$(grep -c 'Press any key to continue' "$work/run.console")" = 1 ] ||
  problems+=("not one pause at the end (all output)")
cmp -s <(normalized "$work/reference.console") <(normalized "$work/run.console") ||
  problems+=("console differs from the development program's:"
    "$(diff <(normalized "$work/reference.console") <(normalized "$work/run.console") | head -n 6)")
check "xml2gdt sample: exit 0, the development program's record and its report, export and request gone" \
  ${problems[@]+"${problems[@]}"}

# --- Again, without unpacking anew --------------------------------------------------
cp "$work/unpacked/sample/EDV1TOLX.GDT" "$work/first.result" 2> /dev/null
run_unpacked again sample
problems=()
[ "$(cat "$work/again.code")" = 255 ] || problems+=("exit code $(cat "$work/again.code"), expected 255")
has_line "$work/again.console" "- Error locating XML file at path \"sample\"" ||
  problems+=("no line saying no export was found")
cmp -s "$work/first.result" "$work/unpacked/sample/EDV1TOLX.GDT" || problems+=("the result changed")
check "xml2gdt sample again: no export left, exit -1, the result stays" \
  ${problems[@]+"${problems[@]}"}

# The Linux program says nothing on standard error; wine may.
if [ ${#runner[@]} -eq 0 ]; then
  problems=()
  for name in check run again; do
    [ -s "$work/$name.stderr" ] && problems+=("$name: $(head -c 200 "$work/$name.stderr")")
  done
  check "nothing on standard error" ${problems[@]+"${problems[@]}"}
fi

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
