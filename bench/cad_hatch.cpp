// GeneratePattern of a hatch over a 64-point boundary with a 16-point hole: a continuous family
// of 999 lines and a dashed family. It runs on every change of a hatch. The counter
// "ratio_to_intersections" relates its time to intersecting the same lines with the boundary
// polygons alone.
#include "cad/core/CADDocument.h"
#include "cad/core/CADEntityList.h"
#include "cad/entities/CADHatch.h"
#include "geometry/CADIntersections.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>

namespace {

// Adds one boundary path of n straight segments around the origin at radius r. Segment i runs from
// angle 2πi/n to 2π(i+1)/n, so the last segment ends where the first began and the ring closes.
// With n = 64 and r = 50, each segment spans 5.625 degrees. The flags go to AddPath unchanged:
// hpExternal for the outer ring and 0 for the hole.
void Ring(THatch_& h, int32_t flags, int n, double r) {
    TCAD_EntityList* p = h.AddPath(flags);
    for (int i = 0; i < n; ++i) {
        const double a0 = 2 * M_PI * i / n, a1 = 2 * M_PI * (i + 1) / n;
        p->AddLine(1, false, 1.0, ZAxis3D, 0, {r * std::cos(a0), r * std::sin(a0), 0},
                   {r * std::cos(a1), r * std::sin(a1), 0});
    }
}

THatchpatterndata Family(double angle, double oy, std::vector<double> dashes) {
    THatchpatterndata f;
    f.Angle = angle;
    f.OffsetY = oy;
    // DashCount is read from dashes.size() before the vector is moved into Dashes, because a
    // moved-from vector's size is no longer usable. An empty list gives DashCount 0.
    f.DashCount = static_cast<int16_t>(dashes.size());
    f.Dashes = std::move(dashes);
    return f;
}

// The lines of both families intersected with every boundary polygon, nothing else.
double IntersectOnlySeconds(const THatch_& h, int reps) {
    TPoint3DList part;
    size_t total = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (int rep = 0; rep < reps; ++rep)
        for (const THatchpatterndata& f : h.PatternLines) {
            // The bound k * OffsetY <= 100 steps across the outer ring's height, from y = -50 to y
            // = 50. For OffsetY = 100 / 998.5, k runs from 0 to 998, which gives 999 lines. For
            // OffsetY = 0.5, k runs from 0 to 200, which gives 201 lines.
            for (int k = 0; k * f.OffsetY <= 100.0; ++k) {
                // Each line starts at x = -60, left of the radius-50 ring, and runs 100 units in
                // +x at its own height.
                const TPoint3D L{-60, -50 + k * f.OffsetY, 0};
                for (const TPointList& poly : h.BoundaryPolygons) {
                    LinePolygonPoints(L, {L.x + 100, L.y, 0}, poly, part);
                    total += static_cast<size_t>(part.Count);
                }
            }
        }
    const auto t1 = std::chrono::steady_clock::now();
    // The intersection counts are summed and passed to DoNotOptimize so the compiler cannot drop
    // the LinePolygonPoints calls as unused.
    benchmark::DoNotOptimize(total);
    return std::chrono::duration<double>(t1 - t0).count() / reps;
}

void GeneratePattern(benchmark::State& state) {
    TCAD_Document doc;
    doc.Clear(true);
    TCAD_EntityList list(&doc, lkNormal);
    auto* h = new THatch_(1, 1.0, true, 0, Origin3D, 0, "BENCH", ZAxis3D, 7, 0, 0, &list, ekHatch, "");
    list.Add(h);
    Ring(*h, hpExternal, 64, 50);
    Ring(*h, 0, 16, 20);
    // This continuous family has no dashes. Its spacing yields the 999 lines counted above.
    h->PatternLines.push_back(Family(0, 100.0 / 998.5, {}));
    h->PatternLines.push_back(Family(0, 0.5, {3, -1.5, 0, -1.5}));
    // NotifyChange runs before IntersectOnlySeconds, which reads the hatch's BoundaryPolygons.
    h->NotifyChange(h);
    // The intersections-only time is measured once, as a mean over 20 repetitions, outside the
    // benchmark loop.
    const double intersect = IntersectOnlySeconds(*h, 20);
    double total = 0;
    int64_t runs = 0;
    for (auto _ : state) {
        // Each run is timed with the same steady clock as IntersectOnlySeconds, so the two times
        // can be divided.
        const auto t0 = std::chrono::steady_clock::now();
        h->GeneratePattern();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        ++runs;
    }
    state.counters["entities"] = h->PatternEntities->Count();
    state.counters["ms_per_run"] = runs ? 1000 * total / runs : 0;
    // The ratio is 0 when nothing ran or the intersection time is 0, which avoids a division by
    // zero. For example, 2 ms per run against 0.5 ms of intersections gives 4.
    state.counters["ratio_to_intersections"] = runs && intersect > 0 ? (total / runs) / intersect : 0;
}
BENCHMARK(GeneratePattern)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is used only when the caller has not chosen one.
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
