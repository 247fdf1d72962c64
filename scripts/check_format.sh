#!/usr/bin/env bash
# Fails when a tracked C++ source differs from what clang-format makes of it,
# and names each such file. Usage: check_format.sh (from anywhere in the tree).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.h' '*.inl')
bad=$(printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 50 clang-format --dry-run 2>&1 |
  sed -n 's/^\(.*\):[0-9]*:[0-9]*: warning:.*/\1/p' | sort -u)
if [[ -n $bad ]]; then
  echo "Not as clang-format writes them (clang-format -i on each):"
  printf '  %s\n' $bad
  exit 1
fi
