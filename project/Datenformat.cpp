/*
 * Gives each project data object its reset values, a list of property ids held as an unexpected
 * kind, and getters that read more than one property. Each Reset calls ResetObject first and
 * returns false without writing anything when that fails. Otherwise it writes the defaults through
 * setters or by property id. Each ListOtherKinds expands the object's property-table macro and
 * then checks further ids by hand. The file also builds the diameter stream, looks up the
 * logged-on user's name, and names the values a project may lack.
 */
#include "project/Datenformat.h"

#include <cmath>
#include <pwd.h>
#include <unistd.h>
#include <vector>

#include "dataobjects/UniNumberLists.h"
#include "platform/win/TextConvert.h"
#include "project/TextIds.h"

// ---- TGeometrie ------------------------------------------------------------------------------

bool TGeometrie::Reset() {
    if (!ResetObject()) return false;
    SetProfileEccentricityY(0);
    SetProfileEccentricityZ(0);
    SetPlateType(1);
    SetPlateWidthY(250);
    SetPlateWidthZ(250);
    SetAnchorSpacingY1(0);
    SetAnchorSpacingZ1(0);
    SetPlateMarginY1(125);
    SetPlateMarginZ1(125);
    SetPlateMarginY2(125);
    SetPlateMarginZ2(125);
    SetAnchorSpacingY2(0);
    SetAnchorSpacingZ2(0);
    SetPlateThickness(10.0);
    SetEdgeDistanceLeft(NoEdgeDistance);
    SetEdgeDistanceRight(NoEdgeDistance);
    SetEdgeDistanceBottom(NoEdgeDistance);
    SetEdgeDistanceTop(NoEdgeDistance);
    SetMemberThickness(0);
    SetSlottedHoleMask(0);
    // With no edge flag set, EdgeDistance answers NoEdgeDistance for every side, whatever value is
    // stored.
    SetEdgeFlags(0);
    SetLeverArm(0);
    SetRestraintFactor(1.0);
    SetClamped(false);
    SetClearanceHoleOk(true);
    SetConsiderAnchorBending(false);
    return true;
}

void TGeometrie::ListOtherKinds(std::vector<int32_t>& ids) const {
    QUELVO_GEOMETRIE_TABLE(QUELVO_VIEW_OTHER_KIND)
    if (HoldsOtherKind<TPr_Double_Short>(IdPlateThickness)) ids.push_back(IdPlateThickness);
    // Relies on the four edge-distance ids being consecutive, from Left to Top.
    for (int32_t id = IdEdgeDistanceLeft; id <= IdEdgeDistanceTop; ++id)
        if (HoldsOtherKind<TPr_LongInt_Short>(id)) ids.push_back(id);
}

double TGeometrie::GetPlateThickness() const {
    const double t = ReadDouble(IdPlateThickness, 1.0);
    // Both a missing property and a stored NaN read as 1.0, so the thickness is never NaN.
    return std::isnan(t) ? 1.0 : t;
}

int32_t TGeometrie::EdgeDistance(int32_t id, uint8_t bit) const {
    // The flag decides, not the stored value. For example, flags 0x05 and bit 0x02 give
    // NoEdgeDistance. With the flag set, a missing property reads as 0.
    if ((GetEdgeFlags() & bit) == 0) return NoEdgeDistance;
    return ReadLongInt(id, 0);
}

void TGeometrie::SetEdgeBit(uint8_t bit, bool on) {
    const uint8_t flags = GetEdgeFlags();
    // ~bit and | promote to int, so the result is cast back to uint8_t. For example, flags 0x0F
    // with bit 0x04 switched off gives 0x0B.
    SetEdgeFlags(on ? static_cast<uint8_t>(flags | bit) : static_cast<uint8_t>(flags & ~bit));
}

// ---- TBelastung ------------------------------------------------------------------------------

bool TBelastung::Reset() {
    if (!ResetObject()) return false;
    // Walks the components as integers, which relies on lcN to lcMz being contiguous.
    for (int c = lcN; c <= lcMz; ++c) {
        const auto component = static_cast<TLoadComponent>(c);
        WriteDouble(PermanentId(component), 0.0);
        WriteDouble(VariableId(component), 0.0);
    }
    SetPermanentSafetyFactor(1.35);
    SetVariableSafetyFactor(1.5);
    for (int c = lcN; c <= lcMz; ++c) WriteDouble(DesignId(static_cast<TLoadComponent>(c)), 0.0);
    // Design values are zeroed and marked as entered, so GetCombined gives 0 for every component
    // right after a reset.
    SetDesignValuesEntered(true);
    return true;
}

void TBelastung::ListOtherKinds(std::vector<int32_t>& ids) const {
    QUELVO_BELASTUNG_TABLE(QUELVO_VIEW_OTHER_KIND)
}

double TBelastung::GetCombined(TLoadComponent component, uint8_t k) const {
    // A component beyond lcMz has no properties and gives 0.
    if (component > lcMz) return 0.0;
    // The reads of GetDesignValuesEntered, ReadDouble and the factors' getters, inline.
    if (ReadAs<TPr_Boolean_Short>(IdDesignValuesEntered, true))
        return k == 0 ? ReadAs<TPr_Double_Short>(DesignId(component), 0.0) : 0.0;
    const double g = ReadAs<TPr_Double_Short>(PermanentId(component), 0.0);
    const double q = ReadAs<TPr_Double_Short>(VariableId(component), 0.0);
    const double gammaG = ReadAs<TPr_Double_Short>(IdPermanentSafetyFactor, 0.0);
    const double gammaQ = ReadAs<TPr_Double_Short>(IdVariableSafetyFactor, 0.0);
    return Combine(k, g, q, gammaG, gammaQ);
}

// ---- TMaterial -------------------------------------------------------------------------------

bool TMaterial::Reset() {
    if (!ResetObject()) return false;
    // Without FTexts every text is empty, so the concrete class and property 210 are reset to
    // empty strings.
    const auto text = [this](int32_t id) { return FTexts ? FTexts(id) : std::u16string(); };
    SetConcreteModulus(30000);
    SetSteelModulus(210000);
    WriteBoolean(202, true);
    SetCubeStrength(25.0);
    SetCrackedConcrete(true);
    SetDenseReinforcement(true);
    SetConcreteClass(ProjectText::WideToAnsi(text(TextId::C2025)));
    SetPulloutPsiC(1.0);
    SetPlateMaterial(1);
    SetEdgeReinforcement(1);
    WriteWideString(210, text(TextId::All));
    WriteByte(211, 14);
    SetCrackWidthLimited(true);
    SetConePsiC(1.0);
    return true;
}

void TMaterial::ListOtherKinds(std::vector<int32_t>& ids) const {
    // The moduli have setters only, yet the anchor-force library reads them.
    for (int32_t id : {IdConcreteModulus, IdSteelModulus})
        if (HoldsOtherKind<TPr_LongInt_Short>(id)) ids.push_back(id);
    QUELVO_MATERIAL_TABLE(QUELVO_VIEW_OTHER_KIND)
}

// ---- TAnschlussprofil ------------------------------------------------------------------------

bool TAnschlussprofil::Reset() {
    if (!ResetObject()) return false;
    SetLength(40.0);
    SetWidth(40.0);
    SetThickness(2.9);
    SetNotRotated(true);
    SetProfileType(13);
    WriteLongInt(305, 1);
    SetProfileDesignation(u"40 x 40 x 2,9");
    SetCustomProfile(false);
    return true;
}

void TAnschlussprofil::ListOtherKinds(std::vector<int32_t>& ids) const {
    QUELVO_ANSCHLUSSPROFIL_TABLE(QUELVO_VIEW_OTHER_KIND)
    // The designation reads as wide text or, from older files, as 8-bit text.
    if (HoldsOtherKind<TPr_WideString_Short>(IdProfileDesignation) &&
        HoldsOtherKind<TPr_Text_Short>(IdProfileDesignation))
        ids.push_back(IdProfileDesignation);
}

TAnschlussprofil::TShape TAnschlussprofil::ShapeOf(int32_t type) {
    // Every type in (NoProfile, LastISection] is an I-section before the switch is reached, so
    // cases inside that range never reach it.
    if (type > NoProfile && type <= LastISection) return TShape::ISection;
    switch (type) {
    case FlatBar:
    case SquareBar:
        return TShape::Bar;
    case PipeProfile:
        return TShape::Pipe;
    case HollowRectangle:
    case HollowSquare:
        return TShape::Hollow;
    default:
        return TShape::None;
    }
}

std::u16string TAnschlussprofil::GetProfileDesignation() const {
    std::u16string wide;
    if (FObject && FObject->GetWideString(IdProfileDesignation, wide)) return wide;
    std::string ansi;
    if (FObject && FObject->GetText(IdProfileDesignation, ansi)) return ProjectText::AnsiToWide(ansi);
    // A designation that is missing or of another kind reads as a single space, never as an empty
    // string.
    return u" ";
}

// ---- TProjektParameter -----------------------------------------------------------------------

TMemoryStream MakeDiameterStream(const std::vector<double>& values) {
    TDoubleList list;
    for (double v : values) list.Add(v);
    TMemoryStream stream;
    list.WriteToStream(stream, false);
    // Rewound so that a reader of the returned stream starts at its first value.
    stream.Rewind();
    return stream;
}

std::u16string GetLoggedOnUserName() {
    // Takes the name of the effective user's password entry first and the login name second. It is
    // empty when neither gives a non-empty name.
    if (const passwd* entry = getpwuid(geteuid()); entry && entry->pw_name && *entry->pw_name)
        return ProjectText::Utf8ToWide(entry->pw_name);
    if (const char* login = getlogin(); login && *login) return ProjectText::Utf8ToWide(login);
    return {};
}

bool TProjektParameter::Reset() {
    if (!ResetObject()) return false;
    FList->SetHeaderInt(0);
    SetSymmetricLayout(true);
    SetShowGalvanizedAnchors(true);
    SetShowStainlessAnchors(true);
    SetShowHcrAnchors(true);
    SetReportDateMode(ReportDateToday);
    SetPrintProjectData(true);
    SetReportStartPage(1);
    // Relies on the ids from the project designation to the author's e-mail being consecutive;
    // each is cleared to an empty wide string.
    for (int32_t id = IdProjectDesignation; id <= IdAuthorEmail; ++id) WriteWideString(id, std::u16string());
    // A set UserNameSource replaces the system lookup for the author's name.
    SetAuthorEngineer(UserNameSource ? UserNameSource() : GetLoggedOnUserName());
    SetProjectDate(ViewNow());
    SetShowAllCategories(true);
    SetShowExpansionAnchors(true);
    SetShowBondedAnchors(true);
    SetShowUndercutAnchors(true);
    SetShowOtherAnchors(true);
    SetShowLoads(true);
    SetShowDimensions(true);
    // The reset list of diameters holds the single value 0.0.
    const TMemoryStream all = MakeDiameterStream({0.0});
    SetDiameterStream(&all);
    return true;
}

void TProjektParameter::ListOtherKinds(std::vector<int32_t>& ids) const {
    QUELVO_PROJEKTPARAMETER_TABLE(QUELVO_VIEW_OTHER_KIND)
    if (HoldsOtherKind<TPr_Stream_Short>(IdDiameterStream)) ids.push_back(IdDiameterStream);
}

TMemoryStream* TProjektParameter::GetDiameterStream() const {
    TMemoryStream* stream = nullptr;
    if (FObject) FObject->GetStream(IdDiameterStream, stream);
    return stream;
}

bool TProjektParameter::SetDiameterStream(const TMemoryStream* stream) {
    return FObject && FObject->SetStream(stream, IdDiameterStream);
}

void TProjektParameter::EnsureDefaults() {
    if (!FObject) return;
    // An existing diameter stream is kept; only a missing one gets the one-value default.
    if (!FObject->FindShortProp(IdDiameterStream)) {
        const TMemoryStream all = MakeDiameterStream({0.0});
        SetDiameterStream(&all);
    }
    // When all five category switches are off, all categories are switched on, so at least one
    // switch is on after the call.
    if (!GetShowAllCategories() && !GetShowExpansionAnchors() && !GetShowBondedAnchors() &&
        !GetShowUndercutAnchors() && !GetShowOtherAnchors())
        SetShowAllCategories(true);
}

bool IsOptionalProjectValue(int32_t objectTypeId, int32_t propertyId) {
    // True only for these two object and property pairs; every other project value is not
    // optional.
    return (objectTypeId == DatenIdBelastung && propertyId == TBelastung::IdDesignValuesEntered) ||
           (objectTypeId == DatenIdGeometrie && propertyId == TGeometrie::IdLayerThickness);
}
