// What guarding the driver costs a start:
//   VerdictRead   every start that may use OpenGL: the driver record read from all its folders,
//                 this process's driver identified with the record's digests (only the files are
//                 looked at), the record settled and decided on.
//   MarkUnsynced  a start's first call: the record updated under its lock with this process's
//                 mark, renamed into place without waiting for the disk (synced later, off the
//                 window thread).
//   MarkSynced    the same, synced before it returns.
//   DriverIdentityCold  the driver's identity with no digest cached: every driver file this
//                 process can load is hashed (the first start, or one after a driver update).
//   DriverIdentityWarm  the same with the record's digests: only the files are looked at.
//   RecordReadAndDecide the record read from all its folders (full lists of verdicts), settled
//                 and decided on.
//   NoteStore     a first call while the mark stands: the call's name stored in the start's note
//                 (on the window thread, before the call).
//   StartFileMade a start's token: its file made, locked and named in a starts folder of its own.
//   StartTokenAgain the token asked for again (the guard and the recovery copy ask): its file
//                 looked at, still in place.
#include "platform/process/StartLiveness.h"
#include "platform/scene/GLDriverRecord.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::filesystem::path BenchFolder() {
    return std::filesystem::temp_directory_path() / ("gl_start_bench." + std::to_string(getpid()));
}

TGLRecordFiles BenchFiles() {
    return TGLRecordFiles(TGLRecordFiles::FilesIn(BenchFolder() / "config", BenchFolder() / "cache"));
}

std::int64_t Now() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

// The dispatch library, loaded as the program's toolkit has it before the identity is taken.
void LoadDispatchLibrary() {
    static void* gl = dlopen("libGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    benchmark::DoNotOptimize(gl);
}

// A record as a start leaves it: the digests of this driver's files cached, a verdict on another
// driver.
void WriteStartRecord(TGLRecordFiles& Files) {
    Files.Update([](TGLDriverRecord& record) {
        DriverIdentityOfThisProcess(record.Digests);
        AddVerdict(record, {std::string(64, 'a'), Now() - 3600, 2, "crashed", "glClear", "", {}, 0});
    });
}

void VerdictRead(benchmark::State& state) {
    LoadDispatchLibrary();
    TGLRecordFiles files = BenchFiles();
    WriteStartRecord(files);
    for (auto _ : state) {
        TGLDriverRecord record = files.ReadRecord().Record;
        const TGLDriverIdentity identity = DriverIdentityOfThisProcess(record.Digests);
        benchmark::DoNotOptimize(Decide(record, identity, Now(),
                                        [&](std::string_view Token) { return files.StartStateOf(Token); }));
    }
    std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(VerdictRead)->Unit(benchmark::kMicrosecond);

void Mark(benchmark::State& state, bool Sync) {
    LoadDispatchLibrary();
    TGLRecordFiles files = BenchFiles();
    WriteStartRecord(files);
    const std::string token = files.StartToken();
    // Each mark names another call than the one before: every update writes the file.
    bool other = false;
    for (auto _ : state) {
        other = !other;
        benchmark::DoNotOptimize(files.Update(
            [&](TGLDriverRecord& record) {
                SetMark(record, {std::string(64, 'b'), other ? "glFlush" : "glClear", Now(), token});
            },
            Sync));
    }
    files.SyncLastWrite();
    std::filesystem::remove_all(BenchFolder());
}
void MarkUnsynced(benchmark::State& state) {
    Mark(state, false);
}
void MarkSynced(benchmark::State& state) {
    Mark(state, true);
}
BENCHMARK(MarkUnsynced)->Unit(benchmark::kMicrosecond);
BENCHMARK(MarkSynced)->Unit(benchmark::kMicrosecond);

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
    TGLRecordFiles files = BenchFiles();
    TGLDriverIdentity identity;
    files.Update([&](TGLDriverRecord& record) {
        identity = DriverIdentityOfThisProcess(record.Digests);
        for (int i = 0; i < static_cast<int>(kGLMaxVerdicts); ++i)
            AddVerdict(record, {std::string(63, '0') + std::to_string(i),
                                1700000000 + i,
                                i,
                                "crashed",
                                "glClear",
                                "",
                                {},
                                0});
    });
    for (auto _ : state) {
        const TGLRecordRead read = files.ReadRecord();
        benchmark::DoNotOptimize(Decide(read.Record, identity, 1800000000,
                                        [&](std::string_view Token) { return files.StartStateOf(Token); }));
    }
    std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(RecordReadAndDecide)->Unit(benchmark::kMicrosecond);

void NoteStore(benchmark::State& state) {
    const std::filesystem::path folder = BenchFolder() / "starts";
    Proc::ThisStartToken(folder);
    const Proc::TStartNote note = Proc::ThisStartNote(folder);
    bool other = false;
    for (auto _ : state) {
        other = !other;
        note.Store(other ? "glBlitFramebuffer" : "glClear");
    }
    std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(NoteStore)->Unit(benchmark::kMicrosecond);

void StartFileMade(benchmark::State& state) {
    // A folder of its own each time, repetitions too: a folder this process holds a token in
    // already would answer that token.
    static int n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(Proc::ThisStartToken(BenchFolder() / "made" / std::to_string(n++)));
    std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(StartFileMade)->Unit(benchmark::kMicrosecond)->Iterations(400); // each keeps its descriptor

void StartTokenAgain(benchmark::State& state) {
    const std::filesystem::path folder = BenchFolder() / "again";
    Proc::ThisStartToken(folder);
    for (auto _ : state) benchmark::DoNotOptimize(Proc::ThisStartToken(folder));
    std::filesystem::remove_all(BenchFolder());
}
BENCHMARK(StartTokenAgain)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
