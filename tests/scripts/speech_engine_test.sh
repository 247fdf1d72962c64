#!/usr/bin/env bash
# Runs scripts/speech-engine.sh on stand-in whisper.cpp trees (a small CMake
# project with the two program targets over a library, as the real one has):
# from a folder and from an archive, both programs land where Nork looks, run
# without the build folder, and a broken tree places nothing.
set -uo pipefail
script="$1"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch/tmp"
mkdir -p "$TMPDIR"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A whisper.cpp stand-in at $1 whose programs print $2; without whisper-server when $3 is "no-server".
standin() {
  local dir="$1" word="$2" targets
  mkdir -p "$dir"
  targets='add_executable(whisper-cli cli.c)
target_link_libraries(whisper-cli whisper)
add_executable(whisper-server server.c)
target_link_libraries(whisper-server whisper)'
  [[ "${3:-}" == no-server ]] && targets='add_executable(whisper-cli cli.c)
target_link_libraries(whisper-cli whisper)'
  cat >"$dir/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.16)
project(whisper-standin C)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY \${CMAKE_BINARY_DIR}/bin)
add_library(whisper whisper.c)
$targets
add_executable(whisper-bench cli.c)
target_link_libraries(whisper-bench whisper)
CMAKE
  printf 'const char* word(void) { return "%s"; }\n' "$word" >"$dir/whisper.c"
  printf '#include <stdio.h>\nconst char* word(void);\nint main(void) { printf("cli %%s\\n", word()); return 0; }\n' >"$dir/cli.c"
  printf '#include <stdio.h>\nconst char* word(void);\nint main(void) { printf("server %%s\\n", word()); return 0; }\n' >"$dir/server.c"
}

home="$scratch/дім користувача"
bin="$home/whisper/src/build/bin"

# From a folder whose name has blanks, a dash and Cyrillic.
source="$scratch/джерела/whisper.cpp — копія"
standin "$source" "перший"
out="$(NORK_HOME="$home" bash "$script" "$source" 2>&1)"; status=$?
[[ $status -eq 0 ]] || fail "folder build ended with $status: $out"
for program in whisper-cli whisper-server; do
  [[ -x "$bin/$program" ]] || fail "$program not placed at $bin"
done
[[ "$("$bin/whisper-cli" 2>&1)" == "cli перший" ]] || fail "placed whisper-cli does not run on its own"
[[ "$("$bin/whisper-server" 2>&1)" == "server перший" ]] || fail "placed whisper-server does not run on its own"
[[ ! -e "$bin/whisper-bench" ]] || fail "a program Nork does not use was placed"
[[ "$out" == *"$bin/whisper-cli"* && "$out" == *"$bin/whisper-server"* ]] || fail "the places are not told: $out"
[[ "$out" == *"$home/whisper/models/ggml-large-v3-turbo.bin"* ]] || fail "the model's place is not told: $out"
[[ -z "$(ls -A "$TMPDIR")" ]] || fail "the build folder stayed behind: $(ls -A "$TMPDIR")"
[[ -z "$(ls -A "$source" | grep -v -e CMakeLists.txt -e '\.c$')" ]] || fail "the source folder was written into"

# From an archive with one top folder: the new programs replace the old ones.
standin "$scratch/arch/whisper.cpp-1.7.6" "другий"
tar -czf "$scratch/whisper.cpp-1.7.6.tar.gz" -C "$scratch/arch" whisper.cpp-1.7.6
mkdir -p "$home/whisper/models" && echo model >"$home/whisper/models/ggml-large-v3-turbo.bin"
out="$(NORK_HOME="$home" bash "$script" "$scratch/whisper.cpp-1.7.6.tar.gz" 2>&1)"; status=$?
[[ $status -eq 0 ]] || fail "archive build ended with $status: $out"
[[ "$("$bin/whisper-cli" 2>&1)" == "cli другий" ]] || fail "whisper-cli not replaced from the archive"
[[ "$("$bin/whisper-server" 2>&1)" == "server другий" ]] || fail "whisper-server not replaced from the archive"
[[ "$out" == *"in place"* ]] || fail "a model in place is not told so: $out"
[[ -z "$(ls -A "$bin" | grep -v -x -e whisper-cli -e whisper-server)" ]] || fail "leftovers beside the programs: $(ls -A "$bin")"

# Broken inputs: a clear message, a failure status and nothing placed.
other="$scratch/інший дім"
standin "$scratch/half" "половина" no-server
mkdir -p "$scratch/empty folder"
echo "not an archive" >"$scratch/notes.txt"
while IFS='|' read -r what arg; do
  out="$(NORK_HOME="$other" bash "$script" ${arg:+"$arg"} 2>&1)"; status=$?
  [[ $status -ne 0 ]] || fail "$what: ended with 0"
  [[ "$out" == speech-engine:* || "$out" == *$'\n'speech-engine:* ]] || fail "$what: no message of its own: $out"
  [[ ! -e "$other/whisper/src/build/bin/whisper-cli" ]] || fail "$what: placed whisper-cli"
done <<CASES
no argument|
a missing path|$scratch/nothing here
a folder without CMakeLists.txt|$scratch/empty folder
a file that is no archive|$scratch/notes.txt
a tree without whisper-server|$scratch/half
CASES
[[ -z "$(ls -A "$TMPDIR")" ]] || fail "a failed run left its build folder: $(ls -A "$TMPDIR")"

[[ $failures -eq 0 ]] && echo "speech-engine: all cases pass"
exit $((failures > 0))
