#pragma once
// Calculation exchange trees for the library tests: built with the store and the views from
// the plain case structures, serialized, passed to calc of the built Quelvo_EURO.so through
// a test stream, and read back.

#include "calc/CalcCase.h"
#include "calc/QuelvoCalc.h"
#include "tests/support/CalcExchangeTrees.h"

#include "dataobjects/UniObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TGeometrie;

namespace quelvo::calc::test {

// calc of the built library, loaded once by absolute path; fails the test when missing.
TCalcFunction LibraryCalc();
std::string LibraryPath();

// Writes the case's objects 102, 103, 101, 105, 107, 104, 109 into the list. Loads are
// entered as design values (only combination 0 carries load).
void WriteCaseObjects(TUniversalList& caseList, const TCalcCase& data);
// The catalogue record of the product, as a child of the anchor object.
void WriteProductRecord(TUniversalObject& record, const TCalcProduct& product);

// A tree: anchor object (key 1) with the record, and the case group (key 2) with one load
// case per entry, each holding its case objects.
struct TTreeContent {
    TCalcProduct Product;
    std::vector<std::vector<TCalcCase>> LoadCases;
};
std::unique_ptr<TUniversalList> BuildTree(const TTreeContent& content);

// Runs calc over the bytes; answers its result, the stream's bytes after the call.
int32_t RunCalc(std::vector<uint8_t>& bytes);

// A Double of the case's result object (0 when missing), a Boolean of it, loads 40.
double ResultValue(TUniversalList& caseList, int32_t id);
bool ResultFlag(TUniversalList& caseList, int32_t id);
bool HasResult(TUniversalList& caseList, int32_t id);
bool AltPulloutFlag(TUniversalList& caseList);

// A 700 x 700 plate of layout `code`: 200 mm on every spacing the code has, the anchors
// centred on the plate.
void SetCentredLayout(TGeometrie& geometry, int code);

// Per-anchor forces of a plate loaded by N, Vy, Vz, Mx, My, Mz (design values, combination
// 0) by a rigid-plate distribution: tension from N and the moments, shear shared equally
// plus the torsion shear about the anchors' centroid.
void DistributeLoads(TCalcCase& data, double n, double vy, double vz, double mx, double my, double mz);

} // namespace quelvo::calc::test
