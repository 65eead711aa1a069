#pragma once
// The one table of the result object's ids (type id 107): the results view generates its
// accessors from it, the design library writes by these names, and the project document zeroes
// the ids listed here before a calculation. Kept free of other headers, so the calculation
// checks can use the ids without the store.

#include <cstdint>
#include <string>

// The eight values of the concrete-edge block of edge N at base id B.
#define QUELVO_ERGEBNIS_EDGE_BLOCK(X, N, B)                                                                  \
    X(Double, Edge##N##VRkc, (B), 0.0)                                                                       \
    X(Double, Edge##N##VRkc0, (B) + 1, 0.0)                                                                  \
    X(Double, Edge##N##AcV, (B) + 2, 0.0)                                                                    \
    X(Double, Edge##N##AcV0, (B) + 3, 0.0)                                                                   \
    X(Double, Edge##N##PsiSV, (B) + 4, 0.0)                                                                  \
    X(Double, Edge##N##PsiHV, (B) + 5, 0.0)                                                                  \
    X(Double, Edge##N##PsiAlphaV, (B) + 6, 0.0)                                                              \
    X(Double, Edge##N##PsiEcV, (B) + 7, 0.0)

#define QUELVO_ERGEBNIS_TABLE(X)                                                                             \
    /* utilisations and summary (%) */                                                                       \
    X(Double, SteelTensionUtilisation, 715, 0.0)                                                             \
    X(Double, PullOutUtilisation, 716, 0.0)                                                                  \
    X(Double, ConeUtilisation, 750, 0.0)                                                                     \
    X(Double, SplittingUtilisation, 804, 0.0)                                                                \
    X(Double, SteelShearUtilisation, 850, 0.0)                                                               \
    X(Double, LeverArmShearUtilisation, 851, 0.0)                                                            \
    X(Double, PryOutUtilisation, 903, 0.0)                                                                   \
    X(Double, EdgeFailureUtilisation, 959, 0.0)                                                              \
    X(Double, InteractionUtilisation, 1050, 0.0)                                                             \
    X(Double, TensionUtilisation, 1051, 0.0)                                                                 \
    X(Double, ShearUtilisation, 1052, 0.0)                                                                   \
    X(Double, MaxUtilisation, 1053, 0.0)                                                                     \
    /* governing forces (N) */                                                                               \
    X(Double, MaxAnchorTension, 1054, 0.0)                                                                   \
    X(Double, GroupTension, 1055, 0.0)                                                                       \
    X(Double, MaxAnchorShear, 1056, 0.0)                                                                     \
    X(Double, PryoutVSd, 1057, 0.0)                                                                          \
    X(Double, Edge1VSd, 960, 0.0)                                                                            \
    X(Double, Edge2VSd, 961, 0.0)                                                                            \
    X(Double, Edge3VSd, 962, 0.0)                                                                            \
    X(Double, Edge4VSd, 963, 0.0)                                                                            \
    /* concrete cone */                                                                                      \
    X(Double, ConeNRkc, 751, 0.0)                                                                            \
    X(Double, ConeNRkc0, 752, 0.0)                                                                           \
    X(Double, ConeAcN0, 753, 0.0)                                                                            \
    X(Double, ConeAcN, 754, 0.0)                                                                             \
    X(Double, ConePsiSN, 755, 0.0)                                                                           \
    X(Double, ConePsiReN, 756, 0.0)                                                                          \
    X(Double, ConePsiEcN, 757, 0.0)                                                                          \
    X(Double, ConePsiUcrN, 758, 0.0)                                                                         \
    /* splitting */                                                                                          \
    X(Double, SplitNRksp, 800, 0.0)                                                                          \
    X(Double, SplitNRkc0, 801, 0.0)                                                                          \
    X(Double, SplitAcN, 802, 0.0)                                                                            \
    X(Double, SplitAcN0, 803, 0.0)                                                                           \
    X(Double, SplitPsiSN, 805, 0.0)                                                                          \
    X(Double, SplitPsiReN, 806, 0.0)                                                                         \
    X(Double, SplitPsiEcN, 807, 0.0)                                                                         \
    X(Double, SplitPsiUcrN, 808, 0.0)                                                                        \
    X(Double, SplitPsiHsp, 809, 0.0)                                                                         \
    /* steel failure under shear with lever arm */                                                           \
    X(Double, LeverArmMRks, 852, 0.0)                                                                        \
    X(Double, LeverArmVRks, 1024, 0.0)                                                                       \
    /* pry-out */                                                                                            \
    X(Double, PryoutVRkcp, 900, 0.0)                                                                         \
    X(Double, PryoutNRkc, 901, 0.0)                                                                          \
    X(Double, PryoutAcN, 902, 0.0)                                                                           \
    X(Double, PryoutAcN0, 904, 0.0)                                                                          \
    X(Double, PryoutPsiSN, 905, 0.0)                                                                         \
    X(Double, PryoutNRkc0, 907, 0.0)                                                                         \
    X(Boolean, PryoutSingleAnchor, 908, false)                                                               \
    /* concrete edge failure, one block per edge c1 to c4 */                                                 \
    QUELVO_ERGEBNIS_EDGE_BLOCK(X, 1, 950)                                                                    \
    QUELVO_ERGEBNIS_EDGE_BLOCK(X, 2, 1000)                                                                   \
    QUELVO_ERGEBNIS_EDGE_BLOCK(X, 3, 1008)                                                                   \
    QUELVO_ERGEBNIS_EDGE_BLOCK(X, 4, 1016)                                                                   \
    X(Double, EdgePsiUcrV, 958, 0.0)                                                                         \
    /* error marks and plate thickness */                                                                    \
    X(WideString, ErrorText, 1101, std::u16string())                                                         \
    X(LongInt, ErrorTextId, 1102, 0)                                                                         \
    X(Double, RequiredPlateThickness, 1200, 0.0)

namespace ResultId {
#define QUELVO_RESULT_ID(Kind, Name, PropId, Absent) inline constexpr int32_t Name = PropId;
QUELVO_ERGEBNIS_TABLE(QUELVO_RESULT_ID)
#undef QUELVO_RESULT_ID

// Points of the tension side in load combination k (0 to 2): the resultant at 703 + 2k (x) and
// 704 + 2k (y), the centroid of the anchors under tension at 709 + 2k and 710 + 2k.
inline constexpr int32_t TensionResultantPoint = 703;
inline constexpr int32_t TensionCentroid = 709;
// Values the object carries that nothing reads: 700 (Double), the pair 701/702, 717 (LongInt).
inline constexpr int32_t Unread700 = 700;
inline constexpr int32_t UnreadPair701 = 701;
inline constexpr int32_t UnreadPair702 = 702;
inline constexpr int32_t UnreadLongInt717 = 717;
// Base ids of the blocks of eight values of the edges c1, c2, c3, c4.
inline constexpr int32_t EdgeBlock[4] = {Edge1VRkc, Edge2VRkc, Edge3VRkc, Edge4VRkc};

// What a verdict is judged by: the utilisation of every check and the governing one. The design
// library writes each of them into every case it calculates; a case goes to the libraries without
// them, so that a verdict is only ever judged by values the run wrote.
inline constexpr int32_t VerdictResults[] = {SteelTensionUtilisation, PullOutUtilisation,
                                             ConeUtilisation,         SplittingUtilisation,
                                             SteelShearUtilisation,   LeverArmShearUtilisation,
                                             PryOutUtilisation,       EdgeFailureUtilisation,
                                             InteractionUtilisation,  MaxUtilisation};

// What the project document zeroes before a calculation: the utilisations of the checks and
// their maximum, 700 to 702 and the tension points of the three combinations. The interaction,
// tension and shear utilisations (1050 to 1052), the intermediate values and the error marks
// stay as they are.
inline constexpr int32_t ZeroedBeforeCalculation[] = {SteelTensionUtilisation,
                                                      PullOutUtilisation,
                                                      ConeUtilisation,
                                                      SplittingUtilisation,
                                                      SteelShearUtilisation,
                                                      LeverArmShearUtilisation,
                                                      PryOutUtilisation,
                                                      EdgeFailureUtilisation,
                                                      MaxUtilisation,
                                                      Unread700,
                                                      UnreadPair701,
                                                      UnreadPair702,
                                                      TensionResultantPoint,
                                                      TensionResultantPoint + 1,
                                                      TensionResultantPoint + 2,
                                                      TensionResultantPoint + 3,
                                                      TensionResultantPoint + 4,
                                                      TensionResultantPoint + 5,
                                                      TensionCentroid,
                                                      TensionCentroid + 1,
                                                      TensionCentroid + 2,
                                                      TensionCentroid + 3,
                                                      TensionCentroid + 4,
                                                      TensionCentroid + 5};
} // namespace ResultId
