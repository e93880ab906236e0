#!/usr/bin/env bash
# The leaderboard script against the real services on a free loopback port over a fresh database
# with twelve known players, or (offline) with nothing listening. Arguments: the inchworm program,
# the inchworm-services program, the source folder, the script's name in tests/scripts, and
# "online" or "offline".
set -u
game=$1
services=$2
src=$3
script=$4
mode=$5
dir=$(mktemp -d)
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}

get() {
  exec 3<>"/dev/tcp/127.0.0.1/$port" || return 1
  printf 'GET %s HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' "$1" >&3
  head -n 1 <&3 | grep -q ' 200 ' || { exec 3>&-; return 1; }
  exec 3>&-
}

if [ "$mode" = online ]; then
  mkdir -p "$dir/services"
  "$services" --host 127.0.0.1 --port 0 --assets "$src/assets" --data-dir "$dir/services" --seed-players 0 \
    2>"$dir/services.log" &
  pid=$!
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on http:\/\/127\.0\.0\.1:\([0-9]*\).*/\1/p' "$dir/services.log")
    [ -n "$port" ] && break
    sleep 0.05
  done
  [ -n "$port" ] || { echo "services did not start"; cat "$dir/services.log"; exit 1; }
  score=9000
  for name in Ann Bob Cleo Dina Egor Faye Gus Hana Ivan Juno Kai Lena; do
    get "/multiplayer/multiLeaderboard.php?action=set_score&game=inchworm&name=$name&count=$score" || { echo "seeding failed"; exit 1; }
    score=$((score - 100))
  done
else
  # Nothing listens on port 1: connections are refused at once.
  port=1
fi

out=$("$game" --headless --assets "$src/assets" --data-dir "$dir/game" --scene Leaderboard \
  --setting "leaderboard.url=http://127.0.0.1:$port" --setting leaderboard.game=inchworm \
  --script "$src/tests/scripts/$script" 2>"$dir/game.log")
code=$?
last=$(printf '%s\n' "$out" | tail -n 1)
if [ $code -ne 0 ] || [ "$last" != "script: ok" ]; then
  echo "$script ($mode): exit $code, last line: $last"
  tail -n 20 "$dir/game.log"
  exit 1
fi
echo "$script ($mode): ok"
