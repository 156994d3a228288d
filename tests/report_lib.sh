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

# report_has_words PDF TEXT...: each TEXT (UTF-8) stands in the report's
# text, any run of blanks between its words read as one blank (a label and
# its value stand apart on the page).
report_has_words() {
  local pdf=$1 text wanted
  shift
  text=$(report_text "$pdf" | tr -s ' ')
  for wanted in "$@"; do
    [[ $text == *"$wanted"* ]] || fail "report text lacks \"$wanted\""
  done
}

# report_rows PDF TITLE: the rows of the table under the section TITLE as
# "label|cell|cell|...", one cell per column, empty where the page shows
# none. The columns are the words of the table's unit row ("(mm)", "(D)",
# ...); a word belongs to the column whose unit it stands nearest to, or to
# the label when it stands left of the first. The rows are the lines below
# the unit row, as long as each is at most 1.3 times the first row's
# distance below the one before (a wider gap ends the table).
report_rows() {
  pdftotext -bbox "$1" - | awk '
    /<page / { page++ }
    /<word / {
      match($0, /xMin="[0-9.]+"/); x0 = substr($0, RSTART + 6, RLENGTH - 7)
      match($0, /yMin="[0-9.]+"/); y0 = substr($0, RSTART + 6, RLENGTH - 7)
      match($0, /xMax="[0-9.]+"/); x1 = substr($0, RSTART + 6, RLENGTH - 7)
      match($0, /yMax="[0-9.]+"/); y1 = substr($0, RSTART + 6, RLENGTH - 7)
      text = $0
      sub(/^.*">/, "", text); sub(/<\/word>.*$/, "", text)
      gsub(/&lt;/, "<", text); gsub(/&gt;/, ">", text); gsub(/&quot;/, "\"", text)
      gsub(/&apos;/, "'"'"'", text); gsub(/&amp;/, "\\&", text)
      printf "%.2f %.2f %s\n", page * 10000 + (y0 + y1) / 2, (x0 + x1) / 2, text
    }' | sort -n -k1,1 -k2,2 | awk -v title="$2" '
    # Words within 2 points of a line'"'"'s first word stand on that line.
    {
      if (n == 0 || $1 - y[n] > 2) { n++; y[n] = $1; count[n] = 0 }
      k = ++count[n]; x[n, k] = $2; t[n, k] = $3
      # Keep the words of a line in their order from left to right.
      for (; k > 1 && x[n, k - 1] > x[n, k]; k--) {
        sx = x[n, k]; x[n, k] = x[n, k - 1]; x[n, k - 1] = sx
        st = t[n, k]; t[n, k] = t[n, k - 1]; t[n, k - 1] = st
      }
    }
    function joined(l,   s, k) {
      s = t[l, 1]
      for (k = 2; k <= count[l]; k++) s = s " " t[l, k]
      return s
    }
    function units(l,   k) {
      for (k = 1; k <= count[l]; k++) if (t[l, k] !~ /^\(.*\)$/) return 0
      return count[l] >= 2
    }
    END {
      for (l = 1; l <= n && joined(l) != title; l++) {}
      for (l++; l <= n && !units(l); l++) {}
      if (l > n) exit
      columns = count[l]
      for (c = 1; c <= columns; c++) centre[c] = x[l, c]
      left = centre[1] - (centre[2] - centre[1]) / 2
      gap = y[l + 1] - y[l]
      for (r = l + 1; r <= n && (r == l + 1 || y[r] - y[r - 1] <= 1.3 * gap); r++) {
        label = ""
        for (c = 1; c <= columns; c++) cell[c] = ""
        for (k = 1; k <= count[r]; k++) {
          if (x[r, k] < left) { label = label == "" ? t[r, k] : label " " t[r, k]; continue }
          best = 1
          for (c = 2; c <= columns; c++)
            if ((x[r, k] - centre[c]) ^ 2 < (x[r, k] - centre[best]) ^ 2) best = c
          cell[best] = cell[best] == "" ? t[r, k] : cell[best] " " t[r, k]
        }
        line = label
        for (c = 1; c <= columns; c++) line = line "|" cell[c]
        print line
      }
    }'
}

# report_same_text PDF OTHER_PDF: both reports read the same (the Linux
# and the Windows program's report of one export), but for the time the
# footer says each was made.
report_same_text() {
  local diff made='s/((Bericht erstellt am|Report made on) )[0-9.]+ [0-9:]+/\1<made>/'
  if ! diff=$(diff <(report_text "$1" | sed -E "$made") <(report_text "$2" | sed -E "$made")); then
    fail "reports differ in text: $(head -n 6 <<<"$diff")"
  fi
}
