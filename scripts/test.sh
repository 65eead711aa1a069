#!/usr/bin/env bash
# Sets up, builds everything and runs every test:
#   1. the formatting check of the project's own sources;
#   2. the full build (Qt, OpenGL) with all test suites, under xvfb-run when there is no display;
#   3. every benchmark once, briefly, so that a broken benchmark is seen;
#   4. the Qt-free suites and some window and display suites again under AddressSanitizer and
#      UndefinedBehaviorSanitizer.
# The build folders are build/ and build-asan/; QUELVO_BUILD_DIR and QUELVO_ASAN_BUILD_DIR
# choose others. Every configure pins the options the run relies on, so a build folder that was
# configured differently before is set back. Both builds treat warnings as errors. In CI (CI=true) a
# skipped test fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
# Window, OpenGL and benchmark runs need a display: without one, the whole run goes under Xvfb.
# -noreset: every test is a program of its own, and a server that resets whenever its last client
# leaves refuses the next one that connects during the reset.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"
fi

build=${QUELVO_BUILD_DIR:-build}
asan=${QUELVO_ASAN_BUILD_DIR:-build-asan}
export jobs=$(nproc)

./scripts/format.sh --check

run_ctest() {
    local log status
    log=$(mktemp)
    # --no-tests=error: a build whose tests have vanished fails instead of passing; --timeout: an
    # entry without its own timeout (every suite entry has one: 10 minutes for a suite run in one
    # process, 5 for a single test of a window or display suite) still ends in 10.
    ctest --test-dir "$1" --output-on-failure --no-tests=error --timeout 600 -j "$jobs" 2>&1 | tee "$log" && status=0 ||
        status=${PIPESTATUS[0]}
    if [ "$status" -eq 0 ] && [ "${CI:-}" = "true" ] && grep -q '\*\*\*Skipped' "$log"; then
        echo "error: tests were skipped in CI (a missing library or display?):" >&2
        grep '\*\*\*Skipped' "$log" >&2
        status=1
    fi
    rm -f "$log"
    return "$status"
}

# The tests need no debug information; leaving it out keeps the build well inside CI's time.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g0 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g0 -DNDEBUG" \
    -DQUELVO_QT=ON -DQUELVO_BENCH=ON -DQUELVO_SANITIZE=OFF -DQUELVO_WERROR=ON
cmake --build "$build" -j "$jobs"
run_ctest "$build"

# Each benchmark once, with a short minimum time; an error reported by a benchmark fails.
for bench in "$build"/bench/*; do
    [ -x "$bench" ] || continue
    out=$("$bench" --benchmark_min_time=0.01 2>&1) || { echo "$out"; echo "error: $bench failed" >&2; exit 1; }
    echo "$out"
    if grep -q "ERROR OCCURRED" <<<"$out"; then
        echo "error: $bench reported an error" >&2
        exit 1
    fi
done

# Under the sanitizers: every Qt-free suite, and of the window and display suites those of the
# main window, the calculation windows, the report (window, contents, engine), the drawing, the
# scene, the dialogs and the idle work. Each further window suite costs CI minutes a smaller
# machine may not have; the others leave the sanitized build altogether. Line tables are enough
# for the sanitizers' stack traces.
sanitized_window_suites="test_app_main;test_app_calc_windows;test_report_window;test_report_contents"
sanitized_window_suites+=";test_report_engine;test_drawing_gl;test_platform_scene_gl;test_project_ui;test_platform_widgets"
cmake -S . -B "$asan" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g1" "-DCMAKE_C_FLAGS_DEBUG=-g1" \
    -DQUELVO_QT=ON -DQUELVO_BENCH=OFF -DQUELVO_SANITIZE=ON -DQUELVO_WERROR=ON \
    "-DQUELVO_SANITIZE_WINDOW_SUITES=$sanitized_window_suites"
cmake --build "$asan" -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_ctest "$asan"

echo "All tests passed."
