// What guarding the driver costs a start:
//   VerdictRead   every start that may use OpenGL: the driver record read, settled and judged
//                 against this process's driver (its selection and its files' digests, cached).
//   OpenMark      a start's first calls: the open mark written, and taken back once quiet.
//   DriverIdentityCold  the driver's identity with no digest cached: every driver file this
//                 process can load is hashed (the first start, or one after a driver update).
//   DriverIdentityWarm  the same with the record's digests: only the files are looked at.
//   RecordReadAndDecide the record read from all its folders, settled and decided on.
#include "app/program/GLStart.h"
#include "platform/scene/GLDriverCall.h"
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

// A record as a start leaves it, with the digests of the driver's files cached (written anew at
// each run of a benchmark: each run ends by removing the folder).
void WriteClearRecord() {
    TGLStartGuard guard(TGLRecordFiles(TGLRecordFiles::FilesIn(BenchFolder())), kDefaultStallLimit);
    guard.Decide();
    guard.StartWithoutOpenGL(); // no verdict on this driver: the record as read, written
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
