// The formula renderer: how a formula text falls into segments, where the parts are drawn, and
// the Greek letters of "\#".

#include "project/ui/metaexpr.h"

#include <QLabel>
#include <QPicture>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// One expected split of a formula text: the base, upper and lower parts that TakeSegment should
// return, and in rest what it leaves of the text.
struct SegmentCase {
    QString text, base, upper, lower, rest;
};

TEST(FormulaRenderer, SegmentsOfAFormulaText) {
    // In these literals the double backslash before a brace opens a bracketed part; text before
    // "|" is upper and text after it is lower. The last case has no closing brace, and its bracket
    // still takes the rest.
    const SegmentCase cases[] = {
        {"H\\\\{2|}O", "H", "2", "", "O"},
        {"N\\\\{Rd}", "N", "", "Rd", ""}, // no "|": the bracketed text is the lower part
        {"plain text", "plain text", "", "", ""},
        {"\\\\{|m} = 1", "", "", "m", " = 1"},
        {"\\#a\\\\{| m} = 1,5", "\\#a", "", " m", " = 1,5"},
        {"x\\\\{a|b", "x", "a", "b", ""},
    };
    for (const SegmentCase& c : cases) {
        QString work = c.text, base, upper, lower;
        // TakeSegment consumes only the first segment of work. For example, "\\{|m} = 1" gives an
        // empty base, the lower part "m", and leaves " = 1".
        TFormelExpression::TakeSegment(work, base, upper, lower);
        EXPECT_EQ(base, c.base) << c.text.toStdString();
        EXPECT_EQ(upper, c.upper) << c.text.toStdString();
        EXPECT_EQ(lower, c.lower) << c.text.toStdString();
        EXPECT_EQ(work, c.rest) << c.text.toStdString();
    }
}

TEST(FormulaRenderer, OffsetAndLowerPartForSize12) {
    QWidget owner;
    TFormelExpression expression(&owner);
    expression.Text = QStringLiteral("N\\\\{Rd}");
    expression.Metafile().Width = 100;
    expression.Metafile().Height = 30;
    // Rendering fills Runs with one entry per drawn part, placed in pixels. Here the lower run
    // sits below the base: Y 11 against the base's 3.
    expression.RenderMetaFile();
    EXPECT_EQ(expression.BaselineOffset(), 3); // round(12 × 0.25)
    const auto& runs = expression.Runs();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].Text, "N");
    EXPECT_EQ(runs[0].Y, 3);
    EXPECT_EQ(runs[0].PointSize, 12);
    EXPECT_EQ(runs[1].Text, "Rd");
    EXPECT_EQ(runs[1].Y, 11);        // round(2 × 12 / 3 + 3)
    EXPECT_EQ(runs[1].PointSize, 7); // round(12 × 7/12)
    EXPECT_GT(runs[1].X, 0);
    // The same 3 px offset in hundredths of a millimetre, 3 × 2540 / dpi; at 96 dpi that is
    // round(79.375) = 79.
    EXPECT_EQ(expression.Metafile().MMOffsetHeight,
              static_cast<int>(std::nearbyint(3 * 2540.0 / expression.Metafile().logicalDpiY())));
}

TEST(FormulaRenderer, UpperPartRaisedAndTheNextBaseAfterIt) {
    QWidget owner;
    TFormelExpression expression(&owner);
    expression.Text = QStringLiteral("H\\\\{2|}O");
    expression.RenderMetaFile();
    const auto& runs = expression.Runs();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].Text, "2");
    // The upper part is raised to Y 0, above the base's 3, and starts where the advance of "H"
    // ends.
    EXPECT_EQ(runs[1].Y, 0);
    EXPECT_EQ(runs[1].X, runs[0].X + QFontMetrics(expression.Font).horizontalAdvance("H"));
    EXPECT_EQ(runs[2].Text, "O");
    EXPECT_GT(runs[2].X, runs[1].X);
}

TEST(FormulaRenderer, SymbolEscapeGivesTheGreekLetter) {
    QWidget owner;
    TFormelExpression expression(&owner);
    expression.Text = QStringLiteral("\\#a");
    expression.RenderMetaFile();
    ASSERT_EQ(expression.Runs().size(), 1u);
    // The symbol escape turns the base into one run holding α (U+03B1), drawn at the base offset
    // 3.
    EXPECT_EQ(expression.Runs()[0].Text, QString(QChar(0x03B1)));
    EXPECT_EQ(expression.Runs()[0].Y, 3);
    struct Case {
        char16_t from, to;
    };
    const Case letters[] = {{u'b', u'β'}, {u'y', u'ψ'}, {u'D', u'Δ'}, {u'W', u'Ω'}, {u'1', u'1'}};
    // SymbolLetter maps Latin letters to Greek ones; a digit comes back unchanged.
    for (const Case& c : letters) EXPECT_EQ(TFormelExpression::SymbolLetter(QChar(c.from)), QChar(c.to));
}

TEST(FormulaRenderer, RenderFormulaToImageFillsTheLabel) {
    QWidget parent;
    auto* label = new QLabel(&parent);
    label->resize(120, 24);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(10);
    // The renderer draws into the label's picture, and the picture's bounds match the label's 120
    // × 24 size.
    RenderFormulaToImage(QStringLiteral("\\#a\\\\{| m} = 1,5"), label, font);
    EXPECT_FALSE(label->picture().isNull());
    EXPECT_EQ(label->picture().boundingRect(), QRect(0, 0, 120, 24));
    EXPECT_EQ(parent.children().size(), 1); // the renderer is freed again: only the label
}

} // namespace
