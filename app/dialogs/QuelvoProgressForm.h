#pragma once
// The progress window of the calculation of all candidates: a borderless child of the status
// bar's file field that it fills, holding the cylinder bar, which steps once per progress
// message of the calculation driver.

#include <QWidget>

class QFrame;
class TnuvProgressor;

// The progress message the calculation driver sends after each object of each library.
constexpr int WM_CALCPROGRESS = 0x0400 + 1;

class TFormQuelvoProgress : public QWidget {
    Q_OBJECT
public:
    explicit TFormQuelvoProgress(QWidget* parent);

    QFrame* panelProgressBar = nullptr;
    TnuvProgressor* nuvProgressor1 = nullptr;

    // The window procedure: WM_CALCPROGRESS steps the bar, which repaints at once (no event
    // loop runs during the calculation).
    void WndProc(int message);
    void CalcProgress() { WndProc(WM_CALCPROGRESS); }
};
