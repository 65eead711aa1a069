// The plate drawing's rebuilds on a six-anchor project: the full rebuild against the partial
// rebuilds of the loads (10032) and of the plate (10023). Needs a display (xvfb-run).
#include "bench/BenchDrawingProject.h"

#include <benchmark/benchmark.h>

namespace {

// Made and freed inside main, while the application lives.
TBenchDrawing* gBench = nullptr;
TBenchDrawing& Bench() {
    return *gBench;
}

void BM_RebuildDrawing(benchmark::State& state) {
    TBenchDrawing& b = Bench();
    for (auto _ : state) b.Drawing->RebuildDrawing();
}
BENCHMARK(BM_RebuildDrawing)->Name("RebuildDrawing")->Unit(benchmark::kMicrosecond);

void BM_ParameterChanged(benchmark::State& state) {
    TBenchDrawing& b = Bench();
    b.Drawing->RebuildDrawing();
    const int32_t id = static_cast<int32_t>(state.range(0));
    for (auto _ : state) b.Drawing->ParameterChanged(id);
}
BENCHMARK(BM_ParameterChanged)
    ->Name("ParameterChanged")
    ->Arg(10032)
    ->Arg(10023)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunDrawingBenchmarks(argc, argv, gBench);
}
