#!/usr/bin/env bash
# Runs every test case in its own process (ctest) with a private TMPDIR, and
# fails when the run leaves anything there: tests remove what they make.
# Needs a built dev tree (make build). JOBS sets ctest's parallelism.
set -euo pipefail
cd "$(dirname "$0")/../build"
jobs=${JOBS:-$(nproc)}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/nork-tests-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

status=0
TMPDIR="$scratch" QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$jobs" || status=1
if [[ -n $(find "$scratch" -mindepth 1 -maxdepth 1) ]]; then
  echo "the suite left in TMPDIR:"
  find "$scratch" -mindepth 1 | sed "s|^$scratch/|  |" | head -50
  status=1
fi
exit $status
