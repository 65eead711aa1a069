#pragma once
// The anchor-force calculation over a calculation exchange tree: finds the cases, reads them
// through the project views, runs the mechanics for the load combinations 0, 1, 2 and writes
// the per-anchor forces, the required plate thickness and the error marks back.

#include <cstdint>
#include <stdexcept>
#include <string>

#include "anchorforces/AnchorForces.h"
#include "dataobjects/UniObject.h"
#include "project/Datenformat.h"

namespace sk {

// A tree or case that lacks what every case must hold (anchor object, project objects).
class ESKTreeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Values used when the material holds no modulus of elasticity (N/mm²).
constexpr double DefaultSteelModulus = 210000.0;
constexpr double DefaultConcreteModulus = 30000.0;

// Text identifier and argument written into a case that cannot be calculated.
struct TErrorMark {
    int32_t textId = 0;
    std::u16string argument;
};
TErrorMark ErrorMarkOf(TFailure failure);

// Yield strength (N/mm²) of the plate steel grade of material 208; a grade outside the table
// reads as the first grade.
double PlateYieldStrength(int grade);

// The plate outline of the geometry's layout code and plate widths, as the project model
// builds it for the drawing and the layout pre-check.
TOutline PlateOutlineOf(const TGeometrie& geometry);

// Length (mm) by which an anchor's shear is multiplied to give its bending moment:
// M = V l / alpha_M, with l the lever arm e1 (geometry 172), plus half the drill-hole diameter
// d0 of the product when the anchor is not clamped (geometry 174), the lever arm of the design
// check. 0 without lever arm. A degree of restraint (geometry 173) below 1, also a missing one,
// counts as 1: the anchor free to turn, the largest moment.
double AnchorBendingArm(const TGeometrie& geometry, const TUniversalObject& product);

// The mechanics' model of one case list for the anchor type's catalogue record (product).
TPlateModel ModelOfCase(TUniversalList& caseList, const TUniversalObject& product);

// Calculates one case list (objects 101, 102, 103, 105, 107 required; ESKTreeError else).
void CalculateCase(TUniversalList& caseList, const TUniversalObject& product);

// Calculates every case object of an exchange tree (the top-level objects of one result
// object): the first child of the key-1 object is the product; every child of every child
// of the key-2 object is a case. A tree without a key-2 object is left as it is.
void CalculateTree(TUniversalList& tree);

} // namespace sk
