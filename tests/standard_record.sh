#!/usr/bin/env bash
# End-to-end checks of the settings after line 4 of config.txt and of the
# standard result record 6310: the bundled sample byte for byte, routing
# IDs, the GDT version rule, the examination date and time in two time
# zones, test values, and character sets. Every 6310 record written is read
# strictly (check_6310).
#
# Usage: bash tests/standard_record.sh PROGRAM
# shellcheck source=tests/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# ---------------------------------------------------------------- helpers

# A zone one hour east of UTC in winter, two in summer.
CET='CET-1CEST,M3.5.0,M10.5.0/3'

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
# record_6310 BODY: sets REPLY to the 8000 and 8100 lines, then BODY.
record_6310() {
  local head=$'01380006310\r\n'
  printf -v REPLY '%s0148100%05d\r\n%s' "$head" $((${#head} + 14 + ${#1})) "$1"
}
# std_config DIR WORD SETTING...: config.txt in DIR for in/, result out.gdt.
std_config() { put_config "$1/config.txt" in in/TOLXEDV1.GDT out.gdt "${@:2}"; }

# expect_6310 FILE BYTES: FILE holds exactly BYTES and reads as a 6310 record.
expect_6310() {
  if [[ ! -f $1 ]]; then
    fail "result file ${1#"$W/"} missing"
    return
  fi
  printf '%s' "$2" >"$W/expected"
  same_bytes "result file ${1#"$W/"}" "$W/expected" "$1"
  check_6310 "$1"
}

# expect_lines FILE FIELD CONTENT...: each pair is a whole line of FILE.
expect_lines() {
  local file=$1 want
  shift
  while (($# >= 2)); do
    printf -v want '%03d%s%s\r' $((${#2} + 9)) "$1" "$2"
    grep -qaxF -- "$want" "$file" ||
      fail "${file#"$W/"} lacks the line $(printf '%s' "$want" | sed -n 'l 0')"
    shift 2
  done
}

# Model M1 and no section, from std_inputs, at the STAMP time in UTC.
lines 8402 M1 6200 05032021 6201 140533
M1_UTC=$REPLY
lines 9206 3 9218 02.10
ANSI_NEW=$REPLY  # 9206 of ansi and 9218 for a request without 9218

# ---------------------------------------------------------------- cases

case_bundled_sample() {
  begin "6310: bundled sample byte for byte; console as with 6302"
  mkdir "$W/run/in"
  cp "$EXAMPLES/exam-2026-12-15-0941.xml" "$EXAMPLES/TOLXEDV1.GDT" "$W/run/in/"
  # 09:41:12.75 in winter in the zone CET: fractions of a second dropped.
  touch -d '2026-12-15 08:41:12.75 UTC' "$W/run/in/exam-2026-12-15-0941.xml"
  std_config "$W/run/conf" "pause on error" "record type = 6310"
  TZ=$CET run conf
  # The console shows today's tables: the committed record's 6228 lines.
  REPLY=$(grep -a '^...6228' "$EXAMPLES/EDV1TOLX-6310.GDT" | sed 's/^.\{7\}//'; printf x)
  add 'Detected model "XR-3 Combi"\r\n%s' "${REPLY%x}"
  expect_stdout "$EXP"
  expect_rc 0
  same_bytes "result file" "$EXAMPLES/EDV1TOLX-6310.GDT" "$W/run/out.gdt" &&
    check_6310 "$W/run/out.gdt"
  expect_files "$W/run/in"
  end
}

# Settings lines: the level word, the record (6302: today's; 6310/D: the
# standard one with character set digit D), the messages (printf %b), the
# lines after line 4 (separated by ;).
case_settings_lines() {
  local name settings word messages type ends
  while IFS='|' read -r name word type messages settings; do
    for ends in "CR LF" LF; do
      begin "settings, $name, $ends line ends"
      std_inputs "$W/run/in"
      local lines
      IFS=';' read -r -a lines <<<"$settings"
      std_config "$W/run/conf" "$word" "${lines[@]}"
      [[ $ends == LF ]] && sed -i 's/\r$//' "$W/run/conf/config.txt"
      TZ=UTC0 run conf
      [[ $word == "all output" ]] && v4_config conf
      add '%b' "$messages"
      if [[ $word == "all output" ]]; then
        v4_found "in${SEP}exam.xml"
        add '+ Loaded input GDT file "in/TOLXEDV1.GDT"\r\n'
        add '+ Loaded input XML file "in%sexam.xml"\r\n' "$SEP"
      fi
      add 'Detected model "M1"\r\n'
      [[ $word == "all output" ]] && add '+ Written output GDT file "out.gdt"\r\n'
      [[ $word == "all output" || $messages == -* ]] && add '%s' "$PAUSE"
      expect_stdout "$EXP"
      expect_rc 0
      if [[ $type == 6302 ]]; then
        expect_result "$W/run/out.gdt" "$REC_STD"
      else
        lines 9206 "${type#6310/}" 9218 02.10
        record_6310 "$REPLY$PATIENT$M1_UTC"
        expect_6310 "$W/run/out.gdt" "$REPLY"
      fi
      expect_files "$W/run/in"
      end
    done
  done <<'EOF'
unknown name at level 4|all output|6302|+ Ignored line 5 of config file\r\n|colour = blue
an empty line and a line without =|all output|6302|+ Ignored line 6 of config file\r\n+ Ignored line 7 of config file\r\n|record type = 6302;;6310
unknown name at level 2: silent|pause on error|6302||colour = blue
bad value: error and pause at level 2|pause on error|6302|- Invalid setting on line 6 of config file\r\n|character set = ibm;record type = 6311
bad value keeps the earlier line|pause on error|6310/3|- Invalid setting on line 6 of config file\r\n|record type = 6310;record type = 7
repeated name: the last line wins|pause on error|6302||record type = 6310;record type = 6302
mixed case and blanks|all output|6310/2||  RECORD Type=6310 ;Character SET =	Ibm 
EOF
}

# The routing IDs swapped, the 9218 rule and the character set of the
# request: request lines (printf %b), the record body after 8100.
case_routing_and_version() {
  local name request body
  while IFS='|' read -r name request body; do
    begin "6310 routing and version: $name"
    std_inputs "$W/run/in"
    if [[ $request == missing ]]; then
      rm "$W/run/in/TOLXEDV1.GDT"
    else
      printf '%b' "$request" >"$W/run/in/TOLXEDV1.GDT"
    fi
    std_config "$W/run/conf" "no output" "record type = 6310"
    TZ=UTC0 run conf
    expect_rc 0
    printf -v body '%b' "$body"
    record_6310 "$body$M1_UTC"
    expect_6310 "$W/run/out.gdt" "$REPLY"
    expect_files "$W/run/in"
    end
  done <<'EOF'
both IDs and a 9218 line|0178315TOLX_GDT\r\n0138316EDV1\r\n014921802.10\r\n01330004711\r\n|0138315EDV1\r\n0178316TOLX_GDT\r\n01092063\r\n014921802.10\r\n01330004711\r\n
only the request's 8316, no 9218|0138316EDV1\r\n01330004711\r\n|0138315EDV1\r\n01092063\r\n014921802.10\r\n01330004711\r\n
only the request's 8315, an old 9218|0178315TOLX_GDT\r\n014921802.00\r\n01330004711\r\n|0178316TOLX_GDT\r\n01092063\r\n014921802.00\r\n01330004711\r\n
no patient number: IDs, 9206 and 9218 still taken|0138316EDV1\n01092062\n014921802.10\n0123101Doe\n|0138315EDV1\r\n01092062\r\n014921802.10\r\n0123101Doe\r\n
request 9206 of 1 without other lines|01092061\r\n|01092061\r\n014921802.10\r\n
request 9206 of 4 is no character set|01092064\r\n|01092063\r\n014921802.10\r\n
no request file|missing|01092063\r\n014921802.10\r\n
EOF
}

# The examination date and time: the XML file's last-write time in the zone
# of the environment. Wine derives the Windows time zone from TZ as well, so
# the Windows program is held to the same rows.
case_date_and_time() {
  local zone stamp date time
  while IFS='|' read -r zone stamp date time; do
    begin "6310 date and time: $stamp in TZ=$zone"
    std_inputs "$W/run/in"
    touch -d "$stamp" "$W/run/in/exam.xml"
    std_config "$W/run/conf" "no output" "record type = 6310"
    TZ=$zone run conf
    expect_rc 0
    lines 8402 M1 6200 "$date" 6201 "$time"
    record_6310 "$ANSI_NEW$PATIENT$REPLY"
    expect_6310 "$W/run/out.gdt" "$REPLY"
    end
  done <<EOF
UTC0|2021-07-31 23:30:59.9 UTC|31072021|233059
$CET|2021-07-31 23:30:59.9 UTC|01082021|013059
UTC0|2021-12-31 23:05:00 UTC|31122021|230500
$CET|2021-12-31 23:05:00 UTC|01012022|000500
EOF
}

# Test values: only measured quantities whose value is a decimal number.
case_test_values() {
  begin "6310 test values: numbers only, trimmed, settings left out"
  mkdir "$W/run/in"
  local ref='<nsREF:Measure><nsREF:DiopterStep unit="D">0.25</nsREF:DiopterStep>'
  ref+='<nsREF:VD unit="mm">12.0 mm</nsREF:VD><nsREF:REF><nsREF:R><nsREF:Median>'
  ref+='<nsREF:Sphere unit="D">n/a</nsREF:Sphere><nsREF:Cylinder unit="D"> -0.50	</nsREF:Cylinder>'
  ref+='<nsREF:Axis unit="">90</nsREF:Axis><nsREF:SE unit="D">-1.5e0</nsREF:SE>'
  ref+='</nsREF:Median></nsREF:R></nsREF:REF></nsREF:Measure>'
  put_xml "$W/run/in/exam.xml" "$(xml_doc "$(common M1)$ref")"
  printf '%s' "$REQUEST" >"$W/run/in/TOLXEDV1.GDT"
  std_config "$W/run/conf" "no output" "record type = 6310"
  TZ=UTC0 run conf
  expect_rc 0
  local body=$ANSI_NEW$PATIENT$M1_UTC
  lines 8410 REF_R_CYL 8411 "Right cylinder" 8420 -0.50 8421 D \
    8410 REF_R_AXIS 8411 "Right axis" 8420 90 \
    6228 '___________REF data:___________________________________________________' \
    6228 $'OD\tSph\tCyl\tAxis\tSE\tOS\tSph\tCyl\tAxis\tSE' \
    6228 $'REF\tn/a\t -0.50\t\t90\t-1.5e0\t\t\t\t\t'
  record_6310 "$body$REPLY"
  expect_6310 "$W/run/out.gdt" "$REPLY"
  end
}

# A Latin-1 export with a-umlaut (model), degree sign (table and unit) and
# micro sign (unit) into each character set; and UTF-8 into code page 437.
case_character_sets() {
  local encoding set umlaut degree micro doc
  while IFS='|' read -r encoding set umlaut degree micro; do
    begin "6310 character set: $encoding export into $set"
    mkdir "$W/run/in"
    printf -v umlaut '%b' "$umlaut"
    printf -v degree '%b' "$degree"
    printf -v micro '%b' "$micro"
    doc='<?xml version="1.0" encoding="'$encoding'"?>\n<Data>'
    doc+='<nsCommon:Common><nsCommon:ModelName>Ger\xe4t</nsCommon:ModelName></nsCommon:Common>'
    doc+='<nsKM:Measure><nsKM:KM><nsKM:R><nsKM:Median><nsKM:R1>'
    doc+='<nsKM:Axis unit="\xb0">5</nsKM:Axis></nsKM:R1></nsKM:Median></nsKM:R></nsKM:KM></nsKM:Measure>'
    doc+='<nsTM:Measure><nsTM:CorrectedIOP><nsTM:Formula1><nsTM:R>'
    doc+='<nsTM:CCT unit="\xb5m">552</nsTM:CCT></nsTM:R></nsTM:Formula1></nsTM:CorrectedIOP>'
    doc+='</nsTM:Measure></Data>\n'
    printf -v doc '%b' "$doc"
    [[ $encoding == UTF-8 ]] && doc=$(printf '%s' "$doc" | iconv -f LATIN1 -t UTF-8)
    put_xml "$W/run/in/exam.xml" "$doc"
    printf '%s' "$REQUEST" >"$W/run/in/TOLXEDV1.GDT"
    std_config "$W/run/conf" "no output" "record type = 6310" "character set = $set"
    TZ=UTC0 run conf
    expect_rc 0
    expect_lines "$W/run/out.gdt" 9206 "$(set_digit "$set")" 8402 "Ger${umlaut}t" \
      8421 "$degree" 8421 "${micro}m" 6228 $'Axis\t5\t\t\t\t'"$degree"$'\t\t\t\t'
    check_6310 "$W/run/out.gdt"
    end
  done <<'EOF'
ISO-8859-1|7-bit|{|?|?
ISO-8859-1|ibm|\x84|\xf8|\xe6
iso-8859-1|ansi|\xe4|\xb0|\xb5
UTF-8|ibm|\x84|\xf8|\xe6
EOF
}
set_digit() { case $1 in 7-bit) echo 1 ;; ibm) echo 2 ;; ansi) echo 3 ;; esac; }

# ---------------------------------------------------------------- main

case_bundled_sample
case_settings_lines
case_routing_and_version
case_date_and_time
case_test_values
case_character_sets

finish
