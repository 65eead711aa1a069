#pragma once
// The results view (type id 107): utilisations in percent, the intermediate values of each
// design check, the governing forces, the error marks of a case and the required plate
// thickness. Forces on the plate and concrete-edge resistances in N, tension-side concrete
// resistances in kN, areas in cm², the bending resistance in Nm.
//
// Every value is one row of the table below; the getter, the setter and the id constant of
// each row are generated from it.

#include <cstdint>
#include <string>

#include "CADGeometry.h"
#include "DatenformatBase.h"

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

class TErgebnis : public TProjectView {
public:
    explicit TErgebnis(TUniversalList* list) : TProjectView(list, DatenIdErgebnis, "Ergebnis") {}
    // Writes the reset values: 0 for every utilisation, intermediate value and point of the
    // reset table, 1.0 for 803, LongInt 0 for 717 and 1102, an empty error text.
    bool Reset();

    QUELVO_ERGEBNIS_TABLE(QUELVO_VIEW_ACCESSOR)

    // Points of the tension side in load combination k (0 to 2): the resultant of the anchors'
    // tension at 703 + 2k / 704 + 2k, the centroid of the anchors under tension at 709 + 2k /
    // 710 + 2k. Another k stores nothing; the getters then answer false and (0, 0).
    static constexpr int32_t IdTensionResultantPoint = 703;
    static constexpr int32_t IdTensionCentroid = 709;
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
