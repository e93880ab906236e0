#!/usr/bin/env bash
# Instructions and simulated cache misses per drawn frame of DrawBench's Submit runs, counted by
# callgrind inside the timed draw only. Unlike wall time these do not move with the machine's load
# (this machine's virtual CPUs offer perf no hardware counters), so the off-screen runs can be held
# to their base run exactly. Usage: bench/render/draw-instructions.sh [BUILD_DIR, default build/rel]
set -euo pipefail
cd "$(dirname "$0")/../.."
bin=${1:-build/rel}/bench/render/bench_render_draw
command -v valgrind >/dev/null || { echo "valgrind is missing: bash scripts/install-deps.sh" >&2; exit 1; }
[ -x "$bin" ] || { echo "no $bin: build the Release tree first" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen}
runs=(200Visible 200Visible_10xMoversOffScreen 200Visible_10xLevel 200Visible_Sliding 200Visible_10xSlidersOffScreen
  200Visible_10xSlidersOffScreen_Undeclared)
printf '%-44s %7s %12s %10s %10s %8s\n' run frames instr/frame D1miss/fr LLmiss/fr I1miss/fr
for run in "${runs[@]}"; do
  file=$out/$run.cg
  valgrind --tool=callgrind --cache-sim=yes --compress-strings=no --compress-pos=no --callgrind-out-file="$file" \
    --toggle-collect='*TimedDraw*' "$bin" --benchmark_filter="^BM_Submit_${run}/" >/dev/null 2>&1
  # Frames: the calls into the timed draw, summed over every run google-benchmark made.
  frames=$(awk '/^cfn=.*TimedDraw/ {f = 1; next} f && /^calls=/ {split($1, a, "="); n += a[2]} {f = 0} END {print n + 0}' "$file")
  # The totals line: Ir Dr Dw I1mr D1mr D1mw ILmr DLmr DLmw.
  awk -v run="$run" -v n="$frames" '/^(summary|totals):/ {
      if (n == 0) { print run ": no frames counted"; exit 1 }
      printf "%-44s %7d %12.0f %10.1f %10.1f %8.1f\n", run, n, $2 / n, ($6 + $7) / n, ($8 + $9 + $10) / n, $5 / n; exit }' "$file"
done
