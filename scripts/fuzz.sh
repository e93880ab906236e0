#!/usr/bin/env bash
# Builds the libFuzzer targets with clang-16 (build/fuzz) and runs each over its seed corpus for a
# bounded time, several at once. Fails when any target finds a crash, a leak, a timeout or an
# out-of-memory input; prints executions per second and coverage for each.
#   bash scripts/fuzz.sh                  60 s per target (what the test command runs)
#   bash scripts/fuzz.sh --minutes 30     a long campaign
#   bash scripts/fuzz.sh --seconds 10 --only level,replay
# INCHWORM_FUZZ_JOBS sets how many run at once (half the cores by default).
# Findings land in build/fuzz/findings/<target>/ (crash-*, leak-*, timeout-*, oom-*); the inputs
# it learnt in build/fuzz/learnt/<target>/, kept between runs. A finding is minimised with
#   build/fuzz/tests/fuzz/fuzz_<target> -minimize_crash=1 -runs=10000 FILE
# and kept as tests/fuzz/regressions/<parser>/NAME once mended.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60
only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --minutes) seconds=$(( $2 * 60 )); shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    *) echo "usage: $0 [--minutes N | --seconds N] [--only a,b]" >&2; exit 2 ;;
  esac
done
build=${INCHWORM_FUZZ_BUILD:-build/fuzz}
jobs=${INCHWORM_FUZZ_JOBS:-$(( $(nproc) / 2 ))}; [ "$jobs" -ge 1 ] || jobs=1
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
build_start=$(date +%s)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DINCHWORM_FUZZ=ON -DINCHWORM_TESTS=OFF -DINCHWORM_BENCH=OFF -DINCHWORM_WERROR=ON "${launcher[@]}" >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target fuzz_targets >/dev/null

targets=()
for exe in "$build"/tests/fuzz/fuzz_*; do
  name=$(basename "$exe"); name=${name#fuzz_}
  if [ -n "$only" ] && [[ ",$only," != *",$name,"* ]]; then continue; fi
  targets+=("$name")
done
[ ${#targets[@]} -gt 0 ] || { echo "no fuzz targets matched" >&2; exit 2; }
symbolizer=$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)
[ -z "$symbolizer" ] || export ASAN_SYMBOLIZER_PATH=$symbolizer
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

run_one() {
  local name=$1 seconds=$2 build=$3
  local findings=$build/findings/$name learnt=$build/learnt/$name log=$build/findings/$name.log
  mkdir -p "$findings" "$learnt"
  local dict=()
  [ -f "tests/fuzz/dict/$name.dict" ] && dict=(-dict="tests/fuzz/dict/$name.dict")
  # The learnt corpus comes first: new inputs are written there, never into the seeds.
  if "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=5 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$findings/" "${dict[@]}" "$learnt" "tests/fuzz/corpus/$name" >"$log" 2>&1; then
    echo "ok $name"
  else
    echo "FAILED $name"
  fi
}
export -f run_one
# The settings and store targets write and sync a file per input: on tmpfs a sync costs nothing.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
start=$(date +%s)
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one "$@"' _ {} "$seconds" "$build" >"$build/findings.txt" || true
status=0
printf '%-16s %10s %8s %8s  %s\n' target exec/s cov ft result
for name in "${targets[@]}"; do
  log=$build/findings/$name.log
  last=$(grep -aE '^#[0-9]+.* cov: ' "$log" | tail -1 || true)
  cov=$(sed -nE 's/.* cov: ([0-9]+).*/\1/p' <<<"$last"); ft=$(sed -nE 's/.* ft: ([0-9]+).*/\1/p' <<<"$last")
  execs=$(sed -nE 's/^stat::average_exec_per_sec: *([0-9]+).*/\1/p' "$log" | tail -1)
  if grep -qx "ok $name" "$build/findings.txt"; then result=ok; else result="FAILED (see $log)"; status=1; fi
  printf '%-16s %10s %8s %8s  %s\n' "$name" "${execs:--}" "${cov:--}" "${ft:--}" "$result"
done
for name in "${targets[@]}"; do
  if ! grep -qx "ok $name" "$build/findings.txt"; then
    echo "--- $name:"; grep -E 'ERROR|invariant|SUMMARY|Test unit written' "$build/findings/$name.log" | head -20 || true
  fi
done
echo "fuzz stage: ${#targets[@]} targets, ${seconds} s each over $jobs jobs: build $(( start - build_start )) s, runs $(( $(date +%s) - start )) s"
exit $status
