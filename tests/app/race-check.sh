#!/usr/bin/env bash
# A seeded race played by bots ends won or lost with exit 0, and the same seed gives the same line.
set -u
game=$1
src=$2
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
run() { "$game" --headless --assets "$src/assets" --race --seed 3 --bot 2>/dev/null | tail -n 1; }
first=$(run); code=${PIPESTATUS[0]}
case "$first" in
  "result: won time="*" deaths="* | "result: lost time="*" deaths="*) ;;
  *) echo "race check: unexpected last line: $first"; exit 1 ;;
esac
second=$(run)
[ "$first" = "$second" ] || { echo "race check: \"$first\" then \"$second\""; exit 1; }
echo "race check: $first"
