#!/usr/bin/env bash
# Installs what is missing, builds everything with the sanitizers and runs every test with CTest,
# then runs the fuzz targets for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
build=${INCHWORM_TEST_BUILD:-build/test}
jobs=$(nproc)
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DINCHWORM_WERROR=ON -DINCHWORM_SANITIZE=ON >/dev/null
cmake --build "$build" -j "$jobs"
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy
ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout 600
# Then every parser of outside input under libFuzzer (clang-16, build/fuzz), 60 s per target.
bash scripts/fuzz.sh --seconds "${INCHWORM_FUZZ_SECONDS:-60}"
