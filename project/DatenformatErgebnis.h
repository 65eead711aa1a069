#pragma once
// The results view (type id 107): utilisations in percent, the intermediate values of each
// design check, the governing forces, the error marks of a case and the required plate
// thickness. Forces on the plate and concrete-edge resistances in N, tension-side concrete
// resistances in kN, areas in cm², the bending resistance in Nm.
//
// Every value is one row of the table in ResultIds.h; the getter, the setter and the id
// constant of each row are generated from it.

#include <cstdint>
#include <string>

#include "geometry/CADGeometry.h"
#include "project/DatenformatBase.h"
#include "project/ResultIds.h"

class TErgebnis : public TProjectView {
public:
    explicit TErgebnis(TUniversalList* list) : TProjectView(list, DatenIdErgebnis, "Ergebnis") {}
    // Writes the reset values: 0 for every utilisation, intermediate value and point of the
    // reset table, 1.0 for 803, LongInt 0 for 717 and 1102, an empty error text.
    bool Reset();

    QUELVO_ERGEBNIS_TABLE(QUELVO_VIEW_ACCESSOR)

    // Appends the ids this view reads that the bound object holds as another kind (read as their
    // absent values), in the order of the view's table.
    void ListOtherKinds(std::vector<int32_t>& ids) const;

    // Points of the tension side in load combination k (0 to 2): the resultant of the anchors'
    // tension at 703 + 2k / 704 + 2k, the centroid of the anchors under tension at 709 + 2k /
    // 710 + 2k. Another k stores nothing; the getters then answer false and (0, 0).
    static constexpr int32_t IdTensionResultantPoint = ResultId::TensionResultantPoint;
    static constexpr int32_t IdTensionCentroid = ResultId::TensionCentroid;
    bool SetTensionResultantPoint(uint8_t k, const TPoint2D& point) {
        return SetPoint(IdTensionResultantPoint, k, point);
    }
    bool GetTensionResultantPoint(uint8_t k, TPoint2D& point) const {
        return GetPoint(IdTensionResultantPoint, k, point);
    }
    bool SetTensionCentroid(uint8_t k, const TPoint2D& point) {
        return SetPoint(IdTensionCentroid, k, point);
    }
    bool GetTensionCentroid(uint8_t k, TPoint2D& point) const {
        return GetPoint(IdTensionCentroid, k, point);
    }

private:
    bool SetPoint(int32_t baseId, uint8_t k, const TPoint2D& point);
    bool GetPoint(int32_t baseId, uint8_t k, TPoint2D& point) const;
};
