/*
 * Turns memo text into a laid-out QTextDocument. EvaluatePageExpressions substitutes page numbers
 * in plain text; ParseMemoText splits text into paragraphs of styled runs; LayoutMemoText builds
 * one block per paragraph in the memo's font, lays it out on a fixed 96-dpi device, measures
 * widths and line bottoms, and moves whole command-line switches to the next line. Separators are
 * inserted only once the final wrap mode is in force, and height and line bottoms are read after
 * that.
 */
#include "platform/report/ReportText.h"

#include "platform/widgets/PlainText.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

namespace {

const QRegularExpression& OffsetExpression() {
    // The number before "+ <PAGE#>" has at most 9 digits, so it converts without overflow; spaces
    // are allowed around each part.
    static const QRegularExpression re(QStringLiteral("^\\s*(-?\\d{1,9})\\s*\\+\\s*<PAGE#>\\s*$"));
    return re;
}

// The page expression inside brackets, evaluated; false for any other text.
bool Evaluate(const QString& inner, int page, int total, QString& out) {
    const QString t = inner.trimmed();
    // Names are compared after trimming and case-sensitively; the offset form is matched on the
    // untrimmed text because its pattern allows surrounding spaces. Example: "2 + <PAGE#>" on page
    // 5 gives "7".
    if (t == QLatin1String("PAGE#")) {
        out = QString::number(page);
        return true;
    }
    if (t == QLatin1String("TOTALPAGES")) {
        out = QString::number(total);
        return true;
    }
    const auto m = OffsetExpression().match(inner);
    if (m.hasMatch()) {
        out = QString::number(m.captured(1).toLongLong() + page);
        return true;
    }
    return false;
}

// A fixed 96-dpi device, so that text is laid out alike for screen, printer and PDF.
QPaintDevice* LayoutDevice() {
    static QImage device = [] {
        QImage img(4, 4, QImage::Format_RGB32);
        // 96 / 0.0254 is 3779.5, so both axes get 3780 dots per metre.
        const int dpm = static_cast<int>(96.0 / 0.0254 + 0.5);
        img.setDotsPerMeterX(dpm);
        img.setDotsPerMeterY(dpm);
        return img;
    }();
    return &device;
}

} // namespace

QString EvaluatePageExpressions(const QString& text, int page, int totalPages) {
    QString result;
    int pos = 0;
    while (pos < text.size()) {
        const int open = text.indexOf(u'[', pos);
        if (open < 0) break;
        // Each '[' pairs with the next ']': in "[a[PAGE#]" the inner "a[PAGE#" is no expression
        // and the whole stays unchanged. An unclosed '[' ends the scan and the rest is copied as
        // it stands.
        const int close = text.indexOf(u']', open + 1);
        if (close < 0) break;
        QString value;
        result += text.mid(pos, open - pos);
        if (Evaluate(text.mid(open + 1, close - open - 1), page, totalPages, value))
            result += value;
        else
            result += text.mid(open, close - open + 1);
        pos = close + 1;
    }
    result += text.mid(pos);
    return result;
}

std::vector<std::vector<TfrxTextRun>> ParseMemoText(const QString& text, bool html) {
    // Starts with one empty paragraph, so empty text gives one paragraph without runs and a
    // trailing line break gives an empty last paragraph.
    std::vector<std::vector<TfrxTextRun>> paragraphs(1);
    TfrxTextRun style;
    QString current;
    // A run is closed before each style change or paragraph break, so every run carries the style
    // in force while its characters were read.
    auto flush = [&] {
        if (current.isEmpty()) return;
        TfrxTextRun run = style;
        run.Text = current;
        paragraphs.back().push_back(run);
        current.clear();
    };
    struct TTag {
        const char* Text;
        int Kind; // 0 bold, 1 italic, 2 underline, 3 sub, 4 sup
        bool On;
    };
    static const TTag tags[] = {{"<b>", 0, true},    {"</b>", 0, false},   {"<i>", 1, true},
                                {"</i>", 1, false},  {"<u>", 2, true},     {"</u>", 2, false},
                                {"<sub>", 3, true},  {"</sub>", 3, false}, {"<sup>", 4, true},
                                {"</sup>", 4, false}};
    int i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n') {
            flush();
            paragraphs.emplace_back();
            i += (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ? 2 : 1;
            continue;
        }
        if (html && c == u'<') {
            bool matched = false;
            for (const TTag& tag : tags) {
                const QLatin1String t(tag.Text);
                // Tags match case-insensitively; a '<' that starts no listed tag falls through and
                // is kept as text.
                if (text.mid(i, t.size()).compare(t, Qt::CaseInsensitive) != 0) continue;
                flush();
                switch (tag.Kind) {
                case 0:
                    style.Bold = tag.On;
                    break;
                case 1:
                    style.Italic = tag.On;
                    break;
                case 2:
                    style.Underline = tag.On;
                    break;
                case 3:
                    // Sub and sup share one field, so either closing tag ends both, and opening
                    // one replaces the other.
                    style.VerticalShift = tag.On ? -1 : 0;
                    break;
                default:
                    style.VerticalShift = tag.On ? 1 : 0;
                    break;
                }
                i += static_cast<int>(t.size());
                matched = true;
                break;
            }
            if (matched) continue;
        }
        current += c;
        ++i;
    }
    flush();
    return paragraphs;
}

namespace {

// Where a line of the document breaks inside a command-line switch ("--no-opengl"), a line
// separator is put before the switch, so that it starts the next line whole. The characters are
// kept as they are; only the lines change.
void KeepSwitchesWhole(QTextDocument& doc) {
    ::KeepSwitchesWhole(
        [&doc] {
            // Asking for the size forces a fresh layout, so the line starts read below include the
            // separators inserted so far.
            doc.documentLayout()->documentSize(); // laid out anew after a change
            std::vector<TLaidOutParagraph> paragraphs;
            for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
                const QTextLayout* layout = b.layout();
                TLaidOutParagraph paragraph{b.text(), b.position(), {}};
                for (int l = 0; l < layout->lineCount(); ++l)
                    paragraph.LineStarts.push_back(layout->lineAt(l).textStart());
                paragraphs.push_back(std::move(paragraph));
            }
            return paragraphs;
        },
        [&doc](int position) {
            QTextCursor cursor(&doc);
            cursor.setPosition(position);
            // A line separator breaks the line inside the same block, so the paragraph stays one
            // block.
            cursor.insertText(QString(QChar::LineSeparator));
        });
}

} // namespace

TfrxTextLayout LayoutMemoText(const TfrxMemoView& memo, const QString& text, double boxWidth) {
    TfrxTextLayout out;
    auto doc = std::make_shared<QTextDocument>();
    doc->documentLayout()->setPaintDevice(LayoutDevice());
    doc->setDocumentMargin(0);
    doc->setUndoRedoEnabled(false);

    QFont font(memo.Font.Name);
    // Pixel size is rounded and at least 1; without hinting, glyph widths do not depend on the
    // target device.
    font.setPixelSize(std::max(1, qRound(memo.Font.SizePx)));
    font.setBold(memo.Font.Bold);
    font.setItalic(memo.Font.Italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    doc->setDefaultFont(font);

    QTextOption option;
    option.setWrapMode(memo.WordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    Qt::Alignment align = Qt::AlignLeft;
    if (memo.HAlign == TfrxHAlign::Center) align = Qt::AlignHCenter;
    if (memo.HAlign == TfrxHAlign::Right) align = Qt::AlignRight;
    option.setAlignment(align);
    doc->setDefaultTextOption(option);

    QTextCursor cursor(doc.get());
    QTextBlockFormat blockFormat;
    blockFormat.setAlignment(align);
    blockFormat.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(blockFormat);
    const auto paragraphs = ParseMemoText(text, memo.AllowHTML);
    QStringList plain;
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        if (p > 0) cursor.insertBlock(blockFormat);
        QString line;
        for (const TfrxTextRun& run : paragraphs[p]) {
            QTextCharFormat f;
            f.setFont(font);
            f.setFontWeight(memo.Font.Bold || run.Bold ? QFont::Bold : QFont::Normal);
            f.setFontItalic(memo.Font.Italic || run.Italic);
            f.setFontUnderline(run.Underline);
            f.setForeground(memo.Font.Color);
            if (run.VerticalShift < 0) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
            if (run.VerticalShift > 0) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
            cursor.insertText(run.Text, f);
            line += run.Text;
        }
        plain << line;
    }
    out.PlainText = plain.join(u'\n');

    // Box width minus both gaps, at least 1: a 100-unit box with GapX 2 gives 96. With AutoWidth
    // an ideal width of 120.3 widens it to 122.
    out.Width = std::max(1.0, boxWidth - 2 * memo.GapX);
    doc->setTextWidth(out.Width);
    out.IdealWidth = doc->idealWidth();
    if (memo.AutoWidth && out.IdealWidth > out.Width) {
        out.Width = std::ceil(out.IdealWidth) + 1;
        doc->setTextWidth(out.Width);
    }
    out.WordWidth = out.IdealWidth;
    int lines = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) lines += b.layout()->lineCount();
    // More lines than blocks means at least one paragraph wrapped; only then can a word have been
    // broken.
    if (memo.WordWrap && lines > doc->blockCount()) {
        // Lines were wrapped: find whether a word had to be broken inside.
        option.setWrapMode(QTextOption::WordWrap);
        doc->setDefaultTextOption(option);
        doc->setTextWidth(out.Width);
        out.WordWidth = doc->idealWidth();
        // The anywhere-breaking mode is restored and laid out again at the same width, so the
        // returned document keeps that layout.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        doc->setDefaultTextOption(option);
        doc->setTextWidth(out.Width);
    }
    // Done after the final wrap mode is set and before measuring, since each inserted separator
    // can add a line.
    if (memo.WordWrap) KeepSwitchesWhole(*doc);
    out.Height = doc->size().height();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        const QRectF br = doc->documentLayout()->blockBoundingRect(b);
        const QTextLayout* layout = b.layout();
        for (int l = 0; l < layout->lineCount(); ++l) {
            const QTextLine line = layout->lineAt(l);
            // Each bottom is the block's top plus the line's own offset and height, in document
            // units.
            out.LineBottoms.push_back(br.top() + line.y() + line.height());
        }
    }
    out.Document = std::move(doc);
    return out;
}
