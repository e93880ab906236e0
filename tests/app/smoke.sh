#!/usr/bin/env bash
# The smoke script passes on a fresh data folder (without ads, as every screen script), a copy with one wrong expectation fails
# naming that line, and a headless script takes a screenshot. Arguments: the program, the source folder.
set -u
game=$1
src=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
out=$("$game" --headless --assets "$src/assets" --data-dir "$dir/a" --setting ads.fill=0 --script "$src/tests/scripts/smoke.txt" 2>/dev/null)
code=$?
last=$(printf '%s\n' "$out" | tail -n 1)
if [ $code -ne 0 ] || [ "$last" != "script: ok" ]; then
  echo "smoke script: exit $code, last line: $last"
  exit 1
fi
line=$(grep -n '^expect-text' "$src/tests/scripts/smoke.txt" | head -n 1 | cut -d: -f1)
sed -E "${line}s/ [^ ]+\$/ WRONG/" "$src/tests/scripts/smoke.txt" > "$dir/wrong.txt"
out=$("$game" --headless --assets "$src/assets" --data-dir "$dir/b" --setting ads.fill=0 --script "$dir/wrong.txt" 2>/dev/null)
code=$?
last=$(printf '%s\n' "$out" | tail -n 1)
case "$last" in
  "script: failed at line $line: "*) ;;
  *) echo "wrong copy: exit $code, last line: $last (expected a failure at line $line)"; exit 1 ;;
esac
[ $code -eq 1 ] || { echo "wrong copy: exit $code, expected 1"; exit 1; }
# A headless script takes its screenshots offscreen.
printf 'frames 3\nscreenshot %s\n' "$dir/shot.png" > "$dir/shot.txt"
out=$("$game" --headless --assets "$src/assets" --data-dir "$dir/c" --setting ads.fill=0 --script "$dir/shot.txt" 2>/dev/null)
code=$?
[ $code -eq 0 ] && [ "$(printf '%s\n' "$out" | tail -n 1)" = "script: ok" ] && [ -s "$dir/shot.png" ] ||
  { echo "headless screenshot: exit $code, said: $out"; exit 1; }
echo "smoke: ok"
