// Messages and tooltips stay within the screen's free area on a real display under a window
// manager: the whole frame of a message (title bar and borders, which only the window manager
// adds) and its buttons, whether its text is a word far wider than the screen or thousands of
// lines; a tooltip of thousands of lines or of a word far wider than the screen is cut to the
// screen with a mark that shows the cut.

#include "tests/project/ui/UiTestSupport.h"
#include "tests/project/ui/desktop/DesktopTestSupport.h"

#include "platform/widgets/PlainText.h"
#include "platform/widgets/VirtualTrees.h"
#include "project/ui/MyTntDialogs.h"
#include "tests/support/ShownText.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <xcb/xcb.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A word of 20,000 characters: a designation or a library's cause written without a space.
QString LongWord() {
    QString word = QStringLiteral("M12-");
    for (int i = 0; i < 2000; ++i) word += QStringLiteral("0123456789");
    return word;
}

// A cause of 3,000 lines.
QString ManyLines() {
    QString lines;
    for (int i = 1; i <= 3000; ++i) lines += QStringLiteral("line %1\n").arg(i);
    return lines + QStringLiteral("the last line");
}

struct TText {
    const char* What;
    QString Text;
};

std::vector<TText> Texts() {
    return {{"a word of 20,000 characters",
             QStringLiteral("Anchor \"") + LongWord() + QStringLiteral("\" refused")},
            {"3,000 lines", ManyLines()},
            {"3,000 lines, one a word of 20,000 characters", LongWord() + QLatin1Char('\n') + ManyLines()}};
}

// The screen's free area (without the panels a window manager keeps free).
QRect FreeArea(const QWidget* window) {
    return window->screen()->availableGeometry();
}

// A window's frame and the given buttons lie within the screen's free area.
void ExpectWithinFreeArea(QWidget* window, const std::vector<QWidget*>& buttons) {
    const QRect area = FreeArea(window);
    const QRect frame = FrameOnDisplay(window);
    EXPECT_TRUE(area.contains(frame))
        << "frame " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
        << " in the free area " << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
    for (QWidget* button : buttons) {
        ASSERT_NE(button, nullptr);
        const QRect global(button->mapToGlobal(QPoint(0, 0)), button->size());
        EXPECT_TRUE(area.contains(global))
            << "button " << button->objectName().toStdString() << " at " << global.x() << "," << global.y();
    }
}

class ScreenFitTest : public TLanguageFixture {};

TEST_F(ScreenFitTest, AMessageWithAVeryLongWordOrManyLinesKeepsItsFrameAndButtonsInTheFreeArea) {
    for (const TText& row : Texts()) {
        SCOPED_TRACE(row.What);
        const auto modalAction = WhenModalShown([&](QWidget* modal) {
            WaitForFrame(modal);
            ExpectWithinFreeArea(modal, {modal->findChild<QPushButton*>(QStringLiteral("OK"))});
            // The text wraps at half the screen's width, the long word broken; it is all there,
            // and Ctrl+C copies it as it was given.
            auto* message = modal->findChild<QLabel*>(QStringLiteral("Message"));
            ASSERT_NE(message, nullptr);
            EXPECT_LE(message->width(), FreeArea(modal).width() / 2);
            EXPECT_EQ(QString(message->text()).remove(QLatin1Char('\n')),
                      QString(row.Text).remove(QLatin1Char('\n')));
            auto* form = qobject_cast<TTntMessageForm*>(modal);
            ASSERT_NE(form, nullptr);
            EXPECT_TRUE(form->ClipboardText().contains(row.Text));
            ScreenPicture(modal, std::string("message, ") + row.What);
            modal->findChild<QPushButton*>(QStringLiteral("OK"))->click();
        });
        EXPECT_EQ(LocalizedMessageDlg(row.Text, mtError, {mbOK}, 0), mrOk);
    }
}

// The start's error boxes and the box of an unexpected failure are Qt's own message box.
TEST_F(ScreenFitTest, APlainMessageBoxWithAVeryLongWordOrManyLinesKeepsItsFrameAndButtonsInTheFreeArea) {
    for (const TText& row : Texts()) {
        SCOPED_TRACE(row.What);
        const auto modalAction = WhenModalShown([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            WaitForFrame(box);
            ExpectWithinFreeArea(box, {box->button(QMessageBox::Ok)});
            // A text too tall for the box shows its head and a mark; the details have it whole.
            if (!box->detailedText().isEmpty()) {
                EXPECT_EQ(box->detailedText(), row.Text);
                EXPECT_TRUE(box->text().endsWith(QChar(0x2026)));
            } else {
                EXPECT_EQ(box->text().remove(QLatin1Char('\n')), QString(row.Text).remove(QLatin1Char('\n')));
            }
            ScreenPicture(box, std::string("message box, ") + row.What);
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(
            ShowPlainMessageBox(nullptr, QMessageBox::Critical, QStringLiteral("Quelvo Helmquad"), row.Text),
            QMessageBox::Ok);
    }
}

// A tree row's tooltip (a library's cause in the overview) shown at the bottom of the screen.
TEST_F(ScreenFitTest, ATreeTooltipOfAVeryLongWordOrManyLinesIsCutToTheScreenVisibly) {
    QWidget window;
    auto* tree = new TVirtualStringTree(&window);
    QString hint;
    const PVirtualNode node = RowWithHint(*tree, hint);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    window.setGeometry(area.left() + 50, area.bottom() - 250, 400, 200);
    tree->setGeometry(0, 0, 400, 200);
    window.show();
    // Active before its tooltip shows: a tooltip goes when its window is activated.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    for (const TText& row : Texts()) {
        SCOPED_TRACE(row.What);
        hint = row.Text;
        const QPoint at = tree->GetDisplayRect(node, 0).center();
        QPointer<QWidget> tip = ShowToolTip(tree->viewport(), at);
        ASSERT_NE(tip, nullptr);
        ASSERT_TRUE(tip && tip->isVisible()) << "the tooltip went";
        EXPECT_TRUE(area.contains(tip->geometry()))
            << tip->x() << "," << tip->y() << " " << tip->width() << "x" << tip->height();
        // Its first characters as they are (wrapped), the cut marked at its end.
        const QString shown = ShownToolTip();
        EXPECT_TRUE(QString(shown)
                        .replace(QLatin1Char('\n'), QLatin1Char(' '))
                        .startsWith(row.Text.left(20).replace(QLatin1Char('\n'), QLatin1Char(' '))))
            << shown.left(40).toStdString();
        EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.right(40).toStdString();
        ScreenPicture(tip, std::string("tooltip, ") + row.What);
        QToolTip::hideText();
    }
}

// A tooltip whose text looks like markup (a project folder named "<b>Plans …", a library's words
// that begin "<b>Cause</b>") and is far wider than the screen wraps within the screen's free area,
// every word of it shown as it is.
TEST_F(ScreenFitTest, ATooltipThatLooksLikeMarkupWrapsWithinTheScreen) {
    QString path = QStringLiteral("/home/engineer/<b>Plans</b> 2026");
    for (int i = 0; i < 40; ++i) path += QStringLiteral("/Project folder %1").arg(i);
    const QString words = QStringLiteral("<b>Cause</b> ") +
                          QString(QStringLiteral("the anchor plate is too thin ")).repeated(60);
    QWidget window;
    auto* label = new QLabel(QStringLiteral("path"), &window);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    window.setGeometry(area.left() + 50, area.top() + 50, 400, 200);
    label->setGeometry(0, 0, 400, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 60000));
    for (const QString& text : {path, words}) {
        SCOPED_TRACE(text.left(20).toStdString());
        label->setToolTip(PlainToolTip(text, label->screen()));
        const QPoint at(200, 100);
        QPointer<QWidget> tip = ShowToolTip(label, at);
        ASSERT_NE(tip, nullptr);
        EXPECT_TRUE(area.contains(tip->geometry()))
            << tip->x() << "," << tip->y() << " " << tip->width() << "x" << tip->height();
        // Wrapped at spaces or after a "/": every character but the spaces as it is.
        EXPECT_EQ(ShownToolTip().simplified().remove(QLatin1Char(' ')),
                  QString(text).remove(QLatin1Char(' ')));
        ScreenPicture(tip, "tooltip that looks like markup");
        QToolTip::hideText();
    }
}

} // namespace
