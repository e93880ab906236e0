#!/usr/bin/env bash
# The level checker's wall time over every level of the shipped list, one level after another as
# `ctest -L levels` would run them on one core: per level and in total.
#   bash bench/levels/checker-time.sh [GAME]    (default build/rel/app/inchworm)
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
game=${1:-$root/build/rel/app/inchworm}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
count=$(grep -o '"[^"]*\.json"' "$root/assets/levels/levels.json" | wc -l)
printf '%-6s %-10s %s\n' level seconds result
ms() { echo $(($(date +%s%N) / 1000000)); }
secs() { awk -v ms="$1" 'BEGIN { printf "%.2f", ms / 1000 }'; }
start=$(ms)
failed=0
for ((n = 0; n < count; n++)); do
  t0=$(ms)
  line=$("$game" --headless --assets "$root/assets" --level "$n" --bot 2>/dev/null | tail -n 1) || failed=1
  printf '%-6s %-10s %s\n' "$((n + 1))" "$(secs $(($(ms) - t0)))" "$line"
done
printf 'all %d levels: %s s wall\n' "$count" "$(secs $(($(ms) - start)))"
exit "$failed"
