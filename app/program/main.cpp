// The program QuelvoHelmquad: one instance per program file, then the main window.

#include "app/mainwindow/MainForm.h"
#include "app/program/GLStart.h"
#include "drawing/Grafikanzeige.h"
#include "geometry/DoubleMatrix.h"
#include "platform/scene/GLSceneViewer.h"
#include "platform/scene/SceneOpenGL.h"
#include "platform/win/FailureLog.h"
#include "platform/win/HeapSettings.h"
#include "platform/win/SingleInstance.h"
#include "platform/win/SpecialFolders.h"
#include "project/GetResources.h"
#include "project/TextIds.h"
#include "project/ui/MyTntDialogs.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The window toolkit's fatal messages: one before its platform is up (no display, no platform
// plugin) is not the driver's failure, whatever span is open; the message then goes on as before.
QtMessageHandler ToolkitMessages = nullptr;
void OnToolkitMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg && QGuiApplication::platformName().isEmpty())
        if (TGLStartGuard* guard = InstalledGLStartGuard()) guard->NotTheDriver();
    if (ToolkitMessages) ToolkitMessages(type, context, message);
}

// A note over the window once it is on screen, after the start picture and any note of the
// opened project.
void NoteWhenShown(TformQuelvoDuebelMain& form, const char* name, int32_t text) {
    form.ShowWhenOnScreen(name, [text] {
        if (LanguageLoader)
            LocalizedMessageDlg(QString::fromStdU16String(LanguageLoader->GetText(text)), mtWarning, {mbOK},
                                0);
    });
}

} // namespace

int main(int argc, char** argv) {
    PrepareHeapForRepaints();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const TOpenGLSwitches switches = ReadOpenGLSwitches(arguments);
    if (switches.ProbeSwitchIgnored)
        Win::LogFailure(std::string(kProbeOpenGLSwitch) +
                        " is a switch of earlier releases of the program: this "
                        "start ignores it and goes on as usual");

    Win::TSingleInstance guard;
    if (!guard.Acquire()) return 0; // the running instance comes to the front; this start ends

    // Whether this start makes OpenGL contexts, decided before the first one: a driver that has
    // ended an earlier start inside one of its calls is not used again until it changes, the
    // verdict expires or the engineer takes it back.
    TGLStartGuard glGuard(TGLRecordFiles(TGLRecordFiles::FilesOfThisUser(Win::UserConfigFolder())),
                          StallLimitFrom(std::getenv(kStallLimitVariable)));
    const TGLDecision decision = switches.NoOpenGL ? TGLDecision::Use : glGuard.Decide();
    const TSceneOpenGL plan = PlanOpenGLStart({switches.NoOpenGL, decision});
    auto verdictText = [&glGuard] {
        const std::optional<TGLVerdict>& v = glGuard.VerdictOnThisDriver();
        if (!v) return std::string("a start ended inside a call of the graphics driver");
        return "a start " + std::string(v->How == "stalled" ? "stalled" : "ended") +
               " in the graphics driver's call " + v->Call + " (" +
               (v->How.empty() ? std::string("ended") : v->How) + ", " + std::to_string(v->Starts) +
               " starts without OpenGL since" + (v->Strings.empty() ? std::string() : "; " + v->Strings) +
               ")";
    };
    if (plan == TSceneOpenGL::Used) {
        if (decision == TGLDecision::Retry)
            Win::LogFailure("OpenGL tried again at this start: " + verdictText() +
                            ", and that verdict has expired; this start is guarded");
        glGuard.Activate();
        ToolkitMessages = qInstallMessageHandler(OnToolkitMessage);
    } else if (plan == TSceneOpenGL::SwitchedOff) {
        SetSceneOpenGL(plan);
        Win::LogFailure("OpenGL off at this start: asked for on the command line");
    } else {
        SetSceneOpenGL(plan);
        glGuard.StartWithoutOpenGL();
        Win::LogFailure("OpenGL off at this start: " + verdictText() +
                        ", and the driver has not changed since; OpenGL is used again once it has, once the "
                        "verdict expires, or when the engineer asks for it");
    }
    QApplication application(argc, argv);
    // The scenes' shared context is made here (the probe), its calls guarded as every call into the
    // driver; the drawing's context too, its driver's first resolve made on a thread of its own while
    // the window is built.
    if (plan == TSceneOpenGL::Used) PrepareSceneContext();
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
    // The window was built without OpenGL views where none is used (the answer stood before the
    // drawing was made): the engineer is told once, over the window. A start without OpenGL
    // asked for on the command line is not told what it asked for.
    const TSceneOpenGL openGL = SceneOpenGL();
    if (openGL == TSceneOpenGL::DriverEnded)
        form.ShowWhenOnScreen("OpenGLNoteWhenShown", [&glGuard] {
            if (!LanguageLoader) return;
            // The way back: the engineer may have the next start try OpenGL again.
            const QString text =
                QString::fromStdU16String(LanguageLoader->GetText(DrawingWithoutOpenGLText())) + "\n\n" +
                QString::fromStdU16String(LanguageLoader->GetText(TextId::OpenGLTryAgainQuestion));
            if (LocalizedMessageDlg(text, mtWarning, {mbYes, mbNo}, 0) == mrYes && glGuard.TryAgain())
                Win::LogFailure(
                    "OpenGL start guard: the verdict on this driver taken back; the next start uses "
                    "OpenGL, guarded");
        });
    else if (openGL != TSceneOpenGL::Used && openGL != TSceneOpenGL::SwitchedOff)
        NoteWhenShown(form, "OpenGLNoteWhenShown", DrawingWithoutOpenGLText());
    if (glGuard.Unguarded())
        NoteWhenShown(form, "OpenGLUnguardedNoteWhenShown", TextId::OpenGLStartUnguarded);
    form.show();
    return application.exec();
}
