#!/bin/sh
# The peer scene side by side: our engine's run and Godot 3 headless running the same workload,
# alternated RUNS times (default 11) so that both see the same machine, then the median us/frame
# of each, the median of the run-by-run ratios, and build + first frame of each.
#   GODOT_PEER=DIR bench/physics/run-peer.sh [BUILD_DIR]
# DIR holds the peer's Godot project (project/, ref_counts.py); BUILD_DIR defaults to build/rel.
set -eu
BUILD=${1:-build/rel}
RUNS=${RUNS:-11}
GODOT=${GODOT:-godot3-server}
: "${GODOT_PEER:?set GODOT_PEER to the folder of the peer's Godot project}"
OURS="$BUILD/bench/physics/bench_physics_peer_scene"
[ -x "$OURS" ] || { echo "no $OURS: build the Release tree first" >&2; exit 1; }
command -v "$GODOT" >/dev/null || { echo "no $GODOT: apt-get install -y godot3-server" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
i=1
while [ "$i" -le "$RUNS" ]; do
	"$OURS" --benchmark_filter='BM_PeerScene/' > "$out/ours-$i.txt" 2>&1
	LANG=en_US.UTF-8 "$GODOT" --path "$GODOT_PEER/project" --fixed-fps 50 --audio-driver Dummy frames=10000 \
		> "$out/godot-$i.txt" 2>&1
	ours=$(sed -n 's/.*total [0-9.]* ms, \([0-9.]*\) us\/frame.*/\1/p' "$out/ours-$i.txt")
	ours_build=$(sed -n 's/^engine: build+first frame \([0-9.]*\) ms.*/\1/p' "$out/ours-$i.txt")
	counts=$(sed -n 's/.*, ground \([0-9]*\/[0-9]*\), blades \([0-9]*\/[0-9]*\)$/\1 \2/p' "$out/ours-$i.txt")
	godot=$(sed -n 's/^RESULT us_per_frame=//p' "$out/godot-$i.txt")
	godot_build=$(sed -n 's/^RESULT build_ms=//p' "$out/godot-$i.txt")
	godot_first=$(sed -n 's/^RESULT first_frame_us=//p' "$out/godot-$i.txt")
	[ -n "$ours" ] && [ -n "$godot" ] || { echo "run $i: a figure is missing (see $out)" >&2; trap - EXIT; exit 1; }
	[ "$counts" = "419/417 20/20" ] || { echo "run $i: our contact counts are $counts, not 419/417 20/20" >&2; exit 1; }
	echo "$i $ours $godot $ours_build $godot_build $godot_first" >> "$out/runs.txt"
	echo "run $i: ours $ours us/frame (build+first frame $ours_build ms), godot $godot us/frame (build $godot_build ms + first frame $godot_first us)"
	i=$((i + 1))
done
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
mo=$(awk '{print $2}' "$out/runs.txt" | median)
mg=$(awk '{print $3}' "$out/runs.txt" | median)
mr=$(awk '{printf "%.3f\n", $3 / $2}' "$out/runs.txt" | median)
bo=$(awk '{print $4}' "$out/runs.txt" | median)
bg=$(awk '{printf "%.1f\n", $5 + $6 / 1000}' "$out/runs.txt" | median)
echo "median over $RUNS alternations: ours $mo us/frame, godot $mg us/frame, ratio of medians $(awk -v a="$mg" -v b="$mo" 'BEGIN {printf "%.2f", a / b}'), median ratio ${mr}"
echo "build + first frame: ours $bo ms, godot $bg ms"
