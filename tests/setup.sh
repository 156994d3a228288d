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
    "Config file \"conf${SEP}config.txt\" line 5 \"recordtype = 6310\": no such setting; the settings are record type, character set, request character set, log file, archive folder, require patient, settle time"; do
    grep -qxF -- "$want"$'\r' "$W/stdout" || fail "--check lacks: $want"
  done
  grep -q 'line 6' "$W/stdout" && fail "--check names line 6, which has no '=' and is ignored"
  end
}

# ---------------------------------------------------------------- main

case_older_export_never_for_the_next_patient
case_set_aside_refused
case_require_patient
case_config_as_saved
case_folder_argument_with_a_quote
case_misspelt_settings

finish
