#!/usr/bin/env bash
# Start-up to the first drawn frame of a window, as a player's start pays it: the whole process,
# from exec to exit, with one frame drawn. Warm (the art cache filled by one run first) and cold
# (a new empty data folder each run); median, min and max of wall seconds and peak resident memory.
#   bash bench/render/startup.sh [GAME] [RUNS]   (default build/rel/app/inchworm, 11 runs)
# Without DISPLAY (or with SDL_VIDEODRIVER=offscreen) the window is drawn offscreen through EGL;
# under X (xvfb-run bash bench/render/startup.sh) it is a real window.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
game=${1:-$root/build/rel/app/inchworm}
runs=${2:-11}
[ -n "${DISPLAY:-}" ] || export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
one() {  # one start in data folder $1; prints "seconds kilobytes"
  /usr/bin/time -f '%e %M' -o "$scratch/time" "$game" --assets "$root/assets" --data-dir "$1" --frames 1 \
    --setting ads.fill=0 >/dev/null 2>&1
  cat "$scratch/time"
}
summary() {  # name, then "seconds kilobytes" lines on stdin
  local lines
  lines=$(cat)
  local mib
  mib=$(sort -n -k2 <<<"$lines" | awk '{ m[NR] = $2 } END { printf "%.1f", m[int((NR + 1) / 2)] / 1024 }')
  sort -n -k1 <<<"$lines" | awk -v name="$1" -v mib="$mib" '{ s[NR] = $1 } END {
    printf "%-5s wall s: median %.3f (min %.3f, max %.3f)   peak MiB: median %s   %d runs\n",
      name, s[int((NR + 1) / 2)], s[1], s[NR], mib, NR }'
}
echo "video: ${SDL_VIDEODRIVER:-x11 on $DISPLAY}"
one "$scratch/warm" >/dev/null
for ((i = 0; i < runs; i++)); do one "$scratch/warm"; done | summary warm
for ((i = 0; i < runs; i++)); do
  one "$scratch/cold-$i"
  rm -rf "$scratch/cold-$i"
done | summary cold
