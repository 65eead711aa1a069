#include "platform/widgets/PlainText.h"

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QTextBoundaryFinder>
#include <QTextDocument>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

namespace {

const QChar kEllipsis(0x2026);

// The paragraphs of a text: the parts between its line breaks ("\r\n", "\n" or "\r").
QStringList Paragraphs(const QString& text) {
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return unified.split(QLatin1Char('\n'));
}

// Where a paragraph's lines start when wrapped at `width` between words and, in a word wider
// than that, anywhere.
std::vector<int> LineStarts(const QString& paragraph, const QFont& font, int width) {
    std::vector<int> starts;
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(1, width));
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    if (starts.empty()) starts.push_back(0);
    return starts;
}

QRect FreeArea(const QScreen* screen) {
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

QStringList WrappedLines(const QString& text, const QFont& font, int width) {
    QStringList lines;
    for (const QString& paragraph : Paragraphs(text)) {
        const std::vector<int> starts = LineStarts(paragraph, font, width);
        for (size_t i = 0; i < starts.size(); ++i) {
            const int end = i + 1 < starts.size() ? starts[i + 1] : static_cast<int>(paragraph.size());
            QString line = paragraph.mid(starts[i], end - starts[i]);
            // The spaces a line was wrapped after take no room.
            if (i + 1 < starts.size())
                while (!line.isEmpty() && line.back().isSpace()) line.chop(1);
            lines.push_back(line);
        }
    }
    return lines;
}

QString BreakLongWords(const QString& text, const QFont& font, int width) {
    if (QFontMetrics(font).horizontalAdvance(text) <= width) return text;
    QString result;
    result.reserve(text.size() + 16);
    int from = 0;
    // Paragraph by paragraph, keeping the text's own line breaks as they are written.
    while (from <= text.size()) {
        int end = from;
        while (end < text.size() && text[end] != QLatin1Char('\n') && text[end] != QLatin1Char('\r')) ++end;
        const QString paragraph = text.mid(from, end - from);
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph);
        int taken = 0;
        for (int start : LineStarts(paragraph, font, width)) {
            // A line that starts where the text may wrap needs no break: a label wrapping
            // between words wraps there too.
            if (start <= 0 || start <= taken) continue;
            breaks.setPosition(start);
            if (breaks.isAtBoundary()) continue;
            result += paragraph.mid(taken, start - taken);
            result += QLatin1Char('\n');
            taken = start;
        }
        result += paragraph.mid(taken);
        if (end >= text.size()) break;
        // The line break itself ("\r\n" as one).
        const int breakLength =
            text[end] == QLatin1Char('\r') && end + 1 < text.size() && text[end + 1] == QLatin1Char('\n') ? 2
                                                                                                          : 1;
        result += text.mid(end, breakLength);
        from = end + breakLength;
    }
    return result;
}

QString FitToRoom(const QString& text, const QFont& font, QSize room) {
    const QStringList lines = WrappedLines(text, font, room.width());
    const int lineHeight = std::max(1, QFontMetrics(font).lineSpacing());
    const int maxLines = std::max(1, room.height() / lineHeight);
    const int paragraphs = static_cast<int>(Paragraphs(text).size());
    // A text that fits in height keeps its lines; only a word wider than the room is broken, the
    // rest wraps between words where it is shown.
    if (lines.size() <= maxLines)
        return lines.size() == paragraphs ? text : BreakLongWords(text, font, room.width());
    QStringList kept = lines.mid(0, std::max(0, maxLines - 1));
    kept.push_back(QString(kEllipsis));
    return kept.join(QLatin1Char('\n'));
}

QString PlainToolTip(const QString& text, const QScreen* screen) {
    // The tooltip's frame and margins, and a line to spare for the rounding of the label's lines.
    const int frame = QApplication::style() != nullptr
                          ? QApplication::style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth)
                          : 1;
    const QFont font = QToolTip::font();
    const int pad = 2 * (frame + 1 + 4);
    const QRect area = FreeArea(screen);
    const QSize room(area.width() - pad, area.height() - pad - QFontMetrics(font).lineSpacing());
    const QString fitted = FitToRoom(text, font, room);
    if (!Qt::mightBeRichText(fitted)) return fitted;
    QString escaped = fitted.toHtmlEscaped();
    escaped.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return QStringLiteral("<p style='white-space:pre'>") + escaped + QStringLiteral("</p>");
}

QString PlainWindowTitle(const QString& text) {
    return QString(text).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
}

QString PlainCaption(const QString& text) {
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QString OneLine(const QString& text) {
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QChar(0x2028), QLatin1Char(' '));
    line.replace(QChar(0x2029), QLatin1Char(' '));
    return line;
}

QMessageBox::StandardButton ShowPlainMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                                const QString& text, QMessageBox::StandardButtons buttons) {
    QMessageBox box(icon, title, QString(), buttons, parent);
    box.setTextFormat(Qt::PlainText);
    // The box wraps its text at half the screen's width at most (500 pixels or less); a word wider
    // than that is broken, and a text taller than half the screen shows its head, the whole in the
    // details, whose box scrolls.
    const QRect area = FreeArea(parent != nullptr ? parent->screen() : nullptr);
    const QFont font = QApplication::font("QMessageBoxLabel");
    const int width = std::min(area.width() / 2, 500);
    const QString shown = BreakLongWords(text, font, width);
    const int room = area.height() / 2;
    if (WrappedLines(shown, font, width).size() * QFontMetrics(font).lineSpacing() > room) {
        box.setText(FitToRoom(shown, font, QSize(width, room)));
        box.setDetailedText(text);
    } else {
        box.setText(shown);
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
