# shellcheck shell=bash
# Checks of an examination report as people see it, for the end-to-end
# suites: Debian's qpdf and poppler-utils read the PDF. Sourced after
# tests/e2e_lib.sh, whose fail() reports a problem of the running case.

# report_check PDF [PAGES]: qpdf finds no error, pdfinfo counts PAGES pages
# (default 1), each A4 portrait.
report_check() {
  local pdf=$1 pages=${2:-1} info sizes
  if ! qpdf --check "$pdf" > /dev/null 2>&1; then
    fail "qpdf --check: $(qpdf --check "$pdf" 2>&1 | head -n 3)"
    return
  fi
  info=$(pdfinfo "$pdf" 2>&1)
  [[ $info =~ Pages:\ +$pages$'\n' ]] || fail "pdfinfo: not $pages page(s): $(grep Pages <<<"$info")"
  sizes=$(pdfinfo -f 1 -l "$pages" "$pdf" 2>/dev/null | sed -n 's/^Page *[0-9]* size: *//p' | sort -u)
  [[ $sizes == "595.276 x 841.89 pts (A4)" ]] || fail "pdfinfo: pages not A4 portrait: $sizes"
}

# report_text PDF: the text of every page in UTF-8, as pdftotext lays it
# out (-layout keeps a table's row on one line).
report_text() {
  pdftotext -layout -enc UTF-8 "$1" -
}

# report_has PDF TEXT...: each TEXT (UTF-8) stands in the report's text.
report_has() {
  local pdf=$1 text wanted
  shift
  text=$(report_text "$pdf")
  for wanted in "$@"; do
    [[ $text == *"$wanted"* ]] || fail "report text lacks \"$wanted\""
  done
}

# report_same_text PDF OTHER_PDF: both reports read the same (the Linux
# and the Windows program's report of one export).
report_same_text() {
  local diff
  if ! diff=$(diff <(report_text "$1") <(report_text "$2")); then
    fail "reports differ in text: $(head -n 6 <<<"$diff")"
  fi
}
