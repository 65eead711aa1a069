// Texts from files shown as the text they are: as a tooltip, in a window title, as a menu caption
// and in a message box, each read back the way Qt shows it.

#include "platform/widgets/PlainText.h"

#include "tests/support/ModalWindows.h"
#include "tests/support/ShownText.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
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

} // namespace
