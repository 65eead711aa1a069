/*
 * Builds the progress window as a frameless child widget that a panel fills, with the cylinder
 * progress bar in turn filling the panel, all in the form colour. The bar runs from 0 to 100 in
 * steps of 1 and stops at its maximum. WndProc ignores every message except WM_CALCPROGRESS; on
 * that message it steps the bar and repaints it immediately.
 */
#include "app/dialogs/QuelvoProgressForm.h"

#include "app/widgets/ProgressCyl.h"

#include <QFrame>
#include <QVBoxLayout>

using namespace quelvo::app;

namespace {
constexpr int32_t FormColor = 2064884;    // red 244, green 129, blue 31
constexpr int32_t BarBackColor = 7946496; // dark blue
} // namespace

TFormQuelvoProgress::TFormQuelvoProgress(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("FormQuelvoProgress"));
    // Qt::Widget without a frame keeps it a plain child of its parent rather than a window of its
    // own.
    setWindowFlags(Qt::Widget | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorFromBgr(FormColor));
    setPalette(palette);

    panelProgressBar = new QFrame(this);
    panelProgressBar->setObjectName(QStringLiteral("panelProgressBar"));
    panelProgressBar->setFrameShape(QFrame::NoFrame);
    panelProgressBar->setAutoFillBackground(true);
    // The panel shares the form's palette, so only the form colour shows around the bar.
    panelProgressBar->setPalette(palette);
    auto* formLayout = new QVBoxLayout(this);
    formLayout->setContentsMargins(0, 0, 0, 0);
    formLayout->addWidget(panelProgressBar);

    nuvProgressor1 = new TnuvProgressor(panelProgressBar);
    nuvProgressor1->setObjectName(QStringLiteral("nuvProgressor1"));
    auto* panelLayout = new QVBoxLayout(panelProgressBar);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->addWidget(nuvProgressor1);

    TCylinderModel& m = nuvProgressor1->Model();
    m.BackColor = m.BackBorderColor = FromBgr(BarBackColor);
    // The fore, line and main colours all take the form colour, so the filled part matches the
    // window around it.
    m.ForeColor = m.ForeLineColor = m.Color = FromBgr(FormColor);
    m.ForeStyle = TPCColorStyle{255, 4, -1, 255, 255, -1, -2};
    // The back style is a copy of the fore style.
    m.BackStyle = m.ForeStyle;
    m.BevelColor = m.System.ButtonFace;
    m.BevelInner = m.BevelOuter = TBevelCut::bvNone;
    m.SetBorderWidth(0);
    m.SetBevelWidth(1);
    m.CylinderEffect = TCylinderEffect::ceMaximum;
    m.ShowText = false;
    m.Step = 1;
    // With a maximum of 100 and a step of 1, any progress messages beyond the hundredth keep the
    // bar at its maximum.
    m.StopAtMax = true;
    nuvProgressor1->SetMax(100);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(27);
    font.setBold(true);
    nuvProgressor1->setFont(font);
    nuvProgressor1->FontEffect = TFontEffect::feShadowBottomRight;
    nuvProgressor1->SetPosition(0);
    nuvProgressor1->setVisible(true);
}

void TFormQuelvoProgress::WndProc(int message) {
    // Every other message is ignored.
    if (message != WM_CALCPROGRESS) return;
    nuvProgressor1->StepIt();
    // repaint() draws at once, whereas update() would wait for the event loop.
    nuvProgressor1->repaint();
}
