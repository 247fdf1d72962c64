#!/usr/bin/env bash
# Fails when a source file includes a higher layer, when two logic folders
# include each other, or when a file outside platform/ includes platform/x11/
# instead of the seam in platform/ before it. Layers from the bottom up: core, platform, the logic
# folders, model, ui, webview, app. Usage: check_layers.sh [src-folder]
# One grep and one awk over the whole tree, so it stays quick on a busy machine.
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
cd "$src"

logic="library tasks hub net portable recorder ai hotkeys pdf flow clipboard screenshot updater meeting quicktask"
# A folder the check does not know has no layer, so nothing in it would be
# checked: it must be named here first.
unknown=0
for dir in */; do
  dir=${dir%/}
  [[ -d $dir ]] || continue
  if [[ " core platform $logic model ui webview app " != *" $dir "* ]]; then
    echo "$dir/ — a folder the layer check does not know: give it a layer in scripts/check_layers.sh"
    unknown=1
  fi
done

{ grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' --include='*.h' --include='*.cpp' . || true; } |
  awk -v logicNames="$logic" -v unknown="$unknown" '
BEGIN {
  n = split(logicNames, logic, " ")
  for (i = 1; i <= n; i++) layer[logic[i]] = 3
  layer["core"] = 1; layer["platform"] = 2; layer["model"] = 4; layer["ui"] = 5; layer["webview"] = 6; layer["app"] = 7
  status = unknown; edges = 0
}
{
  hit = $0
  sub(/^\.\//, "", hit)
  p = index(hit, ":"); file = substr(hit, 1, p - 1); rest = substr(hit, p + 1)
  p = index(rest, ":"); line = substr(rest, 1, p - 1); text = substr(rest, p + 1)
  target = text
  if (match(text, /^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"/)) {
    target = substr(text, 1, RLENGTH - 1)
    sub(/^[^"]*"/, "", target)
  }
  if (index(target, "/") == 0) next
  from = file; sub(/\/.*/, "", from)
  to = target; sub(/\/.*/, "", to)
  lf = (from in layer) ? layer[from] : 0
  lt = (to in layer) ? layer[to] : 0
  shown = text; sub(/^ /, "", shown)
  if (index(target, "platform/x11/") == 1 && from != "platform") {
    print file ":" line ": " shown " — only platform/ may include platform/x11/: use its seam in platform/"
    status = 1
  }
  if (lf == 0 || lt == 0) next
  if (lt > lf) {
    print file ":" line ": " shown " — " from " may not include " to " (a higher layer)"
    status = 1
  } else if (lt == 3 && lf == 3 && from != to) {
    key = from ">" to
    if (!(key in edge)) order[++edges] = key
    edge[key] = file ":" line ": " shown
  }
}
END {
  for (i = 1; i <= edges; i++) {
    split(order[i], ab, ">")
    back = ab[2] ">" ab[1]
    if ((back in edge) && ab[1] < ab[2]) {
      print edge[order[i]] " — " ab[1] " and " ab[2] " include each other"
      print edge[back] " — " ab[2] " and " ab[1] " include each other"
      status = 1
    }
  }
  exit status
}'
