#!/usr/bin/env bash
# One test script passes on a fresh data folder. Arguments: the inchworm program, the source
# folder, the script's name in tests/scripts, then any further flags for the game.
set -u
game=$1
src=$2
script=$3
shift 3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
out=$("$game" --headless --assets "$src/assets" --data-dir "$dir" --script "$src/tests/scripts/$script" "$@" 2>/dev/null)
code=$?
last=$(printf '%s\n' "$out" | tail -n 1)
if [ $code -ne 0 ] || [ "$last" != "script: ok" ]; then
  echo "$script: exit $code, last line: $last"
  exit 1
fi
echo "$script: ok"
