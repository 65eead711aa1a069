#include "MainForm.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    TformQuelvoDuebelMain form;
    form.show();
    return application.exec();
}
