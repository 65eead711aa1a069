#!/usr/bin/env bash
# Sets up, builds everything and runs every test:
#   1. the full build (Qt, OpenGL) with all test suites, under xvfb-run when there is no display;
#   2. the Qt-free suites again under AddressSanitizer and UndefinedBehaviorSanitizer;
#   3. the formatting check of the project's own sources.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh

export jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
run_ctest() { ctest --test-dir "$1" --output-on-failure -j "$jobs"; }
if [ -z "${DISPLAY:-}" ]; then
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$(declare -f run_ctest); run_ctest build"
else
  run_ctest build
fi

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUELVO_QT=OFF -DQUELVO_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest build-asan

./scripts/format.sh --check
echo "All tests passed."
