#!/usr/bin/env bash
# Checks the Linux release: the program loads no library beyond the C library,
# converts like the development build (console bytes, exit code, result bytes,
# files left), still runs in a root that holds nothing but the C library, and
# its tarball holds exactly the program, README.md, the manual docs/,
# config.txt, the font's licence, the systemd user unit and the folder sample
# (what the sample does once unpacked: tests/package.sh).
# Usage: release.sh <release program> <development program>
set -uo pipefail
export LC_ALL=C

if [[ $# -ne 2 || ! -f $1 || ! -f $2 ]]; then
  echo "usage: bash $0 RELEASE_PROGRAM DEVELOPMENT_PROGRAM" >&2
  exit 2
fi
release=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
development=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d) && work=$(cd "$work" && pwd -P)
trap 'rm -rf "$work"' EXIT
passed=0
failed=0

sample_xml=$root/examples/exam-2026-12-15-0941.xml
sample_request=$root/examples/TOLXEDV1.GDT

# check NAME PROBLEM...: counts a check as passed when no problem was given.
check() {
  local name=$1
  shift
  if [ $# -eq 0 ]; then
    passed=$((passed + 1))
    echo "ok   $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
    printf '  - %s\n' "$@"
  fi
}

# --- Libraries the program loads ----------------------------------------------
# Only the C library, the maths library and the loader may be named.
problems=()
needed=$(readelf -d "$release" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
for library in $needed; do
  case $library in
    libc.so.6 | libm.so.6 | ld-linux-x86-64.so.2) ;;
    *) problems+=("readelf: NEEDED $library") ;;
  esac
done
ldd_text=$(ldd "$release" 2>&1)
while read -r library _; do
  case $library in
    linux-vdso.so.1 | libc.so.6 | libm.so.6 | /lib64/ld-linux-x86-64.so.2 | statically | not) ;;
    *) problems+=("ldd: $library") ;;
  esac
done <<<"$ldd_text"
check "loads only the C library (${needed//$'\n'/ })" ${problems[@]+"${problems[@]}"}

# --- Same conversions as the development build --------------------------------
stamp='2021-03-05 14:05:33 UTC'

# Lays out the inputs of scenario $1 in $work/case; prints the arguments.
lay_out() {
  local dir=$work/case
  rm -rf "$dir" && mkdir -p "$dir/xml"
  case $1 in
    sample | level4 | level4-en_US)
      cp "$sample_xml" "$dir/xml/exam.xml"
      printf '<Data/>\n' > "$dir/xml/older.xml"
      touch -d '2020-01-01 UTC' "$dir/xml/older.xml"
      cp "$sample_request" "$dir/TOLXEDV1.GDT" ;;
    lone-sample)
      # Without an older export, whose set-aside line names its folder.
      cp "$sample_xml" "$dir/xml/exam.xml"
      cp "$sample_request" "$dir/TOLXEDV1.GDT" ;;
    malformed)
      printf '<Data><nsREF:Measure>' > "$dir/xml/exam.xml"
      cp "$sample_request" "$dir/TOLXEDV1.GDT" ;;
    no-xml)
      cp "$sample_request" "$dir/TOLXEDV1.GDT" ;;
  esac
  [ -f "$dir/xml/exam.xml" ] && touch -d "$stamp" "$dir/xml/exam.xml"
  case $1 in
    level4*)
      printf '%s\n%s\n%s\nall output\n' "$dir/xml" "$dir/TOLXEDV1.GDT" "$dir/EDV1TOLX.GDT" \
        > "$dir/config.txt"
      echo "$dir" ;;
    *) printf '%s\n' "$dir/xml" "$dir/TOLXEDV1.GDT" "$dir/EDV1TOLX.GDT" ;;
  esac
}

# run_one SCENARIO release|development NAME=VALUE...: runs that program on the
# scenario in that environment; leaves console, exit code, result and the
# files left with their checksums in $work/<program>.*
run_one() {
  local scenario=$1 program=$2 out=$work/$2
  shift 2
  local -a args
  mapfile -t args < <(lay_out "$scenario")
  (cd "$work/case" && env "$@" "${!program}" "${args[@]}" < /dev/null > "$out.console" 2>&1)
  echo $? > "$out.code"
  cp "$work/case/EDV1TOLX.GDT" "$out.result" 2> /dev/null || : > "$out.result"
  (cd "$work/case" && find . -type f -exec cksum {} + | sort -k 3) > "$out.files"
}

# A locale whose time format differs from C's, built privately if Debian's
# locale sources are there: both programs must take the clock text from it.
locales=$work/locales
mkdir -p "$locales"
if localedef -i en_US -f UTF-8 "$locales/en_US.UTF-8" > /dev/null 2>&1; then
  have_en_us=1
else
  have_en_us=0
fi

for scenario in sample level4 level4-en_US malformed no-xml; do
  environment=(LC_ALL=C)
  if [ "$scenario" = level4-en_US ]; then
    if [ "$have_en_us" = 0 ]; then
      echo "skip $scenario (no en_US locale source to build from)"
      continue
    fi
    environment=(LOCPATH="$locales" LC_ALL=en_US.UTF-8)
  fi
  run_one "$scenario" development "${environment[@]}"
  run_one "$scenario" release "${environment[@]}"
  problems=()
  for part in console code result files; do
    cmp -s "$work/development.$part" "$work/release.$part" ||
      problems+=("$part differs: $(cmp "$work/development.$part" "$work/release.$part" 2>&1)")
  done
  if [ "$scenario" = level4-en_US ] && ! grep -q ' 02:05:33 PM' "$work/release.console"; then
    problems+=("the clock text does not follow the locale")
  fi
  check "same conversion: $scenario (exit $(cat "$work/release.code"))" \
    ${problems[@]+"${problems[@]}"}
done

# --- A root with nothing but the C library ------------------------------------
# The development program must fail to start there, the release program must
# convert the sample as above.
jail=$work/jail
mkdir -p "$jail/case/xml"
while read -r _ _ path _; do
  case $path in */libc.so.6 | */libm.so.6) mkdir -p "$jail$(dirname "$path")" && cp "$path" "$jail$path" ;; esac
done <<<"$ldd_text"
interpreter=$(readelf -l "$release" | sed -n 's/.*Requesting program interpreter: \(.*\)\]$/\1/p')
if [ -n "$interpreter" ]; then
  mkdir -p "$jail$(dirname "$interpreter")" && cp -L "$interpreter" "$jail$interpreter"
fi
cp "$release" "$jail/release"
cp "$development" "$jail/development"
if [ "$(id -u)" -eq 0 ]; then
  enter=(chroot "$jail")
else
  enter=(unshare -r chroot "$jail")
fi
# chroot itself fails with 125 (no permission); 127 would be a missing library.
"${enter[@]}" /release /none /none /none < /dev/null > /dev/null 2>&1
if [ $? -eq 125 ] || ! command -v chroot > /dev/null; then
  echo "skip run without libraries (chroot needs root or user namespaces)"
else
  run_one lone-sample development LC_ALL=C
  cp "$sample_xml" "$jail/case/xml/exam.xml"
  touch -d "$stamp" "$jail/case/xml/exam.xml"
  cp "$sample_request" "$jail/case/TOLXEDV1.GDT"
  "${enter[@]}" /release /case/xml /case/TOLXEDV1.GDT /case/EDV1TOLX.GDT \
    < /dev/null > "$work/jail.console" 2>&1
  echo $? > "$work/jail.code"
  problems=()
  cmp -s "$work/development.console" "$work/jail.console" || problems+=("console differs")
  cmp -s "$work/development.code" "$work/jail.code" || problems+=("exit code differs")
  cmp -s "$work/development.result" "$jail/case/EDV1TOLX.GDT" || problems+=("result differs")
  # What stays: the XML folder and its list of delivered examinations.
  [ -z "$(find "$jail/case/xml" "$jail/case/TOLXEDV1.GDT" ! -name xml2gdt.delivered 2> /dev/null |
    sed 1d)" ] || problems+=("inputs were not deleted")
  "${enter[@]}" /development /case/xml /case/TOLXEDV1.GDT /case/EDV1TOLX.GDT \
    < /dev/null > /dev/null 2>&1
  code=$?
  [ "$code" = 127 ] || problems+=("the development program started there (exit $code)")
  check "converts in a root with only the C library" ${problems[@]+"${problems[@]}"}
fi

# --- The tarball ----------------------------------------------------------------
build=$(dirname "$release")
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt" 2> /dev/null)
tarball=$build/xml2gdt-$version-linux-x64.tar.gz
problems=()
if [ -z "$version" ] || [ ! -f "$tarball" ]; then
  problems+=("no $tarball")
else
  # A folder of its own, named by the version, and nothing beside it.
  mkdir "$work/archive"
  listing=$(tar -tzf "$tarball" | sort | tr '\n' ' ')
  manual=$(cd "$root" && find docs -type f | sort | tr '\n' ' ')
  want=$(printf "xml2gdt-$version/%s\\n" '' README.md config.txt docs/ $manual font-licence.txt sample/ \
    sample/TOLXEDV1.GDT sample/config.txt sample/exam-2026-12-15-0941.xml xml2gdt \
    xml2gdt-watch.service | sort | tr '\n' ' ')
  [ "$listing" = "$want" ] || problems+=("holds: $listing")
  tar -xzf "$tarball" -C "$work/archive" || problems+=("does not unpack")
  mv "$work/archive/xml2gdt-$version" "$work/unpacked"
  cmp -s "$work/unpacked/xml2gdt" "$release" || problems+=("xml2gdt is not the release program")
  for file in README.md $manual; do
    cmp -s "$work/unpacked/$file" "$root/$file" || problems+=("$file differs")
  done
  cmp -s "$work/unpacked/config.txt" "$root/examples/config-linux.txt" ||
    problems+=("config.txt is not examples/config-linux.txt")
  cmp -s "$work/unpacked/xml2gdt-watch.service" "$root/packaging/xml2gdt-watch.service" ||
    problems+=("xml2gdt-watch.service differs")
  [ -x "$work/unpacked/xml2gdt" ] || problems+=("xml2gdt is not executable")
fi
check "tarball $(basename "$tarball")" ${problems[@]+"${problems[@]}"}

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
