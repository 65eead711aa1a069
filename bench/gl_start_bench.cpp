// What guarding the driver costs a start:
//   VerdictRead   every start that may use OpenGL: the driver record read, settled and judged
//                 against this process's driver (its selection and its files' digests, cached).
//   OpenMark      a start's first calls: the open mark written, and taken back once quiet.
#include "app/program/GLStart.h"
#include "platform/scene/GLDriverCall.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path BenchFolder() {
    return std::filesystem::temp_directory_path() / ("gl_start_bench." + std::to_string(getpid()));
}

// A record as a start that went through its first calls leaves it (its digests cached).
void WriteClearRecord() {
    TGLStartGuard guard(TGLRecordFiles(TGLRecordFiles::FilesIn(BenchFolder())), kDefaultStallLimit,
                        std::chrono::milliseconds(0));
    guard.Decide();
    guard.Activate();
    static TGLCallSite site{"glBenchFirst"};
    { const TGLDriverCall call(site); }
    guard.Settle();
}

void VerdictRead(benchmark::State& state) {
    WriteClearRecord();
    for (auto _ : state) {
        TGLStartGuard guard(TGLRecordFiles(TGLRecordFiles::FilesIn(BenchFolder())), kDefaultStallLimit);
        benchmark::DoNotOptimize(guard.Decide());
    }
    std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(VerdictRead)->Unit(benchmark::kMicrosecond);

void OpenMark(benchmark::State& state) {
    WriteClearRecord();
    TGLStartGuard guard(TGLRecordFiles(TGLRecordFiles::FilesIn(BenchFolder())), kDefaultStallLimit,
                        std::chrono::milliseconds(0));
    guard.Decide();
    guard.Activate();
    for (auto _ : state) {
        guard.FirstCall("glBenchMark");
        guard.FirstCallDone();
        guard.Settle();
    }
    std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(OpenMark)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
