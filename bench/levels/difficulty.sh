#!/usr/bin/env bash
# How hard each level of the shipped list is for a sloppy player: the share of seeds on which the
# bot, starting at an error level of STUPIDITY (fading to 0 at the flag), reaches the flag. Runs in
# parallel over JOBS processes; prints one row per level.
#   bash bench/levels/difficulty.sh [GAME] [SEEDS] [STUPIDITY]
#   (defaults build/rel/app/inchworm, 50, 0.3; JOBS defaults to 6)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
game=${1:-$root/build/rel/app/inchworm}
seeds=${2:-50}
stupidity=${3:-0.3}
jobs=${JOBS:-6}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
count=$(grep -o '"[^"]*\.json"' "$root/assets/levels/levels.json" | wc -l)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export game root stupidity out
run() {
  local level=$1 seed=$2
  local line
  line=$("$game" --headless --assets "$root/assets" --level "$level" --bot --seed "$seed" --bot-stupidity "$stupidity" 2>/dev/null | tail -n 1)
  echo "$level $seed $line" >"$out/$level.$seed"
}
export -f run
for ((n = 0; n < count; n++)); do for ((s = 1; s <= seeds; s++)); do echo "$n $s"; done; done |
  xargs -P "$jobs" -n 2 bash -c 'run "$0" "$1"'
printf '%-6s %-9s %-8s %s\n' level finished of rate
for ((n = 0; n < count; n++)); do
  ok=$(cat "$out/$n".* | grep -c "result: finished" || true)
  printf '%-6s %-9s %-8s %s %%\n' "$((n + 1))" "$ok" "$seeds" "$(awk -v a="$ok" -v b="$seeds" 'BEGIN { printf "%5.1f", 100 * a / b }')"
done
