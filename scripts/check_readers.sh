#!/usr/bin/env bash
# Fails on a read that something from outside can turn against the program:
# a path read, opened or copied outside the core's readers (a FIFO blocks it,
# a device never ends), a network reply or a child's output taken whole
# instead of through the bounded reply reader or the program runner. Checked
# on tokens, with comments and strings stripped, over every source file; the
# allowed places are named one by one in check_readers.py. Prints each
# offending line. Usage: check_readers.sh [src-folder]
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
exec python3 "$(dirname "$0")/check_readers.py" "$src"
