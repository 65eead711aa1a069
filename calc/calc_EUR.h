#pragma once
// The design checks of one calculation case after the European design method for
// anchorages in concrete: steel, pull-out, cone, splitting, steel shear with and without
// lever arm, pry-out, concrete edge and their interaction.

#include "calc/CalcCase.h"
#include "calc/calc_EUR_Unit.h"

#include "project/ResultIds.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

namespace quelvo::calc {

// The nine checks of one case. Reads the case and the product, writes through the sink. The
// case and the product must not change while the checks live: values derived from them (the
// product family, the projected areas) are kept for the life of the checks.
class TDesignChecks {
public:
    TDesignChecks(const TCalcCase& data, const TCalcProduct& product, TCalcResultSink& results);

    // Sets 1053 to 0 and runs the nine checks in their order. A value read by the checks that
    // is not a finite number fails the case before anything is written.
    void Calculate();

    void CheckSteelTension();
    void CheckPullOut();
    void CheckConeFailure();
    void CheckSplitting();
    void CheckSteelShear();
    void CheckLeverArm();
    void CheckPryOut();
    void CheckConcreteEdge();
    void CheckInteraction();

    double ConeUtilisationStandard(int k);
    double ConeUtilisationBonded(int k);
    double ConeUtilisationWzq(int k);
    double SplittingUtilisationStandard(int k);
    double SplittingUtilisationBonded(int k);
    double PryOutUtilisation(int k);
    double EdgeUtilisation(int k);

    // Evaluates combinations 0, 1, 2, then the governing one again; MaxAbs3 of the three.
    static double EvaluateThreeCombinations(const std::function<double(int)>& evaluate);
    // The same for one of the checks' own evaluations: the governing combination's results are
    // written again from what its evaluation wrote, in the same order, instead of evaluating it
    // again. An evaluation reads only what it wrote itself and what stays fixed while the three
    // run, so its second run would write the very same values.
    double EvaluateThreeCombinations(double (TDesignChecks::*evaluate)(int));

private:
    const TCalcCase& Data;
    const TCalcProduct& Product;
    TCalcResultSink& Results;
    const TProductFamily Family;

    // Values already computed in this case: the checks ask for the same projected area, near
    // edges and edge loads several times over. The projected area and the near edges depend on
    // a combination and force only through which anchors they load, so they are kept by the
    // loaded anchors (LoadedKey) and shared by the combinations that load the same ones.
    // Values kept by their key, up to N of them (a value beyond is computed each time).
    template <class Key, class Value, size_t N> class TMemo {
    public:
        template <class F> Value Get(const Key& key, F&& compute) {
            for (int i = 0; i < FCount; ++i)
                if (FItems[size_t(i)].first == key) return FItems[size_t(i)].second;
            const Value value = compute();
            if (FCount < int(N)) FItems[size_t(FCount++)] = {key, value};
            return value;
        }

    private:
        std::array<std::pair<Key, Value>, N> FItems{};
        int FCount = 0;
    };
    // Keyed by the loaded anchors and the bits of the distance asked for.
    using TLoadedAndDistance = std::pair<uint64_t, uint64_t>;
    TMemo<TLoadedAndDistance, double, 16> Areas;
    TAreaScratch AreaScratch;
    TMemo<TLoadedAndDistance, TNearEdges, 16> Nears;
    // The anchors that force `by` of combination k (0 to 2) loads, one bit each, in a case of
    // at most 63 anchors; in a larger case the combination and force themselves, with bit 63 set.
    // Computed once per combination and force.
    uint64_t LoadedKey(int k, TLoadedBy by);
    std::array<std::optional<uint64_t>, 6> LoadedKeys;
    // NearEdgeCount of this case, computed once per set of loaded anchors and distance.
    TNearEdges NearEdges(int k, TLoadedBy by, double cCr);
    // NearestShearAnchorDistance of this case at the four edges, computed once per set of
    // anchors with a shear.
    TMemo<uint64_t, std::array<int32_t, 4>, 3> Distances;
    std::array<int32_t, 4> ShearAnchorDistances(int k);
    // EdgeShearLoad of this case, computed once per combination and edge.
    std::optional<std::pair<double, double>> EdgeLoads[3][4];
    void EdgeLoad(int k, int edge, double& v, double& alpha);
    // c'^1.5 and psi_h,V = (1.5 c' / h)^(1/3) of an effective edge distance c', computed once
    // per case and distance: the edges of the three combinations mostly share their distances.
    struct TEdgePowers {
        double Pow15;
        double PsiH;
    };
    TMemo<int32_t, TEdgePowers, 12> EdgePowers;
    TEdgePowers EdgePowersOf(int32_t cEff);
    // The edge checks' factor that does not depend on the edge; empty until first needed.
    std::optional<double> EdgeBaseFactor;
    // ProjectedAreaByRegions of this case, computed once per set of loaded anchors and side.
    double ProjectedArea(int k, TLoadedBy by, double s);

    // The results the evaluations of combinations 0 and 1 wrote, in their order (combination 2
    // is the last evaluated: its results are the ones in place). Complete is false when they did
    // not all fit.
    struct TWrite {
        int32_t Id;
        bool IsBool;
        double Value;
    };
    struct TWriteLog {
        std::array<TWrite, 64> Items;
        int Count = 0;
        bool Complete = false;
    };
    std::array<TWriteLog, 2> WriteLogs;
    // Where Put and PutBool record the next write, and the end of the log's room; the two are
    // equal outside a recording and once the log is full.
    TWrite* RecordAt = nullptr;
    TWrite* RecordEnd = nullptr;
    // Writes the governing combination k's results again, from its log when it is complete.
    void RepeatCombination(int k, double (TDesignChecks::*evaluate)(int));

    double Get(int32_t id) { return Results.GetResult(id); }
    void CheckInputsFinite() const;
    // Writes a result; fails the case when it is not a finite number.
    void Put(int32_t id, double value) {
        if (!std::isfinite(value)) ThrowResultNotFinite();
        Results.SetResult(id, value);
        if (RecordAt != RecordEnd) *RecordAt++ = {id, false, value};
    }
    [[noreturn]] static void ThrowResultNotFinite();
    void PutBool(int32_t id, bool value);
    void RaiseMax(double utilisation);
    double SelectPulloutResistance();
    double GoverningTension();
    double GoverningShear();
    double SmallestEdgeDistance() const;
    double PsiReN() const;
    // Writes the tension points of k, reads them back and answers e_N.
    TPoint2D WriteTensionPoints(int k);
    double ConeUtilisationFamily(int k, bool wzq);
    double ConeResult(int k);
    // Whether an anchor carries the force `by` in combination k.
    bool AnyAnchorLoaded(int k, TLoadedBy by) const;
    // Utilisation in percent of a concrete check (cone, bond, splitting, pry-out) of combination
    // k under `load` (N; tension or shear as `by` says) against the resistance (kN) that the
    // geometry and the factors build. A resistance within 1e-6 kN of 0 means one of two things:
    // - the check does not apply: no anchor carries the force the check is about, or there is no
    //   load (the loaded area, and so the resistance, is then 0 as well); or a catalogue value
    //   says so, which the caller answers with 0 before asking (a pry-out factor of 0): 0 %;
    // - the check applies and its resistance has shrunk towards nothing under a load it must
    //   carry: a positive resistance gives its utilisation, however large (overloaded); a
    //   resistance that is not there at all, or a utilisation beyond the numbers, fails the case
    //   and names the resistance. Never 0 %, which would read as a check that is not decisive.
    // A negative resistance is none either: under a load it fails the case as well, named as
    // negative; it never gives a utilisation.
    double ConcreteUtilisation(int k, TLoadedBy by, double load, double resistance, double gamma,
                               const char* resistanceName);
    // (s_sp, c_sp): the alternative set when loads 40 is set and both values are above 0.
    std::pair<double, double> SplittingCriticalValues();
    double SplittingUtilisationFamily(int k, bool bonded);
};

} // namespace quelvo::calc
