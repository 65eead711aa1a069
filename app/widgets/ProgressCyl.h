#pragma once
// The cylinder progress bar: a control that draws itself as a shaded tube, every line across
// its thickness with its own brightness, with an optional percent text.

#include <QFont>
#include <QWidget>

#include <functional>

#include "app/core/ProgressCylinder.h"

enum class TFontEffect { feNone, feInvert, feShadowTopLeft, feShadowBottomRight };
enum class TFontOrientation { foLeftToRight, foTopToBottom, foBottomToTop };

class TnuvProgressor : public QWidget {
    Q_OBJECT
public:
    explicit TnuvProgressor(QWidget* parent = nullptr);

    // The arithmetic and the colours; after changing colours or styles call Changed().
    quelvo::app::TCylinderModel& Model() { return FModel; }
    const quelvo::app::TCylinderModel& Model() const { return FModel; }
    void Changed();

    int Min() const { return FModel.Min(); }
    int Max() const { return FModel.Max(); }
    int Position() const { return FModel.Position(); }
    void SetMin(int value);
    void SetMax(int value);
    // Repaints only when the bar edge or the percent changed.
    void SetPosition(int value);
    void StepIt();
    void SetOrientation(quelvo::app::TProgressOrientation value);

    TFontEffect FontEffect = TFontEffect::feShadowBottomRight;
    TFontOrientation FontOrientation = TFontOrientation::foLeftToRight;
    QColor FontShadowColor;
    std::function<void(QString& text, int percent)> OnPaintText;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;

    // The image as painted (bar and text), for checks.
    QImage Picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    quelvo::app::TCylinderModel FModel;
    void ApplySystemColors();
};

// TColor value of the system (blue-green-red integer) as a Qt colour.
QColor ColorFromBgr(int32_t value);
