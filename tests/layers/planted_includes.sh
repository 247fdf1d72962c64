#!/usr/bin/env bash
# Plants includes into a scratch tree and checks the layer check's verdict on
# each: wrong-way includes fail with the offending line, right-way ones pass.
set -uo pipefail
check="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

failures=0
cases=0
# expect: pass | fail; then file=include pairs
verdict() {
  local expect="$1" want="$2"; shift 2
  cases=$((cases + 1))
  rm -rf "$scratch/src"; mkdir -p "$scratch/src"
  for pair in "$@"; do
    local file="${pair%%=*}" inc="${pair#*=}"
    mkdir -p "$scratch/src/$(dirname "$file")"
    printf '#pragma once\n#include <QString>\n#include "%s"\n' "$inc" >>"$scratch/src/$file"
  done
  local out status
  out="$(bash "$check" "$scratch/src" 2>&1)"; status=$?
  if [[ "$expect" == pass && $status -ne 0 ]] || [[ "$expect" == fail && $status -eq 0 ]]; then
    echo "FAIL ($expect expected): $* -> $out"; failures=$((failures + 1)); return
  fi
  if [[ -n "$want" && "$out" != *"$want"* ]]; then
    echo "FAIL: output lacks '$want': $out"; failures=$((failures + 1))
  fi
}

verdict fail 'core/a.h:3: #include "model/model.h"' core/a.h=model/model.h
verdict fail 'platform/p.h:3: #include "library/marks.h"' platform/p.h=library/marks.h
verdict fail 'library/x.cpp:3' library/x.cpp=ui/kit/colors.h
verdict fail 'model/m.cpp:3' model/m.cpp=app/app.h
verdict fail 'include each other' tasks/t.h=library/marks.h library/l.cpp=tasks/t.h
verdict pass '' platform/p.h=core/globals.h library/l.h=platform/p.h tasks/t.h=library/l.h \
  model/m.h=tasks/t.h ui/v.h=model/m.h app/a.h=ui/v.h
# The network transport is logic: under the model, beside the folders it serves.
verdict fail 'net/n.cpp:3: #include "model/model.h" — net may not include model' net/n.cpp=model/model.h
verdict fail 'include each other' net/n.h=portable/p.h portable/p.cpp=net/n.h
verdict pass '' net/n.h=platform/p.h portable/p.cpp=net/n.h hub/h.cpp=net/n.h
# An include inside the project's own folder and a system header are fine.
verdict pass '' core/a.h=core/b.h
# The web module sits between the views and the application.
verdict fail 'ui/v.cpp:3: #include "webview/w.h" — ui may not include webview' ui/v.cpp=webview/w.h
verdict fail 'webview/w.cpp:3' webview/w.cpp=app/app.h
verdict pass '' webview/w.cpp=ui/kit/colors.h app/a.cpp=webview/w.h
# The X11 side is reached through its seam in platform/, from every layer above.
verdict fail 'flow/w.h:3: #include "platform/x11/input_state.h" — only platform/ may include platform/x11/' \
  flow/w.h=platform/x11/input_state.h
verdict fail 'app/l.cpp:3' app/l.cpp=platform/x11/motif_hints.h
verdict fail 'ui/s.cpp:3' ui/s.cpp=platform/x11/key_positions.h
verdict pass '' platform/window_hints.cpp=platform/x11/motif_hints.h platform/x11/a.cpp=platform/x11/atoms.h \
  flow/w.h=platform/input_state.h
# A folder with no layer is refused, even when what it includes looks harmless.
verdict fail 'widgets/ — a folder the layer check does not know' widgets/w.cpp=core/globals.h
verdict fail 'widgets/ — a folder the layer check does not know' widgets/w.cpp=QString

echo "$((cases - failures)) passed, $failures failed"
[[ $failures -eq 0 ]]
