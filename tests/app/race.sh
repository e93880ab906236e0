#!/usr/bin/env bash
# The race script from the level map against the real services on a free loopback port (a fresh
# database with the players the server seeds for its default game key, which the game's shipped
# settings name too), or (offline) with nothing listening. Arguments: the inchworm program, the
# inchworm-services program, the source folder, and "online" or "offline".
set -u
game=$1
services=$2
src=$3
mode=$4
dir=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

if [ "$mode" = online ]; then
  mkdir -p "$dir/services"
  "$services" --host 127.0.0.1 --port 0 --assets "$src/assets" --data-dir "$dir/services" 2>"$dir/services.log" &
  pid=$!
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$dir/services.log")
    [ -n "$port" ] && break
    sleep 0.05
  done
  [ -n "$port" ] || { echo "services did not start"; cat "$dir/services.log"; exit 1; }
else
  # Nothing listens on port 1: connections are refused at once.
  port=1
fi

out=$("$game" --headless --assets "$src/assets" --data-dir "$dir/game" --setting "leaderboard.url=http://127.0.0.1:$port" --setting ads.fill=0 \
  --script "$src/tests/scripts/race.txt" 2>"$dir/game.log")
code=$?
last=$(printf '%s\n' "$out" | tail -n 1)
if [ $code -ne 0 ] || [ "$last" != "script: ok" ]; then
  echo "race.txt ($mode): exit $code, last line: $last"
  tail -n 20 "$dir/game.log"
  exit 1
fi
if [ "$mode" = online ]; then
  # An opponent came from the server's players under the game's shipped key (the lobby may ask
  # before the registration has answered; the rematch asks after it).
  grep -q 'action=rand_name game=inchworm 200 [1-9]' "$dir/services.log" ||
    { echo "race.txt (online): no opponent came from the server"; tail -n 20 "$dir/services.log"; exit 1; }
fi
echo "race.txt ($mode): ok"
