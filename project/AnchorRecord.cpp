/*
 * Reads an anchor record from the design library, and its region children, into plain values. It
 * also writes values derived from that record into the project's material and geometry. Every
 * getter goes through a helper that starts from an empty, zero or false value and returns that
 * value unchanged when the object is null, so callers may pass a missing record or row. Region
 * groups are direct children of the record, keyed by region, and each holds article, document and
 * picture children whose rows are read in list order.
 */
#include "project/AnchorRecord.h"

#include <cmath>
#include <limits>

namespace {

std::u16string WideOf(const TUniversalObject* obj, int32_t id) {
    std::u16string value;
    if (obj) obj->GetWideString(id, value);
    return value;
}

double DoubleOf(const TUniversalObject* obj, int32_t id) {
    double value = 0.0;
    if (obj) obj->GetDouble(id, value);
    return value;
}

int32_t LongOf(const TUniversalObject* obj, int32_t id) {
    int32_t value = 0;
    if (obj) obj->GetLongInt(id, value);
    return value;
}

bool BoolOf(const TUniversalObject* obj, int32_t id) {
    bool value = false;
    if (obj) obj->GetBoolean(id, value);
    return value;
}

// The value of id, or of fallback when id reads 0.
int32_t LongOr(const TUniversalObject* rec, int32_t id, int32_t fallback) {
    // Example: MinEdgeDistanceCracked reading 0 and EdgeAtMinSpacingCracked reading 80 gives 80;
    // when the fallback also reads 0, the result is 0.
    const int32_t value = LongOf(rec, id);
    return value != 0 ? value : LongOf(rec, fallback);
}

// First direct child with the key; nullptr when the object or its child list is missing.
TUniversalObject* ChildByKey(const TUniversalObject* obj, int32_t key) {
    // Both a null object and a missing child list end the search with nullptr, so chained lookups
    // such as RegionChild need no checks between their steps.
    const TUniversalList* children = obj ? obj->ChildList() : nullptr;
    return children ? children->FindByKey(key, true) : nullptr;
}

// Two steps: first the region group of rec, then that group's child with key; the result is
// nullptr when either step finds nothing.
TUniversalObject* RegionChild(const TUniversalObject* rec, int32_t region, int32_t key) {
    return ChildByKey(GetRegionGroup(rec, region), key);
}

void ListValues(const TUniversalObject* holder, int32_t id, std::vector<std::u16string>& list) {
    // Values are appended to the caller's list, which is never cleared here. A missing holder or
    // child list leaves the list as it was.
    const TUniversalList* children = holder ? holder->ChildList() : nullptr;
    if (!children) return;
    for (int32_t i = 0; i < children->Count(); ++i) {
        // A null row gives an empty text through WideOf, so it is skipped along with rows whose
        // value is empty.
        std::u16string value = WideOf(children->Items(i), id);
        if (!value.empty()) list.push_back(std::move(value));
    }
}

// Whole millimetres above a plate thickness, held inside the integer range.
int32_t CeilMillimetres(double value) {
    const double up = std::ceil(value);
    // The negated comparison also catches NaN, which returns the minimum. Values at or beyond
    // either bound are held at that bound; for example, 12.3 gives 13.
    if (!(up > std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    if (up >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(up);
}

// Sum of two lengths, saturated at the integer range.
int32_t SaturatedSum(int32_t a, int32_t b) {
    // The 64-bit sum cannot overflow, so it is compared with the 32-bit range before narrowing.
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

// Article choice in UpdateLeverArm always reads this region, whatever region callers use
// elsewhere.
constexpr int32_t kRegionForArticleChoice = 1;

} // namespace

// ---- record values ---------------------------------------------------------------------------

std::u16string GetAnchorName(const TUniversalObject* rec) {
    return WideOf(rec, RecordId::Name);
}
std::u16string GetAnchorType(const TUniversalObject* rec) {
    return WideOf(rec, RecordId::Type);
}
std::u16string GetAnchorSizeText(const TUniversalObject* rec) {
    return WideOf(rec, RecordId::SizeText);
}
std::u16string GetAnchorApproval(const TUniversalObject* rec) {
    return WideOf(rec, RecordId::Approval);
}

double GetAnchorDiameter(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::Diameter);
}
double GetAnchorEmbedmentDepth(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::EmbedmentDepth);
}
double GetAnchorDrillDiameter(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::DrillDiameter);
}
double GetAnchorDrillHoleDepth(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::DrillHoleDepth);
}
double GetAnchorNominalEmbedment(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::NominalEmbedment);
}
int32_t GetAnchorInstallationTorque(const TUniversalObject* rec) {
    return LongOf(rec, RecordId::InstallationTorque);
}
// Torques, clearance hole and member thickness are read with the integer getter, so a null record
// gives 0.
int32_t GetAnchorRecommendedTorque(const TUniversalObject* rec) {
    return LongOf(rec, RecordId::RecommendedTorque);
}
int32_t GetAnchorClearanceHoleDiameter(const TUniversalObject* rec) {
    return LongOf(rec, RecordId::ClearanceHoleDiameter);
}
int32_t GetAnchorMinMemberThickness(const TUniversalObject* rec) {
    return LongOf(rec, RecordId::MinMemberThickness);
}

int32_t GetMinSpacingCracked(const TUniversalObject* rec) {
    return LongOf(rec, RecordId::MinSpacingCracked);
}
int32_t GetEdgeAtMinSpacingCracked(const TUniversalObject* rec) {
    return LongOf(rec, RecordId::EdgeAtMinSpacingCracked);
}
int32_t GetMinEdgeDistanceCracked(const TUniversalObject* rec) {
    // When the record's own value reads 0, the paired value is used instead. The minimum edge
    // distance takes the edge at minimum spacing, and the spacing at minimum edge takes the
    // minimum spacing.
    return LongOr(rec, RecordId::MinEdgeDistanceCracked, RecordId::EdgeAtMinSpacingCracked);
}
int32_t GetSpacingAtMinEdgeCracked(const TUniversalObject* rec) {
    return LongOr(rec, RecordId::SpacingAtMinEdgeCracked, RecordId::MinSpacingCracked);
}
int32_t GetMinSpacingUncracked(const TUniversalObject* rec) {
    return LongOf(rec, RecordId::MinSpacingUncracked);
}
int32_t GetEdgeAtMinSpacingUncracked(const TUniversalObject* rec) {
    return LongOf(rec, RecordId::EdgeAtMinSpacingUncracked);
}
int32_t GetMinEdgeDistanceUncracked(const TUniversalObject* rec) {
    // The same fallbacks as for cracked concrete, applied to the uncracked ids.
    return LongOr(rec, RecordId::MinEdgeDistanceUncracked, RecordId::EdgeAtMinSpacingUncracked);
}
int32_t GetSpacingAtMinEdgeUncracked(const TUniversalObject* rec) {
    return LongOr(rec, RecordId::SpacingAtMinEdgeUncracked, RecordId::MinSpacingUncracked);
}

bool IsApprovedCracked(const TUniversalObject* rec) {
    return BoolOf(rec, RecordId::ApprovedCracked);
}
bool IsApprovedUncracked(const TUniversalObject* rec) {
    return BoolOf(rec, RecordId::ApprovedUncracked);
}

double GetSteelTensionResistance(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::SteelTensionResistance);
}
double GetSteelTensionPartialFactor(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::SteelTensionPartialFactor);
}
double GetPulloutResistanceCracked(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::PulloutResistanceCracked);
}
double GetPulloutResistanceUncracked(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::PulloutResistanceUncracked);
}
double GetPulloutResistanceAlt(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::PulloutResistanceAlt);
}
double GetPulloutPartialFactor(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::PulloutPartialFactor);
}
double GetAnchorSplittingEdgeDistance(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::SplittingEdgeDistance);
}
double GetAnchorSplittingEdgeDistanceAlt(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::SplittingEdgeDistanceAlt);
}
double GetAnchorConePartialFactor(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::ConePartialFactor);
}
double GetAnchorSteelShearResistance(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::SteelShearResistance);
}
double GetAnchorSteelShearPartialFactor(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::SteelShearPartialFactor);
}
double GetAnchorBendingResistance(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::BendingResistance);
}
double GetAnchorLeverArmPartialFactor(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::LeverArmPartialFactor);
}
double GetAnchorPryoutFactor(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::PryoutFactor);
}
double GetAnchorPryoutPartialFactor(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::PryoutPartialFactor);
}
double GetAnchorEdgePartialFactor(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::EdgePartialFactor);
}
double GetAnchorSplittingPartialFactor(const TUniversalObject* rec) {
    return DoubleOf(rec, RecordId::SplittingPartialFactor);
}

bool IsAnchorStainlessA4(const TUniversalObject* rec) {
    return BoolOf(rec, RecordId::StainlessA4);
}
bool IsAnchorHcr(const TUniversalObject* rec) {
    return BoolOf(rec, RecordId::Hcr);
}
bool IsAnchorGalvanized58(const TUniversalObject* rec) {
    return BoolOf(rec, RecordId::Galvanized58);
}
bool IsAnchorGalvanized68(const TUniversalObject* rec) {
    return BoolOf(rec, RecordId::Galvanized68);
}
bool IsAnchorGalvanized88(const TUniversalObject* rec) {
    return BoolOf(rec, RecordId::Galvanized88);
}
bool IsAnchorGalvanized109(const TUniversalObject* rec) {
    return BoolOf(rec, RecordId::Galvanized109);
}
bool IsRecordActive(const TUniversalObject* rec) {
    return BoolOf(rec, RecordId::Active);
}
bool IsClampedStandoffAllowed(const TUniversalObject* rec) {
    return BoolOf(rec, RecordId::ClampedStandoffAllowed);
}
bool IsExpansionAnchor(const TUniversalObject* rec) {
    return BoolOf(rec, RecordId::ExpansionAnchor);
}
bool IsBondedAnchor(const TUniversalObject* rec) {
    return BoolOf(rec, RecordId::BondedAnchor);
}
bool IsUndercutAnchor(const TUniversalObject* rec) {
    return BoolOf(rec, RecordId::UndercutAnchor);
}
bool IsOtherAnchor(const TUniversalObject* rec) {
    return BoolOf(rec, RecordId::OtherAnchor);
}

// ---- concrete classes ------------------------------------------------------------------------

const TConcreteClassRow ConcreteClasses[ConcreteClassCount] = {
    {"C20/25", 0, 0, 29000, 25.0},
    {"C25/30", RecordId::PulloutPsiC25, RecordId::ConePsiC25, 30500, 30.0},
    {"C30/37", RecordId::PulloutPsiC30, RecordId::ConePsiC30, 32000, 37.0},
    {"C35/45", RecordId::PulloutPsiC35, RecordId::ConePsiC35, 33500, 45.0},
    {"C40/50", RecordId::PulloutPsiC40, RecordId::ConePsiC40, 35000, 50.0},
    {"C45/55", RecordId::PulloutPsiC45, RecordId::ConePsiC45, 36000, 55.0},
    {"C50/60", RecordId::PulloutPsiC50, RecordId::ConePsiC50, 37000, 60.0},
};

int FindConcreteClass(const std::string& name) {
    // An exact, case-sensitive comparison with the table names; the index of the matching row is
    // returned.
    for (int i = 0; i < ConcreteClassCount; ++i)
        if (name == ConcreteClasses[i].Name) return i;
    return -1;
}

double GetPulloutPsiC(const TUniversalObject* rec, TConcreteClass concreteClass) {
    // A class outside the table gives 0.0. So does a row with id 0, such as C20/25, which names no
    // record value.
    if (concreteClass < 0 || concreteClass >= ConcreteClassCount) return 0.0;
    const int32_t id = ConcreteClasses[concreteClass].PulloutPsiId;
    return id ? DoubleOf(rec, id) : 0.0;
}

double GetConePsiC(const TUniversalObject* rec, TConcreteClass concreteClass) {
    if (concreteClass < 0 || concreteClass >= ConcreteClassCount) return 0.0;
    const int32_t id = ConcreteClasses[concreteClass].ConePsiId;
    return id ? DoubleOf(rec, id) : 0.0;
}

// ---- region groups and article rows ----------------------------------------------------------

TUniversalObject* GetRegionGroup(const TUniversalObject* rec, int32_t region) {
    // A region group is the direct child of the record whose key equals the region number.
    return ChildByKey(rec, region);
}
TUniversalObject* GetRegionArticles(const TUniversalObject* rec, int32_t region) {
    // Articles, documents and pictures are keyed children of the region group; a missing group or
    // a missing child gives nullptr.
    return RegionChild(rec, region, RegionArticlesKey);
}
TUniversalObject* GetRegionDocuments(const TUniversalObject* rec, int32_t region) {
    return RegionChild(rec, region, RegionDocumentsKey);
}
TUniversalObject* GetRegionPictures(const TUniversalObject* rec, int32_t region) {
    return RegionChild(rec, region, RegionPicturesKey);
}

std::u16string GetArticleNumber(const TUniversalObject* row) {
    return WideOf(row, ArticleId::Number);
}
std::u16string GetArticleDesignation(const TUniversalObject* row) {
    return WideOf(row, ArticleId::Designation);
}
std::u16string GetArticlePicture(const TUniversalObject* row) {
    return WideOf(row, ArticleId::Picture);
}
int32_t GetArticleLength(const TUniversalObject* row) {
    return LongOf(row, ArticleId::Length);
}
int32_t GetArticleMaxFixtureThickness(const TUniversalObject* row) {
    return LongOf(row, ArticleId::MaxFixtureThickness);
}
int32_t GetArticlePackingUnit(const TUniversalObject* row) {
    return LongOf(row, ArticleId::PackingUnit);
}

void ListDocuments(const TUniversalObject* rec, int32_t region, std::vector<std::u16string>& list) {
    // Each list function appends one file text per child row. DXF and DWG names come from the
    // article rows; documents and pictures come from their own children.
    ListValues(GetRegionDocuments(rec, region), ArticleId::DocumentFile, list);
}
void ListPictures(const TUniversalObject* rec, int32_t region, std::vector<std::u16string>& list) {
    ListValues(GetRegionPictures(rec, region), ArticleId::PictureFile, list);
}
void ListDxfFiles(const TUniversalObject* rec, int32_t region, std::vector<std::u16string>& list) {
    ListValues(GetRegionArticles(rec, region), ArticleId::DxfFile, list);
}
void ListDwgFiles(const TUniversalObject* rec, int32_t region, std::vector<std::u16string>& list) {
    ListValues(GetRegionArticles(rec, region), ArticleId::DwgFile, list);
}

TUniversalObject* FindArticleForFixtureThickness(const TUniversalObject* rec, int32_t tfix) {
    const TUniversalObject* articles = GetRegionArticles(rec, kRegionForArticleChoice);
    const TUniversalList* rows = articles ? articles->ChildList() : nullptr;
    if (!rows) return nullptr;
    for (int32_t i = 0; i < rows->Count(); ++i) {
        TUniversalObject* row = rows->Items(i);
        const int32_t maximum = GetArticleMaxFixtureThickness(row);
        // The first row in list order whose maximum reaches tfix is returned, so row order decides
        // the match. A row holding ArticleNoFixtureLimit matches any thickness. The result is
        // nullptr when there is no article list or no row matches.
        if (maximum >= tfix || maximum == ArticleNoFixtureLimit) return row;
    }
    return nullptr;
}

int32_t GetMaxFixtureThickness(const TUniversalObject* rec, int32_t region) {
    // Unlike the article choice, this reads the region the caller names.
    const TUniversalObject* articles = GetRegionArticles(rec, region);
    const TUniversalList* rows = articles ? articles->ChildList() : nullptr;
    int32_t largest = 0;
    bool any = false;
    for (int32_t i = 0; rows && i < rows->Count(); ++i) {
        const int32_t maximum = GetArticleMaxFixtureThickness(rows->Items(i));
        // The first row seeds the result even when its value is negative, so the answer is the
        // largest row value; with no rows the result is 0.
        if (!any || maximum > largest) largest = maximum;
        any = true;
    }
    return largest;
}

// ---- values written into the project ---------------------------------------------------------

double SelectPulloutResistance(const TBelastung& loads, const TMaterial& material,
                               const TUniversalObject* rec) {
    // Cracked concrete always takes the cracked value. The alternative value is used only when the
    // loads ask for it and it is positive; otherwise the uncracked value is returned.
    if (material.GetCrackedConcrete()) return GetPulloutResistanceCracked(rec);
    if (loads.GetAltPulloutSet() && GetPulloutResistanceAlt(rec) > 0.0) return GetPulloutResistanceAlt(rec);
    return GetPulloutResistanceUncracked(rec);
}

void ApplyConcreteClass(TMaterial& material, const TUniversalObject* rec) {
    const int index = FindConcreteClass(material.GetConcreteClass());
    // A class name that is not in the table leaves the material unchanged.
    if (index < 0) return;
    const auto concreteClass = static_cast<TConcreteClass>(index);
    const TConcreteClassRow& row = ConcreteClasses[index];
    // Psi values below 1.0, including the 0.0 read for a missing value, are raised to 1.0: 0.9
    // becomes 1.0, while 1.12 stays. Rows without ids, such as C20/25, always set 1.0.
    const auto atLeastOne = [](double psi) { return psi < 1.0 ? 1.0 : psi; };
    material.SetPulloutPsiC(row.PulloutPsiId ? atLeastOne(GetPulloutPsiC(rec, concreteClass)) : 1.0);
    material.SetConePsiC(row.ConePsiId ? atLeastOne(GetConePsiC(rec, concreteClass)) : 1.0);
    // Modulus and cube strength come from the table row, not from the record; for example, C30/37
    // sets 32000 and 37.0.
    material.SetConcreteModulus(row.Modulus);
    material.SetCubeStrength(row.CubeStrength);
}

void UpdateLeverArm(TGeometrie& geometry, const TUniversalObject* rec) {
    // The plate thickness is rounded up before the layer thickness is added for the article
    // search, so 10.2 becomes 11.
    const int32_t t = CeilMillimetres(geometry.GetPlateThickness());
    const int32_t layer = geometry.GetLayerThickness();
    const TUniversalObject* row = FindArticleForFixtureThickness(rec, SaturatedSum(t, layer));
    int32_t leverArm = 0;
    // A lever arm is set only when an article fits and either the rounded plate is thinner than
    // that row's LeverArmFixtureThickness or anchor bending is considered. Example: t 11 and layer
    // 5 search for 16, and a fitting row gives 5 + 11 / 2 = 10, since the halving is integer
    // division.
    if (row && (t < LongOf(row, ArticleId::LeverArmFixtureThickness) || geometry.GetConsiderAnchorBending()))
        leverArm = SaturatedSum(layer, t / 2);
    // SetLeverArm is always called, so any earlier lever arm is overwritten, even by 0.
    geometry.SetLeverArm(leverArm);
}
