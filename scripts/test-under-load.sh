#!/usr/bin/env bash
# Runs the whole suite RUNS times in a row beside a CPU and disk load; with CPUS
# (a taskset list such as 0,1) both are confined to those cores. Stops at the
# first failing run. Needs a built dev tree (make build) and stress-ng.
set -euo pipefail
runs=${1:-10}
cpus=${2:-}
cd "$(dirname "$0")/../build"
pin=()
cores=$(nproc)
if [[ -n $cpus ]]; then
  pin=(taskset -c "$cpus")
  cores=$(taskset -c "$cpus" nproc)
fi
jobs=$((3 * cores))
"${pin[@]}" stress-ng --cpu 8 --io 2 --timeout 0 --quiet &
load=$!
# Each run has a private TMPDIR that must stay empty, as in make test.
scratch=$(mktemp -d "${TMPDIR:-/tmp}/nork-load-XXXXXX")
trap 'kill $load 2>/dev/null; wait $load 2>/dev/null || true; rm -rf "$scratch"' EXIT
for ((i = 1; i <= runs; i++)); do
  start=$(date +%s)
  rm -rf "${scratch:?}"/*
  if TMPDIR="$scratch" QT_QPA_PLATFORM=offscreen "${pin[@]}" ctest -j "$jobs" --output-on-failure \
    >"ctest-load-$i.log" 2>&1; then
    if [[ -n $(find "$scratch" -mindepth 1 -maxdepth 1) ]]; then
      echo "run $i: passed in $(($(date +%s) - start)) s but left in TMPDIR:"
      find "$scratch" -mindepth 1 | sed "s|^$scratch/|  |" | head -50
      exit 1
    fi
    echo "run $i: passed in $(($(date +%s) - start)) s"
  else
    echo "run $i: FAILED after $(($(date +%s) - start)) s (build/ctest-load-$i.log)"
    grep -E '^\s+[0-9]+ - ' "ctest-load-$i.log" || true
    exit 1
  fi
done
