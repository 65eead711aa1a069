/*
 * Draws formula text into a metafile picture. The text is a sequence of segments, each a base run
 * followed by an optional upper and lower index drawn at a smaller size, and "\#" plus a letter
 * draws that letter from the symbol tables. RenderMetaFile loops over TakeSegment and
 * DrawFormulaText, which share the pen position pen_ and append each drawn piece to runs_.
 * RenderFormulaToImage builds a hidden expression sized to a label and hands the resulting picture
 * to that label.
 */
#include "project/ui/metaexpr.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

#include <cmath>

namespace {

// Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double value) {
    return static_cast<int>(std::nearbyint(value));
}

// In the text, the marker is two backslashes followed by an opening brace.
const QString kMarker = QStringLiteral("\\\\{");
const QString kSymbol = QStringLiteral("\\#");

} // namespace

TFormelExpression::TFormelExpression(QWidget* Owner) : QWidget(Owner), Font(QStringLiteral("Arial")) {
    Font.setPointSize(12);
    hide();
}

// For Work "x\\{2|i}+y" this gives Base "x", Upper "2", Lower "i" and leaves Work as "+y". Without
// a marker, the whole rest becomes Base and both indices come out empty.
void TFormelExpression::TakeSegment(QString& Work, QString& Base, QString& Upper, QString& Lower) {
    const int i = Work.indexOf(kMarker);
    if (i < 0) {
        Base = Work;
        Work.clear();
    } else if (i == 0) {
        Base.clear();
        Work.remove(0, kMarker.size());
    } else {
        Base = Work.left(i);
        Work = Work.mid(i + kMarker.size());
    }
    // Without a "|", Upper is empty and everything up to "}" becomes Lower.
    const int j = Work.indexOf(QLatin1Char('|'));
    if (j < 0) {
        Upper.clear();
    } else if (j == 0) {
        Upper.clear();
        Work.remove(0, 1);
    } else {
        Upper = Work.left(j);
        Work = Work.mid(j + 1);
    }
    const int k = Work.indexOf(QLatin1Char('}'));
    if (k < 0) {
        Lower = Work;
        Work.clear();
    } else if (k == 0) {
        Lower.clear();
        Work.remove(0, 1);
    } else {
        Lower = Work.left(k);
        Work = Work.mid(k + 1);
    }
}

// The letters a–z and A–Z map by their position in the tables; any other character is returned
// unchanged.
QChar TFormelExpression::SymbolLetter(QChar Letter) {
    static const char16_t lower[] = u"αβχδεφγηιϕκλμνοπθρστυϖωξψζ";
    static const char16_t upper[] = u"ΑΒΧΔΕΦΓΗΙϑΚΛΜΝΟΠΘΡΣΤΥςΩΞΨΖ";
    const char16_t c = Letter.unicode();
    if (c >= u'a' && c <= u'z') return QChar(lower[c - u'a']);
    if (c >= u'A' && c <= u'Z') return QChar(upper[c - u'A']);
    return Letter;
}

// Y is the top of the text, since each piece is drawn at Y plus the ascent. pen_ advances by each
// piece's width, so the caller reads the end position from pen_.
void TFormelExpression::DrawFormulaText(QPainter& Painter, QString Part, int X, int Y) {
    pen_ = QPoint(X, Y);
    auto draw = [&](const QString& text) {
        if (text.isEmpty()) return;
        const QFontMetrics metrics(Painter.font(), Painter.device());
        Painter.drawText(QPoint(pen_.x(), pen_.y() + metrics.ascent()), text);
        runs_.push_back({text, pen_.x(), pen_.y(), Painter.font().pointSize()});
        pen_.setX(pen_.x() + metrics.horizontalAdvance(text));
    };
    int at;
    while ((at = Part.indexOf(kSymbol)) >= 0) {
        draw(Part.left(at));
        // A "\#" at the very end, with no letter after it, draws nothing.
        const QString letter = Part.mid(at + kSymbol.size(), 1);
        if (!letter.isEmpty()) draw(QString(SymbolLetter(letter[0])));
        Part = Part.mid(at + kSymbol.size() + letter.size());
    }
    draw(Part);
}

void TFormelExpression::RenderMetaFile() {
    runs_.clear();
    TMyMetafile& picture = metafile_;
    QPainter painter(&picture);
    painter.setBrush(Qt::NoBrush);
    painter.setFont(Font);
    painter.setPen(palette().color(QPalette::WindowText));
    const int size = Font.pointSize();
    // The base line is shifted down by a quarter of the point size (12 gives 3) so the upper index
    // sits above it.
    offset_ = RoundEven(std::fabs(size * 0.25));
    int x = 0;
    QString work = Text;
    while (!work.isEmpty()) {
        QString base, upper, lower;
        TakeSegment(work, base, upper, lower);
        QFont font = Font;
        font.setPointSize(size);
        painter.setFont(font);
        DrawFormulaText(painter, base, x, offset_);
        const int xb = pen_.x();
        // Indices use at least 1 point, whatever the factor yields.
        font.setPointSize(std::max(1, RoundEven(size * SmallCharFact)));
        painter.setFont(font);
        DrawFormulaText(painter, upper, xb, 0);
        // The lower index starts at the same x as the upper one, 2/3 of the size plus the offset
        // down (12 gives 8 + 3 = 11). The next segment starts after the longer of the two indices.
        x = pen_.x();
        DrawFormulaText(painter, lower, xb, RoundEven(std::fabs(2.0 * size / 3.0) + offset_));
        if (pen_.x() > x) x = pen_.x();
    }
    const QFontMetrics metrics(painter.font(), painter.device());
    // The extent is taken from the pen position left by the last drawn piece.
    picture.ExtentWidth = pen_.x();
    picture.ExtentHeight = pen_.y() + RoundEven(std::fabs(metrics.height() * SmallCharFact));
    painter.end();
    if (picture.Width > 0 && picture.Height > 0)
        picture.setBoundingRect(QRect(0, 0, picture.Width, picture.Height));
    const int dpi = picture.logicalDpiY() > 0 ? picture.logicalDpiY() : 96;
    // 2540 hundredths of a millimetre per inch: a Height of 96 at 96 dpi is 2540, and an offset of
    // 3 then gives 2540 × 3 / 96 = 79.375, rounded to 79.
    const double heightMM = picture.Height * 2540.0 / dpi; // 0.01 mm
    picture.MMOffsetHeight = picture.Height > 0 ? RoundEven(heightMM * offset_ / picture.Height) : 0;
}

// An invalid Color keeps the label's own text colour. The expression is a hidden widget that lives
// only for this call.
void RenderFormulaToImage(const QString& Text, QLabel* Image, const QFont& Font, const QColor& Color) {
    if (!Image) return;
    TFormelExpression expression(Image->parentWidget());
    expression.Font = Font;
    expression.Text = Text;
    QPalette palette = Image->palette();
    if (Color.isValid()) palette.setColor(QPalette::WindowText, Color);
    expression.setPalette(palette);
    expression.Metafile().Width = Image->width();
    expression.Metafile().Height = Image->height();
    expression.RenderMetaFile();
    Image->setPicture(expression.Metafile());
}
