#!/usr/bin/env bash
# Fails on a read that something from outside can turn against the program:
# a file opened by path outside the core's readers (a FIFO blocks it, a device
# never ends), a network reply or a child's output taken whole instead of
# through the bounded reply reader or the program runner. Prints each
# offending line. Usage: check_readers.sh [src-folder]
set -euo pipefail
src="${1:-$(dirname "$0")/../src}"
cd "$src"

# The readers themselves, the AI tool's own capped run, and the few that open
# only what the program writes into its own folders or the system provides.
readers='core/stored_files|core/own_files|core/log_files|core/file_moves|platform/program_run|portable/reply_body|ai/ai_tool'
own='flow/screen_files|meeting/player|recorder/audio_finish|platform/autostart'
system='flow/speech_server|flow/call_probe'  # /proc, its own loopback server; pactl
allowed="^(${readers}|${own}|${system})\.cpp$"

find . -name '*.cpp' -o -name '*.h' | sed 's|^\./||' | sort | grep -Ev "$allowed" |
  xargs awk '
    FNR == 1 { statement = ""; from = 0; split("", resource) }
    # A statement that opens by path is read whole, up to its semicolon.
    /(^|[^A-Za-z0-9_>])::open(at)?\(/ && statement == "" { statement = " "; from = FNR }
    statement != "" {
      statement = statement $0
      if ($0 ~ /;/) {
        if (statement !~ /O_NONBLOCK|O_DIRECTORY|O_PATH|O_EXCL/)
          printf "%s:%d: a path opened that may wait on a FIFO: use readFile, openRegular or appendLogLine\n", FILENAME, from
        statement = ""
      }
    }
    /(^|[^A-Za-z0-9_])QFile[ \t]+[A-Za-z_][A-Za-z0-9_]*[ \t]*[({][^)}]/ || /new QFile\(|make_unique<QFile>\([^)]/ ||
    /std::(i|)fstream|fopen\(/ {
      if ($0 ~ /":\//) {
        # The program'"'"'s own resources: their whole reads are fine too.
        name = $0
        sub(/^.*QFile[ \t]+/, "", name)
        sub(/[^A-Za-z0-9_].*$/, "", name)
        resource[name] = 1
      } else {
        printf "%s:%d: a file opened by path: use readFile, openRegular or appendLogLine\n    %s\n", FILENAME, FNR, $0
      }
    }
    /(->|\.)readAll\(\)/ {
      name = $0
      sub(/(->|\.)readAll\(\).*$/, "", name)
      sub(/^.*[^A-Za-z0-9_]/, "", name)
      if (!(name in resource))
        printf "%s:%d: a whole read: use ReplyBody or readFile\n    %s\n", FILENAME, FNR, $0
    }
    /readAllStandard(Output|Error)/ {
      printf "%s:%d: a child program read whole: use ProgramRun\n    %s\n", FILENAME, FNR, $0
    }
  ' >/tmp/check_readers.$$ || true

if [[ -s /tmp/check_readers.$$ ]]; then
  cat /tmp/check_readers.$$
  rm -f /tmp/check_readers.$$
  exit 1
fi
rm -f /tmp/check_readers.$$
