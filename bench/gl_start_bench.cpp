// What guarding the driver's first uses costs a start:
//   VerdictRead       every start that may use OpenGL: the driver record read and judged against
//                     this process's driver (its selection variables and libraries).
//   GuardedStart      the same with the spans a start opens and closes (each writes the record)
//                     and its watchdog thread (made, armed, disarmed, ended).
#include "app/program/GLStart.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path BenchFolder() {
    return std::filesystem::temp_directory_path() / ("gl_start_bench." + std::to_string(getpid()));
}

// A record as a start that ended normally leaves it.
void WriteClearRecord() {
    TGLStartGuard guard(TGLRecordFiles(TGLRecordFiles::FilesIn(BenchFolder())), kDefaultStallLimit);
    guard.Activate();
    guard.Begin(TGLSpan::Contexts);
    guard.End(TGLSpan::Contexts);
}

void VerdictRead(benchmark::State& state) {
    WriteClearRecord();
    for (auto _ : state) {
        TGLStartGuard guard(TGLRecordFiles(TGLRecordFiles::FilesIn(BenchFolder())), kDefaultStallLimit);
        benchmark::DoNotOptimize(guard.Verdict());
    }
    std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(VerdictRead)->Unit(benchmark::kMicrosecond);

void GuardedStart(benchmark::State& state) {
    WriteClearRecord();
    for (auto _ : state) {
        TGLStartGuard guard(TGLRecordFiles(TGLRecordFiles::FilesIn(BenchFolder())), kDefaultStallLimit);
        benchmark::DoNotOptimize(guard.Verdict());
        guard.Activate();
        benchmark::DoNotOptimize(guard.Begin(TGLSpan::Contexts));
        guard.End(TGLSpan::Contexts);
        guard.Begin(TGLSpan::DrawingFrame);
        guard.End(TGLSpan::DrawingFrame);
        guard.Begin(TGLSpan::Picture);
        guard.End(TGLSpan::Picture);
    }
    std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(GuardedStart)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
