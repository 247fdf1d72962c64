#!/usr/bin/env bash
# Runs every test executable whole, each as one process, shuffled and
# twice, with a private TMPDIR each: no test leans on what another left behind
# or on running first, and the process leaves nothing in TMPDIR.
# Needs a built dev tree (make build).
set -euo pipefail
cd "$(dirname "$0")/../build"

whole=(test_ai test_app test_core test_harness test_hotkeys test_hub test_library test_meeting
  test_model test_net test_pdf test_platform test_portable test_quicktask test_recorder test_tasks test_ui_board
  test_ui_calendar test_ui_header test_ui_hotkeys test_ui_hub test_ui_kit test_ui_live test_ui_pdf
  test_ui_protocol test_ui_quicktask test_ui_split test_ui_window)
whole+=(test_updater test_ui_updater test_clipboard test_screenshot test_ui_screenshot test_flow test_ui_bar)
whole+=(test_ui_clipboard test_ui_meeting)

scratch=$(mktemp -d "${TMPDIR:-/tmp}/nork-one-process-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# The log of an executable that failed or ran out of time is kept here.
kept="$PWD/one-process-logs"
rm -rf "$kept"

# One executable: its verdict goes to $scratch/<exe>.verdict, its output to .log.
# A hung executable is stopped after its limit and what it started is found by
# a mark in the environment it passes on, reported and stopped, so neither can
# hold the run. The shuffle's seed is chosen here, so a red pass can be re-run
# in the same order.
limit=${ONE_PROCESS_LIMIT:-900}
run_whole() {
  local exe=$1 dir="$scratch/$1" start verdict rc=0 mark left seed own=$limit
  # The program suite starts the real program again and again: two passes on
  # two loaded cores need twice the room.
  [[ $exe == test_app ]] && own=$((2 * limit))
  mkdir "$dir"
  mark="NORK_ONE_PROCESS=$$-$exe"
  seed=$((RANDOM % 90000 + 1))
  start=$(date +%s)
  env "$mark" TMPDIR="$dir" QT_QPA_PLATFORM=offscreen TZ=Europe/Kiev timeout -k 30 "$own" "tests/$exe" \
    --gtest_shuffle --gtest_random_seed="$seed" --gtest_repeat=2 </dev/null >"$scratch/$exe.log" 2>&1 ||
    rc=$?
  if ((rc == 0)); then
    verdict="passed in $(($(date +%s) - start)) s"
  elif ((rc == 124 || rc == 137)); then
    # The full log names each test as it starts: the last one begun is the one that hung.
    verdict="FAILED: still running after $own s in $(grep -E '^\[ RUN +\]' "$scratch/$exe.log" | tail -1 |
      sed -E 's/^\[ RUN +\] //') (seed $seed, then $((seed + 1)))"
  else
    verdict="FAILED after $(($(date +%s) - start)) s (seed $seed, then $((seed + 1)))"
  fi
  if ((rc != 0)); then
    mkdir -p "$kept"
    cp "$scratch/$exe.log" "$kept/$exe.log"
    verdict="$verdict, log: build/one-process-logs/$exe.log"
  fi
  left=$(grep -lzx "$mark" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 | tr '\n' ' ' || true)
  # A child that ends by itself a moment later (a called-off script's last
  # short sleep) is not left running: look again after it has had the time.
  if [[ -n $left ]]; then
    sleep 2
    left=$(grep -lzx "$mark" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 | tr '\n' ' ' || true)
  fi
  if [[ -n $left ]]; then
    verdict="$verdict, left running: $(for p in $left; do tr '\0' ' ' <"/proc/$p/cmdline" 2>/dev/null | cut -c1-80; echo -n '; '; done)"
    # shellcheck disable=SC2086
    kill -KILL $left 2>/dev/null || true
    sleep 1
  fi
  if [[ -n $(find "$dir" -mindepth 1 -maxdepth 1) ]]; then
    verdict="$verdict, left in TMPDIR: $(find "$dir" -mindepth 1 | sed "s|^$dir/||" | head -20 | tr '\n' ' ')"
  fi
  echo "$verdict" >"$scratch/$exe.verdict"
}

# Mostly waiting on children and timers: a few at once.
jobs=${JOBS:-4}
for exe in "${whole[@]}"; do
  while (($(jobs -rp | wc -l) >= jobs)); do wait -n || true; done
  run_whole "$exe" &
done
wait

status=0
for exe in "${whole[@]}"; do
  verdict=$(cat "$scratch/$exe.verdict")
  echo "$exe as one process, shuffled, twice: $verdict"
  if [[ $verdict != passed* || $verdict == *"left "* ]]; then
    grep -E 'FAILED|Failure|left the environment|seed' "$scratch/$exe.log" | head -40 || true
    [[ $verdict == *"still running"* ]] && tail -30 "$scratch/$exe.log"
    status=1
  fi
done
exit $status
