# shellcheck shell=bash
# Checks of an examination report as people see it, for the end-to-end
# suites: Debian's qpdf and poppler-utils read the PDF. Sourced after
# tests/e2e_lib.sh, whose fail() reports a problem of the running case.

# report_check PDF [PAGES]: qpdf finds no error, pdfinfo counts PAGES pages
# (default 1), each A4 portrait; its fonts and its PDF/A-1b parts
# (report_archival).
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
  report_archival "$pdf"
}

# object_of PDF OBJECT KEY: the number of the object that KEY of the
# dictionary OBJECT ("trailer" or a number) refers to, as qpdf shows it
# ("/Key 12 0 R" or "/Key [ 12 0 R ]"); empty when there is none.
object_of() {
  qpdf --show-object="$2" "$1" 2>/dev/null | tr -d '\n' |
    sed -n "s/.*\/$3 \(\[ \)\{0,1\}\([0-9]*\) 0 R.*/\2/p"
}

# report_archival PDF: what PDF/A-1b asks of the report that can be checked
# without a validator. pdffonts: exactly the two faces of Liberation Sans,
# each embedded, a subset, with a Unicode map that pdftotext reads without a
# warning. pdfinfo: PDF 1.4, not
# encrypted. qpdf: an identifier in the trailer; XMP metadata under the
# key /Subtype /XML, uncompressed, with pdfaid:part 1 and conformance B, its
# title, producer, creator tool and creation date those of the information
# dictionary; an output intent GTS_PDFA1 with an RGB ICC profile of version 2;
# no transparency group, soft mask, blend mode or constant alpha anywhere.
report_archival() {
  local pdf=$1 fonts info trailer root metadata xmp intent profile header document
  fonts=$(pdffonts "$pdf" 2>/dev/null | awk 'NR > 2 {
    print $1, $(NF - 4) $(NF - 3) $(NF - 2) }' | sort)
  [[ $fonts =~ ^[A-Z]{6}\+LiberationSans\ yesyesyes$'\n'[A-Z]{6}\+LiberationSans-Bold,Bold\ yesyesyes$ ]] ||
    fail "pdffonts: not both faces embedded as subsets with a Unicode map: [${fonts//$'\n'/; }]"
  # poppler reads the fonts and their Unicode maps without a complaint.
  info=$(pdftotext "$pdf" /dev/null 2>&1)
  [[ -z $info ]] || fail "pdftotext: $(head -n 2 <<<"$info")"
  info=$(pdfinfo "$pdf" 2>&1)
  grep -qE '^PDF version: +1\.4$' <<<"$info" || fail "pdfinfo: $(grep 'PDF version' <<<"$info")"
  grep -qE '^Encrypted: +no$' <<<"$info" || fail "pdfinfo: $(grep Encrypted <<<"$info")"
  trailer=$(qpdf --show-object=trailer "$pdf" 2>&1)
  [[ $trailer =~ /ID\ \[\ \<[0-9a-f]{32}\>\ \<[0-9a-f]{32}\>\ \] ]] || fail "no file identifier: $trailer"
  [[ $trailer == */Encrypt* ]] && fail "encrypted: $trailer"
  root=$(object_of "$pdf" trailer Root)
  metadata=$(object_of "$pdf" "$root" Metadata)
  if [[ -z $metadata ]]; then
    fail "no metadata in the catalog: $(qpdf --show-object="$root" "$pdf" 2>&1)"
    return
  fi
  header=$(qpdf --show-object="$metadata" "$pdf" 2>&1 | tr -d '\n')
  [[ $header == *"/Subtype /XML"*"/Type /Metadata"* && $header != *"/Filter"* ]] ||
    fail "metadata stream: $header"
  xmp=$(qpdf --show-object="$metadata" --raw-stream-data "$pdf" 2>&1)
  [[ $xmp =~ pdfaid:part=[\'\"]1[\'\"] && $xmp =~ pdfaid:conformance=[\'\"]B[\'\"] ]] ||
    fail "XMP without pdfaid part 1 conformance B: ${xmp:0:300}"
  # The information dictionary's entries, as written (ASCII here).
  document=$(qpdf --show-object="$(object_of "$pdf" trailer Info)" "$pdf" 2>&1)
  local key xmp_value info_value
  for key in 'Title|dc:title><rdf:Alt><rdf:li xml:lang="x-default"|</rdf:li>' \
    'Producer|pdf:Producer|</pdf:Producer>' 'Creator|xmp:CreatorTool|</xmp:CreatorTool>' \
    'CreationDate|xmp:CreateDate|</xmp:CreateDate>'; do
    IFS='|' read -r key open close <<<"$key"
    info_value=$(sed -n "s/.*\/$key (\([^)]*\)).*/\1/p" <<<"$document")
    xmp_value=${xmp#*"<$open>"}
    [[ $xmp_value == "$xmp" ]] && xmp_value='' || xmp_value=${xmp_value%%"$close"*}
    if [[ $key == CreationDate ]]; then
      # D:YYYYMMDDHHmmSS and Z or +HH'mm' as YYYY-MM-DDTHH:mm:SS and Z or +HH:mm.
      info_value=$(sed -E "s/^D:(....)(..)(..)(..)(..)(..)(Z|([+-]..)'(..)')?.*/\1-\2-\3T\4:\5:\6\7/; s/([+-]..)'(..)'\$/\1:\2/" <<<"$info_value")
    fi
    [[ -n $info_value && $info_value == "$xmp_value" ]] ||
      fail "$key: [$info_value] in the information dictionary, [$xmp_value] in the XMP metadata"
  done
  intent=$(object_of "$pdf" "$root" OutputIntents)
  [[ $(qpdf --show-object="$intent" "$pdf" 2>&1) == *"/S /GTS_PDFA1"* ]] ||
    fail "output intent: $(qpdf --show-object="$intent" "$pdf" 2>&1)"
  profile=$(object_of "$pdf" "$intent" DestOutputProfile)
  [[ $(qpdf --show-object="$profile" "$pdf" 2>&1 | tr -d '\n') == *"/N 3"* ]] ||
    fail "output profile: $(qpdf --show-object="$profile" "$pdf" 2>&1)"
  # The ICC header: version 2 at byte 8, RGB at 16, the signature at 36.
  header=$(qpdf --show-object="$profile" --filtered-stream-data "$pdf" 2>/dev/null | head -c 40 |
    od -A n -t x1 | tr -d ' \n')
  [[ ${header:16:2} == 02 && ${header:32:8} == 52474220 && ${header:72:8} == 61637370 ]] ||
    fail "output profile is no RGB ICC profile of version 2: $header"
  local transparency
  transparency=$(qpdf --qdf --object-streams=disable "$pdf" - 2>/dev/null |
    grep -aE '^ */(SMask|Group|BM|CA|ca|SubType)( |$)' | head -n 3)
  [[ -z $transparency ]] || fail "transparency or a wrong key: $transparency"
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
