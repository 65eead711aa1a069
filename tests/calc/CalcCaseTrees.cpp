/*
 * Builds the calculation exchange trees for the library tests, runs the built library's calc
 * export over them and reads the results back. BuildTree places the product record under an anchor
 * object and hands the load cases to AddCaseGroup, with WriteCaseObjects writing each case. The
 * serialized tree's bytes go through RunCalc, which uses the export that LibraryCalc resolves once
 * per process. Afterwards ResultValue, ResultFlag and HasResult look up the result object in a
 * case list. SetCentredLayout and DistributeLoads prepare plate geometry and per-anchor forces
 * before a case is written.
 */
#include "tests/calc/CalcCaseTrees.h"

#include "project/Datenformat.h"
#include "project/DatenformatDuebel.h"
#include "project/DatenformatErgebnis.h"
#include "project/LayoutCodes.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quelvo::calc::test {

std::string LibraryPath() {
    return std::string(QUELVO_SHARED_DIR) + "/DLL/Quelvo_EURO.so";
}

TCalcFunction LibraryCalc() {
    // The handle and the export are statics, so the library is opened once per process and later
    // calls return the cached pointer. A failed dlopen leaves the handle null, so each later call
    // tries again and adds a new failure. A missing export keeps the handle and returns null
    // without a second report.
    static void* handle = nullptr;
    static TCalcFunction function = nullptr;
    if (handle == nullptr) {
        // RTLD_NOW resolves every symbol at load, so a library with unresolved references fails
        // here rather than inside calc.
        handle = dlopen(LibraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) {
            ADD_FAILURE() << "cannot load " << LibraryPath() << ": " << dlerror();
            return nullptr;
        }
        function = reinterpret_cast<TCalcFunction>(dlsym(handle, "calc"));
        if (function == nullptr) ADD_FAILURE() << "the library has no calc export";
    }
    return function;
}

// Each view is constructed over caseList and reset before its setters run. Only combination 0 of
// the case loads is written, flagged as design values, while each anchor gets all three
// combinations of its forces.
void WriteCaseObjects(TUniversalList& caseList, const TCalcCase& data) {
    TGeometrie geometry(&caseList);
    geometry.Reset();
    const auto& g = data.Geometry;
    geometry.SetPlateType(static_cast<uint8_t>(g.LayoutCode));
    geometry.SetAnchorSpacingY1(g.SpacingY1);
    geometry.SetAnchorSpacingZ1(g.SpacingZ1);
    geometry.SetEdgeDistanceLeft(g.C1);
    geometry.SetEdgeDistanceRight(g.C2);
    geometry.SetEdgeDistanceBottom(g.C3);
    geometry.SetEdgeDistanceTop(g.C4);
    geometry.SetEdgeFlags(g.EdgeFlags);
    geometry.SetMemberThickness(g.MemberThickness);
    geometry.SetSlottedHoleMask(g.SlottedMask);
    geometry.SetLeverArm(g.LeverArm);
    geometry.SetRestraintFactor(g.RestraintFactor);
    geometry.SetClamped(g.Clamped);

    TMaterial material(&caseList);
    material.Reset();
    const auto& m = data.Material;
    material.SetCubeStrength(m.CubeStrength);
    material.SetCrackedConcrete(m.Cracked);
    material.SetDenseReinforcement(m.DenseReinforcement);
    material.SetPulloutPsiC(m.PulloutPsiC);
    material.SetEdgeReinforcement(m.EdgeReinforcement);
    material.SetCrackWidthLimited(m.CrackWidthLimited);
    material.SetConePsiC(m.ConePsiC);

    TBelastung loads(&caseList);
    loads.Reset();
    loads.SetDesignValuesEntered(true);
    loads.SetDesignVy(data.Loads.Vy[0]);
    loads.SetDesignVz(data.Loads.Vz[0]);
    loads.SetDesignMx(data.Loads.Mx[0]);

    TDuebelList anchors(&caseList);
    anchors.Reset();
    for (const auto& a : data.Anchors) {
        anchors.AddAnchor(TPoint2D{a.Y, a.Z});
        TPrivateDuebel* w = anchors.GetAnchor(anchors.GetAnchorCount() - 1);
        for (uint8_t k = 0; k < 3; ++k) {
            w->SetTension(k, a.Tension[k]);
            w->SetShear(k, a.Shear[k]);
            w->SetShearY(k, a.ShearY[k]);
            w->SetShearZ(k, a.ShearZ[k]);
            w->SetTorsionShearY(k, a.TorsionShearY[k]);
            w->SetTorsionShearZ(k, a.TorsionShearZ[k]);
        }
    }

    // These three objects are only reset, with no value set, so each case in the tree still holds
    // them.
    TErgebnis results(&caseList);
    results.Reset();
    TAnschlussprofil profile(&caseList);
    profile.Reset();
    TProjektParameter project(&caseList);
    project.Reset();
}

// Setters take the value first and the id second, while the getters below take the id first. Both
// names are wide strings under ids 1 and 2, and each catalogue double goes under its fixed id,
// e.g. Hef under 8 and GammaMp under 34.
void WriteProductRecord(TUniversalObject& rec, const TCalcProduct& p) {
    rec.SetWideString(p.Name, 1);
    rec.SetWideString(p.Type, 2);
    const std::pair<int32_t, double> values[] = {
        {8, p.Hef},           {9, p.D0},
        {25, p.NRks},         {26, p.GammaMs},
        {27, p.NRkpCracked},  {28, p.NRkpUncracked},
        {29, p.SplitSpacing}, {30, p.SplitEdge},
        {31, p.NRkpAlt},      {32, p.SplitSpacingAlt},
        {33, p.SplitEdgeAlt}, {34, p.GammaMp},
        {38, p.ConeSpacing},  {39, p.ConeEdge},
        {40, p.GammaMc},      {41, p.VRks},
        {42, p.GammaMsV},     {43, p.M0Rks},
        {44, p.GammaMsLever}, {45, p.Kcp},
        {46, p.GammaMcp},     {47, p.Lf},
        {48, p.DNom},         {49, p.GammaMcV},
        {50, p.GammaMsp},
    };
    for (const auto& [id, value] : values) rec.SetDouble(value, id);
}

// The list has no parent; the product record is a child of the top-level anchor object, and the
// case group follows it.
std::unique_ptr<TUniversalList> BuildTree(const TTreeContent& content) {
    auto tree = std::make_unique<TUniversalList>(nullptr);
    TUniversalObject* anchorObject = tree->Add(-2, 0, 1, "DuebelObject 7");
    TUniversalObject* record = anchorObject->Children()->Add(7, 0, 0, "Anchor record");
    WriteProductRecord(*record, content.Product);
    AddCaseGroup(*tree, content.LoadCases, WriteCaseObjects);
    return tree;
}

int32_t RunCalc(std::vector<uint8_t>& bytes) {
    TCalcFunction function = LibraryCalc();
    // -2 tells the caller that the library or its export could not be resolved; LibraryCalc has
    // already failed the test.
    if (function == nullptr) return -2;
    return CallCalc(function, bytes);
}

namespace {
// The result object is looked up by id 107 in caseList; when none is found, the accessors below
// answer their defaults.
TUniversalObject* ResultObject(TUniversalList& caseList) {
    return caseList.FindById(107, 0, true);
}
} // namespace

// value stays 0.0 when the result object is missing, so a 0 here can also mean absent; HasResult
// tells the two apart.
double ResultValue(TUniversalList& caseList, int32_t id) {
    double value = 0.0;
    TUniversalObject* results = ResultObject(caseList);
    if (results != nullptr) results->GetDouble(id, value);
    return value;
}

bool ResultFlag(TUniversalList& caseList, int32_t id) {
    bool value = false;
    TUniversalObject* results = ResultObject(caseList);
    if (results != nullptr) results->GetBoolean(id, value);
    return value;
}

bool HasResult(TUniversalList& caseList, int32_t id) {
    TUniversalObject* results = ResultObject(caseList);
    return results != nullptr && results->FindShortProp(id) != nullptr;
}

// The view is bound to the existing loads object rather than reset, so the flag reads what the
// list already holds.
bool AltPulloutFlag(TUniversalList& caseList) {
    TBelastung loads(&caseList);
    loads.Bind(&caseList);
    return loads.GetAltPulloutSet();
}

// The margins split what the spacings leave of 700 mm. With only Y1 and Z1 present, sy1 = sz1 =
// 200 and every margin is (700 - 200) / 2 = 250; with both Y spacings, the Y margins are (700 -
// 400) / 2 = 150.
void SetCentredLayout(TGeometrie& geometry, int code) {
    geometry.SetPlateType(static_cast<uint8_t>(code));
    geometry.SetPlateWidthY(700);
    geometry.SetPlateWidthZ(700);
    const int32_t sy1 = LayoutHasSpacing(0, code) ? 200 : 0, sy2 = LayoutHasSpacing(1, code) ? 200 : 0;
    const int32_t sz1 = LayoutHasSpacing(2, code) ? 200 : 0, sz2 = LayoutHasSpacing(3, code) ? 200 : 0;
    geometry.SetAnchorSpacingY1(sy1);
    geometry.SetAnchorSpacingY2(sy2);
    geometry.SetAnchorSpacingZ1(sz1);
    geometry.SetAnchorSpacingZ2(sz2);
    geometry.SetPlateMarginY1((700 - sy1 - sy2) / 2);
    geometry.SetPlateMarginY2((700 - sy1 - sy2) / 2);
    geometry.SetPlateMarginZ1((700 - sz1 - sz2) / 2);
    geometry.SetPlateMarginZ2((700 - sz1 - sz2) / 2);
}

// The centroid is the mean anchor position, and iy, iz are the sums of squared distances from it.
// Example: anchors at y = -50 and 50, z = 0, with n = 1000 and mz = 500000. Then iy = 5000 and iz
// = 0, so the tensions are 500 - 5000 and 500 + 5000. A zero second moment drops its moment term
// instead of dividing by 0.
void DistributeLoads(TCalcCase& data, double n, double vy, double vz, double mx, double my, double mz) {
    auto& anchors = data.Anchors;
    const double count = static_cast<double>(anchors.size());
    double cy = 0, cz = 0;
    for (const auto& a : anchors) {
        cy += a.Y / count;
        cz += a.Z / count;
    }
    double iy = 0, iz = 0;
    for (const auto& a : anchors) {
        iy += (a.Y - cy) * (a.Y - cy);
        iz += (a.Z - cz) * (a.Z - cz);
    }
    const double ip = iy + iz;
    for (auto& a : anchors) {
        const double dy = a.Y - cy, dz = a.Z - cz;
        a.Tension[0] = n / count + (iz > 0 ? my * dz / iz : 0) + (iy > 0 ? mz * dy / iy : 0);
        a.ShearY[0] = vy / count;
        a.ShearZ[0] = vz / count;
        // The torsion shear (-mx·dz, mx·dy) / ip is perpendicular to the anchor's offset from the
        // centroid and grows with its distance.
        a.TorsionShearY[0] = ip > 0 ? -mx * dz / ip : 0;
        a.TorsionShearZ[0] = ip > 0 ? mx * dy / ip : 0;
        const double sy = a.ShearY[0] + a.TorsionShearY[0];
        const double sz = a.ShearZ[0] + a.TorsionShearZ[0];
        // The shear is the length of the direct-plus-torsion vector, written only for combination
        // 0.
        a.Shear[0] = std::sqrt(sy * sy + sz * sz);
    }
    // Only Vy, Vz and Mx go into the case loads, because WriteCaseObjects writes only these; N, My
    // and Mz reach the tree through the anchor tensions.
    data.Loads.Vy[0] = vy;
    data.Loads.Vz[0] = vz;
    data.Loads.Mx[0] = mx;
}

} // namespace quelvo::calc::test
