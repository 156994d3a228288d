#!/usr/bin/env bash
# End-to-end checks of the examination report (`report folder = <folder>`):
# the PDF of the bundled sample as qpdf, pdfinfo and pdftotext read it (the
# patient's names from a request in each GDT character set, every value of
# each table, both languages, the document's title); every report's fonts
# and PDF/A-1b parts (report_archival); a name with an omega from code page
# 437 and a model beyond Latin-1 read back; the four lines that reference it in both
# records, in their place, with true lengths; its name and the path the
# record states; a run without the setting; a report folder that is missing
# or cannot be written; a path the record's character set cannot hold; a
# hand-off undone with its report; --watch.
#
# Under a runner (the Windows program under wine) the cases that need a
# second user or strace on the program are skipped; XML2GDT_NO_TRACER=1
# leaves out the one that needs strace (a sanitizer's leak check cannot run
# under a tracer).
#
# Usage: bash tests/report.sh PROGRAM
# shellcheck source=tests/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"
# shellcheck source=tests/report_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/report_lib.sh"

# ---------------------------------------------------------------- helpers

# A zone one hour east of UTC in winter, two in summer.
CET='CET-1CEST,M3.5.0,M10.5.0/3'
# The sample was exported at 09:41:12 in winter in the zone CET.
SAMPLE_STAMP='2026-12-15 08:41:12 UTC'
SAMPLE_XML=exam-2026-12-15-0941.xml
# The version without the commit: what the footer states.
VERSION=$(${RUNNER[@]+"${RUNNER[@]}"} "$PROG" --version </dev/null 2>/dev/null | tr -d '\r' | cut -d " " -f 1-2)

# The patient's names, with every umlaut the German character sets share.
LAST='Weißmüller-Jäger' FIRST='Jörg Ümit-Änne Öz'

# in_set SET TEXT: TEXT (UTF-8) in the character set SET; the 7-bit set has
# no '\': a path written in it has '/' for each.
in_set() {
  local text=$2
  [[ $(iconv_name "$1") == DIN_66003 ]] && text=${text//\\//}
  printf '%s' "$text" | iconv -f UTF-8 -t "$(iconv_name "$1")"
}
# request SET NUMBER: a request in SET (a 9206 digit, or "none" for code
# page 437 without 9206) for the patient NUMBER ("-": no patient number)
# with the names LAST and FIRST, born 12.08.1964; into $W/request.
request() {
  local head='' args=()
  if [[ $1 != none ]]; then
    lines 9206 "$1"
    head=$REPLY
  fi
  [[ $2 == - ]] || args=(3000 "$(in_set "$1" "$2")")
  lines ${args[@]+"${args[@]}"} 3101 "$(in_set "$1" "$LAST")" 3102 "$(in_set "$1" "$FIRST")" 3103 12081964
  printf '%s%s' "$head" "$REPLY" >"$W/request"
}
# sample_inputs: the sample export, as exported at SAMPLE_STAMP, and the
# request $W/request in $W/run/in.
sample_inputs() {
  rm -rf "$W/run/in"
  mkdir "$W/run/in"
  cp "$EXAMPLES/$SAMPLE_XML" "$W/run/in/"
  touch -d "$SAMPLE_STAMP" "$W/run/in/$SAMPLE_XML"
  cp "$W/request" "$W/run/in/TOLXEDV1.GDT"
}
# small_inputs: an export of model M1 without measurements at STAMP, and
# the request $W/request, in $W/run/in.
small_inputs() {
  put_xml "$W/run/in/exam.xml" "$(xml_doc "$(common M1)")"
  cp "$W/request" "$W/run/in/TOLXEDV1.GDT"
}
# report_config WORD SETTING...: config.txt in $W/run/conf for in/ and the
# result out.gdt, with the level WORD and the settings after line 4.
report_config() { put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "$@"; }
# absolute FOLDER: how the program makes the relative FOLDER of $W/run
# absolute (in DOS form under wine).
absolute() { where_run "$W/run/$1"; }

# the_report DIR: REPORT is the only entry of DIR, a PDF report; fails when
# DIR holds anything else (a temporary file, a second report).
the_report() {
  local entries
  entries=$(find "$1" -mindepth 1 -maxdepth 1 -printf '%f\n')
  REPORT=$1/$entries
  [[ $entries =~ ^[^$'\n']+\.pdf$ ]] || fail "entries of ${1#"$W/"}: [${entries//$'\n'/ }], expected one report"
}
# no_pdf_anywhere: no PDF under $W.
no_pdf_anywhere() {
  local pdfs
  pdfs=$(cd "$W" && find . -name '*.pdf')
  [[ -z $pdfs ]] || fail "a PDF was written: ${pdfs//$'\n'/ }"
}

# expect_reference RECORD WITHOUT TYPE ID DESCRIPTION PATH: RECORD is
# WITHOUT (the record the same run writes without a report) with the lines
# 6302 ID, 6303 PDF, 6304 DESCRIPTION and 6305 PATH (in the record's
# character set) after its 8402 line (record TYPE 6302; before the first
# 6228 line) or its 6201 line (6310; after 6200 and 8402, before the first
# 8410 line), its 8100 line stating its new length; and a record the strict
# readers take.
expect_reference() {
  local record=$1 without=$2 anchor=8402 before after expected
  [[ $3 == 6310 ]] && anchor=6201
  grep -qa "^...$anchor" "$without" || fail "${without#"$W/"} has no $anchor line"
  before=$(sed -n "1,/^...$anchor/p" "$without"; printf x)
  after=$(sed "1,/^...$anchor/d" "$without"; printf x)
  lines 6302 "$4" 6303 PDF 6304 "$5" 6305 "$6"
  expected=${before%x}$REPLY${after%x}
  printf -v expected '%s%05d%s' "${expected:0:20}" ${#expected} "${expected:25}"
  printf '%s' "$expected" >"$W/expected"
  same_bytes "result file ${record#"$W/"}" "$W/expected" "$record"
  if [[ $3 == 6310 ]]; then check_6310 "$record"; else check_gdt "$record"; fi
}
# expect_lines FILE FIELD CONTENT...: each pair is a whole line of FILE, once.
expect_lines() {
  local file=$1 want count
  shift
  while (($# >= 2)); do
    printf -v want '%03d%s%s\r' $((${#2} + 9)) "$1" "$2"
    count=$(grep -caxF -- "$want" "$file")
    [[ $count == 1 ]] || fail "${file#"$W/"} holds the line $(printf '%s' "$want" | sed -n 'l 0') $count times"
    shift 2
  done
}
# content_of FILE FIELD: the content of the first FIELD line of FILE.
content_of() { grep -a "^...$2" "$1" | head -n 1 | cut -c8- | tr -d '\r'; }

# The report's words in each language: the title; the titles of the
# sections REF, KM and TM and the labels of their rows; the footer's words;
# WORDS: the header's labels with their values, the tables' heads, the
# values outside the tables with their labels.
words_of() {
  if [[ $1 == en ]]; then
    TITLE='Examination report' REF=Refraction KM=Keratometry TM='Tonometry and pachymetry'
    AVERAGE=Average CYLINDER=Cylinder READING=Reading MADE='Report made on' PAGE='Page 1 of 1'
    FORMULA='corrected (formula 1)' NOT_MEASURED='not measured'
    WORDS=("Name $LAST" "First name $FIRST" 'Date of birth 12.08.1964' 'Patient number 4711'
      'Examination 15.12.2026 09:41:12' 'Maker Example Optics' 'Device XR-3 Combi'
      'Serial number 100234' 'Software version 2.04'
      'Right eye (OD)' 'Left eye (OS)' Sphere Cylinder Axis 'equivalent' Radius Power
      IOP 'IOP corrected' Pachymetry
      'PD far 62.0 mm' 'PD near 59.5 mm' 'Vertex distance 12.00 mm'
      'Cylinder notation minus cylinder (-)' 'Refractive index 1.3375')
  else
    TITLE=Untersuchungsbericht REF=Refraktion KM=Keratometrie TM='Tonometrie und Pachymetrie'
    AVERAGE=Mittelwert CYLINDER=Zylinder READING=Messung MADE='Bericht erstellt am'
    PAGE='Seite 1 von 1' FORMULA='korrigiert (Formel 1)' NOT_MEASURED='nicht gemessen'
    WORDS=("Name $LAST" "Vorname $FIRST" 'Geburtsdatum 12.08.1964' 'Patientennummer 4711'
      'Untersuchung 15.12.2026 09:41:12' 'Hersteller Example Optics' 'Gerät XR-3 Combi'
      'Seriennummer 100234' 'Softwareversion 2.04'
      'Rechtes Auge (OD)' 'Linkes Auge (OS)' Sphäre Zylinder Achse 'Äquivalent' Radius Brechkraft
      IOD 'IOD korrigiert' Pachymetrie
      'PD fern 62.0 mm' 'PD nah 59.5 mm' 'Hornhautscheitelabstand 12.00 mm'
      'Zylinderschreibweise Minuszylinder (-)' 'Brechungsindex 1.3375')
  fi
}

# expect_sample_report PDF LANGUAGE: the report of the sample export for the
# patient of request(), made today (the zone CET), as a reader sees it.
expect_sample_report() {
  local pdf=$1 rows footer made created title
  report_check "$pdf" 1
  words_of "$2"
  [[ $(report_text "$pdf" | head -n 1) == "$TITLE" ]] || fail "title: $(report_text "$pdf" | head -n 1)"
  # The document's title names the examination.
  title=$(pdfinfo "$pdf" | sed -n 's/^Title: *//p')
  [[ $title == "$TITLE 15.12.2026 09:41" ]] || fail "document title: [$title]"
  report_has_words "$pdf" "${WORDS[@]}"
  # The footer: the export's name, the program's name and version, the
  # date and time the report was made (the run was a moment ago), the page.
  footer=$(report_text "$pdf" | tr -s ' ' | grep -F "Export: $SAMPLE_XML")
  if [[ $footer =~ " $VERSION ".*"$MADE "([0-9]{2}\.[0-9]{2}\.[0-9]{4})\ [0-9]{2}:[0-9]{2}:[0-9]{2}.*"$PAGE" ]]; then
    made=${BASH_REMATCH[1]}
    [[ $made == "$(TZ=$CET date +%d.%m.%Y)" || $made == "$(TZ=$CET date -d '-5 minutes' +%d.%m.%Y)" ]] ||
      fail "made on $made, not today"
  else
    fail "footer: [$footer]"
  fi
  # The document's creation date is the instant it was made: read in UTC,
  # it is within five minutes of now.
  created=$(TZ=UTC pdfinfo "$pdf" | sed -n 's/^CreationDate: *//p')
  created=$(TZ=UTC date -d "$created" +%s 2>/dev/null) || fail "creation date: [$created]"
  ((created <= $(date +%s) && created > $(date +%s) - 300)) ||
    fail "created at $(date -u -d "@$created"), not now: $(TZ=UTC pdfinfo "$pdf" | grep CreationDate)"
  report_has "$pdf" '(°)'
  # Every reading with the device's number, then the median; "–" where the
  # export has no value.
  rows=$(report_rows "$pdf" "$REF" | tr '\n' '/')
  [[ $rows == "$READING 1|-1.25|-0.50|92|-1.50|-1.00|-0.25|85|-1.13/$READING 2|-1.50|-0.50|88|-1.75|-0.75|-0.25|83|-0.88/$READING 3|-1.25|-0.75|90|-1.63|–|–|–|–/Median|-1.25|-0.50|90|-1.50|-1.00|-0.25|85|-1.13/" ]] ||
    fail "$REF rows: [$rows]"
  rows=$(report_rows "$pdf" "$KM" | tr '\n' '/')
  [[ $rows == "$READING 1 Radius 1|7.81|43.25|179|7.85|43.00|5/Radius 2|7.65|44.00|89|7.70|43.75|95/$AVERAGE|7.73|43.75||7.78|43.50|/$CYLINDER||-0.75|179||-0.75|5/$READING 2 Radius 1|7.80|43.25|180|7.86|43.00|7/Radius 2|7.64|44.25|90|7.71|43.75|97/$AVERAGE|7.72|43.75||7.79|43.25|/$CYLINDER||-1.00|180||-0.75|7/Median Radius 1|7.80|43.25|180|7.85|43.00|5/Radius 2|7.65|44.00|90|7.70|43.75|95/$AVERAGE|7.72|43.75||7.78|43.50|/$CYLINDER||-0.75|180||-0.75|5/" ]] ||
    fail "$KM rows: [$rows]"
  # Pressure, corrected pressure and thickness share a row by the device's
  # numbers; the average is the device's, the formula's values stand apart.
  rows=$(report_rows "$pdf" "$TM" | tr '\n' '/')
  [[ $rows == "$READING 1|14|15.5|0.551|17|17.0|0.560/$READING 2|15|16.0|0.553|18|–|0.561/$READING 3|16|–|–|–|–|–/$AVERAGE|15|||17||/$FORMULA||15.8|0.552||17.0|0.560/" ]] ||
    fail "$TM rows: [$rows]"
}

# ---------------------------------------------------------------- cases

# The sample export with a request in each GDT character set, in each
# record type and language: first without the setting (today's record, no
# PDF anywhere), then with it: the same console, the record with the four
# lines, and the report as a reader sees it.
case_sample_report() {
  local what set type language extra
  while IFS='|' read -r what set type language; do
    begin "the sample's report: request in $what, record $type, report language $language"
    request "$set" 4711
    sample_inputs
    report_config "pause on error" "record type = $type"
    TZ=$CET run conf
    expect_rc 0
    no_pdf_anywhere
    cp "$W/run/out.gdt" "$W/without.gdt"
    cp "$W/stdout" "$W/without.out"
    rm "$W/run/out.gdt"
    sample_inputs
    mkdir "$W/run/rep"
    extra=()
    [[ $language == unset ]] || extra=("report language = $language")
    report_config "pause on error" "record type = $type" "report folder = rep" ${extra[@]+"${extra[@]}"}
    TZ=$CET run conf
    expect_rc 0
    same_bytes "console" "$W/without.out" "$W/stdout"
    expect_files "$W/run/in"
    the_report "$W/run/rep"
    [[ ${REPORT##*/} == 4711_20261215_094112.pdf ]] || fail "report named ${REPORT##*/}"
    local description=Untersuchungsbericht
    [[ $language == en ]] && description='Examination report'
    expect_reference "$W/run/out.gdt" "$W/without.gdt" "$type" 4711_20261215_094112 "$description" \
      "$(in_set "$set" "$(absolute rep)${SEP}4711_20261215_094112.pdf")"
    expect_sample_report "$REPORT" "${language/unset/de}"
    end
  done <<'EOF'
DIN 66003 (9206 = 1)|1|6302|unset
code page 437 (9206 = 2)|2|6310|de
windows-1252 (9206 = 3)|3|6302|en
code page 437 without 9206|none|6310|en
EOF
}

# Text beyond windows-1252 prints as written and reads back as it is
# shown: a name with an omega from a code page 437 request, a device model in
# Greek and Polish; a character the report's fonts lack shows as '?'.
case_unicode() {
  local LAST='Ωmega-Müller' FIRST='Zoë'
  begin "a name with Ω from code page 437, a model beyond Latin-1: printed as written"
  request 2 4711
  put_xml "$W/run/in/exam.xml" "$(xml_doc "$(common 'XR-3 Ελληνικά Łódź Ж')")"
  cp "$W/request" "$W/run/in/TOLXEDV1.GDT"
  mkdir "$W/run/rep"
  report_config "no output" "report folder = rep"
  TZ=UTC0 run conf
  expect_rc 0
  the_report "$W/run/rep"
  report_check "$REPORT"
  report_has_words "$REPORT" "Name Ωmega-Müller" "Vorname Zoë" "Gerät XR-3 Ελληνικά Łódź ?"
  end
}

# Settings of the report without a report folder: nothing changes.
case_unset() {
  begin "no report folder, the other report settings set: today's record byte for byte, no PDF"
  cp "$EXAMPLES/TOLXEDV1.GDT" "$W/request"
  sample_inputs
  report_config "no output" "record type = 6310" 'report folder in record = \\server\Berichte' \
    "report language = en"
  TZ=$CET run conf
  expect_rc 0
  same_bytes "result file" "$EXAMPLES/EDV1TOLX-6310.GDT" "$W/run/out.gdt" && check_6310 "$W/run/out.gdt"
  expect_files "$W/run" conf in out.gdt
  expect_files "$W/run/in"
  no_pdf_anywhere
  end
}

# The path the record states (6305): the report folder made absolute, or
# `report folder in record`; joined by '\' after a drive or a folder with
# a '\' in it, else by '/', by nothing after a separator; in the record's
# character set, the 7-bit set writing '/' for '\'. The expected folder
# part is UTF-8, @ABS@ the report folder made absolute and joined.
case_path_in_record() {
  local what type set request_set folder in_record want name=4711_20210305_140533.pdf
  while IFS='|' read -r what type set request_set folder in_record want; do
    begin "6305 path: $what"
    request "$request_set" 4711
    small_inputs
    mkdir "$W/run/rep"
    local extra=("record type = $type" "report folder = $folder")
    [[ $set == - ]] || extra+=("character set = $set")
    [[ $in_record == - ]] || extra+=("report folder in record = $in_record")
    report_config "no output" "${extra[@]}"
    TZ=UTC0 run conf
    expect_rc 0
    the_report "$W/run/rep"
    [[ ${REPORT##*/} == "$name" ]] || fail "report named ${REPORT##*/}"
    want=${want/@ABS@/$(absolute rep)$SEP}
    [[ $set == - ]] && set=$request_set
    expect_lines "$W/run/out.gdt" 6302 "${name%.pdf}" 6303 PDF 6304 Untersuchungsbericht \
      6305 "$(in_set "$set" "$want$name")"
    if [[ $type == 6310 ]]; then check_6310 "$W/run/out.gdt"; else check_gdt "$W/run/out.gdt"; fi
    end
  done <<'EOF'
a relative report folder, made absolute|6302|-|none|rep|-|@ABS@
a report folder ending in a separator: none added|6302|-|none|rep/|-|@ABS@
a 7-bit record writes '/' for every '\'|6302|-|1|rep|-|@ABS@
report folder in record: a share|6310|-|2|rep|\\server\Berichte|\\server\Berichte\
report folder in record ending in '\'|6310|ansi|2|rep|\\server\Berichte\|\\server\Berichte\
report folder in record without '\': joined by '/'|6302|-|3|rep|/mnt/berichte|/mnt/berichte/
report folder in record ending in '/'|6310|-|3|rep|/mnt/berichte/|/mnt/berichte/
report folder in record with a drive: joined by '\'|6310|-|2|rep|D:/Befunde|D:/Befunde\
report folder in record quoted, umlaut and blank: windows-1252|6310|ansi|2|rep|"\\server\Befunde Ärzte"|\\server\Befunde Ärzte\
the same in code page 437|6310|ibm|3|rep|\\server\Befunde Ärzte|\\server\Befunde Ärzte\
the same in a 7-bit record: '/' for '\'|6310|7-bit|2|rep|\\server\Befunde Ärzte|\\server\Befunde Ärzte\
EOF
}

# The report's name: the patient number (in the request's character set)
# with each character but ASCII letters, digits and '-' made '_', the
# examination's local date and time; "unknown" without a patient number.
# The 6310 record states the same date and time, the report the number.
case_names() {
  local what set number zone stamp want date time
  while IFS='|' read -r what set number zone stamp want; do
    begin "report name: $what"
    request "$set" "$number"
    small_inputs
    touch -d "$stamp" "$W/run/in/exam.xml"
    mkdir "$W/run/rep"
    report_config "no output" "record type = 6310" "report folder = rep"
    TZ=$zone run conf
    expect_rc 0
    the_report "$W/run/rep"
    [[ ${REPORT##*/} == "$want" ]] || fail "report named ${REPORT##*/}, expected $want"
    date=${want%_*} date=${date##*_} time=${want##*_} time=${time%.pdf}
    expect_lines "$W/run/out.gdt" 6200 "${date:6:2}${date:4:2}${date:0:4}" 6201 "$time" \
      6302 "${want%.pdf}" 6305 "$(in_set "$set" "$(absolute rep)$SEP$want")"
    check_6310 "$W/run/out.gdt"
    if [[ $number == - ]]; then
      # The names of a request without a patient number, as in the record.
      report_has_words "$REPORT" "Name $LAST"
    else
      report_has_words "$REPORT" "Patientennummer $number"
    fi
    report_has_words "$REPORT" "Untersuchung ${date:6:2}.${date:4:2}.${date:0:4} ${time:0:2}:${time:2:2}:${time:4:2}"
    end
  done <<EOF
the examination time in UTC|none|4711|UTC0|2021-12-31 23:05:00 UTC|4711_20211231_230500.pdf
the same export in CET: the next day's local date|none|4711|$CET|2021-12-31 23:05:00 UTC|4711_20220101_000500.pdf
summer time|none|4711|$CET|2021-07-31 23:30:59.9 UTC|4711_20210801_013059.pdf
umlaut, slash and blank in the number, code page 437|none|Mü/ller 7|UTC0|$STAMP|M__ller_7_20210305_140533.pdf
umlaut and underscore in the number, 7-bit|1|Ä-12_b|UTC0|$STAMP|_-12_b_20210305_140533.pdf
umlaut, slash and sharp s, windows-1252|3|Jörg/ß|UTC0|$STAMP|J_rg___20210305_140533.pdf
no patient number|2|-|UTC0|$STAMP|unknown_20210305_140533.pdf
EOF
  # Without a request the report says so where the names would stand.
  begin "report name: no request at all"
  request none 4711
  small_inputs
  rm "$W/run/in/TOLXEDV1.GDT"
  mkdir "$W/run/rep"
  report_config "no output" "report folder = rep"
  TZ=UTC0 run conf
  expect_rc 0
  the_report "$W/run/rep"
  [[ ${REPORT##*/} == unknown_20210305_140533.pdf ]] || fail "report named ${REPORT##*/}"
  expect_lines "$W/run/out.gdt" 6302 unknown_20210305_140533 \
    6305 "$(absolute rep)${SEP}unknown_20210305_140533.pdf"
  report_has_words "$REPORT" "Patient kein Patient"
  end
}

# inputs: each file of $W/run/in with its inode, size, last-write time and
# bytes.
inputs() { (cd "$W/run/in" && find . -type f -printf '%p %i %s %T@\n' -exec md5sum {} + | sort); }
# reports_but NAME: each file of $W/run/rep but NAME with its inode, size,
# last-write time and bytes.
reports_but() {
  (cd "$W/run/rep" && find . -type f ! -name "$1" -printf '%p %i %s %T@\n' -exec md5sum {} + | sort)
}

# A name taken twice: the report gets "_3"; the two there stay as they are.
case_name_taken() {
  local before name=4711_20210305_140533
  begin "report name taken twice: the new one is _3, the others untouched"
  request none 4711
  small_inputs
  mkdir "$W/run/rep"
  printf 'an earlier report' >"$W/run/rep/$name.pdf"
  printf 'another earlier report' >"$W/run/rep/${name}_2.pdf"
  touch -d '2021-03-05 15:00:00 UTC' "$W/run/rep/$name.pdf" "$W/run/rep/${name}_2.pdf"
  before=$(reports_but "${name}_3.pdf")
  report_config "no output" "report folder = rep"
  TZ=UTC0 run conf
  expect_rc 0
  expect_files "$W/run/rep" "$name.pdf" "${name}_2.pdf" "${name}_3.pdf"
  [[ $(reports_but "${name}_3.pdf") == "$before" ]] || fail "the reports already there changed"
  report_check "$W/run/rep/${name}_3.pdf"
  expect_lines "$W/run/out.gdt" 6302 "${name}_3" 6305 "$(absolute rep)$SEP${name}_3.pdf"
  check_gdt "$W/run/out.gdt"
  end
}

# A report folder that is not there ends the run before anything is
# touched, with the early end's pause (level 1 pauses for nothing else).
case_folder_missing() {
  local what folder before
  while IFS='|' read -r what folder; do
    begin "report folder $what: an early end, nothing touched"
    request none 4711
    small_inputs
    printf 'no folder' >"$W/run/a-file"
    # The run log, outside the files that must stay, gains its line.
    report_config "pause on fatal error" "report folder = $folder" "log file = ../run.log"
    before=$(snapshot)
    run conf
    expect_rc 255
    add '- Error report folder not found "%s"\r\n%s' "$folder" "$PAUSE"
    expect_stdout "$EXP"
    expect_unchanged "$before"
    [[ $(cut -f3 "$W/run.log") == "Error report folder not found \"$folder\"" ]] ||
      fail "log outcome: $(cut -f3 "$W/run.log")"
    end
  done <<'EOF'
missing|nowhere
a file|a-file
EOF
}

# A report that cannot be written: the run ends with its error, nothing
# handed over, no temporary file left in the report folder.
case_report_not_written() {
  local how before
  for how in "not writable for the run's user" "on a full disk"; do
    begin "report folder $how: - Error writing report file, nothing handed over"
    request none 4711
    small_inputs
    local as=()
    if [[ $how == not* ]]; then
      if ((${#RUNNER[@]})); then
        skip "report folder $how" "not under a runner"
        continue
      elif [[ $(id -u) != 0 ]] || ! command -v setpriv >/dev/null; then
        skip "report folder $how" "needs root and setpriv to run as another user"
        continue
      fi
      # The user owns every folder but the report folder, root's.
      chmod 755 "$ROOT" "$W"
      mkdir "$W/run/rep"
      chown -R 65534:65534 "$W/run/in" "$W/run"
      chown 0:0 "$W/run/rep"
      as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    elif ! full_disk "$W/run/rep"; then
      skip "report folder $how" "cannot mount a file system here"
      continue
    fi
    report_config "pause on error" "report folder = rep"
    before=$(inputs)
    TZ=UTC0 run_in "$W/run" ${as[@]+"${as[@]}"} "$PROG" conf
    expect_rc 255
    add 'Detected model "M1"\r\n- Error writing report file "rep%s4711_20210305_140533.pdf"\r\n%s' \
      "$SEP" "$PAUSE"
    expect_stdout "$EXP"
    [[ $(inputs) == "$before" ]] ||
      fail "the inputs changed"
    expect_files "$W/run" conf in rep
    if [[ $how == not* ]]; then expect_files "$W/run/rep"; else expect_files "$W/run/rep" filler; fi
    end
  done
}

# A path that the record's character set cannot hold ends the run before
# anything is touched. The console names the path in UTF-8, as config.txt
# has it.
case_path_outside_set() {
  local what type set request_set folder in_record shown before
  while IFS='|' read -r what type set request_set folder in_record shown; do
    begin "6305 path outside the record's character set: $what"
    request "$request_set" 4711
    small_inputs
    mkdir "$W/run/$folder"
    local extra=("record type = $type" "report folder = $folder")
    [[ $set == - ]] || extra+=("character set = $set")
    [[ $in_record == - ]] || extra+=("report folder in record = $in_record")
    report_config "pause on error" "${extra[@]}"
    before=$(snapshot)
    # wine names the files of Linux through the locale's character set.
    LC_ALL=C.UTF-8 TZ=UTC0 run conf
    expect_rc 255
    shown=${shown/@ABS@/$(absolute "$folder")$SEP}
    add "- Error report path cannot be written in the record's character set \"%s4711_20210305_140533.pdf\"\\r\\n%s" \
      "$shown" "$PAUSE"
    expect_stdout "$EXP"
    expect_unchanged "$before"
    end
  done <<'EOF'
é in a 7-bit record|6310|7-bit|2|rep|C:\Befunde\é|C:\Befunde\é\
€ in code page 437, the request's set in a 6302 record|6302|-|none|rep|\\server\€|\\server\€\
ő in windows-1252|6310|ansi|2|rep|\\server\Befunde\ő|\\server\Befunde\ő\
the report folder itself: é in a 7-bit request's 6302 record|6302|-|1|rép|-|@ABS@
EOF
}

# A hand-off that is undone after its report was in place removes the
# report: the archive folder on a full disk, and (Linux, strace) a request
# rewritten while the run held back its taking.
case_undone_handoff() {
  local before
  begin "archive folder on a full disk: nothing handed over, no report left"
  if full_disk "$W/run/arch"; then
    request none 4711
    small_inputs
    mkdir "$W/run/rep"
    report_config "pause on error" "archive folder = arch" "report folder = rep"
    before=$(inputs)
    run conf
    expect_rc 255
    add 'Detected model "M1"\r\n- Error archiving input XML file "arch%sexam.xml"\r\n%s' "$SEP" "$PAUSE"
    expect_stdout "$EXP"
    [[ $(inputs) == "$before" ]] ||
      fail "the inputs changed"
    expect_files "$W/run" conf in rep arch
    expect_files "$W/run/rep"
    expect_files "$W/run/arch" filler
    end
  else
    skip "archive folder on a full disk" "cannot mount a file system here"
  fi

  if ((${#RUNNER[@]})) || [[ ${XML2GDT_NO_TRACER:-} == 1 ]] || ! command -v strace >/dev/null; then
    skip "a request rewritten after the report was placed" "needs strace on the program itself"
    return
  fi
  begin "a request rewritten after the report was placed: nothing handed over, no report left"
  request none 4711
  small_inputs
  mkdir "$W/run/rep"
  report_config "pause on error" "report folder = rep"
  # The renames without replacing: the report's, then the request's, held
  # back 1 s, while the practice system writes a new request.
  (cd "$W/run" && TZ=UTC0 exec strace -f -qq -o /dev/null -e inject=renameat2:delay_enter=1000000:when=2 \
    "$PROG" conf </dev/null >"$W/stdout" 2>/dev/null) &
  local converting=$!
  local i
  for ((i = 0; i < 500; i++)); do
    [[ -e $W/run/rep/4711_20210305_140533.pdf ]] && break
    sleep 0.01
  done
  [[ -e $W/run/rep/4711_20210305_140533.pdf ]] || fail "the report was not placed before the request was taken"
  printf '01380006302\r\n01330004712\r\n0123101Roe\r\n' >"$W/run/in/TOLXEDV1.GDT"
  wait "$converting"
  RC=$?
  expect_rc 255
  add 'Detected model "M1"\r\n- Error input GDT file changed during the run "in/TOLXEDV1.GDT"\r\n%s' "$PAUSE"
  expect_stdout "$EXP"
  expect_files "$W/run" conf in rep
  expect_files "$W/run/in" exam.xml TOLXEDV1.GDT
  [[ $(content_of "$W/run/in/TOLXEDV1.GDT" 3000) == 4712 ]] || fail "the new request is not back"
  expect_files "$W/run/rep"
  end
}

# --watch writes a report per conversion: two examinations in a row, each
# result referencing its own report.
case_watch() {
  local stop=TERM number id i
  ((${#RUNNER[@]})) && stop=INT  # wine hands SIGINT on as Ctrl+C
  begin "--watch: two examinations in a row, two reports, each referenced by its own result"
  mkdir -p "$W/run/in" "$W/run/rep"
  report_config "pause on error" "settle time = 300" "report folder = rep" "pairing = request first"
  (cd "$W/run" && exec perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or exit 127' \
    ${RUNNER[@]+"${RUNNER[@]}"} "$PROG" --watch conf </dev/null >"$W/watch.out" 2>/dev/null) &
  local watcher=$!
  for ((i = 0; i < 400; i++)); do
    grep -q '^Watching ' "$W/watch.out" && break
    sleep 0.05
  done
  grep -q '^Watching ' "$W/watch.out" || fail "the watcher did not start: $(head -c 300 "$W/watch.out")"
  for number in 4711 4712; do
    printf '01380006302\r\n0133000%s\r\n0123101Doe\r\n' "$number" >"$W/run/in/TOLXEDV1.GDT"
    sleep 0.5
    put_xml "$W/run/in/exam$number.xml" "$(xml_doc "$(common "M$number")")" now
    for ((i = 0; i < 200; i++)); do
      grep -qaF "0133000$number" "$W/run/out.gdt" 2>/dev/null && break
      sleep 0.05
    done
    cp "$W/run/out.gdt" "$W/result$number" 2>/dev/null || fail "no result for $number"
    id=$(content_of "$W/result$number" 6302)
    [[ $id =~ ^${number}_[0-9]{8}_[0-9]{6}$ ]] || fail "result for $number: 6302 '$id'"
    [[ $(content_of "$W/result$number" 6305) == "$(absolute rep)$SEP$id.pdf" ]] ||
      fail "result for $number: 6305 '$(content_of "$W/result$number" 6305)'"
    check_gdt "$W/result$number"
    if [[ -f $W/run/rep/$id.pdf ]]; then
      report_check "$W/run/rep/$id.pdf"
      report_has_words "$W/run/rep/$id.pdf" "Patientennummer $number" "Gerät M$number"
    else
      fail "no report $id.pdf"
    fi
    for ((i = 0; i < 200; i++)); do
      [[ -e $W/run/in/TOLXEDV1.GDT ]] || break
      sleep 0.05
    done
  done
  kill -s "$stop" "$watcher" 2>/dev/null
  wait "$watcher"
  RC=$?
  expect_rc 0
  grep -qa '^- ' "$W/watch.out" && fail "an error line: $(grep -a '^- ' "$W/watch.out" | head -n 1)"
  expect_files "$W/run/rep" "$(content_of "$W/result4711" 6302).pdf" "$(content_of "$W/result4712" 6302).pdf"
  end
}

# A report that holds what the tests of its rows need: readings numbered
# out of order, lists of unequal length and a list the device does not
# number, a formula's values, powers greater than zero written without
# "+", values left out, an eye without any value. The rows as a reader sees
# them; the console and the 6310 record keep the device's texts.
case_reading_rows() {
  local rows list
  begin "report rows: the device's numbers, lists apart, the formula, + and –, not measured"
  request none 4711
  mkdir -p "$W/run/in" "$W/run/rep"
  list='<nsREF:List No="2"><nsREF:Sphere unit="D">2.75</nsREF:Sphere><nsREF:Cylinder unit="D">0.50</nsREF:Cylinder><nsREF:Axis unit="deg">5</nsREF:Axis><nsREF:SE unit="D">3.00</nsREF:SE></nsREF:List>'
  list+='<nsREF:List No="1"><nsREF:Sphere unit="D">+2.50</nsREF:Sphere><nsREF:Cylinder unit="D">0.00</nsREF:Cylinder><nsREF:Axis unit="deg">7</nsREF:Axis></nsREF:List>'
  put_xml "$W/run/in/exam.xml" "$(xml_doc "$(common M1)<nsREF:Measure><nsREF:REF><nsREF:R>$list</nsREF:R><nsREF:L><nsREF:Median><nsREF:Sphere unit=\"D\">1.25</nsREF:Sphere><nsREF:Cylinder unit=\"D\">-0.25</nsREF:Cylinder><nsREF:Axis unit=\"deg\">90</nsREF:Axis></nsREF:Median></nsREF:L></nsREF:REF></nsREF:Measure><nsKM:Measure><nsKM:KM><nsKM:L><nsKM:Median><nsKM:R1><nsKM:Radius unit=\"mm\">7.80</nsKM:Radius></nsKM:R1><nsKM:Cylinder><nsKM:Power unit=\"D\">0.75</nsKM:Power><nsKM:Axis unit=\"deg\">90</nsKM:Axis></nsKM:Cylinder></nsKM:Median></nsKM:L></nsKM:KM></nsKM:Measure><nsTM:Measure><nsTM:TM><nsTM:R><nsTM:List No=\"3\"><nsTM:IOP_mmHg unit=\"mmHg\">16</nsTM:IOP_mmHg></nsTM:List><nsTM:List No=\"1\"><nsTM:IOP_mmHg unit=\"mmHg\">14</nsTM:IOP_mmHg></nsTM:List><nsTM:Average><nsTM:IOP_mmHg unit=\"mmHg\">15</nsTM:IOP_mmHg></nsTM:Average></nsTM:R></nsTM:TM><CCT><R><List No=\"1\"><CCT_mm unit=\"mm\">0.551</CCT_mm></List></R><L><List><CCT_mm unit=\"mm\">0.560</CCT_mm></List><List><CCT_mm unit=\"mm\">0.561</CCT_mm></List></L></CCT><nsTM:CorrectedIOP><nsTM:Formula1><nsTM:R><nsTM:Corrected><nsTM:IOP_mmHg unit=\"mmHg\">15.8</nsTM:IOP_mmHg></nsTM:Corrected><nsTM:CCT unit=\"mm\">0.552</nsTM:CCT></nsTM:R></nsTM:Formula1></nsTM:CorrectedIOP></nsTM:Measure>")"
  cp "$W/request" "$W/run/in/TOLXEDV1.GDT"
  report_config "no output" "record type = 6310" "report folder = rep"
  TZ=UTC0 run conf
  expect_rc 0
  the_report "$W/run/rep"
  report_check "$REPORT"
  rows=$(report_rows "$REPORT" Refraktion | tr '\n' '/')
  [[ $rows == "Messung 2|+2.75|+0.50|5|+3.00|–|–|–|–/Messung 1|+2.50|0.00|7|–|–|–|–|–/Median|–|–|–|–|+1.25|-0.25|90|–/" ]] ||
    fail "Refraktion rows: [$rows]"
  # The right eye's half says "nicht gemessen" in the table's first row.
  rows=$(report_rows "$REPORT" Keratometrie | sed -E 's/nicht( |\|)gemessen//' | tr '\n' '/')
  [[ $rows == "Median Radius 1||||7.80|–|–/Radius 2||||–|–|–/Mittelwert||||–|–|/Zylinder|||||+0.75|90/" ]] ||
    fail "Keratometrie rows: [$rows]"
  report_has_words "$REPORT" "Median Radius 1 nicht gemessen 7.80 – –"
  rows=$(report_rows "$REPORT" 'Tonometrie und Pachymetrie' | tr '\n' '/')
  [[ $rows == "Messung 3|16|–|–|–|–|–/Messung 1|14|–|0.551|–|–|–/Pachymetrie Messung 1|||–|||0.560/Messung 2|||–|||0.561/Mittelwert|15|||–||/korrigiert (Formel 1)||15.8|0.552||–|–/" ]] ||
    fail "Tonometrie rows: [$rows]"
  # The records and the console keep the device's own texts.
  expect_lines "$W/run/out.gdt" 8420 1.25 8420 0.75 6228 $'REF\t\t\t\t\t\t1.25\t-0.25\t90\t'
  grep -qaxF $'REF\t\t\t\t\t\t1.25\t-0.25\t90\t\r' "$W/stdout" || fail "the console's refraction line changed"
  end
}

# A long examination continues on later pages, each headed by whose
# examination it is and when, with the section's heading and the table's
# heading rows again; every reading stands once.
case_later_pages() {
  local n=24 i ref='' km='' tm='' cct='' pages page first count
  begin "report of 24 readings per eye: later pages with the patient line, every reading once"
  request none 4711
  mkdir -p "$W/run/in" "$W/run/rep"
  for ((i = 1; i <= n; i++)); do
    ref+="<nsREF:List No=\"$i\"><nsREF:Sphere unit=\"D\">-$i.25</nsREF:Sphere><nsREF:Cylinder unit=\"D\">-0.50</nsREF:Cylinder><nsREF:Axis unit=\"deg\">$((100 + i))</nsREF:Axis><nsREF:SE unit=\"D\">-$i.50</nsREF:SE></nsREF:List>"
    km+="<nsKM:List No=\"$i\"><nsKM:R1><nsKM:Radius unit=\"mm\">7.$((10 + i))</nsKM:Radius><nsKM:Power unit=\"D\">43.25</nsKM:Power><nsKM:Axis unit=\"deg\">$((200 + i))</nsKM:Axis></nsKM:R1></nsKM:List>"
    tm+="<nsTM:List No=\"$i\"><nsTM:IOP_mmHg unit=\"mmHg\">$((300 + i))</nsTM:IOP_mmHg></nsTM:List>"
    cct+="<List No=\"$i\"><CCT_mm unit=\"mm\">0.$((500 + i))</CCT_mm></List>"
  done
  put_xml "$W/run/in/exam.xml" "$(xml_doc "<nsCommon:Common><nsCommon:ModelName>M1</nsCommon:ModelName><nsCommon:Date>2021-03-05</nsCommon:Date><nsCommon:Time>09:41:12</nsCommon:Time></nsCommon:Common><nsREF:Measure><nsREF:REF><nsREF:R>$ref</nsREF:R><nsREF:L>$ref</nsREF:L></nsREF:REF></nsREF:Measure><nsKM:Measure><nsKM:KM><nsKM:R>$km</nsKM:R><nsKM:L>$km</nsKM:L></nsKM:KM></nsKM:Measure><nsTM:Measure><nsTM:TM><nsTM:R>$tm</nsTM:R><nsTM:L>$tm</nsTM:L></nsTM:TM><CCT><R>$cct</R><L>$cct</L></CCT></nsTM:Measure>")"
  cp "$W/request" "$W/run/in/TOLXEDV1.GDT"
  report_config "no output" "report folder = rep"
  TZ=UTC0 run conf
  expect_rc 0
  the_report "$W/run/rep"
  [[ ${REPORT##*/} == 4711_20210305_094112.pdf ]] || fail "report named ${REPORT##*/}"
  pages=$(pdfinfo "$REPORT" | sed -n 's/^Pages: *//p')
  ((pages >= 3)) || fail "$pages pages"
  report_check "$REPORT" "$pages"
  for ((page = 2; page <= pages; page++)); do
    first=$(pdftotext -f "$page" -l "$page" -layout -enc UTF-8 "$REPORT" - | grep -m 1 . | tr -s ' ' | sed 's/^ //')
    [[ $first == "$LAST, $FIRST · geb. 12.08.1964 · Pat.-Nr. 4711 · Untersuchung 05.03.2021 09:41:12" ]] ||
      fail "page $page begins: [$first]"
    pdftotext -f "$page" -l "$page" -layout -enc UTF-8 "$REPORT" - | grep -q '(Fortsetzung)' ||
      fail "page $page repeats no heading"
  done
  # Each reading's row once: its label and its values, on one page.
  for ((i = 1; i <= n; i++)); do
    count=$(report_text "$REPORT" | tr -s ' ' | grep -cE "^ ?Messung $i( -$i\.25 -0\.50 $((100 + i)) -$i\.50){2}$")
    [[ $count == 1 ]] || fail "refraction reading $i: $count rows"
    count=$(report_text "$REPORT" | tr -s ' ' | grep -cE "^ ?Messung $i Radius 1( 7\.$((10 + i)) 43\.25 $((200 + i))){2}$")
    [[ $count == 1 ]] || fail "keratometry reading $i: $count rows"
    count=$(report_text "$REPORT" | tr -s ' ' | grep -cE "^ ?Messung $i( $((300 + i)) – 0\.$((500 + i))){2}$")
    [[ $count == 1 ]] || fail "tonometry reading $i: $count rows"
  done
  end
}

# history_xml FILE MODEL DATE TIME SE KM IOP_R IOP_L CCT: an export of MODEL
# examined on DATE at TIME (its file written then, in UTC) with the
# spherical equivalent SE and the average corneal power KM in both eyes,
# the average pressures IOP_R and IOP_L, the right eye's pachymetry CCT.
history_xml() {
  local eye ref='' km='' tm='' iop
  for eye in R L; do
    iop=$7
    [[ $eye == L ]] && iop=$8
    ref+="<nsREF:$eye><nsREF:Median><nsREF:SE unit=\"D\">$5</nsREF:SE></nsREF:Median></nsREF:$eye>"
    km+="<nsKM:$eye><nsKM:Median><nsKM:Average><nsKM:Power unit=\"D\">$6</nsKM:Power></nsKM:Average></nsKM:Median></nsKM:$eye>"
    tm+="<nsTM:$eye><nsTM:Average><nsTM:IOP_mmHg unit=\"mmHg\">$iop</nsTM:IOP_mmHg></nsTM:Average></nsTM:$eye>"
  done
  TZ=UTC0 put_xml "$1" "$(xml_doc "<nsCommon:Common><nsCommon:ModelName>$2</nsCommon:ModelName><nsCommon:MachineNo>7</nsCommon:MachineNo><nsCommon:Date>$3</nsCommon:Date><nsCommon:Time>$4</nsCommon:Time></nsCommon:Common><nsREF:Measure><nsREF:REF>$ref</nsREF:REF></nsREF:Measure><nsKM:Measure><nsKM:KM>$km</nsKM:KM></nsKM:Measure><nsTM:Measure><nsTM:TM>$tm</nsTM:TM><nsTM:CorrectedIOP><nsTM:Formula1><nsTM:R><nsTM:CCT unit=\"mm\">$9</nsTM:CCT></nsTM:R></nsTM:Formula1></nsTM:CorrectedIOP></nsTM:Measure>")" "$3 $4"
}
# history_request NUMBER: a request for the patient NUMBER in $W/run/in.
history_request() { printf '01380006302\r\n0133000%s\r\n0123101Doe\r\n' "$1" >"$W/run/in/TOLXEDV1.GDT"; }
# history_of PDF: the history's section of PDF as text, blanks squeezed,
# from its heading to the chart's title or the footer, without empty lines.
history_of() {
  report_text "$1" | tr -s ' ' | sed 's/^ //' | grep -v '^$' |
    sed -n '/^\(Verlauf\|History\)$/,/^\(Augeninnendruck\|Intraocular pressure\|Export: \)/p' |
    grep -v '^Export: '
}
# history_rows PDF: the rows of the history's table, "/" after each.
history_rows() { history_of "$1" | grep '^[0-9][0-9]\.' | tr '\n' '/'; }
# markers PDF SIDE: how many squares of SIDE points the pages of PDF fill:
# the chart's markers (4 the right eye's, 7 the left eye's, 6 and 9 at the
# report's own examination), one of each eye in the legend.
markers() {
  qpdf --qdf --object-streams=disable "$1" "$W/qdf.pdf" 2>/dev/null
  grep -ac " $2 $2 re$" "$W/qdf.pdf"
}

# Examinations of two patients in turn, each run with a history file: each
# report's history lists its own patient's earlier examinations only,
# newest first, each value as the device wrote it; its chart holds the
# pressures that are numbers, of this device model, of the five years
# before, and this examination's.
case_history() {
  local n=0 patient model date time se km right left cct report rows side want
  begin "history: two patients' examinations in turn, each report with its own patient's course"
  mkdir -p "$W/run/in" "$W/run/rep"
  report_config "no output" "report folder = rep" "history file = history.db"
  while IFS='|' read -r patient model date time se km right left cct; do
    n=$((n + 1))
    history_xml "$W/run/in/exam.xml" "$model" "$date" "$time" "$se" "$km" "$right" "$left" "$cct"
    history_request "$patient"
    TZ=UTC0 run conf
    expect_rc 0
    grep -qa '^- ' "$W/stdout" && fail "run $n: $(grep -a '^- ' "$W/stdout" | head -n 1)"
    report=$W/run/rep/${patient}_${date//-/}_${time//:/}.pdf
    [[ -f $report ]] || fail "run $n: no report ${report##*/}"
    cp "$report" "$W/report$n.pdf"
  done <<'EOF'
4711|M1|2021-06-01|08:00:00|-1.25|43.50|14|16|0.551
4711|M1|2023-03-10|09:15:00|-1.50|43.75|15|17|0.552
4712|M1|2023-04-01|10:00:00|-7.75|47.25|31|33|0.611
4711|M1|2024-02-20|11:30:00|-1.75|43.75|n.m.|18|0.550
4711|M2|2025-01-15|14:45:00|2.00|44.00|19|20|0.553
4712|M1|2025-05-05|10:00:00|-8.00|47.50|32|34|0.612
4711|M1|2026-09-01|09:00:00|-2.25|44.25|17|19|0.554
EOF
  for n in 1 3; do
    [[ $(history_of "$W/report$n.pdf") == $'Verlauf\nKeine früheren Untersuchungen dieses Patienten.' ]] ||
      fail "report $n: [$(history_of "$W/report$n.pdf")]"
  done
  rows=$(history_rows "$W/report6.pdf")
  [[ $rows == "01.04.2023 10:00 M1 -7.75 47.25 31 0.611 -7.75 47.25 33 –/" ]] || fail "report 6 rows: [$rows]"
  rows=$(history_rows "$W/report7.pdf")
  [[ $rows == "15.01.2025 14:45 M2 +2.00 44.00 19 0.553 +2.00 44.00 20 –/20.02.2024 11:30 M1 -1.75 43.75 n.m. 0.550 -1.75 43.75 18 –/10.03.2023 09:15 M1 -1.50 43.75 15 0.552 -1.50 43.75 17 –/01.06.2021 08:00 M1 -1.25 43.50 14 0.551 -1.25 43.50 16 –/" ]] ||
    fail "report 7 rows: [$rows]"
  report_has "$W/report7.pdf" "Augeninnendruck (Mittelwert) der letzten fünf Jahre, Gerät M1" mmHg \
    "diese Untersuchung"
  report_text "$W/report7.pdf" | grep -qE '01\.04\.2023|05\.05\.2025|-7\.75|47\.25' &&
    fail "report 7 shows the other patient's examinations"
  # Its chart, of M1 since 01.09.2021: the right eye's 15 (n.m. is no
  # number), the left eye's 17 and 18, then this examination's.
  for side in "4 2" "7 3" "6 1" "9 1"; do
    want=${side#* } side=${side% *}
    [[ $(markers "$W/report7.pdf" "$side") == "$want" ]] ||
      fail "report 7: $(markers "$W/report7.pdf" "$side") markers of side $side, expected $want"
  done
  # No earlier pressure of this model in five years: no chart, one line.
  [[ $(markers "$W/report5.pdf" 4) == 0 ]] || fail "report 5 has a chart"
  report_has "$W/report5.pdf" "Keine früheren Augeninnendruckwerte dieses Geräts aus den letzten fünf Jahren."
  for n in 1 5 7; do report_check "$W/report$n.pdf" "$(pdfinfo "$W/report$n.pdf" | sed -n 's/^Pages: *//p')"; done
  end
}

# damaged_history: in $W/run a history file of one examination, written by
# a run with the settings of report_config, then damaged: its header stays
# a history's, what follows it is not.
damaged_history() {
  mkdir -p "$W/run/in" "$W/run/rep"
  report_config "no output" "report folder = rep" "history file = history.db"
  history_xml "$W/run/in/exam.xml" M1 2026-09-01 09:00:00 -2.25 44.25 17 19 0.554
  history_request 4711
  TZ=UTC0 run conf
  expect_rc 0
  rm "$W/run/rep/"* "$W/run/out.gdt"
  printf 'x%.0s' {1..3000} | dd of="$W/run/history.db" bs=1 seek=100 conv=notrunc 2>/dev/null
}
# expect_unread_history: the one report in $W/run/rep says in one line
# that the history could not be read.
expect_unread_history() {
  the_report "$W/run/rep"
  [[ $(history_of "$REPORT") == $'Verlauf\nDie Verlaufsdatei konnte nicht gelesen werden.' ]] ||
    fail "report: [$(history_of "$REPORT")]"
}
# The error line of an unread history with its path, as a grep pattern.
UNREAD='^- Error reading history file ".*history\.db"'$'\r''$'

# A history file that cannot be read when the report is made: the report
# says so in one line, the run prints the error line with its path, and
# the conversion goes on.
case_history_unread() {
  begin "history: a history file that cannot be read: one line on the report and on the console"
  damaged_history
  history_xml "$W/run/in/exam.xml" M1 2026-09-02 09:00:00 -2.25 44.25 17 19 0.554
  history_request 4711
  TZ=UTC0 run conf
  expect_rc 0
  [[ $(grep -ac "$UNREAD" "$W/stdout") == 1 ]] || fail "console: $(grep -a '^- ' "$W/stdout")"
  [[ -s $W/run/out.gdt ]] || fail "no result"
  expect_files "$W/run/in"
  expect_unread_history
  end
}

# A watcher that cannot read the history file says so once for two
# conversions; each report says so.
case_history_unread_watch() {
  local stop=TERM i number
  ((${#RUNNER[@]})) && stop=INT  # wine hands SIGINT on as Ctrl+C
  begin "history: a watcher that cannot read the history file says so once"
  damaged_history
  report_config "pause on error" "settle time = 300" "report folder = rep" "history file = history.db" \
    "pairing = request first"
  (cd "$W/run" && exec perl -e '$SIG{INT} = "DEFAULT"; exec @ARGV or exit 127' \
    ${RUNNER[@]+"${RUNNER[@]}"} "$PROG" --watch conf </dev/null >"$W/watch.out" 2>/dev/null) &
  local watcher=$!
  for ((i = 0; i < 400; i++)); do
    grep -q '^Watching ' "$W/watch.out" && break
    sleep 0.05
  done
  grep -q '^Watching ' "$W/watch.out" || fail "the watcher did not start: $(head -c 300 "$W/watch.out")"
  for number in 4711 4712; do
    history_request "$number"
    sleep 0.1
    history_xml "$W/run/in/exam$number.xml" M1 "2026-09-0${number: -1}" 10:00:00 -2.25 44.25 17 19 0.554
    touch "$W/run/in/exam$number.xml"
    for ((i = 0; i < 200; i++)); do
      grep -qaF "0133000$number" "$W/run/out.gdt" 2>/dev/null && [[ ! -e $W/run/in/TOLXEDV1.GDT ]] && break
      sleep 0.05
    done
    expect_unread_history
    rm -f "$W/run/rep/"*
  done
  kill -s "$stop" "$watcher" 2>/dev/null
  wait "$watcher"
  RC=$?
  expect_rc 0
  [[ $(grep -ac "$UNREAD" "$W/watch.out") == 1 ]] ||
    fail "the watcher's lines: $(grep -a '^- ' "$W/watch.out" | tr '\r\n' '  ')"
  end
}

# ---------------------------------------------------------------- main

case_sample_report
case_unicode
case_unset
case_reading_rows
case_later_pages
case_path_in_record
case_names
case_name_taken
case_folder_missing
case_report_not_written
case_path_outside_set
case_undone_handoff
case_watch
case_history
case_history_unread
case_history_unread_watch

finish
