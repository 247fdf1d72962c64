#!/usr/bin/env bash
# Fails when a source file includes a higher layer, or when two logic folders
# include each other. Layers from the bottom up: core, platform, the logic
# folders, model, ui, app. Usage: check_layers.sh [src-folder]
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
cd "$src"

logic=" library tasks hub portable recorder ai hotkeys pdf flow clipboard screenshot updater meeting quicktask "
layer() {
  case "$1" in
    core) echo 1 ;;
    platform) echo 2 ;;
    model) echo 4 ;;
    ui) echo 5 ;;
    app) echo 6 ;;
    *) if [[ "$logic" == *" $1 "* ]]; then echo 3; else echo 0; fi ;;
  esac
}

status=0
declare -A edges=()
while IFS= read -r hit; do
  file="${hit%%:*}"; rest="${hit#*:}"; line="${rest%%:*}"; text="${rest#*:}"
  target="$(sed -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/' <<<"$text")"
  from="${file%%/*}"; to="${target%%/*}"
  [[ "$target" == */* ]] || continue
  lf=$(layer "$from"); lt=$(layer "$to")
  if [[ "$lf" == 0 ]]; then continue; fi
  if [[ "$lt" == 0 ]]; then continue; fi
  if (( lt > lf )); then
    echo "$file:$line: ${text## } — $from may not include $to (a higher layer)"
    status=1
  elif (( lt == 3 && lf == 3 )) && [[ "$from" != "$to" ]]; then
    edges["$from>$to"]="$file:$line: ${text## }"
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' . | sed 's#^\./##')

for edge in "${!edges[@]}"; do
  a="${edge%%>*}"; b="${edge#*>}"
  if [[ -n "${edges["$b>$a"]:-}" && "$a" < "$b" ]]; then
    echo "${edges[$edge]} — $a and $b include each other"
    echo "${edges["$b>$a"]} — $b and $a include each other"
    status=1
  fi
done
exit $status
