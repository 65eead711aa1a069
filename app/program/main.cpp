// The program QuelvoHelmquad: one instance per program file, then the main window.

#include "app/mainwindow/MainForm.h"
#include "app/program/GLStart.h"
#include "drawing/Grafikanzeige.h"
#include "geometry/DoubleMatrix.h"
#include "platform/scene/SceneOpenGL.h"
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
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>
#include <QWindow>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The child started beside a start that found the guard: it makes Qt's shared context and the
// probe's as a start does, draws as the drawing does, and tells by its exit code (a driver that
// crashes ends it otherwise).
int ProbeOpenGLInThisProcess(int argc, char** argv) {
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QGuiApplication application(argc, argv);
    if (!SceneOpenGLAvailable()) return kProbeNoContext;
    return DrawTestFrame() ? kProbeContextMade : kProbeNoContext;
}

// The probe in a child process beside this start (the program itself with the probe switch and
// this start's arguments, the window system's options among them), limited to the watchdog's
// time. When it shows that the driver no longer ends a start, the guard goes and the next start
// uses OpenGL; a child still running when the program ends is ended with it, and the guard stays.
class TProbeBeside {
public:
    TProbeBeside(const std::vector<std::string>& arguments, std::chrono::milliseconds limit,
                 const TGLStartGuard& guard)
        : FGuard(guard) {
        QStringList childArguments{QString::fromLatin1(kProbeOpenGLSwitch.data(), kProbeOpenGLSwitch.size())};
        for (const std::string& a : arguments) childArguments << QString::fromStdString(a);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kProbeMarkerVariable, QString::number(QCoreApplication::applicationPid()));
        FChild.setProcessEnvironment(environment);
        FChild.setProcessChannelMode(QProcess::ForwardedChannels);
        QObject::connect(&FChild, &QProcess::finished, [this](int code, QProcess::ExitStatus status) {
            Win::TProgramEnd end;
            end.Kind = status == QProcess::NormalExit ? Win::TProgramEnd::TKind::Exited
                                                      : Win::TProgramEnd::TKind::Signalled;
            end.ExitCode = code;
            Judge(FTimedOut ? TGLChildProbe::Crashed : ChildProbeFromEnd(end));
        });
        QObject::connect(&FChild, &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) Judge(TGLChildProbe::NotStarted);
        });
        FLimit.setSingleShot(true);
        QObject::connect(&FLimit, &QTimer::timeout, [this] {
            FTimedOut = true;
            FChild.kill();
        });
        FLimit.start(limit);
        FChild.start(QString::fromStdString(Win::ProgramFilePath().string()), childArguments);
    }
    ~TProbeBeside() {
        FLimit.stop();
        QObject::disconnect(&FChild, nullptr, nullptr, nullptr);
        if (FChild.state() != QProcess::NotRunning) {
            FChild.kill();
            FChild.waitForFinished(-1);
        }
    }
    TProbeBeside(const TProbeBeside&) = delete;
    TProbeBeside& operator=(const TProbeBeside&) = delete;

private:
    void Judge(TGLChildProbe probe) {
        FLimit.stop();
        if (ChildProbeClearsGuard(probe)) {
            FGuard.Remove();
            Win::LogFailure("OpenGL probe beside this start: the graphics driver made its context and drew "
                            "without ending the child; the next start uses OpenGL");
        } else {
            Win::LogFailure("OpenGL probe beside this start: the graphics driver still ends the child; the "
                            "next start runs without OpenGL too");
        }
    }
    const TGLStartGuard& FGuard;
    QProcess FChild;
    QTimer FLimit;
    bool FTimedOut = false;
};

// Calls done once the window has been exposed and its first frame composed: the window system's
// first expose is handled (the frame painted, composed and flushed) before the queued call runs.
class TFirstExposure final : public QObject {
public:
    TFirstExposure(QWindow* window, std::function<void()> done) : QObject(window), FDone(std::move(done)) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QMetaObject::invokeMethod(
                this,
                [this] {
                    deleteLater();
                    FDone();
                },
                Qt::QueuedConnection);
        }
        return false;
    }

private:
    std::function<void()> FDone;
};

void AfterFirstExposure(QWindow* window, std::function<void()> done) {
    if (window) new TFirstExposure(window, std::move(done));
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
    const TOpenGLSwitches switches = ReadOpenGLSwitches(arguments, std::getenv(kProbeMarkerVariable));
    if (switches.ProbeOpenGL) return ProbeOpenGLInThisProcess(argc, argv);
    if (switches.ProbeSwitchIgnored)
        Win::LogFailure(std::string(kProbeOpenGLSwitch) + " is the program's own switch for its probe child: "
                                                          "this start goes on as usual");

    Win::TSingleInstance guard;
    if (!guard.Acquire()) return 0; // the running instance comes to the front; this start ends

    // Whether this start makes OpenGL contexts, decided before the first one: Qt makes its shared
    // context while the application object is built, and a driver that crashes there ends the
    // start before any window could say so.
    const std::chrono::milliseconds stallLimit = StallLimitFrom(std::getenv(kStallLimitVariable));
    const TGLStartGuard glGuard(TGLStartGuard::FilesOfThisUser(Win::UserConfigFolder()));
    TGLStartSteps glSteps(glGuard);
    TStallWatchdog watchdog(stallLimit);
    TGLStartFacts facts;
    facts.NoOpenGLSwitch = switches.NoOpenGL;
    facts.GuardFound = glGuard.Present();
    const TGLStartPlan plan = PlanOpenGLStart(facts);
    bool unguarded = false;
    if (plan.OpenGL == TSceneOpenGL::Used) {
        unguarded = !glSteps.Begin(TGLStartSteps::TStep::Contexts);
        watchdog.Arm("making the first OpenGL context");
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    } else {
        SetSceneOpenGL(plan.OpenGL);
        Win::LogFailure(
            plan.OpenGL == TSceneOpenGL::SwitchedOff
                ? "OpenGL off at this start: asked for on the command line"
                : "OpenGL off at this start: a start ended while the graphics driver made or drew "
                  "OpenGL, and no probe since has shown otherwise");
    }
    QApplication application(argc, argv);
    if (plan.OpenGL == TSceneOpenGL::Used) {
        // The probe: its context stood (or was refused) without a crash. Where it can draw, the
        // guard stays over the window's first composed frame, the drawing's first frame and the
        // first picture.
        if (SceneOpenGLAvailable()) {
            glSteps.Begin(TGLStartSteps::TStep::WindowComposed);
            auto step = [](TSceneFirstUse use) {
                return use == TSceneFirstUse::Picture ? TGLStartSteps::TStep::Picture
                                                      : TGLStartSteps::TStep::DrawingFrame;
            };
            TSceneFirstUseWatch watch;
            watch.Begin = [&, step](TSceneFirstUse use) {
                glSteps.Begin(step(use));
                watchdog.Arm(use == TSceneFirstUse::Picture ? "drawing the first picture off screen"
                                                            : "painting the drawing's first frame");
            };
            watch.Painted = [&](TSceneFirstUse) { watchdog.Disarm(); };
            watch.Done = [&, step](TSceneFirstUse use) { glSteps.End(step(use)); };
            WatchSceneFirstUses(std::move(watch));
        }
        watchdog.Disarm();
        glSteps.End(TGLStartSteps::TStep::Contexts);
    }
    std::unique_ptr<TProbeBeside> probe;
    if (plan.ProbeBeside) probe = std::make_unique<TProbeBeside>(arguments, stallLimit, glGuard);
    // The matrix solver's messages appear in the program's message dialog (inside a paint they
    // are only logged).
    SetMatrixMessageHook([](const std::string& Text) {
        LocalizedMessageDlg(QString::fromUtf8(Text.c_str()), mtCustom, {mbOK}, 0);
    });
    TMainFormServices services;
    for (const QString& argument : application.arguments().mid(1))
        if (!IsOpenGLSwitch(argument.toStdString())) services.CommandLineArguments.push_back(argument);
    TformQuelvoDuebelMain form(std::move(services));
    const struct TStopWatching {
        ~TStopWatching() { WatchSceneFirstUses({}); }
    } stopWatching;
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
    if (glSteps.Open(TGLStartSteps::TStep::WindowComposed))
        AfterFirstExposure(form.windowHandle(), [&] { glSteps.End(TGLStartSteps::TStep::WindowComposed); });
    return application.exec();
}
