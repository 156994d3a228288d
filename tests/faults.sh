#!/usr/bin/env bash
# End-to-end checks that no fault and no malformed input loses an examination
# or crashes the converter: result writes that fail, paths of the wrong kind,
# and a table of bad, huge and odd XML and request files. Every run must end
# with exit code 0 or 255, keep both inputs unless a complete result file was
# written, and leave no partial result behind.
#
# Usage: bash tests/faults.sh PROGRAM
# shellcheck source=tests/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# ---------------------------------------------------------------- helpers

# same_file WHAT EXPECTED_FILE ACTUAL_FILE: byte equality; big files are not
# shown line by line on a mismatch, only where they first differ.
same_file() {
  if (($(wc -c <"$2") < 65536 && $(wc -c <"$3") < 65536)); then
    same_bytes "$@"
  elif ! cmp -s "$2" "$3"; then
    fail "$1 differs: $(cmp "$2" "$3" 2>&1 | head -n 1) (sizes $(wc -c <"$2") and $(wc -c <"$3"))"
  fi
}

# keep_inputs: a copy of $W/run/in as it is before the run.
keep_inputs() { cp -a "$W/run/in" "$W/inputs"; }
# expect_inputs_kept: $W/run/in holds the same entries and bytes as before.
expect_inputs_kept() {
  diff -r "$W/inputs" "$W/run/in" >/dev/null || fail "inputs changed: $(diff -rq "$W/inputs" "$W/run/in" | head -n 3)"
}

# pattern N: N bytes of 0123456789 repeated, so that cut positions show.
pattern() { yes 0123456789 | tr -d '\n' | head -c "$1"; }
# repeat N TEXT: TEXT N times, without separator.
repeat() { yes "$2" | head -n "$1" | tr -d '\n'; }

# as_6228: table lines (CR LF ends) on standard input as 6228 lines of at most
# 990 content bytes each.
as_6228() {
  sed 's/\r$//' | fold -b -w 990 | awk '{ printf "%03d6228%s\r\n", length($0) + 9, $0 }'
}
# record: the whole result record around the body read on standard input.
record() {
  cat >"$W/body"
  printf '%s0148100%05d\r\n' "$HEAD" $(($(wc -c <"$W/body") + 27))
  cat "$W/body"
}

# ref_table S6 S7 S8 S9 S10 S11 S12 S13: the refraction table without the PD
# column, with the right eye's and the left eye's four values.
ref_table() {
  printf '___________REF data:___________________________________________________\r\n'
  printf 'OD\tSph\tCyl\tAxis\tSE\tOS\tSph\tCyl\tAxis\tSE\r\n'
  printf 'REF\t%s\t%s\t%s\t%s\t\t%s\t%s\t%s\t%s\r\n' "$@"
}
# ref_reading TAG SPHERE CYLINDER AXIS SE: one child of nsREF:R or nsREF:L.
ref_reading() {
  printf '<%s><nsREF:Sphere>%s</nsREF:Sphere><nsREF:Cylinder>%s</nsREF:Cylinder>' "$1" "$2" "$3"
  printf '<nsREF:Axis>%s</nsREF:Axis><nsREF:SE>%s</nsREF:SE></%s>' "$4" "$5" "$1"
}
# ref_section R_CHILDREN L_CHILDREN
ref_section() {
  printf '<nsREF:Measure><nsREF:REF><nsREF:R>%s</nsREF:R><nsREF:L>%s</nsREF:L></nsREF:REF></nsREF:Measure>' "$1" "$2"
}

# ---------------------------------------------------------------- faults

case_faults() {
  local kind word pauses xml_dir result
  while IFS='|' read -r kind word pauses; do
    begin "fault, $kind, \"$word\": $pauses pause(s)"
    std_inputs "$W/run/in"
    xml_dir=in result=out.gdt
    case $kind in
      "existing result") printf '01380006302\r\nold result\r\n' >"$W/run/out.gdt" ;;
      # The result is put in place by renaming onto its path: not onto a
      # directory, which stays as it is.
      "result path is a directory") mkdir "$W/run/out.gdt" && printf 'keep me\n' >"$W/run/out.gdt/file" ;;
      # Not openable even as root: a path component is not a directory.
      "result parent is a file") printf 'keep me\n' >"$W/run/file"; result=file/out.gdt ;;
      "XML directory is a file") xml_dir=in/exam.xml ;;
      "request path is a directory")
        rm "$W/run/in/TOLXEDV1.GDT"
        mkdir "$W/run/in/TOLXEDV1.GDT" ;;
    esac
    put_config "$W/run/conf/config.txt" "$xml_dir" in/TOLXEDV1.GDT "$result" "$word"
    keep_inputs
    run conf

    [[ $word == "all output" ]] && v4_config conf
    if [[ $kind == "XML directory is a file" ]]; then
      add '- Error locating XML file at path "in/exam.xml"\r\n'
    else
      if [[ $word == "all output" ]]; then
        v4_found "in${SEP}exam.xml"
        add '+ Loaded input GDT file "in/TOLXEDV1.GDT"\r\n'
        add '+ Loaded input XML file "in%sexam.xml"\r\n' "$SEP"
      fi
      [[ $kind == "request path is a directory" ]] &&
        add '- Error loading input GDT file "in/TOLXEDV1.GDT"\r\n'
      add 'Detected model "M1"\r\n'
    fi
    case $kind in
      "result path is a directory") add '- Error opening output GDT file "out.gdt"\r\n' ;;
      "result parent is a file") add '- Error opening output GDT file "file/out.gdt"\r\n' ;;
    esac
    ((pauses)) && add '%s' "$PAUSE"
    expect_stdout "$EXP"
    expect_pauses "$pauses"

    case $kind in
      "existing result")
        expect_rc 0
        expect_result "$W/run/out.gdt" "$REC_STD"
        expect_files "$W/run/in"
        expect_files "$W/run" conf in out.gdt ;;
      "result path is a directory")
        expect_rc 255
        expect_inputs_kept
        expect_files "$W/run" conf in out.gdt
        expect_files "$W/run/out.gdt" file
        [[ $(cat "$W/run/out.gdt/file") == "keep me" ]] || fail "the file in the result directory changed" ;;
      "result parent is a file")
        expect_rc 255
        expect_inputs_kept
        expect_files "$W/run" conf file in
        [[ $(cat "$W/run/file") == "keep me" ]] || fail "the file in the result path changed" ;;
      "XML directory is a file")
        expect_rc 255
        expect_inputs_kept
        expect_files "$W/run" conf in ;;
      "request path is a directory")
        # A complete result without patient lines, so the XML file goes; the
        # directory in the request path is no input file and must stay.
        expect_rc 0
        expect_result "$W/run/out.gdt" "$REC_NO_PATIENT"
        expect_files "$W/run/in" TOLXEDV1.GDT
        [[ -d $W/run/in/TOLXEDV1.GDT ]] || fail "the directory in the request path is gone" ;;
    esac
    end
  done <<'EOF'
existing result|pause on error|0
result path is a directory|pause on fatal error|0
result path is a directory|pause on error|1
result path is a directory|all output|1
result parent is a file|pause on error|1
XML directory is a file|pause on error|1
request path is a directory|pause on error|1
EOF
}

# ---------------------------------------------------------------- bad inputs

# Each row function lays out $IN/exam.xml (the request is REQUEST unless the
# row replaces it) and, for a run that reaches the model, the expected console
# $W/want.console and, for a conversion, the expected result $W/want.gdt. It
# sets RAW=1 when the result holds copied request lines that check_gdt cannot
# judge (NUL bytes, or length digits that do not state the line's length).
IN=''

row_empty() { : >"$IN/exam.xml"; }

row_truncated() {
  # The bundled sample cut in the middle, as while the device is still writing.
  local sample=$EXAMPLES/exam-2026-12-15-0941.xml
  head -c $(($(wc -c <"$sample") / 2)) "$sample" >"$IN/exam.xml"
}

row_garbage() {
  # Every byte value, NUL last, four times over.
  local octal
  octal=$(printf '\\0%03o' {1..255} 0)
  printf '%b' "$octal$octal$octal$octal" >"$IN/exam.xml"
}

row_utf16() {
  # Byte-order mark FF FE, then the document in UTF-16 little endian.
  local text i
  text=$(xml_doc "$(common M1)")
  {
    printf '\xff\xfe'
    for ((i = 0; i < ${#text}; i++)); do printf '%s\0' "${text:i:1}"; done
    printf '\n\0'
  } >"$IN/exam.xml"
}

row_utf8_bom() {
  { printf '\xef\xbb\xbf'; xml_doc "$(common M1)"; } >"$IN/exam.xml"
  printf 'Detected model "M1"\r\n' >"$W/want.console"
  printf '%s' "$REC_STD" >"$W/want.gdt"
}

# nesting N: N nested elements inside the refraction section.
row_nesting() {
  xml_doc "$(common M1)<nsREF:Measure>$(repeat "$1" '<a>')$(repeat "$1" '</a>')</nsREF:Measure>" >"$IN/exam.xml"
  { printf 'Detected model "M1"\r\n'; ref_table '' '' '' '' '' '' '' ''; } >"$W/want.console"
  { printf '%s%s' "$PATIENT" "$MODEL_M1"; ref_table '' '' '' '' '' '' '' '' | as_6228; } | record >"$W/want.gdt"
}

row_long_model() {
  local model
  model=$(pattern 10000000)
  xml_doc "$(common "$model")" >"$IN/exam.xml"
  printf 'Detected model "%s"\r\n' "$model" >"$W/want.console"
  # The 8402 line keeps the first 990 bytes: 999 bytes in all.
  printf '%s0148100%05d\r\n%s9998402%s\r\n' "$HEAD" $((27 + 25 + 999)) "$PATIENT" "${model:0:990}" >"$W/want.gdt"
}

# sphere N: a right median sphere of N bytes; its table line is cut into 6228
# lines of 990 content bytes.
row_sphere() {
  local sphere
  sphere=$(pattern "$1")
  xml_doc "$(common M1)$(ref_section "$(ref_reading nsREF:Median "$sphere" '' '' '')" '')" >"$IN/exam.xml"
  { printf 'Detected model "M1"\r\n'; ref_table "$sphere" '' '' '' '' '' '' ''; } >"$W/want.console"
  { printf '%s%s' "$PATIENT" "$MODEL_M1"; ref_table "$sphere" '' '' '' '' '' '' '' | as_6228; } | record >"$W/want.gdt"
}

row_ref_readings() {
  # Readings are stored, not printed: only the medians reach the table.
  local r l
  r=$(repeat 10000 "$(ref_reading nsREF:M +9.99 -9.99 1 +8.88)")
  l=$(repeat 10000 "$(ref_reading nsREF:M +7.77 -7.77 2 +6.66)")
  r+=$(ref_reading nsREF:Median -1.25 -0.50 90 -1.50)
  l=$(ref_reading nsREF:Median -1.00 -0.25 85 -1.13)$l
  xml_doc "$(common M1)$(ref_section "$r" "$l")" >"$IN/exam.xml"
  { printf 'Detected model "M1"\r\n'; ref_table -1.25 -0.50 90 -1.50 -1.00 -0.25 85 -1.13; } >"$W/want.console"
  { printf '%s%s' "$PATIENT" "$MODEL_M1"; ref_table -1.25 -0.50 90 -1.50 -1.00 -0.25 85 -1.13 | as_6228; } | record >"$W/want.gdt"
}

row_tm_readings() {
  # 10,000 readings per eye: the header alone needs about 100,000 bytes.
  local r l
  r=$(repeat 10000 '<nsTM:M><nsTM:IOP_mmHg>14</nsTM:IOP_mmHg></nsTM:M>')
  r+='<nsTM:Average><nsTM:IOP_mmHg>15</nsTM:IOP_mmHg></nsTM:Average>'
  l='<nsTM:Average><nsTM:IOP_mmHg>17</nsTM:IOP_mmHg></nsTM:Average>'
  l+=$(repeat 10000 '<nsTM:M><nsTM:IOP_mmHg>18</nsTM:IOP_mmHg></nsTM:M>')
  xml_doc "$(common M1)<nsTM:Measure><nsTM:TM><nsTM:R>$r</nsTM:R><nsTM:L>$l</nsTM:L></nsTM:TM></nsTM:Measure>" >"$IN/exam.xml"
  printf 'Detected model "M1"\r\n' >"$W/want.console"
  awk -v n=10000 'BEGIN {
    printf "___________Tonometry data:_____________________________________________\r\n"
    printf "OD\tAvg"; for (i = 0; i < n; i++) printf "\t%d", i
    printf "\tOS\tAvg"; for (i = 0; i < n; i++) printf "\t%d", i
    printf "\r\nBT\t15"; for (i = 0; i < n; i++) printf "\t14"
    printf "\tmmHg\t17"; for (i = 0; i < n; i++) printf "\t18"
    printf "\r\nBTCor\t"; for (i = 0; i < n; i++) printf "\t"
    printf "\tmmHg\t"; for (i = 0; i < n; i++) printf "\t"
    printf "\r\nPach\t"; for (i = 0; i < n; i++) printf "\t"
    printf "\tmm\t"; for (i = 0; i < n; i++) printf "\t"
    printf "\r\n"
  }' >>"$W/want.console"
}

row_request_nul() {
  # NULs inside contents stay; a NUL inside the field identifier makes the
  # line unrecognised (it would read 3101 if NULs were dropped).
  xml_doc "$(common M1)" >"$IN/exam.xml"
  {
    printf '01380006302\r\n'
    printf '014300047\0%s\r\n' 11
    printf '01331\0%s\r\n' 01Xy
    printf '0133101Doe\0\r\n'
    printf '\0\0\0\0\0\0\0\0\r\n'
  } >"$IN/TOLXEDV1.GDT"
  printf 'Detected model "M1"\r\n' >"$W/want.console"
  {
    printf '%s0148100%05d\r\n' "$HEAD" $((27 + 14 + 13 + 11))
    printf '014300047\0%s\r\n' 11
    printf '0133101Doe\0\r\n'
    printf '%s' "$MODEL_M1"
  } >"$W/want.gdt"
  RAW=1
}

row_request_long_unknown_line() {
  # A 100,000-byte line of an unrecognised field, between two collected ones.
  xml_doc "$(common M1)" >"$IN/exam.xml"
  { printf '01380006302\r\n01330004711\r\n0006220'; pattern 99993; printf '\r\n0123101Doe\r\n'; } >"$IN/TOLXEDV1.GDT"
  printf 'Detected model "M1"\r\n' >"$W/want.console"
  printf '%s' "$REC_STD" >"$W/want.gdt"
}

# long_name N: a 3101 line with N content bytes after the 3000 line; the
# record is N + 60 bytes, so 99,939 is the longest that can be written.
row_long_name() {
  local name
  name=$(pattern "$1")
  xml_doc "$(common M1)" >"$IN/exam.xml"
  printf '01330004711\r\n9993101%s\r\n' "$name" >"$IN/TOLXEDV1.GDT"
  printf 'Detected model "M1"\r\n' >"$W/want.console"
  printf '%s0148100%05d\r\n01330004711\r\n9993101%s\r\n%s' "$HEAD" $(($1 + 60)) "$name" "$MODEL_M1" >"$W/want.gdt"
  RAW=1
}

row_request_no_line_end() {
  xml_doc "$(common M1)" >"$IN/exam.xml"
  printf '01330004711' >"$IN/TOLXEDV1.GDT"
  printf 'Detected model "M1"\r\n' >"$W/want.console"
  printf '%s014810000051\r\n01330004711\r\n%s' "$HEAD" "$MODEL_M1" >"$W/want.gdt"
}

row_request_cr_only() {
  # No LF at all: one line whose field is 8000, so nothing is collected.
  xml_doc "$(common M1)" >"$IN/exam.xml"
  printf '%s' "${REQUEST//$'\n'/}" >"$IN/TOLXEDV1.GDT"
  printf -- '- Error loading input GDT file "in/TOLXEDV1.GDT"\r\nDetected model "M1"\r\n%s' "$PAUSE" >"$W/want.console"
  printf '%s' "$REC_NO_PATIENT" >"$W/want.gdt"
}

case_bad_inputs() {
  local outcome row name
  local -a call
  while IFS='|' read -r outcome row name; do
    begin "bad input, $name: $outcome"
    IN=$W/run/in RAW=0
    mkdir "$IN"
    printf '%s' "$REQUEST" >"$IN/TOLXEDV1.GDT"
    read -r -a call <<<"$row"
    "row_${call[0]}" "${call[@]:1}"
    keep_inputs
    run in in/TOLXEDV1.GDT out.gdt
    case $outcome in
      converted)
        expect_rc 0
        same_file "console output" "$W/want.console" "$W/stdout"
        if [[ -f $W/run/out.gdt ]]; then
          same_file "result file" "$W/want.gdt" "$W/run/out.gdt"
          ((RAW)) || check_gdt "$W/run/out.gdt"
        else
          fail "result file missing"
        fi
        expect_files "$IN" ;;
      refused)
        expect_rc 255
        add '- Error loading input XML file "in%sexam.xml"\r\n%s' "$SEP" "$PAUSE"
        expect_stdout "$EXP"
        expect_inputs_kept
        expect_files "$W/run" in ;;
      "too long")
        expect_rc 255
        printf -- '- Error GDT record too long for output file "out.gdt"\r\n%s' "$PAUSE" >>"$W/want.console"
        same_file "console output" "$W/want.console" "$W/stdout"
        expect_inputs_kept
        expect_files "$W/run" in ;;
    esac
    end
  done <<'EOF'
refused|empty|empty XML file
refused|truncated|truncated XML file
refused|garbage|binary garbage
refused|utf16|UTF-16 file with byte-order mark
refused|nesting 1000|1000 nested elements in a section
converted|utf8_bom|UTF-8 byte-order mark before the document
converted|nesting 90|90 nested elements in a section
converted|long_model|10 MB model name, cut to 990 bytes
converted|sphere 5000|5,000-byte sphere value, split into 6228 lines
too long|sphere 10000000|10 MB sphere value
converted|ref_readings|10,000 refraction readings per eye
too long|tm_readings|10,000 tonometry readings per eye
converted|request_nul|request with NUL bytes
converted|request_long_unknown_line|request with an unrecognised 100,000-byte line
converted|long_name 99939|request whose 3101 line makes a 99,999-byte record
too long|long_name 99940|request whose 3101 line makes a 100,000-byte record
converted|request_no_line_end|request without a line end
converted|request_cr_only|request with CR line ends only
EOF
}

# ---------------------------------------------------------------- main

case_faults
case_bad_inputs

finish
