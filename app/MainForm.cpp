/*
 * Constructs the main window under the object name formQuelvoDuebelMain.
 */
#include "MainForm.h"

TformQuelvoDuebelMain::TformQuelvoDuebelMain(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("formQuelvoDuebelMain"));
}

TformQuelvoDuebelMain::~TformQuelvoDuebelMain() = default;
