// The calculation of all candidates: a synthetic catalogue of 300 records (the sample records
// over and over, their sizes varied by the catalogue itself) on a four-anchor project.
// CalcAll builds the result objects the way the Calc command does and runs the driver with
// both installed libraries. Floor builds the same trees with every case group moved under key 3,
// so that the libraries only read and write them.
#include <benchmark/benchmark.h>

#include "app/core/Berechne_mit_dlls.h"
#include "app/core/CalcCandidates.h"
#include "dataobjects/UniObject.h"
#include "project/Extini_nav.h"
#include "project/LayoutCodes.h"
#include "project/ProjectDocument.h"
#include "tests/support/BuiltProgram.h"
#include "tests/support/CandidateFilters.h"

#include <memory>
#include <string>

namespace {

using namespace quelvo::app;

const std::string kShared = QUELVO_SHARED_DIR;
constexpr int kRecords = 300;

struct TSetup {
    std::unique_ptr<TExNav> Nav;
    std::unique_ptr<TParameters> Doc;
    int Passed = 0;

    TSetup() {
        // The build's installation record vouches for its libraries and catalogue.
        Win::SetPlatformLocations(BuiltProgramLocations());
        UniErrorsAsMessages = false;
        TExNav sample(kShared + "/data/", {});
        UniErrorsAsMessages = true;
        Nav = std::make_unique<TExNav>(std::string());
        Doc = std::make_unique<TParameters>();
        test::ShowEveryAnchor(*Doc->ProjectData);
        if (sample.Anchors().Count() == 0) return;
        for (int i = 0; i < kRecords; ++i) {
            TUniversalObject* rec =
                Nav->Anchors().AddClone(sample.Anchors().Items(i % sample.Anchors().Count()), true, true, 0);
            rec->Id = 100000 + i;
        }
        test::TickShownAnchors(*Nav, *Doc);
        Doc->Loads->SetPermanentN(10000);
        Doc->Loads->SetVariableVy(5000);
        Doc->Loads->SetVariableMy(1000000);
        Doc->UpdateMaxValues();
        GenerateAnchorLayout(*Doc->Geometry, *Doc->AnchorList);
        BuildCandidateResults(*Doc, *Nav);
        for (int32_t i = 0; i < Doc->ResultList->Count(); ++i)
            Passed += Doc->ResultList->Items(i)->ChildList()->FindByKey(2, true) != nullptr;
    }
};

TSetup& Setup() {
    static TSetup setup;
    return setup;
}

void Run(benchmark::State& state, bool floor) {
    TSetup& s = Setup();
    if (s.Nav->Anchors().Count() != kRecords || s.Doc->AnchorList->GetAnchorCount() != 4) {
        state.SkipWithError("sample catalogue or four-anchor layout missing");
        return;
    }
    const std::optional<std::string> libraries = kShared + "/DLL/";
    for (auto _ : state) {
        const int32_t n = BuildCandidateResults(*s.Doc, *s.Nav);
        if (floor)
            for (int32_t i = 0; i < n; ++i)
                if (TUniversalObject* group = s.Doc->ResultList->Items(i)->ChildList()->FindByKey(2, true))
                    group->Key = 3;
        const TCalcRunOutcome outcome = CalcWithDlls(true, *s.Doc->ResultList, {}, libraries);
        if (outcome.Result != 0) state.SkipWithError("the driver failed");
        benchmark::DoNotOptimize(outcome);
    }
    state.counters["objects"] = s.Doc->ResultList->Count();
    TMemoryStream one;
    s.Doc->ResultList->Items(0)->Children()->SaveToStream(one, false, std::string(), 15);
    state.counters["bytes"] = static_cast<double>(one.Size());
    state.counters["passed"] = s.Passed;
}

void CalcAll(benchmark::State& state) {
    Run(state, false);
}
void Floor(benchmark::State& state) {
    Run(state, true);
}

// The trees alone, without the libraries.
void Build(benchmark::State& state) {
    TSetup& s = Setup();
    for (auto _ : state) benchmark::DoNotOptimize(BuildCandidateResults(*s.Doc, *s.Nav));
}

BENCHMARK(CalcAll)->Unit(benchmark::kMillisecond);
BENCHMARK(Build)->Unit(benchmark::kMillisecond);
BENCHMARK(Floor)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
