#pragma once
// What the main window asks of the world around it: the command line, the plain messages of the
// start-up checks, the error messages, the calculation notice, the calculation libraries' folder,
// the desktop's programs and the plate drawing as the change protocol calls it. Each member starts
// as the program's own service; a test passes fakes instead.

#include "app/widgets/HandlerGuard.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <string>

class IPlateDrawingCalls;

struct TMainFormServices {
    // The program's services.
    static void ShowPlainErrorMessage(const QString& message);
    static void ShowCalcNotice(const QString& message);
    static std::optional<std::string> InstalledCalcLibraryFolder();
    static bool DesktopHasProgramFor(const QString& file, const QString& mimeType);
    static bool OpenFileWithDesktop(const QString& file);

    // Command-line arguments after the program name (the first one names a project file).
    QStringList CommandLineArguments;
    // The plain (not localized) error message of the start-up checks made before a language is
    // loaded (the installation record, a language library).
    std::function<void(const QString& message)> PlainErrorMessage = ShowPlainErrorMessage;
    // The message of an exception that ended a command or handler of the window, and of a
    // project or settings file that could not be read or written (empty: not shown).
    std::function<void(const QString& message)> ExceptionMessage = ShowInErrorBox;
    // Tells the user once per run that candidates could not be calculated (empty: not told).
    std::function<void(const QString& message)> CalcNotice = ShowCalcNotice;
    // The calculation libraries' folder.
    std::function<std::optional<std::string>()> CalcLibraryFolder = InstalledCalcLibraryFolder;
    // Whether the desktop has a program for a file of that MIME type.
    std::function<bool(const QString& file, const QString& mimeType)> DesktopKnowsProgram =
        DesktopHasProgramFor;
    // Opens a file with the desktop's program.
    std::function<bool(const QString& file)> OpenWithDesktop = OpenFileWithDesktop;
    // The plate drawing as the change protocol calls it: given the window's plate drawing (null
    // while there is none), the drawing to call (null: none). Empty: the window's plate drawing.
    std::function<IPlateDrawingCalls*(IPlateDrawingCalls* plateDrawing)> PlateDrawingCalls;
};
