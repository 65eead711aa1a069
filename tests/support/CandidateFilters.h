#pragma once
// The anchor filters of a run over every candidate of a catalogue, as the tests and the
// benchmarks set them: every steel, category and diameter shown, and each record that the
// filters show ticked in the anchor list.

#include "app/core/AnchorFilter.h"
#include "dataobjects/UniObject.h"
#include "project/Datenformat.h"
#include "project/Extini_nav.h"
#include "project/ProjectDocument.h"

#include <cstdint>

namespace quelvo::app::test {

// Shows every steel, every category and every diameter.
inline void ShowEveryAnchor(TProjektParameter& p) {
    p.SetShowGalvanizedAnchors(true);
    p.SetShowStainlessAnchors(true);
    p.SetShowHcrAnchors(true);
    p.SetShowAllCategories(true);
    const TMemoryStream all = MakeDiameterStream({0});
    p.SetDiameterStream(&all);
}

// Ticks the catalogue's records as the filters of the project show them, as the anchor list
// writes 59; answers how many are ticked.
inline int TickShownAnchors(TExNav& nav, const TParameters& doc) {
    int n = 0;
    for (int32_t i = 0; i < nav.Anchors().Count(); ++i) {
        TUniversalObject* rec = nav.Anchors().Items(i);
        const bool in = AnchorVisibleByFilters(rec, doc);
        SetAnchorInList(rec, in);
        n += in;
    }
    return n;
}

} // namespace quelvo::app::test
