#include "project/DatenformatErgebnis.h"

namespace {

struct TIdRange {
    int32_t First;
    int32_t Last;
};

// Double values that Reset writes as 0 (inclusive ranges).
constexpr TIdRange kResetZeroDoubles[] = {
    {700, 704},   // 700, the pair 701/702, the resultant point of combination 0
    {709, 710},   // the centroid of combination 0
    {715, 716},   // steel tension, pull-out
    {750, 758},   // cone
    {800, 802},   // splitting
    {804, 809},   //
    {850, 852},   // steel shear, lever arm
    {900, 904},   // pry-out
    {950, 963},   // edge c1, psi_ucr,V, edge utilisation, the four edge shears
    {1000, 1024}, // edges c2 to c4, lever-arm V_Rk,s
    {1050, 1057}, // interaction, summary and governing forces
};

} // namespace

bool TErgebnis::Reset() {
    if (!ResetObject()) return false;
    for (const TIdRange& range : kResetZeroDoubles)
        for (int32_t id = range.First; id <= range.Last; ++id) WriteDouble(id, 0.0);
    WriteDouble(IdSplitAcN0, 1.0);
    WriteLongInt(ResultId::UnreadLongInt717, 0);
    SetErrorTextId(0);
    SetErrorText(std::u16string());
    return true;
}

void TErgebnis::ListOtherKinds(std::vector<int32_t>& ids) const {
    QUELVO_ERGEBNIS_TABLE(QUELVO_VIEW_OTHER_KIND)
    for (int32_t k = 0; k < 6; ++k) {
        if (HoldsOtherKind<TPr_Double_Short>(IdTensionResultantPoint + k))
            ids.push_back(IdTensionResultantPoint + k);
        if (HoldsOtherKind<TPr_Double_Short>(IdTensionCentroid + k)) ids.push_back(IdTensionCentroid + k);
    }
}

bool TErgebnis::SetPoint(int32_t baseId, uint8_t k, const TPoint2D& point) {
    if (!FObject || k > 2) return false;
    const bool x = WriteDouble(baseId + 2 * k, point.x);
    const bool y = WriteDouble(baseId + 2 * k + 1, point.y);
    return x && y;
}

bool TErgebnis::GetPoint(int32_t baseId, uint8_t k, TPoint2D& point) const {
    point = TPoint2D{0.0, 0.0};
    if (k > 2) return false;
    point.x = ReadDouble(baseId + 2 * k, 0.0);
    point.y = ReadDouble(baseId + 2 * k + 1, 0.0);
    return true;
}
