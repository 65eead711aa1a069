/*
 * Wraps the cylinder model in a widget. The model keeps range, position and colours and renders
 * one pixel value per point. Picture copies those values into an image and overlays the percent
 * text with the chosen effect and orientation, and paintEvent draws that image. Size and palette
 * changes are pushed into the model, and the setters repaint through update.
 */
#include "app/widgets/ProgressCyl.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>
#include <QPalette>

using namespace quelvo::app;

namespace {

TRgb ToRgb(const QColor& c) {
    return Rgb(c.red(), c.green(), c.blue());
}

// The model's packing puts red in bits 16–23, green in 8–15 and blue in 0–7, so 0x00FF8000 becomes
// (255, 128, 0).
QColor ToColor(TRgb c) {
    return QColor((c >> 16) & 255, (c >> 8) & 255, c & 255);
}

} // namespace

QColor ColorFromBgr(int32_t value) {
    return ToColor(FromBgr(value));
}

TnuvProgressor::TnuvProgressor(QWidget* parent) : QWidget(parent) {
    // paintEvent covers the widget with an image of the model's size, so Qt does not clear the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    ApplySystemColors();
    const QPalette palette = QApplication::palette();
    FModel.Color = FModel.BackColor = FModel.BevelColor = ToRgb(palette.color(QPalette::Button));
    FModel.BackBorderColor = Rgb(0, 0, 0);
    FModel.ForeColor = Rgb(255, 255, 255);
    FModel.ForeLineColor = ToRgb(palette.color(QPalette::Highlight));
    FontShadowColor = palette.color(QPalette::Button);
    QFont font(QStringLiteral("Arial"), 9);
    font.setBold(true);
    setFont(font);
    resize(150, 22);
    // A hidden widget gets its resize event only when shown, so the model is given the size here,
    // which lets Picture work before then.
    FModel.SetSize(150, 22);
}

void TnuvProgressor::ApplySystemColors() {
    const QPalette palette = QApplication::palette();
    const TRgb face = ToRgb(palette.color(QPalette::Button));
    // BevelColor follows the system face only while it still equals the previous face, so a bevel
    // colour set by the caller survives a palette change.
    if (FModel.BevelColor == FModel.System.ButtonFace) FModel.BevelColor = face;
    FModel.System.ButtonFace = face;
    FModel.System.ButtonHighlight = ToRgb(palette.color(QPalette::Light));
    FModel.System.ButtonShadow = ToRgb(palette.color(QPalette::Mid));
    FModel.System.Light3D = ToRgb(palette.color(QPalette::Midlight));
    FModel.System.DarkShadow3D = ToRgb(palette.color(QPalette::Shadow));
}

void TnuvProgressor::Changed() {
    update();
}

void TnuvProgressor::SetMin(int value) {
    FModel.SetMin(value);
    update();
}

void TnuvProgressor::SetMax(int value) {
    FModel.SetMax(value);
    update();
}

void TnuvProgressor::SetPosition(int value) {
    if (FModel.SetPosition(value)) update();
}

void TnuvProgressor::StepIt() {
    if (FModel.StepIt()) update();
}

void TnuvProgressor::SetOrientation(TProgressOrientation value) {
    FModel.Orientation = value;
    // Vertical bars always show text bottom to top and horizontal ones left to right, replacing
    // any earlier FontOrientation choice.
    FontOrientation = value == TProgressOrientation::pbVertical ? TFontOrientation::foBottomToTop
                                                                : TFontOrientation::foLeftToRight;
    FModel.SetSize(width(), height());
    update();
}

QImage TnuvProgressor::Picture() const {
    const std::vector<TRgb> pixels = FModel.Render();
    // An empty render gives a null image, which paintEvent skips.
    if (pixels.empty()) return QImage();
    QImage image(FModel.Width(), FModel.Height(), QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The pixels run row by row, width times height; the top byte is set to 0xff because
        // Format_RGB32 expects an opaque alpha.
        for (int x = 0; x < image.width(); ++x)
            line[x] = 0xff000000u | pixels[static_cast<size_t>(y * image.width() + x)];
    }
    if (!FModel.ShowText) return image;
    QString text = QString::fromStdU16String(FModel.DisplayText());
    // The handler receives the text by reference and may rewrite it using the percent.
    if (OnPaintText) OnPaintText(text, FModel.Percent());
    QPainter painter(&image);
    painter.setFont(font());
    QRect box = image.rect();
    if (FontOrientation != TFontOrientation::foLeftToRight) {
        painter.translate(image.width() / 2.0, image.height() / 2.0);
        painter.rotate(FontOrientation == TFontOrientation::foTopToBottom ? 90 : -90);
        // The painter now has its origin at the centre and is turned by 90 degrees, so the box
        // swaps width and height around the origin. A 22×150 image gives the box (-75, -11, 150,
        // 22).
        box = QRect(-image.height() / 2, -image.width() / 2, image.height(), image.width());
    } else {
        box.translate(0, 1); // one pixel below the centre
    }
    auto draw = [&](const QColor& color, int dx, int dy) {
        painter.setPen(color);
        painter.drawText(box.translated(dx, dy), Qt::AlignCenter, text);
    };
    switch (FontEffect) {
    case TFontEffect::feShadowTopLeft:
        draw(FontShadowColor, -1, -1);
        draw(palette().color(QPalette::WindowText), 0, 0);
        break;
    case TFontEffect::feShadowBottomRight:
        draw(FontShadowColor, 1, 1);
        draw(palette().color(QPalette::WindowText), 0, 0);
        break;
    case TFontEffect::feNone:
        draw(palette().color(QPalette::WindowText), 0, 0);
        break;
    case TFontEffect::feInvert:
        // XOR with white inverts the pixels under the glyphs, so the text contrasts with both the
        // bar and the background.
        painter.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        draw(Qt::white, 0, 0);
        break;
    }
    return image;
}

void TnuvProgressor::paintEvent(QPaintEvent*) {
    const QImage image = Picture();
    if (image.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, image);
}

void TnuvProgressor::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A zero or negative size is not passed on; the model keeps its last valid size.
    if (width() <= 0 || height() <= 0) return;
    FModel.SetSize(width(), height());
}

void TnuvProgressor::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (OnMouseEnter) OnMouseEnter();
    update();
}

void TnuvProgressor::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    if (OnMouseLeave) OnMouseLeave();
    update();
}

void TnuvProgressor::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only palette changes re-read the system colours; other change events just reach the base
    // class.
    if (event->type() == QEvent::PaletteChange) {
        ApplySystemColors();
        update();
    }
}
