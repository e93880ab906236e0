#!/usr/bin/env bash
# The window's two renderers side by side, alternated in one run: SDL's GL renderer (on this
# machine's Mesa that is llvmpipe, a software rasteriser itself) and SDL's software renderer
# drawing into the window surface. SDL_RENDER_DRIVER (SDL's own hint) forces each one. Per
# renderer: start-up to the first drawn frame, warm and cold (whole process, wall seconds); the
# peak resident memory of a player's path (memory-journey.txt); and the frames' work (update,
# draw, present; --frame-stats) in the busiest screens: the title, the map and the longest level
# in play, p50 and p95. Frame runs turn vertical sync off (SDL_RENDER_VSYNC=0) so that GL's figure
# is its work, not its wait for the display; a 60 Hz frame is 16.7 ms.
#   bash bench/render/gl-vs-software.sh [GAME] [RUNS]    (default build/rel/app/inchworm, 5 runs)
# Under X: xvfb-run -s "-screen 0 1280x720x24" bash bench/render/gl-vs-software.sh (and with
# FULLSCREEN=1 on a 1920x1080x24 screen for the desktop-fullscreen size); without DISPLAY the
# offscreen driver draws. Pin it: taskset -c 0-2 bash bench/render/gl-vs-software.sh. Xvfb has no
# window manager, so a fullscreen GL window keeps its 1280x720 drawable there (SDL's software
# renderer does fill the screen): at FULLSCREEN=1 only the software figures are of 1920x1080.
# Needs xvfb (xvfb-run) for the X runs, /usr/bin/time for the peaks.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
game=${1:-$root/build/rel/app/inchworm}
runs=${2:-5}
[ -x "$game" ] || { echo "no $game: build the Release tree first" >&2; exit 1; }
[ -n "${DISPLAY:-}" ] || export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
common=(--assets "$root/assets" --setting ads.fill=0)
[ "${FULLSCREEN:-0}" = 1 ] && common+=(--setting window.fullscreen=1)
renderers=(opengl software)

# The longest level in play: started, then a tap every quarter second, so the camera follows the worm.
longest=$(ls "$root"/assets/levels/level[0-9]*.json | sort | tail -1 | sed 's/.*level0*\([0-9][0-9]*\)\.json/\1/')
{
  echo "until-scene Game 10"
  echo "until-active StartTouch 5"
  echo "key return"
  for ((i = 0; i < 40; i++)); do echo "tap"; echo "wait 0.25"; done
} >"$scratch/level.txt"

timed() {  # timed OUT ARGS...: the game's wall seconds and peak KiB into OUT
  local out=$1
  shift
  /usr/bin/time -f '%e %M' -o "$out" "$game" "${common[@]}" "$@" >/dev/null 2>&1 || true
}
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR) printf "%.3f", v[int((NR + 1) / 2)]; else printf "-" }'; }

echo "video: ${SDL_VIDEODRIVER:-x11 on $DISPLAY}${FULLSCREEN:+, desktop fullscreen}; $runs runs each, alternated"
for r in "${renderers[@]}"; do timed "$scratch/t" --data-dir "$scratch/warm-$r" --frames 1; done  # fill the caches
for ((i = 0; i < runs; i++)); do
  for r in "${renderers[@]}"; do
    export SDL_RENDER_DRIVER=$r
    timed "$scratch/t" --data-dir "$scratch/warm-$r" --frames 1
    cat "$scratch/t" >>"$scratch/warm-$r.txt"
    rm -rf "$scratch/cold"
    timed "$scratch/t" --data-dir "$scratch/cold" --frames 1
    cat "$scratch/t" >>"$scratch/cold-$r.txt"
    mkdir -p "$scratch/j-$r" && cp -r "$scratch/warm-$r/atlas" "$scratch/j-$r/"
    timed "$scratch/t" --data-dir "$scratch/j-$r" --script "$root/bench/render/memory-journey.txt"
    rm -rf "$scratch/j-$r"
    cat "$scratch/t" >>"$scratch/journey-$r.txt"
    for scene in FirstScene LevelSelect level; do
      if [ "$scene" = level ]; then args=(--level "$longest" --script "$scratch/level.txt" --frames 600)
      else args=(--scene "$scene" --frames 300); fi
      SDL_RENDER_VSYNC=0 "$game" "${common[@]}" --data-dir "$scratch/warm-$r" "${args[@]}" --frame-stats 2>/dev/null |
        awk '/^frame ms:/ { print $4, $6 }' >>"$scratch/frames-$scene-$r.txt" || true
    done
  done
done
unset SDL_RENDER_DRIVER
for r in "${renderers[@]}"; do
  printf '%-8s start-up s: warm %s  cold %s   journey peak MiB: %s\n' "$r" \
    "$(awk '{ print $1 }' "$scratch/warm-$r.txt" | median)" "$(awk '{ print $1 }' "$scratch/cold-$r.txt" | median)" \
    "$(awk '{ print $2 / 1024 }' "$scratch/journey-$r.txt" | median)"
  for scene in FirstScene LevelSelect level; do
    f=$scratch/frames-$scene-$r.txt
    printf '         %-11s frame ms: p50 %s  p95 %s (medians of %d runs; worst p95 %s)\n' "$scene" \
      "$(awk '{ print $1 }' "$f" | median)" "$(awk '{ print $2 }' "$f" | median)" "$(wc -l <"$f")" \
      "$(awk '{ print $2 }' "$f" | sort -n | tail -1)"
  done
done
