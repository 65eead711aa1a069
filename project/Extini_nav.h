#pragma once
// The installed catalogues (anchor types and connection profiles), read once and never
// written, and the layout pre-check that decides before any calculation whether an anchor type
// fits the current plate, layout and concrete member.
//
// Pre-check messages are filed into a caller's list: an object with key 3 ("Fehlerobject"),
// under it one child per record (object id = the record's id), and on that child one
// wide-string property per failed check (id = text identifier, value = detail text).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "project/Cause.h"
#include "project/Datenformat.h"
#include "project/TextIds.h"

// Text identifiers of the pre-check messages.
enum : int32_t {
    MsgHoleToPlateEdge = TextId::DistanceOfScrewFromFixture, // "Distance of  screw from fixture edge < %d mm"
    MsgFixtureTooThick =
        TextId::FixtureThicknessRespThicknessOf, // fixture or layer too thick for every article
    MsgClampedStandoff =
        TextId::InterspaceInstallationWithClampingNot, // stand-off installation with clamping not allowed
    MsgNotApprovedCracked = TextId::TheAnchorIsNotApproved,         // not approved for cracked concrete
    MsgNotApprovedUncracked = TextId::TheAnchorIsNotApprovedForNon, // not approved for non-cracked concrete
    MsgInvalidSpacing = TextId::InvalidSpacing,
    MsgInvalidSpacingOrEdge = TextId::InvalidSpacingOrEdgeDistance,
    MsgInvalidMemberThickness = TextId::InvalidMemberThickness,
    MsgInvalidEdgeDistance = TextId::InvalidEdgeDistance,
};

class TExNav {
public:
    static constexpr const char* AnchorFileName = "QuelvoAnchors.db";
    static constexpr const char* CustomAnchorFileName = "CustomAnchors.db";
    static constexpr const char* ProfileFileName = "profiles.db";
    static constexpr int32_t ErrorObjectKey = 3;
    // The object key of a record: 0 for the installed anchors, 1 for the user-defined ones.
    static constexpr int32_t InstalledAnchorKey = 0;
    static constexpr int32_t CustomAnchorKey = 1;
    static constexpr int32_t NoDistance = 2147483647;

    // The catalogue folder under the common-files folder (which ends in a separator).
    static std::string DataFolder(const std::string& commonFilesFolder);

    // Creates both lists and loads the catalogues from dataFolder (ending in a separator); an
    // empty folder name loads nothing. texts gives the language texts of FormatMessage.
    explicit TExNav(const std::string& dataFolder, TViewTextSource texts = {});
    // The catalogues of the installation: "Quelvo Shared/data/" under the common-files folder
    // (none when the installation names no common-files folder).
    explicit TExNav(TViewTextSource texts);
    static std::string InstalledDataFolder();
    ~TExNav();
    TExNav(const TExNav&) = delete;
    TExNav& operator=(const TExNav&) = delete;

    // Reads the main and the custom anchor catalogue, drops every record that is not active
    // (id 64), then reads the profile catalogue. Each file is read once and parsed from those
    // bytes; the main and the profile catalogue only when the installation record beside the
    // program lists them as they are (InstallationRecord.h), the custom catalogue, which the
    // build does not make, as it is. A catalogue that cannot be read, is refused or does not
    // parse adds nothing; its error, naming the file, is reported once through the store's
    // message path and kept in AnchorCatalogueError, CustomAnchorCatalogueError or
    // ProfileCatalogueError. A missing custom catalogue is no error.
    // The custom catalogue adds user-defined anchors only: a record that carries another key than
    // the user-defined anchors' (the installed anchors' key or any other), repeats the id of a record the
    // catalogue holds, or has a value outside its domain (AnchorRecordDomains.h) is not added; the records
    // refused are named, each with its reason, in one such report.
    void LoadCatalogues();

    // Runs every check in order (approval, hole distance to the plate edge, spacings, edge
    // distance, spacing against edge distance, member thickness, article for the fixture
    // thickness, clamping with a stand-off layer) and files one message per failed check;
    // true when all pass. The hole distance is tested against the outline of the project's plate
    // (its layout code and plate widths); only a layout code without a plate shape, or
    // withOutline false, tests the four margins instead. settings and errorList may be null.
    bool CheckLayout(const TDuebelList& anchorList, const TGeometrie& geometry, const TMaterial& material,
                     const TProgrammeinstellungen* settings, const TProjektParameter& project,
                     const TUniversalObject* rec, TUniversalList* errorList, bool withOutline = true) const;

    // The shown form of one filed message: the language text of textId, filled with the detail
    // where it has a placeholder (%s as text, %f/%.2f as a number, %d as a whole number; a detail
    // that does not convert is left out), else followed by the detail.
    void FormatMessage(const std::u16string& detail, int32_t textId, std::u16string& result) const;
    std::u16string FormatMessage(const std::u16string& detail, int32_t textId) const;

    // Files one message (nothing when errorList is null).
    static void AddErrorMessage(TUniversalList* errorList, int32_t recordId, int32_t textId,
                                const std::u16string& detail);

    TUniversalList& Anchors() { return *FAnchors; }
    const TUniversalList& Anchors() const { return *FAnchors; }
    TUniversalList& Profiles() { return *FProfiles; }
    const TUniversalList& Profiles() const { return *FProfiles; }

    const std::string& DataFolderPath() const { return FDataFolder; }
    // The store's error text when a catalogue could not be read; empty otherwise.
    std::string AnchorCatalogueError;
    std::string CustomAnchorCatalogueError;
    std::string ProfileCatalogueError;
    TViewTextSource Texts;

private:
    // The refusal line of a custom record in the language of texts (empty: it is added).
    static std::string CustomRecordRefusal(const TUniversalObject* rec, const TUniversalList& catalogue,
                                           const TCauseTexts& texts);
    std::string FDataFolder;
    std::unique_ptr<TUniversalList> FAnchors;
    std::unique_ptr<TUniversalList> FProfiles;
};

// Fills a text with %s, %d, %u, %x, %f, %e, %g (with flags, width and precision) and %% from
// the arguments in order, as the wide format routine of the system does. False when an argument
// is missing or of the wrong kind for its placeholder; result is then unchanged.
struct TFormatArg {
    enum class Kind { Text, Integer, Real } K;
    std::u16string Text;
    int64_t Integer = 0;
    double Real = 0;
    static TFormatArg Of(const std::u16string& t) { return {Kind::Text, t, 0, 0}; }
    static TFormatArg Of(int64_t v) { return {Kind::Integer, {}, v, 0}; }
    static TFormatArg Of(double v) { return {Kind::Real, {}, 0, v}; }
};
bool WideFormat(const std::u16string& format, const std::vector<TFormatArg>& args, std::u16string& result);
