/*
 * One X-macro table lists every property id of an anchor catalogue record, with its name, numeric
 * id, source key and value kind, and each user expands it with its own row macro. Here it is
 * expanded only into the RecordId constants; the key and kind columns serve other expansions, such
 * as the sample-catalogue generator and the record accessors. The rows are grouped by meaning
 * rather than sorted by id, so ids jump (Approval, 76, follows SizeText, 3). Missing ids leave
 * gaps, and adding a row means choosing an id not yet in the table. A second, hand-written
 * namespace holds the ids of article rows, document entries and picture entries, which live in a
 * separate id space from the record.
 */
#pragma once
// The one table of the anchor catalogue record's property ids: the record accessors read by
// these names, the sample-catalogue generator writes by them (the source key of each plain
// field is its name in the readable catalogue source) and the design library reads the values
// only it needs by them. Kept free of other headers.

#include <cstdint>

// X(name, id, source key, kind): kind WideText, Real, Integer or Flag; an empty source key marks
// a value the generator writes from one of its special keys (steel, category, approved, psi_*).
#define QUELVO_ANCHOR_RECORD_TABLE(X)                                                                        \
    X(Name, 1, "name", WideText)                                                                             \
    X(Type, 2, "type", WideText)                                                                             \
    X(SizeText, 3, "size", WideText)                                                                         \
    X(Approval, 76, "approval", WideText)                                                                    \
    X(Diameter, 4, "d", Real)                                                                                \
    X(EmbedmentDepth, 8, "h_ef", Real)                                                                       \
    X(DrillDiameter, 9, "d0", Real)                                                                          \
    X(DrillHoleDepth, 10, "h_1", Real)                                                                       \
    X(NominalEmbedment, 53, "h_nom", Real)                                                                   \
    X(InstallationTorque, 11, "T_inst", Integer)                                                             \
    X(RecommendedTorque, 56, "T_recommended", Integer)                                                       \
    X(ClearanceHoleDiameter, 12, "d_f", Integer)                                                             \
    X(MinMemberThickness, 14, "h_min", Integer)                                                              \
    X(MinSpacingCracked, 15, "s_min_cr", Integer)                                                            \
    X(EdgeAtMinSpacingCracked, 16, "c_at_s_min_cr", Integer)                                                 \
    X(MinEdgeDistanceCracked, 17, "c_min_cr", Integer)                                                       \
    X(SpacingAtMinEdgeCracked, 18, "s_at_c_min_cr", Integer)                                                 \
    X(MinSpacingUncracked, 19, "s_min_ucr", Integer)                                                         \
    X(EdgeAtMinSpacingUncracked, 20, "c_at_s_min_ucr", Integer)                                              \
    X(MinEdgeDistanceUncracked, 21, "c_min_ucr", Integer)                                                    \
    X(SpacingAtMinEdgeUncracked, 22, "s_at_c_min_ucr", Integer)                                              \
    X(SteelTensionResistance, 25, "N_Rk_s", Real)                                                            \
    X(SteelTensionPartialFactor, 26, "gamma_Ms", Real)                                                       \
    X(PulloutResistanceCracked, 27, "N_Rk_p_cr", Real)                                                       \
    X(PulloutResistanceUncracked, 28, "N_Rk_p_ucr", Real)                                                    \
    X(PulloutResistanceAlt, 31, "N_Rk_p_alt", Real)                                                          \
    X(PulloutPartialFactor, 34, "gamma_Mp", Real)                                                            \
    X(SplittingSpacing, 29, "s_cr_sp", Real)                                                                 \
    X(SplittingEdgeDistance, 30, "c_cr_sp", Real)                                                            \
    X(SplittingSpacingAlt, 32, "s_cr_sp_alt", Real)                                                          \
    X(SplittingEdgeDistanceAlt, 33, "c_cr_sp_alt", Real)                                                     \
    X(ConeSpacing, 38, "s_cr_N", Real)                                                                       \
    X(ConeEdgeDistance, 39, "c_cr_N", Real)                                                                  \
    X(ConePartialFactor, 40, "gamma_Mc", Real)                                                               \
    X(SteelShearResistance, 41, "V_Rk_s", Real)                                                              \
    X(SteelShearPartialFactor, 42, "gamma_Ms_V", Real)                                                       \
    X(BendingResistance, 43, "M0_Rk_s", Real)                                                                \
    X(LeverArmPartialFactor, 44, "gamma_Ms_M", Real)                                                         \
    X(PryoutFactor, 45, "k_cp", Real)                                                                        \
    X(PryoutPartialFactor, 46, "gamma_Mcp", Real)                                                            \
    X(EffectiveLength, 47, "l_f", Real)                                                                      \
    X(OutsideDiameter, 48, "d_nom", Real)                                                                    \
    X(EdgePartialFactor, 49, "gamma_Mc_V", Real)                                                             \
    X(SplittingPartialFactor, 50, "gamma_Msp", Real)                                                         \
    X(InList, 59, "in_list", Flag)                                                                           \
    X(Active, 64, "active", Flag)                                                                            \
    X(ClampedStandoffAllowed, 69, "clamped_standoff", Flag)                                                  \
    X(ApprovedCracked, 23, "", Flag)                                                                         \
    X(ApprovedUncracked, 24, "", Flag)                                                                       \
    X(StainlessA4, 6, "", Flag)                                                                              \
    X(Hcr, 7, "", Flag)                                                                                      \
    X(Galvanized58, 60, "", Flag)                                                                            \
    X(Galvanized68, 61, "", Flag)                                                                            \
    X(Galvanized88, 62, "", Flag)                                                                            \
    X(Galvanized109, 63, "", Flag)                                                                           \
    X(ExpansionAnchor, 72, "", Flag)                                                                         \
    X(BondedAnchor, 73, "", Flag)                                                                            \
    X(UndercutAnchor, 74, "", Flag)                                                                          \
    X(OtherAnchor, 75, "", Flag)                                                                             \
    X(PulloutPsiC25, 65, "", Real)                                                                           \
    X(PulloutPsiC30, 35, "", Real)                                                                           \
    X(PulloutPsiC35, 66, "", Real)                                                                           \
    X(PulloutPsiC40, 36, "", Real)                                                                           \
    X(PulloutPsiC45, 67, "", Real)                                                                           \
    X(PulloutPsiC50, 37, "", Real)                                                                           \
    X(ConePsiC25, 77, "", Real)                                                                              \
    X(ConePsiC30, 78, "", Real)                                                                              \
    X(ConePsiC35, 79, "", Real)                                                                              \
    X(ConePsiC40, 80, "", Real)                                                                              \
    X(ConePsiC45, 81, "", Real)                                                                              \
    X(ConePsiC50, 82, "", Real)

namespace RecordId {
// Each row becomes one inline constexpr int32_t named after its first column; the source key and
// kind are dropped. Being inline constexpr, the constants may be defined in every unit that
// includes the header without breaking the one-definition rule.
#define QUELVO_RECORD_ID(Name, Id, Key, Kind) inline constexpr int32_t Name = Id;
// The expansion yields, for example, RecordId::EmbedmentDepth == 8 and RecordId::ConePsiC50 == 82.
// Two rows with the same name fail to compile as a redefinition. Two rows with the same id compile
// silently and make two names read one property, so a new row's id must be checked against the
// whole table.
QUELVO_ANCHOR_RECORD_TABLE(QUELVO_RECORD_ID)
#undef QUELVO_RECORD_ID
} // namespace RecordId

// Ids of an article row (children of the region's articles group), of a document and of a
// picture entry.
namespace ArticleId {
// These ids are separate from RecordId: Number shares the value 1 with RecordId::Name, and only
// the object being read tells the two apart.
inline constexpr int32_t Number = 1;
// Id 2 is not used in this namespace, so article ids run 1 and 3 through 10.
inline constexpr int32_t Length = 3;
inline constexpr int32_t MaxFixtureThickness = 4;
inline constexpr int32_t PackingUnit = 5;
inline constexpr int32_t LeverArmFixtureThickness = 6; // a lever arm applies below this thickness
// Picture (7) is a property of the article row itself, unlike PictureFile (52), which is read from
// a picture entry.
inline constexpr int32_t Picture = 7;
inline constexpr int32_t Designation = 8;
// DxfFile and DwgFile are separate ids, so one article row can hold both drawing files at once.
inline constexpr int32_t DxfFile = 9;
inline constexpr int32_t DwgFile = 10;
// Document and picture entries use 51 and 52, which lie outside the article row's range of 1 to
// 10. A maintainer adding article ids should keep them clear of these two values.
inline constexpr int32_t DocumentFile = 51; // of a document entry
inline constexpr int32_t PictureFile = 52;  // of a picture entry
} // namespace ArticleId
