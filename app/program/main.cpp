// The program QuelvoHelmquad: one instance per program file, then the main window.

#include "app/mainwindow/MainForm.h"
#include "geometry/DoubleMatrix.h"
#include "platform/scene/GLSceneViewer.h"
#include "platform/win/SingleInstance.h"
#include "project/GetResources.h"
#include "project/TextIds.h"
#include "project/ui/MyTntDialogs.h"

#include <QApplication>

int main(int argc, char** argv) {
    Win::TSingleInstance guard;
    if (!guard.Acquire()) return 0; // the running instance comes to the front; this start ends

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    // The matrix solver's messages appear in the program's message dialog (inside a paint they
    // are only logged).
    SetMatrixMessageHook([](const std::string& Text) {
        LocalizedMessageDlg(QString::fromUtf8(Text.c_str()), mtCustom, {mbOK}, 0);
    });
    TMainFormServices services;
    services.CommandLineArguments = application.arguments().mid(1);
    TformQuelvoDuebelMain form(std::move(services));
    if (!form.Started()) return 0;
    form.WatchSingleInstance(&guard);
    // The window was built without OpenGL views where no context can be made (the probe ran
    // before the drawing was made): the engineer is told once, over the window, after the start
    // picture and any note of the opened project.
    if (!SceneOpenGLAvailable())
        form.ShowWhenOnScreen("OpenGLNoteWhenShown", [] {
            if (LanguageLoader)
                LocalizedMessageDlg(
                    QString::fromStdU16String(LanguageLoader->GetText(TextId::DrawingNeedsOpenGL)), mtWarning,
                    {mbOK}, 0);
        });
    form.show();
    return application.exec();
}
