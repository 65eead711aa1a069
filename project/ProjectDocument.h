#pragma once
// The project document: the open project (project list and its seven views), the program
// settings (settings list and view, read from and written to the settings file), the results
// of the last calculation of all candidates, the editor maxima, the load-direction signs, the
// two dimension recency lists and the colour scheme, with the file name, the modified flag and
// its notification, the last changed input and the selected anchor.
//
// Every view is bound to an object of its list at all times: whatever clears or replaces a
// list rebinds the views at once, and an object that a file lacks is created with its reset
// values.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "project/ColorParameters.h"
#include "project/Datenformat.h"
#include "project/IntelligentArray.h"
#include "project/SignOf.h"
#include "project/TextIds.h"

// Upper limits (mm) of the numeric editors of the plate dimensions.
class TMaxValues {
public:
    int32_t MaxPlateWidthY = 0;
    int32_t MaxSpacingY1 = 0;
    int32_t MaxMarginY1 = 0;
    int32_t MaxMarginY2 = 0;
    int32_t MaxSpacingY2 = 0;
    int32_t MaxPlateWidthZ = 0;
    int32_t MaxSpacingZ1 = 0;
    int32_t MaxMarginZ1 = 0;
    int32_t MaxMarginZ2 = 0;
    int32_t MaxSpacingZ2 = 0;
    // Plate widths 1500, every spacing and margin 1000.
    void Reset();
};

// Eighteen load-direction signs (+1 or -1), in the component order N, V_y, V_z, M_x, M_y, M_z:
// positions 1 to 6 the design values, 7 to 12 the permanent values, 13 to 18 the variable values.
class TLastenPositions {
public:
    static constexpr int32_t Count = 18;
    static constexpr int32_t DesignBase = 1;
    static constexpr int32_t PermanentBase = 7;
    static constexpr int32_t VariableBase = 13;
    // The sign at a position 1 to 18; +1 for any other position.
    int32_t Get(int32_t position) const;
    // Stores +1 for v >= 0, else -1 (nothing for a position outside 1 to 18).
    void SetFromValue(int32_t position, double v);
    void Set(int32_t position, int32_t sign);
    // The sign of a value: +1 when v >= 0, else -1.
    void Reset(); // all +1

private:
    int32_t FSigns[Count] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
};

class TParameters {
public:
    using TNotify = std::function<void(void* sender)>;

    static constexpr int32_t DefaultFileFormatVersion = 0; // the current version (16)
    static constexpr int32_t TextUnnamedProject = TextId::Unknown;
    static constexpr int32_t TextAllDiameters = TextId::All;

    // texts: the language library's text function (an unset one gives empty texts).
    explicit TParameters(TViewTextSource texts = {});
    ~TParameters();
    TParameters(const TParameters&) = delete;
    TParameters& operator=(const TParameters&) = delete;

    // ---- owned members (public: the other parts read them directly) ----
    std::unique_ptr<TUniversalList> ProjectList;
    std::unique_ptr<TGeometrie> Geometry;
    std::unique_ptr<TMaterial> Material;
    std::unique_ptr<TBelastung> Loads;
    std::unique_ptr<TDuebelList> AnchorList;
    std::unique_ptr<TErgebnis> Results;
    std::unique_ptr<TUniversalList> SettingsList;
    std::unique_ptr<TProgrammeinstellungen> Settings;
    std::unique_ptr<TAnschlussprofil> Profile;
    std::unique_ptr<TProjektParameter> ProjectData;
    std::unique_ptr<TUniversalList> ResultList;
    TMaxValues MaxValues;
    TIArray DimensionOrderY; // "b1" to "b4"
    TIArray DimensionOrderZ; // "d1" to "d4"
    TLastenPositions LoadSigns;
    std::unique_ptr<TColorParameter> Colors; // a TQuelvoColors

    // Catalogue record of the anchor selected in the anchor list; not owned; nullptr for none.
    TUniversalObject* SelectedAnchor = nullptr;
    // Path of the project file (UTF-8, as the store takes file names); empty for a project never
    // saved.
    std::string FileName;
    // Parameter id (10001 to 10106) of the input changed last; -1 at creation.
    int32_t LastChangedParameter = -1;
    // Run-time outcome of the selected anchor's single calculation, never saved: true only while
    // the results belong to the selected anchor's current input (both libraries completed its
    // case with 0 and it carries no error). The calculation sets it; every change
    // (SetModified(true)), NewProject and LoadProject clear it, and so does whoever changes the
    // selected anchor.
    bool SelectedCaseOk = false;

    // Ids of the values the opened project file holds as another kind than the views read them
    // (each then reads as its absent value; dropped, but for an optional value, which is kept as
    // the file holds it, Datenformat.h IsOptionalProjectValue), in the order geometry, material, loads,
    // profile, results, project data; set by LoadProject, empty after NewProject. The window tells them once
    // after opening.
    std::vector<int32_t> IgnoredValueIds;
    // Type ids of the project objects the opened file lacks (a removed object, or one whose type
    // id is damaged), which the views then made with their reset values; set by LoadProject,
    // empty after NewProject. Their values count as missing from the file.
    std::vector<int32_t> MissingObjectIds;

    // Raised with sender nullptr when the modified flag is set to true.
    TNotify OnChange;
    // Told whenever the modified flag is set, true or false (by SetModified, before OnChange, and
    // by NewProject, a read project and a save, which clear it): what follows the project's
    // unsaved changes reads Modified() here.
    std::function<void()> OnModifiedState;
    // Raised with sender nullptr by NewProjectCommand.
    TNotify OnNewProject;
    // Told once when the settings file exists but cannot be read (the store's text); the
    // settings then keep their defaults.
    std::function<void(const std::string& message)> OnSettingsMessage;

    // ---- environment (replaceable for tests) ----
    // The application-data folder (ending in '/'); GetAppDataFolder unless replaced.
    std::function<std::optional<std::u16string>()> AppDataFolder;
    // The language number chosen at setup, -1 for none; ReadSetupLanguage unless replaced.
    std::function<int32_t()> SetupLanguage;
    TViewTextSource Texts;

    bool Modified() const { return FModified; }
    void SetModified(bool value);

    // ---- projects ----
    // Resets every project view, the signs, maxima and recency-free state, and writes the
    // new-project values; the file name becomes empty and the project unmodified.
    void NewProject();
    // NewProject, then the file name text 220003 and OnNewProject; true.
    bool NewProjectCommand();
    // Reads a project file. On success the project is replaced, the views are bound (objects
    // the file lacks are created with their reset values), the project data get their defaults,
    // the anchors are generated from the layout code and the dimension chain (stored positions
    // and forces are not kept) and the file name is taken. A file that cannot be read leaves the open
    // project, its file name and its modified flag as they were: false, or the store's read error passed on
    // in the store's exception mode.
    bool LoadProject(const std::string& fileName);
    // Saves the project list (compressed, current version); the previous file stays until the
    // new one is complete. On success the file name is taken and the project is unmodified; a
    // failed save leaves both: false, or the store's write error in its exception mode.
    bool SaveProject(const std::string& fileName);
    // Reads a project from the bytes of a project file (as the store writes them), as
    // LoadProject does, and takes fileName as the project's file name; the file itself is not
    // read. The bytes that do not read leave the project as it was, as LoadProject does.
    bool LoadProjectBytes(std::span<const uint8_t> bytes, const std::string& fileName);
    // The same for wide file names (UTF-16), as the windows hold them.
    bool LoadProject(const std::u16string& fileName);
    bool SaveProject(const std::u16string& fileName);
    // Replaces the project by a deep copy of the list (a calculated case) and rebinds the views.
    void AssignFrom(const TUniversalList& list);
    // Binds the seven project views to the project list; a view whose object is missing gets a
    // fresh object with its reset values.
    // Binds every view to its object of the project list, making the objects the list lacks with
    // their reset values; answers the type ids of those.
    std::vector<int32_t> BindViews();

    // ---- settings ----
    // The settings file: <application-data folder>.quelvo/Helmquad/Helmquad.conf; empty when
    // no application-data folder is known.
    std::string SettingsFilePath() const;
    // Reads the settings file (empty name: the default). Missing file: the language becomes the
    // setup language, false. A file that exists but cannot be read never stops the program: the
    // settings keep their defaults with the setup language, OnSettingsMessage is told once, false.
    bool LoadSettings(const std::string& fileName = std::string());
    // Writes the recent files into the settings and saves the settings file (empty name: the
    // default; compressed, current version; missing folders are created; the previous file
    // stays until the new one is complete).
    bool SaveSettings(const std::string& fileName = std::string());
    bool LoadSettings(const std::u16string& fileName);
    bool SaveSettings(const std::u16string& fileName);

    // ---- editing helpers ----
    // Recomputes the margin maxima (plate width less 8 mm, less 16 mm per spacing in use) and
    // cuts margins that exceed them, recomputing the opposite margin.
    void UpdateMaxValues();
    // Switches the load input between design values (true) and characteristic values (false).
    void SetDesignLoads(bool value);
    // Zeroes the utilisations and the tension points of the results.
    void ZeroResults();

    // ---- anchor-diameter filter (project data 3333) ----
    void AddDiameterFilter(double d);
    void RemoveDiameterFilter(double d);
    bool HasDiameterFilter(double d) const;
    void GetDiameterFilterText(std::u16string& text) const;
    std::u16string GetDiameterFilterText() const;

private:
    bool FModified = false;
    // The steps of a successful read: the loaded list's objects become the project.
    void TakeLoadedProject(TUniversalList& loaded, const std::string& fileName);
    void ResetSettings();
    bool ReadDiameterFilter(TDoubleList& list) const;
    void WriteDiameterFilter(const TDoubleList& list);
    std::u16string Text(int32_t id) const { return Texts ? Texts(id) : std::u16string(); }
};
