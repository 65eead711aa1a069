#pragma once
// What a prepared text item prints, line by line, for checks that no text is cut or printed over
// another: each shown line with its text and its box on the paper.

#include <QAbstractTextDocumentLayout>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <vector>

#include "platform/report/ReportPrepared.h"

struct TPrintedLine {
    QString Text;
    QRectF Box; // the line's glyph box on the paper
};

// The lines of a text item that its part (ClipTop, ClipHeight) shows, in order.
inline std::vector<TPrintedLine> PrintedLines(const TfrxPreparedItem& item) {
    std::vector<TPrintedLine> out;
    if (item.Kind != TfrxPreparedItem::ikText || !item.Document) return out;
    const double top = item.Rect.top() + item.TextOffsetY - item.ClipTop;
    for (QTextBlock b = item.Document->begin(); b.isValid(); b = b.next()) {
        const QRectF br = item.Document->documentLayout()->blockBoundingRect(b);
        const QTextLayout* layout = b.layout();
        for (int l = 0; l < layout->lineCount(); ++l) {
            const QTextLine line = layout->lineAt(l);
            const double mid = br.top() + line.y() + line.height() / 2;
            if (mid < item.ClipTop || mid > item.ClipTop + item.ClipHeight) continue;
            QRectF box = line.naturalTextRect().translated(item.TextLeft, top + br.top());
            out.push_back({b.text().mid(line.textStart(), line.textLength()), box});
        }
    }
    return out;
}

// The lines of a text item that do not lie wholly inside its box (so a clipped item cuts them).
inline QStringList LinesOutsideTheBox(const TfrxPreparedItem& item) {
    constexpr double tolerance = 0.5;
    QStringList out;
    const QRectF box = item.Rect.adjusted(-tolerance, -tolerance, tolerance, tolerance);
    for (const TPrintedLine& line : PrintedLines(item))
        if (line.Box.width() > 0 && !box.contains(line.Box)) out << line.Text;
    return out;
}

// The shown lines joined without any blank, to compare with a text however it was wrapped.
inline QString PrintedCharacters(const TfrxPreparedItem& item) {
    QString all;
    for (const TPrintedLine& line : PrintedLines(item)) all += line.Text;
    return all.remove(u' ');
}

// What an item prints: the glyph boxes of a text's lines united, or the box of a framed text,
// a picture, line or shape. Empty for a text that prints nothing.
inline QRectF PrintedArea(const TfrxPreparedItem& item) {
    if (item.Kind != TfrxPreparedItem::ikText || item.Frame.Any()) return item.Rect.normalized();
    QRectF area;
    for (const TPrintedLine& line : PrintedLines(item))
        if (line.Box.width() > 0) area = area.isNull() ? line.Box : area.united(line.Box);
    return area;
}
