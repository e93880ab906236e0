#!/usr/bin/env bash
# The ads offer script passes on a fresh data folder with the services out of reach (the game
# then goes on with the designer values). Arguments: the inchworm program, the source folder.
set -u
game=$1
src=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
nowhere=http://127.0.0.1:9
out=$("$game" --headless --assets "$src/assets" --data-dir "$dir" --script "$src/tests/scripts/ads_offer.txt" --ads-seed 1 \
  --setting "ads.settings.url=$nowhere/ads/settings?package=" \
  --setting "ads.promo.horizontal.url=$nowhere/promo/horizontal.png?package=" \
  --setting "ads.promo.vertical.url=$nowhere/promo/vertical.png?package=" 2>/dev/null)
code=$?
last=$(printf '%s\n' "$out" | tail -n 1)
if [ $code -ne 0 ] || [ "$last" != "script: ok" ]; then
  echo "ads offer script: exit $code, last line: $last"
  exit 1
fi
grep -q '"event":"WormDeath"' "$dir/analytics.jsonl" || { echo "no WormDeath in analytics.jsonl"; exit 1; }
echo "ads offer: ok"
