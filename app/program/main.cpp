// The program QuelvoHelmquad: one instance per program file, then the main window.

#include "app/mainwindow/MainForm.h"
#include "app/program/GLStart.h"
#include "drawing/Grafikanzeige.h"
#include "geometry/DoubleMatrix.h"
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

    // Whether this start makes OpenGL contexts, decided before the first one: Qt makes its shared
    // context while the application object is built, and a driver that crashes there ends the
    // start before any window could say so.
    TGLStartGuard glGuard(TGLRecordFiles(TGLRecordFiles::FilesOfThisUser(Win::UserConfigFolder())),
                          StallLimitFrom(std::getenv(kStallLimitVariable)));
    const TGLStartVerdict verdict = switches.NoOpenGL ? TGLStartVerdict::None : glGuard.Verdict();
    const TSceneOpenGL plan = PlanOpenGLStart({switches.NoOpenGL, verdict});
    bool unguarded = false;
    if (plan == TSceneOpenGL::Used) {
        if (verdict == TGLStartVerdict::OtherDriver)
            Win::LogFailure("OpenGL used again at this start: a start ended while the graphics driver was " +
                            glGuard.VerdictSpans() + ", but the driver has changed since");
        InstallGLStartGuard(&glGuard);
        glGuard.Activate();
        unguarded = !glGuard.Begin(TGLSpan::Contexts);
        ToolkitMessages = qInstallMessageHandler(OnToolkitMessage);
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    } else if (plan == TSceneOpenGL::SwitchedOff) {
        SetSceneOpenGL(plan);
        Win::LogFailure("OpenGL off at this start: asked for on the command line");
    } else {
        SetSceneOpenGL(plan);
        glGuard.KeepVerdict();
        const std::string spans = glGuard.VerdictSpans();
        const std::string strings = glGuard.VerdictStrings();
        Win::LogFailure("OpenGL off at this start: a start ended while the graphics driver was " +
                        (spans.empty() ? std::string("at a first use") : spans) +
                        (strings.empty() ? std::string() : " (" + strings + ")") +
                        ", and the driver has not changed since; OpenGL is used again once it has");
    }
    QApplication application(argc, argv);
    if (plan == TSceneOpenGL::Used) {
        SceneOpenGLAvailable(); // the probe makes its context here, inside the span
        glGuard.End(TGLSpan::Contexts);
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
    // The window was built without OpenGL views where none is used (the answer stood before the
    // drawing was made): the engineer is told once, over the window. A start without OpenGL
    // asked for on the command line is not told what it asked for.
    const TSceneOpenGL openGL = SceneOpenGL();
    if (openGL != TSceneOpenGL::Used && openGL != TSceneOpenGL::SwitchedOff)
        NoteWhenShown(form, "OpenGLNoteWhenShown", DrawingWithoutOpenGLText());
    if (unguarded) NoteWhenShown(form, "OpenGLUnguardedNoteWhenShown", TextId::OpenGLStartUnguarded);
    form.show();
    return application.exec();
}
