#pragma once
// The plausibility rules of a project: which inputs are implausible and with which message.
// A failed rule leaves the input in the project; the main window marks the listed input-tree
// nodes and disables the Calc command while the list is not empty.

#include "app/core/InputNodes.h"
#include "project/TextIds.h"

#include <cstdint>
#include <vector>

class TExNav;
class TParameters;

// One node to mark: the tree, the node's parameter id and the message's text id.
struct TInputError {
    TInputTree Tree;
    int32_t ParameterId;
    int32_t TextId;
    bool operator==(const TInputError&) const = default;
};

// Text ids of the messages.
enum : int32_t {
    TextAnchorOutsidePlate = TextId::AnchorOutsideOfAnchorPlate,
    TextEdgeBelowMargin = TextId::EdgeDistancesTooSmall,
    TextProfileOutsidePlate = TextId::InvalidConnectedProfile,
    TextNoLoads = TextId::NoLoadsSpecified,
    TextNoMemberThickness = TextId::InvalidMemberThickness,
};

// Runs every rule in order, whatever an earlier one found, and lists the nodes to mark in the
// order the rules mark them; empty when every rule passes. The catalogue, when given, is the
// installed one the stored values are checked against (CheckStoredValues).
std::vector<TInputError> CheckPlausibility(const TParameters& project, const TExNav* catalogue = nullptr);

// The load inputs the anchor layout cannot take.
struct TLoadInputAcceptance {
    bool ShearY = true;
    bool ShearZ = true;
    bool Torsion = true; // M_x: false for the single-anchor layout whatever the drawing says
};

// Combines the drawing's answers with the layout code (code 1 takes no torsion).
TLoadInputAcceptance LoadInputAcceptance(int32_t layoutCode, bool shearY, bool shearZ, bool torsion);
// Zeroes the permanent, variable and design values of each component that is not accepted
// (V_y 3, 4, 23; V_z 5, 6, 24; M_x 7, 8, 25). N, M_y and M_z are never touched.
void ZeroRejectedLoads(TParameters& project, const TLoadInputAcceptance& accepts);
// The load-tree nodes of V_y, V_z and M_x (design, permanent, variable).
extern const int32_t LoadNodesShearY[3];
extern const int32_t LoadNodesShearZ[3];
extern const int32_t LoadNodesTorsion[3];
// Whether the plate-width-z input (ParamId::PlateWidthZ) is shown: only for rectangle and ellipse.
bool PlateWidthZInputVisible(int32_t layoutCode);
