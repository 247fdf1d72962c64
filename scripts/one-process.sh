#!/usr/bin/env bash
# Runs the quick test executables whole, each as one process, shuffled and
# twice, with a private TMPDIR each: no test leans on what another left behind
# or on running first, and the process leaves nothing in TMPDIR.
# Needs a built dev tree (make build).
set -euo pipefail
cd "$(dirname "$0")/../build"

# meeting_ui is left out: it takes minutes whole, and its playback tests start
# a second sound server in one process, which the player does not outlive yet.
whole=(test_ai test_app test_harness test_hotkeys test_hub test_library test_live test_platform test_portable
  test_recorder test_tasks test_ui test_window)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/nork-one-process-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

status=0
for exe in "${whole[@]}"; do
  dir="$scratch/$exe"
  mkdir "$dir"
  start=$(date +%s)
  if TMPDIR="$dir" QT_QPA_PLATFORM=offscreen TZ=Europe/Kiev "tests/$exe" --gtest_shuffle --gtest_repeat=2 \
    --gtest_brief=1 >"$scratch/$exe.log" 2>&1; then
    echo "$exe as one process, shuffled, twice: passed in $(($(date +%s) - start)) s"
  else
    echo "$exe as one process, shuffled, twice: FAILED"
    grep -E 'FAILED|Failure|left the environment|seed' "$scratch/$exe.log" | head -40 || true
    status=1
  fi
  if [[ -n $(find "$dir" -mindepth 1 -maxdepth 1) ]]; then
    echo "$exe as one process left in TMPDIR:"
    find "$dir" -mindepth 1 | sed "s|^$dir/|  |" | head -50
    status=1
  fi
done
exit $status
