#include "app/core/IgnoredValues.h"

#include "app/core/QuickEditorRules.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"

#include <algorithm>
#include <string>

namespace {

using G = TGeometrie;
using L = TBelastung;
using M = TMaterial;
using P = TAnschlussprofil;
using D = TProjektParameter;

// A project property with the input that shows it. A value of an input dialog names the node
// that opens the dialog and, for the note, the dialog's caption and the label of its field (one
// or two texts, joined by a blank). A value set outside the input trees and dialogs (a filter of
// the anchor list, a check box of the graphic page, a print option) names no node; the note
// names it by its control's hint, or by its page or dialog and its label.
struct TPropertyInput {
    int32_t Property;
    int32_t Node;
    int32_t DialogCaption = 0;
    int32_t FieldLabel[2] = {0, 0};
};

// The project properties the user sets through the input trees, the drawing's quick editor, the
// input dialogs, the anchor list's filters, the graphic page's check boxes and the print options.
// Values the calculation recomputes (the lever arm, the concrete class's strength, modulus and psi
// factors) and values no input sets are not listed.
const TPropertyInput kPropertyInputs[] = {
    // geometry
    {G::IdProfileEccentricityY, ParamId::EccentricityY},
    {G::IdProfileEccentricityZ, ParamId::EccentricityZ},
    {G::IdPlateType, ParamId::AnchorArrangement},
    {G::IdSlottedHoleMask, ParamId::AnchorArrangement},
    {G::IdPlateWidthY, ParamId::PlateWidthY},
    {G::IdPlateWidthZ, ParamId::PlateWidthZ},
    {G::IdAnchorSpacingY1, ParamId::SpacingSy1},
    {G::IdAnchorSpacingZ1, ParamId::SpacingSz1},
    {G::IdAnchorSpacingY2, ParamId::SpacingSy2},
    {G::IdAnchorSpacingZ2, ParamId::SpacingSz2},
    {G::IdPlateMarginY1, ParamId::PlateMarginSyr1},
    {G::IdPlateMarginY2, ParamId::PlateMarginSyr2},
    {G::IdPlateMarginZ1, ParamId::PlateMarginSzr1},
    {G::IdPlateMarginZ2, ParamId::PlateMarginSzr2},
    {G::IdPlateThickness, ParamId::PlateThickness},
    {G::IdEdgeDistanceLeft, ParamId::EdgeDistanceLeft},
    {G::IdEdgeDistanceRight, ParamId::EdgeDistanceRight},
    {G::IdEdgeDistanceBottom, ParamId::EdgeDistanceBottom},
    {G::IdEdgeDistanceTop, ParamId::EdgeDistanceTop},
    {G::IdMemberThickness, ParamId::MemberThickness},
    {G::IdEdgeFlags, ParamId::EdgeDistances},
    {G::IdClearanceHoleOk, ParamId::ClearanceHolesMet},
    {G::IdConsiderAnchorBending, ParamId::AnchorBending},
    {G::IdRestraintFactor, ParamId::AnchorBending, TextId::ConsiderAnchorBending, {TextId::GradeOfRestraint}},
    {G::IdClamped, ParamId::AnchorBending, TextId::ConsiderAnchorBending, {TextId::Clamping}},
    {G::IdLayerThickness,
     ParamId::AnchorBending,
     TextId::ConsiderAnchorBending,
     {TextId::Thickness, TextId::IntermediateLayer}},
    // loads: permanent and variable values, partial factors, design values, the input mode
    {L::IdPermanentN, ParamId::PermanentN},
    {L::IdVariableN, ParamId::VariableN},
    {L::IdPermanentVy, ParamId::PermanentVy},
    {L::IdVariableVy, ParamId::VariableVy},
    {L::IdPermanentVz, ParamId::PermanentVz},
    {L::IdVariableVz, ParamId::VariableVz},
    {L::IdPermanentMx, ParamId::PermanentMx},
    {L::IdVariableMx, ParamId::VariableMx},
    {L::IdPermanentMy, ParamId::PermanentMy},
    {L::IdVariableMy, ParamId::VariableMy},
    {L::IdPermanentMz, ParamId::PermanentMz},
    {L::IdVariableMz, ParamId::VariableMz},
    {L::IdPermanentSafetyFactor, ParamId::ExternalLoads},
    {L::IdVariableSafetyFactor, ParamId::ExternalLoads},
    {L::IdDesignN, ParamId::DesignN},
    {L::IdDesignVy, ParamId::DesignVy},
    {L::IdDesignVz, ParamId::DesignVz},
    {L::IdDesignMx, ParamId::DesignMx},
    {L::IdDesignMy, ParamId::DesignMy},
    {L::IdDesignMz, ParamId::DesignMz},
    {L::IdDesignValuesEntered, ParamId::DesignValuesEntered},
    // material
    {M::IdCrackedConcrete, ParamId::ConcreteCondition},
    {M::IdDenseReinforcement, ParamId::SurfaceReinforcement},
    {M::IdConcreteClass, ParamId::ConcreteClass},
    {M::IdPlateMaterial, ParamId::PlateSteel},
    {M::IdEdgeReinforcement, ParamId::EdgeReinforcement},
    {M::IdCrackWidthLimited, ParamId::CrackWidthLimitation},
    // connection profile
    {P::IdProfileType, ParamId::ProfileType},
    {P::IdProfileDesignation, ParamId::ProfileType},
    {P::IdLength, ParamId::ProfileType, TextId::ConnectedProfile, {TextId::Length}},
    {P::IdWidth, ParamId::ProfileType, TextId::ConnectedProfile, {TextId::Width}},
    {P::IdThickness, ParamId::ProfileType, TextId::ConnectedProfile, {TextId::Thickness}},
    {P::IdNotRotated, ParamId::ProfileType, TextId::ConnectedProfile, {TextId::SectionRotated}},
    {P::IdCustomProfile, ParamId::ProfileType, TextId::ConnectedProfile, {TextId::CustomProfile}},
    // the anchor list's filters
    {D::IdShowGalvanizedAnchors, 0, 0, {TextId::ShowHideGalvanizedAnchors}},
    {D::IdShowStainlessAnchors, 0, 0, {TextId::ShowHideStainlessSteelAnchors}},
    {D::IdShowHcrAnchors, 0, 0, {TextId::ShowHideHCRAnchors}},
    {D::IdShowAllCategories, 0, TextId::ShowHideSpecificAnchorCategories, {TextId::All}},
    {D::IdShowExpansionAnchors, 0, TextId::ShowHideSpecificAnchorCategories, {TextId::ExpansionAnchors}},
    {D::IdShowBondedAnchors, 0, TextId::ShowHideSpecificAnchorCategories, {TextId::ChemicalAnchors}},
    {D::IdShowUndercutAnchors, 0, TextId::ShowHideSpecificAnchorCategories, {TextId::UndercutAnchors}},
    {D::IdShowOtherAnchors, 0, TextId::ShowHideSpecificAnchorCategories, {TextId::Other}},
    {D::IdDiameterStream, 0, 0, {TextId::ShowHideSpecificAnchorDiameters}},
    // the graphic page's check boxes
    {D::IdSymmetricLayout, 0, TextId::GraphicInput, {TextId::SymmetricalAnchorArrangement}},
    {D::IdShowLoads, 0, TextId::GraphicInput, {TextId::ShowLoads}},
    {D::IdShowDimensions, 0, TextId::GraphicInput, {TextId::ShowDimensions}},
    // the print options
    {D::IdReportDateMode, 0, TextId::PrintOptions, {TextId::Date}},
    {D::IdPrintProjectData, 0, TextId::PrintOptions, {TextId::PrintProjectData}},
    {D::IdReportStartPage, 0, TextId::PrintOptions, {TextId::StartPrintWithPageNumber}},
};

const TPropertyInput* FindPropertyInput(int32_t propertyId) {
    for (const TPropertyInput& row : kPropertyInputs)
        if (row.Property == propertyId) return &row;
    return nullptr;
}

std::u16string Text(const TInputTexts& texts, int32_t id) {
    return texts ? texts(id) : std::u16string();
}

} // namespace

int32_t InputNodeOfProperty(int32_t propertyId) {
    const TPropertyInput* row = FindPropertyInput(propertyId);
    return row ? row->Node : 0;
}

std::u16string IgnoredValueLabel(const TParameters& project, int32_t propertyId, const TInputTexts& texts,
                                 const TPageLabels& pageLabels) {
    const TPropertyInput* row = FindPropertyInput(propertyId);
    if (row == nullptr) return pageLabels ? pageLabels(propertyId) : std::u16string();
    if (row->DialogCaption != 0 || row->FieldLabel[0] != 0) {
        std::u16string label = row->DialogCaption != 0 ? Text(texts, row->DialogCaption) + u":" : u"";
        for (int32_t field : row->FieldLabel)
            if (field != 0) label += (label.empty() ? u"" : u" ") + Text(texts, field);
        return label;
    }
    if (FindInputNodeDef(row->Node) != nullptr) return InputLabelText(row->Node, texts);
    const TQuickEditSetup quick = QuickEditSetup(project, row->Node);
    return quick.Known ? Text(texts, quick.HintId) : std::u16string();
}

std::u16string IgnoredValuesMessage(const TParameters& project, const TInputTexts& texts,
                                    const TPageLabels& pageLabels) {
    std::vector<std::u16string> lines;
    for (int32_t id : project.IgnoredValueIds) {
        const std::u16string line = IgnoredValueLabel(project, id, texts, pageLabels);
        if (!line.empty() && std::find(lines.begin(), lines.end(), line) == lines.end())
            lines.push_back(line);
    }
    if (lines.empty()) return {};
    std::u16string message = Text(texts, TextIgnoredValue) + u':';
    for (const std::u16string& line : lines) message += u"\n" + line;
    return message;
}
