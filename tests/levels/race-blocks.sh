#!/usr/bin/env bash
# Every race track of the seeds FIRST..LAST, built from the shipped race blocks, is one a bot at
# full skill crosses without dying: the race ends won or lost with deaths=0.
set -u
game=$1
src=$2
first=$3
last=$4
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
failed=0
for seed in $(seq "$first" "$last"); do
  line=$("$game" --headless --assets "$src/assets" --race --seed "$seed" --bot 2>/dev/null | tail -n 1)
  case "$line" in
    "result: won time="*" deaths=0" | "result: lost time="*" deaths=0") ;;
    *) echo "race blocks: seed $seed: $line"; failed=1 ;;
  esac
done
[ "$failed" = 0 ] && echo "race blocks: seeds $first..$last crossed without a death"
exit "$failed"
