#pragma once
// Helpers of the data-entry window tests: the build tree's installation as the program's, the
// language loader on a chosen language, and the screenshots of tests/support/Screenshot.h.

#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/Screenshot.h"

#include "platform/win/SpecialFolders.h"
#include "project/GetResources.h"

#include <QString>
#include <QWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>

// Points the platform at the build tree's program and a private configuration folder.
class TInputTestInstallation {
public:
    TInputTestInstallation() {
        namespace fs = std::filesystem;
        fs::create_directories(config_.Path() / ".quelvo");
        std::ofstream(config_.Path() / ".quelvo" / "user.reg")
            << "[Software\\Quelvo Oy]\n\"ShowAdd\"=dword:00000000\n";
        Win::TPlatformLocations locations;
        locations.ProgramFile = fs::path(QUELVO_BIN_DIR) / "QuelvoHelmquad";
        locations.UserConfigFolder = config_.Path();
        locations.DocumentsFolder = config_.Path();
        Win::SetPlatformLocations(locations);
    }
    ~TInputTestInstallation() { Win::ResetPlatformLocations(); }

private:
    TTempFolder config_;
};

// Loads language Number (2 German, 3 English, ...) into the program's language loader.
inline bool UseLanguage(int Number) {
    if (!LanguageLoader) LanguageLoader = std::make_unique<TGetResources>(1);
    return LanguageLoader->SelectLanguage(Number);
}
