#!/usr/bin/env bash
# Fails on a multi-line text field made outside the kit: every one is the
# kit's PlainEdit (or built on it), whose paste takes a plain copy of what the
# clipboard offers; Qt 6.4's own paste ends the program when the clipboard's
# owner has gone. Prints each offending line. Usage: check_text_fields.sh [src-folder]
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
found=$(grep -rnE --include='*.cpp' --include='*.h' \
  'new Q(PlainText|Text)Edit\b|public Q(PlainText|Text)Edit\b|^\s*Q(PlainText|Text)Edit\s+[a-z_][A-Za-z0-9_]*\s*[({;]' \
  "$src" | grep -v "/ui/kit/plain_edit\.\(h\|cpp\):" || true)
if [[ -n "$found" ]]; then
  echo "multi-line fields made outside the kit (use nork::PlainEdit):"
  echo "$found"
  exit 1
fi
