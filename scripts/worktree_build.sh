#!/usr/bin/env bash
# Builds and tests a second git worktree incrementally from a copy of this
# checkout's warm build folder, for working on several branches at once.
#
#   scripts/worktree_build.sh prepare WORKTREE   copies build/test into the worktree
#                                                and dates its files before that build
#   scripts/worktree_build.sh run WORKTREE CMD.. runs CMD (say ./test.sh -R Suite) with the
#                                                worktree mounted over this checkout's path
#
# The build folder holds this checkout's absolute paths; a private mount
# namespace (root, `unshare -m`) puts the worktree at that path, so the copy
# builds only what the worktree changed. Run git outside `run`.
set -euo pipefail
main="$(cd "$(dirname "$0")/.." && pwd)"
cmd="${1:?prepare or run}"
tree="$(readlink -f "${2:?a worktree}")"
shift 2
case "$cmd" in
prepare)
  [ -d "$main/build/test" ] || { echo "build $main/build/test first (./test.sh)" >&2; exit 2; }
  mkdir -p "$tree/build"
  stamp="$(date -d "$(stat -c %y "$main/build/test/build.ninja") - 1 hour" '+%Y-%m-%d %H:%M:%S')"
  find "$tree" -path "$tree/build" -prune -o -path "$tree/.git" -prune -o -exec touch -h -d "$stamp" {} +
  cp -a "$main/build/test" "$tree/build/"
  ;;
run)
  export ZELTO_JOBS="${ZELTO_JOBS:-4}"
  exec unshare -m bash -c 'mount --bind "$0" "$1" && cd "$1" && shift && exec "$@"' "$tree" "$main" "$@"
  ;;
*)
  echo "prepare or run" >&2
  exit 2
  ;;
esac
