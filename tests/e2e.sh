#!/usr/bin/env bash
# End-to-end checks of the built converter: command-line forms, config.txt,
# early ends, the pause rule, the newest XML file and the result records, and
# that an examination is never delivered twice: an export written again, two
# workstations on one export folder, the ledger's bound, --deliver-again.
# Helpers, fixtures and the environment for a runner: tests/e2e_lib.sh.
#
# Usage: bash tests/e2e.sh PROGRAM
# shellcheck source=tests/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# ---------------------------------------------------------------- cases

case_three_arguments() {
  begin "3 arguments: no config.txt read, level 2, no pause"
  # A config.txt beside the program and in the current directory that would
  # change the paths and the level if it were read.
  mkdir "$W/run/app" "$W/run/out dir"
  cp "$PROG" "$W/run/app/"
  put_config "$W/run/app/config.txt" nowhere nowhere/r.gdt nowhere/o.gdt "all output"
  put_config "$W/run/config.txt" nowhere nowhere/r.gdt nowhere/o.gdt "all output"
  std_inputs "$W/run/exams 1"
  run_in "$W/run" "app/$PROG_NAME" "exams 1" "exams 1/TOLXEDV1.GDT" "out dir/result.gdt"
  expect_stdout $'Detected model "M1"\r\n'
  expect_rc 0
  expect_result "$W/run/out dir/result.gdt" "$REC_STD"
  expect_files "$W/run/exams 1"
  end
}

# The empty tonometry section gives the table with no reading column.
TM_EMPTY=$'0806228___________Tonometry data:_____________________________________________\r\n'\
$'0226228OD\tAvg\tOS\tAvg\r\n'\
$'0186228BT\t\tmmHg\t\r\n'\
$'0216228BTCor\t\tmmHg\t\r\n'\
$'0186228Pach\t\tmm\t\r\n'

case_one_argument_all_output() {
  begin "1 argument: its config.txt sets all output; progress lines in order"
  put_xml "$W/run/in/exam.xml" "$(xml_doc "$(common M1)<nsTM:Measure/>")"
  # Bare LF line ends and no line end at the last line: collected with CR LF.
  printf '01330004711\n0123101Doe' >"$W/run/in/TOLXEDV1.GDT"
  put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "all output"
  run conf
  strip_6228 "$TM_EMPTY"
  v4_complete conf "in${SEP}exam.xml" in/TOLXEDV1.GDT out.gdt M1 "$REPLY"
  expect_stdout "$EXP"
  expect_rc 0
  expect_result "$W/run/out.gdt" "$HEAD"$'014810000222\r\n'"$PATIENT$MODEL_M1$TM_EMPTY"
  expect_files "$W/run/in"
  end
}

case_config_beside_program() {
  local args argline
  for argline in "" "x y" "a b c d"; do
    read -r -a args <<<"$argline"
    begin "${#args[@]} arguments: config.txt beside the program, not in the current directory"
    mkdir "$W/run/app"
    cp "$PROG" "$W/run/app/"
    put_config "$W/run/app/config.txt" in in/TOLXEDV1.GDT out.gdt "all output"
    put_config "$W/run/config.txt" nowhere nowhere/r.gdt nowhere/o.gdt "no output"
    std_inputs "$W/run/in"
    run_in "$W/run" "app/$PROG_NAME" ${args[@]+"${args[@]}"}
    v4_complete "$(program_dir app)" "in${SEP}exam.xml" in/TOLXEDV1.GDT out.gdt M1 ""
    expect_stdout "$EXP"
    expect_rc 0
    expect_result "$W/run/out.gdt" "$REC_STD"
    expect_files "$W/run/in"
    end
  done
}

case_config_not_loaded() {
  local kind
  for kind in missing empty "two lines"; do
    begin "config.txt $kind: error line, default paths beside the program, pause at level 2"
    mkdir "$W/run/app"
    cp "$PROG" "$W/run/app/"
    std_inputs "$W/run/app"
    put_config "$W/run/config.txt" nowhere nowhere/r.gdt nowhere/o.gdt "no output"
    local left=("$PROG_NAME" EDV1TOLX.GDT)
    case $kind in
      empty) : >"$W/run/app/config.txt"; left+=(config.txt) ;;
      "two lines")
        # Its paths must not stay in force: they lead to another examination.
        put_config "$W/run/app/config.txt" other other/TOLXEDV1.GDT
        std_inputs "$W/run/other"
        left+=(config.txt) ;;
    esac
    run_in "$W/run" "app/$PROG_NAME"
    add '- Error loading config file "%s%sconfig.txt"\r\nUsing default values.\r\n' \
      "$(program_dir app)" "$SEP"
    add 'Detected model "M1"\r\n%s' "$PAUSE"
    expect_stdout "$EXP"
    expect_rc 0
    expect_result "$W/run/app/EDV1TOLX.GDT" "$REC_STD"
    expect_files "$W/run/app" "${left[@]}"
    [[ $kind == "two lines" ]] && expect_files "$W/run/other" exam.xml TOLXEDV1.GDT
    end
  done
}

case_bare_name_through_path() {
  local kind bin
  for kind in "with config.txt" "without config.txt"; do
    if ((${#RUNNER[@]})); then
      skip "bare program name through PATH, $kind" "not possible under a runner"
      continue
    fi
    begin "bare program name through PATH, $kind beside it"
    bin=$W/bin
    mkdir "$bin"
    cp "$PROG" "$bin/"
    std_inputs "$bin"
    put_config "$W/run/config.txt" nowhere nowhere/r.gdt nowhere/o.gdt "no output"
    if [[ $kind == "with config.txt" ]]; then
      put_config "$bin/config.txt" "$bin" "$bin/TOLXEDV1.GDT" "$bin/out.gdt" "all output"
      PATH="$bin:$PATH" run_in "$W/run" "$PROG_NAME"
      v4_complete "$bin" "$bin/exam.xml" "$bin/TOLXEDV1.GDT" "$bin/out.gdt" M1 ""
      expect_result "$bin/out.gdt" "$REC_STD"
      expect_files "$bin" "$PROG_NAME" config.txt out.gdt
    else
      PATH="$bin:$PATH" run_in "$W/run" "$PROG_NAME"
      add '- Error loading config file "%s/config.txt"\r\nUsing default values.\r\n' "$bin"
      add 'Detected model "M1"\r\n%s' "$PAUSE"
      expect_result "$bin/EDV1TOLX.GDT" "$REC_STD"
      expect_files "$bin" "$PROG_NAME" EDV1TOLX.GDT
    fi
    expect_stdout "$EXP"
    expect_rc 0
    expect_files "$W/run" config.txt
    end
  done
}

case_early_ends() {
  local kind word pauses left
  while IFS='|' read -r kind word pauses; do
    begin "early end, $kind, \"$word\": exit 255, inputs kept, $pauses pause(s)"
    put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "$word"
    mkdir "$W/run/in"
    printf '%s' "$REQUEST" >"$W/run/in/TOLXEDV1.GDT"
    case $kind in
      "no XML file")
        # Other extensions do not match.
        put_xml "$W/run/in/exam.xml.bak" "$(xml_doc "$(common M1)")"
        put_xml "$W/run/in/exam.txt" "$(xml_doc "$(common M1)")"
        left=(TOLXEDV1.GDT exam.xml.bak exam.txt) ;;
      "no XML directory")
        put_config "$W/run/conf/config.txt" missing in/TOLXEDV1.GDT out.gdt "$word"
        left=(TOLXEDV1.GDT) ;;
      "malformed XML") put_xml "$W/run/in/exam.xml" '<Data><nsCommon:Common></Data>' ;;
      "empty XML file") put_xml "$W/run/in/exam.xml" '' ;;
      "XML without root element") put_xml "$W/run/in/exam.xml" $'<?xml version="1.0"?>\n<!-- note -->\n' ;;
    esac
    run conf
    [[ $word == "all output" ]] && v4_config conf
    case $kind in
      "no XML file") add '- Error locating XML file at path "in"\r\n' ;;
      "no XML directory") add '- Error locating XML file at path "missing"\r\n' ;;
      *)
        left=(TOLXEDV1.GDT exam.xml)
        if [[ $word == "all output" ]]; then
          v4_found "in${SEP}exam.xml"
          add '+ Loaded input GDT file "in/TOLXEDV1.GDT"\r\n'
        fi
        add '- Error loading input XML file "in%sexam.xml"\r\n' "$SEP" ;;
    esac
    ((pauses)) && add '%s' "$PAUSE"
    expect_stdout "$EXP"
    expect_pauses "$pauses"
    expect_rc 255
    expect_files "$W/run/in" "${left[@]}"
    expect_no_file "$W/run/out.gdt"
    end
  done <<'EOF'
no XML file|no output|0
no XML file|pause on fatal error|1
no XML file|pause on error|1
no XML file|pause|1
no XML file|all output|1
no XML directory|pause on error|1
malformed XML|no output|0
malformed XML|pause on fatal error|1
malformed XML|pause on error|1
malformed XML|pause|1
malformed XML|all output|1
empty XML file|pause on fatal error|1
XML without root element|pause on error|1
EOF
}

case_complete_runs() {
  local word request pauses result
  while IFS='|' read -r word request pauses; do
    begin "complete run, \"$word\", request $request: $pauses pause(s)"
    std_inputs "$W/run/in"
    put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "$word"
    result=$REC_STD
    case $request in
      missing) rm "$W/run/in/TOLXEDV1.GDT"; result=$REC_NO_PATIENT ;;
      "without patient number")
        # The collected lines still reach the result.
        printf '01380006302\r\n0123101Doe\r\n' >"$W/run/in/TOLXEDV1.GDT"
        result=$HEAD$'014810000050\r\n0123101Doe\r\n'$MODEL_M1 ;;
    esac
    run conf
    if [[ $word == "all output" ]]; then
      v4_config conf
      v4_found "in${SEP}exam.xml"
    fi
    if [[ $request == loaded ]]; then
      [[ $word == "all output" ]] && add '+ Loaded input GDT file "in/TOLXEDV1.GDT"\r\n'
    else
      add '- Error loading input GDT file "in/TOLXEDV1.GDT"\r\n'
    fi
    [[ $word == "all output" ]] && add '+ Loaded input XML file "in%sexam.xml"\r\n' "$SEP"
    add 'Detected model "M1"\r\n'
    [[ $word == "all output" ]] && add '+ Written output GDT file "out.gdt"\r\n'
    ((pauses)) && add '%s' "$PAUSE"
    expect_stdout "$EXP"
    expect_pauses "$pauses"
    expect_rc 0
    expect_result "$W/run/out.gdt" "$result"
    expect_files "$W/run/in"
    end
  done <<'EOF'
no output|loaded|0
pause on fatal error|loaded|0
pause on error|loaded|0
pause|loaded|1
all output|loaded|1
no output|missing|0
pause on fatal error|missing|0
pause on error|missing|1
pause|missing|1
all output|missing|1
pause on error|without patient number|1
EOF
}

case_result_not_opened() {
  local word pauses
  while IFS='|' read -r word pauses; do
    begin "result directory missing, \"$word\": error line, exit -1, inputs kept, $pauses pause(s)"
    std_inputs "$W/run/in"
    put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT nodir/out.gdt "$word"
    run conf
    if [[ $word == "all output" ]]; then
      v4_config conf
      v4_found "in${SEP}exam.xml"
      add '+ Loaded input GDT file "in/TOLXEDV1.GDT"\r\n'
      add '+ Loaded input XML file "in%sexam.xml"\r\n' "$SEP"
    fi
    add 'Detected model "M1"\r\n- Error opening output GDT file "nodir/out.gdt"\r\n'
    ((pauses)) && add '%s' "$PAUSE"
    expect_stdout "$EXP"
    expect_pauses "$pauses"
    expect_rc 255
    expect_files "$W/run/in" TOLXEDV1.GDT exam.xml
    expect_no_file "$W/run/nodir"
    end
  done <<'EOF'
pause on fatal error|0
pause on error|1
all output|1
EOF
}

# Model text and section lookup: root content (printf %b; a whole document
# when it starts with "<?xml"), the model as the console shows it, the 8402
# line (%b) and the 8100 value.
case_model_and_sections() {
  local name content model line length
  while IFS='|' read -r name content model line length; do
    begin "root content: $name"
    mkdir "$W/run/in"
    printf -v content '%b' "$content"
    [[ $content == '<?xml'* ]] || content=$(xml_doc "$content")
    put_xml "$W/run/in/exam.xml" "$content"
    printf '%s' "$REQUEST" >"$W/run/in/TOLXEDV1.GDT"
    run in in/TOLXEDV1.GDT out.gdt
    add 'Detected model "%b"\r\n' "$model"
    expect_stdout "$EXP"
    expect_rc 0
    printf -v line '%b' "$line"
    expect_result "$W/run/out.gdt" "$HEAD"0148100"$length"$'\r\n'"$PATIENT$line"
    expect_files "$W/run/in"
    end
  done <<'EOF'
no nsCommon:Common|<Other>X</Other>||0098402\r\n|00061
nsCommon:Common without nsCommon:ModelName|<nsCommon:Common><nsCommon:Company>X</nsCommon:Company></nsCommon:Common>||0098402\r\n|00061
empty nsCommon:ModelName|<nsCommon:Common><nsCommon:ModelName/></nsCommon:Common>||0098402\r\n|00061
nsCommon:ModelName holding an element|<nsCommon:Common><nsCommon:ModelName><b>X</b></nsCommon:ModelName></nsCommon:Common>||0098402\r\n|00061
nsCommon:Common in other letter case|<nsCommon:common><nsCommon:ModelName>X</nsCommon:ModelName></nsCommon:common>||0098402\r\n|00061
model with an entity and blanks|<nsCommon:Common><nsCommon:ModelName> A&amp;B </nsCommon:ModelName></nsCommon:Common>| A&B |0148402 A&B \r\n|00066
model with a two-byte character|<nsCommon:Common><nsCommon:ModelName>Mod\xc3\xa8l</nsCommon:ModelName></nsCommon:Common>|Mod\xc3\xa8l|0158402Mod\xc3\xa8l\r\n|00067
no section as a direct child in its exact name|<nsCommon:Common><nsCommon:ModelName>M1</nsCommon:ModelName></nsCommon:Common><nsREF:measure/><nskm:Measure/><Wrap><nsREF:Measure/><nsKM:Measure/><nsTM:Measure/></Wrap>|M1|0118402M1\r\n|00063
EOF
}

case_newest_xml_choice() {
  # a.XML and b.xml lie in the same second; each row makes the other one
  # newer by a fraction of it, so that a choice by whole seconds, which falls
  # back to the listing order, fails in one of the two rows.
  local newer older t='2021-03-05' in other
  while IFS='|' read -r newer older; do
    begin "*.xml choice: $newer newest by nanoseconds; .XML matches, other extensions ignored"
    in=$W/run/in
    put_xml "$in/old.xml" "$(xml_doc "$(common old)")" "$t 10:00:00 UTC"
    put_xml "$in/a.XML" "$(xml_doc "$(common a)")"
    put_xml "$in/b.xml" "$(xml_doc "$(common b)")"
    touch -d "$t 14:05:33.3 UTC" "$in/$older"
    touch -d "$t 14:05:33.7 UTC" "$in/$newer"
    put_xml "$in/mid.xml" "$(xml_doc "$(common mid)")" "$t 11:00:00 UTC"
    for other in later.xml.bak later.txt later.xmlx xml; do
      put_xml "$in/$other" "$(xml_doc "$(common "$other")")" "$t 16:00:00 UTC"
    done
    printf '%s' "$REQUEST" >"$in/TOLXEDV1.GDT"
    put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "all output"
    run conf
    v4_complete conf "in${SEP}$newer" in/TOLXEDV1.GDT out.gdt "${newer%.*}" ""
    # The older exports are set aside, oldest first, before the pause.
    EXP=${EXP%"$PAUSE"}
    for other in old.xml mid.xml "$older"; do
      add '- Older export set aside "in%s%s.not-converted"\r\n' "$SEP" "$other"
    done
    add '%s' "$PAUSE"
    expect_stdout "$EXP"
    expect_rc 0
    expect_result "$W/run/out.gdt" "$HEAD"$'014810000062\r\n'"$PATIENT"$'0108402'"${newer%.*}"$'\r\n'
    expect_files "$in" "$older.not-converted" later.txt later.xml.bak later.xmlx \
      mid.xml.not-converted old.xml.not-converted xml
    end
  done <<'EOF'
a.XML|b.xml
b.xml|a.XML
EOF

  begin "*.xml choice: a newer directory named sub.xml competes and fails to load"
  in=$W/run/in
  std_inputs "$in"
  mkdir "$in/sub.xml"
  touch -d "2021-03-06 10:00:00 UTC" "$in/sub.xml"
  run in in/TOLXEDV1.GDT out.gdt
  add '- Error loading input XML file "in%ssub.xml"\r\n%s' "$SEP" "$PAUSE"
  expect_stdout "$EXP"
  expect_rc 255
  expect_files "$in" TOLXEDV1.GDT exam.xml sub.xml
  expect_no_file "$W/run/out.gdt"
  end
}

# The bundled sample's result lines, each length checked by hand.
SAMPLE_6228=$'0806228___________REF data:___________________________________________________\r\n'\
$'0496228OD\tSph\tCyl\tAxis\tSE\tOS\tSph\tCyl\tAxis\tSE\tPD\r\n'\
$'0606228REF\t-1.25\t-0.50\t90\t-1.50\t\t-1.00\t-0.25\t85\t-1.13\t62.0\r\n'\
$'0806228___________Kerato data:________________________________________________\r\n'\
$'0386228OD\tH\tV\tAve\tCyl\tOS\tH\tV\tAve\tCyl\r\n'\
$'0456228R\t7.80\t7.65\t7.72\t\tmm\t7.85\t7.70\t7.78\t\r\n'\
$'0646228Power\t43.25\t44.00\t43.75\t-0.75\tD\t43.00\t43.75\t43.50\t-0.75\r\n'\
$'0356228Axis\t180\t90\t\t180\t\xb0\t5\t95\t\t5\r\n'\
$'0806228___________Tonometry data:_____________________________________________\r\n'\
$'0346228OD\tAvg\t0\t1\t2\tOS\tAvg\t0\t1\t2\r\n'\
$'0386228BT\t15\t14\t15\t16\tmmHg\t17\t17\t18\t\r\n'\
$'0476228BTCor\t15.8\t15.5\t16.0\t\tmmHg\t17.0\t17.0\t\t\r\n'\
$'0546228Pach\t0.552\t0.551\t0.553\t\tmm\t0.560\t0.560\t0.561\t\r\n'
# Its request's patient lines (9218, 3000, 3101, 3102, 3103, 3110) and model.
SAMPLE_HEAD=$'01380006302\r\n014810000834\r\n'\
$'014921802.10\r\n01330004711\r\n0173101Beispiel\r\n0133102Anna\r\n017310312081964\r\n01031102\r\n'\
$'0198402XR-3 Combi\r\n'

case_bundled_sample() {
  begin "bundled sample with all three sections, byte for byte"
  mkdir "$W/run/in"
  cp "$EXAMPLES/exam-2026-12-15-0941.xml" "$EXAMPLES/TOLXEDV1.GDT" "$W/run/in/"
  run in in/TOLXEDV1.GDT EDV1TOLX.GDT
  strip_6228 "$SAMPLE_6228"
  add 'Detected model "XR-3 Combi"\r\n%s' "$REPLY"
  expect_stdout "$EXP"
  expect_rc 0
  expect_result "$W/run/EDV1TOLX.GDT" "$SAMPLE_HEAD$SAMPLE_6228"
  expect_files "$W/run/in"
  end
}

# A folder whose name goes beyond ASCII, in UTF-8 as this script spells it.
GERAETE=$'Ger\xc3\xa4te'
PRUEFUNG=$'Pr\xc3\xbcfung.xml'

case_folder_beyond_ascii() {
  local saved named in app
  # wine names the files of Linux through the locale's character set: in
  # UTF-8, as this script writes the names, like a Windows file system shows
  # them to the Windows program.
  local RUNNER=(${RUNNER[@]+"${RUNNER[@]}"})
  ((${#RUNNER[@]})) && RUNNER=(env LC_ALL=C.UTF-8 "${RUNNER[@]}")
  for saved in UTF-8 windows-1252; do
    # Linux takes the bytes of config.txt as they are: in windows-1252 they
    # name another folder than the one made here.
    if [[ $saved == windows-1252 && ${XML2GDT_WINDOWS:-} != 1 ]]; then
      skip "config.txt saved as $saved names the folder $GERAETE" "Windows program only"
      continue
    fi
    begin "config.txt saved as $saved names the folder $GERAETE: converted, inputs deleted"
    named=$GERAETE
    [[ $saved == windows-1252 ]] && named=$'Ger\xe4te'
    in=$W/run/$GERAETE
    put_xml "$in/Export/$PRUEFUNG" "$(xml_doc "$(common M1)")"
    printf '%s' "$REQUEST" >"$in/TOLXEDV1.GDT"
    put_config "$W/run/conf/config.txt" "$named${SEP}Export$SEP" "$named${SEP}TOLXEDV1.GDT" \
      "$named${SEP}EDV1TOLX.GDT" "pause on error"
    run conf
    expect_stdout $'Detected model "M1"\r\n'
    expect_rc 0
    expect_result "$in/EDV1TOLX.GDT" "$REC_STD"
    expect_files "$in/Export"
    expect_files "$in" Export EDV1TOLX.GDT
    end
  done

  begin "the program in the folder $GERAETE finds config.txt beside it"
  app=$W/run/$GERAETE/app
  mkdir -p "$app"
  cp "$PROG" "$app/"
  put_config "$app/config.txt" in in/TOLXEDV1.GDT out.gdt "pause on error"
  std_inputs "$W/run/in"
  run_in "$W/run" "$GERAETE/app/$PROG_NAME"
  expect_stdout $'Detected model "M1"\r\n'
  expect_rc 0
  expect_result "$W/run/out.gdt" "$REC_STD"
  expect_files "$W/run/in"
  end
}

# In a console window (wine's, on a terminal made by script) the Windows
# program writes characters: the degree sign of the keratometry table (the
# byte 0xB0) and an umlaut path (UTF-8) both read right, where the bytes
# written as they are show the degree sign as another character.
case_console_window() {
  if [[ ${XML2GDT_WINDOWS:-} != 1 ]] || ! command -v script >/dev/null; then
    skip "lines in a console window" "the Windows program under wine, with script for a terminal"
    return
  fi
  begin "console window: the degree sign and an umlaut path read as characters"
  local in=$W/run/$GERAETE command
  mkdir -p "$in"
  cp "$EXAMPLES/exam-2026-12-15-0941.xml" "$in/"
  put_config "$W/run/conf/config.txt" "$GERAETE" "$GERAETE${SEP}TOLXEDV1.GDT" \
    "$GERAETE${SEP}EDV1TOLX.GDT" "no output"
  printf -v command 'cd %q && exec env LC_ALL=C.UTF-8 %s %q conf </dev/null' "$W/run" \
    "${RUNNER[*]}" "$PROG"
  LC_ALL=C.UTF-8 timeout 120 script -qec "$command" /dev/null >"$W/terminal" 2>&1
  # What the terminal shows: its control sequences and the tab stops' blanks left out.
  sed -E 's/\x1b\[[?0-9;]*[a-zA-Z]//g; s/ +/ /g; s/\r//g' "$W/terminal" >"$W/shown"
  local want
  for want in "- Error loading input GDT file \"$GERAETE${SEP}TOLXEDV1.GDT\"" \
    $'Axis 180 90 180 \xc2\xb0 5 95 5'; do
    grep -qaF -- "$want" "$W/shown" || fail "the terminal does not show: $want"
  done
  grep -qaF $'\xe2\x96\x91' "$W/shown" && fail "the degree sign shown as another character"
  # Converted without a request, so that an error line names the umlaut path.
  expect_files "$in" EDV1TOLX.GDT
  end
}

# ---------------------------------------------------------------- never twice

# device_xml MODEL TIME [SECTIONS]: an export of serial number 100234 measured
# on 2026-12-15 at TIME, as the device's texts say.
device_xml() {
  xml_doc "<nsCommon:Common><nsCommon:ModelName>$1</nsCommon:ModelName><nsCommon:MachineNo>100234</nsCommon:MachineNo><nsCommon:Date>2026-12-15</nsCommon:Date><nsCommon:Time>$2</nsCommon:Time></nsCommon:Common>${3:-}"
}
REC_M1_ONLY=$HEAD$'014810000063\r\n'$PATIENT$MODEL_M1
REQUEST_4712=$'01380006302\r\n01330004712\r\n0123101Roe\r\n'

# The device writes the export again after it was converted: the same bytes,
# or the same examination in other bytes. It is set aside, never handed to
# the next patient; the run goes on as if it were not there. Where the time
# has no seconds, only the same bytes tell that it is the same examination.
case_written_again() {
  local how first again in
  while IFS='|' read -r how first again; do
    begin "an export written again after its conversion, $how"
    in=$W/run/in
    put_xml "$in/exam.xml" "$(device_xml M1 "$first")"
    printf '%s' "$REQUEST" >"$in/TOLXEDV1.GDT"
    run in in/TOLXEDV1.GDT out.gdt
    expect_rc 0
    expect_result "$W/run/out.gdt" "$REC_M1_ONLY"
    rm "$W/run/out.gdt"  # imported by the practice software
    # Written again, then the next patient's request, with an older export
    # of that patient's lying there.
    put_xml "$in/exam.xml" "$(device_xml M1 "$first" "$again")" '2021-03-05 14:05:35 UTC'
    put_xml "$in/older.xml" "$(device_xml OLD 08:00:00)" '2021-03-05 08:00:00 UTC'
    printf '%s' "$REQUEST_4712" >"$in/TOLXEDV1.GDT"
    run in in/TOLXEDV1.GDT out.gdt
    expect_rc 0
    if [[ $first == *:*:* || -z $again ]]; then
      add '- Export already delivered, set aside "in%sexam.xml.delivered"\r\n' "$SEP"
      add 'Detected model "OLD"\r\n%s' "$PAUSE"
      expect_stdout "$EXP"
      expect_result "$W/run/out.gdt" $'01380006302\r\n014810000064\r\n01330004712\r\n0123101Roe\r\n0128402OLD\r\n'
      # A third copy, for a third patient: set aside under the next number.
      put_xml "$in/exam.xml" "$(device_xml M1 "$first")" '2021-03-05 14:05:37 UTC'
      printf '%s' "$REQUEST" >"$in/TOLXEDV1.GDT"
      run in in/TOLXEDV1.GDT out.gdt
      expect_rc 255
      EXP=
      add '- Export already delivered, set aside "in%sexam.xml (2).delivered"\r\n' "$SEP"
      add '- Error locating XML file at path "in"\r\n%s' "$PAUSE"
      expect_stdout "$EXP"
      expect_files "$in" TOLXEDV1.GDT exam.xml.delivered "exam.xml (2).delivered" xml2gdt.delivered
    else
      # Another examination as far as anyone can tell: converted, the older one aside.
      add 'Detected model "M1"\r\n- Older export set aside "in%solder.xml.not-converted"\r\n%s' "$SEP" "$PAUSE"
      expect_stdout "$EXP"
      expect_files "$in" older.xml.not-converted xml2gdt.delivered
    fi
    end
  done <<'EOF'
the same bytes|09:41:12|
other bytes, the same device texts|09:41:12|<!-- written again -->
the same bytes, a time without seconds|09:41|
other bytes, a time without seconds|09:41|<!-- written again -->
EOF
}

# Two workstations, each with its own result file, on one export folder:
# they share its ledger, so the copy the device writes again after one has
# delivered it never reaches the other's patient.
case_two_workstations() {
  begin "two workstations on one export folder: an examination one delivered is set aside by the other"
  local in=$W/run/in
  mkdir -p "$W/run/a" "$W/run/b"
  put_xml "$in/exam.xml" "$(device_xml M1 09:41:12)"
  printf '%s' "$REQUEST" >"$W/run/a/TOLXEDV1.GDT"
  run in a/TOLXEDV1.GDT a/out.gdt
  expect_rc 0
  expect_result "$W/run/a/out.gdt" "$REC_M1_ONLY"
  put_xml "$in/exam.xml" "$(device_xml M1 09:41:12)" '2021-03-05 14:05:40 UTC'
  printf '%s' "$REQUEST_4712" >"$W/run/b/TOLXEDV1.GDT"
  run in b/TOLXEDV1.GDT b/out.gdt
  expect_rc 255
  add '- Export already delivered, set aside "in%sexam.xml.delivered"\r\n' "$SEP"
  add '- Error locating XML file at path "in"\r\n%s' "$PAUSE"
  expect_stdout "$EXP"
  expect_files "$W/run/b" TOLXEDV1.GDT
  expect_files "$in" exam.xml.delivered xml2gdt.delivered
  end
}

# ledger_with FILE IDENTITY...: a ledger holding these identities, oldest first.
ledger_with() {
  perl -MDigest::SHA=sha256_hex -e '
    print "# xml2gdt: examinations handed over from this folder\n";
    for my $identity (@ARGV) {
      (my $text = $identity) =~ s/([^!-~]|%)/sprintf("%%%02X", ord($1))/ge;
      print "d $text ", substr(sha256_hex($text), 0, 16), "\n";
    }' "${@:2}" >"$1"
}

# The ledger keeps the newest 1,000 examinations: one among them is set
# aside, one just older is converted again; the file stays bounded.
case_ledger_bound() {
  begin "the ledger's bound: the newest 1,000 examinations count, the file is written anew at 2,000 lines"
  local in=$W/run/in i fillers=()
  mkdir -p "$in"
  for ((i = 1; i <= 1997; i++)); do fillers+=("device 4:fill $i"); done
  # 1,999 entries: 07:00:00 just older than the newest 1,000, 07:00:01 the oldest of them.
  ledger_with "$in/xml2gdt.delivered" "${fillers[@]:0:998}" \
    "device 6:100234 10:2026-12-15 8:07:00:00" "device 6:100234 10:2026-12-15 8:07:00:01" \
    "${fillers[@]:998}"
  put_xml "$in/inside.xml" "$(device_xml INSIDE 07:00:01)"
  printf '%s' "$REQUEST" >"$in/TOLXEDV1.GDT"
  run in in/TOLXEDV1.GDT out.gdt
  expect_rc 255
  add '- Export already delivered, set aside "in%sinside.xml.delivered"\r\n' "$SEP"
  add '- Error locating XML file at path "in"\r\n%s' "$PAUSE"
  expect_stdout "$EXP"
  put_xml "$in/outside.xml" "$(device_xml M1 07:00:00)"
  run in in/TOLXEDV1.GDT out.gdt
  expect_rc 0
  expect_result "$W/run/out.gdt" "$REC_M1_ONLY"
  [[ $(wc -l <"$in/xml2gdt.delivered") == 1001 ]] ||
    fail "the ledger holds $(wc -l <"$in/xml2gdt.delivered") lines, expected its comment and 1,000"
  [[ $(tail -n 1 "$in/xml2gdt.delivered") == 'd device%206:100234%2010:2026-12-15%208:07:00:00 '* ]] ||
    fail "the newest entry is not the examination just delivered"
  expect_files "$in" inside.xml.delivered xml2gdt.delivered
  end
}

# xml2gdt --deliver-again: an export set aside as delivered is renamed back
# and no longer counted, so the next run hands it over once more.
case_deliver_again() {
  begin "--deliver-again: renamed back to .xml, no longer counted; the next run converts it"
  local in=$W/run/in
  put_xml "$in/exam.xml" "$(device_xml M1 09:41:12)"
  printf '%s' "$REQUEST" >"$in/TOLXEDV1.GDT"
  run in in/TOLXEDV1.GDT out.gdt
  expect_rc 0
  put_xml "$in/exam.xml" "$(device_xml M1 09:41:12)"
  printf '%s' "$REQUEST" >"$in/TOLXEDV1.GDT"
  run in in/TOLXEDV1.GDT out.gdt
  expect_rc 255
  # The device has written another export of that name meanwhile.
  put_xml "$in/exam.xml" "$(device_xml M2 10:00:00)"
  run --deliver-again "in${SEP}exam.xml.delivered"
  expect_rc 0
  EXP=
  add 'Export "in%sexam.xml.delivered": no longer counted as delivered in "in%sxml2gdt.delivered"\r\n' "$SEP" "$SEP"
  add 'Renamed to "in%sexam (2).xml"\r\n' "$SEP"
  add 'Have the practice software ask for that patient again: the next conversion may hand it over.\r\n'
  expect_stdout "$EXP"
  expect_files "$in" TOLXEDV1.GDT exam.xml "exam (2).xml" xml2gdt.delivered
  rm "$in/exam.xml"
  run in in/TOLXEDV1.GDT out.gdt
  expect_rc 0
  expect_stdout $'Detected model "M1"\r\n'
  expect_result "$W/run/out.gdt" "$REC_M1_ONLY"
  end

  begin "--deliver-again: an export not counted stays as it is; a missing one and no argument are errors"
  in=$W/run/in
  put_xml "$in/exam.xml" "$(device_xml M1 11:00:00)"
  run --deliver-again "in${SEP}exam.xml"
  expect_rc 0
  add 'Export "in%sexam.xml": not counted as delivered in "in%sxml2gdt.delivered"\r\n' "$SEP" "$SEP"
  add 'Have the practice software ask for that patient again: the next conversion may hand it over.\r\n'
  expect_stdout "$EXP"
  expect_files "$in" exam.xml
  run --deliver-again "in${SEP}gone.xml.delivered"
  expect_rc 255
  expect_stdout "- Error loading input XML file \"in${SEP}gone.xml.delivered\""$'\r\n'
  run --deliver-again
  expect_rc 255
  expect_stdout $'Usage: xml2gdt --deliver-again <export file>\r\n'
  expect_files "$in" exam.xml
  end
}

# ---------------------------------------------------------------- main

case_three_arguments
case_one_argument_all_output
case_config_beside_program
case_config_not_loaded
case_bare_name_through_path
case_early_ends
case_complete_runs
case_result_not_opened
case_model_and_sections
case_newest_xml_choice
case_bundled_sample
case_folder_beyond_ascii
case_console_window
case_written_again
case_two_workstations
case_ledger_bound
case_deliver_again

finish
