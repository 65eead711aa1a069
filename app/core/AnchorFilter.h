#pragma once
// Which catalogue records the anchor list shows and the calculation of all candidates takes.
// The Calc command takes the records the list marked as ticked and shown (59), so a ticked
// custom anchor that the list shows without a steel flag is calculated too. Its steel test is
// stricter than the list's: a record of two steel kinds is shown while one of them is, but is
// calculated only while none of them is hidden.

#include <cstdint>

class TParameters;
class TUniversalObject;

namespace quelvo::app {

// Record property 59: ticked in the anchor list and shown by its filters.
constexpr int32_t AnchorInListId = 59;

// Steel: a galvanized flag (60 to 63) with galvanized anchors shown (3001), or the A4 flag (6)
// with A4 shown (3002), or the HCR flag (7) with HCR shown (3034). No steel flag never passes.
bool AnchorPassesSteelFilter(const TUniversalObject* rec, const TParameters& doc);
// Diameter: the filter holds 0 (all diameters) or the record's diameter (4).
bool AnchorPassesDiameterFilter(const TUniversalObject* rec, const TParameters& doc);
// Category: all (3027), or expansion (3028/72), bonded (3029/73), undercut (3030/74), other (3031/75).
bool AnchorPassesCategoryFilter(const TUniversalObject* rec, const TParameters& doc);
// Custom anchors (object key not 0) only while setting 2009 shows them.
bool AnchorPassesCustomFilter(const TUniversalObject* rec, const TParameters& doc);
// All four: the row of the record is visible.
bool AnchorVisibleByFilters(const TUniversalObject* rec, const TParameters& doc);

bool IsAnchorInList(const TUniversalObject* rec);
void SetAnchorInList(TUniversalObject* rec, bool value);

// Steel for the calculation: false when any steel kind of the record is hidden (a galvanized
// flag 60 to 63 without 3001, A4 (6) without 3002, HCR (7) without 3034); no steel flag passes.
bool AnchorHasNoHiddenSteel(const TUniversalObject* rec, const TParameters& doc);
// A candidate of the calculation of all candidates: in the list (59), passing the diameter test
// and with no hidden steel kind.
bool IsCalcCandidate(const TUniversalObject* rec, const TParameters& doc);

} // namespace quelvo::app
