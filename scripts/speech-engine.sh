#!/usr/bin/env bash
# Builds whisper.cpp's whisper-cli and whisper-server from a source folder or
# archive you already have, and puts them where Nork looks for them:
#   <home>/whisper/src/build/bin/whisper-cli and whisper-server
# (<home> is $NORK_HOME when set, else $HOME). Nothing is downloaded here.
#
# Usage: bash scripts/speech-engine.sh <whisper.cpp folder | .tar.gz | .tar.xz | .tar.bz2 | .tgz | .zip>
set -euo pipefail

say() { printf '%s\n' "$*"; }
die() { printf 'speech-engine: %s\n' "$*" >&2; exit 1; }

[[ $# -eq 1 ]] || die "give one whisper.cpp source folder or archive (usage: bash scripts/speech-engine.sh <folder|archive>)"
given="$1"
[[ -e "$given" ]] || die "no such file or folder: $given"

if [[ -n "${NORK_HOME+set}" ]]; then home="$NORK_HOME"; else home="${HOME:-}"; fi
[[ -n "$home" ]] || die "neither NORK_HOME nor HOME names a home folder"
bin="$home/whisper/src/build/bin"
model="$home/whisper/models/ggml-large-v3-turbo.bin"

command -v cmake >/dev/null || die "cmake is missing (bash scripts/deps.sh installs it)"

scratch="$(mktemp -d "${TMPDIR:-/tmp}/nork-speech-engine.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT

# The source: the folder itself, or the archive unpacked into the scratch
# folder (its one top folder, as release archives have it).
if [[ -d "$given" ]]; then
  source="$given"
else
  mkdir "$scratch/unpacked"
  case "$given" in
    *.tar.gz | *.tgz | *.tar.xz | *.txz | *.tar.bz2 | *.tbz2 | *.tar)
      tar -xf "$given" -C "$scratch/unpacked" || die "cannot unpack $given" ;;
    *.zip)
      command -v unzip >/dev/null || die "unzip is missing: install it or unpack $given yourself and give the folder"
      unzip -q "$given" -d "$scratch/unpacked" || die "cannot unpack $given" ;;
    *) die "not a folder nor a known archive (.tar.gz .tgz .tar.xz .tar.bz2 .tar .zip): $given" ;;
  esac
  source="$scratch/unpacked"
  if [[ ! -f "$source/CMakeLists.txt" ]]; then
    tops=("$source"/*)
    [[ ${#tops[@]} -eq 1 && -d "${tops[0]}" ]] && source="${tops[0]}"
  fi
fi
[[ -f "$source/CMakeLists.txt" ]] || die "no CMakeLists.txt in $given: is it whisper.cpp's source?"

# Static libraries, so the two programs run from their new place on their own.
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
say "Building whisper-cli and whisper-server from $given …"
cmake -S "$source" -B "$scratch/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
  -DWHISPER_BUILD_EXAMPLES=ON -DWHISPER_BUILD_SERVER=ON -DWHISPER_BUILD_TESTS=OFF >"$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log" >&2; die "CMake could not configure $given"; }
cmake --build "$scratch/build" --target whisper-cli whisper-server -j "$(nproc 2>/dev/null || echo 2)" ||
  die "the build failed (older whisper.cpp releases, whose programs were called main and server, lack these targets)"

built() {
  local found
  found="$(find "$scratch/build" -type f -name "$1" -perm -u+x -print -quit)"
  [[ -n "$found" ]] || die "the build made no $1"
  printf '%s' "$found"
}
cli="$(built whisper-cli)"
server="$(built whisper-server)"

# Each program takes its place in one rename, so Nork never meets half a file.
mkdir -p "$bin"
for program in "$cli" "$server"; do
  name="$(basename "$program")"
  install -m 0755 "$program" "$bin/.$name.new"
  mv -f "$bin/.$name.new" "$bin/$name"
done

say ""
say "whisper-cli:    $bin/whisper-cli"
say "whisper-server: $bin/whisper-server"
if [[ -f "$model" ]]; then
  say "The speech model is in place: $model"
else
  say "The speech model goes to $model (about 1.6 GB)."
  say "Nork downloads it by itself at its first start in portable mode, and checks its SHA-256."
  # Without a network, the same file can be put there by hand.
  constants="$(dirname "$0")/../src/portable/portable_paths.h"
  if [[ -f "$constants" ]]; then
    url="$(sed -n 's/.*"\(https:[^"]*ggml-large-v3-turbo.bin\)".*/\1/p' "$constants" | head -n 1)"
    sha="$(sed -n 's/.*modelSHA256\[\] = "\([0-9a-f]\{64\}\)".*/\1/p' "$constants" | head -n 1)"
    [[ -n "$url" ]] && say "To place it yourself, download $url"
    [[ -n "$sha" ]] && say "and check that its SHA-256 is $sha."
  fi
fi
