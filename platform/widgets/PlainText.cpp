#include "platform/widgets/PlainText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QRegularExpression>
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
// than that, anywhere (or as `wrap` says).
std::vector<int> LineStarts(const QString& paragraph, const QFont& font, int width,
                            QTextOption::WrapMode wrap = QTextOption::WrapAtWordBoundaryOrAnywhere) {
    std::vector<int> starts;
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(wrap);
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

// The first of `lines` with a last line "…" marking the cut, `maxLines` in all.
QString CutToLines(const QStringList& lines, int maxLines) {
    QStringList kept = lines.mid(0, std::max(0, maxLines - 1));
    kept.push_back(QString(kEllipsis));
    return kept.join(QLatin1Char('\n'));
}

QRect FreeArea(const QScreen* screen) {
    if (screen == nullptr) screen = MessageScreen(nullptr);
    return screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
}

} // namespace

QScreen* MessageScreen(const QWidget* window) {
    if (window != nullptr && window->window()->isVisible()) return window->window()->screen();
    if (const QWidget* active = QApplication::activeWindow()) return active->screen();
    if (window != nullptr) return window->window()->screen();
    // Between two windows being active: the program's shown window.
    for (const QWidget* shown : QApplication::topLevelWidgets())
        if (shown->isVisible() && (shown->windowType() == Qt::Window || shown->windowType() == Qt::Dialog))
            return shown->screen();
    if (QScreen* under = QGuiApplication::screenAt(QCursor::pos())) return under;
    return QGuiApplication::primaryScreen();
}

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

void KeepSwitchesWhole(const std::function<std::vector<TLaidOutParagraph>()>& layOut,
                       const std::function<void(int position)>& breakBefore) {
    static const QRegularExpression kSwitch(QStringLiteral("(?<![\\w-])--\\w[\\w-]*"));
    for (int round = 0; round < 64; ++round) {
        int at = -1;
        for (const TLaidOutParagraph& paragraph : layOut()) {
            const std::vector<int>& starts = paragraph.LineStarts;
            for (auto m = kSwitch.globalMatch(paragraph.Text); m.hasNext() && at < 0;) {
                const QRegularExpressionMatch match = m.next();
                for (size_t l = 1; l < starts.size() && at < 0; ++l)
                    if (starts[l] > match.capturedStart() && starts[l] < match.capturedEnd() &&
                        starts[l - 1] < match.capturedStart())
                        at = paragraph.Position + static_cast<int>(match.capturedStart());
            }
            if (at >= 0) break;
        }
        if (at < 0) return;
        breakBefore(at);
    }
}

QString SwitchesKeptWhole(const QString& text, const QFont& font, int width) {
    QString shown = text;
    KeepSwitchesWhole(
        [&] {
            // The paragraphs between the text's line breaks, wrapped between words as the label
            // wraps them.
            std::vector<TLaidOutParagraph> paragraphs;
            for (int from = 0; from <= shown.size();) {
                int end = shown.indexOf(QLatin1Char('\n'), from);
                if (end < 0) end = static_cast<int>(shown.size());
                const QString paragraph = shown.mid(from, end - from);
                paragraphs.push_back(
                    {paragraph, from, LineStarts(paragraph, font, width, QTextOption::WordWrap)});
                from = end + 1;
            }
            return paragraphs;
        },
        [&](int position) { shown.insert(position, QLatin1Char('\n')); });
    return shown;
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
    return CutToLines(lines, maxLines);
}

QString PlainToolTip(const QString& text, const QScreen* screen) {
    // The tooltip's frame and margins, and a line to spare for the rounding of the label's lines.
    const int frame = QApplication::style() != nullptr
                          ? QApplication::style()->pixelMetric(QStyle::PM_ToolTipLabelFrameWidth)
                          : 1;
    const QFont font = QToolTip::font();
    const QFontMetrics metrics(font);
    const int pad = 2 * (frame + 1 + 4);
    const QRect area = FreeArea(screen);
    const QSize room(area.width() - pad, area.height() - pad - metrics.lineSpacing());
    QString fitted = FitToRoom(text, font, room);
    // Qt wraps a plain tooltip wider than the screen itself.
    if (!Qt::mightBeRichText(fitted)) return fitted;
    int widest = 0;
    for (const QString& paragraph : Paragraphs(text))
        widest = std::max(widest, metrics.horizontalAdvance(paragraph));
    if (widest > room.width()) {
        // The escaped text keeps its lines as they are: one wider than the screen is wrapped here,
        // at the width Qt wraps a plain tooltip at, and the lines counted for the screen's height
        // are the lines shown.
        const int width = std::min(room.width(), 80 * metrics.averageCharWidth());
        const QStringList lines = WrappedLines(text, font, width);
        const int maxLines = std::max(1, room.height() / std::max(1, metrics.lineSpacing()));
        fitted = lines.size() <= maxLines ? lines.join(QLatin1Char('\n')) : CutToLines(lines, maxLines);
    }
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

namespace {

// A message box whose Ctrl+C copies what it says, whole.
class TPlainMessageBox : public QMessageBox {
public:
    TPlainMessageBox(QMessageBox::Icon icon, const QString& title, QMessageBox::StandardButtons buttons,
                     QWidget* parent)
        : QMessageBox(icon, title, QString(), buttons, parent) {}
    QString Text;                      // as given; the label's may be cut or have a long word broken
    QAbstractButton* Hidden = nullptr; // a button not shown (the box adds its buttons again when shown)

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        if (Hidden != nullptr) Hidden->hide();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->matches(QKeySequence::Copy)) {
            QGuiApplication::clipboard()->setText(ClipboardText());
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }

private:
    // As the program's own message form puts it on the clipboard.
    QString ClipboardText() const {
        const QString lineBreak = QStringLiteral("\r\n");
        const QString rule = QString(27, QLatin1Char('-')) + lineBreak;
        QString captions;
        for (const QAbstractButton* b : buttons()) {
            if (!b->isVisibleTo(this)) continue;
            QString caption = b->text();
            caption.remove(QLatin1Char('&'));
            captions += caption + QStringLiteral("   ");
        }
        return rule + windowTitle() + lineBreak + rule + Text + lineBreak + rule + captions + lineBreak +
               rule;
    }
};

} // namespace

QMessageBox::StandardButton ShowPlainMessageBox(QWidget* parent, QMessageBox::Icon icon, const QString& title,
                                                const QString& text, QMessageBox::StandardButtons buttons) {
    // Without a window of its own, the box speaks of the active one and goes on its screen.
    if (parent == nullptr) parent = QApplication::activeWindow();
    TPlainMessageBox box(icon, title, buttons, parent);
    box.setScreen(MessageScreen(parent));
    box.Text = text;
    box.setTextFormat(Qt::PlainText);
    // The box wraps its text at half the screen's width at most (500 pixels or less); a word wider
    // than that is broken, and a text taller than half the screen shows its head, the whole in a
    // box below that scrolls.
    const QRect area = FreeArea(MessageScreen(parent));
    const QFont font = QApplication::font("QMessageBoxLabel");
    const int width = std::min(area.width() / 2, 500);
    const QString shown = BreakLongWords(text, font, width);
    const int room = area.height() / 2;
    if (WrappedLines(shown, font, width).size() * QFontMetrics(font).lineSpacing() > room) {
        box.setText(FitToRoom(shown, font, QSize(width, room)));
        // Qt's box of details, open from the start; its button, whose texts are Qt's own (in no
        // language of the program), is not shown.
        box.setDetailedText(text);
        for (QAbstractButton* b : box.buttons())
            if (box.buttonRole(b) == QMessageBox::ActionRole &&
                box.standardButton(b) == QMessageBox::NoButton) {
                b->click();
                box.Hidden = b;
            }
    } else {
        box.setText(shown);
    }
    return static_cast<QMessageBox::StandardButton>(box.exec());
}
