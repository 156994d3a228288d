#!/usr/bin/env bash
# End-to-end checks of the mistakes of a real installation: an older export
# left for the next patient, a request that must name a patient, config.txt as
# editors save it (byte-order mark, UTF-16, quoted paths), a folder argument
# with a stray quote at its end, a misspelt setting name or level word.
# Helpers, fixtures and the environment for a runner: tests/e2e_lib.sh.
#
# Usage: bash tests/setup.sh PROGRAM
# shellcheck source=tests/e2e_lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/e2e_lib.sh"

# ---------------------------------------------------------------- helpers

# request_for NUMBER: a request naming patient NUMBER.
request_for() { printf '01380006302\r\n0133000%s\r\n0123101Doe\r\n' "$1"; }
TWO_DAYS_AGO='2021-03-03 09:00:00 UTC'

# ---------------------------------------------------------------- cases

# The newer export goes to patient 4711; the older one is set aside, so the
# next run, for patient 4712 and without a new export, converts nothing.
case_older_export_never_for_the_next_patient() {
  begin "older and newer export: the newer converted, the older set aside, the next run finds none"
  put_xml "$W/run/in/old.xml" "$(xml_doc "$(common OLD)")" "$TWO_DAYS_AGO"
  put_xml "$W/run/in/new.xml" "$(xml_doc "$(common M1)")"
  request_for 4711 >"$W/run/in/TOLXEDV1.GDT"
  put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "pause on error"
  run conf
  add 'Detected model "M1"\r\n- Older export set aside "in%sold.xml.not-converted"\r\n%s' \
    "$SEP" "$PAUSE"
  expect_stdout "$EXP"
  expect_rc 0
  expect_result "$W/run/out.gdt" "$REC_STD"
  expect_files "$W/run/in" old.xml.not-converted
  request_for 4712 >"$W/run/in/TOLXEDV1.GDT"
  EXP=
  run conf
  add '- Error locating XML file at path "in"\r\n%s' "$PAUSE"
  expect_stdout "$EXP"
  expect_rc 255
  expect_result "$W/run/out.gdt" "$REC_STD"
  expect_files "$W/run/in" old.xml.not-converted TOLXEDV1.GDT
  end
}

# In a folder with the sticky bit, another user's file cannot be renamed:
# the run converts, reports the export it could not set aside and keeps it.
case_set_aside_refused() {
  if ((${#RUNNER[@]})) || [[ $(id -u) != 0 ]] || ! command -v setpriv >/dev/null; then
    skip "an older export that cannot be set aside" "needs root, setpriv and no runner"
    return
  fi
  begin "an older export that cannot be renamed: error line, the conversion stands"
  put_xml "$W/run/in/old.xml" "$(xml_doc "$(common OLD)")" "$TWO_DAYS_AGO"
  put_xml "$W/run/in/new.xml" "$(xml_doc "$(common M1)")"
  request_for 4711 >"$W/run/in/TOLXEDV1.GDT"
  chmod a+rx "$ROOT" "$ROOT/program" "$W"
  chmod 1777 "$W/run/in"
  chmod 777 "$W/run"
  chown 65534:65534 "$W/run/in/new.xml" "$W/run/in/TOLXEDV1.GDT"
  (cd "$W/run" && exec setpriv --reuid=65534 --regid=65534 --clear-groups "$PROG" in \
    in/TOLXEDV1.GDT out.gdt </dev/null >"$W/stdout" 2>"$W/stderr")
  RC=$?
  add 'Detected model "M1"\r\n- Error setting aside older export "in/old.xml"\r\n%s' "$PAUSE"
  expect_stdout "$EXP"
  expect_rc 0
  expect_result "$W/run/out.gdt" "$REC_STD"
  expect_files "$W/run/in" old.xml
  end
}

# require patient = yes: a request that is missing or names no patient ends
# the run early, touching nothing; --check says so and exits 1.
case_require_patient() {
  local kind before
  for kind in missing "no patient number"; do
    begin "require patient = yes, request $kind: early end, nothing touched, --check exits 1"
    std_inputs "$W/run/in"
    put_xml "$W/run/in/old.xml" "$(xml_doc "$(common OLD)")" "$TWO_DAYS_AGO"
    case $kind in
      missing) rm "$W/run/in/TOLXEDV1.GDT" ;;
      *) printf '01380006302\r\n0123101Doe\r\n' >"$W/run/in/TOLXEDV1.GDT" ;;
    esac
    put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "pause on fatal error" \
      "require patient = yes"
    before=$(snapshot)
    run conf
    add '- Error loading input GDT file "in/TOLXEDV1.GDT"\r\n%s' "$PAUSE"
    expect_stdout "$EXP"
    expect_rc 255
    expect_unchanged "$before"
    run --check conf
    expect_rc 1
    grep -qF 'a run ends without converting (require patient)' "$W/stdout" ||
      fail "--check does not say why: $(grep -a Request "$W/stdout")"
    expect_unchanged "$before"
    end
  done
  begin "require patient = yes with a patient number: converts as ever"
  std_inputs "$W/run/in"
  put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "pause on fatal error" \
    "require patient = yes"
  run conf
  expect_stdout $'Detected model "M1"\r\n'
  expect_rc 0
  expect_result "$W/run/out.gdt" "$REC_STD"
  end
}

# config.txt as editors save it. Rows: name, how it is written (printf %b of
# its bytes after the lines are joined), whether it is used.
case_config_as_saved() {
  local name how used
  while IFS='|' read -r name how used; do
    begin "config.txt $name"
    std_inputs "$W/run/in dir"
    mkdir "$W/run/out dir"
    local text
    text=$(printf '%s\r\n' "${how//@/\"}" "pause on error")
    text=${text//&/$'\r\n'}
    [[ $name == *BOM* ]] && text=$'\xef\xbb\xbf'$text
    mkdir -p "$W/run/conf"
    if [[ $name == *UTF-16* ]]; then
      printf '%s' "$text" | iconv -f UTF-8 -t UTF-16 >"$W/run/conf/config.txt"
    else
      printf '%s' "$text" >"$W/run/conf/config.txt"
    fi
    run conf
    if [[ $used == yes ]]; then
      expect_stdout $'Detected model "M1"\r\n'
      expect_rc 0
      expect_result "$W/run/out dir/out.gdt" "$REC_STD"
      expect_files "$W/run/in dir"
    else
      # The defaults: the XML folder is the program's, which holds no export.
      add '- Error loading config file "conf%sconfig.txt"\r\nUsing default values.\r\n' "$SEP"
      grep -qF -- "$(printf '%s' "$EXP")" "$W/stdout" || fail "no lines about config.txt"
      expect_rc 255
      expect_files "$W/run/in dir" exam.xml TOLXEDV1.GDT
      run --check conf
      grep -qF "Config file \"conf${SEP}config.txt\": saved as UTF-16; save it as ANSI or UTF-8"$'\r' \
        "$W/stdout" || fail "--check does not say why"
      expect_rc 1
    fi
    end
  done <<'EOF'
with a UTF-8 byte-order mark|in dir&in dir/TOLXEDV1.GDT&out dir/out.gdt|yes
with quotes around the paths|@in dir@&@in dir/TOLXEDV1.GDT@&@out dir/out.gdt@|yes
with a BOM and quotes|@in dir/@&@in dir/TOLXEDV1.GDT@&@out dir/out.gdt@|yes
saved as UTF-16|in dir&in dir/TOLXEDV1.GDT&out dir/out.gdt|no
EOF
}

# A practice system that passes "C:\cfg dir\" hands over `C:\cfg dir"`.
case_folder_argument_with_a_quote() {
  begin "a folder argument ending in a quote: the quote is dropped"
  std_inputs "$W/run/in"
  put_config "$W/run/cfg dir/config.txt" in in/TOLXEDV1.GDT out.gdt "all output"
  run 'cfg dir"'
  v4_complete "cfg dir" "in${SEP}exam.xml" in/TOLXEDV1.GDT out.gdt M1 ""
  expect_stdout "$EXP"
  expect_rc 0
  expect_result "$W/run/out.gdt" "$REC_STD"
  end
}

# A misspelt setting name is an error at every level; a misspelt level word
# keeps level 2; --check names both lines with what they could be.
case_misspelt_settings() {
  begin "misspelt setting name and level word: error line, pause, --check explains"
  std_inputs "$W/run/in"
  put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "pause on erorr" \
    "recordtype = 6310" "log-file"
  run conf
  add '- Unknown setting on line 5 of config file\r\nDetected model "M1"\r\n%s' "$PAUSE"
  expect_stdout "$EXP"
  expect_rc 0
  expect_result "$W/run/out.gdt" "$REC_STD"
  std_inputs "$W/run/in"
  run --check conf
  expect_rc 0
  local want
  for want in \
    "Config file \"conf${SEP}config.txt\" line 4 \"pause on erorr\": no level word (no output, pause on fatal error, pause on error, pause, all output); the level stays as it was" \
    "Config file \"conf${SEP}config.txt\" line 5 \"recordtype = 6310\": no such setting; the settings are record type, character set, request character set, log file, archive folder, require patient, settle time, report folder, report folder in record, report language, pairing, request valid for, export grace, history file"; do
    grep -qxF -- "$want"$'\r' "$W/stdout" || fail "--check lacks: $want"
  done
  grep -q 'line 6' "$W/stdout" && fail "--check names line 6, which has no '=' and is ignored"
  end
}

# v4_after_config LINES: the level-4 run of std_inputs in in/ to out.gdt,
# with LINES (printf %b) after the line about config.txt.
v4_after_config() {
  v4_config conf
  add '%b' "$1"
  v4_found "in${SEP}exam.xml"
  add '+ Loaded input GDT file "in/TOLXEDV1.GDT"\r\n+ Loaded input XML file "in%sexam.xml"\r\n' "$SEP"
  add 'Detected model "M1"\r\n+ Written output GDT file "out.gdt"\r\n%s' "$PAUSE"
}

# config.txt as people write it: blanks and tabs after a path or the level
# word, comments on line 1 and line 6. Rows: name | the lines (printf %b,
# joined by &, @ for a double quote) | the run's console (printf %b, PAUSE
# for the pause; V4: the level-4 run with these lines after the config
# line) | its exit code | whether it writes the standard result | the line
# --check shows (printf %b, SEP the path separator, @ a double quote; none:
# no line about a line of config.txt) | the exit code of --check.
case_config_variants() {
  local name text console rc result finding check_rc
  while IFS='|' read -r name text console rc result finding check_rc; do
    begin "config.txt variant: $name"
    std_inputs "$W/run/in"
    mkdir -p "$W/run/conf"
    printf '%b\r\n' "${text//&/\\r\\n}" | tr @ '"' >"$W/run/conf/config.txt"
    local before
    before=$(snapshot)
    run --check conf
    expect_rc "$check_rc"
    if [[ $finding == none ]]; then
      grep -aq '^Config file .* line ' "$W/stdout" &&
        fail "--check names a line: $(grep -a '^Config file .* line ' "$W/stdout" | head -n 2)"
    else
      printf -v finding '%b' "$finding"
      finding=${finding//@/\"}
      finding=${finding//SEP/$SEP}
      grep -qaxF -- "$finding"$'\r' "$W/stdout" ||
        fail "--check lacks: $finding; it shows: $(grep -a '^Config file .* line \|^Level' "$W/stdout")"
    fi
    expect_unchanged "$before"
    run conf
    if [[ $console == V4:* ]]; then
      v4_after_config "${console#V4:}"
    else
      add '%b' "${console//PAUSE/$PAUSE}"
    fi
    expect_stdout "$EXP"
    expect_rc "$rc"
    if [[ $result == yes ]]; then
      expect_result "$W/run/out.gdt" "$REC_STD"
      expect_files "$W/run/in"
    else
      expect_no_file "$W/run/out.gdt"
      expect_files "$W/run/in" exam.xml TOLXEDV1.GDT
    fi
    end
  done <<'EOF'
a blank after the XML folder|in &in/TOLXEDV1.GDT&out.gdt&pause on error|Detected model "M1"\r\n|0|yes|Config file "confSEPconfig.txt" line 1 "in ": a blank at its end removed; read as "in"|0
a tab after the request|in&in/TOLXEDV1.GDT\t&out.gdt&pause on error|Detected model "M1"\r\n|0|yes|Config file "confSEPconfig.txt" line 2 "in/TOLXEDV1.GDT\t": a tab at its end removed; read as "in/TOLXEDV1.GDT"|0
a blank and a tab after the result|in&in/TOLXEDV1.GDT&out.gdt \t&pause on error|Detected model "M1"\r\n|0|yes|Config file "confSEPconfig.txt" line 3 "out.gdt \t": 2 blanks and tabs at its end removed; read as "out.gdt"|0
blanks around a quoted path|  @in@ &in/TOLXEDV1.GDT&out.gdt&pause on error|Detected model "M1"\r\n|0|yes|Config file "confSEPconfig.txt" line 1 "  @in@ ": 2 blanks at its start and a blank at its end removed; read as "@in@"|0
a blank after the level word: level 0, no pause|in&in/TOLXEDV1.GDT&out.gdt&no output &colour = blue|- Unknown setting on line 5 of config file\r\nDetected model "M1"\r\n|0|yes|Level: line 4 "no output" gives level 0 (no output): never waits for a key, shows no progress lines|0
a tab after the level word|in&in/TOLXEDV1.GDT&out.gdt&all output\t|V4:|0|yes|Config file "confSEPconfig.txt" line 4 "all output\t": a tab at its end removed; read as "all output"|0
# on line 1: every line one further down|# xml2gdt settings&in&in/TOLXEDV1.GDT&out.gdt&pause on error|- Error locating XML file at path "# xml2gdt settings"\r\nPAUSE|255|no|Config file "confSEPconfig.txt" line 1 looks like a comment: the first four lines are the XML folder, the request, the result and the level; "# xml2gdt settings" is taken as the XML folder, as it stands|1
; on line 1|; XML folder&in&in/TOLXEDV1.GDT&out.gdt&pause on error|- Error locating XML file at path "; XML folder"\r\nPAUSE|255|no|Config file "confSEPconfig.txt" line 1 looks like a comment: the first four lines are the XML folder, the request, the result and the level; "; XML folder" is taken as the XML folder, as it stands|1
# on line 6: a comment, an ignored line at level 4|in&in/TOLXEDV1.GDT&out.gdt&all output&record type = 6302&# log file = x.log|V4:+ Ignored line 6 of config file\r\n|0|yes|none|0
; on line 6: no unknown setting, no pause|in&in/TOLXEDV1.GDT&out.gdt&pause on error&record type = 6302&; old: log file = C:\\old.log|Detected model "M1"\r\n|0|yes|none|0
EOF
}

# Relative paths are taken from the working folder: the same config.txt
# works from one folder and not from another, and --check says where each
# path leads from the folder it was started in.
case_relative_paths_from_two_folders() {
  begin "relative paths from two working folders: --check shows where they lead"
  std_inputs "$W/run/in"
  put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "pause on error"
  mkdir "$W/elsewhere"
  local before want folder
  before=$(snapshot)
  for folder in "$W/elsewhere" "$W/run"; do
    run_in "$folder" "$PROG" --check "$W/run/conf"
    EXP=
    add_place "XML folder" in "$folder"
    add_place "Request file" in/TOLXEDV1.GDT "$folder"
    add_place "Result file" out.gdt "$folder"
    while IFS= read -r want; do
      [[ -z $want ]] || grep -qaxF -- "$want" "$W/stdout" ||
        fail "--check from ${folder#"$W/"} lacks: $want"
    done <<<"$EXP"
  done
  run_in "$W/elsewhere" "$PROG" --check "$W/run/conf"
  grep -qaxF $'XML folder "in": missing\r' "$W/stdout" ||
    fail "--check from elsewhere finds the folder"
  expect_rc 1
  run_in "$W/elsewhere" "$PROG" "$W/run/conf"
  EXP=
  add '- Error locating XML file at path "in"\r\n%s' "$PAUSE"
  expect_stdout "$EXP"
  expect_rc 255
  expect_unchanged "$before"
  run_in "$W/run" "$PROG" "$W/run/conf"
  expect_stdout $'Detected model "M1"\r\n'
  expect_rc 0
  expect_result "$W/run/out.gdt" "$REC_STD"
  end
}

# On Linux a name in the wrong letter case is another file: --check names
# the one that is there.
case_letter_case_hint() {
  if [[ ${XML2GDT_WINDOWS:-} == 1 ]]; then
    skip "names in another letter case" "the Windows program's file system does not tell letter cases apart"
    return
  fi
  begin "request and XML folder in another letter case: --check names what is there"
  std_inputs "$W/run/in"
  mv "$W/run/in/TOLXEDV1.GDT" "$W/run/in/tolxedv1.gdt"
  put_config "$W/run/conf/config.txt" in in/TOLXEDV1.GDT out.gdt "pause on error"
  run --check conf
  expect_rc 0
  local want='Request file "in/TOLXEDV1.GDT": missing; "tolxedv1.gdt" is there (the names differ in letter case); a run converts without patient lines'
  grep -qaxF -- "$want"$'\r' "$W/stdout" || fail "--check lacks: $want"
  put_config "$W/run/conf/config.txt" IN in/tolxedv1.gdt out.gdt "pause on error"
  run --check conf
  expect_rc 1
  want='XML folder "IN": missing; "in" is there (the names differ in letter case)'
  grep -qaxF -- "$want"$'\r' "$W/stdout" || fail "--check lacks: $want"
  end
}

# ---------------------------------------------------------------- main

case_older_export_never_for_the_next_patient
case_set_aside_refused
case_require_patient
case_config_as_saved
case_folder_argument_with_a_quote
case_misspelt_settings
case_config_variants
case_relative_paths_from_two_folders
case_letter_case_hint

finish
