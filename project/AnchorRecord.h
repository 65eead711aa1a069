#pragma once
// Accessors of an anchor catalogue record: one data object per anchor type with short
// properties by id, and per region a child (key = region key) holding the article rows
// (key 3), documents (key 6) and pictures (key 7). Lengths in mm, resistances in kN, the
// bending resistance in Nm. A missing record, property or row reads as 0, false or empty.

#include <cstdint>
#include <string>
#include <vector>

#include "project/AnchorRecordIds.h"
#include "project/Datenformat.h"

// ---- record values ----------------------------------------------------------------------
std::u16string GetAnchorName(const TUniversalObject* rec);     // 1
std::u16string GetAnchorType(const TUniversalObject* rec);     // 2
std::u16string GetAnchorSizeText(const TUniversalObject* rec); // 3
std::u16string GetAnchorApproval(const TUniversalObject* rec); // 76

double GetAnchorDiameter(const TUniversalObject* rec);               // 4
double GetAnchorEmbedmentDepth(const TUniversalObject* rec);         // 8
double GetAnchorDrillDiameter(const TUniversalObject* rec);          // 9
double GetAnchorDrillHoleDepth(const TUniversalObject* rec);         // 10
double GetAnchorNominalEmbedment(const TUniversalObject* rec);       // 53
int32_t GetAnchorInstallationTorque(const TUniversalObject* rec);    // 11
int32_t GetAnchorRecommendedTorque(const TUniversalObject* rec);     // 56
int32_t GetAnchorClearanceHoleDiameter(const TUniversalObject* rec); // 12
int32_t GetAnchorMinMemberThickness(const TUniversalObject* rec);    // 14

int32_t GetMinSpacingCracked(const TUniversalObject* rec);         // 15
int32_t GetEdgeAtMinSpacingCracked(const TUniversalObject* rec);   // 16
int32_t GetMinEdgeDistanceCracked(const TUniversalObject* rec);    // 17, when 0 then 16
int32_t GetSpacingAtMinEdgeCracked(const TUniversalObject* rec);   // 18, when 0 then 15
int32_t GetMinSpacingUncracked(const TUniversalObject* rec);       // 19
int32_t GetEdgeAtMinSpacingUncracked(const TUniversalObject* rec); // 20
int32_t GetMinEdgeDistanceUncracked(const TUniversalObject* rec);  // 21, when 0 then 20
int32_t GetSpacingAtMinEdgeUncracked(const TUniversalObject* rec); // 22, when 0 then 19

bool IsApprovedCracked(const TUniversalObject* rec);   // 23
bool IsApprovedUncracked(const TUniversalObject* rec); // 24

double GetSteelTensionResistance(const TUniversalObject* rec);         // 25
double GetSteelTensionPartialFactor(const TUniversalObject* rec);      // 26
double GetPulloutResistanceCracked(const TUniversalObject* rec);       // 27
double GetPulloutResistanceUncracked(const TUniversalObject* rec);     // 28
double GetPulloutResistanceAlt(const TUniversalObject* rec);           // 31
double GetPulloutPartialFactor(const TUniversalObject* rec);           // 34
double GetAnchorSplittingEdgeDistance(const TUniversalObject* rec);    // 30
double GetAnchorSplittingEdgeDistanceAlt(const TUniversalObject* rec); // 33
double GetAnchorConePartialFactor(const TUniversalObject* rec);        // 40
double GetAnchorSteelShearResistance(const TUniversalObject* rec);     // 41
double GetAnchorSteelShearPartialFactor(const TUniversalObject* rec);  // 42
double GetAnchorBendingResistance(const TUniversalObject* rec);        // 43
double GetAnchorLeverArmPartialFactor(const TUniversalObject* rec);    // 44
double GetAnchorPryoutFactor(const TUniversalObject* rec);             // 45
double GetAnchorPryoutPartialFactor(const TUniversalObject* rec);      // 46
double GetAnchorEdgePartialFactor(const TUniversalObject* rec);        // 49
double GetAnchorSplittingPartialFactor(const TUniversalObject* rec);   // 50

bool IsAnchorStainlessA4(const TUniversalObject* rec);      // 6
bool IsAnchorHcr(const TUniversalObject* rec);              // 7
bool IsAnchorGalvanized58(const TUniversalObject* rec);     // 60
bool IsAnchorGalvanized68(const TUniversalObject* rec);     // 61
bool IsAnchorGalvanized88(const TUniversalObject* rec);     // 62
bool IsAnchorGalvanized109(const TUniversalObject* rec);    // 63
bool IsRecordActive(const TUniversalObject* rec);           // 64
bool IsClampedStandoffAllowed(const TUniversalObject* rec); // 69
bool IsExpansionAnchor(const TUniversalObject* rec);        // 72
bool IsBondedAnchor(const TUniversalObject* rec);           // 73
bool IsUndercutAnchor(const TUniversalObject* rec);         // 74
bool IsOtherAnchor(const TUniversalObject* rec);            // 75

// ---- concrete classes ---------------------------------------------------------------------
// The concrete classes in ascending order; the record carries psi_c for all but C20/25.
enum TConcreteClass : int { ccC20_25 = 0, ccC25_30, ccC30_37, ccC35_45, ccC40_50, ccC45_55, ccC50_60 };
constexpr int ConcreteClassCount = 7;

struct TConcreteClassRow {
    const char* Name;     // designation, as stored in material id 206
    int32_t PulloutPsiId; // record id of psi_c for pull-out (0: none, psi_c = 1)
    int32_t ConePsiId;    // record id of psi_c for cone and pry-out (0: none)
    int32_t Modulus;      // modulus of elasticity, N/mm²
    double CubeStrength;  // f_ck,cube, N/mm²
};
extern const TConcreteClassRow ConcreteClasses[ConcreteClassCount];

// The class of an exactly (case-sensitively) matching designation; -1 for any other text.
int FindConcreteClass(const std::string& name);

// psi_c of the record for a class (the raw stored value; 0 when missing, and for C20/25).
double GetPulloutPsiC(const TUniversalObject* rec, TConcreteClass concreteClass);
double GetConePsiC(const TUniversalObject* rec, TConcreteClass concreteClass);

// ---- region groups and article rows -------------------------------------------------------
enum : int32_t { RegionArticlesKey = 3, RegionDocumentsKey = 6, RegionPicturesKey = 7 };
// Maximum fixture thickness (row id 4) that stands for no limit; printed as " - ".
constexpr int32_t ArticleNoFixtureLimit = 1000;

TUniversalObject* GetRegionGroup(const TUniversalObject* rec, int32_t region);
TUniversalObject* GetRegionArticles(const TUniversalObject* rec, int32_t region);
TUniversalObject* GetRegionDocuments(const TUniversalObject* rec, int32_t region);
TUniversalObject* GetRegionPictures(const TUniversalObject* rec, int32_t region);

std::u16string GetArticleNumber(const TUniversalObject* row);       // 1
std::u16string GetArticleDesignation(const TUniversalObject* row);  // 8
std::u16string GetArticlePicture(const TUniversalObject* row);      // 7
int32_t GetArticleLength(const TUniversalObject* row);              // 3
int32_t GetArticleMaxFixtureThickness(const TUniversalObject* row); // 4
int32_t GetArticlePackingUnit(const TUniversalObject* row);         // 5

// Append every non-empty file name of the region's documents (51), pictures (52) and article
// rows (9 DXF, 10 DWG), in child order.
void ListDocuments(const TUniversalObject* rec, int32_t region, std::vector<std::u16string>& list);
void ListPictures(const TUniversalObject* rec, int32_t region, std::vector<std::u16string>& list);
void ListDxfFiles(const TUniversalObject* rec, int32_t region, std::vector<std::u16string>& list);
void ListDwgFiles(const TUniversalObject* rec, int32_t region, std::vector<std::u16string>& list);

// The first article row of region group 1 whose maximum fixture thickness is at least tfix;
// a row with the maximum 1000 (no limit) fits every thickness. nullptr when none fits.
TUniversalObject* FindArticleForFixtureThickness(const TUniversalObject* rec, int32_t tfix);
// The largest maximum fixture thickness among the article rows of a region; 0 when none.
int32_t GetMaxFixtureThickness(const TUniversalObject* rec, int32_t region);

// ---- values written into the project ---------------------------------------------------------
// The characteristic pull-out resistance that applies: cracked concrete 27; else 31 when the
// alternative value set is switched on (load id 40) and 31 is above 0; else 28.
double SelectPulloutResistance(const TBelastung& loads, const TMaterial& material,
                               const TUniversalObject* rec);
// Writes psi_c pull-out (207), psi_c cone (213), the modulus (200) and f_ck,cube (203) of the
// material's concrete class; psi values below 1 are written as 1. Another class: nothing.
void ApplyConcreteClass(TMaterial& material, const TUniversalObject* rec);
// Sets the lever arm (172): with T the plate thickness rounded up and L the layer thickness,
// L + T div 2 when an article fits T + L and T is below its id 6 or anchor bending is to be
// considered; else 0.
void UpdateLeverArm(TGeometrie& geometry, const TUniversalObject* rec);
