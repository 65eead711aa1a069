// What guarding the driver's first uses costs a start:
//   VerdictRead       every start that may use OpenGL: the driver record read and judged against
//                     this process's driver (its selection variables and libraries).
//   GuardedStart      the same with the spans a start opens and closes (each writes the record)
//                     and its watchdog thread (made, armed, disarmed, ended).
//   DriverIdentityCold  the driver's identity with no digest cached: every driver file this
//                     process can load is hashed (the first start, or one after a driver update).
//   DriverIdentityWarm  the same with the record's digests: only the files are looked at.
//   RecordReadAndDecide the record read from all its folders, settled and decided on.
#include "app/program/GLStart.h"
#include "platform/scene/GLDriverRecord.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>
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

// The dispatch library, loaded as the program's toolkit has it before the identity is taken.
void LoadDispatchLibrary() {
    static void* gl = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    benchmark::DoNotOptimize(gl);
}

void DriverIdentityCold(benchmark::State& state) {
    LoadDispatchLibrary();
    std::size_t files = 0;
    for (auto _ : state) {
        std::vector<TGLFileDigest> cache;
        benchmark::DoNotOptimize(DriverIdentityOfThisProcess(cache));
        files = cache.size();
    }
    state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(DriverIdentityCold)->Unit(benchmark::kMillisecond);

void DriverIdentityWarm(benchmark::State& state) {
    LoadDispatchLibrary();
    std::vector<TGLFileDigest> cache;
    DriverIdentityOfThisProcess(cache);
    for (auto _ : state) benchmark::DoNotOptimize(DriverIdentityOfThisProcess(cache));
    state.counters["files"] = static_cast<double>(cache.size());
}
BENCHMARK(DriverIdentityWarm)->Unit(benchmark::kMicrosecond);

void RecordReadAndDecide(benchmark::State& state) {
    LoadDispatchLibrary();
    const TGLRecordFiles files(TGLRecordFiles::FilesIn(BenchFolder() / "config", BenchFolder() / "cache"));
    TGLRecord record;
    const TGLDriverIdentity identity = DriverIdentityOfThisProcess(record.Digests);
    for (int i = 0; i < static_cast<int>(kGLMaxVerdicts); ++i)
        AddVerdict(record,
                   {std::string(63, '0') + std::to_string(i), 1700000000 + i, i, "crashed", "glClear", ""});
    files.Write(RecordText(record));
    for (auto _ : state) {
        const TGLRecordRead read = files.ReadRecord();
        benchmark::DoNotOptimize(Decide(read.Record, identity, 1800000000));
    }
    std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(RecordReadAndDecide)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
