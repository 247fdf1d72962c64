#!/usr/bin/env bash
# Runs the quick test executables whole, each as one process, shuffled and
# twice, with a private TMPDIR each: no test leans on what another left behind
# or on running first, and the process leaves nothing in TMPDIR.
# Needs a built dev tree (make build).
set -euo pipefail
cd "$(dirname "$0")/../build"

# The meeting page's suites are left out: they take minutes whole, and the
# playback tests start a second sound server in one process. The hub and
# portable suites are left out until the worker's and the sync's once-per-run
# log notes can be reset between tests.
whole=(test_ai test_app test_core test_harness test_hotkeys test_library test_model test_platform
  test_recorder test_tasks test_ui_kit test_ui_live test_ui_window)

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
