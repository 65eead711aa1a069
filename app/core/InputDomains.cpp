#include "app/core/InputDomains.h"

#include "project/Datenformat.h"
#include "project/ParamIds.h"
#include "project/TextIds.h"

#include <cmath>

namespace {

using G = TGeometrie;
using L = TBelastung;
using M = TMaterial;
using P = TAnschlussprofil;
using D = TProjektParameter;
using K = TStoredKind;
using R = TStoredRead;

constexpr int32_t kGeometry = DatenIdGeometrie;
constexpr int32_t kLoads = DatenIdBelastung;
constexpr int32_t kMaterial = DatenIdMaterial;
constexpr int32_t kProfile = DatenIdAnschlussprofil;
constexpr int32_t kProjectData = DatenIdProjektParameter;

// The ranges of the editors.
constexpr TStoredDomain kLength{0, 2000}; // edge distances, plate widths, spacings, member
// The plate width z: a width of its own for the rectangle and the ellipse, else the one the
// shape derives from width y (the shape commands and the rule of width y write it).
constexpr TStoredDomain kPlateWidthZ{0, 2000, false, TStoredSet::ShapeWidthZ};
// The plate margins: the drawing's editor sets them from 0 up to their cap (at most the plate
// width), and the chain rules recompute one as the plate width less the spacings and the other
// margin, each within its own domain: down to 0 - 2 x 2000 - 2000 (the plausibility rules
// mark a negative margin as an anchor outside the plate).
constexpr TStoredDomain kMargin{-3 * 2000, 2000};
// The intermediate layer: whole millimetres up to the lengths' bound, so that the fixture
// thickness (plate plus layer) stays far within the range of the sums made of it.
constexpr TStoredDomain kLayer{0, 2000};
// A profile's dimensions: what a catalogue row or the custom fields give, on a plate of at
// most 2000 mm; length and width above 0.
constexpr TStoredDomain kProfileSide{0, 2000, true};
constexpr TStoredDomain kProfileThickness{0, 2000};
constexpr TStoredDomain kPlateThickness{4, 500};    // stored as a decimal number, shown rounded up
constexpr TStoredDomain kEccentricity{-1000, 1000}; // either side of the plate's centre
constexpr TStoredDomain kEdgeBits{0, 15};           // left, right, top, bottom; bits 4 to 7 unused
constexpr TStoredDomain kRestraint{1.0, 2.0, false, TStoredSet::Any,
                                   0,   0.1};     // the track bar: free to turn ... restrained, in tenths
constexpr TStoredDomain kEdgeReinforcement{1, 3}; // none, straight, with closely spaced stirrups
constexpr TStoredDomain kProfileType{0, P::LastProfileFamily}; // none, or a family of the dialog
constexpr TStoredDomain kLoad{};                               // any finite number
// The partial factors and the steel's modulus: no input sets them.
constexpr TStoredDomain kGammaG{-kNoLimit, kNoLimit, false, TStoredSet::Only, 1.35};
constexpr TStoredDomain kGammaQ{-kNoLimit, kNoLimit, false, TStoredSet::Only, 1.5};
constexpr TStoredDomain kSteelModulus{-kNoLimit, kNoLimit, false, TStoredSet::Only, 210000};
constexpr TStoredDomain kConcreteClass{-kNoLimit, kNoLimit, false, TStoredSet::ConcreteClass};
constexpr TStoredDomain kPlateSteel{-kNoLimit, kNoLimit, false, TStoredSet::PlateSteel};
constexpr TStoredDomain kLayoutCode{-kNoLimit, kNoLimit, false, TStoredSet::LayoutCode};
constexpr TStoredDomain kSlottedHoles{-kNoLimit, kNoLimit, false, TStoredSet::SlottedHoleMask};

TStoredInput Row(int32_t object, int32_t property, TStoredKind kind, int32_t node, TStoredRead read,
                 TStoredDomain domain = {}) {
    TStoredInput row{object, property, kind, node};
    row.Read = read;
    row.Domain = domain;
    return row;
}

TStoredInput DialogRow(int32_t object, int32_t property, TStoredKind kind, int32_t node, int32_t caption,
                       int32_t field1, int32_t field2, TStoredRead read, TStoredDomain domain = {}) {
    TStoredInput row = Row(object, property, kind, node, read, domain);
    row.DialogCaption = caption;
    row.FieldLabel[0] = field1;
    row.FieldLabel[1] = field2;
    return row;
}

std::vector<TStoredInput> MakeTable() {
    std::vector<TStoredInput> rows = {
        // concrete member and plate steel
        Row(kMaterial, M::IdConcreteClass, K::Text, ParamId::ConcreteClass, R::Always, kConcreteClass),
        Row(kMaterial, M::IdCrackedConcrete, K::Boolean, ParamId::ConcreteCondition, R::Always),
        Row(kMaterial, M::IdEdgeReinforcement, K::Byte, ParamId::EdgeReinforcement, R::Always,
            kEdgeReinforcement),
        Row(kMaterial, M::IdDenseReinforcement, K::Boolean, ParamId::SurfaceReinforcement, R::Always),
        Row(kMaterial, M::IdCrackWidthLimited, K::Boolean, ParamId::CrackWidthLimitation, R::Always),
        Row(kMaterial, M::IdPlateMaterial, K::Byte, ParamId::PlateSteel, R::Always, kPlateSteel),
        // The anchors' stiffness in the anchor-force library.
        Row(kMaterial, M::IdSteelModulus, K::LongInt, ParamId::Anchors, R::Always, kSteelModulus),
        // geometry: edges, plate, profile position, member, layout
        Row(kGeometry, G::IdEdgeFlags, K::Byte, ParamId::EdgeDistances, R::Always, kEdgeBits),
        Row(kGeometry, G::IdEdgeDistanceLeft, K::LongInt, ParamId::EdgeDistanceLeft, R::WhileEdgeLeft,
            kLength),
        Row(kGeometry, G::IdEdgeDistanceRight, K::LongInt, ParamId::EdgeDistanceRight, R::WhileEdgeRight,
            kLength),
        Row(kGeometry, G::IdEdgeDistanceBottom, K::LongInt, ParamId::EdgeDistanceBottom, R::WhileEdgeBottom,
            kLength),
        Row(kGeometry, G::IdEdgeDistanceTop, K::LongInt, ParamId::EdgeDistanceTop, R::WhileEdgeTop, kLength),
        Row(kGeometry, G::IdPlateWidthY, K::LongInt, ParamId::PlateWidthY, R::Always, kLength),
        // Read by the calculation for every shape, also where its input is hidden.
        Row(kGeometry, G::IdPlateWidthZ, K::LongInt, ParamId::PlateWidthZ, R::Always, kPlateWidthZ),
        Row(kGeometry, G::IdPlateThickness, K::Double, ParamId::PlateThickness, R::Always, kPlateThickness),
        Row(kGeometry, G::IdProfileEccentricityY, K::LongInt, ParamId::EccentricityY, R::Always,
            kEccentricity),
        Row(kGeometry, G::IdProfileEccentricityZ, K::LongInt, ParamId::EccentricityZ, R::Always,
            kEccentricity),
        Row(kGeometry, G::IdMemberThickness, K::LongInt, ParamId::MemberThickness, R::Always, kLength),
        Row(kGeometry, G::IdAnchorSpacingY1, K::LongInt, ParamId::SpacingSy1, R::WhileSpacingY1, kLength),
        Row(kGeometry, G::IdAnchorSpacingY2, K::LongInt, ParamId::SpacingSy2, R::WhileSpacingY2, kLength),
        Row(kGeometry, G::IdAnchorSpacingZ1, K::LongInt, ParamId::SpacingSz1, R::WhileSpacingZ1, kLength),
        Row(kGeometry, G::IdAnchorSpacingZ2, K::LongInt, ParamId::SpacingSz2, R::WhileSpacingZ2, kLength),
        // The margins place the anchors; the drawing's editor keeps them within the chain.
        Row(kGeometry, G::IdPlateMarginY1, K::LongInt, ParamId::PlateMarginSyr1, R::Always, kMargin),
        Row(kGeometry, G::IdPlateMarginY2, K::LongInt, ParamId::PlateMarginSyr2, R::Always, kMargin),
        Row(kGeometry, G::IdPlateMarginZ1, K::LongInt, ParamId::PlateMarginSzr1, R::Always, kMargin),
        Row(kGeometry, G::IdPlateMarginZ2, K::LongInt, ParamId::PlateMarginSzr2, R::Always, kMargin),
        Row(kGeometry, G::IdPlateType, K::Byte, ParamId::AnchorArrangement, R::Always, kLayoutCode),
        Row(kGeometry, G::IdSlottedHoleMask, K::LongInt, ParamId::AnchorArrangement, R::Always,
            kSlottedHoles),
        Row(kGeometry, G::IdClearanceHoleOk, K::Boolean, ParamId::ClearanceHolesMet, R::Never),
        // loads: the partial factors, the input mode, the design or characteristic values
        Row(kLoads, L::IdPermanentSafetyFactor, K::Double, ParamId::ExternalLoads, R::Always, kGammaG),
        Row(kLoads, L::IdVariableSafetyFactor, K::Double, ParamId::ExternalLoads, R::Always, kGammaQ),
        // A loads object without the switch (an older file) has design input.
        Row(kLoads, L::IdDesignValuesEntered, K::Boolean, ParamId::DesignValuesEntered, R::Always),
    };
    for (uint8_t c = lcN; c <= lcMz; ++c) {
        const auto component = static_cast<TLoadComponent>(c);
        rows.push_back(
            Row(kLoads, L::DesignId(component), K::Double, ParamId::DesignN + c, R::WithDesignInput, kLoad));
    }
    for (uint8_t c = lcN; c <= lcMz; ++c) {
        const auto component = static_cast<TLoadComponent>(c);
        rows.push_back(Row(kLoads, L::PermanentId(component), K::Double, ParamId::PermanentN + c,
                           R::WithCharacteristicInput, kLoad));
        rows.push_back(Row(kLoads, L::VariableId(component), K::Double, ParamId::VariableN + c,
                           R::WithCharacteristicInput, kLoad));
    }
    const std::vector<TStoredInput> rest = {
        // the connection profile and its dialog
        Row(kProfile, P::IdProfileType, K::Byte, ParamId::ProfileType, R::Always, kProfileType),
        Row(kProfile, P::IdProfileDesignation, K::WideString, ParamId::ProfileType, R::Never),
        DialogRow(kProfile, P::IdLength, K::Double, ParamId::ProfileType, TextId::ConnectedProfile,
                  TextId::Length, 0, R::WithProfileNotPipe, kProfileSide),
        DialogRow(kProfile, P::IdWidth, K::Double, ParamId::ProfileType, TextId::ConnectedProfile,
                  TextId::Width, 0, R::WithProfile, kProfileSide),
        DialogRow(kProfile, P::IdThickness, K::Double, ParamId::ProfileType, TextId::ConnectedProfile,
                  TextId::Thickness, 0, R::WithProfile, kProfileThickness),
        DialogRow(kProfile, P::IdNotRotated, K::Boolean, ParamId::ProfileType, TextId::ConnectedProfile,
                  TextId::SectionRotated, 0, R::WithProfileNotPipe),
        DialogRow(kProfile, P::IdCustomProfile, K::Boolean, ParamId::ProfileType, TextId::ConnectedProfile,
                  TextId::CustomProfile, 0, R::Never),
        // the anchor bending dialog
        Row(kGeometry, G::IdConsiderAnchorBending, K::Boolean, ParamId::AnchorBending, R::Always),
        DialogRow(kGeometry, G::IdRestraintFactor, K::Double, ParamId::AnchorBending,
                  TextId::ConsiderAnchorBending, TextId::GradeOfRestraint, 0, R::Always, kRestraint),
        DialogRow(kGeometry, G::IdClamped, K::Boolean, ParamId::AnchorBending, TextId::ConsiderAnchorBending,
                  TextId::Clamping, 0, R::Always),
        // A new geometry object has no layer (the dialog writes it first): none.
        DialogRow(kGeometry, G::IdLayerThickness, K::LongInt, ParamId::AnchorBending,
                  TextId::ConsiderAnchorBending, TextId::Thickness, TextId::IntermediateLayer, R::Always,
                  kLayer),
        // Shown and set outside the input trees, read by neither: only the note names them.
        // the anchor list's filters
        DialogRow(kProjectData, D::IdShowGalvanizedAnchors, K::Boolean, 0, 0,
                  TextId::ShowHideGalvanizedAnchors, 0, R::Never),
        DialogRow(kProjectData, D::IdShowStainlessAnchors, K::Boolean, 0, 0,
                  TextId::ShowHideStainlessSteelAnchors, 0, R::Never),
        DialogRow(kProjectData, D::IdShowHcrAnchors, K::Boolean, 0, 0, TextId::ShowHideHCRAnchors, 0,
                  R::Never),
        DialogRow(kProjectData, D::IdShowAllCategories, K::Boolean, 0,
                  TextId::ShowHideSpecificAnchorCategories, TextId::All, 0, R::Never),
        DialogRow(kProjectData, D::IdShowExpansionAnchors, K::Boolean, 0,
                  TextId::ShowHideSpecificAnchorCategories, TextId::ExpansionAnchors, 0, R::Never),
        DialogRow(kProjectData, D::IdShowBondedAnchors, K::Boolean, 0,
                  TextId::ShowHideSpecificAnchorCategories, TextId::ChemicalAnchors, 0, R::Never),
        DialogRow(kProjectData, D::IdShowUndercutAnchors, K::Boolean, 0,
                  TextId::ShowHideSpecificAnchorCategories, TextId::UndercutAnchors, 0, R::Never),
        DialogRow(kProjectData, D::IdShowOtherAnchors, K::Boolean, 0,
                  TextId::ShowHideSpecificAnchorCategories, TextId::Other, 0, R::Never),
        DialogRow(kProjectData, D::IdDiameterStream, K::Stream, 0, 0, TextId::ShowHideSpecificAnchorDiameters,
                  0, R::Never),
        // the graphic page's check boxes
        DialogRow(kProjectData, D::IdSymmetricLayout, K::Boolean, 0, TextId::GraphicInput,
                  TextId::SymmetricalAnchorArrangement, 0, R::Never),
        DialogRow(kProjectData, D::IdShowLoads, K::Boolean, 0, TextId::GraphicInput, TextId::ShowLoads, 0,
                  R::Never),
        DialogRow(kProjectData, D::IdShowDimensions, K::Boolean, 0, TextId::GraphicInput,
                  TextId::ShowDimensions, 0, R::Never),
        // the print options
        DialogRow(kProjectData, D::IdReportDateMode, K::LongInt, 0, TextId::PrintOptions, TextId::Date, 0,
                  R::Never),
        DialogRow(kProjectData, D::IdPrintProjectData, K::Boolean, 0, TextId::PrintOptions,
                  TextId::PrintProjectData, 0, R::Never),
        DialogRow(kProjectData, D::IdReportStartPage, K::LongInt, 0, TextId::PrintOptions,
                  TextId::StartPrintWithPageNumber, 0, R::Never),
    };
    rows.insert(rows.end(), rest.begin(), rest.end());
    // A value a file may lack reads as its absent value (held as another kind, the file's value is
    // kept and marked).
    for (TStoredInput& row : rows) row.AbsentAllowed = IsOptionalProjectValue(row.Object, row.Property);
    return rows;
}

} // namespace

const std::vector<TStoredInput>& StoredInputTable() {
    static const std::vector<TStoredInput> table = MakeTable();
    return table;
}

const TStoredInput* FindStoredInput(int32_t propertyId) {
    for (const TStoredInput& row : StoredInputTable())
        if (row.Property == propertyId) return &row;
    return nullptr;
}

const TStoredInput* StoredInputOfEditor(int32_t node) {
    for (const TStoredInput& row : StoredInputTable())
        if (node != 0 && row.Node == node && row.DialogCaption == 0) return &row;
    return nullptr;
}

TEditorLimits EditorLimits(const TStoredDomain& domain, bool wholeNumbers) {
    TEditorLimits limits;
    limits.CheckMin = std::isfinite(domain.Min);
    limits.CheckMax = std::isfinite(domain.Max);
    if (limits.CheckMin)
        limits.Min = domain.MinExclusive && wholeNumbers ? std::floor(domain.Min) + 1 : domain.Min;
    if (limits.CheckMax) limits.Max = domain.Max;
    return limits;
}

TEditorLimits EditorLimitsOf(int32_t propertyId, bool wholeNumbers) {
    const TStoredInput* row = FindStoredInput(propertyId);
    return row ? EditorLimits(row->Domain, wholeNumbers) : TEditorLimits{};
}

int32_t TrackBarPositions(const TStoredDomain& domain) {
    if (domain.Step <= 0 || !std::isfinite(domain.Min) || !std::isfinite(domain.Max)) return 0;
    return static_cast<int32_t>(std::nearbyint((domain.Max - domain.Min) / domain.Step));
}
