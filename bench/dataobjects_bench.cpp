// Saving and loading data-object trees of project size (~200 objects) and catalogue size
// (~2,000 objects), compressed and not.
#include <benchmark/benchmark.h>

#include "dataobjects/UniObject.h"

namespace {
// A tree of `records` objects, each with typical values and a few children, like the
// project (a few hundred objects) or an anchor catalogue (a few thousand).
void BuildTree(TUniversalList& list, int records) {
    int made = 0;
    for (int r = 0; made < records; ++r) {
        TUniversalObject* o = list.Add(r + 1, 0, 100 + r % 10, "Objekt " + std::to_string(r));
        ++made;
        for (int p = 0; p < 20; ++p) o->SetDouble(p * 1.25 + r, 500 + p);
        for (int p = 0; p < 5; ++p) o->SetWideString(u"Text der Eigenschaft", 1000 + p);
        o->SetLongInt(r, 3004);
        o->SetBoolean(r % 2 == 0, 64);
        for (int c = 0; c < 3 && made < records; ++c, ++made) {
            TUniversalObject* child = o->Children()->Add(c + 1, 0, 3 + c, "Kind");
            child->SetDouble(c * 0.5, 1);
            child->SetText("M12", 2);
        }
    }
}

void Save(benchmark::State& state) {
    TUniversalList list;
    BuildTree(list, int(state.range(0)));
    const bool compress = state.range(1) != 0;
    TMemoryStream stream;
    for (auto _ : state) {
        list.SaveToStream(stream, compress, "", 16);
        benchmark::DoNotOptimize(stream.Size());
    }
    state.counters["bytes"] = double(stream.Size());
}

void Load(benchmark::State& state) {
    TUniversalList list;
    BuildTree(list, int(state.range(0)));
    TMemoryStream stream;
    list.SaveToStream(stream, state.range(1) != 0, "", 16);
    TUniversalList target;
    for (auto _ : state) {
        TMemoryStream copy = stream;
        target.LoadFromStream(copy, "", true);
        benchmark::DoNotOptimize(target.Count());
    }
}
} // namespace

BENCHMARK(Save)->ArgNames({"objects", "compressed"})->ArgsProduct({{200, 2000}, {0, 1}});
BENCHMARK(Load)->ArgNames({"objects", "compressed"})->ArgsProduct({{200, 2000}, {0, 1}});
BENCHMARK_MAIN();
