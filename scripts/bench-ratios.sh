#!/usr/bin/env bash
# The three ratios nork-bench holds the program to, each from runs made back to
# back (repetitions interleaved at random, medians compared):
#   search      BM_Search/2000 against BM_GrepFloor/2000 (grep -rFil over the same files)
#   reload      BM_Reload/2000 against BM_ListFloor/2000 (readdir + fstatat of the transcript folder)
#   recording   BM_RecordCpu against BM_FfmpegCaptureFloor (CPU of the same 20 s of sound)
# Usage: bash scripts/bench-ratios.sh [REPETITIONS] [CPU LIST]...
#   bash scripts/bench-ratios.sh 7 0,1 0-7     # on two cores, then on eight
# RECORD_REPETITIONS (3) sets the recording's repetitions; each takes 40 s.
# Each set of runs names its cores and the machine's load before and after.
set -euo pipefail

reps=${1:-7}
shift || true
cpus=("$@")
[[ ${#cpus[@]} -gt 0 ]] || cpus=("")
record_reps=${RECORD_REPETITIONS:-3}
root=$(cd "$(dirname "$0")/.." && pwd)
bench=${NORK_BENCH:-$root/build-release/bench/nork-bench}
[[ -x $bench ]] || { echo "no $bench: cmake --preset release && cmake --build --preset release --target nork-bench" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The library is laid out once and shared by every run.
export NORK_BENCH_DIR=${NORK_BENCH_DIR:-$out/library}

# Median time, in ms, of the benchmark whose name begins with $2, from the
# report $1 (its one run when it ran once).
median() {
  awk -v name="$2" 'index($1, name) == 1 && $2 ~ /^[0-9.]+$/ {
      scale = $3 == "s" ? 1000 : $3 == "us" ? 0.001 : $3 == "ns" ? 0.000001 : 1
      if ($1 ~ /_median$/) { median = $2 * scale } else if (one == "" && $1 !~ /_(mean|stddev|cv)$/) { one = $2 * scale } }
    END { print median != "" ? median : one }' "$1"
}

ratio() {
  local what=$1 report=$2 ours=$3 floor=$4 a b
  a=$(median "$report" "$ours")
  b=$(median "$report" "$floor")
  if [[ -z $a || -z $b ]]; then
    printf '%-10s %s or %s did not run\n' "$what" "$ours" "$floor"
  else
    awk -v w="$what" -v a="$a" -v b="$b" -v o="$ours" -v f="$floor" \
      'BEGIN { printf "%-10s %.2fx  (%s %.3g ms, %s %.3g ms)\n", w, a / b, o, a, f, b }'
  fi
}

for c in "${cpus[@]}"; do
  pin=()
  [[ -n $c ]] && pin=(taskset -c "$c")
  echo "== ${pin[*]:-all cores}: $("${pin[@]}" nproc) of $(nproc --all) cores; load $(cut -d' ' -f1-3 /proc/loadavg)"
  common=(--benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
    --benchmark_color=false)
  "${pin[@]}" "$bench" --benchmark_filter='^(BM_Search|BM_GrepFloor|BM_Reload|BM_ListFloor)/2000' \
    --benchmark_repetitions="$reps" "${common[@]}" >"$out/fast.txt" 2>/dev/null
  ratio search "$out/fast.txt" BM_Search/2000 BM_GrepFloor/2000
  ratio reload "$out/fast.txt" BM_Reload/2000 BM_ListFloor/2000
  "${pin[@]}" "$bench" --benchmark_filter='^(BM_RecordCpu|BM_FfmpegCaptureFloor)' \
    --benchmark_repetitions="$record_reps" "${common[@]}" >"$out/record.txt" 2>/dev/null
  ratio recording "$out/record.txt" BM_RecordCpu BM_FfmpegCaptureFloor
  echo "   load after: $(cut -d' ' -f1-3 /proc/loadavg)"
done
