#pragma once
// Prepared pages: each page is a list of drawn items in report units from the paper's top left
// corner. One routine paints a page on any device (preview, printer, PDF writer).

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

#include "platform/report/ReportObjects.h"

class QPainter;
class QTextDocument;

struct TfrxPreparedItem {
    enum TKind { ikText, ikPicture, ikLine, ikRect };
    TKind Kind = ikText;
    QRectF Rect;  // the item's box on the paper (for a line: from top left to bottom right)
    QString Name; // the template object it comes from

    // Text: the laid-out text; the part from ClipTop (document units) down ClipHeight is shown at
    // Rect.top() + TextOffsetY (the vertical alignment), inside Rect when Clipped.
    std::shared_ptr<QTextDocument> Document;
    QString PlainText;   // the text as printed (tags removed, expressions evaluated)
    double TextLeft = 0; // document left edge (Rect.left() + gap)
    double TextOffsetY = 0;
    double ClipTop = 0;
    double ClipHeight = 0;
    bool Clipped = true;

    // Frame (text, picture, rect) or line.
    TfrxFrame Frame;
    double LineWidth = 1;
    QColor LineColor = Qt::black;

    // Picture.
    QImage Image;
    bool Stretched = true;
    bool Center = false;
};

// Where a band instance was placed (for checks of the layout): the band's name, the master row
// (0 for other bands), the top and height on the paper and whether it is a repeated header or
// the continuation of a split band.
struct TfrxPreparedBand {
    QString Name;
    int Row = 0;
    double Top = 0;
    double Height = 0;
    bool Reprinted = false;
    bool Continued = false;
};

struct TfrxPreparedPage {
    QSizeF PaperSize; // report units
    std::vector<TfrxPreparedItem> Items;
    std::vector<TfrxPreparedBand> Bands;
    // All text of the page, item by item, one per line (for searching).
    QString PlainText() const;
};

class TfrxPreparedReport {
public:
    std::vector<TfrxPreparedPage> Pages;
    int Count() const { return static_cast<int>(Pages.size()); }
};

// Paints a page with the painter scaled so that one report unit is `scale` device pixels; the
// painter's current translation places the paper's top left corner. Paints only items that
// meet `visible` (report units) when it is valid.
void PaintPreparedPage(QPainter& painter, const TfrxPreparedPage& page, double scale,
                       const QRectF& visible = QRectF());
