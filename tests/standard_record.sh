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

# record_6310 BODY: sets REPLY to the 8000 and 8100 lines, then BODY.
record_6310() {
  local head=$'01380006310\r\n'
  printf -v REPLY '%s0148100%05d\r\n%s' "$head" $((${#head} + 14 + ${#1})) "$1"
}
# std_config DIR WORD SETTING...: config.txt in DIR for in/, result out.gdt.
std_config() { put_config "$1/config.txt" in in/TOLXEDV1.GDT out.gdt "${@:2}"; }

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
lines 9206 2 9218 02.10
IBM_NEW=$REPLY  # a request without 9206 is code page 437; 9218 for one without 9218

# ---------------------------------------------------------------- cases

case_bundled_sample() {
  begin "6310: bundled sample byte for byte; console as with 6302"
  mkdir "$W/run/in"
  cp "$EXAMPLES/exam-2026-12-15-0941.xml" "$EXAMPLES/TOLXEDV1.GDT" "$W/run/in/"
  # 09:41:12.75 in winter in the zone CET: fractions of a second dropped.
  touch -d '2026-12-15 08:41:12.75 UTC' "$W/run/in/exam-2026-12-15-0941.xml"
  std_config "$W/run/conf" "pause on error" "record type = 6310"
  TZ=$CET run conf
  # The console shows today's tables: the committed record's 6228 lines,
  # whose degree sign is code page 437's (the request has no 9206 line).
  REPLY=$(grep -a '^...6228' "$EXAMPLES/EDV1TOLX-6310.GDT" | sed 's/^.\{7\}//; s/\xf8/\xb0/g'; printf x)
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
        expect_result "$W/run/out.gdt" "$REPLY"
      fi
      expect_files "$W/run/in"
      end
    done
  done <<'EOF'
unknown name at level 4|all output|6302|- Unknown setting on line 5 of config file\r\n|colour = blue
an empty line and a line without =|all output|6302|+ Ignored line 6 of config file\r\n+ Ignored line 7 of config file\r\n|record type = 6302;;6310
a typo in a name at level 2: error and pause|pause on error|6302|- Unknown setting on line 5 of config file\r\n|recordtype = 6310
bad value: error and pause at level 2|pause on error|6302|- Invalid setting on line 6 of config file\r\n|character set = ibm;record type = 6311
bad value keeps the earlier line|pause on error|6310/2|- Invalid setting on line 6 of config file\r\n|record type = 6310;record type = 7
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
    expect_result "$W/run/out.gdt" "$REPLY"
    expect_files "$W/run/in"
    end
  done <<'EOF'
both IDs and a 9218 line|0178315TOLX_GDT\r\n0138316EDV1\r\n014921802.10\r\n01330004711\r\n|0138315EDV1\r\n0178316TOLX_GDT\r\n01092062\r\n014921802.10\r\n01330004711\r\n
only the request's 8316, no 9218|0138316EDV1\r\n01330004711\r\n|0138315EDV1\r\n01092062\r\n014921802.10\r\n01330004711\r\n
only the request's 8315, an old 9218|0178315TOLX_GDT\r\n014921802.00\r\n01330004711\r\n|0178316TOLX_GDT\r\n01092062\r\n014921802.00\r\n01330004711\r\n
no patient number: IDs, 9206 and 9218 still taken|0138316EDV1\n01092062\n014921802.10\n0123101Doe\n|0138315EDV1\r\n01092062\r\n014921802.10\r\n0123101Doe\r\n
request 9206 of 1 without other lines|01092061\r\n|01092061\r\n014921802.10\r\n
request 9206 of 4 is code page 437, the default|01092064\r\n|01092062\r\n014921802.10\r\n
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
    record_6310 "$IBM_NEW$PATIENT$REPLY"
    expect_result "$W/run/out.gdt" "$REPLY"
    end
  done <<EOF
UTC0|2021-07-31 23:30:59.9 UTC|31072021|233059
$CET|2021-07-31 23:30:59.9 UTC|01082021|013059
UTC0|2021-12-31 23:05:00 UTC|31122021|230500
$CET|2021-12-31 23:05:00 UTC|01012022|000500
EOF
}

# The examination's time is the device's own (nsCommon:Date and Time) when
# it is understood, lies at most 24 hours after the run's clock and at most
# 30 days before the file's last write; else the file's last write. Each
# row: --check names the time with its source (and the days between the
# device's time and the file's beyond 24 hours) and the report's name; the
# run writes it to 6200/6201, names the report by it, writes the record
# --check showed, and logs the days in field 11. Dates and times as the
# export writes them ("-": the element left out), the file's time in UTC,
# the run in TZ=$CET; the lines --check shows separated by ";", @ for a
# double quote.
case_device_time() {
  local what date time stamp want days check element name line
  while IFS='|' read -r what date time stamp want days check; do
    begin "examination time: $what"
    element=
    [[ $date == - ]] || element+="<nsCommon:Date>$date</nsCommon:Date>"
    [[ $time == - ]] || element+="<nsCommon:Time>$time</nsCommon:Time>"
    put_xml "$W/run/in/exam.xml" \
      "$(xml_doc "<nsCommon:Common><nsCommon:ModelName>M1</nsCommon:ModelName>$element</nsCommon:Common>")" \
      "$stamp"
    printf '%s' "$REQUEST" >"$W/run/in/TOLXEDV1.GDT"
    mkdir "$W/run/rep"
    std_config "$W/run/conf" "no output" "record type = 6310" "report folder = rep" "log file = run.log"
    TZ=$CET run --check conf
    expect_rc 0
    name="4711_${want:4:4}${want:2:2}${want:0:2}_${want:9:6}.pdf"
    IFS=';' read -r -a line <<<"$check"
    for check in "${line[@]}" "Report file @${name}@: the name a run gives the report of @in${SEP}exam.xml@"; do
      grep -qaxF -- "${check//@/\"}"$'\r' "$W/stdout" || fail "--check lacks: ${check//@/\"}"
    done
    [[ $(grep -ac '^Examination time: ' "$W/stdout") == "${#line[@]}" ]] ||
      fail "--check: $(grep -a '^Examination time: ' "$W/stdout" | tr -d '\r' | tr '\n' '/')"
    sed -n '/^Record of [0-9]* bytes that a run would write to/,$p' "$W/stdout" | sed '1d;$d' >"$W/shown"
    TZ=$CET run conf
    expect_rc 0
    expect_lines "$W/run/out.gdt" 6200 "${want:0:8}" 6201 "${want:9:6}" 6302 "${name%.pdf}"
    check_6310 "$W/run/out.gdt"
    expect_files "$W/run/rep" "$name"
    same_bytes "record shown by --check and result" "$W/shown" "$W/run/out.gdt"
    [[ $(cut -f11 "$W/run/run.log" | tr -d '\r') == "$days" ]] ||
      fail "log field 11: [$(cut -f11 "$W/run/run.log" | tr -d '\r')], expected [$days]"
    end
  done <<'EOF'
YYYY-MM-DD HH:MM:SS|2021-03-05|14:05:33|2021-03-05 13:10:00 UTC|05032021 140533|-|Examination time: 2021-03-05 14:05:33 (the export's own date and time)
YYYY/MM/DD HH:MM, blanks and a tab around|  2021/03/05 |	14:05 |2021-03-05 13:10:00 UTC|05032021 140500|-|Examination time: 2021-03-05 14:05:00 (the export's own date and time)
DD.MM.YYYY, the file 2 days later|05.03.2021|14:05:33|2021-03-07 13:05:33 UTC|05032021 140533|-2|Examination time: 2021-03-05 14:05:33 (the export's own date and time);Examination time: the export's own date and time 2021-03-05 14:05:33 is 2 days before the file's last-write time 2021-03-07 14:05:33 +01:00
the file 3 days earlier|2021-03-08|14:05:33|2021-03-05 13:05:33 UTC|08032021 140533|+3|Examination time: 2021-03-08 14:05:33 (the export's own date and time);Examination time: the export's own date and time 2021-03-08 14:05:33 is 3 days after the file's last-write time 2021-03-05 14:05:33 +01:00
no time: the file's|05.03.2021|-|2021-03-05 13:10:00 UTC|05032021 141000|-|Examination time: 2021-03-05 14:10:00 +01:00 (the file's last-write time: the export's date and time are not understood)
no date: the file's|-|14:05:33|2021-03-05 13:10:00 UTC|05032021 141000|-|Examination time: 2021-03-05 14:10:00 +01:00 (the file's last-write time: the export's date and time are not understood)
a T-joined date and time: the file's|2021-03-05T14:05:33|14:05:33|2021-03-05 13:10:00 UTC|05032021 141000|-|Examination time: 2021-03-05 14:10:00 +01:00 (the file's last-write time: the export's date and time are not understood)
fractional seconds: the file's|2021-03-05|14:05:33.250|2021-03-05 13:10:00 UTC|05032021 141000|-|Examination time: 2021-03-05 14:10:00 +01:00 (the file's last-write time: the export's date and time are not understood)
AM/PM: the file's|2021-03-05|2:05 PM|2021-03-05 13:10:00 UTC|05032021 141000|-|Examination time: 2021-03-05 14:10:00 +01:00 (the file's last-write time: the export's date and time are not understood)
no real date: the file's|29.02.2021|14:05:33|2021-03-05 13:10:00 UTC|05032021 141000|-|Examination time: 2021-03-05 14:10:00 +01:00 (the file's last-write time: the export's date and time are not understood)
a device date in the future: the file's|2099-01-01|00:00|2021-03-05 13:10:00 UTC|05032021 141000|+28425|Examination time: 2021-03-05 14:10:00 +01:00 (the file's last-write time: the export's date lies in the future);Examination time: the export's own date and time 2099-01-01 00:00:00 is 28425 days after the file's last-write time 2021-03-05 14:10:00 +01:00
more than 30 days before the file: the file's|2021-01-01|08:00:00|2021-03-05 13:10:00 UTC|05032021 141000|-63|Examination time: 2021-03-05 14:10:00 +01:00 (the file's last-write time: the export's date is more than 30 days before the file's);Examination time: the export's own date and time 2021-01-01 08:00:00 is 63 days before the file's last-write time 2021-03-05 14:10:00 +01:00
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
  local body=$IBM_NEW$PATIENT$M1_UTC
  lines 8410 REF_R_CYL 8411 "Right cylinder" 8420 -0.50 8421 D \
    8410 REF_R_AXIS 8411 "Right axis" 8420 90 \
    6228 '___________REF data:___________________________________________________' \
    6228 $'OD\tSph\tCyl\tAxis\tSE\tOS\tSph\tCyl\tAxis\tSE' \
    6228 $'REF\tn/a\t -0.50\t\t90\t-1.5e0\t\t\t\t\t'
  record_6310 "$body$REPLY"
  expect_result "$W/run/out.gdt" "$REPLY"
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

# The patient's names, as the practice system reads them back.
LAST='Weißmüller-Jäger' FIRST='Jörg Ümit-Änne Öz'
# encoded_lines CHARSET FIELD CONTENT...: like lines, each content written in
# CHARSET (a 9206 digit or a setting word) before its bytes are counted.
encoded_lines() {
  local set=$1 args=() content
  shift
  while (($# >= 2)); do
    content=$(printf '%s' "$2" | iconv -f UTF-8 -t "$(iconv_name "$set")")
    args+=("$1" "$content")
    shift 2
  done
  lines "${args[@]}"
}
# patient_request FILE ENCODING: a request naming the patient in ENCODING
# (a 9206 digit, or "none" for code page 437 without a 9206 line).
patient_request() {
  local head=''
  if [[ $2 != none ]]; then
    lines 9206 "$2"
    head=$REPLY
  fi
  encoded_lines "$2" 3000 4711 3101 "$LAST" 3102 "$FIRST"
  printf '%s%s' "$head" "$REPLY" >"$1"
}
# read_names FILE: sets REPLY to "last|first" of the record FILE, decoded
# strictly by its own 9206 line; fails the case when that cannot be done.
read_names() {
  local digit last first
  digit=$(grep -a '^...9206' "$1" | head -n 1 | cut -c8- | tr -d '\r')
  if [[ ! $digit =~ ^[123]$ ]]; then
    fail "no 9206 line of a character set"
    return
  fi
  last=$(grep -a '^...3101' "$1" | cut -c8- | tr -d '\r' | iconv -f "$(iconv_name "$digit")" -t UTF-8) ||
    fail "3101 is not valid in the record's own character set $digit"
  first=$(grep -a '^...3102' "$1" | cut -c8- | tr -d '\r' | iconv -f "$(iconv_name "$digit")" -t UTF-8) ||
    fail "3102 is not valid in the record's own character set $digit"
  REPLY="$last|$first"
}

# Every pair of request character set (9206 1, 2, 3, or none) and setting
# (none, 7-bit, ibm, ansi): read by its own 9206, the record names the patient
# as the request did, and its 9206 is the setting's, else the request's.
case_patient_names() {
  local request setting want
  for request in 1 2 3 none; do
    for setting in unset 7-bit ibm ansi; do
      begin "6310 patient names: request in ${request/none/code page 437 without 9206}, character set $setting"
      std_inputs "$W/run/in"
      patient_request "$W/run/in/TOLXEDV1.GDT" "$request"
      local extra=()
      [[ $setting == unset ]] || extra=("character set = $setting")
      std_config "$W/run/conf" "no output" "record type = 6310" ${extra[@]+"${extra[@]}"}
      TZ=UTC0 run conf
      expect_rc 0
      check_6310 "$W/run/out.gdt"
      want=${request/none/2}
      [[ $setting == unset ]] || want=$(set_digit "$setting")
      expect_lines "$W/run/out.gdt" 9206 "$want"
      read_names "$W/run/out.gdt"
      [[ $REPLY == "$LAST|$FIRST" ]] || fail "names read back as '$REPLY'"
      end
    done
  done
  begin "6310 patient names: 'request character set = ansi' for a windows-1252 request without 9206"
  std_inputs "$W/run/in"
  encoded_lines ansi 3000 4711 3101 "$LAST" 3102 "$FIRST"
  printf '%s' "$REPLY" >"$W/run/in/TOLXEDV1.GDT"
  std_config "$W/run/conf" "no output" "record type = 6310" "request character set = ansi"
  TZ=UTC0 run conf
  expect_rc 0
  expect_lines "$W/run/out.gdt" 9206 3
  read_names "$W/run/out.gdt"
  [[ $REPLY == "$LAST|$FIRST" ]] || fail "names read back as '$REPLY'"
  end
  begin "6310 patient names: a letter the record's set lacks becomes '?'"
  std_inputs "$W/run/in"
  encoded_lines ansi 9206 3 3000 4711 3101 "Dupré" 3102 "$FIRST"
  printf '%s' "$REPLY" >"$W/run/in/TOLXEDV1.GDT"
  std_config "$W/run/conf" "no output" "record type = 6310" "character set = 7-bit"
  TZ=UTC0 run conf
  expect_rc 0
  check_6310 "$W/run/out.gdt"
  read_names "$W/run/out.gdt"
  [[ $REPLY == "Dupr?|$FIRST" ]] || fail "names read back as '$REPLY'"
  end
  begin "6302 record: the request's lines byte for byte, whatever the character sets say"
  std_inputs "$W/run/in"
  patient_request "$W/run/in/TOLXEDV1.GDT" 1
  std_config "$W/run/conf" "no output" "character set = ansi" "request character set = ibm"
  run conf
  expect_rc 0
  lines 3000 4711 3101 "Wei~m}ller-J{ger" 3102 'J|rg ]mit-[nne \z' 8402 M1
  expect_result "$W/run/out.gdt" "$HEAD$(printf '0148100%05d' $((27 + ${#REPLY})))"$'\r\n'"$REPLY"
  end
}

# A request whose length digits miscount its lines: a name counted in
# characters, not in its UTF-8 bytes, and digits that are far off. The 6302
# record copies the request's lines as they stand; the 6310 record writes
# each with the digits its bytes give, so that a reader trusting them reads
# the record through.
case_request_with_wrong_length_digits() {
  local type
  for type in 6302 6310; do
    begin "request with wrong length digits, record $type"
    std_inputs "$W/run/in"
    # "Müller" is 6 characters but 7 bytes: the line has 16, not 15.
    local request=$'01330004711\r\n0153101M\xc3\xbcller\r\n0993102Jo\r\n0103103\r\n'
    printf '%s' "$request" >"$W/run/in/TOLXEDV1.GDT"
    std_config "$W/run/conf" "no output" "record type = $type"
    TZ=UTC0 run conf
    expect_rc 0
    if [[ $type == 6302 ]]; then
      local body=$'01330004711\r\n0153101M\xc3\xbcller\r\n0993102Jo\r\n0103103\r\n'$MODEL_M1
      printf '%s0148100%05d\r\n%s' "$HEAD" $((${#HEAD} + 14 + $(printf '%s' "$body" | wc -c))) \
        "$body" >"$W/expected"
      same_bytes "result file" "$W/expected" "$W/run/out.gdt"
    else
      lines 3000 4711 3101 $'M\xc3\xbcller' 3102 Jo 3103 ''
      record_6310 "$IBM_NEW$REPLY$M1_UTC"
      expect_result "$W/run/out.gdt" "$REPLY"
    fi
    expect_files "$W/run/in"
    end
  done
}

# ---------------------------------------------------------------- main

case_bundled_sample
case_settings_lines
case_routing_and_version
case_date_and_time
case_device_time
case_test_values
case_character_sets
case_patient_names
case_request_with_wrong_length_digits

finish
