/*
 * Checks a project's geometry, connection profile and loads against a fixed series of rules and
 * collects one TInputError for each input node a failed rule marks. Stored-value problems from
 * CheckStoredValues are appended after these rules. The same file turns a layout code and the
 * drawing's answers into a TLoadInputAcceptance, which ZeroRejectedLoads then uses to clear the
 * refused load components. It also decides from the plate shape whether the plate-width-z input is
 * shown.
 */
#include "app/core/PlausibilityRules.h"

#include "app/core/StoredValueRules.h"
#include "project/LayoutCodes.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"

// Each array holds the design node first, then the permanent node, then the variable node, so code
// indexing them relies on this order.
const int32_t LoadNodesShearY[3] = {ParamId::DesignVy, ParamId::PermanentVy, ParamId::VariableVy};
const int32_t LoadNodesShearZ[3] = {ParamId::DesignVz, ParamId::PermanentVz, ParamId::VariableVz};
const int32_t LoadNodesTorsion[3] = {ParamId::DesignMx, ParamId::PermanentMx, ParamId::VariableMx};

namespace {

// Pushes one error per id, all sharing the tree and message text, in the order the ids are given;
// one rule can therefore mark several nodes with one message.
void Mark(std::vector<TInputError>& errors, TInputTree tree, std::initializer_list<int32_t> ids,
          int32_t text) {
    for (int32_t id : ids) errors.push_back({tree, id, text});
}

// Whether a profile of extent `extent` centred at `e` stays on a plate of width `width`;
// an edge exactly on the plate edge is on the plate.
bool FitsOnPlate(double extent, double e, double width) {
    // Both profile edges are tested against the half-width. For example, extent 200, e 30 and
    // width 250 put an edge at 130 > 125, so the profile does not fit; e 25 puts the edge at
    // exactly 125, which fits.
    return !(extent / 2 + e > width / 2 || -extent / 2 + e < -width / 2);
}

} // namespace

// Geometry, Profile and Loads are dereferenced without a check, so all three must be set.
std::vector<TInputError> CheckPlausibility(const TParameters& project, const TExNav* catalogue) {
    std::vector<TInputError> errors;
    const TGeometrie& g = *project.Geometry;
    const TInputTree geo = TInputTree::Geometry;
    const TInputTree load = TInputTree::Loads;

    // Anchors outside the plate: a negative plate margin.
    if (g.GetPlateMarginY1() < 0)
        Mark(errors, geo, {ParamId::PlateMarginSyr1, ParamId::SpacingSy1, ParamId::SpacingSy2},
             TextAnchorOutsidePlate);
    // Each negative margin marks its margin together with both spacings of that axis, so two
    // failing margins on one axis add the spacing nodes twice.
    if (g.GetPlateMarginY2() < 0)
        Mark(errors, geo, {ParamId::PlateMarginSyr2, ParamId::SpacingSy1, ParamId::SpacingSy2},
             TextAnchorOutsidePlate);
    if (g.GetPlateMarginZ1() < 0)
        Mark(errors, geo, {ParamId::PlateMarginSzr1, ParamId::SpacingSz1, ParamId::SpacingSz2},
             TextAnchorOutsidePlate);
    if (g.GetPlateMarginZ2() < 0)
        Mark(errors, geo, {ParamId::PlateMarginSzr2, ParamId::SpacingSz1, ParamId::SpacingSz2},
             TextAnchorOutsidePlate);

    // Edge distance below the plate margin, or none at all for a present edge (an absent edge
    // reads 2000).
    auto tooSmall = [](int32_t edge, int32_t margin) { return edge <= 0 || edge < margin; };
    // Left and right pair with the Y margins 1 and 2; bottom pairs with Z2 and top with Z1. Edge
    // 40 against margin 50 fails, and edge 0 fails even against a negative margin.
    if (tooSmall(g.GetEdgeDistanceLeft(), g.GetPlateMarginY1()))
        Mark(errors, geo, {ParamId::EdgeDistanceLeft}, TextEdgeBelowMargin);
    if (tooSmall(g.GetEdgeDistanceRight(), g.GetPlateMarginY2()))
        Mark(errors, geo, {ParamId::EdgeDistanceRight}, TextEdgeBelowMargin);
    if (tooSmall(g.GetEdgeDistanceBottom(), g.GetPlateMarginZ2()))
        Mark(errors, geo, {ParamId::EdgeDistanceBottom}, TextEdgeBelowMargin);
    if (tooSmall(g.GetEdgeDistanceTop(), g.GetPlateMarginZ1()))
        Mark(errors, geo, {ParamId::EdgeDistanceTop}, TextEdgeBelowMargin);

    // The connection profile on the plate.
    const TAnschlussprofil& p = *project.Profile;
    // An unrotated profile has its length along z and its width along y; a rotated one swaps them.
    const bool notRotated = p.GetNotRotated();
    const double alongZ = notRotated ? p.GetLength() : p.GetWidth();
    const double alongY = notRotated ? p.GetWidth() : p.GetLength();
    // Both plate widths are marked when either axis fails, and they are marked in the Loads tree.
    if (!FitsOnPlate(alongZ, g.GetProfileEccentricityZ(), g.GetPlateWidthZ()) ||
        !FitsOnPlate(alongY, g.GetProfileEccentricityY(), g.GetPlateWidthY()))
        Mark(errors, load, {ParamId::PlateWidthZ, ParamId::PlateWidthY}, TextProfileOutsidePlate);

    // No loads.
    const TBelastung& l = *project.Loads;
    // Only the set of values currently in use is tested: the six design components, or otherwise
    // the twelve characteristic ones.
    if (l.GetDesignValuesEntered()) {
        if (l.GetDesignN() == 0 && l.GetDesignVy() == 0 && l.GetDesignVz() == 0 && l.GetDesignMx() == 0 &&
            l.GetDesignMy() == 0 && l.GetDesignMz() == 0)
            Mark(errors, load,
                 {ParamId::DesignN, ParamId::DesignVy, ParamId::DesignVz, ParamId::DesignMx,
                  ParamId::DesignMy, ParamId::DesignMz},
                 TextNoLoads);
    } else {
        // The array order only matters for the zero test; the marking list below uses its own
        // order.
        const double characteristic[] = {l.GetPermanentN(),  l.GetVariableN(),   l.GetPermanentVy(),
                                         l.GetVariableVy(),  l.GetPermanentVz(), l.GetVariableVz(),
                                         l.GetPermanentMx(), l.GetVariableMx(),  l.GetPermanentMy(),
                                         l.GetVariableMy(),  l.GetPermanentMz(), l.GetVariableMz()};
        bool allZero = true;
        for (double v : characteristic)
            if (v != 0) allZero = false;
        // Values are compared exactly, so any tiny nonzero value counts as a load.
        if (allZero)
            Mark(errors, load,
                 {ParamId::PermanentN, ParamId::PermanentVy, ParamId::PermanentVz, ParamId::PermanentMx,
                  ParamId::PermanentMy, ParamId::PermanentMz, ParamId::VariableN, ParamId::VariableVy,
                  ParamId::VariableVz, ParamId::VariableMx, ParamId::VariableMy, ParamId::VariableMz},
                 TextNoLoads);
    }

    // Member thickness 0.
    if (g.GetMemberThickness() == 0) Mark(errors, geo, {ParamId::MemberThickness}, TextNoMemberThickness);

    // Stored values no input rule accepts (a damaged or edited file).
    for (const TInputError& e : CheckStoredValues(project, catalogue)) errors.push_back(e);
    // Every rule has run whatever the earlier ones found, and the stored-value errors come last.
    return errors;
}

TLoadInputAcceptance LoadInputAcceptance(int32_t layoutCode, bool shearY, bool shearZ, bool torsion) {
    // Shear answers pass through unchanged; layout code 1 forces torsion off. For example, (1,
    // true, true, true) gives {true, true, false}.
    return {shearY, shearZ, layoutCode != 1 && torsion};
}

void ZeroRejectedLoads(TParameters& project, const TLoadInputAcceptance& accepts) {
    TBelastung& l = *project.Loads;
    // Each refused component is zeroed in all three value sets, so a later switch between design
    // and characteristic input cannot bring it back.
    if (!accepts.ShearY) {
        l.SetPermanentVy(0);
        l.SetVariableVy(0);
        l.SetDesignVy(0);
    }
    if (!accepts.ShearZ) {
        l.SetPermanentVz(0);
        l.SetVariableVz(0);
        l.SetDesignVz(0);
    }
    if (!accepts.Torsion) {
        l.SetPermanentMx(0);
        l.SetVariableMx(0);
        l.SetDesignMx(0);
    }
}

bool PlateWidthZInputVisible(int32_t layoutCode) {
    // Only the plate shape derived from the layout code decides visibility.
    const int32_t shape = GetPlateShape(layoutCode, 0);
    return shape == PlateShapeRectangle || shape == PlateShapeEllipse;
}
