#!/bin/sh
# Compiler launcher: runs each compile through ccache so that a fresh build
# folder, or a clone of the tree at another path, builds from the cache.
# Usage: ccache-launch.sh CCACHE SOURCE_DIR COMPILER ARGS...
ccache=$1
export CCACHE_BASEDIR="$2"
shift 2
# Precompiled headers are served only with these; the user's config need not.
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_NOHASHDIR=1
# A precompiled header holds the absolute paths of the tree it was built in, so
# its users hash the path-free digest beside it (<pch>.sum), not its bytes.
export CCACHE_PCH_EXTSUM=1

# ccache makes paths relative to the build folder, but not behind -Xclang,
# where the precompiled header's forced include is passed.
pch='' out='' depfile='' prev=''
for arg; do
  shift
  case $arg in "$PWD"/*) arg=${arg#"$PWD"/} ;; esac
  case $prev in
    -o) out=$arg ;;
    -MF) depfile=$arg ;;
  esac
  if [ "$arg" = -emit-pch ]; then pch=1; fi
  prev=$arg
  set -- "$@" "$arg"
done
if [ -z "$pch" ]; then
  exec "$ccache" "$@"
fi

# Until the new header's digest is written its users hash the header itself.
rm -f "$out.sum"
# Each build folder makes its own header: one from another folder reads that
# folder's files.
CCACHE_NAMESPACE="pch $PWD" "$ccache" "$@" || exit
if [ -z "$depfile" ] || [ ! -f "$depfile" ]; then
  exit 0
fi
# The digest: the compile's arguments and the contents of every file the
# header was made of, with the tree's own paths made relative. Any failure
# leaves no digest.
if {
  printf '%s\n' "$@"
  sed -e ':a' -e '/\\$/{N;s/\\\n//;ba' -e '}' "$depfile" |
    sed -e 's/^[^:]*://' -e 's/\([^\\]\)  */\1\n/g' |
    sed -e 's/\\ / /g' -e 's/^ *//' -e '/^$/d' |
    xargs -r -d '\n' sha256sum --
} >"$out.sum.in"; then
  awk '{
    b = ENVIRON["CCACHE_BASEDIR"] "/"
    while ((i = index($0, b)) > 0) $0 = substr($0, 1, i - 1) substr($0, i + length(b))
    print
  }' "$out.sum.in" | sha256sum >"$out.sum.new" && mv -f "$out.sum.new" "$out.sum"
fi
rm -f "$out.sum.in" "$out.sum.new"
