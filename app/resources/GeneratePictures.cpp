// Draws the program's pictures at build time: the intro picture, the strip of the main icon
// list (with the language flags) and its resource file, and the sample installation's start-up
// picture and product sample files.
//
//     quelvo_picture_generator <resource folder> <Quelvo Shared folder>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextStream>

#include <cstdio>
#include <functional>

namespace {

// The strip is kIconCount cells, each kIconSize square. DrawIcon's index is the cell, so icon i
// covers x 16i to 16i + 15; icon 25, for example, covers 400 to 415. Changing an index moves its
// picture within the strip.
constexpr int kIconSize = 16;
constexpr int kIconCount = 48;

const QColor kBlue(0x00, 0x41, 0x79);
const QColor kOrange(0xF4, 0x81, 0x1F);
const QColor kGreen(0x2E, 0x9E, 0x3C);
const QColor kRed(0xD0, 0x21, 0x21);

// ---- icons ---------------------------------------------------------------------------------------

void Page(QPainter& p, const QColor& fill = Qt::white) {
    // Draws a page outline from (3, 1) to (13, 15) with its top-right corner cut off by 3 pixels;
    // the two extra lines draw the folded corner. Callers draw their symbol inside afterwards.
    QPainterPath path;
    path.moveTo(3, 1);
    path.lineTo(10, 1);
    path.lineTo(13, 4);
    path.lineTo(13, 15);
    path.lineTo(3, 15);
    path.closeSubpath();
    p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
    p.setBrush(fill);
    p.drawPath(path);
    p.drawLine(10, 1, 10, 4);
    p.drawLine(10, 4, 13, 4);
}

void Letters(QPainter& p, const QString& text, const QColor& color, int pixelSize,
             const QRect& box = QRect(0, 0, 16, 16)) {
    // The text is bold and centred in box, which by default is the whole 16 x 16 cell; callers
    // pass a smaller box to centre a sign on part of the icon.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, text);
}

void Disc(QPainter& p, const QColor& color, const QString& text) {
    // A filled 14-pixel circle with an 11-pixel white sign centred in the cell.
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    Letters(p, text, Qt::white, 11);
}

void Magnifier(QPainter& p, const QString& sign) {
    // Draws the lens at the top left with the handle towards the bottom right, and centres the
    // sign in the lens box (1, 1, 10, 10). An empty sign leaves the lens blank for callers that
    // draw their own content, as icons 32 and 33 do.
    p.setPen(QPen(kBlue, 2));
    p.setBrush(QColor(0xDD, 0xEE, 0xFF));
    p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    if (!sign.isEmpty()) Letters(p, sign, kBlue, 10, QRect(1, 1, 10, 10));
}

// Horizontal or vertical stripes of a flag.
void Stripes(QPainter& p, std::initializer_list<QColor> colors, bool vertical) {
    // The flag field is 14 x 10 at (1, 3) and is split into n equal bands. Each band is 0.5 pixel
    // longer, so antialiased neighbours overlap and no background shows at the seams. Example:
    // three horizontal bands start at y 3, 6.33 and 9.67, each 3.83 high.
    const int n = int(colors.size());
    int i = 0;
    for (const QColor& c : colors) {
        if (vertical)
            p.fillRect(QRectF(1 + 14.0 * i / n, 3, 14.0 / n + 0.5, 10), c);
        else
            p.fillRect(QRectF(1, 3 + 10.0 * i / n, 14, 10.0 / n + 0.5), c);
        ++i;
    }
}

// A Nordic cross flag.
void NordicCross(QPainter& p, const QColor& field, const QColor& cross) {
    // The vertical bar at x 5 to 8 sits towards the hoist side, and the horizontal bar at y 7 to 9
    // crosses the middle.
    p.fillRect(QRect(1, 3, 14, 10), field);
    p.fillRect(QRect(5, 3, 3, 10), cross);
    p.fillRect(QRect(1, 7, 14, 2), cross);
}

void FlagFrame(QPainter& p) {
    p.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
    p.setBrush(Qt::NoBrush);
    // The half-pixel coordinates centre the 1-pixel pen on pixel rows, so the frame is one crisp
    // pixel at x 0 and 15 and y 2 and 13, just around the field.
    p.drawRect(QRectF(0.5, 2.5, 15, 11));
}

void DrawIcon(QPainter& p, int index) {
    // Draws icon index in local 16 x 16 coordinates; IconStrip supplies the translation and the
    // clip. Indices 20, 22, 23, 24 and 39 have no case and fall to the default bolt.
    switch (index) {
    case 0: // new project
        Page(p);
        Letters(p, QStringLiteral("+"), kGreen, 11, QRect(3, 4, 10, 11));
        break;
    case 1: // open
        p.setPen(QPen(QColor(0x9A, 0x6A, 0x00), 1));
        p.setBrush(QColor(0xF6, 0xCE, 0x55));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
        break;
    case 2: // save
    case 3: // save as
        p.setPen(QPen(kBlue, 1));
        p.setBrush(QColor(0x3C, 0x78, 0xC0));
        p.drawRect(QRectF(1.5, 1.5, 13, 13));
        p.fillRect(QRect(4, 2, 8, 5), Qt::white);
        p.fillRect(QRect(5, 10, 6, 4), QColor(0x20, 0x20, 0x20));
        // Only save as adds the orange dots over the disk.
        if (index == 3) Letters(p, QStringLiteral("…"), kOrange, 10, QRect(6, 6, 10, 10));
        break;
    case 4: // close
        Page(p);
        Letters(p, QStringLiteral("×"), kRed, 12, QRect(3, 4, 10, 11));
        break;
    case 5: // calculate
        Disc(p, kGreen, QStringLiteral("Σ"));
        break;
    case 6: // print preview
        Page(p);
        p.setPen(QPen(kBlue, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 6, 5, 5));
        p.drawLine(QPointF(9.5, 10.5), QPointF(12.5, 13.5));
        break;
    case 7: // exit
        p.fillRect(QRect(3, 1, 8, 14), QColor(0x8B, 0x5A, 0x2B));
        p.setPen(QPen(kRed, 2));
        p.drawLine(7, 8, 14, 8);
        p.drawLine(11, 5, 14, 8);
        p.drawLine(11, 11, 14, 8);
        break;
    case 8: // web site
        p.setPen(QPen(kBlue, 1));
        p.setBrush(QColor(0xBF, 0xE0, 0xFF));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        break;
    case 9: // info mark
        Disc(p, QColor(0x2A, 0x6E, 0xD8), QStringLiteral("i"));
        break;
    case 10: // acceptable
        p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(2.5, 8.5), QPointF(6.5, 12.5), QPointF(13.5, 3.5)}));
        break;
    case 11: // about
        Disc(p, kBlue, QStringLiteral("?"));
        break;
    case 12: // not acceptable
        p.setPen(QPen(kRed, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(3, 3, 13, 13);
        p.drawLine(13, 3, 3, 13);
        break;
    case 13: // error mark
        Disc(p, kRed, QStringLiteral("!"));
        break;
    case 14: // date
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 2.5, 13, 12));
        p.fillRect(QRect(2, 3, 12, 3), kRed);
        // Three rows (y 8, 10, 12) of three marks each (x 4, 7, 10).
        for (int y = 8; y <= 12; y += 2)
            for (int x = 4; x <= 12; x += 3) p.fillRect(QRect(x, y, 2, 1), QColor(0x55, 0x55, 0x55));
        break;
    case 15: // update
        p.setPen(QPen(kGreen, 2));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, so the arc starts at 30 degrees and spans 280.
        // This leaves a gap on the right where the arrowhead is drawn.
        p.drawArc(QRectF(2, 2, 12, 12), 30 * 16, 280 * 16);
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF({QPointF(11, 1), QPointF(15, 5), QPointF(10, 6)}));
        break;
    case 16: // info window
        p.setPen(QPen(QColor(0x55, 0x55, 0x55), 1));
        p.setBrush(QColor(0xFF, 0xFF, 0xE0));
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        Letters(p, QStringLiteral("i"), kBlue, 10);
        break;
    case 17: // address
        p.setPen(QPen(kBlue, 1));
        p.setBrush(QColor(0xE8, 0xD8, 0xB0));
        p.drawRect(QRectF(3.5, 7.5, 9, 7));
        p.setBrush(kRed);
        p.drawPolygon(QPolygonF({QPointF(1.5, 8), QPointF(8, 1.5), QPointF(14.5, 8)}));
        break;
    case 18: // e-mail
        p.setPen(QPen(kBlue, 1));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(1.5, 3.5, 13, 9));
        p.drawPolyline(QPolygonF({QPointF(1.5, 3.5), QPointF(8, 9), QPointF(14.5, 3.5)}));
        break;
    case 19: // name
        p.setPen(Qt::NoPen);
        p.setBrush(kBlue);
        p.drawEllipse(QRectF(5, 1, 6, 6));
        p.drawRoundedRect(QRectF(2, 8, 12, 7), 3, 3);
        break;
    case 21: // document (the file type's icon replaces it)
        Page(p);
        Letters(p, QStringLiteral("PDF"), kRed, 5, QRect(3, 6, 10, 6));
        break;
    case 25: // Swedish
        NordicCross(p, QColor(0x00, 0x6A, 0xA7), QColor(0xFE, 0xCC, 0x00));
        FlagFrame(p);
        break;
    case 26: // German
        Stripes(p, {Qt::black, QColor(0xDD, 0x00, 0x00), QColor(0xFF, 0xCE, 0x00)}, false);
        FlagFrame(p);
        break;
    case 27: // English
        p.fillRect(QRect(1, 3, 14, 10), QColor(0x01, 0x21, 0x69));
        // The order matters. The wide white diagonals go first, the thin red diagonals over them,
        // then the white cross and the red cross over everything, each layer covering part of the
        // one before.
        p.setPen(QPen(Qt::white, 3));
        p.drawLine(1, 3, 15, 13);
        p.drawLine(15, 3, 1, 13);
        p.setPen(QPen(QColor(0xC8, 0x10, 0x2E), 1));
        p.drawLine(1, 3, 15, 13);
        p.drawLine(15, 3, 1, 13);
        p.fillRect(QRect(6, 3, 4, 10), Qt::white);
        p.fillRect(QRect(1, 6, 14, 4), Qt::white);
        p.fillRect(QRect(7, 3, 2, 10), QColor(0xC8, 0x10, 0x2E));
        p.fillRect(QRect(1, 7, 14, 2), QColor(0xC8, 0x10, 0x2E));
        FlagFrame(p);
        break;
    case 28: // Finnish
        NordicCross(p, Qt::white, QColor(0x00, 0x2F, 0x6C));
        FlagFrame(p);
        break;
    case 29: // Russian
        Stripes(p, {Qt::white, QColor(0x00, 0x39, 0xA6), QColor(0xD5, 0x2B, 0x1E)}, false);
        FlagFrame(p);
        break;
    case 30: // telephone
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x30, 0x30, 0x30));
        p.drawRoundedRect(QRectF(1, 3, 14, 4), 2, 2);
        p.drawRect(QRectF(4, 7, 8, 7));
        p.setBrush(Qt::white);
        p.drawEllipse(QRectF(6, 8.5, 4, 4));
        break;
    case 31: // zoom to everything
        Magnifier(p, QStringLiteral("A"));
        break;
    case 32: // zoom to the plate
        Magnifier(p, QString());
        // A grey square drawn over the blank lens.
        p.fillRect(QRect(4, 4, 4, 4), QColor(0x80, 0x80, 0x80));
        break;
    case 33: // zoom to a window
        Magnifier(p, QString());
        p.setPen(QPen(kRed, 1, Qt::DotLine));
        p.drawRect(QRectF(3.5, 3.5, 5, 5));
        break;
    case 34: // zoom in
        Magnifier(p, QStringLiteral("+"));
        break;
    case 35: // zoom out
        Magnifier(p, QStringLiteral("-"));
        break;
    case 36: // starting view
        Magnifier(p, QStringLiteral("1"));
        break;
    case 37: // pan
        p.setPen(QPen(kBlue, 1.5));
        // The two full-length axes come first, then an arrowhead at each end. With the 1.5 pen the
        // outer tips reach past the cell edge, and IconStrip's clip cuts them off.
        for (const auto& [a, b] :
             {std::pair{QPointF(8, 1), QPointF(8, 15)}, std::pair{QPointF(1, 8), QPointF(15, 8)}})
            p.drawLine(a, b);
        p.setBrush(kBlue);
        p.drawPolygon(QPolygonF({QPointF(8, 0.5), QPointF(5.5, 3.5), QPointF(10.5, 3.5)}));
        p.drawPolygon(QPolygonF({QPointF(8, 15.5), QPointF(5.5, 12.5), QPointF(10.5, 12.5)}));
        p.drawPolygon(QPolygonF({QPointF(0.5, 8), QPointF(3.5, 5.5), QPointF(3.5, 10.5)}));
        p.drawPolygon(QPolygonF({QPointF(15.5, 8), QPointF(12.5, 5.5), QPointF(12.5, 10.5)}));
        break;
    case 38: // rotate
        p.setPen(QPen(kOrange, 2));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, as for the update icon: the arc starts at 60
        // degrees and spans 300.
        p.drawArc(QRectF(2, 2, 12, 12), 60 * 16, 300 * 16);
        p.setBrush(kOrange);
        p.drawPolygon(QPolygonF({QPointF(6, 0.5), QPointF(10, 3), QPointF(6, 5.5)}));
        break;
    case 40: // fax
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), 1));
        p.setBrush(QColor(0xD0, 0xD0, 0xD0));
        p.drawRect(QRectF(1.5, 6.5, 13, 8));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4.5, 1.5, 7, 6));
        break;
    case 41: // diameter
        Letters(p, QStringLiteral("Ø"), kBlue, 13);
        break;
    case 42: // Lithuanian
        Stripes(p, {QColor(0xFD, 0xB9, 0x13), QColor(0x00, 0x6A, 0x44), QColor(0xC1, 0x27, 0x2D)}, false);
        FlagFrame(p);
        break;
    case 43: // Polish
        Stripes(p, {Qt::white, QColor(0xDC, 0x14, 0x3C)}, false);
        FlagFrame(p);
        break;
    case 44: // French
        Stripes(p, {QColor(0x00, 0x23, 0x95), Qt::white, QColor(0xED, 0x29, 0x39)}, true);
        FlagFrame(p);
        break;
    case 45: // DXF drawing
    case 46: // DWG drawing
        Page(p, QColor(0xE8, 0xF0, 0xFF));
        // The same page and letter layout as the document icon, with the drawing type's letters in
        // blue.
        Letters(p, index == 45 ? QStringLiteral("DXF") : QStringLiteral("DWG"), kBlue, 5, QRect(3, 6, 10, 6));
        break;
    case 47: // picture
        Page(p);
        p.fillRect(QRect(4, 7, 8, 6), QColor(0x7E, 0xC8, 0xFF));
        p.setPen(Qt::NoPen);
        p.setBrush(kGreen);
        p.drawPolygon(QPolygonF({QPointF(4, 13), QPointF(7, 9), QPointF(10, 13)}));
        break;
    default: { // an anchor: bolt with nut
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0x80, 0x80, 0x88));
        p.drawRect(QRectF(7, 2, 2, 13));
        p.setBrush(QColor(0x50, 0x50, 0x58));
        p.drawRect(QRectF(4, 3, 8, 3));
        break;
    }
    }
}

QImage IconStrip() {
    // ARGB filled transparent, so everything outside the drawn shapes stays see-through in the
    // strip.
    QImage strip(kIconSize * kIconCount, kIconSize, QImage::Format_ARGB32);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kIconCount; ++i) {
        // save and restore undo each icon's translation, clip, pen, brush and font, so no icon
        // inherits state from the one before. The clip keeps strokes that overshoot the cell out
        // of the neighbouring icon.
        p.save();
        p.translate(i * kIconSize, 0);
        p.setClipRect(QRect(0, 0, kIconSize, kIconSize));
        DrawIcon(p, i);
        p.restore();
    }
    return strip;
}

// ---- pictures ------------------------------------------------------------------------------------

// An anchor plate with four anchors on a concrete block, seen at a slant, inside the box.
void DrawFastening(QPainter& p, const QRectF& box) {
    // Coordinates are fractions of box: at(x, y) maps (0, 0) to the top-left corner and (1, 1) to
    // the bottom-right. Example with the intro's box (330, 150, 400, 310): at(0.5, 0.5) is (530,
    // 305).
    const double w = box.width(), h = box.height();
    const QPointF o = box.topLeft();
    auto at = [&](double x, double y) { return o + QPointF(x * w, y * h); };
    // concrete block
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 2));
    p.setBrush(QColor(0xC8, 0xC8, 0xC4));
    // The top face, front face and side face are drawn in ever darker greys. The plate, profile,
    // anchors and arrow come later, so they lie on top.
    p.drawPolygon(QPolygonF({at(0.05, 0.45), at(0.65, 0.45), at(0.95, 0.25), at(0.35, 0.25)}));
    p.setBrush(QColor(0xA8, 0xA8, 0xA4));
    p.drawPolygon(QPolygonF({at(0.05, 0.45), at(0.65, 0.45), at(0.65, 0.95), at(0.05, 0.95)}));
    p.setBrush(QColor(0x90, 0x90, 0x8C));
    p.drawPolygon(QPolygonF({at(0.65, 0.45), at(0.95, 0.25), at(0.95, 0.75), at(0.65, 0.95)}));
    // plate
    p.setPen(QPen(kBlue, 2));
    p.setBrush(QColor(0x5C, 0x8E, 0xC2));
    p.drawPolygon(QPolygonF({at(0.22, 0.40), at(0.52, 0.40), at(0.66, 0.30), at(0.36, 0.30)}));
    // profile
    p.setBrush(kOrange);
    p.setPen(QPen(QColor(0x9A, 0x4A, 0x00), 2));
    p.drawRect(QRectF(at(0.41, 0.05), at(0.47, 0.35)));
    // anchors
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.setPen(Qt::NoPen);
    // The anchor radius is 1.2 percent of the box width and height, so the dots scale with the
    // box.
    for (const QPointF& c : {at(0.28, 0.385), at(0.50, 0.385), at(0.39, 0.315), at(0.60, 0.315)})
        p.drawEllipse(c, w * 0.012, h * 0.012);
    // load arrow
    p.setPen(QPen(kRed, 4));
    p.drawLine(at(0.75, 0.05), at(0.75, 0.22));
    p.setBrush(kRed);
    p.setPen(Qt::NoPen);
    // The arrowhead's tip at 0.03 is above the shaft's top end at 0.05, so the head covers the end
    // of the shaft.
    p.drawPolygon(QPolygonF({at(0.735, 0.08), at(0.75, 0.03), at(0.765, 0.08)}));
}

void Title(QPainter& p, const QRectF& box, int pixelSize, const QString& title, const QString& subtitle) {
    // The title is bold at pixelSize, and the subtitle is four tenths of it, integer-divided,
    // placed 1.4 times pixelSize lower. Example: 44 gives a 17-pixel subtitle starting 61.6 pixels
    // down; 60 gives 24 pixels starting 84 down.
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(box, Qt::AlignLeft | Qt::AlignTop, title);
    font.setBold(false);
    font.setPixelSize(pixelSize * 4 / 10);
    p.setFont(font);
    p.setPen(QColor(0xF0, 0xCA, 0xA6));
    p.drawText(box.adjusted(0, pixelSize * 1.4, 0, 0), Qt::AlignLeft | Qt::AlignTop, subtitle);
}

QImage IntroPicture() {
    // The gradient runs diagonally from the top-left corner to the bottom-right. The fill covers
    // the whole image, so none of the new image's uninitialised pixels remain.
    QImage image(760, 483, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 760, 483);
    sky.setColorAt(0, kBlue);
    sky.setColorAt(1, QColor(0x1F, 0x81, 0xF4).darker(150));
    p.fillRect(image.rect(), sky);
    Title(p, QRectF(56, 40, 660, 120), 44, QStringLiteral("Quelvo Helmquad"),
          QStringLiteral("Anchor plates on concrete"));
    DrawFastening(p, QRectF(330, 150, 400, 310));
    return image;
}

QImage SplashPicture() {
    // Here the gradient is vertical, and an orange band across the bottom 40 pixels holds the
    // right-aligned footer text.
    QImage image(800, 600, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, 600);
    sky.setColorAt(0, kBlue);
    sky.setColorAt(1, QColor(0x0A, 0x1A, 0x30));
    p.fillRect(image.rect(), sky);
    p.fillRect(QRect(0, 560, 800, 40), kOrange);
    Title(p, QRectF(50, 50, 700, 150), 60, QStringLiteral("Quelvo Helmquad"),
          QStringLiteral("Design of anchor plates with post-installed anchors"));
    DrawFastening(p, QRectF(150, 200, 520, 350));
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(16);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(20, 560, 760, 40), Qt::AlignVCenter | Qt::AlignRight,
               QStringLiteral("Quelvo Oy - sample installation"));
    return image;
}

bool WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // True only when the file opens and every byte is written; Truncate drops any earlier content
    // of an existing file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool Fail(const QString& what) {
    // Always returns false, so callers can report the failure and return in one statement.
    std::fprintf(stderr, "quelvo_picture_generator: cannot write %s\n", qPrintable(what));
    return false;
}

// Stops at the first failure. Both pictures are saved before the resource file that lists them
// under aliases with the /bitmaps prefix.
bool WriteResources(const QString& folder) {
    QDir().mkpath(folder);
    if (!IntroPicture().save(folder + "/helmquad_intro.png")) return Fail(folder + "/helmquad_intro.png");
    if (!IconStrip().save(folder + "/main_icons.png")) return Fail(folder + "/main_icons.png");
    const QByteArray qrc = "<RCC>\n  <qresource prefix=\"/bitmaps\">\n"
                           "    <file alias=\"helmquad_intro\">helmquad_intro.png</file>\n"
                           "    <file alias=\"main_icons\">main_icons.png</file>\n"
                           "  </qresource>\n</RCC>\n";
    if (!WriteFile(folder + "/quelvo_pictures.qrc", qrc)) return Fail(folder + "/quelvo_pictures.qrc");
    return true;
}

bool WriteSampleFiles(const QString& shared) {
    const QString images = shared + "/products/images";
    const QString pdf = shared + "/products/pdf";
    QDir().mkpath(images);
    QDir().mkpath(pdf);
    // JPEG at quality 90.
    if (!SplashPicture().save(images + "/helmquad2Splash.jpg", "JPG", 90))
        return Fail(images + "/helmquad2Splash.jpg");
    QImage bitmap(32, 32, QImage::Format_RGB32);
    bitmap.fill(kOrange);
    if (!bitmap.save(images + "/Dummy.bmp", "BMP")) return Fail(images + "/Dummy.bmp");
    // The smallest drawing files of their kinds: their icons show the file types.
    if (!WriteFile(images + "/Dummy.dxf", "0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"))
        return Fail(images + "/Dummy.dxf");
    // Six header characters followed by 122 zero bytes, 128 bytes in all. The sized QByteArray
    // keeps the zeros that a plain string literal would stop at.
    if (!WriteFile(images + "/Dummy.dwg", QByteArray("AC1015") + QByteArray(122, '\0')))
        return Fail(images + "/Dummy.dwg");
    QPdfWriter writer(pdf + "/Dummy.pdf");
    writer.setTitle(QStringLiteral("Sample document"));
    // The painter begins on the writer when it is constructed, and isActive is false when the PDF
    // cannot be started. The painter is declared after the writer, so it is destroyed first and
    // ends the document before the writer goes away.
    QPainter painter(&writer);
    if (!painter.isActive()) return Fail(pdf + "/Dummy.pdf");
    painter.drawText(QRect(0, 0, 4000, 400), QStringLiteral("Quelvo Helmquad - sample document"));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Set before the application object is created so the offscreen platform is used without a
    // display; the arguments are checked only afterwards.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: quelvo_picture_generator <resource folder> <Quelvo Shared folder>\n");
        return 2;
    }
    const QString resources = QString::fromLocal8Bit(argv[1]);
    const QString shared = QString::fromLocal8Bit(argv[2]);
    // The && skips the sample files when the resources fail, so the exit status is 0 only when
    // both steps succeed.
    return WriteResources(resources) && WriteSampleFiles(shared) ? 0 : 1;
}
