#pragma once
// What the main window asks of the world around it: the command line, the plain messages of the
// start-up checks, the calculation notice, the calculation libraries' folder and the desktop's
// programs. Each member starts as the program's own service; a test passes fakes instead.

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

struct TMainFormServices {
    // The program's services.
    static void ShowPlainErrorMessage(const QString& message);
    static void ShowCalcNotice(const QString& message);
    static std::optional<std::string> InstalledCalcLibraryFolder();
    static bool DesktopHasProgramFor(const QString& file, const QString& mimeType);
    static bool OpenFileWithDesktop(const QString& file);

    // Command-line arguments after the program name (the first one names a project file).
    QStringList CommandLineArguments;
    // The plain (not localized) error message of the start-up checks.
    std::function<void(const QString& message)> PlainErrorMessage = ShowPlainErrorMessage;
    // Tells the user once per run that candidates could not be calculated (empty: not told).
    std::function<void(const QString& message)> CalcNotice = ShowCalcNotice;
    // The calculation libraries' folder.
    std::function<std::optional<std::string>()> CalcLibraryFolder = InstalledCalcLibraryFolder;
    // Whether the desktop has a program for a file of that MIME type.
    std::function<bool(const QString& file, const QString& mimeType)> DesktopKnowsProgram =
        DesktopHasProgramFor;
    // Opens a file with the desktop's program.
    std::function<bool(const QString& file)> OpenWithDesktop = OpenFileWithDesktop;
};
