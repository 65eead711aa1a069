/*
 * Turns every case of the exchange tree into a plate model, solves its three load combinations
 * with the anchor-force mechanics and writes anchor forces, the required plate thickness and an
 * error mark back into the case's objects. CalculateTree finds the load-case group (key 2) and the
 * catalogue record (first child under key 1) and calls CalculateCase for each case object's
 * project list. CalculateCase binds the views, builds the model, reads the combined loads once and
 * runs one TCombinationSolver over the combinations, stopping at the first failure. It then writes
 * through TAnchorForceValues, which zeroes the thirty values of each bound anchor first; a failure
 * writes zeroed utilisations and points instead of forces.
 */
#include "anchorforces/SKCase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "project/AnchorRecord.h"
#include "project/Datenformat.h"
#include "project/PlateOutline.h"
#include "project/ResultIds.h"
#include "project/TextIds.h"

namespace sk {

namespace {

// Results zeroed in a case that cannot be calculated: the utilisations and the tension-side
// points of the three load combinations.
constexpr int32_t ZeroedUtilisations[] = {
    ResultId::SteelTensionUtilisation, ResultId::PullOutUtilisation,     ResultId::ConeUtilisation,
    ResultId::SplittingUtilisation,    ResultId::SteelShearUtilisation,  ResultId::LeverArmShearUtilisation,
    ResultId::PryOutUtilisation,       ResultId::EdgeFailureUtilisation, ResultId::InteractionUtilisation,
    ResultId::MaxUtilisation};
// Every id from this one up to ZeroedPointsLast, both ends included, is zeroed when a case fails.
constexpr int32_t ZeroedPointsFirst = ResultId::TensionResultantPoint;
constexpr int32_t ZeroedPointsLast = ResultId::TensionCentroid + 5;

// Set writes slot baseId - FirstId + 10k, which stays inside TAnchorForceValues' array only while
// k < DuebelLoadCombinations, so this count must not exceed that one.
constexpr uint8_t LoadCombinations = 3;

double ReadModulus(const TUniversalObject* material, int32_t id, double fallback) {
    int32_t value = 0;
    // A missing material object, a missing id or a value of zero or below all give the fallback.
    if (material && material->GetLongInt(id, value) && value > 0) return value;
    return fallback;
}

// Footprint of the connection profile: width W (301) along y and length L (300) along z,
// turned by 90° unless the not-rotated flag is set; a pipe covers the square around its ring.
bool ProfileFootprint(const TAnschlussprofil& profile, const TGeometrie& geometry, TFootprint& footprint) {
    const int type = profile.GetProfileType();
    // Types outside the profile families give no footprint, so hasProfile stays false and no plate
    // thickness is calculated.
    if (type == TAnschlussprofil::NoProfile || type > TAnschlussprofil::LastProfileFamily) return false;
    double alongY = profile.GetWidth();
    double alongZ = profile.GetLength();
    // A pipe covers a square of side W. Otherwise, e.g. W 100 and L 200 without the not-rotated
    // flag, the swap gives 200 along y and 100 along z.
    if (type == TAnschlussprofil::PipeProfile)
        alongZ = alongY;
    else if (!profile.GetNotRotated())
        std::swap(alongY, alongZ);
    // Written as !(x > 0) so that NaN sizes are rejected too.
    if (!(alongY > 0.0) || !(alongZ > 0.0)) return false;
    const double ey = geometry.GetProfileEccentricityY();
    const double ez = geometry.GetProfileEccentricityZ();
    // The rectangle is centred on the eccentricity: e_y 10 with 100 along y gives y from -40 to
    // 60.
    footprint = {ey - alongY / 2, ey + alongY / 2, ez - alongZ / 2, ez + alongZ / 2};
    return true;
}

struct TCaseViews {
    explicit TCaseViews(TUniversalList& list)
        : loads(&list), geometry(&list), material(&list), profile(&list), anchors(&list), results(&list) {
        // Any of these five missing throws ESKTreeError, which the export answers with
        // CalcInputInvalid.
        if (!loads.Bind(&list) || !geometry.Bind(&list) || !material.Bind(&list) || !results.Bind(&list) ||
            !anchors.Bind(&list))
            throw ESKTreeError("case without loads, geometry, material, anchor list or results");
        profile.Bind(&list); // optional: no profile, no plate thickness
    }
    TBelastung loads;
    TGeometrie geometry;
    TMaterial material;
    TAnschlussprofil profile;
    TDuebelList anchors;
    TErgebnis results;
};

TPlateModel BuildModel(const TCaseViews& v, const TUniversalObject& product) {
    TPlateModel model;
    model.outline = PlateOutlineOf(v.geometry);
    const int32_t mask = v.geometry.GetSlottedHoleMask();
    model.anchors.reserve(static_cast<size_t>(v.anchors.WrapperCount()));
    for (int32_t i = 0; i < v.anchors.WrapperCount(); ++i) {
        const TPrivateDuebel* anchor = v.anchors.GetAnchor(i);
        // Null and unbound wrappers are skipped, so model anchor a is the a-th bound wrapper;
        // CalculateCase applies the same filter so that its values line up with the solver's
        // forces.
        if (!anchor || !anchor->IsBound()) continue;
        TPoint2D position;
        anchor->GetPosition(position);
        // The slotted-hole bits are chosen by the anchor's own number, not by its position in the
        // list.
        const int number = anchor->GetNumber();
        model.anchors.push_back(
            {position.x, position.y, SlottedAlongY(mask, number), SlottedAlongZ(mask, number)});
    }
    // Elastic anchors E_s * A_s with the anchor's full cross-section, concrete E_c.
    const double diameter = GetAnchorDiameter(&product);
    const double steel = ReadModulus(v.material.Object(), TMaterial::IdSteelModulus, DefaultSteelModulus);
    model.bedStiffness =
        ReadModulus(v.material.Object(), TMaterial::IdConcreteModulus, DefaultConcreteModulus);
    // E_s * pi * d² / 4: d 12 mm and E_s 210000 N/mm² give about 2.375e7 N; a diameter of zero or
    // below leaves the stiffness 0.
    model.anchorStiffness = diameter > 0.0 ? steel * std::numbers::pi * diameter * diameter / 4.0 : 0.0;
    model.loadPoint = {static_cast<double>(v.geometry.GetProfileEccentricityY()),
                       static_cast<double>(v.geometry.GetProfileEccentricityZ())};
    model.hasProfile = v.profile.IsBound() && ProfileFootprint(v.profile, v.geometry, model.profile);
    model.yieldStrength = PlateYieldStrength(v.material.GetPlateMaterial());
    return model;
}

// The thirty force values of one anchor object (ids 552 + 10k to 561 + 10k), each looked up
// once: the property of the id, created when missing, as the object's SetDouble finds or
// creates it (nullptr where another kind holds the id, which takes no value).
class TAnchorForceValues {
public:
    static constexpr int32_t FirstId = DuebelIdTension;
    // Ten ids per combination: the value j of combination k has id FirstId + 10k + j.
    static constexpr int32_t Count = 10 * DuebelLoadCombinations;

    // Looks up the values of anchor and writes 0 into each, in id order.
    explicit TAnchorForceValues(TUniversalObject& anchor) {
        std::array<TPropertyObject_Short*, Count> first{}; // the first property of each id
        if (const TPropertyList_Short* props = anchor.ShortPropList()) {
            const int32_t n = props->Count();
            for (int32_t i = 0; i < n; ++i) {
                TPropertyObject_Short* p = props->Items(i);
                if (!p) continue;
                // The unsigned difference wraps ids below FirstId to huge values (FirstId - 1
                // gives 0xFFFFFFFF), so one comparison rejects ids on both sides of the range.
                const uint32_t slot = static_cast<uint32_t>(p->Id()) - static_cast<uint32_t>(FirstId);
                if (slot < static_cast<uint32_t>(Count) && !first[slot]) first[slot] = p;
            }
        }
        for (int32_t slot = 0; slot < Count; ++slot) {
            if (TPropertyObject_Short* p = first[size_t(slot)]) {
                // An existing property of another kind gets nullptr and is never written; an
                // existing double is reset to 0.
                FValues[size_t(slot)] =
                    p->Kind() == pkDouble ? UniPropertyCast<TPr_Double_Short>(p) : nullptr;
                SetSlot(slot, 0.0);
            } else {
                // A missing id is created with 0 and the pointer SetDouble returns is kept for the
                // later writes.
                FValues[size_t(slot)] = anchor.SetDouble(0.0, FirstId + slot);
            }
        }
    }

    // Stores the value of base id + 10k.
    void Set(int32_t baseId, uint8_t k, double value) { SetSlot(baseId - FirstId + 10 * k, value); }

private:
    std::array<TPr_Double_Short*, Count> FValues{};
    void SetSlot(int32_t slot, double value) {
        // Slots without a double property take no value.
        if (TPr_Double_Short* p = FValues[size_t(slot)]) p->SetValue(value);
    }
};

// The six loads of the load combinations 0, 1, 2 of a loads view, as TBelastung::GetCombined
// gives them, with each property of the loads object read once: the first short property of
// each id, absent where the view is unbound, the id is missing or another kind holds it.
class TCombinedLoads {
public:
    explicit TCombinedLoads(const TBelastung& view) {
        std::array<const TPropertyObject_Short*, LastId + 1> found{};
        const TUniversalObject* object = view.Object();
        if (const TPropertyList_Short* props = object ? object->ShortPropList() : nullptr) {
            for (int32_t i = 0; i < props->Count(); ++i) {
                const TPropertyObject_Short* p = props->Items(i);
                const int32_t id = p ? p->Id() : -1;
                // Ids above LastId are ignored, so every id this class reads must be at most
                // IdDesignValuesEntered.
                if (id >= 0 && id <= LastId && !found[size_t(id)]) found[size_t(id)] = p;
            }
        }
        const auto readDouble = [&found](int32_t id) {
            return ValueOf<TPr_Double_Short>(found[size_t(id)], 0.0);
        };
        // The flag counts as set when it is absent; design values then fill combination 0 only,
        // and combinations 1 and 2 carry zero loads.
        if (ValueOf<TPr_Boolean_Short>(found[TBelastung::IdDesignValuesEntered], true)) {
            for (uint8_t c = lcN; c <= lcMz; ++c) {
                FValues[0][c] = readDouble(TBelastung::DesignId(TLoadComponent(c)));
                FValues[1][c] = 0.0;
                FValues[2][c] = 0.0;
            }
            return;
        }
        // Missing factors and loads read as 0; TBelastung::Combine forms each of the three
        // combinations from g, q and the two factors.
        const double gammaG = readDouble(TBelastung::IdPermanentSafetyFactor);
        const double gammaQ = readDouble(TBelastung::IdVariableSafetyFactor);
        for (uint8_t c = lcN; c <= lcMz; ++c) {
            const double g = readDouble(TBelastung::PermanentId(TLoadComponent(c)));
            const double q = readDouble(TBelastung::VariableId(TLoadComponent(c)));
            for (uint8_t k = 0; k < 3; ++k) FValues[k][c] = TBelastung::Combine(k, g, q, gammaG, gammaQ);
        }
    }

    TLoads Of(uint8_t k) const {
        const auto& v = FValues[k];
        // The component order N, V_y, V_z, M_x, M_y, M_z matches the field order of TLoads.
        return {v[lcN], v[lcVy], v[lcVz], v[lcMx], v[lcMy], v[lcMz]};
    }

private:
    static constexpr int32_t LastId = TBelastung::IdDesignValuesEntered;
    template <class T, class V> static V ValueOf(const TPropertyObject_Short* p, V absent) {
        const T* typed = UniPropertyCast<const T>(p);
        // A property of another kind fails the cast and gives the absent value.
        return typed ? typed->GetValue() : absent;
    }
    std::array<std::array<double, lcMz + 1>, LoadCombinations> FValues{};
};

// Called on both paths: with the maximum thickness after success, with 0 after a failure; the
// three further ids are always written as 0.
void WriteOtherResults(TCaseViews& v, double requiredThickness) {
    v.results.SetRequiredPlateThickness(requiredThickness);
    if (TUniversalObject* result = v.results.Object()) {
        result->SetDouble(0.0, ResultId::Unread700);
        result->SetDouble(0.0, ResultId::UnreadPair701);
        result->SetDouble(0.0, ResultId::UnreadPair702);
    }
}

} // namespace

TOutline PlateOutlineOf(const TGeometrie& geometry) {
    TPoint3DList points;
    ProjectPlateOutline(geometry, points);
    TOutline outline;
    // The max guards reserve against a negative count.
    outline.reserve(static_cast<size_t>(std::max(points.Count, 0)));
    for (int32_t i = 0; i < points.Count; ++i) {
        TPoint3D p;
        points.GetItem(i, p);
        // The projected x and y become the plate coordinates y and z.
        outline.push_back({p.x, p.y});
    }
    return outline;
}

double AnchorBendingArm(const TGeometrie& geometry, const TUniversalObject& product) {
    const int32_t leverArm = geometry.GetLeverArm();
    // A lever arm of 0 gives arm 0, so every anchor moment written from it is 0.
    if (leverArm == 0) return 0.0;
    double arm = leverArm;
    if (!geometry.GetClamped()) arm += 0.5 * GetAnchorDrillDiameter(&product);
    const double restraint = geometry.GetRestraintFactor();
    // Values of the restraint factor below 1 count as 1; lever arm 20, drill diameter 14, not
    // clamped and factor 2 give (20 + 7) / 2 = 13.5.
    return std::fabs(arm) / (restraint >= 1.0 ? restraint : 1.0);
}

TErrorMark ErrorMarkOf(TFailure failure) {
    switch (failure) {
    case TFailure::None:
        return {0, u""};
    case TFailure::NoAnchors:
        return {TextId::NoAnchorsWereFound, u"; n = 0"};
    case TFailure::NoStiffness:
        return {TextId::GeneralCalculationError, u"; d = 0"};
    case TFailure::ShearY:
        return {TextId::GeneralCalculationError, u"; Vy"};
    case TFailure::ShearZ:
        return {TextId::GeneralCalculationError, u"; Vz"};
    case TFailure::Torsion:
        return {TextId::GeneralCalculationError, u"; Mx"};
    case TFailure::Equilibrium:
        return {TextId::GeneralCalculationError, u"; N, My, Mz"};
    case TFailure::InvalidInput:
        return {TextId::GeneralCalculationError, u"; NaN"};
    }
    // Reached only by a value outside the listed enumerators.
    return {TextId::GeneralCalculationError, u"; ?"};
}

double PlateYieldStrength(int grade) {
    switch (grade) {
    case 2:
    case 4:
        // Only grades 2 and 4 select 355 N/mm².
        return 355.0; // S355, A4-S355
    default:
        return 235.0; // S235, A4-S235 and any grade outside the table
    }
}

TPlateModel ModelOfCase(TUniversalList& caseList, const TUniversalObject& product) {
    // Throws like CalculateCase when a required view is missing.
    const TCaseViews views(caseList);
    return BuildModel(views, product);
}

void CalculateCase(TUniversalList& caseList, const TUniversalObject& product) {
    TCaseViews v(caseList);
    const TPlateModel model = BuildModel(v, product);

    TCombinationResult results[LoadCombinations];
    // An empty anchor list skips the solver entirely and fails with NoAnchors.
    TFailure failure = model.anchors.empty() ? TFailure::NoAnchors : TFailure::None;
    if (failure == TFailure::None) {
        TCombinationSolver solver(model);
        const TCombinedLoads loads(v.loads);
        // Combinations after the first failure are not calculated and keep their default, empty
        // results.
        for (uint8_t k = 0; k < LoadCombinations && failure == TFailure::None; ++k) {
            results[k] = solver.Calculate(loads.Of(k));
            failure = results[k].failure;
        }
    }

    // Every anchor object gets all thirty values, zero where nothing was calculated; the values
    // of the model's anchors (the bound wrappers, in order) are kept for the results.
    std::vector<TAnchorForceValues> values;
    values.reserve(model.anchors.size());
    for (int32_t i = 0; i < v.anchors.WrapperCount(); ++i) {
        TPrivateDuebel* anchor = v.anchors.GetAnchor(i);
        // Built for every bound anchor before the failure check, so each anchor's thirty values
        // are zeroed or created even when the case fails.
        if (anchor && anchor->IsBound()) values.emplace_back(*anchor->Object());
    }

    // The mark is written in every case; None writes text id 0 and an empty argument.
    const TErrorMark mark = ErrorMarkOf(failure);
    v.results.SetErrorText(mark.argument);
    v.results.SetErrorTextId(mark.textId);
    if (failure != TFailure::None) {
        WriteOtherResults(v, 0.0);
        if (TUniversalObject* result = v.results.Object()) {
            for (int32_t id : ZeroedUtilisations) result->SetDouble(0.0, id);
            for (int32_t id = ZeroedPointsFirst; id <= ZeroedPointsLast; ++id) result->SetDouble(0.0, id);
        }
        return;
    }

    // The bending arm is the same for all anchors and combinations.
    const double bendingArm = AnchorBendingArm(v.geometry, product);
    double required = 0.0;
    for (uint8_t k = 0; k < LoadCombinations; ++k) {
        // The plate thickness reported is the largest over the three combinations.
        required = std::max(required, results[k].requiredThickness);
        for (size_t a = 0; a < values.size(); ++a) {
            // Index a matches because forces and values both follow the order of the bound
            // wrappers.
            const TAnchorForce& f = results[k].forces[a];
            const double shear = f.Shear();
            TAnchorForceValues& out = values[a];
            out.Set(DuebelIdTension, k, f.tension);
            out.Set(DuebelIdShear, k, shear);
            // The anchor moment is the whole shear, torsion part included, times the bending arm.
            out.Set(DuebelIdMoment, k, shear * bendingArm);
            out.Set(DuebelIdShearY, k, f.shearY);
            out.Set(DuebelIdShearZ, k, f.shearZ);
            out.Set(DuebelIdTorsionShearY, k, f.torsionY);
            out.Set(DuebelIdTorsionShearZ, k, f.torsionZ);
        }
    }
    WriteOtherResults(v, required);
}

void CalculateTree(TUniversalList& tree) {
    TUniversalObject* group = tree.FindByKey(2, true);
    if (!group) return; // the pre-checks failed: the error object (key 3) goes back as it came
    const TUniversalObject* anchorObject = tree.FindByKey(1, true);
    const TUniversalList* records = anchorObject ? anchorObject->ChildList() : nullptr;
    // The product is the first record under key 1; without it the tree is rejected as invalid
    // input.
    const TUniversalObject* product = records && records->Count() > 0 ? records->Items(0) : nullptr;
    if (!product) throw ESKTreeError("exchange tree without the anchor's catalogue record");

    TUniversalList* loadCases = group->ChildList();
    const int32_t caseCount = loadCases ? loadCases->Count() : 0;
    for (int32_t c = 0; c < caseCount; ++c) {
        TUniversalList* caseObjects = loadCases->Items(c)->ChildList();
        const int32_t objectCount = caseObjects ? caseObjects->Count() : 0;
        for (int32_t o = 0; o < objectCount; ++o) {
            TUniversalList* caseList = caseObjects->Items(o)->ChildList();
            // A case object without a child list rejects the whole tree.
            if (!caseList) throw ESKTreeError("case object without its project objects");
            CalculateCase(*caseList, *product);
        }
    }
}

} // namespace sk
