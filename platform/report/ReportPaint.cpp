/*
 * Paints prepared report pages onto any QPainter. PaintPreparedPage scales the painter once, skips
 * items that miss the visible area when one is given, and hands each item to a painter for its
 * kind. Text and picture painters end with PaintFrame, and pictures lay their shadow first. Each
 * helper brackets its clip and transform changes in save and restore, so one item's clipping never
 * reaches the next. PlainText collects a page's printed text without painting.
 */
#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextDocument>

#include "platform/report/ReportPrepared.h"

namespace {

void PaintFrame(QPainter& painter, const QRectF& r, const TfrxFrame& frame) {
    if (!frame.Any()) return;
    // The square cap extends each edge by half the pen width, so adjoining edges meet in a closed
    // corner.
    QPen pen(frame.Color, frame.Width);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    if (frame.Top) painter.drawLine(r.topLeft(), r.topRight());
    if (frame.Bottom) painter.drawLine(r.bottomLeft(), r.bottomRight());
    if (frame.Left) painter.drawLine(r.topLeft(), r.bottomLeft());
    if (frame.Right) painter.drawLine(r.topRight(), r.bottomRight());
}

void PaintShadow(QPainter& painter, const QRectF& r, const TfrxFrame& frame) {
    if (!frame.DropShadow || frame.ShadowWidth <= 0) return;
    const double s = frame.ShadowWidth;
    // The shadow is two strips offset by its width, one down the right side and one along the
    // bottom: width 3 on a 100 x 40 box at the origin gives (100, 3, 3, 40) and (3, 40, 97, 3).
    painter.fillRect(QRectF(r.right(), r.top() + s, s, r.height()), frame.ShadowColor);
    painter.fillRect(QRectF(r.left() + s, r.bottom(), r.width() - s, s), frame.ShadowColor);
}

void PaintText(QPainter& painter, const TfrxPreparedItem& item) {
    if (!item.Document) return;
    painter.save();
    if (item.Clipped) painter.setClipRect(item.Rect, Qt::IntersectClip);
    // Moves the origin so that document y = ClipTop lands at Rect.top() + TextOffsetY, where the
    // shown slice starts.
    painter.translate(item.TextLeft, item.Rect.top() + item.TextOffsetY - item.ClipTop);
    // Only rows from ClipTop down ClipHeight are kept; horizontally the span is wide enough that
    // only the Rect clip, when Clipped, limits the text.
    const QRectF part(-1e5, item.ClipTop, 2e5, item.ClipHeight);
    painter.setClipRect(part, Qt::IntersectClip);
    QAbstractTextDocumentLayout::PaintContext ctx;
    ctx.clip = part;
    item.Document->documentLayout()->draw(&painter, ctx);
    painter.restore();
    // Drawn after restore so that neither the translation nor the slice clip applies to the frame.
    PaintFrame(painter, item.Rect, item.Frame);
}

void PaintPicture(QPainter& painter, const TfrxPreparedItem& item) {
    PaintShadow(painter, item.Rect, item.Frame);
    if (!item.Image.isNull()) {
        const QSizeF image(item.Image.width(), item.Image.height());
        QSizeF size = image;
        // Scaling keeps the aspect ratio: a 200 x 100 image in a 50 x 50 box becomes 50 x 25, and
        // centring then moves it down by 12.5.
        if (item.Stretched) size = image.scaled(item.Rect.size(), Qt::KeepAspectRatio);
        QPointF at = item.Rect.topLeft();
        if (item.Center)
            at += QPointF((item.Rect.width() - size.width()) / 2, (item.Rect.height() - size.height()) / 2);
        painter.save();
        painter.setClipRect(item.Rect, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(QRectF(at, size), item.Image);
        painter.restore();
    }
    PaintFrame(painter, item.Rect, item.Frame);
}

} // namespace

QString TfrxPreparedPage::PlainText() const {
    QStringList lines;
    for (const TfrxPreparedItem& item : Items)
        if (item.Kind == TfrxPreparedItem::ikText && !item.PlainText.isEmpty()) lines << item.PlainText;
    return lines.join(u'\n');
}

void PaintPreparedPage(QPainter& painter, const TfrxPreparedPage& page, double scale, const QRectF& visible) {
    painter.save();
    painter.scale(scale, scale);
    // Lines and frames stay crisp; text is smoothed.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    for (const TfrxPreparedItem& item : page.Items) {
        if (visible.isValid()) {
            const double grow = item.Frame.Width + item.Frame.ShadowWidth + item.LineWidth + 1;
            if (!item.Rect.normalized().adjusted(-grow, -grow, grow, grow).intersects(visible)) continue;
        }
        switch (item.Kind) {
        case TfrxPreparedItem::ikText:
            PaintText(painter, item);
            break;
        case TfrxPreparedItem::ikPicture:
            PaintPicture(painter, item);
            break;
        case TfrxPreparedItem::ikLine: {
            QPen pen(item.LineColor, item.LineWidth);
            painter.setPen(pen);
            painter.drawLine(item.Rect.topLeft(), item.Rect.bottomRight());
            break;
        }
        case TfrxPreparedItem::ikRect: {
            painter.setPen(QPen(item.LineColor, item.LineWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(item.Rect);
            break;
        }
        }
    }
    painter.restore();
}
