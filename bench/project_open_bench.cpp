// Opening a project file with many anchors: reading the file, binding the views (one wrapper
// per anchor) and the checks made after opening.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "project/ProjectDocument.h"

namespace {

// Lays the anchors on a 10-unit grid with 100 per row (anchor 250 sits at 500, 20) and saves them
// to a temporary file whose name carries the process id and the anchor count, so parallel runs and
// sizes don't share a file; an empty path means the save failed.
std::string WriteProject(int anchors) {
    TParameters doc;
    doc.AnchorList->ClearAnchors();
    for (int i = 0; i < anchors; ++i)
        doc.AnchorList->AddAnchor(TPoint2D{double(i % 100) * 10.0, double(i / 100) * 10.0});
    const std::string path =
        (std::filesystem::temp_directory_path() /
         ("quelvo_open_bench_" + std::to_string(getpid()) + "_" + std::to_string(anchors) + ".rzq"))
            .string();
    if (!doc.SaveProject(path)) return std::string();
    return path;
}

void OpenProject(benchmark::State& state) {
    const std::string path = WriteProject(int(state.range(0)));
    if (path.empty()) {
        state.SkipWithError("the project could not be written");
        return;
    }
    // One document serves every iteration, so each load after the first goes into a document
    // already holding the previous load's anchors.
    TParameters doc;
    for (auto _ : state) {
        if (!doc.LoadProject(path)) {
            state.SkipWithError("the project did not open");
            break;
        }
        // Reading anchor 0 makes the loaded result observed, so the load can't be dropped as
        // unused.
        benchmark::DoNotOptimize(doc.AnchorList->GetAnchor(0));
    }
    // The count left by the last load shows the file came back with as many anchors as were
    // written.
    state.counters["anchors"] = double(doc.AnchorList->GetAnchorCount());
    std::remove(path.c_str());
}
BENCHMARK(OpenProject)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
