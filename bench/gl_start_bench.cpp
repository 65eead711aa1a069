// What deciding on OpenGL costs a start:
//   GuardWrittenAndRemoved  every start that makes contexts: the guard written (atomically, in a
//                           configuration folder that exists) and removed after the probe.
//   ProbeInChildProcess     only a start that found a guard: the program started with the probe
//                           switch (Qt's shared context and the probe's), to its end. Needs a
//                           display (xvfb-run) and the built program.
#include "platform/scene/GLStart.h"
#include "platform/win/Process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void GuardWrittenAndRemoved(benchmark::State& state) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("gl_start_bench." + std::to_string(getpid()));
    const TGLStartGuard guard(TGLStartGuard::FileIn(folder));
    guard.Write(); // the folders exist from the first start on
    guard.Remove();
    for (auto _ : state) {
        benchmark::DoNotOptimize(guard.Write());
        benchmark::DoNotOptimize(guard.Remove());
    }
    std::filesystem::remove_all(folder);
}
BENCHMARK(GuardWrittenAndRemoved);

void ProbeInChildProcess(benchmark::State& state) {
    if (std::getenv("DISPLAY") == nullptr) {
        state.SkipWithError("needs a display");
        return;
    }
    const std::filesystem::path program = std::filesystem::path(QUELVO_BIN_DIR) / "QuelvoHelmquad";
    for (auto _ : state) {
        const Win::TProgramEnd end =
            Win::RunProgram(program, {std::string(kProbeOpenGLSwitch)}, std::chrono::seconds(60));
        if (ChildProbeFromEnd(end) != TGLChildProbe::ContextMade) {
            state.SkipWithError("the probe child made no context");
            return;
        }
    }
}
BENCHMARK(ProbeInChildProcess)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
