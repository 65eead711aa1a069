/*
 * Runs the anchor design checks for one case: steel tension, pull-out, concrete cone, splitting,
 * steel shear, lever arm, pry-out, concrete edge and their interaction. Each check stores its
 * intermediate values and a utilisation in percent in the result sink. Calculate fixes the order,
 * and later checks read what earlier ones stored: the alternate pull-out flag, the steel
 * utilisations, and the cone's N0 and factors. Checks that vary with the load combination evaluate
 * combinations 0 to 2. They then leave the governing combination's values in the sink, either by
 * replaying a recorded write log or by evaluating that combination again. Memo members keyed by
 * loaded-anchor bit masks, distances, or edge and combination save repeated geometry work within
 * one TDesignChecks object.
 */
#include "calc/calc_EUR.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>

namespace quelvo::calc {

namespace {

// ψ_s = 0.7 + 0.3 × c / c_cr, at most 1.
double PsiS(double c, double cCr) {
    // Example: c = 100 with c_cr = 150 gives 0.7 + 0.2 = 0.9; any c at or beyond c_cr gives 1.
    return std::min(1.0, 0.7 + 0.3 * CheckedDiv(c, cCr, "c / c_cr"));
}

// ψ_ec of the tension side: one factor per axis, each at most 1.
double PsiEcN(const TPoint2D& eN, double s) {
    // eN.x feeds the y factor and eN.y the z factor, as the labels say; |e| = 30 with s = 300
    // gives 1 / (1 + 0.2) ≈ 0.833.
    const double fy = CheckedDiv(1.0, 1.0 + CheckedDiv(2.0 * std::fabs(eN.x), s, "e_N,y / s"), "psi_ec,N");
    const double fz = CheckedDiv(1.0, 1.0 + CheckedDiv(2.0 * std::fabs(eN.y), s, "e_N,z / s"), "psi_ec,N");
    return std::min(1.0, fy) * std::min(1.0, fz);
}

// Pow and Sqrt pass their result through CheckedFinite with a label, so each power and root is
// checked under a name for its term, just as divisions go through CheckedDiv.
double Pow(double base, double exponent, const char* what) {
    return CheckedFinite(std::pow(base, exponent), what);
}

double Sqrt(double value, const char* what) {
    return CheckedFinite(std::sqrt(value), what);
}

// Utilisation in percent of a force in N against a resistance in kN with its factor.
double UtilisationKn(double force, double resistance, double gamma) {
    // A force in N times 0.1, over R / gamma in kN, gives percent: 12000 N against R = 60 kN with
    // gamma 1.5 gives 1200 / 40 = 30.
    return CheckedDiv(std::fabs(force) * 0.1, CheckedDiv(resistance, gamma, "R / gamma"), "utilisation");
}

} // namespace

// Family is fixed from the product once, so every check of this object dispatches on the same
// family.
TDesignChecks::TDesignChecks(const TCalcCase& data, const TCalcProduct& product, TCalcResultSink& results)
    : Data(data), Product(product), Results(results), Family(ProductFamily(product)) {}

// Keys the set of anchors loaded in combination k by tension or by shear: bit i is set when anchor
// i carries more than 0, so anchors 0 and 2 loaded give 5. Caches keyed by it share one entry
// across combinations and load kinds whose loaded anchors match.
uint64_t TDesignChecks::LoadedKey(int k, TLoadedBy by) {
    constexpr uint64_t Whole = uint64_t(1) << 63;
    const int shear = by == TLoadedBy::Shear ? 1 : 0;
    // Beyond 63 anchors the mask no longer fits below the top bit. The key becomes bit 63 plus k
    // and the load kind (k = 2 under shear gives bit 63 | 5), which never equals a mask, and it is
    // not stored in LoadedKeys.
    if (Data.Anchors.size() > 63)
        return Whole | (static_cast<uint64_t>(k) << 1) | static_cast<uint64_t>(shear);
    // Callers check that k is 0 to 2 first; the mask is worked out once per combination and load
    // kind and reused by later calls on this object.
    std::optional<uint64_t>& key = LoadedKeys[size_t(2 * k + shear)];
    if (!key) {
        uint64_t bits = 0;
        uint64_t bit = 1;
        for (const auto& a : Data.Anchors) {
            if ((by == TLoadedBy::Tension ? a.Tension[k] : a.Shear[k]) > 0.0) bits |= bit;
            bit <<= 1;
        }
        key = bits;
    }
    return *key;
}

double TDesignChecks::ProjectedArea(int k, TLoadedBy by, double s) {
    // Combinations outside 0 to 2 bypass the cache and compute directly.
    if (k < 0 || k > 2) return ProjectedAreaByRegions(Data, k, by, s, AreaScratch);
    // The span enters the key by its exact bit pattern, so only an identical double matches an
    // earlier entry; 0.0 and -0.0 differ.
    return Areas.Get({LoadedKey(k, by), std::bit_cast<uint64_t>(s)},
                     [&] { return ProjectedAreaByRegions(Data, k, by, s, AreaScratch); });
}

// Keyed like ProjectedArea, with the critical edge distance in place of the span.
TNearEdges TDesignChecks::NearEdges(int k, TLoadedBy by, double cCr) {
    if (k < 0 || k > 2) return NearEdgeCount(Data, k, by, cCr);
    return Nears.Get({LoadedKey(k, by), std::bit_cast<uint64_t>(cCr)},
                     [&] { return NearEdgeCount(Data, k, by, cCr); });
}

std::array<int32_t, 4> TDesignChecks::ShearAnchorDistances(int k) {
    const auto compute = [this, k] {
        std::array<int32_t, 4> dist;
        for (int e = 0; e < 4; ++e) dist[size_t(e)] = NearestShearAnchorDistance(Data, k, e);
        return dist;
    };
    // Here all 64 bits serve as the mask, so up to 64 anchors are cached; more anchors, or a k
    // outside 0 to 2, compute on every call.
    if (k < 0 || k > 2 || Data.Anchors.size() > 64) return compute();
    uint64_t sheared = 0;
    uint64_t bit = 1;
    for (const auto& a : Data.Anchors) {
        // An anchor counts as sheared unless its shear magnitude is at most 1e-12; because the
        // test is negated, a NaN shear also counts as sheared.
        if (!(std::fabs(a.Shear[k]) <= 1e-12)) sheared |= bit;
        bit <<= 1;
    }
    // The four nearest distances are keyed only by which anchors carry shear, so combinations with
    // the same sheared set share one entry.
    return Distances.Get(sheared, compute);
}

// Keyed by c' alone: the member thickness in psi_h,V belongs to the case and is the same for every
// call on this object.
TDesignChecks::TEdgePowers TDesignChecks::EdgePowersOf(int32_t cEff) {
    return EdgePowers.Get(cEff, [&] {
        const double c15 = 1.5 * cEff;
        return TEdgePowers{
            Pow(cEff, 1.5, "c'^1.5"),
            Pow(CheckedDiv(c15, Data.Geometry.MemberThickness, "1.5 c' / h"), 1.0 / 3.0, "psi_h,V")};
    });
}

// Out-of-range combinations or edges go straight through; in range, each pair of combination and
// edge is computed once and its load and angle are reused.
void TDesignChecks::EdgeLoad(int k, int edge, double& v, double& alpha) {
    if (k < 0 || k > 2 || edge < 0 || edge > 3) {
        EdgeShearLoad(Data, k, edge, v, alpha);
        return;
    }
    std::optional<std::pair<double, double>>& memo = EdgeLoads[size_t(k)][size_t(edge)];
    if (!memo) {
        double load = 0.0, angle = 0.0;
        EdgeShearLoad(Data, k, edge, load, angle);
        memo.emplace(load, angle);
    }
    v = memo->first;
    alpha = memo->second;
}

void TDesignChecks::ThrowResultNotFinite() {
    throw ECalcError("A result of the design checks is not a finite number.");
}

void TDesignChecks::PutBool(int32_t id, bool value) {
    Results.SetResultBool(id, value);
    // While EvaluateThreeCombinations records, each write is also kept in the log until RecordAt
    // reaches RecordEnd; outside recording both pointers are null and nothing is kept.
    if (RecordAt != RecordEnd) *RecordAt++ = {id, true, value ? 1.0 : 0.0};
}

// Called after a check so that MaxUtilisation, zeroed at the start of Calculate, ends as the
// largest utilisation stored.
void TDesignChecks::RaiseMax(double utilisation) {
    const double current = Get(ResultId::MaxUtilisation);
    Put(ResultId::MaxUtilisation, current > utilisation ? current : utilisation);
}

// True when some anchor carries more than 0 of the given load in combination k; a k outside 0 to 2
// counts as unloaded.
bool TDesignChecks::AnyAnchorLoaded(int k, TLoadedBy by) const {
    if (k < 0 || k > 2) return false;
    for (const auto& a : Data.Anchors)
        if ((by == TLoadedBy::Tension ? a.Tension[k] : a.Shear[k]) > 0.0) return true;
    return false;
}

// Three tiers. A resistance above 1e-6 goes through UtilisationKn, and no load or no loaded anchor
// gives 0 whatever the resistance. A tiny positive resistance is still divided when the result is
// positive and finite: 1000 N against 5e-7 kN with gamma 1.5 gives 100 / 3.33e-7 = 3e8. Any other
// resistance throws, naming it.
double TDesignChecks::ConcreteUtilisation(int k, TLoadedBy by, double load, double resistance, double gamma,
                                          const char* resistanceName) {
    if (resistance > 1e-6) return UtilisationKn(load, resistance, gamma);
    if (load == 0.0 || !AnyAnchorLoaded(k, by)) return 0.0;
    if (resistance > 0.0) {
        const double u = std::fabs(load) * 0.1 / CheckedDiv(resistance, gamma, "R / gamma");
        if (u > 0.0 && std::isfinite(u)) return u;
    }
    if (resistance < -1e-6)
        throw ECalcError(std::string("The resistance ") + resistanceName +
                         " is negative under a load the check must carry, so the check cannot be passed.");
    throw ECalcError(std::string("The resistance ") + resistanceName +
                     " vanishes under a load the check must carry, so the check cannot be passed.");
}

// Evaluating the governing combination again leaves its writes as the last in the sink;
// combination 2 is not repeated because it already ran last, and ties go to the lower index.
double TDesignChecks::EvaluateThreeCombinations(const std::function<double(int)>& evaluate) {
    const double r0 = evaluate(0);
    const double r1 = evaluate(1);
    const double r2 = evaluate(2);
    if (r0 >= r1 && r0 >= r2)
        evaluate(0);
    else if (r1 >= r0 && r1 >= r2)
        evaluate(1);
    return MaxAbs3(r0, r1, r2);
}

double TDesignChecks::EvaluateThreeCombinations(double (TDesignChecks::*evaluate)(int)) {
    // Clears the recording pointers however this method ends, even when an evaluation throws, so
    // no later PutBool writes into a stale log.
    struct TStopRecording {
        TDesignChecks& Checks;
        ~TStopRecording() { Checks.RecordAt = Checks.RecordEnd = nullptr; }
    } stop{*this};
    double r[3];
    for (int k = 0; k < 3; ++k) {
        // Only combinations 0 and 1 are recorded: combination 2 runs last, so its writes already
        // stand if it governs.
        if (k < 2) {
            TWriteLog& log = WriteLogs[size_t(k)];
            RecordAt = log.Items.data();
            RecordEnd = log.Items.data() + log.Items.size();
            r[k] = (this->*evaluate)(k);
            log.Count = static_cast<int>(RecordAt - log.Items.data());
            // A log that filled up exactly counts as incomplete, because it cannot be told apart
            // from one that ran out of room; RepeatCombination then evaluates again instead of
            // replaying.
            log.Complete = RecordAt != RecordEnd;
            RecordAt = RecordEnd = nullptr;
        } else {
            r[k] = (this->*evaluate)(k);
        }
    }
    if (r[0] >= r[1] && r[0] >= r[2])
        RepeatCombination(0, evaluate);
    else if (r[1] >= r[0] && r[1] >= r[2])
        RepeatCombination(1, evaluate);
    return MaxAbs3(r[0], r[1], r[2]);
}

void TDesignChecks::RepeatCombination(int k, double (TDesignChecks::*evaluate)(int)) {
    const TWriteLog& log = WriteLogs[size_t(k)];
    // Replaying sets the recorded ids to the recorded values in their original order, without
    // running the evaluation again; an incomplete log falls back to the evaluation.
    if (!log.Complete) {
        (this->*evaluate)(k);
        return;
    }
    for (int i = 0; i < log.Count; ++i) {
        const TWrite& w = log.Items[size_t(i)];
        if (w.IsBool)
            Results.SetResultBool(w.Id, w.Value != 0.0);
        else
            Results.SetResult(w.Id, w.Value);
    }
}

void TDesignChecks::CheckInputsFinite() const {
    // Every value is looked at, without branching on each: the checks fail rarely.
    bool finite = true;
    const auto check = [&finite](auto... values) { finite &= (std::isfinite(values) & ...); };
    for (const auto& a : Data.Anchors) {
        check(a.Y, a.Z);
        for (int k = 0; k < 3; ++k)
            check(a.Tension[k], a.Shear[k], a.ShearY[k], a.ShearZ[k], a.TorsionShearY[k], a.TorsionShearZ[k]);
    }
    for (int k = 0; k < 3; ++k) check(Data.Loads.Vy[k], Data.Loads.Vz[k], Data.Loads.Mx[k]);
    const auto& m = Data.Material;
    check(Data.Geometry.RestraintFactor, m.CubeStrength, m.PulloutPsiC, m.ConePsiC);
    const auto& p = Product;
    check(p.Hef, p.D0, p.NRks, p.GammaMs, p.NRkpCracked, p.NRkpUncracked, p.SplitSpacing, p.SplitEdge,
          p.NRkpAlt, p.SplitSpacingAlt, p.SplitEdgeAlt, p.GammaMp, p.ConeSpacing, p.ConeEdge, p.GammaMc,
          p.VRks, p.GammaMsV, p.M0Rks, p.GammaMsLever, p.Kcp, p.GammaMcp, p.Lf, p.DNom, p.GammaMcV,
          p.GammaMsp);
    // One throw covers any non-finite input, without naming which one.
    if (!finite) throw ECalcError("An input of the design checks is not a finite number.");
}

// The order matters. CheckPullOut sets the alternate pull-out flag that splitting reads, and the
// steel checks store the tension utilisation and MaxAnchorShear used by the lever-arm and pry-out
// checks. The cone check stores the N0 and factors that pry-out reuses, and CheckInteraction reads
// every utilisation.
void TDesignChecks::Calculate() {
    CheckInputsFinite();
    // MaxUtilisation starts at 0 so that the first RaiseMax compares against a defined value.
    Put(ResultId::MaxUtilisation, 0.0);
    CheckSteelTension();
    CheckPullOut();
    CheckConeFailure();
    CheckSplitting();
    CheckSteelShear();
    CheckLeverArm();
    CheckPryOut();
    CheckConcreteEdge();
    CheckInteraction();
}

// The largest anchor tension of each combination, combined across the three through MaxAbs3.
double TDesignChecks::GoverningTension() {
    return MaxAbs3(MaxAnchorTension(Data, 0), MaxAnchorTension(Data, 1), MaxAnchorTension(Data, 2));
}

double TDesignChecks::GoverningShear() {
    return MaxAbs3(MaxAnchorShear(Data, 0), MaxAnchorShear(Data, 1), MaxAnchorShear(Data, 2));
}

double TDesignChecks::SmallestEdgeDistance() const {
    const auto& g = Data.Geometry;
    return std::min(std::min(g.C1, g.C2), std::min(g.C3, g.C4));
}

double TDesignChecks::PsiReN() const {
    // With dense reinforcement, h_ef = 60 gives 0.5 + 0.3 = 0.8, and h_ef of 100 or more gives 1.
    if (!Data.Material.DenseReinforcement) return 1.0;
    return std::min(1.0, 0.5 + Product.Hef / 200.0);
}

double TDesignChecks::SelectPulloutResistance() {
    // Cracked concrete always takes the cracked value. The alternate uncracked value applies only
    // when the flag is set and the product gives one above 0.
    if (Data.Material.Cracked) return Product.NRkpCracked;
    if (Results.GetAltPulloutSet() && Product.NRkpAlt > 0.0) return Product.NRkpAlt;
    return Product.NRkpUncracked;
}

// --- steel and pull-out ----------------------------------------------------------------

void TDesignChecks::CheckSteelTension() {
    Put(ResultId::MaxAnchorTension, GoverningTension());
    Put(ResultId::SteelTensionUtilisation,
        UtilisationKn(Get(ResultId::MaxAnchorTension), Product.NRks, Product.GammaMs));
    RaiseMax(Get(ResultId::SteelTensionUtilisation));
}

void TDesignChecks::CheckPullOut() {
    // The flag is cleared first, so a flag set by an earlier call never carries over into this
    // call's pull-out or splitting values.
    Results.SetAltPulloutSet(false);
    double r = SelectPulloutResistance();
    const double psiC = Data.Material.PulloutPsiC;
    const double gammaMp = Product.GammaMp;
    // A resistance, psi_c or gamma at practically zero skips the check with utilisation 0 instead
    // of dividing by it.
    if (std::fabs(r) <= 1e-5 || std::fabs(psiC) <= 1e-12 || std::fabs(gammaMp) <= 1e-12) {
        Put(ResultId::PullOutUtilisation, 0.0);
        return;
    }
    Put(ResultId::MaxAnchorTension, GoverningTension());
    auto utilisation = [&](double resistance) {
        return CheckedDiv(std::fabs(Get(ResultId::MaxAnchorTension)) * 0.1,
                          CheckedDiv(resistance * psiC, gammaMp, "R / gamma_Mp"), "pull-out");
    };
    // Example: N = 16000 N, R = 20 kN, psi_c 1 and gamma_Mp 1.5 give 1600 / 13.33 = 120; that is
    // above 100, so the alternate resistance is tried if the product has one.
    double u = utilisation(r);
    // Intended: cracked concrete reselects the same R (u unchanged) yet keeps loads 40 set: it was tried.
    if (u > 100.0 && Product.NRkpAlt > 0.0) {
        // The flag stays set after this check, so SplittingCriticalValues later takes the
        // alternate spacing and edge values when the product gives both.
        Results.SetAltPulloutSet(true);
        r = SelectPulloutResistance();
        u = utilisation(r);
    }
    Put(ResultId::PullOutUtilisation, u);
    RaiseMax(Get(ResultId::PullOutUtilisation));
}

void TDesignChecks::CheckSteelShear() {
    Put(ResultId::MaxAnchorShear, GoverningShear());
    Put(ResultId::SteelShearUtilisation,
        UtilisationKn(Get(ResultId::MaxAnchorShear), Product.VRks * 1.0, Product.GammaMsV));
    RaiseMax(Get(ResultId::SteelShearUtilisation));
}

void TDesignChecks::CheckLeverArm() {
    const int32_t l = Data.Geometry.LeverArm;
    // A lever arm of 0 means no lever-arm check: its three results are stored as 0 and the maximum
    // is left alone.
    if (l == 0) {
        Put(ResultId::LeverArmVRks, 0.0);
        Put(ResultId::LeverArmMRks, 0.0);
        Put(ResultId::LeverArmShearUtilisation, 0.0);
        return;
    }
    Put(ResultId::MaxAnchorShear, GoverningShear());
    const double steel = Get(ResultId::SteelTensionUtilisation);
    // The moment resistance shrinks with the steel tension utilisation: 40 percent leaves 0.6 ×
    // M0, and 100 or more leaves 0.
    Put(ResultId::LeverArmMRks, steel < 100.0 ? (1.0 - steel * 0.01) * Product.M0Rks : 0.0);
    const double alphaM = Data.Geometry.RestraintFactor;
    // When not clamped, the arm grows by half of D0: l = 20 with D0 = 10 gives 25.
    const double arm = Data.Geometry.Clamped ? static_cast<double>(l) : l + 0.5 * Product.D0;
    Put(ResultId::LeverArmVRks, CheckedDiv(alphaM * Get(ResultId::LeverArmMRks), arm, "alpha_M M_Rk,s / l"));
    const double vrks = Get(ResultId::LeverArmVRks);
    // A resistance of 0 or less, as when steel tension is fully used, gives utilisation 0 instead
    // of a division.
    Put(ResultId::LeverArmShearUtilisation,
        vrks > 0.0 ? UtilisationKn(Get(ResultId::MaxAnchorShear), vrks, Product.GammaMsLever) : 0.0);
    RaiseMax(Get(ResultId::LeverArmShearUtilisation));
}

// --- concrete cone ---------------------------------------------------------------------

TPoint2D TDesignChecks::WriteTensionPoints(int k) {
    // x goes to id base + 2k and y to base + 2k + 1, so each combination has its own pair.
    const TPoint2D resultant = TensionResultantPoint(Data, k);
    const TPoint2D centroid = TensionAnchorCentroid(Data, k);
    Put(ResultId::TensionResultantPoint + 2 * k, resultant.x);
    Put(ResultId::TensionResultantPoint + 2 * k + 1, resultant.y);
    Put(ResultId::TensionCentroid + 2 * k, centroid.x);
    Put(ResultId::TensionCentroid + 2 * k + 1, centroid.y);
    // eN is formed from the values read back from the sink, so it matches what the sink holds for
    // this combination.
    const TPoint2D r{Get(ResultId::TensionResultantPoint + 2 * k),
                     Get(ResultId::TensionResultantPoint + 2 * k + 1)};
    const TPoint2D m{Get(ResultId::TensionCentroid + 2 * k), Get(ResultId::TensionCentroid + 2 * k + 1)};
    TPoint2D eN;
    VectorDifference2D(r, m, eN);
    return eN;
}

double TDesignChecks::ConeResult(int k) {
    // Reads the group tension and the N_Rk,c just stored by the family evaluation.
    return ConcreteUtilisation(k, TLoadedBy::Tension, Get(ResultId::GroupTension), Get(ResultId::ConeNRkc),
                               Product.GammaMc, "N_Rk,c");
}

void TDesignChecks::CheckConeFailure() {
    // The standard evaluation serves every family other than Bonded and Wzq.
    double (TDesignChecks::*evaluate)(int) = &TDesignChecks::ConeUtilisationStandard;
    switch (Family) {
    case TProductFamily::Bonded:
        evaluate = &TDesignChecks::ConeUtilisationBonded;
        break;
    case TProductFamily::Wzq:
        evaluate = &TDesignChecks::ConeUtilisationWzq;
        break;
    default:
        break;
    }
    Put(ResultId::ConeUtilisation, EvaluateThreeCombinations(evaluate));
    RaiseMax(Get(ResultId::ConeUtilisation));
}

double TDesignChecks::ConeUtilisationStandard(int k) {
    Put(ResultId::GroupTension, SumAnchorTension(Data, k));
    const TPoint2D eN = WriteTensionPoints(k);
    const double hef = Product.Hef;
    const double sCrN = Product.ConeSpacing;
    const double cCrN = Product.ConeEdge;
    const TNearEdges near = NearEdges(k, TLoadedBy::Tension, cCrN);
    double h = hef, s = sCrN, cCr = cCrN;
    // With three or more near edges, h, s and c_cr shrink by c_max / c_cr,N: h_ef 100, c_cr,N 150
    // and c_max 120 give h = 80, s = 0.8 s_cr,N and c_cr = 120.
    if (near.Count >= 3) {
        h = CheckedDiv(hef * near.CMax, cCrN, "h_ef c_max / c_cr,N");
        s = CheckedDiv(sCrN * near.CMax, cCrN, "s_cr,N c_max / c_cr,N");
        cCr = near.CMax;
    }
    const auto& m = Data.Material;
    Put(ResultId::ConeNRkc0, 0.0072 * Sqrt(m.CubeStrength, "sqrt(f_ck,cube)") * Pow(h, 1.5, "h^1.5"));
    Put(ResultId::ConeAcN0, s * s * 0.01);
    Put(ResultId::ConeAcN, ProjectedArea(k, TLoadedBy::Tension, s));
    Put(ResultId::ConePsiSN, PsiS(SmallestEdgeDistance(), cCr));
    Put(ResultId::ConePsiEcN, PsiEcN(eN, s));
    Put(ResultId::ConePsiReN, PsiReN());
    // Uncracked concrete raises the resistance by 1.4.
    Put(ResultId::ConePsiUcrN, m.Cracked ? 1.0 : 1.4);
    Put(ResultId::ConeNRkc,
        Get(ResultId::ConeNRkc0) *
            CheckedDiv(Get(ResultId::ConeAcN), Get(ResultId::ConeAcN0), "A_c,N / A0_c,N") *
            Get(ResultId::ConePsiSN) * Get(ResultId::ConePsiReN) * Get(ResultId::ConePsiEcN) *
            Get(ResultId::ConePsiUcrN) * m.ConePsiC);
    // Pry-out later reads this N0, so the cone check must run before it.
    Put(ResultId::PryoutNRkc0, Get(ResultId::ConeNRkc0));
    return ConeResult(k);
}

double TDesignChecks::ConeUtilisationBonded(int k) {
    return ConeUtilisationFamily(k, false);
}

double TDesignChecks::ConeUtilisationWzq(int k) {
    return ConeUtilisationFamily(k, true);
}

// Works out two resistance sets and keeps the one with the smaller N_Rk,c: set 1 from the bond
// value NRkpAlt, set 2 from the concrete cone. Wzq products narrow only the span and edge of set
// 1, not its N0.
double TDesignChecks::ConeUtilisationFamily(int k, bool wzq) {
    Put(ResultId::GroupTension, SumAnchorTension(Data, k));
    const TPoint2D eN = WriteTensionPoints(k);
    const double hef = Product.Hef;
    const double sCrN = Product.ConeSpacing;
    const double cCrN = Product.ConeEdge;
    const double nBond = Product.NRkpAlt;
    const auto& m = Data.Material;
    const TNearEdges near = NearEdges(k, TLoadedBy::Tension, cCrN);
    const double c = SmallestEdgeDistance();
    const double psiRe = PsiReN();

    struct TSet {
        double N0, A0, A, PsiS, PsiEc, NRk;
    };
    // Each set takes its own span, so ProjectedArea can be called with two spans per combination,
    // each with its own cache entry.
    auto makeSet = [&](double n0, double s, double cCr) {
        TSet set;
        set.N0 = n0;
        set.A0 = s * s * 0.01;
        set.A = ProjectedArea(k, TLoadedBy::Tension, s);
        set.PsiS = PsiS(c, cCr);
        set.PsiEc = PsiEcN(eN, s);
        set.NRk = set.N0 * CheckedDiv(set.A, set.A0, "A_c,N / A0_c,N") * set.PsiS * psiRe * set.PsiEc * 1.0 *
                  m.ConePsiC;
        return set;
    };

    // Set 1: bond resistance, narrowed in a narrow member.
    double n01 = nBond, s1 = sCrN, cCr1 = cCrN;
    if (near.Count >= 3) {
        const double hNarrow = CheckedDiv(hef * near.CMax, cCrN, "h_ef c_max / c_cr,N");
        // For bonded products N0 scales by h' / h_ef, that is by c_max / c_cr,N.
        if (!wzq) n01 = CheckedDiv(nBond * hNarrow, hef, "N_bond h' / h_ef");
        s1 = CheckedDiv(sCrN * near.CMax, cCrN, "s_cr,N c_max / c_cr,N");
        cCr1 = near.CMax;
    }
    const TSet set1 = makeSet(n01, s1, cCr1);
    // Pry-out takes set 1's N0 whichever set governs.
    Put(ResultId::PryoutNRkc0, set1.N0);

    // Set 2: concrete cone, never narrowed.
    const double n02 = 0.011625 * Pow(hef, 1.5, "h_ef^1.5") * Pow(m.CubeStrength, 0.5, "f_ck,cube^0.5");
    const TSet set2 = makeSet(n02, 3.0 * hef, 1.5 * hef);

    // On equal resistances set 2 is kept.
    const TSet& w = set1.NRk < set2.NRk ? set1 : set2;
    Put(ResultId::ConeNRkc0, w.N0);
    Put(ResultId::ConeAcN0, w.A0);
    Put(ResultId::ConeAcN, w.A);
    Put(ResultId::ConePsiSN, w.PsiS);
    Put(ResultId::ConePsiEcN, w.PsiEc);
    Put(ResultId::ConeNRkc, w.NRk);
    Put(ResultId::ConePsiReN, psiRe);
    // These families take no cracking factor, so 1.0 is stored.
    Put(ResultId::ConePsiUcrN, 1.0);
    return ConeResult(k);
}

// --- splitting -------------------------------------------------------------------------

void TDesignChecks::CheckSplitting() {
    const auto& g = Data.Geometry;
    // Read after pull-out, so the alternate values apply when pull-out switched to the alternate
    // resistance.
    const double cSp = SplittingCriticalValues().second;
    const double limit = 1.5 * cSp;
    // Example with c_sp = 150: the check is skipped only when all four edges exceed 225 and the
    // member is thicker than 2 h_ef.
    const bool notRequired =
        g.C1 > limit && g.C2 > limit && g.C3 > limit && g.C4 > limit && g.MemberThickness > 2.0 * Product.Hef;
    // Intended: a case without material 212 skips the check, because 212 defaults to crack width limited.
    if (notRequired || Data.Material.CrackWidthLimited) {
        Put(ResultId::SplittingUtilisation, 0.0);
    } else if (Family == TProductFamily::Standard) {
        Put(ResultId::SplittingUtilisation,
            EvaluateThreeCombinations(&TDesignChecks::SplittingUtilisationStandard));
    } else {
        Put(ResultId::SplittingUtilisation,
            EvaluateThreeCombinations(&TDesignChecks::SplittingUtilisationBonded));
    }
    RaiseMax(Get(ResultId::SplittingUtilisation));
}

std::pair<double, double> TDesignChecks::SplittingCriticalValues() {
    // The alternate pair is used only when both alternate values are above 0; otherwise both come
    // from the regular pair.
    if (Results.GetAltPulloutSet() && Product.SplitSpacingAlt > 0.0 && Product.SplitEdgeAlt > 0.0)
        return {Product.SplitSpacingAlt, Product.SplitEdgeAlt};
    return {Product.SplitSpacing, Product.SplitEdge};
}

double TDesignChecks::SplittingUtilisationStandard(int k) {
    return SplittingUtilisationFamily(k, false);
}

double TDesignChecks::SplittingUtilisationBonded(int k) {
    return SplittingUtilisationFamily(k, true);
}

double TDesignChecks::SplittingUtilisationFamily(int k, bool bonded) {
    const auto [sSp, cSp] = SplittingCriticalValues();
    const auto& m = Data.Material;
    const double hef = Product.Hef;
    Put(ResultId::GroupTension, SumAnchorTension(Data, k));
    // Bonded products take the bond value NRkpAlt as N0, while the standard rule uses the concrete
    // formula with h_ef.
    Put(ResultId::SplitNRkc0,
        bonded ? Product.NRkpAlt
               : 0.0072 * Sqrt(m.CubeStrength, "sqrt(f_ck,cube)") * Pow(hef, 1.5, "h_ef^1.5"));
    Put(ResultId::SplitAcN0, sSp * sSp * 0.01);
    Put(ResultId::SplitAcN, ProjectedArea(k, TLoadedBy::Tension, sSp));
    Put(ResultId::SplitPsiSN, PsiS(SmallestEdgeDistance(), cSp));
    Put(ResultId::SplitPsiReN, PsiReN());
    const TPoint2D eN = WriteTensionPoints(k);
    Put(ResultId::SplitPsiEcN, PsiEcN(eN, sSp));
    // The cracking factor is 1.4 only for standard products in uncracked concrete.
    Put(ResultId::SplitPsiUcrN, (bonded || m.Cracked) ? 1.0 : 1.4);
    if (bonded) {
        Put(ResultId::SplitPsiHsp, 1.0);
    } else {
        const double ratio = CheckedDiv(Data.Geometry.MemberThickness, 2.0 * hef, "h / 2 h_ef");
        // Intended: exponent 0.666666666 (not 2/3), no floor of 1: the splitting rule caps at 1.5 only.
        const double psiH = Pow(ratio, 0.666666666, "psi_h,sp");
        // Examples: h = 160 with h_ef = 100 gives 0.8^0.667 ≈ 0.862; h = 200 with h_ef = 50 gives
        // about 1.59, which is capped to 1.5.
        Put(ResultId::SplitPsiHsp, psiH >= 1.5 ? 1.5 : psiH);
    }
    // Intended: no concrete-class factor psi_c here (unlike the cone): the splitting rule has none.
    Put(ResultId::SplitNRksp,
        CheckedDiv(Get(ResultId::SplitAcN), Get(ResultId::SplitAcN0), "A_c,N / A0_c,N") *
            Get(ResultId::SplitNRkc0) * Get(ResultId::SplitPsiSN) * Get(ResultId::SplitPsiReN) *
            Get(ResultId::SplitPsiEcN) * Get(ResultId::SplitPsiUcrN) * Get(ResultId::SplitPsiHsp));
    return ConcreteUtilisation(k, TLoadedBy::Tension, Get(ResultId::GroupTension), Get(ResultId::SplitNRksp),
                               Product.GammaMsp, "N_Rk,sp");
}

// --- pry-out ---------------------------------------------------------------------------

void TDesignChecks::CheckPryOut() {
    Put(ResultId::PryOutUtilisation, EvaluateThreeCombinations(&TDesignChecks::PryOutUtilisation));
    RaiseMax(Get(ResultId::PryOutUtilisation));
}

double TDesignChecks::PryOutUtilisation(int k) {
    // N0 is whatever the cone check left in PryoutNRkc0, so CheckConeFailure must run first.
    const double n0 = Get(ResultId::PryoutNRkc0);
    const double sCrN = Product.ConeSpacing;
    const double cCrN = Product.ConeEdge;
    // Near edges are counted for the shear-loaded anchors but against the cone's c_cr,N; three or
    // more shrink s by c_max / c_cr,N.
    const TNearEdges near = NearEdges(k, TLoadedBy::Shear, cCrN);
    double s = sCrN, cCr = cCrN;
    if (near.Count >= 3) {
        s = CheckedDiv(near.CMax, cCrN, "c_max / c_cr,N") * sCrN;
        cCr = near.CMax;
    }
    Put(ResultId::PryoutAcN0, s * s * 0.01);
    Put(ResultId::PryoutPsiSN, PsiS(SmallestEdgeDistance(), cCr));
    const double area = ProjectedArea(k, TLoadedBy::Shear, s);
    if (TorsionShearPresent(Data, k)) {
        PutBool(ResultId::PryoutSingleAnchor, true);
        // MaxAnchorShear was stored by the steel shear check as the governing single-anchor shear
        // across the combinations.
        Put(ResultId::PryoutVSd, Get(ResultId::MaxAnchorShear));
        // Intended: divided by all anchors, loaded or not: with torsion each anchor gets an equal share.
        Put(ResultId::PryoutAcN, area / static_cast<double>(Data.Anchors.size()));
    } else {
        PutBool(ResultId::PryoutSingleAnchor, false);
        Put(ResultId::PryoutVSd, LoadShearResultant(Data, k));
        Put(ResultId::PryoutAcN, area);
    }
    // Reuses psi_re and the cracking factor from the cone results instead of working them out
    // again; no eccentricity factor enters.
    Put(ResultId::PryoutNRkc,
        n0 * CheckedDiv(Get(ResultId::PryoutAcN), Get(ResultId::PryoutAcN0), "A_c,N / A0_c,N") *
            Get(ResultId::PryoutPsiSN) * Get(ResultId::ConePsiReN) * Get(ResultId::ConePsiUcrN) *
            Data.Material.ConePsiC);
    // Stored before the Kcp test, so the results hold it even when pry-out does not apply.
    Put(ResultId::PryoutVRkcp, Product.Kcp * Get(ResultId::PryoutNRkc));
    // A pry-out factor of 0 is the catalogue's word that pry-out does not apply to the anchor.
    if (Product.Kcp == 0.0) return 0.0;
    return ConcreteUtilisation(k, TLoadedBy::Shear, Get(ResultId::PryoutVSd), Get(ResultId::PryoutVRkcp),
                               Product.GammaMcp, "V_Rk,cp");
}

// --- concrete edge ---------------------------------------------------------------------

void TDesignChecks::CheckConcreteEdge() {
    Put(ResultId::EdgeFailureUtilisation, 0.0);
    Put(ResultId::EdgeFailureUtilisation, EvaluateThreeCombinations(&TDesignChecks::EdgeUtilisation));
    RaiseMax(Get(ResultId::EdgeFailureUtilisation));
}

double TDesignChecks::EdgeUtilisation(int k) {
    const std::array<int32_t, 4> dist = ShearAnchorDistances(k);
    // All four edge loads are zeroed first, so a case without shear, or an edge that is skipped,
    // shows 0 load.
    for (int e = 0; e < 4; ++e) Put(ResultId::Edge1VSd + e, 0.0);
    // With no shear resultant and no torsion moment Mx, the utilisation is 0 and the edge blocks
    // are left untouched.
    if (std::fabs(LoadShearResultant(Data, k)) <= 1e-6 && std::fabs(Data.Loads.Mx[k]) <= 1e-6) return 0.0;

    const auto& m = Data.Material;
    const double hef = Product.Hef;
    const double dNom = Product.DNom;
    const int32_t h = Data.Geometry.MemberThickness;
    const TPoint2D ecc = ShearEccentricity(Data, k);
    const std::pair<double, double> extent = ShearAnchorExtent(Data, k);
    double result = 0.0;
    for (int e = 0; e < 4; ++e) {
        const int32_t c = dist[e];
        // For edges C1 and C2 the side distances p and q come from C3 and C4, and the other way
        // round for C3 and C4.
        const bool acrossY = e == EdgeC1 || e == EdgeC2;
        const int32_t p = acrossY ? dist[EdgeC3] : dist[EdgeC1];
        const int32_t q = acrossY ? dist[EdgeC4] : dist[EdgeC2];
        // Intended: a far edge keeps its block's earlier values, because the report hides such an edge.
        if (c >= 10.0 * hef) continue;
        double cEffD = c;
        // In a narrow member, with both sides and the thickness within 1.5 c, c' is the largest of
        // h, p and q over 1.5, through RoundHalfEven: c = 200, p = 150, q = 120 and h = 240 give
        // c' = 160.
        if (p < 1.5 * c && q < 1.5 * c && h <= 1.5 * c)
            cEffD = RoundHalfEven(std::max(h / 1.5, std::max(p, q) / 1.5));
        // Checked before the cast to int32, which is undefined for values outside that range.
        if (cEffD > 2147483647.0)
            throw ECalcError("The effective edge distance is outside the integer range.");
        const int32_t cEff = static_cast<int32_t>(cEffD);
        // Each edge owns eight consecutive ids from its EdgeBlock entry: base holds V_Rk,c, and
        // base + 1 to base + 7 hold its terms.
        const int32_t base = ResultId::EdgeBlock[e];

        double v = 0.0, alpha = 0.0;
        EdgeLoad(k, e, v, alpha);
        Put(ResultId::Edge1VSd + e, v);

        // 0.45 sqrt(d_nom) (l_f / d_nom)^0.2 sqrt(f_ck,cube) is the same for every edge of the
        // case: found at its first use and kept.
        if (!EdgeBaseFactor)
            EdgeBaseFactor = 0.45 * Sqrt(dNom, "sqrt(d_nom)") *
                             Pow(CheckedDiv(Product.Lf, dNom, "l_f / d_nom"), 0.2, "(l_f/d_nom)^0.2") *
                             Sqrt(m.CubeStrength, "sqrt(f_ck,cube)");
        const TEdgePowers powers = EdgePowersOf(cEff);
        Put(base + 1, *EdgeBaseFactor * powers.Pow15);
        // The square is formed in 64 bits so a large c' cannot overflow before the range test; c'
        // = 100 gives A0 = 10000 × 0.045 = 450.
        const int64_t c2 = static_cast<int64_t>(cEff) * cEff;
        if (c2 > 2147483647) throw ECalcError("The effective edge distance is too large.");
        Put(base + 3, static_cast<double>(c2) * 0.045);
        Put(base + 2, EdgeProjectedArea(Data, extent, e, cEff, dist[0], dist[1], dist[2], dist[3]));
        const double c15 = 1.5 * cEff;
        // Uses the smaller side distance: min(p, q) = 120 with c' = 160 gives 0.7 + 0.3 × 0.5 =
        // 0.85.
        Put(base + 4, std::min(1.0, 0.7 + 0.3 * CheckedDiv(std::min(p, q), c15, "min(p, q) / 1.5 c'")));
        // psi_h,V is (1.5 c' / h)^(1/3), never below 1: c' = 160 with h = 240 gives exactly 1.
        Put(base + 5, powers.PsiH > 1.0 ? powers.PsiH : 1.0);
        double psiAlpha;
        // Between 55 and 90 degrees the formula applies: 70 degrees gives 1 / (0.342 + 0.470) ≈
        // 1.23, and 90 or more takes 2.
        if (alpha <= 55.0)
            psiAlpha = 1.0;
        else if (alpha >= 90.0)
            psiAlpha = 2.0;
        else {
            const double rad = alpha * M_PI / 180.0;
            psiAlpha = CheckedDiv(1.0, std::cos(rad) + 0.5 * std::sin(rad), "psi_alpha,V");
        }
        Put(base + 6, psiAlpha);
        // Edges C1 and C2 use the eccentricity's y part, and C3 and C4 its x part; a factor above
        // 1, from a negative eccentricity, is capped to 1.
        const double eV = acrossY ? ecc.y : ecc.x;
        const double psiEc =
            CheckedDiv(1.0, 1.0 + CheckedDiv(2.0 * eV, 3.0 * cEff, "2 e_V / 3 c'"), "psi_ec,V");
        Put(base + 7, psiEc >= 1.0 ? 1.0 : psiEc);
        // One shared id, rewritten for each edge with the same value.
        Put(ResultId::EdgePsiUcrV, EdgePsiUcrV(m));
        Put(base, CheckedDiv(Get(base + 2), Get(base + 3), "A_c,V / A0_c,V") * Get(base + 1) * Get(base + 4) *
                      Get(base + 5) * Get(base + 6) * Get(base + 7) * Get(ResultId::EdgePsiUcrV));
        // Unlike UtilisationKn, the load is scaled by 100, not 0.1, so v and V_Rk,c / gamma enter
        // in the same unit; the edge with the highest utilisation sets the result.
        const double u =
            CheckedDiv(std::fabs(v) * 100.0, CheckedDiv(Get(base), Product.GammaMcV, "V_Rk,c / gamma"),
                       "edge utilisation");
        result = std::max(result, u);
    }
    return result;
}

// --- interaction -----------------------------------------------------------------------

void TDesignChecks::CheckInteraction() {
    // Tension utilisation is the largest of steel, pull-out, cone and splitting; shear below is
    // the largest of steel, lever arm, pry-out and edge.
    Put(ResultId::TensionUtilisation,
        std::max(Get(ResultId::SteelTensionUtilisation), Get(ResultId::PullOutUtilisation)));
    Put(ResultId::TensionUtilisation,
        std::max(Get(ResultId::TensionUtilisation), Get(ResultId::ConeUtilisation)));
    Put(ResultId::TensionUtilisation,
        std::max(Get(ResultId::TensionUtilisation), Get(ResultId::SplittingUtilisation)));
    Put(ResultId::ShearUtilisation,
        std::max(Get(ResultId::SteelShearUtilisation), Get(ResultId::LeverArmShearUtilisation)));
    Put(ResultId::ShearUtilisation,
        std::max(Get(ResultId::ShearUtilisation), Get(ResultId::PryOutUtilisation)));
    Put(ResultId::ShearUtilisation,
        std::max(Get(ResultId::ShearUtilisation), Get(ResultId::EdgeFailureUtilisation)));
    const double bn = Get(ResultId::TensionUtilisation);
    const double bv = Get(ResultId::ShearUtilisation);
    if (bn > 0.0 && bv > 0.0) {
        const double betaN = bn * 0.01;
        const double betaV = bv * 0.01;
        // Exact equality works because the maxima above copy the stored values unchanged; steel
        // governs only when steel tension and a steel shear value both hold the maxima.
        const bool steelGoverns =
            Get(ResultId::SteelTensionUtilisation) == bn &&
            (Get(ResultId::SteelShearUtilisation) == bv || Get(ResultId::LeverArmShearUtilisation) == bv);
        if (steelGoverns) {
            // Example: beta_N 0.6 and beta_V 0.5 give (0.36 + 0.25) × 100 = 61.
            Put(ResultId::InteractionUtilisation, (betaN * betaN + betaV * betaV) * 100.0);
        } else {
            // Otherwise the smaller of the two rules is kept: with 0.6 and 0.5, the 1.5 powers
            // give 81.8 and the sum over 1.2 gives 91.7, so 81.8 stands.
            const double a = (Pow(betaN, 1.5, "beta_N^1.5") + Pow(betaV, 1.5, "beta_V^1.5")) * 100.0;
            const double b = (betaN + betaV) * 100.0 / 1.2;
            Put(ResultId::InteractionUtilisation, b < a ? b : a);
        }
    } else {
        // When tension and shear are not both present, the larger of the two stands alone.
        Put(ResultId::InteractionUtilisation, std::max(bn, bv));
    }
    RaiseMax(Get(ResultId::InteractionUtilisation));
}

} // namespace quelvo::calc
