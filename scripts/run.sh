#!/usr/bin/env bash
# Installs what is missing, builds a Release, starts the local services on 127.0.0.1 and then the game.
# Extra arguments go to the game (for example --data-dir DIR).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DINCHWORM_TESTS=OFF -DINCHWORM_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target inchworm inchworm-services
# --data-dir DIR (or --data-dir=DIR) is the folder of both the game and the services.
data=${XDG_DATA_HOME:-$HOME/.local/share}/inchworm
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  case "${args[i]}" in
    --data-dir) [ $((i + 1)) -lt ${#args[@]} ] && data=${args[i + 1]} ;;
    --data-dir=*) data=${args[i]#--data-dir=} ;;
  esac
done
mkdir -p "$data"
"$build/app/inchworm-services" --host 127.0.0.1 --assets assets --data-dir "$data" &
services=$!
trap 'kill "$services" 2>/dev/null; wait "$services" 2>/dev/null || true' EXIT
"$build/app/inchworm" --assets assets "$@"
