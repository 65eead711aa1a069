// The program QuelvoHelmquad: one instance per program file, then the main window.

#include "app/mainwindow/MainForm.h"
#include "geometry/DoubleMatrix.h"
#include "platform/scene/GLSceneViewer.h"
#include "platform/scene/GLStart.h"
#include "platform/win/FailureLog.h"
#include "platform/win/HeapSettings.h"
#include "platform/win/Process.h"
#include "platform/win/SingleInstance.h"
#include "platform/win/SpecialFolders.h"
#include "project/GetResources.h"
#include "project/TextIds.h"
#include "project/ui/MyTntDialogs.h"

#include <QApplication>
#include <QGuiApplication>

#include <chrono>
#include <string>
#include <vector>

namespace {

// The child started by a start that found the guard: it makes Qt's shared context and the probe's
// as a start does, and tells by its exit code (a driver that crashes ends it with the signal).
int ProbeOpenGLInThisProcess(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication application(argc, argv);
    return SceneOpenGLAvailable() ? kProbeContextMade : kProbeNoContext;
}

// The probe in a child process, the program itself with the probe switch and this start's
// arguments (the window system's options among them). A child that hangs in the driver counts as
// crashed once its time is up.
TGLChildProbe ProbeOpenGLInChild(const std::vector<std::string>& arguments) {
    std::vector<std::string> childArguments{std::string(kProbeOpenGLSwitch)};
    childArguments.insert(childArguments.end(), arguments.begin(), arguments.end());
    return ChildProbeFromEnd(
        Win::RunProgram(Win::ProgramFilePath(), childArguments, std::chrono::seconds(30)));
}

} // namespace

int main(int argc, char** argv) {
    PrepareHeapForRepaints();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const TOpenGLSwitches switches = ReadOpenGLSwitches(arguments);
    if (switches.ProbeOpenGL) return ProbeOpenGLInThisProcess(argc, argv);

    Win::TSingleInstance guard;
    if (!guard.Acquire()) return 0; // the running instance comes to the front; this start ends

    // Whether this start makes OpenGL contexts, decided before the first one: Qt makes its shared
    // context while the application object is built, and a driver that crashes there ends the
    // start before any window could say so.
    const TGLStartGuard glGuard(TGLStartGuard::FileIn(Win::UserConfigFolder()));
    TGLStartFacts facts;
    facts.NoOpenGLSwitch = switches.NoOpenGL;
    facts.GuardFound = glGuard.Present();
    if (ChildProbeNeeded(facts)) facts.Child = ProbeOpenGLInChild(arguments);
    const TGLStartPlan plan = PlanOpenGLStart(facts);
    if (plan.UseOpenGL) {
        if (plan.WriteGuard) glGuard.Write();
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    } else {
        SetSceneOpenGLAvailable(false);
        Win::LogFailure(plan.Reason == TGLOffReason::Asked
                            ? "OpenGL off at this start: asked for on the command line"
                            : "OpenGL off at this start: a start ended while the graphics driver made an "
                              "OpenGL context, and a probe in a child process did not make one either");
    }
    QApplication application(argc, argv);
    if (plan.UseOpenGL) {
        SceneOpenGLAvailable(); // the probe: its context stood (or was refused) without a crash
        if (plan.WriteGuard) glGuard.Remove();
    }
    // The matrix solver's messages appear in the program's message dialog (inside a paint they
    // are only logged).
    SetMatrixMessageHook([](const std::string& Text) {
        LocalizedMessageDlg(QString::fromUtf8(Text.c_str()), mtCustom, {mbOK}, 0);
    });
    TMainFormServices services;
    for (const QString& argument : application.arguments().mid(1))
        if (!IsOpenGLSwitch(argument.toStdString())) services.CommandLineArguments.push_back(argument);
    TformQuelvoDuebelMain form(std::move(services));
    if (!form.Started()) return 0;
    form.WatchSingleInstance(&guard);
    // The window was built without OpenGL views where no context can be made (the probe ran
    // before the drawing was made): the engineer is told once, over the window, after the start
    // picture and any note of the opened project. A start without OpenGL asked for on the
    // command line is not told what it asked for.
    if (!SceneOpenGLAvailable() && plan.Reason != TGLOffReason::Asked)
        form.ShowWhenOnScreen("OpenGLNoteWhenShown", [] {
            if (LanguageLoader)
                LocalizedMessageDlg(
                    QString::fromStdU16String(LanguageLoader->GetText(TextId::DrawingNeedsOpenGL)), mtWarning,
                    {mbOK}, 0);
        });
    form.show();
    return application.exec();
}
