#!/usr/bin/env bash
# Figures of the resident mode (xml2gdt --watch) of a program build:
#   1. latency: a script plays the practice software (writes the request) and
#      the device (writes an export, renamed into place, written in one piece,
#      or in 3 pieces 200 ms apart); from right after the export's last write
#      or rename until the result file holds its complete record, polled every
#      millisecond; the settle time subtracted; also with 1,000 exports set
#      aside lying in the XML folder;
#   2. idle: processor time and wakeups of watchers that have nothing to
#      convert, each for the same time, side by side: at most 3 ms a minute
#      with the folders empty, 5 ms with 1,000 exports lying in the XML folder
#      (already there, or set aside), under 10 ms in the other states;
#   3. many conversions, one after another (settle time = 100): memory and
#      open descriptors of the watcher after conversion 10, 100, 500, 1000.
# Usage: bench_watch.sh [--runs N] [--idle SECONDS] [--conversions N] PROGRAM
#   --runs N          examinations per latency row (20)
#   --idle SECONDS    how long the idle watchers are watched (60)
#   --conversions N   examinations fed to one watcher (1000)
set -euo pipefail

usage() {
  echo "usage: bash $0 [--runs N] [--idle SECONDS] [--conversions N] PROGRAM" >&2
  exit 2
}

runs=20
idle=60
conversions=1000
program=
while [ $# -gt 0 ]; do
  case $1 in
    --runs | --idle | --conversions)
      [[ $# -ge 2 && $2 =~ ^[1-9][0-9]*$ ]] || usage
      case $1 in
        --runs) runs=$2 ;;
        --idle) idle=$2 ;;
        --conversions) conversions=$2 ;;
      esac
      shift 2 ;;
    -*) usage ;;
    *)
      [ -z "$program" ] || usage
      program=$1
      shift ;;
  esac
done
[[ -n $program && -x $program ]] || usage
root=$(cd "$(dirname "$0")/.." && pwd)
program=$(cd "$(dirname "$program")" && pwd)/$(basename "$program")

# Debian's python3 times the device and the practice software.
bash "$root/scripts/install-deps.sh" python3
python=/usr/bin/python3

export LC_ALL=C
scratch=$(mktemp -d)
# A blank in every path the watcher is given.
base="$scratch/watch bench"
mkdir -p "$base"
watchers=()
cleanup() {
  local pid
  for pid in ${watchers[@]+"${watchers[@]}"}; do kill -TERM "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

sample_xml=$root/examples/exam-2026-12-15-0941.xml
sample_request=$root/examples/TOLXEDV1.GDT

# lay_out DIR SETTLE_MS [SETTING...]: a config folder DIR with its XML folder
# DIR/xml, request DIR/gdt/TOLXEDV1.GDT, result DIR/gdt/EDV1TOLX.GDT and run
# log, and these settings.
lay_out() {
  local dir=$1 settle=$2
  shift 2
  mkdir -p "$dir/xml" "$dir/gdt"
  {
    printf '%s\n' "$dir/xml" "$dir/gdt/TOLXEDV1.GDT" "$dir/gdt/EDV1TOLX.GDT" "pause on error" \
      "settle time = $settle" "log file = $dir/run log.txt" "pairing = request first"
    [ $# -eq 0 ] || printf '%s\n' "$@"
  } > "$dir/config.txt"
}

# start_watcher DIR: starts the watcher on the config folder DIR, its console
# in DIR/console.txt, and waits for its "Watching" line; sets $watcher.
start_watcher() {
  local dir=$1 tries
  (
    # Only the console is passed on: the descriptors counted are the watcher's own.
    for fd in "/proc/$BASHPID/fd/"*; do
      fd=${fd##*/}
      if ((fd > 2)); then eval "exec $fd>&-"; fi
    done
    exec "$program" --watch "$dir" < /dev/null > "$dir/console.txt" 2>&1
  ) &
  watcher=$!
  watchers+=("$watcher")
  for ((tries = 0; tries < 200; tries++)); do
    grep -q '^Watching ' "$dir/console.txt" && return 0
    kill -0 "$watcher" 2> /dev/null || break
    sleep 0.05
  done
  echo "bench_watch: the watcher on $dir did not start:" >&2
  cat "$dir/console.txt" >&2
  exit 1
}

# stop_watcher PID DIR: SIGTERM; the watcher must say so and end with 0.
stop_watcher() {
  local pid=$1 dir=$2 code=0
  kill -TERM "$pid"
  wait "$pid" || code=$?
  if [ "$code" != 0 ] || ! grep -q '^Stopped watching\.' "$dir/console.txt"; then
    echo "bench_watch: the watcher on $dir did not stop as it should (exit $code):" >&2
    tail -n 5 "$dir/console.txt" >&2
    exit 1
  fi
}

# wait_for_line DIR TEXT: waits up to 10 s for a console line starting with TEXT.
wait_for_line() {
  local tries
  for ((tries = 0; tries < 200; tries++)); do
    grep -qF -- "$2" "$1/console.txt" && return 0
    sleep 0.05
  done
  echo "bench_watch: no line \"$2\" from the watcher on $1" >&2
  exit 1
}

# The practice software and the device, played with the clock of one process.
cat > "$scratch/play.py" <<'EOF'
import os, statistics, sys, time

def complete(path):
    """Whether the file at path holds a whole record: its size is the
    record length its 8100 line states."""
    try:
        with open(path, 'rb') as f:
            data = f.read()
    except FileNotFoundError:
        return False
    for line in data.split(b'\r\n'):
        if line[3:7] == b'8100':
            try:
                return len(data) == int(line[7:])
            except ValueError:
                return False
    return False

def wait_until(test, seconds, what):
    """Polls test every millisecond; the time it first held."""
    end = time.perf_counter() + seconds
    while not test():
        if time.perf_counter() > end:
            sys.exit('play: no %s within %g s' % (what, seconds))
        time.sleep(0.001)
    return time.perf_counter()

def write(path, data):
    with open(path, 'wb') as f:
        f.write(data)

def write_export(path, data, how):
    """Writes an export as a device does; the time right after its last
    write or its rename."""
    if how == 'rename':
        write(path[:-4] + '.part', data)
        os.rename(path[:-4] + '.part', path)
    elif how == 'direct':
        write(path, data)
    else:
        cuts = [0, len(data) // 3, 2 * len(data) // 3, len(data)]
        with open(path, 'wb') as f:
            for piece in range(3):
                if piece:
                    time.sleep(0.2)
                f.write(data[cuts[piece]:cuts[piece + 1]])
                f.flush()
    return time.perf_counter()

def examination(folder, number, export, request, how, pause):
    """Request, then after `pause` seconds the export; waits for the result
    and for the inputs to be gone, then takes the result away as the practice
    software does. Seconds from the export's last write to the result."""
    xml = os.path.join(folder, 'xml', 'exam-%05d.xml' % number)
    gdt = os.path.join(folder, 'gdt', 'TOLXEDV1.GDT')
    result = os.path.join(folder, 'gdt', 'EDV1TOLX.GDT')
    # Each examination its own: the device's time text tells them apart
    # (a copy of one already delivered would be set aside).
    export = export.replace(b'<nsCommon:Time>09:41:12<',
                            b'<nsCommon:Time>%02d:%02d:%02d<' % (number // 3600 % 24,
                                                                  number // 60 % 60, number % 60))
    write(gdt, request)
    time.sleep(pause)
    written = write_export(xml, export, how)
    done = wait_until(lambda: complete(result), 30, 'result for ' + xml)
    wait_until(lambda: not os.path.exists(xml) and not os.path.exists(gdt), 10,
               'deletion of the inputs of ' + xml)
    os.remove(result)
    return done - written

def proc(pid):
    """VmRSS in kB and the number of open descriptors; the descriptors
    counted three times 10 ms apart, the fewest kept (a look in progress
    holds a folder open for an instant)."""
    with open('/proc/%d/status' % pid) as f:
        rss = next(int(l.split()[1]) for l in f if l.startswith('VmRSS:'))
    fds = []
    for _ in range(3):
        fds.append(len(os.listdir('/proc/%d/fd' % pid)))
        time.sleep(0.01)
    return rss, min(fds)

command, folder, export_path, request_path = sys.argv[1:5]
export = open(export_path, 'rb').read()
request = open(request_path, 'rb').read()
if command == 'latency':
    settle, how, count = int(sys.argv[5]), sys.argv[6], int(sys.argv[7])
    late = []
    for number in range(1, count + 1):
        # The request has settled before the export is written.
        seconds = examination(folder, number, export, request, how, settle / 1000 + 0.25)
        late.append(seconds * 1000 - settle)
    print('%.1f %.1f %.1f' % (min(late), statistics.median(late), max(late)))
elif command == 'feed':
    pid, count, pause = int(sys.argv[5]), int(sys.argv[6]), float(sys.argv[7])
    marks = {m for m in (10, 100, 500, 1000) if m < count} | {count}
    started = time.perf_counter()
    for number in range(1, count + 1):
        examination(folder, number, export, request, 'rename', pause)
        if number in marks:
            time.sleep(0.1)
            print('%d %d %d' % ((number,) + proc(pid)), flush=True)
    print('cycle %.0f' % ((time.perf_counter() - started) * 1000 / count))
EOF

play() { "$python" "$scratch/play.py" "$@"; }

echo "== resident mode of $(basename "$program"): $runs examinations per latency row," \
  "$idle s idle, $conversions conversions" >&2

# set_aside FOLDER N: N exports that a conversion has set aside, in FOLDER.
set_aside() {
  for ((i = 1; i <= $2; i++)); do : > "$1/exam-$i.xml.not-converted"; done
}

# --- Idle -----------------------------------------------------------------------
# Watchers side by side, each in a state with nothing to convert.
idle_states=(empty request export broken gone there100 there1000 aside1000)
declare -A idle_label=(
  [empty]="empty folders"
  [request]="a request waiting for an export"
  [export]="an export without a request before it"
  [broken]="a broken export, tried once"
  [gone]="the XML folder gone"
  [there100]="100 exports already there"
  [there1000]="1,000 exports already there"
  [aside1000]="1,000 exports set aside"
)
# The most processor time a minute, in ms, in each state.
declare -A idle_target=([empty]=3 [there1000]=5 [aside1000]=5)
declare -A idle_pid
for state in "${idle_states[@]}"; do
  dir="$base/idle $state"
  lay_out "$dir" 1000
  case $state in
    there*)
      # Empty exports of a minute ago, listed at the start and never
      # converted (older than `request valid for` they would be set aside).
      for ((i = 1; i <= ${state#there}; i++)); do : > "$dir/xml/exam-$i.xml"; done
      touch -d '1 minute ago' "$dir/xml/"*.xml ;;
    aside*) set_aside "$dir/xml" "${state#aside}" ;;
  esac
  start_watcher "$dir"
  idle_pid[$state]=$watcher
  case $state in
    request) cp "$sample_request" "$dir/gdt/TOLXEDV1.GDT" ;;
    export)
      cp "$sample_xml" "$dir/xml/exam.xml"
      wait_for_line "$dir" "Export without a request before it" ;;
    broken)
      cp "$sample_request" "$dir/gdt/TOLXEDV1.GDT"
      head -c 2000 "$sample_xml" > "$dir/xml/exam.xml"
      wait_for_line "$dir" "- Error loading input XML file" ;;
    gone)
      # The folder goes with what is in it: the watcher's lock file too.
      rm -r "$dir/xml"
      wait_for_line "$dir" "- Error watching XML folder" ;;
  esac
done
sleep 2  # past the settle time of the request

# cpu_ns PID: processor time of all its threads in nanoseconds.
cpu_ns() { cat "/proc/$1/task/"*/schedstat | awk '{ ns += $1 } END { printf "%d\n", ns }'; }
# ticks PID: utime + stime in clock ticks.
ticks() { sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'; }
# sleeps PID: voluntary context switches of all its threads: each is a wait
# that ended in a wakeup.
sleeps() {
  cat "/proc/$1/task/"*/status | awk '/^voluntary_ctxt_switches:/ { n += $2 } END { print n }'
}

declare -A before_ns before_ticks before_sleeps
for state in "${idle_states[@]}"; do
  pid=${idle_pid[$state]}
  before_ns[$state]=$(cpu_ns "$pid")
  before_ticks[$state]=$(ticks "$pid")
  before_sleeps[$state]=$(sleeps "$pid")
done
echo "idle: $idle s" >&2
sleep "$idle"
idle_rows=()
for state in "${idle_states[@]}"; do
  pid=${idle_pid[$state]}
  idle_rows+=("$(awk -v label="${idle_label[$state]}" -v s="$idle" \
    -v ns="$(($(cpu_ns "$pid") - before_ns[$state]))" \
    -v ticks="$(($(ticks "$pid") - before_ticks[$state]))" \
    -v hz="$(getconf CLK_TCK)" \
    -v wakeups="$(($(sleeps "$pid") - before_sleeps[$state]))" \
    -v target="${idle_target[$state]-}" 'BEGIN {
      ms = ns / 1e6 * 60 / s
      verdict = target == "" ? "under 10 ms: " (ms < 10 ? "met" : "MISSED") \
                             : "at most " target " ms: " (ms <= target ? "met" : "MISSED")
      printf "%-36s %8.2f ms %8.0f ms   %6.1f        %s\n", label, ms,
             ticks * 1000 / hz * 60 / s, wakeups * 60 / s, verdict
    }')")
done
for state in "${idle_states[@]}"; do
  stop_watcher "${idle_pid[$state]}" "$base/idle $state"
done
watchers=()

# --- Latency --------------------------------------------------------------------
declare -A how_label=(
  [rename]="renamed into place"
  [direct]="written in one piece"
  [pieces]="in 3 pieces 200 ms apart"
)
latency_rows=()
for row in "1000 rename" "1000 direct" "1000 pieces" "100 rename" "100 direct" "100 pieces" \
  "1000 rename 1,000"; do
  read -r settle how lying <<<"$row"
  label=${how_label[$how]}
  [ -z "$lying" ] || label="$label, $lying set aside"
  dir="$base/latency $row"
  lay_out "$dir" "$settle"
  [ -z "$lying" ] || set_aside "$dir/xml" "${lying//,/}"
  start_watcher "$dir"
  echo "latency: settle time $settle ms, export $how" >&2
  figures=$(play latency "$dir" "$sample_xml" "$sample_request" "$settle" "$how" "$runs")
  read -r low median high <<<"$figures"
  stop_watcher "$watcher" "$dir"
  watchers=()
  early=$(grep -c -- '- Error loading input XML file' "$dir/console.txt" || true)
  latency_rows+=("$(awk -v settle="$settle" -v how="$label" -v low="$low" \
    -v median="$median" -v high="$high" -v early="$early" 'BEGIN {
      printf "%5d ms  %-37s %+8.1f %+8.1f %+8.1f ms   %5d         %s\n", settle, how, low,
             median, high, early, median <= 10 && high <= 10 ? "met" : "MISSED"
    }')")
done

# --- Many conversions -------------------------------------------------------------
dir=$base/many
mkdir -p "$dir/archive"
lay_out "$dir" 100 "archive folder = $dir/archive"
start_watcher "$dir"
echo "conversions: $conversions" >&2
# Request first: the export comes after the watcher has seen the request (an
# export that comes in the same look as the request is no one's); the
# request settles with the export.
figures=$(play feed "$dir" "$sample_xml" "$sample_request" "$watcher" "$conversions" 0.05)
mapfile -t samples <<<"$figures"
stop_watcher "$watcher" "$dir"
watchers=()
converted=$(grep -c $'\tconverted\t' "$dir/run log.txt" || true)
errors=$(grep -c '^- ' "$dir/console.txt" || true)

# --- The table ------------------------------------------------------------------
echo
echo "== resident mode (--watch) of $(basename "$(dirname "$program")")/$(basename "$program")"
echo "Latency: from the export's last write (or rename) to the complete result, minus the"
echo "settle time; $runs examinations per row, the request written before the export."
printf '%-8s  %-37s %8s %8s %8s      %-12s  %s\n' settle "the export" min median max \
  "early tries" "target at most settle + 10 ms"
printf '%s\n' "${latency_rows[@]}"
echo "(early tries: the watcher tried the export before the device had finished it,"
echo " reported it as broken and converted it once it was complete)"
echo "(set aside: exports a conversion renamed to *.xml.not-converted, lying in the XML folder)"
echo
echo "Idle: processor time and wakeups per minute, $idle s watched."
printf '%-36s %11s %11s   %-12s  %s\n' "state" "CPU/min" "(in ticks)" "wakeups/min" \
  "target per minute"
printf '%s\n' "${idle_rows[@]}"
echo "(CPU from /proc/PID/schedstat, ticks of $((1000 / $(getconf CLK_TCK))) ms from /proc/PID/stat;"
echo " wakeups: voluntary context switches; the watcher looks at its folders every 2 s)"
echo
echo "$conversions conversions, one after another (settle time = 100, archive folder set,"
echo "each export 50 ms after its request):"
printf '%-16s %10s %10s\n' "after conversion" "VmRSS" "open fds"
cycle=
for line in "${samples[@]}"; do
  case $line in
    cycle\ *) cycle=${line#cycle } ;;
    *) awk '{ printf "%16d %7d kB %10d\n", $1, $2, $3 }' <<<"$line" ;;
  esac
done
printf '%s\n' "${samples[@]}" | grep -v '^cycle' | awk -v converted="$converted" \
  -v errors="$errors" -v cycle="$cycle" '
  { n++; mark[n] = $1; rss[n] = $2; fds[n] = $3 }
  END {
    # Memory is compared with conversion 100 (the first sample in a
    # shorter run).
    base = 1
    for (i = 1; i < n; i++) if (mark[i] == 100) base = i
    growth = (rss[n] - rss[base]) / rss[base] * 100
    fdsame = 1
    for (i = 2; i <= n; i++) if (fds[i] != fds[1]) fdsame = 0
    printf "memory from conversion %d to %d: %+.1f%% (target within 10%%): %s\n", mark[base],
           mark[n], growth, growth <= 10 ? "met" : "MISSED"
    printf "open descriptors: %s: %s\n", fdsame ? "unchanged" : "changed",
           fdsame ? "met" : "MISSED"
    printf "%d conversions in the run log, %d error lines on the console; one every %d ms\n",
           converted, errors, cycle
  }'
