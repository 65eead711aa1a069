// What deciding on OpenGL costs a start:
//   GuardWrittenAndRemoved  every start that makes contexts: the guard written (atomically, in a
//                           configuration folder that exists) and removed once its steps are done.
//   GuardedStart            the same with the steps a start opens and closes and its watchdog
//                           (made, armed over the first context, disarmed, ended).
//   ProbeInChildProcess     only a start that found a guard, beside it: the program started as
//                           its probe child (Qt's shared context, the probe's, a frame drawn), to
//                           its end. Needs a display (xvfb-run) and the built program.
#include "app/program/GLStart.h"
#include "platform/win/Process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path BenchFolder() {
    return std::filesystem::temp_directory_path() / ("gl_start_bench." + std::to_string(getpid()));
}

void GuardWrittenAndRemoved(benchmark::State& state) {
    const TGLStartGuard guard(TGLStartGuard::FilesIn(BenchFolder()));
    guard.Write(); // the folders exist from the first start on
    guard.Remove();
    for (auto _ : state) {
        benchmark::DoNotOptimize(guard.Write());
        benchmark::DoNotOptimize(guard.Remove());
    }
    std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(GuardWrittenAndRemoved);

void GuardedStart(benchmark::State& state) {
    const TGLStartGuard guard(TGLStartGuard::FilesIn(BenchFolder()));
    guard.Write();
    guard.Remove();
    for (auto _ : state) {
        TGLStartSteps steps(guard);
        TStallWatchdog watchdog(kDefaultStallLimit);
        benchmark::DoNotOptimize(steps.Begin(TGLStartSteps::TStep::Contexts));
        watchdog.Arm("making the first OpenGL context");
        watchdog.Disarm();
        steps.Begin(TGLStartSteps::TStep::WindowComposed);
        steps.End(TGLStartSteps::TStep::Contexts);
        steps.End(TGLStartSteps::TStep::WindowComposed);
    }
    std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(GuardedStart)->Unit(benchmark::kMicrosecond);

void ProbeInChildProcess(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs a display");
        return;
    }
    setenv(kProbeMarkerVariable, "bench", 1);
    const std::filesystem::path program = std::filesystem::path(QUELVO_BIN_DIR) / "QuelvoHelmquad";
    for (auto _ : state) {
        const Win::TProgramEnd end =
            Win::RunProgram(program, {std::string(kProbeOpenGLSwitch)}, std::chrono::seconds(60));
        if (ChildProbeFromEnd(end) != TGLChildProbe::ContextMade) {
            state.SkipWithError("the probe child made no context");
            return;
        }
    }
    unsetenv(kProbeMarkerVariable);
}
BENCHMARK(ProbeInChildProcess)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
