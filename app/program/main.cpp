// The program QuelvoHelmquad: one instance per program file, then the main window.

#include "MainForm.h"
#include "SingleInstance.h"

#include <QApplication>

int main(int argc, char** argv) {
    Win::TSingleInstance guard;
    if (!guard.Acquire()) return 0; // the running instance comes to the front; this start ends

    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);
    TformQuelvoDuebelMain::CommandLineArguments = application.arguments().mid(1);
    TformQuelvoDuebelMain form;
    if (!form.Started()) return 0;
    form.WatchSingleInstance(&guard);
    form.show();
    return application.exec();
}
