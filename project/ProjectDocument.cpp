#include "project/ProjectDocument.h"

#include <cmath>
#include <exception>
#include <filesystem>

#include "dataobjects/UniMemoryStream.h"
#include "platform/win/TextConvert.h"
#include "project/LayoutCodes.h"
#include "project/Paths.h"

namespace {

// Switches the store's list errors to exceptions for a while, so that one failure arrives
// once, as one exception, instead of as a message of the store.
class TStoreErrorsAsExceptions {
public:
    TStoreErrorsAsExceptions() : FSaved(UniErrorsAsMessages) { UniErrorsAsMessages = false; }
    ~TStoreErrorsAsExceptions() { UniErrorsAsMessages = FSaved; }
    TStoreErrorsAsExceptions(const TStoreErrorsAsExceptions&) = delete;
    TStoreErrorsAsExceptions& operator=(const TStoreErrorsAsExceptions&) = delete;

private:
    bool FSaved;
};

// Moves every object of source into target (which is emptied first) and takes the header.
void ReplaceContents(TUniversalList& target, TUniversalList& source) {
    target.Clear();
    target.Date = source.Date;
    target.StoredWord = source.StoredWord;
    target.StoredByte = source.StoredByte;
    target.SetHeaderInt(source.HeaderInt());
    while (source.Count() > 0) target.AddObject(source.Items(0));
}

using TMarginGetter = int32_t (TGeometrie::*)() const;
using TMarginSetter = bool (TGeometrie::*)(int32_t);

// Caps both plate margins of one axis at the largest that leaves the anchors room: a at the
// plate's edge and 2a more for each spacing. A margin cut back leaves the rest of the width
// to the other one. Answers the cap.
int32_t CapPlateMargins(TGeometrie& g, int32_t width, int32_t s1, int32_t s2, TMarginGetter get1,
                        TMarginSetter set1, TMarginGetter get2, TMarginSetter set2) {
    constexpr int32_t a = 8; // the ceiling of 7.2 mm
    const int32_t cap = width - a - (s1 > 0 ? 2 * a : 0) - (s2 > 0 ? 2 * a : 0);
    if ((g.*get1)() > cap) {
        (g.*set1)(cap);
        (g.*set2)(width - s1 - s2 - (g.*get1)());
    }
    if ((g.*get2)() > cap) {
        (g.*set2)(cap);
        (g.*set1)(width - s1 - s2 - (g.*get2)());
    }
    return cap;
}

} // namespace

// ---- TMaxValues, TLastenPositions -------------------------------------------------------------

void TMaxValues::Reset() {
    MaxPlateWidthY = 1500;
    MaxSpacingY1 = 1000;
    MaxMarginY1 = 1000;
    MaxMarginY2 = 1000;
    MaxSpacingY2 = 1000;
    MaxPlateWidthZ = 1500;
    MaxSpacingZ1 = 1000;
    MaxMarginZ1 = 1000;
    MaxMarginZ2 = 1000;
    MaxSpacingZ2 = 1000;
}

int32_t TLastenPositions::Get(int32_t position) const {
    return position >= 1 && position <= Count ? FSigns[position - 1] : 1;
}

void TLastenPositions::Set(int32_t position, int32_t sign) {
    if (position >= 1 && position <= Count) FSigns[position - 1] = sign < 0 ? -1 : 1;
}

void TLastenPositions::SetFromValue(int32_t position, double v) {
    Set(position, ::SignOf(v));
}

void TLastenPositions::Reset() {
    for (int32_t& s : FSigns) s = 1;
}

// ---- construction -------------------------------------------------------------------------------

TParameters::TParameters(TViewTextSource texts)
    : AppDataFolder(GetAppDataFolder), SetupLanguage(ReadSetupLanguage), Texts(std::move(texts)) {
    ProjectList = std::make_unique<TUniversalList>();
    Geometry = std::make_unique<TGeometrie>(ProjectList.get());
    Material = std::make_unique<TMaterial>(ProjectList.get(), [this](int32_t id) { return Text(id); });
    Loads = std::make_unique<TBelastung>(ProjectList.get());
    AnchorList = std::make_unique<TDuebelList>(ProjectList.get());
    Results = std::make_unique<TErgebnis>(ProjectList.get());
    Profile = std::make_unique<TAnschlussprofil>(ProjectList.get());
    ProjectData = std::make_unique<TProjektParameter>(ProjectList.get());

    SettingsList = std::make_unique<TUniversalList>();
    Settings = std::make_unique<TProgrammeinstellungen>(SettingsList.get());
    ResultList = std::make_unique<TUniversalList>();
    MaxValues.Reset();
    LoadSigns.Reset();
    Colors = std::make_unique<TQuelvoColors>();

    Settings->Reset();
    NewProject();
}

TParameters::~TParameters() {
    // Views first: they refer into the lists.
    Colors.reset();
    ResultList.reset();
    Settings.reset();
    SettingsList.reset();
    ProjectData.reset();
    Profile.reset();
    Results.reset();
    AnchorList.reset();
    Loads.reset();
    Material.reset();
    Geometry.reset();
    ProjectList.reset();
}

void TParameters::SetModified(bool value) {
    FModified = value;
    if (value) SelectedCaseOk = false;
    if (OnModifiedState) OnModifiedState();
    if (value && OnChange) OnChange(nullptr);
}

// ---- projects -----------------------------------------------------------------------------------

void TParameters::NewProject() {
    IgnoredValueIds.clear();
    MissingObjectIds.clear();
    Geometry->Reset();
    Material->Reset();
    Loads->Reset();
    AnchorList->Reset();
    Results->Reset();
    Profile->Reset();
    ProjectData->Reset();

    FModified = false;
    SelectedAnchor = nullptr;
    SelectedCaseOk = false;
    MaxValues.Reset();
    LoadSigns.Reset();

    ProjectData->SetRegion(1);
    Geometry->SetPlateType(6);
    Material->SetCrackedConcrete(true);
    Geometry->SetMemberThickness(300);
    Geometry->SetHasEdgeLeft(true);
    Geometry->SetHasEdgeRight(true);
    Geometry->SetHasEdgeBottom(true);
    Geometry->SetHasEdgeTop(true);
    Geometry->SetEdgeDistanceLeft(200);
    Geometry->SetEdgeDistanceRight(200);
    Geometry->SetEdgeDistanceBottom(200);
    Geometry->SetEdgeDistanceTop(200);
    Geometry->SetAnchorSpacingY1(150);
    Geometry->SetAnchorSpacingZ1(150);

    SetDesignLoads(false);
    FileName.clear();
    if (OnModifiedState) OnModifiedState();
}

bool TParameters::NewProjectCommand() {
    NewProject();
    FileName = ProjectText::WideToUtf8(Text(TextUnnamedProject));
    if (OnNewProject) OnNewProject(nullptr);
    return true;
}

bool TParameters::LoadProject(const std::string& fileName) {
    // Read into a list of its own: the open project stays as it is until the file is complete.
    TUniversalList loaded;
    if (!loaded.LoadFromFile(fileName, "", false)) return false;
    TakeLoadedProject(loaded, fileName);
    return true;
}

bool TParameters::LoadProjectBytes(std::span<const uint8_t> bytes, const std::string& fileName) {
    TUniversalList loaded;
    TMemoryStream stream(bytes);
    if (!loaded.LoadFromStream(stream, "", true)) return false;
    TakeLoadedProject(loaded, fileName);
    return true;
}

void TParameters::TakeLoadedProject(TUniversalList& loaded, const std::string& fileName) {
    ReplaceContents(*ProjectList, loaded);
    FileName = fileName;
    SelectedCaseOk = false;
    MissingObjectIds = BindViews();
    // A value held as another kind than the view reads is reported once (IgnoredValueIds) and
    // dropped, so that the view reads its absent value and an edit of it is stored. A value whose
    // absence has a meaning of its own (IsOptionalProjectValue) is kept as the file holds it: the
    // view reads its absent value, the stored-value rules mark it until an edit stores it anew,
    // and a save keeps it.
    IgnoredValueIds.clear();
    const auto ignore = [this](auto& view) {
        std::vector<int32_t> ids;
        view.ListOtherKinds(ids);
        std::vector<int32_t> dropped;
        for (int32_t id : ids)
            if (!IsOptionalProjectValue(view.TypeId(), id)) dropped.push_back(id);
        view.DropProperties(dropped);
        IgnoredValueIds.insert(IgnoredValueIds.end(), ids.begin(), ids.end());
    };
    ignore(*Geometry);
    ignore(*Material);
    ignore(*Loads);
    ignore(*Profile);
    ignore(*Results);
    ignore(*ProjectData);
    ProjectData->EnsureDefaults();
    // The anchors are where the layout code and the dimension chain put them, whatever positions
    // the file holds (a damaged file may hold others): everything that reads them after opening,
    // the layout pre-check first, sees the layout the calculation will use.
    GenerateAnchorLayout(*Geometry, *AnchorList);
}

bool TParameters::SaveProject(const std::string& fileName) {
    if (!ProjectList->SaveToFile(fileName, true, "", false, DefaultFileFormatVersion)) return false;
    FileName = fileName;
    FModified = false;
    if (OnModifiedState) OnModifiedState();
    return true;
}

bool TParameters::LoadProject(const std::u16string& fileName) {
    return LoadProject(ProjectText::WideToUtf8(fileName));
}

bool TParameters::SaveProject(const std::u16string& fileName) {
    return SaveProject(ProjectText::WideToUtf8(fileName));
}

void TParameters::AssignFrom(const TUniversalList& list) {
    if (&list == ProjectList.get()) {
        BindViews();
        return;
    }
    ProjectList->Assign(&list, false, true, 0, false);
    BindViews();
}

std::vector<int32_t> TParameters::BindViews() {
    TUniversalList* list = ProjectList.get();
    std::vector<int32_t> made;
    const auto bind = [&](auto& view) {
        if (view.Bind(list)) return;
        view.Reset();
        made.push_back(view.TypeId());
    };
    bind(*Geometry);
    bind(*Material);
    bind(*Loads);
    bind(*AnchorList);
    bind(*Results);
    bind(*Profile);
    bind(*ProjectData);
    return made;
}

// ---- settings -----------------------------------------------------------------------------------

std::string TParameters::SettingsFilePath() const {
    const std::optional<std::u16string> folder = AppDataFolder ? AppDataFolder() : std::nullopt;
    if (!folder || folder->empty()) return std::string();
    std::string path = ProjectText::WideToUtf8(*folder);
    if (path.back() != '/') path += '/';
    return path + ".quelvo/Helmquad/Helmquad.conf";
}

void TParameters::ResetSettings() {
    Settings->Bind(SettingsList.get());
    Settings->Reset();
    Settings->SetLanguage(SetupLanguage ? SetupLanguage() : -1);
}

bool TParameters::LoadSettings(const std::string& fileName) {
    const std::string path = fileName.empty() ? SettingsFilePath() : fileName;
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
        Settings->SetLanguage(SetupLanguage ? SetupLanguage() : -1);
        return false;
    }
    TUniversalList loaded;
    std::string failure;
    try {
        TStoreErrorsAsExceptions exceptions;
        if (!loaded.LoadFromFile(path, "", false)) failure = UniFormat(UniText::FileLoadFailed, path.c_str());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (!failure.empty()) {
        ResetSettings();
        if (OnSettingsMessage) OnSettingsMessage(failure);
        return false;
    }
    ReplaceContents(*SettingsList, loaded);
    // A file without the settings object gets one with the reset values.
    if (!Settings->Bind(SettingsList.get())) Settings->Reset();
    Settings->LoadRecentFiles();
    return true;
}

bool TParameters::SaveSettings(const std::string& fileName) {
    Settings->SaveRecentFiles();
    const std::string path = fileName.empty() ? SettingsFilePath() : fileName;
    return SettingsList->SaveToFile(path, true, "", false, DefaultFileFormatVersion);
}

// ---- editing helpers ------------------------------------------------------------------------------

void TParameters::UpdateMaxValues() {
    TGeometrie& g = *Geometry;
    MaxValues.MaxMarginY1 = CapPlateMargins(
        g, g.GetPlateWidthY(), g.GetAnchorSpacingY1(), g.GetAnchorSpacingY2(), &TGeometrie::GetPlateMarginY1,
        &TGeometrie::SetPlateMarginY1, &TGeometrie::GetPlateMarginY2, &TGeometrie::SetPlateMarginY2);
    MaxValues.MaxMarginY2 = MaxValues.MaxMarginY1;
    MaxValues.MaxMarginZ1 = CapPlateMargins(
        g, g.GetPlateWidthZ(), g.GetAnchorSpacingZ1(), g.GetAnchorSpacingZ2(), &TGeometrie::GetPlateMarginZ1,
        &TGeometrie::SetPlateMarginZ1, &TGeometrie::GetPlateMarginZ2, &TGeometrie::SetPlateMarginZ2);
    MaxValues.MaxMarginZ2 = MaxValues.MaxMarginZ1;
}

void TParameters::SetDesignLoads(bool value) {
    TBelastung& l = *Loads;
    // A switch the file held as another kind says neither which load set the engineer entered:
    // the first choice only sets it, and both sets stay as the file holds them.
    const bool switchOfOtherKind = l.HoldsOtherKind<TViewProp_Boolean>(TBelastung::IdDesignValuesEntered);
    for (int i = 0; i < 6 && !switchOfOtherKind; ++i) {
        const auto c = static_cast<TLoadComponent>(i);
        const double combined = l.GetCombined(c, 0);
        if (value) {
            if (l.Object()) l.Object()->SetDouble(combined, TBelastung::DesignId(c));
            LoadSigns.SetFromValue(TLastenPositions::DesignBase + i, combined);
        } else {
            if (l.Object()) {
                l.Object()->SetDouble(combined / 1.35, TBelastung::PermanentId(c));
                l.Object()->SetDouble(0.0, TBelastung::VariableId(c));
            }
            LoadSigns.Set(TLastenPositions::PermanentBase + i,
                          LoadSigns.Get(TLastenPositions::DesignBase + i));
            LoadSigns.Set(TLastenPositions::VariableBase + i, 1);
        }
    }
    // The engineer's choice takes the place of a switch the file held as another kind.
    l.DropOtherKind<TViewProp_Boolean>(TBelastung::IdDesignValuesEntered);
    l.SetDesignValuesEntered(value);
}

void TParameters::ZeroResults() {
    TUniversalObject* r = Results->Object();
    if (!r) return;
    for (int32_t id : ResultId::ZeroedBeforeCalculation) r->SetDouble(0.0, id);
}

// ---- diameter filter ------------------------------------------------------------------------------

bool TParameters::ReadDiameterFilter(TDoubleList& list) const {
    TMemoryStream* stream = ProjectData->GetDiameterStream();
    if (!stream) return false;
    stream->SetPosition(1); // after the marker byte
    list.ReadFromStream(*stream);
    stream->Rewind();
    return true;
}

void TParameters::WriteDiameterFilter(const TDoubleList& list) {
    TMemoryStream* stream = ProjectData->GetDiameterStream();
    if (!stream) return;
    stream->Clear();
    list.WriteToStream(*stream, false);
    stream->Rewind();
}

void TParameters::AddDiameterFilter(double d) {
    TDoubleList list;
    if (!ReadDiameterFilter(list)) return;
    list.Add(d);
    list.SetSorted(true);
    list.SetAllowDuplicates(false);
    WriteDiameterFilter(list);
}

void TParameters::RemoveDiameterFilter(double d) {
    TDoubleList list;
    if (!ReadDiameterFilter(list)) return;
    list.Remove(d);
    WriteDiameterFilter(list);
}

bool TParameters::HasDiameterFilter(double d) const {
    TDoubleList list;
    return ReadDiameterFilter(list) && list.IndexOf(d) >= 0;
}

void TParameters::GetDiameterFilterText(std::u16string& text) const {
    text.clear();
    TDoubleList list;
    if (!ReadDiameterFilter(list)) return;
    if (list.IndexOf(0.0) >= 0) {
        text = Text(TextAllDiameters);
        return;
    }
    for (int32_t i = 0; i < list.Count(); ++i) {
        if (i > 0) text += u", ";
        text += ProjectText::AnsiToWide(UniFormatGeneral(list.Items(i)));
    }
}

std::u16string TParameters::GetDiameterFilterText() const {
    std::u16string text;
    GetDiameterFilterText(text);
    return text;
}

bool TParameters::LoadSettings(const std::u16string& fileName) {
    return LoadSettings(ProjectText::WideToUtf8(fileName));
}

bool TParameters::SaveSettings(const std::u16string& fileName) {
    return SaveSettings(ProjectText::WideToUtf8(fileName));
}
