#pragma once
// The main window of the program.

#include <QMainWindow>

class TformQuelvoDuebelMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TformQuelvoDuebelMain(QWidget* parent = nullptr);
    ~TformQuelvoDuebelMain() override;
};
