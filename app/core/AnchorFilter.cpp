/*
 * Decides for each catalogue record whether the anchor list shows it and whether the calculation
 * takes it, reading every filter setting from the project document. Visibility needs the steel,
 * diameter, category and custom tests together, while a candidate needs property 59, the diameter
 * test and a stricter steel test.
 */
#include "app/core/AnchorFilter.h"

#include "project/AnchorRecord.h"
#include "project/DatenformatEinstellungen.h"
#include "project/ProjectDocument.h"

namespace quelvo::app {

bool AnchorPassesSteelFilter(const TUniversalObject* rec, const TParameters& doc) {
    const TProjektParameter& p = *doc.ProjectData;
    // The four galvanized flags count as one steel kind with a single setting.
    const bool galvanized = IsAnchorGalvanized58(rec) || IsAnchorGalvanized68(rec) ||
                            IsAnchorGalvanized88(rec) || IsAnchorGalvanized109(rec);
    return (galvanized && p.GetShowGalvanizedAnchors()) ||
           (IsAnchorStainlessA4(rec) && p.GetShowStainlessAnchors()) ||
           (IsAnchorHcr(rec) && p.GetShowHcrAnchors());
}

bool AnchorPassesDiameterFilter(const TUniversalObject* rec, const TParameters& doc) {
    // A record's own diameter is looked up only when the filter does not already hold 0.
    return doc.HasDiameterFilter(0) || doc.HasDiameterFilter(GetAnchorDiameter(rec));
}

bool AnchorPassesCategoryFilter(const TUniversalObject* rec, const TParameters& doc) {
    const TProjektParameter& p = *doc.ProjectData;
    return p.GetShowAllCategories() || (p.GetShowExpansionAnchors() && IsExpansionAnchor(rec)) ||
           (p.GetShowBondedAnchors() && IsBondedAnchor(rec)) ||
           (p.GetShowUndercutAnchors() && IsUndercutAnchor(rec)) ||
           (p.GetShowOtherAnchors() && IsOtherAnchor(rec));
}

bool AnchorPassesCustomFilter(const TUniversalObject* rec, const TParameters& doc) {
    // Key 0 marks a catalogue anchor, which always passes; without a Settings object custom
    // anchors stay hidden.
    return rec->Key == 0 || (doc.Settings && doc.Settings->GetShowCustomAnchors());
}

bool AnchorVisibleByFilters(const TUniversalObject* rec, const TParameters& doc) {
    // The null check here comes before all four tests, which read the record directly.
    return rec != nullptr && AnchorPassesSteelFilter(rec, doc) && AnchorPassesDiameterFilter(rec, doc) &&
           AnchorPassesCategoryFilter(rec, doc) && AnchorPassesCustomFilter(rec, doc);
}

bool IsAnchorInList(const TUniversalObject* rec) {
    // Starts false, so a null record reads as not in the list.
    bool value = false;
    if (rec != nullptr) rec->GetBoolean(AnchorInListId, value);
    return value;
}

void SetAnchorInList(TUniversalObject* rec, bool value) {
    if (rec != nullptr) rec->SetBoolean(value, AnchorInListId);
}

// Unlike AnchorPassesSteelFilter, every flagged kind must be shown. Example: a record flagged
// galvanized and A4 with only galvanized anchors shown is listed but not calculated; a record with
// no flags passes.
bool AnchorHasNoHiddenSteel(const TUniversalObject* rec, const TParameters& doc) {
    const TProjektParameter& p = *doc.ProjectData;
    const bool galvanized = IsAnchorGalvanized58(rec) || IsAnchorGalvanized68(rec) ||
                            IsAnchorGalvanized88(rec) || IsAnchorGalvanized109(rec);
    if (galvanized && !p.GetShowGalvanizedAnchors()) return false;
    if (IsAnchorStainlessA4(rec) && !p.GetShowStainlessAnchors()) return false;
    if (IsAnchorHcr(rec) && !p.GetShowHcrAnchors()) return false;
    return true;
}

bool IsCalcCandidate(const TUniversalObject* rec, const TParameters& doc) {
    // Category and custom filters are not applied here, so a ticked record counts even while those
    // filters hide it.
    return rec != nullptr && IsAnchorInList(rec) && AnchorPassesDiameterFilter(rec, doc) &&
           AnchorHasNoHiddenSteel(rec, doc);
}

} // namespace quelvo::app
