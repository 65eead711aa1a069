// The plate drawing's rebuilds on a six-anchor project: the full rebuild against the partial
// rebuilds of the loads and of the plate. Needs a display (xvfb-run).
#include "bench/BenchDrawingProject.h"
#include "project/ParamIds.h"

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
    ->Arg(ParamId::Loads)
    ->Arg(ParamId::AnchorPlate)
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return RunDrawingBenchmarks(argc, argv, gBench);
}
