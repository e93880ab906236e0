#!/usr/bin/env bash
# Requests per second and latency of inchworm-services for "get_score" and "rand_name" (count 5):
# wrk on loopback, 2 threads, 64 connections, 20 s each; the server pinned to cores 0 and 1 with 64
# worker threads, over a fresh database seeded with 200 players.
#   bench/server/run-wrk.sh [BUILD_DIR]   (default build/release; built here when missing)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
duration=${DURATION:-20s}
if [ ! -x "$build/app/inchworm-services" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" -j 8 --target inchworm-services
fi
command -v wrk >/dev/null || { echo "wrk is missing (apt-get install wrk)" >&2; exit 1; }

data=$(mktemp -d)
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
taskset -c 0,1 "$build/app/inchworm-services" --host 127.0.0.1 --port "$port" --assets assets \
  --data-dir "$data" --seed-players 200 --threads 64 2>/dev/null &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; rm -rf "$data"' EXIT

base="http://127.0.0.1:$port"
for _ in $(seq 100); do
  curl -sf "$base/multiplayer/multiLeaderboard.php?action=top10&game=inchworm" >/dev/null && break
  sleep 0.1
done
curl -sf "$base/multiplayer/multiLeaderboard.php?action=set_score&game=inchworm&name=BenchPlayer&count=1234" >/dev/null

# wrk runs on the other cores so it does not compete with the server.
client_cpus="2-$(( $(nproc) - 1 ))"
for script in get_score rand_name; do
  echo "== $script"
  taskset -c "$client_cpus" wrk -t2 -c64 -d"$duration" --latency -s "bench/server/$script.lua" "$base" |
    grep -E 'Requests/sec|Latency|50%|90%|99%|Non-2xx|Socket errors'
done
