#include "project/Extini_nav.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "dataobjects/UniErrors.h"
#include "platform/win/FileSizeLimit.h"
#include "platform/win/TextConvert.h"
#include "platform/win/WideText.h"
#include "project/AnchorRecord.h"
#include "project/AnchorRecordDomains.h"
#include "project/InstallationRecord.h"
#include "project/LayoutCodes.h"
#include "project/Paths.h"
#include "project/PlateOutline.h"

namespace {

std::u16string Ascii(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

std::u16string DecimalText(int64_t v) {
    return Ascii(std::to_string(v));
}

// Ceiling as a whole number, saturated at the 32-bit range (not a number reads as 0).
int64_t CeilSaturated(double v) {
    if (std::isnan(v)) return 0;
    const double c = std::ceil(v);
    if (c >= 2147483647.0) return 2147483647;
    if (c <= -2147483648.0) return -2147483648LL;
    return static_cast<int64_t>(c);
}

// Nearest integer, halves to even, as a device coordinate; false when it does not fit.
bool RoundToDevice(double v, int32_t& out) {
    if (!std::isfinite(v)) return false;
    const double r = std::nearbyint(v);
    if (r > 134217727.0 || r < -134217727.0) return false;
    out = static_cast<int32_t>(r);
    return true;
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Whole number in decimal digits with an optional sign; false for anything else.
bool ToInteger(const std::u16string& text, int64_t& value) {
    std::string s = Trim(ProjectText::WideToUtf8(text));
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    if (s.empty()) return false;
    int32_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    value = v;
    return true;
}

// Number with the locale's decimal separator; false for anything else.
bool ToReal(const std::u16string& text, double& value) {
    std::string s = Trim(ProjectText::WideToUtf8(text));
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    if (s.empty() || (s.find('.') != std::string::npos && UniFormatSettings.DecimalSeparator != '.'))
        return false;
    std::replace(s.begin(), s.end(), UniFormatSettings.DecimalSeparator, '.');
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool Contains(const std::u16string& text, const char16_t* what) {
    return text.find(what) != std::u16string::npos;
}

} // namespace

// ---- wide format ----------------------------------------------------------------------------

bool WideFormat(const std::u16string& format, const std::vector<TFormatArg>& args, std::u16string& result) {
    std::u16string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        if (c != u'%') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // %[flags][width][.precision]type
        std::string spec = "%";
        size_t j = i + 1;
        while (j < format.size() &&
               std::u16string_view(u"-+ #0").find(format[j]) != std::u16string_view::npos)
            spec += static_cast<char>(format[j++]);
        int width = -1, precision = -1;
        bool leftAlign = spec.find('-') != std::string::npos;
        auto readNumber = [&](int& target) {
            int v = 0;
            bool any = false;
            while (j < format.size() && format[j] >= u'0' && format[j] <= u'9' && v < 10000) {
                v = v * 10 + (format[j++] - u'0');
                any = true;
            }
            if (any) target = v;
        };
        readNumber(width);
        if (j < format.size() && format[j] == u'.') {
            ++j;
            precision = 0;
            readNumber(precision);
        }
        if (j >= format.size()) return false;
        const char16_t type = format[j];
        if (next >= args.size()) return false;
        const TFormatArg& arg = args[next++];
        std::string numberSpec = spec;
        if (width >= 0) numberSpec += std::to_string(std::min(width, 200));
        if (precision >= 0) numberSpec += "." + std::to_string(std::min(precision, 100));
        switch (type) {
        case u's':
        case u'S': {
            if (arg.K != TFormatArg::Kind::Text) return false;
            std::u16string t = arg.Text;
            if (precision >= 0 && t.size() > static_cast<size_t>(precision))
                t.resize(static_cast<size_t>(precision));
            const size_t w = width > 0 ? static_cast<size_t>(std::min(width, 200)) : 0;
            if (!leftAlign && t.size() < w) out.append(w - t.size(), u' ');
            out += t;
            if (leftAlign && t.size() < w) out.append(w - t.size(), u' ');
            break;
        }
        case u'd':
        case u'D':
        case u'u':
        case u'U':
        case u'x':
        case u'X': {
            if (arg.K != TFormatArg::Kind::Integer) return false;
            const char conv = type == u'x'                   ? 'x'
                              : type == u'X'                 ? 'X'
                              : type == u'u' || type == u'U' ? 'u'
                                                             : 'd';
            numberSpec += "ll";
            numberSpec += conv;
            out += Ascii(UniFormat(numberSpec.c_str(), static_cast<long long>(arg.Integer)));
            break;
        }
        case u'f':
        case u'F':
        case u'e':
        case u'E':
        case u'g':
        case u'G': {
            if (arg.K != TFormatArg::Kind::Real) return false;
            numberSpec += static_cast<char>(type == u'F' ? 'f' : type);
            out += Ascii(UniWithDecimalSeparator(UniFormat(numberSpec.c_str(), arg.Real)));
            break;
        }
        default:
            return false;
        }
        i = j;
    }
    result = std::move(out);
    return true;
}

// ---- catalogues -----------------------------------------------------------------------------

std::string TExNav::DataFolder(const std::string& commonFilesFolder) {
    return commonFilesFolder + "Quelvo Shared/data/";
}

TExNav::TExNav(const std::string& dataFolder, TViewTextSource texts)
    : Texts(std::move(texts)), FDataFolder(dataFolder), FAnchors(std::make_unique<TUniversalList>()),
      FProfiles(std::make_unique<TUniversalList>()) {
    LoadCatalogues();
}

TExNav::TExNav(TViewTextSource texts) : TExNav(InstalledDataFolder(), std::move(texts)) {}

std::string TExNav::InstalledDataFolder() {
    const std::optional<std::u16string> common = GetCommonFilesFolder();
    return common && !common->empty() ? DataFolder(ProjectText::WideToUtf8(*common)) : std::string();
}

TExNav::~TExNav() {
    FProfiles.reset();
    FAnchors.reset();
}

namespace {

// Loads one catalogue file into list, from its bytes read once: an installed catalogue (Record
// given) only when the bytes are byte for byte the file the installation record lists under its
// name, the custom catalogue, which the build does not make, as it is. A file that cannot be
// read, is refused or does not parse leaves the list empty and answers the error text (naming
// the file), which is reported here once, in the store's message and exception modes alike. An
// empty text means the catalogue was read. The record's refusal is said in the language of texts.
std::string LoadCatalogueFile(TUniversalList& list, const std::string& file,
                              const TInstallationRecord* Record, const TCauseTexts& texts) {
    std::string error;
    std::string bytes;
    TCause refused;
    const bool read = Record ? Record->ReadTrusted(file, std::filesystem::path(file).filename().string(),
                                                   bytes, nullptr, &refused)
                             : Win::ReadWholeFile(file, bytes, &error);
    if (!refused.Empty()) error = Win::Utf16ToUtf8(refused.Say(texts));
    if (read) {
        // The store's own failure is made an exception here, so that its text is kept and
        // reported once with the file's name.
        const bool asMessages = UniErrorsAsMessages;
        UniErrorsAsMessages = false;
        try {
            TMemoryStream stream(
                std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
            if (list.LoadFromStream(stream, "", true))
                error.clear();
            else
                error = UniFormat(UniText::FileLoadFailed, file.c_str());
        } catch (const std::exception& e) {
            error = UniFormat(UniText::FileLoadFailed, file.c_str()) + "\r\n" + e.what();
        } catch (...) {
            error = UniFormat(UniText::FileLoadFailed, file.c_str());
        }
        UniErrorsAsMessages = asMessages;
        if (error.empty()) return error;
    }
    if (error.empty()) error = UniFormat(UniText::FileLoadFailed, file.c_str());
    UniReportError(error, umtError, UniButtonOK, 0);
    list.Clear();
    return error;
}

void DropInactiveRecords(TUniversalList& list) {
    for (int32_t i = list.Count() - 1; i >= 0; --i)
        if (!IsRecordActive(list.Items(i))) list.Delete(i, true);
}

// The record as the anchor list shows it: name, type and size, with its id.
std::string RecordTitle(const TUniversalObject* rec, const TCauseTexts& texts) {
    std::string title;
    for (const std::u16string& part : {GetAnchorName(rec), GetAnchorType(rec), GetAnchorSizeText(rec)})
        if (!part.empty()) title += (title.empty() ? "" : " ") + ProjectText::WideToUtf8(part);
    return SayCauseUtf8(texts, CauseText::AnchorTitle, {std::to_string(rec->Id), title});
}

} // namespace

// Why a record of the custom catalogue is not added to the catalogue (empty: it is added). The
// custom catalogue adds user-defined anchors only: a record with the installed anchors' key or
// any other key than the user-defined anchors' (which the anchor list would show as neither), or
// with the id of a record the catalogue holds already (by which the results find their anchor),
// would stand for another product; a record with a value outside its domain
// (AnchorRecordDomains.h) is not calculated.
std::string TExNav::CustomRecordRefusal(const TUniversalObject* rec, const TUniversalList& catalogue,
                                        const TCauseTexts& texts) {
    const std::string title = RecordTitle(rec, texts);
    if (rec->Key == InstalledAnchorKey)
        return SayCauseUtf8(texts, CauseText::RecordInstalledKey,
                            {title, std::to_string(InstalledAnchorKey), std::to_string(CustomAnchorKey)});
    if (rec->Key != CustomAnchorKey)
        return SayCauseUtf8(texts, CauseText::RecordUnknownKey,
                            {title, std::to_string(rec->Key), std::to_string(CustomAnchorKey)});
    for (int32_t i = 0; i < catalogue.Count(); ++i)
        if (catalogue.Items(i)->Id == rec->Id)
            return SayCauseUtf8(texts, CauseText::RecordRepeatsId,
                                {title, RecordTitle(catalogue.Items(i), texts)});
    const std::vector<std::string> faults = AnchorRecordDomainFaults(rec, texts);
    if (faults.empty()) return std::string();
    std::string why;
    for (size_t f = 0; f < faults.size(); ++f) why += (f ? "; " : "") + faults[f];
    return SayCauseUtf8(texts, CauseText::RecordOutsideDomains, {title, why});
}

void TExNav::LoadCatalogues() {
    FAnchors->Clear();
    FProfiles->Clear();
    AnchorCatalogueError.clear();
    CustomAnchorCatalogueError.clear();
    ProfileCatalogueError.clear();
    // Without an installation folder nothing is read (never the current folder).
    if (FDataFolder.empty()) return;
    const TInstallationRecord record = TInstallationRecord::BesideProgram();
    // 1. The main catalogue; a failed load leaves nothing of it.
    AnchorCatalogueError = LoadCatalogueFile(*FAnchors, FDataFolder + AnchorFileName, &record, Texts);
    // 2. Only active records stay (dropped before the custom records are added, so that only
    //    active records are looked at for an id a custom record repeats).
    DropInactiveRecords(*FAnchors);
    // 3. Custom anchors, appended after the main ones. The file is optional: without it there
    //    is nothing to read and nothing to report; a custom file that cannot be read adds nothing.
    std::error_code ec;
    if (std::filesystem::exists(FDataFolder + CustomAnchorFileName, ec)) {
        const std::string file = FDataFolder + CustomAnchorFileName;
        TUniversalList custom;
        CustomAnchorCatalogueError = LoadCatalogueFile(custom, file, nullptr, Texts);
        DropInactiveRecords(custom);
        // Only user-defined anchors within the record's domains join; each record refused is
        // named in one report, as a file that cannot be read is.
        std::string refused;
        for (int32_t i = 0; i < custom.Count(); ++i) {
            const TUniversalObject* rec = custom.Items(i);
            const std::string why = CustomRecordRefusal(rec, *FAnchors, Texts);
            if (why.empty())
                FAnchors->AddClone(rec, true, true, 0);
            else
                refused += "\r\n" + why;
        }
        if (!refused.empty()) {
            CustomAnchorCatalogueError =
                SayCauseUtf8(Texts, CauseText::CustomRecordsRefused, {file}) + refused;
            UniReportError(CustomAnchorCatalogueError, umtError, UniButtonOK, 0);
        }
    }
    // 4. The profile catalogue.
    ProfileCatalogueError = LoadCatalogueFile(*FProfiles, FDataFolder + ProfileFileName, &record, Texts);
}

// ---- messages -------------------------------------------------------------------------------

void TExNav::AddErrorMessage(TUniversalList* errorList, int32_t recordId, int32_t textId,
                             const std::u16string& detail) {
    if (!errorList) return;
    TUniversalObject* errorObject = errorList->FindByKey(ErrorObjectKey, true);
    if (!errorObject) errorObject = errorList->AddWithNewId(nullptr, ErrorObjectKey, "Fehlerobject");
    if (!errorObject) return;
    TUniversalList* records = errorObject->Children();
    TUniversalObject* entry = records->FindById(recordId, 0, true);
    if (!entry) {
        entry = records->Add(recordId, 0, 0, "");
        if (!entry) return;
        entry->SetHasResult(false);
        entry->SetChecked(false);
        entry->Children();
    }
    entry->SetWideString(detail, textId);
}

void TExNav::FormatMessage(const std::u16string& detail, int32_t textId, std::u16string& result) const {
    const std::u16string text = Texts ? Texts(textId) : std::u16string();
    result = text;
    if (detail.empty()) return;
    if (Contains(text, u"%s")) {
        WideFormat(text, {TFormatArg::Of(detail)}, result);
    } else if (Contains(text, u"%f") || Contains(text, u"%.2f")) {
        double v = 0;
        if (ToReal(detail, v)) WideFormat(text, {TFormatArg::Of(v)}, result);
    } else if (Contains(text, u"%d")) {
        int64_t v = 0;
        if (ToInteger(detail, v)) WideFormat(text, {TFormatArg::Of(v)}, result);
    } else {
        result = text + detail;
    }
}

std::u16string TExNav::FormatMessage(const std::u16string& detail, int32_t textId) const {
    std::u16string result;
    FormatMessage(detail, textId, result);
    return result;
}

// ---- layout pre-check -----------------------------------------------------------------------

bool TExNav::CheckLayout(const TDuebelList& anchorList, const TGeometrie& geometry, const TMaterial& material,
                         const TProgrammeinstellungen* settings, const TProjektParameter& project,
                         const TUniversalObject* rec, TUniversalList* errorList, bool withOutline) const {
    bool ok = true;
    const int32_t recordId = rec ? rec->Id : 0;
    auto fail = [&](int32_t textId, const std::u16string& detail) {
        ok = false;
        AddErrorMessage(errorList, recordId, textId, detail);
    };

    const bool cracked = material.GetCrackedConcrete();
    int64_t cMin = cracked ? GetMinEdgeDistanceCracked(rec) : GetMinEdgeDistanceUncracked(rec);
    const int64_t sMin = cracked ? GetMinSpacingCracked(rec) : GetMinSpacingUncracked(rec);
    const int32_t code = geometry.GetPlateType();

    // 1. Approval for the concrete state.
    if (cracked && !IsApprovedCracked(rec)) fail(MsgNotApprovedCracked, u"");
    if (!cracked && !IsApprovedUncracked(rec)) fail(MsgNotApprovedUncracked, u"");

    // 2. Strict edge rule for layouts with a second spacing.
    if (settings && settings->GetStrictEdgeRule() &&
        (LayoutHasSpacing(SpacingAxisY2, code) || LayoutHasSpacing(SpacingAxisZ2, code)))
        cMin = std::max(cMin, CeilSaturated(10.0 * GetAnchorEmbedmentDepth(rec)));

    // 3. Hole distance to the plate edge.
    const double df = GetAnchorClearanceHoleDiameter(rec);
    const int64_t holeEdge = CeilSaturated(1.2 * df);
    TPoint3DList outline;
    if (withOutline) ProjectPlateOutline(geometry, outline);
    bool holesInside = true;
    if (outline.Count > 0) {
        const TOutlineRingTest holeRing(outline, 1.2 * df);
        for (int32_t i = 0; i < anchorList.GetAnchorCount() && holesInside; ++i) {
            const TPrivateDuebel* anchor = anchorList.GetAnchor(i);
            TPoint2D pos;
            if (anchor) anchor->GetPosition(pos);
            TPoint centre;
            holesInside =
                RoundToDevice(pos.x, centre.X) && RoundToDevice(pos.y, centre.Y) && holeRing.Contains(centre);
        }
    } else {
        for (int32_t margin : {geometry.GetPlateMarginY1(), geometry.GetPlateMarginY2(),
                               geometry.GetPlateMarginZ1(), geometry.GetPlateMarginZ2()})
            if (margin < holeEdge) holesInside = false;
    }
    if (!holesInside) fail(MsgHoleToPlateEdge, DecimalText(holeEdge));

    // 4. Spacings the layout has.
    struct TSpacing {
        int32_t Axis;
        int32_t Value;
        const char16_t* Label;
    };
    const TSpacing spacings[] = {
        {SpacingAxisY1, geometry.GetAnchorSpacingY1(), u"; sy1 < "},
        {SpacingAxisY2, geometry.GetAnchorSpacingY2(), u"; sy4 < "},
        {SpacingAxisZ1, geometry.GetAnchorSpacingZ1(), u"; sz1 < "},
        {SpacingAxisZ2, geometry.GetAnchorSpacingZ2(), u"; sz4 < "},
    };
    for (const TSpacing& s : spacings)
        if (LayoutHasSpacing(s.Axis, code) && s.Value < sMin)
            fail(MsgInvalidSpacing, s.Label + DecimalText(sMin) + u" mm");

    // 5. Edge distance of the nearest existing concrete edge.
    int64_t edge = NoDistance;
    if (geometry.HasEdgeLeft()) edge = std::min<int64_t>(edge, geometry.GetEdgeDistanceLeft());
    if (geometry.HasEdgeRight()) edge = std::min<int64_t>(edge, geometry.GetEdgeDistanceRight());
    if (geometry.HasEdgeTop()) edge = std::min<int64_t>(edge, geometry.GetEdgeDistanceTop());
    if (geometry.HasEdgeBottom()) edge = std::min<int64_t>(edge, geometry.GetEdgeDistanceBottom());
    if (edge < cMin) fail(MsgInvalidEdgeDistance, u"; c < " + DecimalText(cMin) + u" mm");

    // 6. Spacing against edge distance: the record's line through (s_min, c) and (s, c_min).
    int64_t spacing = NoDistance;
    for (const TSpacing& s : spacings)
        if (s.Value != 0) spacing = std::min<int64_t>(spacing, s.Value);
    double s1, c1, s2, c2;
    if (cracked) {
        s1 = GetMinSpacingCracked(rec);
        c1 = GetEdgeAtMinSpacingCracked(rec);
        s2 = GetSpacingAtMinEdgeCracked(rec);
        c2 = GetMinEdgeDistanceCracked(rec);
    } else {
        s1 = GetMinSpacingUncracked(rec);
        c1 = GetEdgeAtMinSpacingUncracked(rec);
        s2 = GetSpacingAtMinEdgeUncracked(rec);
        c2 = GetMinEdgeDistanceUncracked(rec);
    }
    const double slope = s1 == s2 ? 0.0 : (c1 - c2) / (s1 - s2);
    if (!(static_cast<double>(edge) >= slope * static_cast<double>(spacing) + (c1 - slope * s1)))
        fail(MsgInvalidSpacingOrEdge, u"");

    // 7. Member thickness.
    const int32_t hMin = GetAnchorMinMemberThickness(rec);
    if (geometry.GetMemberThickness() < hMin)
        fail(MsgInvalidMemberThickness, u"; h < " + DecimalText(hMin) + u" mm");

    // 8. An article for the fixture thickness (plate rounded up plus the layer).
    const int64_t fixture =
        std::clamp<int64_t>(CeilSaturated(geometry.GetPlateThickness()) + geometry.GetLayerThickness(),
                            std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    if (!FindArticleForFixtureThickness(rec, static_cast<int32_t>(fixture))) {
        char detail[96];
        std::snprintf(detail, sizeof detail, "; tfix = %d mm > tfixmax = %d mm", static_cast<int>(fixture),
                      static_cast<int>(GetMaxFixtureThickness(rec, project.GetRegion())));
        fail(MsgFixtureTooThick, Ascii(detail));
    }

    // 9. Clamping with a stand-off layer.
    if (geometry.GetConsiderAnchorBending() && geometry.GetLayerThickness() > 0 && geometry.GetClamped() &&
        !IsClampedStandoffAllowed(rec))
        fail(MsgClampedStandoff, u"");

    return ok;
}
