#!/usr/bin/env bash
# The game's economy as the data holds it: each level's reward (paid once, for the first finish
# within its star time), the race reward, the booster, jar and skin prices, and how many levels
# (in map order, from level 1) and how many won races pay for each skin on its own and for every
# skin up to it. Reads the shipped level list and the tables in the code, so it follows new data.
#   bash bench/levels/economy.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
levels=$root/assets/levels
setting() { sed -n "s/.*static inline int $1 = \([0-9]*\);.*/\1/p" "$root/game/core/Settings.h"; }
race=$(setting multiplayerReward)
echo "race reward: $race coins; shield $(setting shieldPrice), tank $(setting tankPrice) coins"
echo "jar kinds (name: lives, coins, price; a negative prize is random: lives 1..5, coins 5..10):"
sed -n 's/.*{"\([A-Za-z]*\)", "[^"]*", "[^"]*", "[^"]*", {\(-\?[0-9]*\), \(-\?[0-9]*\), [0-9]*, [0-9]*, \([0-9]*\)}}.*/  \1: \2, \3, \4/p' \
  "$root/game/meta/JarKinds.cpp"
rewards=()
echo "level rewards:"
for f in $(grep -o '"[^"]*\.json"' "$levels/levels.json" | tr -d '"'); do
  rewards+=("$(sed -n 's/.*"reward": *\([0-9]*\).*/\1/p' "$levels/$f")")
done
total=0
for i in "${!rewards[@]}"; do total=$((total + rewards[i])); printf '  level %2d: %3d (sum %d)\n' $((i + 1)) "${rewards[i]}" "$total"; done
# Levels from level 1 until the rewards reach `price`; "-" when all of them do not.
levels_for() {
  local price=$1 sum=0 i
  for i in "${!rewards[@]}"; do sum=$((sum + rewards[i])); ((sum >= price)) && { echo $((i + 1)); return; }; done
  echo "-"
}
printf '%-8s %-6s %-14s %-13s %-15s %s\n' skin price "levels (alone)" "races (alone)" "levels (all up)" "races (all up)"
cumulative=0
while read -r name price; do
  ((price > 0)) || continue
  cumulative=$((cumulative + price))
  printf '%-8s %-6s %-14s %-13s %-15s %s\n' "$name" "$price" "$(levels_for "$price")" $(((price + race - 1) / race)) \
    "$(levels_for "$cumulative")" $(((cumulative + race - 1) / race))
done < <(grep -o 'Make("[a-z]*", "[A-Za-z]*", [0-9]*)' "$root/game/art/Skins.cpp" |
         sed 's/Make("[a-z]*", "\([A-Za-z]*\)", \([0-9]*\))/\1 \2/')
