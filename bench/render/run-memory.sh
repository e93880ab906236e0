#!/bin/sh
# Resident memory of the game in a window (offscreen driver) and headless, against the budgets:
# a window <= 150 MB and flat over 10,000 frames, headless <= 80 MB. Each run reports its peak
# (the kernel's high-water mark) and, at its largest sample, how much is anonymous (heap, textures
# in the GL driver) and file-backed (mapped code: most of it the driver's libLLVM).
#   bench/render/run-memory.sh [BUILD_DIR] [GAME_BINARY]
# BUILD_DIR defaults to build/rel; run from the repository (the game reads assets/). SHORT=1 skips
# the 10,000-frame title.
set -eu
BUILD=${1:-build/rel}
GAME=${2:-$BUILD/app/inchworm}
[ -x "$GAME" ] || { echo "no $GAME: build the Release tree first" >&2; exit 1; }
here=$(dirname "$0")
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

# measure LABEL ARGS...: runs the game, sampling /proc/PID/smaps_rollup every 0.1 s.
measure() {
	label=$1
	shift
	/usr/bin/time -f '%M' -o "$data/peak" "$GAME" "$@" >/dev/null 2>&1 &
	timer=$!
	sleep 0.05
	pid=$(cat "/proc/$timer/task/$timer/children" 2>/dev/null | awk '{print $1}')
	best=0 anon=0
	while [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; do
		set -- $(awk '/^Rss:/ {r = $2} /^Anonymous:/ {a = $2} END {print r + 0, a + 0}' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0 0)
		if [ "$1" -gt "$best" ]; then best=$1 anon=$2; fi
		sleep 0.1
	done
	wait "$timer" || true
	awk -v l="$label" -v p="$(cat "$data/peak")" -v b="$best" -v a="$anon" 'BEGIN {
		printf "%-34s peak %6.1f MB   (largest sample %6.1f MB: anonymous %5.1f, file-backed %5.1f)\n",
			l, p / 1024, b / 1024, a / 1024, (b - a) / 1024 }'
}

measure "window, cold art cache, title" --data-dir "$data/d" --frames 300
measure "window, title, 300 frames" --data-dir "$data/d" --frames 300
measure "window, level 7, 300 frames" --data-dir "$data/d" --frames 300 --level 7 --setting ads.fill=0
measure "window, level 29, 3000 frames" --data-dir "$data/d" --frames 3000 --level 29 --setting ads.fill=0
mkdir -p "$data/j" && cp -r "$data/d/atlas" "$data/j/"
measure "window, title > map > level x2" --data-dir "$data/j" --script "$here/memory-journey.txt" --setting ads.fill=0
[ "${SHORT:-0}" = 1 ] || measure "window, title, 10000 frames" --data-dir "$data/d" --frames 10000
measure "headless, level 7, warm cache" --headless --data-dir "$data/d" --frames 300 --level 7 --setting ads.fill=0
measure "headless, level 7, cold cache" --headless --data-dir "$data/h" --frames 300 --level 7 --setting ads.fill=0
