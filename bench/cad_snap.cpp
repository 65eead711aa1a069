// One snap search with every snap mode (intersections included) over a drawing of 2,000
// entities, the cursor over a dense spot, against a click pick over the same tree. The snap
// timer fires every 200 ms; one search should stay under 20 ms.
#include "cad/core/CADDocument.h"
#include "cad/core/CADEditTools.h"
#include "cad/core/CADObjectTree.h"
#include "cad/entities/CADArc.h"
#include "cad/entities/CADBasicEntities.h"
#include "cad/entities/CADLWPolyline.h"
#include "dataobjects/UniNumberLists.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kPi = 3.141592653589793;

struct Drawing {
    TCAD_Document Doc;
    Drawing() {
        Doc.Clear(true);
        Doc.Globals->SetSnapModes(255);
        // 2,000 entities: lines, circles, arcs and closed polylines over a 100 x 100 field, and a
        // fan of lines crossing at one spot.
        TUniversalCADObject* n = Doc.Objects->AddObject("field");
        TCAD_EntityList& l = *n->Entities;
        for (int i = 0; i < 480; ++i) {
            const double x = (i % 25) * 4.0, y = (i / 25) * 5.0;
            l.AddLine(1, false, 1.0, ZAxis3D, 0, {x, y, 0}, {x + 3, y + 4, 0});
            l.AddCircle(1, false, 1.0, ZAxis3D, 0, 0, {x + 1, y + 1, 0}, 1.5);
            l.Add(new TArc_(1, 1.0, true, ZAxis3D, 0, 0, kPi, {x + 2, y, 0}, 2, 0, 0, 0, &l, ekArc, ""));
            l.AddLWPolyline(1, false, 1.0, ZAxis3D, 0, {{x, y, 0}, {x + 2, y, 0}, {x + 2, y + 2, 0}}, {}, 1,
                            0, 0);
        }
        // The dense spot: a fan of 80 lines through (48, 50).
        for (int k = 0; k < 80; ++k) {
            const double a = k * kPi / 80;
            l.AddLine(1, false, 1.0, ZAxis3D, 0, {48 - 6 * std::cos(a), 50 - 6 * std::sin(a), 0},
                      {48 + 6 * std::cos(a), 50 + 6 * std::sin(a), 0});
        }
    }
    // Seen from above, 10 pixels per unit.
    static TCAD_Projection Top() {
        TCAD_Projection p;
        p.WorldToScreen = [](const TPoint3D& q, const TMatrix4x4* m) {
            const TPoint3D w = m ? TransformPointAffine(*m, q) : q;
            return TPoint{static_cast<int32_t>(std::lround(10 * w.x)),
                          static_cast<int32_t>(std::lround(1000 - 10 * w.y))};
        };
        return p;
    }
};

Drawing& TheDrawing() {
    static Drawing d;
    return d;
}

const TPoint kCursor{10 * 48 + 2, 1000 - 10 * 50 + 1}; // near (48, 50)

void SnapSearch(benchmark::State& state) {
    Drawing& d = TheDrawing();
    const TCAD_Projection p = Drawing::Top();
    size_t candidates = 0;
    for (auto _ : state) {
        const TSnapSearchResult r = SnapSearch(*d.Doc.Objects, 255, kCursor, p);
        candidates = r.Candidates.size();
        benchmark::DoNotOptimize(r.Point);
    }
    state.counters["candidates"] = static_cast<double>(candidates);
}
BENCHMARK(SnapSearch)->Unit(benchmark::kMillisecond);

void ClickPick(benchmark::State& state) {
    Drawing& d = TheDrawing();
    const TCAD_Projection p = Drawing::Top();
    for (auto _ : state) {
        TIntegerList ids;
        d.Doc.Objects->Pick(kCursor, p, ids, TPoint{kCursor.X + 5, kCursor.Y - 5},
                            TPoint{kCursor.X - 5, kCursor.Y + 5});
        benchmark::DoNotOptimize(ids);
    }
}
BENCHMARK(ClickPick)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
