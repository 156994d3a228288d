# shellcheck shell=bash disable=SC2154  # $core, $scratch and $log are the caller's
# The timing helpers of scripts/bench.sh and scripts/bench_profile.sh, sourced:
# each command timed with hyperfine on the core $core, the inputs put back
# by "bash $scratch/relink.sh CASE" before every run, the reports appended to
# $log and kept as $scratch/NAME.ROUND.json.

# measure NAME ROUNDS WARMUP RUNS CASE COMMAND...: times the commands after
# relinking CASE, in ROUNDS rounds that alternate the order of the commands,
# so a change in the machine's load does not fall on one side only.
measure() {
  local name=$1 rounds=$2 warmup=$3 runs=$4 case=$5 round
  shift 5
  local -a commands=("$@") reversed=()
  for ((i = ${#commands[@]} - 1; i >= 0; i--)); do reversed+=("${commands[i]}"); done
  for ((round = 1; round <= rounds; round++)); do
    printf '%s, round %d of %d\n' "$name" "$round" "$rounds" >&2
    local -a order=("${commands[@]}")
    ((round % 2 == 0)) && order=("${reversed[@]}")
    taskset -c "$core" hyperfine -N --style basic --warmup "$warmup" --runs "$runs" \
      --prepare "bash $(printf %q "$scratch/relink.sh") $(printf %q "$case")" \
      --export-json "$scratch/$name.$round.json" "${order[@]}" >> "$log"
  done
}

# medians NAME COMMAND: the command's median in seconds, one line per round.
medians() {
  local json
  for json in "$scratch/$1".*.json; do
    jq -r --arg c "$2" '.results[] | select(.command == $c) | .median' "$json"
  done
}

# row NAME LABEL COMMAND OTHER_LABEL OTHER_COMMAND TARGET: one line of the
# table: the median over the rounds of each command's median, the median
# ratio and its range over the rounds; TARGET is the highest ratio allowed,
# or - for none.
row() {
  paste <(medians "$1" "$3") <(medians "$1" "$5") |
    awk -v label="$2" -v olabel="$4" -v target="$6" '
      function median(v, n,   i, j, t) {
        for (i = 2; i <= n; i++)
          for (j = i; j > 1 && v[j - 1] > v[j]; j--) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
        return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
      }
      { n++; a[n] = $1; b[n] = $2; r[n] = $1 / $2 }
      END {
        ma = median(a, n); mb = median(b, n); mr = median(r, n)
        verdict = ""
        if (target != "-")
          verdict = sprintf("  target at most %sx: %s", target, mr <= target + 0 ? "met" : "MISSED")
        printf "%-42s %9.3f ms   %-34s %9.3f ms   %5.2fx (rounds %.2f-%.2f)%s\n", label,
               ma * 1000, olabel, mb * 1000, mr, r[1], r[n], verdict
      }'
}
