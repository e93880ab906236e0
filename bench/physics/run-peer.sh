#!/bin/sh
# The peer scene side by side: our engine's run and Godot 3 headless running the same workload,
# alternated RUNS times (default 11) so that both see the same machine, then the median us/frame
# of each, the median of the run-by-run ratios, and build + first frame of each. With BEFORE set to
# another build folder (an earlier commit's Release tree), its run joins each alternation, so a
# change is measured against its starting point in the same run.
#   GODOT_PEER=DIR [BEFORE=OLD_BUILD_DIR] bench/physics/run-peer.sh [BUILD_DIR]
# DIR holds the peer's Godot project (project/, ref_counts.py); BUILD_DIR defaults to build/rel.
set -eu
BUILD=${1:-build/rel}
RUNS=${RUNS:-11}
GODOT=${GODOT:-godot3-server}
: "${GODOT_PEER:?set GODOT_PEER to the folder of the peer's Godot project}"
OURS="$BUILD/bench/physics/bench_physics_peer_scene"
[ -x "$OURS" ] || { echo "no $OURS: build the Release tree first" >&2; exit 1; }
OLD=""
if [ -n "${BEFORE:-}" ]; then
	OLD="$BEFORE/bench/physics/bench_physics_peer_scene"
	[ -x "$OLD" ] || { echo "no $OLD: build that Release tree first" >&2; exit 1; }
fi
command -v "$GODOT" >/dev/null || { echo "no $GODOT: apt-get install -y godot3-server" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# One run of ours: "us_per_frame build_first_frame_ms", after checking the contact counts.
run_ours() {
	"$1" --benchmark_filter='BM_PeerScene/' > "$2" 2>&1
	counts=$(sed -n 's/.*, ground \([0-9]*\/[0-9]*\), blades \([0-9]*\/[0-9]*\)$/\1 \2/p' "$2")
	[ "$counts" = "419/417 20/20" ] || { echo "$1: contact counts are '$counts', not 419/417 20/20 (see $2)" >&2; trap - EXIT; exit 1; }
	us=$(sed -n 's/.*total [0-9.]* ms, \([0-9.]*\) us\/frame.*/\1/p' "$2")
	build=$(sed -n 's/^engine: build+first frame \([0-9.]*\) ms.*/\1/p' "$2")
	[ -n "$us" ] && [ -n "$build" ] || { echo "$1: a figure is missing (see $2)" >&2; trap - EXIT; exit 1; }
	echo "$us $build"
}
i=1
while [ "$i" -le "$RUNS" ]; do
	old="- -"
	[ -z "$OLD" ] || old=$(run_ours "$OLD" "$out/before-$i.txt")
	ours=$(run_ours "$OURS" "$out/ours-$i.txt")
	LANG=en_US.UTF-8 "$GODOT" --path "$GODOT_PEER/project" --fixed-fps 50 --audio-driver Dummy frames=10000 \
		> "$out/godot-$i.txt" 2>&1
	godot=$(sed -n 's/^RESULT us_per_frame=//p' "$out/godot-$i.txt")
	godot_build=$(sed -n 's/^RESULT build_ms=//p' "$out/godot-$i.txt")
	godot_first=$(sed -n 's/^RESULT first_frame_us=//p' "$out/godot-$i.txt")
	[ -n "$godot" ] && [ -n "$godot_build" ] || { echo "run $i: godot gave no figure (see $out)" >&2; trap - EXIT; exit 1; }
	echo "$i $ours $godot $godot_build $godot_first $old" >> "$out/runs.txt"
	line="run $i: ours $(echo "$ours" | awk '{printf "%s us/frame (build+first frame %s ms)", $1, $2}')"
	[ -z "$OLD" ] || line="$line, before $(echo "$old" | awk '{printf "%s us/frame (build+first frame %s ms)", $1, $2}')"
	echo "$line, godot $godot us/frame (build $godot_build ms + first frame $godot_first us)"
	i=$((i + 1))
done
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
mo=$(awk '{print $2}' "$out/runs.txt" | median)
mg=$(awk '{print $4}' "$out/runs.txt" | median)
mr=$(awk '{printf "%.3f\n", $4 / $2}' "$out/runs.txt" | median)
bo=$(awk '{print $3}' "$out/runs.txt" | median)
bg=$(awk '{printf "%.1f\n", $5 + $6 / 1000}' "$out/runs.txt" | median)
echo "median over $RUNS alternations: ours $mo us/frame, godot $mg us/frame, ratio of medians $(awk -v a="$mg" -v b="$mo" 'BEGIN {printf "%.2f", a / b}'), median ratio ${mr}"
echo "build + first frame: ours $bo ms, godot $bg ms"
if [ -n "$OLD" ]; then
	mb=$(awk '{print $7}' "$out/runs.txt" | median)
	bb=$(awk '{print $8}' "$out/runs.txt" | median)
	echo "before: $mb us/frame (ratio to godot $(awk -v a="$mg" -v b="$mb" 'BEGIN {printf "%.2f", a / b}'), median ratio $(awk '{printf "%.3f\n", $4 / $7}' "$out/runs.txt" | median)), build + first frame $bb ms; ours / before: median $(awk '{printf "%.3f\n", $2 / $7}' "$out/runs.txt" | median)"
fi
