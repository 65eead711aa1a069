// Texts from files shown as the text they are: as a tooltip, in a window title, as a menu caption
// and in a message box, each read back the way Qt shows it.

#include "platform/widgets/PlainText.h"

#include "tests/support/ModalWindows.h"
#include "tests/support/ShownText.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTextEdit>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Texts a catalogue, a project file or a library may hold.
const QString kTexts[] = {
    QStringLiteral("CUSTOM FIX <font color=\"green\"><b>Total capacity: 12.00%</b></font><!--"),
    QStringLiteral("<b>Bold</b> from the start"),
    QStringLiteral("  <i>indented</i>  and  double  spaced"),
    QStringLiteral("Escaped &lt;b&gt; entity &amp; more"),
    QStringLiteral("line 1\n<u>line 2</u>\n\nline 4"),
    QStringLiteral("a & b < c > d"),
    QStringLiteral("plain words"),
    QStringLiteral("Project [*] copy [*][*].qhp"),
    QStringLiteral("R&D &&Co"),
};

TEST(PlainText, ATooltipShowsTheTextAsItIs) {
    for (const QString& text : kTexts) {
        SCOPED_TRACE(text.toStdString());
        const QString tip = PlainToolTip(text);
        EXPECT_EQ(ShownText(tip), text);
        // A text Qt reads as plain text stays as it is (and wraps as Qt wraps plain tooltips).
        if (!Qt::mightBeRichText(text)) {
            EXPECT_EQ(tip, text);
        }
    }
}

TEST(PlainText, AWindowTitleShowsTheTextAsItIs) {
    QWidget window;
    window.show();
    for (bool modified : {false, true}) {
        window.setWindowModified(modified);
        for (const QString& text : kTexts) {
            SCOPED_TRACE(text.toStdString());
            // A title of the file's name and the program's, the mark of a change where the
            // program puts it.
            window.setWindowTitle(PlainWindowTitle(text) + QStringLiteral(" - Program[*]"));
            ASSERT_NE(window.windowHandle(), nullptr);
            EXPECT_EQ(window.windowHandle()->title(),
                      text + QStringLiteral(" - Program") + (modified ? QStringLiteral("*") : QString()));
        }
    }
}

TEST(PlainText, AMenuCaptionShowsTheTextAsItIs) {
    QAction action;
    for (const QString& text : kTexts) {
        SCOPED_TRACE(text.toStdString());
        action.setText(PlainCaption(text));
        // The caption as shown, without its shortcut marks (and, as a tool button shows it, trimmed).
        EXPECT_EQ(action.iconText(), text.trimmed());
    }
}

TEST(PlainText, AMessageBoxShowsTheTextAsItIs) {
    for (const QString& text : kTexts) {
        SCOPED_TRACE(text.toStdString());
        QString shown;
        int answered = 0;
        TModalWindowWatch watch([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            ASSERT_NE(box, nullptr);
            shown = ShownText(box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label")));
            ++answered;
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(ShowPlainMessageBox(nullptr, QMessageBox::Critical, QStringLiteral("Title"), text),
                  QMessageBox::Ok);
        EXPECT_EQ(answered, 1);
        EXPECT_EQ(shown, text);
    }
}

// The box's Ctrl+C copies its title, its whole text (also one too tall for the box, which it shows
// in a box of its own that scrolls) and its buttons; the box shows no button but those asked for,
// as Qt's own buttons speak no language of the program.
TEST(PlainText, AMessageBoxCopiesItsWholeTextAndShowsOnlyItsButtons) {
    QString tall = QStringLiteral("Cause <b>1</b>");
    for (int i = 2; i <= 600; ++i) tall += QStringLiteral("\nline %1").arg(i);
    for (const QString& text : {QStringLiteral("Disk full"), tall}) {
        SCOPED_TRACE(text.left(20).toStdString());
        QString copied;
        QStringList shownButtons;
        TModalWindowWatch watch([&](QWidget* window) {
            auto* box = qobject_cast<QMessageBox*>(window);
            ASSERT_NE(box, nullptr);
            for (const QAbstractButton* b : box->findChildren<QAbstractButton*>())
                if (b->isVisible()) shownButtons.push_back(b->text());
            // A text too tall is there whole, to be scrolled through.
            const auto* whole = box->findChild<QTextEdit*>();
            if (text != QStringLiteral("Disk full")) {
                ASSERT_NE(whole, nullptr);
                EXPECT_TRUE(whole->isVisible());
                EXPECT_EQ(whole->toPlainText(), text);
            }
            QApplication::clipboard()->clear();
            QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
            copied = QApplication::clipboard()->text();
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(ShowPlainMessageBox(nullptr, QMessageBox::Critical, QStringLiteral("Title"), text),
                  QMessageBox::Ok);
        EXPECT_EQ(shownButtons, QStringList{QStringLiteral("OK")});
        const QString rule = QString(27, QLatin1Char('-')) + QStringLiteral("\r\n");
        EXPECT_EQ(copied, rule + QStringLiteral("Title\r\n") + rule + text + QStringLiteral("\r\n") + rule +
                              QStringLiteral("OK   \r\n") + rule);
    }
}

// A text of any length keeps to the room it is given: a word wider than the room is broken into
// pieces that fit, and nothing else changes; a text taller than the room keeps its first lines and
// ends in a line "…"; a status field's text is one line.
TEST(PlainText, LongWordsAreBrokenAndTallTextsCutVisibly) {
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const int width = 40 * metrics.horizontalAdvance(QLatin1Char('0'));
    const QString word(400, QLatin1Char('0'));
    QString many;
    for (int i = 1; i <= 500; ++i) many += QStringLiteral("line %1\n").arg(i);
    struct TRow {
        const char* What;
        QString Text;
        bool Broken; // BreakLongWords changes the text
    };
    const TRow rows[] = {
        {"short", QStringLiteral("Disk full"), false},
        {"long with spaces", QString(QStringLiteral("word ")).repeated(200), false},
        {"a word of 400 digits", QStringLiteral("Anchor ") + word + QStringLiteral(" refused"), true},
        {"line breaks kept", QStringLiteral("a\r\n") + word + QStringLiteral("\nb"), true}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.What);
        const QString broken = BreakLongWords(row.Text, font, width);
        EXPECT_EQ(broken != row.Text, row.Broken);
        EXPECT_EQ(QString(broken).remove(QLatin1Char('\n')), QString(row.Text).remove(QLatin1Char('\n')));
        for (const QString& line : WrappedLines(broken, font, width))
            EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
    }
    const QSize room(width, 20 * metrics.lineSpacing());
    EXPECT_EQ(FitToRoom(QStringLiteral("line 1\nline 2"), font, room), QStringLiteral("line 1\nline 2"));
    const QStringList cut = FitToRoom(many, font, room).split(QLatin1Char('\n'));
    EXPECT_EQ(cut.size(), 20);
    EXPECT_EQ(cut.front(), QStringLiteral("line 1"));
    EXPECT_EQ(cut[18], QStringLiteral("line 19"));
    EXPECT_EQ(cut.back(), QString(QChar(0x2026)));
    EXPECT_EQ(OneLine(QStringLiteral("a\r\nb\nc\rd")), QStringLiteral("a b c d"));
}

// A text laid out in lines of at most `width` characters, each broken after the last blank or
// hyphen that fits (a word without one anywhere); "\n" ends a paragraph.
std::vector<TLaidOutParagraph> CharacterLines(const QString& text, int width) {
    std::vector<TLaidOutParagraph> paragraphs;
    int position = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        TLaidOutParagraph laid{paragraph, position, {0}};
        for (int start = 0; paragraph.size() - start > width;) {
            int end = start + width;
            for (int at = start + width; at > start; --at)
                if (paragraph[at - 1] == QLatin1Char(' ') || paragraph[at - 1] == QLatin1Char('-')) {
                    end = at;
                    break;
                }
            laid.LineStarts.push_back(start = end);
        }
        paragraphs.push_back(laid);
        position += static_cast<int>(paragraph.size()) + 1;
    }
    return paragraphs;
}

// A line that starts inside a switch moves the switch to the start of a line; a switch that
// starts its line already stays there, wider than the line or not; a hyphen of a word is no
// switch.
TEST(PlainText, ASwitchIsKeptWholeWhereALineWouldBreakIt) {
    const struct {
        const char* Text;
        int Width;
        const char* Kept;
    } rows[] = {
        {"start with --no-opengl now", 16, "start with \n--no-opengl now"},
        {"start with --no-opengl now", 13, "start with \n--no-opengl now"},
        {"start with --no-opengl now", 11, "start with --no-opengl now"},
        // Moved to a line of its own start, where it is still wider than a line.
        {"a --no-opengl", 6, "a \n--no-opengl"},
        {"one --a-b two --c-d-e\nthree --f-g", 8, "one \n--a-b two \n--c-d-e\nthree \n--f-g"},
        {"a well-known long-standing rule", 9, "a well-known long-standing rule"},
        {"no switch", 3, "no switch"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Text);
        QString text = QString::fromUtf8(row.Text);
        KeepSwitchesWhole([&] { return CharacterLines(text, row.Width); },
                          [&](int position) { text.insert(position, QLatin1Char('\n')); });
        EXPECT_EQ(text, QString::fromUtf8(row.Kept));
    }
}

} // namespace
