// Draws the data entry's pictures at build time: the anchor arrangements with their slotted
// holes ("L1_1" to "L8_7", 32 x 32 on fuchsia so that the trees can flood-fill the background),
// the plate shapes ("APRECHTECK" ...), the profile families ("I" ... "QH") and the dialogs'
// explanatory pictures, and the resource file that lists them.
//
// Usage: quelvo_input_picture_generator <output folder>

#include "app/core/LayoutGroups.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Background key of the arrangement and plate-shape pictures; the profiles and sketches are drawn
// on white instead.
const QColor kFuchsia(255, 0, 255);
const QColor kPlate(170, 170, 170);
const QColor kSteel(90, 110, 140);
const QColor kConcrete(200, 200, 190);

// Save appends each picture it writes here, in writing order, and main turns the list into the
// resource file, so the file names exactly the pictures that were saved. gFolder is set by main
// before any picture is drawn.
QStringList gNames;
QString gFolder;

// Writes the picture as <folder>/<name>.png. The program ends with status 1 on the first write
// that fails, so a partial set never gets a resource file.
void Save(const QImage& image, const QString& name) {
    const QString file = gFolder + "/" + name + ".png";
    if (!image.save(file)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        std::exit(1);
    }
    gNames << name;
}

// Anchor positions of the patterns on a -1..1 grid (y to the right, z up), in anchor order.
std::vector<QPointF> Anchors(int pattern) {
    // Pattern 1 and any unknown value fall to the single centre anchor. At most six positions are
    // returned, which keeps the two groups of slot bits in Arrangement's mask apart.
    switch (pattern) {
    case 2:
        return {{-1, 0}, {1, 0}};
    case 3:
        return {{0, 1}, {0, -1}};
    case 4:
        return {{-1, 0}, {0, 0}, {1, 0}};
    case 5:
        return {{0, 1}, {0, 0}, {0, -1}};
    case 6:
        return {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    case 7:
        return {{-1, 1}, {1, 1}, {-1, 0}, {1, 0}, {-1, -1}, {1, -1}};
    case 8:
        return {{-1, 1}, {0, 1}, {1, 1}, {-1, -1}, {0, -1}, {1, -1}};
    default:
        return {{0, 0}};
    }
}

// Draws one 32 x 32 arrangement button. Antialiasing is off so that no edge pixel blends into the
// fuchsia, which leaves a clean border for the flood fill. Anchor n has its Y slot in mask bit n-1
// and its Z slot in bit n+5; with at most six anchors these are bits 0-5 and 6-11. Example: mask
// 65 (bits 0 and 6) gives anchor 1 both slots and every other anchor a plain hole.
void Arrangement(int column, int row, int pattern, int mask) {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(kFuchsia);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(kPlate);
    p.drawRect(3, 3, 25, 25);
    const std::vector<QPointF> anchors = Anchors(pattern);
    for (size_t i = 0; i < anchors.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        // Grid units are 8 pixels about the centre (16, 16). z is negated because image rows grow
        // downward, so (-1, 1) lands at (8, 8) and (1, -1) at (24, 24).
        const QPointF c(16 + anchors[i].x() * 8, 16 - anchors[i].y() * 8);
        const bool slotY = mask & (1 << (n - 1));
        const bool slotZ = mask & (1 << (n + 5));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        // The slots are drawn in white first and the dark hole on top, so an anchor with both
        // slots shows a cross behind its hole.
        if (slotY) p.drawRoundedRect(QRectF(c.x() - 5, c.y() - 2.5, 10, 5), 2.5, 2.5);
        if (slotZ) p.drawRoundedRect(QRectF(c.x() - 2.5, c.y() - 5, 5, 10), 2.5, 2.5);
        p.setBrush(QColor(20, 20, 20));
        p.drawEllipse(c, 2.2, 2.2);
    }
    p.end();
    Save(image, QString("L%1_%2").arg(column).arg(row));
}

// Shapes 1 to 3 are drawn directly and leave the polygon empty. Shapes 4 to 6, and any other
// value, build a regular polygon that is drawn after the switch.
void PlateShape(const QString& name, int shape) {
    QImage image(32, 32, QImage::Format_RGB32);
    image.fill(kFuchsia);
    QPainter p(&image);
    p.setPen(QColor(40, 40, 40));
    p.setBrush(kPlate);
    QPolygonF polygon;
    // Places corners counterclockwise from angle start on an ellipse of radii rx, ry about (16,
    // 16), negating the sine for downward image rows. Example: regular(4, 13, 13, 0) gives (29,
    // 16), (16, 3), (3, 16), (16, 29).
    auto regular = [&](int corners, double rx, double ry, double start) {
        for (int i = 0; i < corners; ++i) {
            const double a = start + 2 * M_PI * i / corners;
            polygon << QPointF(16 + rx * std::cos(a), 16 - ry * std::sin(a));
        }
    };
    switch (shape) {
    case 1:
        p.drawRect(4, 7, 24, 18);
        break;
    case 2:
        p.drawEllipse(QPointF(16, 16), 12, 12);
        break;
    case 3:
        p.drawEllipse(QPointF(16, 16), 13, 9);
        break;
    case 4:
        regular(4, 13, 13, 0);
        break;
    case 5:
        regular(8, 13, 13, M_PI / 8);
        break;
    case 6:
        // Starting at a quarter turn puts a corner straight up at (16, 3), with the taller radius
        // vertical. The default case starts at zero, which puts a corner at (29, 16) with the
        // wider radius horizontal.
        regular(6, 12, 13, M_PI / 2);
        break;
    default:
        regular(6, 13, 12, 0);
        break;
    }
    // Skips the empty polygon left by cases 1 to 3.
    if (!polygon.isEmpty()) p.drawPolygon(polygon);
    p.end();
    Save(image, name);
}

// Profiles are 24 x 20 on white. R, RH, QH, FL and VK have their own outlines; every other name is
// drawn as a double-T section.
void Profile(const QString& name) {
    QImage image(24, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(kSteel);
    const QRectF box(3, 2, 18, 16);
    if (name == "R") {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kSteel, 2.5));
        p.drawEllipse(QPointF(12, 10), 7, 7);
    } else if (name == "RH" || name == "QH") {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kSteel, 2.5));
        p.drawRect(name == "RH" ? QRectF(4, 5, 16, 10) : QRectF(5, 3, 14, 14));
    } else if (name == "FL") {
        p.drawRect(QRectF(2, 8, 20, 4));
    } else if (name == "VK") {
        p.drawRect(QRectF(5, 3, 14, 14));
    } else {
        // Names starting with HE, and HD, get an 18-pixel flange and the rest an 11-pixel one;
        // centring on x 12 gives x = 3 or 6.5.
        const bool wide = name.startsWith("HE") || name == "HD";
        const double flange = wide ? 18 : 11;
        const double x = 12 - flange / 2;
        p.drawRect(QRectF(x, 2, flange, 3));
        p.drawRect(QRectF(x, 15, flange, 3));
        p.drawRect(QRectF(11, 5, 2, 10));
        // Both spellings are accepted; main passes the upper-case ones. IPEO adds a 1-pixel strip
        // above the top flange, and IPEV widens the web from 2 to 4 pixels.
        if (name == "IPEo" || name == "IPEO") p.drawRect(QRectF(x, 1, flange, 1));
        if (name == "IPEv" || name == "IPEV") p.drawRect(QRectF(10, 5, 4, 10));
        (void)box;
    }
    p.end();
    Save(image, name);
}

// An explanatory sketch: concrete, anchor plate, anchor and an optional layer.
void Sketch(const QString& name, int width, int height, const std::function<void(QPainter&)>& draw) {
    // The sketch is drawn on white. The callback draws before the painter is ended, and the image
    // is saved after that.
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    Save(image, name);
}

// Concrete fills the lower half, and the 12-high plate sits on it directly or on a 14-high layer.
// Example for 120 x 120: the top is at 60 and the plate top at 48, or at 34 with the layer. The
// anchor runs from 8 above the plate to 10 above the bottom.
void AnchorSketch(QPainter& p, int w, int h, bool layer, bool clamped, double restraint) {
    const int top = h / 2;
    p.fillRect(0, top, w, h - top, kConcrete);
    int plateTop = top - 12;
    if (layer) {
        p.fillRect(10, top - 14, w - 20, 14, QColor(230, 200, 120));
        plateTop = top - 26;
    }
    p.fillRect(10, plateTop, w - 20, 12, kPlate);
    p.setPen(QPen(kSteel, 4));
    p.drawLine(w / 2, plateTop - 8, w / 2, h - 10);
    // A clamped anchor gets a small plate on its top end.
    if (clamped) {
        p.setBrush(kSteel);
        p.drawRect(w / 2 - 9, plateTop - 8, 18, 5);
    }
    if (restraint > 0) {
        p.setPen(QPen(QColor(200, 40, 40), 2));
        p.setBrush(Qt::NoBrush);
        // The radius is 8 times restraint, truncated, so 2 gives 16 and 1.3 gives 10. Angles are
        // in sixteenths of a degree, so the arc runs from 30 to 150 degrees, centred 20 pixels
        // above the plate.
        const int r = static_cast<int>(8 * restraint);
        p.drawArc(QRect(w / 2 - r, plateTop - 20 - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    // Set before QGuiApplication is created so that the offscreen platform is chosen and no
    // display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    gFolder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(gFolder);

    // One picture per formation button, named L<column>_<row>.
    for (const TFormationButton& b : FormationButtons()) Arrangement(b.Column, b.Row, b.Pattern, b.Mask);
    const char* shapes[] = {"APRECHTECK", "APKREIS",        "APELLIPSE",      "APRHOMBUS",
                            "APACHTECK",  "APSECHSECKHOCH", "APSECHSECKBREIT"};
    // Index i draws shape i + 1, so the names must stay in the order of PlateShape's cases 1 to 7.
    for (int i = 0; i < 7; ++i) PlateShape(shapes[i], i + 1);
    for (const char* family :
         {"I", "HEA", "HEB", "HEM", "IPE", "IPEO", "IPEV", "HD", "FL", "VK", "R", "RH", "QH"})
        Profile(family);

    Sketch("eingabe_zwischenschicht", 200, 120,
           [](QPainter& p) { AnchorSketch(p, 200, 120, true, false, 0); });
    Sketch("duebel_mit_klemmung", 120, 120, [](QPainter& p) { AnchorSketch(p, 120, 120, true, true, 0); });
    Sketch("duebel_ohne_klemmung", 120, 120, [](QPainter& p) { AnchorSketch(p, 120, 120, true, false, 0); });
    Sketch("anbauteil_alpha_gleich_1", 120, 120,
           [](QPainter& p) { AnchorSketch(p, 120, 120, false, false, 0); });
    Sketch("anbauteil_alpha_gleich_2", 120, 120,
           [](QPainter& p) { AnchorSketch(p, 120, 120, false, false, 2); });
    Sketch("anbauteil_alpha_groesser_1", 120, 120,
           [](QPainter& p) { AnchorSketch(p, 120, 120, false, false, 1.3); });
    // Seven lines each way, at 15, 40, ... 165.
    Sketch("flaechenbewehrung_detail", 180, 180, [](QPainter& p) {
        p.fillRect(0, 0, 180, 180, kConcrete);
        p.setPen(QPen(QColor(120, 60, 30), 2));
        for (int i = 15; i < 180; i += 25) {
            p.drawLine(i, 0, i, 180);
            p.drawLine(0, i, 180, i);
        }
    });
    Sketch("randbewehrung_detail", 180, 180, [](QPainter& p) {
        p.fillRect(0, 30, 150, 150, kConcrete);
        p.setPen(QPen(QColor(120, 60, 30), 3));
        p.drawLine(135, 30, 135, 180);
        // Seven stirrups from y 45 to 165 cross the vertical bar at x 135. The plate spans y 20 to
        // 30, so it rests on the concrete edge at 30.
        for (int y = 45; y < 180; y += 20) p.drawRect(110, y, 30, 8);
        p.fillRect(50, 20, 60, 10, kPlate);
    });

    // If the file cannot be opened the program returns 1, after all pictures are written. Each
    // entry uses the picture name as its alias under the /bitmaps prefix, with a file path
    // relative to the resource file's folder.
    QFile qrc(gFolder + "/quelvo_input_pictures.qrc");
    if (!qrc.open(QIODevice::WriteOnly)) return 1;
    QByteArray text = "<RCC>\n  <qresource prefix=\"/bitmaps\">\n";
    for (const QString& name : gNames)
        text += "    <file alias=\"" + name.toUtf8() + "\">" + name.toUtf8() + ".png</file>\n";
    text += "  </qresource>\n</RCC>\n";
    qrc.write(text);
    return 0;
}
