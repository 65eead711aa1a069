// The localized message dialog: captions and buttons from the loaded language, the default and
// cancel buttons, the layout and the clipboard copy.

#include "tests/project/ui/UiTestSupport.h"

#include "project/ui/MyTntDialogs.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <utility>
#include <vector>

namespace {

using TButtonTexts = std::vector<std::pair<const char*, const char16_t*>>;

// Tests for the localized message dialog, which is built by CreateLocalizedMessageDialog and run
// modally by LocalizedMessageDlg and LocalizedMessageDlgPosHelp. Most tests step through rows of
// inputs and expectations, each under a SCOPED_TRACE, after Select from TLanguageFixture has
// loaded the language. The modal tests register an action with WhenModalShown and keep the
// returned value in a local for the whole modal call; the action then ends the dialog with a key,
// a close or a click. Other tests build the form without running it and inspect its child widgets
// by object name, their geometry and the clipboard.
struct TCaptionRow {
    // Passed to Select before the dialog is built, so the row's captions are looked up in this
    // language.
    int32_t Language;
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
    // Expected window title.
    const char16_t* Caption;
    // Pairs of button object name and expected caption; the test also requires the buttons' x
    // positions to rise in this order.
    TButtonTexts Texts; // in table order
};

// Every button value; the dialog orders its buttons by its own table, not by the order written
// here, as the layout test below shows.
const TMsgDlgButtons kAllButtons{mbYes,    mbNo,  mbOK,      mbCancel,   mbAbort, mbRetry,
                                 mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp};

// Empty subclass; it only gives the tests their fixture name and TLanguageFixture's Select and
// language constants.
class MessageDialogTest : public TLanguageFixture {};

TEST_F(MessageDialogTest, CaptionsAndButtonsFollowTheLoadedLanguage) {
    // Captions come only from the language tables: in English, for example, mbAbort reads
    // "&Cancel" and mbOK reads "Ok".
    const std::vector<TCaptionRow> rows = {
        {kFrench, mtWarning, {mbYes, mbNo}, u"Avertissement", {{"Yes", u"&Oui"}, {"No", u"&Non"}}},
        {kEnglish, mtWarning, {mbYes, mbNo}, u"Warning", {{"Yes", u"&Yes"}, {"No", u"&No"}}},
        {kFrench,
         mtConfirmation,
         {mbYes, mbNo, mbCancel},
         u"Confirmation",
         {{"Yes", u"&Oui"}, {"No", u"&Non"}, {"Cancel", u"Annuler"}}},
        {kEnglish, mtError, {mbOK}, u"Error", {{"OK", u"Ok"}}},
        {kFrench, mtError, {mbOK}, u"Erreur", {{"OK", u"Valider"}}},
        {kEnglish,
         mtInformation,
         {mbAbort, mbRetry, mbIgnore},
         u"Information",
         {{"Abort", u"&Cancel"}, {"Retry", u"&Retry"}, {"Ignore", u"&Ignore"}}},
        {kFrench,
         mtInformation,
         kAllButtons,
         u"Information",
         {{"Yes", u"&Oui"},
          {"No", u"&Non"},
          {"OK", u"Valider"},
          {"Cancel", u"Annuler"},
          {"Abort", u"&Annuler"},
          {"Retry", u"&Ré-essayer"},
          {"Ignore", u"&Ignorer"},
          {"All", u"&Tout"},
          {"NoToAll", u"&Tout non"},
          {"YesToAll", u"&Tout oui"},
          {"Help", u"&Aide"}}},
    };
    for (const TCaptionRow& row : rows) {
        // Traces by caption, so a failure names the row.
        SCOPED_TRACE(Q(row.Caption).toStdString());
        Select(row.Language);
        const auto form = CreateLocalizedMessageDialog(QStringLiteral("Text"), row.Type, row.Buttons);
        EXPECT_EQ(form->windowTitle(), Q(row.Caption));
        const QList<QPushButton*> buttons = form->findChildren<QPushButton*>();
        // The button count must equal the requested buttons exactly, so no extra button may
        // appear.
        ASSERT_EQ(buttons.size(), static_cast<qsizetype>(row.Texts.size()));
        // Starting below zero lets a first button at x = 0 pass the rising-x check.
        int previousLeft = -1;
        for (size_t i = 0; i < row.Texts.size(); ++i) {
            // Buttons are found by object name, which is the button value's name without the "mb"
            // prefix.
            const auto* button = form->findChild<QPushButton*>(QString::fromLatin1(row.Texts[i].first));
            ASSERT_NE(button, nullptr) << row.Texts[i].first;
            EXPECT_EQ(button->text(), Q(row.Texts[i].second)) << row.Texts[i].first;
            EXPECT_GT(button->x(), previousLeft) << "buttons stand in table order";
            previousLeft = button->x();
        }
        // These four types carry an icon; the custom type below does not.
        EXPECT_NE(form->findChild<QLabel*>(QStringLiteral("Image")), nullptr);
        ASSERT_NE(form->findChild<QLabel*>(QStringLiteral("Message")), nullptr);
        EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("Message"))->text(), QStringLiteral("Text"));
    }
}

// The custom type ignores its caption table entry, even when one is set, and takes the application
// title.
TEST_F(MessageDialogTest, CustomTypeIsCaptionedWithTheApplicationTitle) {
    MsgDlgCaptions[mtCustom] = u"Table text";
    const auto form = CreateLocalizedMessageDialog(QStringLiteral("Text"), mtCustom, {mbOK});
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Quelvo Test"));
    EXPECT_EQ(form->findChild<QLabel*>(QStringLiteral("Image")), nullptr) << "the custom type has no icon";
}

// Values just outside the ranges, as the expected messages name them (types 5 and -1, button 11),
// raise ETntInternalError. An out-of-range type passed to the dialog builder surfaces from
// GetMessageCaption.
TEST_F(MessageDialogTest, OutOfRangeTypeOrButtonRaisesTheInternalError) {
    struct TRow {
        std::function<void()> Call;
        const char* Message;
    };
    const std::vector<TRow> rows = {
        {[] { GetMessageCaption(5); }, "Unexpected MsgType in GetMessageCaption."},
        {[] { GetMessageCaption(-1); }, "Unexpected MsgType in GetMessageCaption."},
        {[] { GetButtonCaption(11); }, "Unexpected MsgDlgBtn in GetButtonCaption."},
        {[] { CreateLocalizedMessageDialog(QString(), static_cast<TMsgDlgType>(9), {mbOK}); },
         "Unexpected MsgType in GetMessageCaption."},
    };
    for (const TRow& row : rows) {
        try {
            row.Call();
            // Reached only when the call returned without throwing.
            ADD_FAILURE() << "no error for " << row.Message;
        } catch (const ETntInternalError& e) {
            EXPECT_STREQ(e.what(), row.Message);
        }
    }
    // mbHelp, last in kAllButtons, still has a caption, so it lies inside the range.
    EXPECT_EQ(GetButtonCaption(mbHelp), QStringLiteral("&Help"));
}

// How the dialog is ended in a modal run.
enum class TEnd { Escape, Enter, Close, Click, EscapeThenClick };

// One modal run: how it is ended and which mr* value LocalizedMessageDlg must return.
struct TModalRow {
    TMsgDlgType Type;
    TMsgDlgButtons Buttons;
    TEnd End;
    // Object name of the button to click; EscapeThenClick uses it too.
    const char* Button; // for Click
    int Expected;
};

// Sends only a key press, synchronously, with no release; text carries the character for the
// Ctrl+C case.
void SendKey(QWidget* w, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
             const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(w, &press);
}

// The rows fix the rules. Escape picks the cancel-like button: No for Yes/No, Cancel when present,
// OK when it is alone. Enter picks the default button: Yes, OK, or Retry among Abort/Retry/Ignore.
// Closing the window gives mrCancel even without a Cancel button.
TEST_F(MessageDialogTest, ModalResultOfEachWayToEndTheDialog) {
    const std::vector<TModalRow> rows = {
        {mtWarning, {mbYes, mbNo}, TEnd::Escape, nullptr, mrNo},
        {mtWarning, {mbYes, mbNo}, TEnd::Enter, nullptr, mrYes},
        {mtConfirmation, {mbYes, mbNo, mbCancel}, TEnd::Escape, nullptr, mrCancel},
        {mtConfirmation, {mbYes, mbNo, mbCancel}, TEnd::Enter, nullptr, mrYes},
        {mtConfirmation, {mbYes, mbNo, mbCancel}, TEnd::Click, "No", mrNo},
        {mtError, {mbOK}, TEnd::Escape, nullptr, mrOk},
        {mtError, {mbOK}, TEnd::Enter, nullptr, mrOk},
        {mtError, {mbOK, mbCancel}, TEnd::Enter, nullptr, mrOk},
        {mtInformation, {mbAbort, mbRetry, mbIgnore}, TEnd::Enter, nullptr, mrRetry},
        {mtInformation, {mbAbort, mbRetry, mbIgnore}, TEnd::Click, "Ignore", mrIgnore},
        {mtInformation, {mbAbort, mbRetry, mbIgnore}, TEnd::EscapeThenClick, "Abort", mrAbort},
        {mtInformation, {mbAbort, mbRetry, mbIgnore}, TEnd::Close, nullptr, mrCancel},
        {mtWarning, {mbYes, mbNo, mbAll, mbNoToAll, mbYesToAll}, TEnd::Click, "YesToAll", mrYesToAll},
        {mtWarning, {mbYes, mbNo, mbAll, mbNoToAll, mbYesToAll}, TEnd::Click, "NoToAll", mrNoToAll},
        {mtWarning, {mbYes, mbNo, mbAll, mbNoToAll, mbYesToAll}, TEnd::Click, "All", mrAll},
    };
    // French captions; the results do not depend on the language.
    Select(kFrench);
    int n = 0;
    for (const TModalRow& row : rows) {
        // Rows have no name, so their index identifies a failure.
        SCOPED_TRACE("row " + std::to_string(n++));
        bool stillOpenAfterEscape = false;
        // Captures by reference are valid because the modal call below runs within the same loop
        // iteration.
        const auto modalAction = WhenModalShown([&row, &stillOpenAfterEscape](QWidget* modal) {
            switch (row.End) {
            case TEnd::Escape:
                SendKey(modal, Qt::Key_Escape);
                break;
            case TEnd::Enter:
                SendKey(modal, Qt::Key_Return);
                break;
            case TEnd::Close:
                modal->close();
                break;
            case TEnd::Click:
                modal->findChild<QPushButton*>(QString::fromLatin1(row.Button))->click();
                break;
            case TEnd::EscapeThenClick:
                SendKey(modal, Qt::Key_Escape);
                // Read before the click, which is the only thing that closes the dialog in this
                // case.
                stillOpenAfterEscape = modal->isVisible();
                modal->findChild<QPushButton*>(QString::fromLatin1(row.Button))->click();
                break;
            }
        });
        EXPECT_EQ(LocalizedMessageDlg(QStringLiteral("Question?"), row.Type, row.Buttons, 0), row.Expected);
        if (row.End == TEnd::EscapeThenClick) {
            // The final mrAbort proves the click, not Escape, ended the dialog.
            EXPECT_TRUE(stillOpenAfterEscape) << "no cancel button: Escape does nothing";
        }
    }
}

// Keys sent to the focused widget, which must be the default Yes button, still reach the dialog:
// Return gives mrYes and Escape gives mrNo.
TEST_F(MessageDialogTest, KeysReachTheDialogThroughTheFocusedDefaultButton) {
    struct TRow {
        int Key;
        int Expected;
    };
    for (const TRow& row : std::vector<TRow>{{Qt::Key_Return, mrYes}, {Qt::Key_Escape, mrNo}}) {
        QString focusedName;
        const auto modalAction = WhenModalShown([&](QWidget* modal) {
            QWidget* focused = modal->focusWidget();
            focusedName = focused ? focused->objectName() : QString();
            // Falls back to the form when nothing has focus, so the name check below reports the
            // failure.
            SendKey(focused ? focused : modal, row.Key);
        });
        EXPECT_EQ(LocalizedMessageDlg(QStringLiteral("Overwrite?"), mtWarning, {mbYes, mbNo}, 0),
                  row.Expected);
        EXPECT_EQ(focusedName, QStringLiteral("Yes")) << "the default button has the focus";
    }
}

// Help calls OnApplicationHelp with the context and file given to the call, and the dialog stays
// open until No is clicked.
TEST_F(MessageDialogTest, HelpButtonCallsTheHelpAndClosesNothing) {
    int helpContext = -1;
    QString helpFile;
    OnApplicationHelp = [&](int ctx, const QString& file) {
        helpContext = ctx;
        helpFile = file;
    };
    bool openAfterHelp = false;
    const auto modalAction = WhenModalShown([&](QWidget* modal) {
        modal->findChild<QPushButton*>(QStringLiteral("Help"))->click();
        openAfterHelp = modal->isVisible();
        modal->findChild<QPushButton*>(QStringLiteral("No"))->click();
    });
    const int result =
        LocalizedMessageDlgPosHelp(QStringLiteral("Save?"), mtConfirmation, {mbYes, mbNo, mbHelp}, 42, -1, -1,
                                   QStringLiteral("quelvo.hlp"));
    // Cleared before the checks so later tests do not call a lambda holding references to this
    // test's locals.
    OnApplicationHelp = nullptr;
    EXPECT_EQ(result, mrNo);
    EXPECT_TRUE(openAfterHelp);
    EXPECT_EQ(helpContext, 42);
    EXPECT_EQ(helpFile, QStringLiteral("quelvo.hlp"));
}

// Given coordinates place the top-left corner there; -1, -1 centres the dialog on the primary
// screen's full geometry with integer halving. For example, on a 1920-wide screen a 401-wide
// dialog sits at x = (1920 - 401) / 2 = 759.
TEST_F(MessageDialogTest, PlacedAtTheGivenEdgesOrCentred) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    struct TRow {
        int X, Y;
        bool Centred;
    };
    for (const TRow& row : std::vector<TRow>{{10, 20, false}, {-1, -1, true}}) {
        QPoint pos;
        QSize size;
        const auto modalAction = WhenModalShown([&](QWidget* modal) {
            pos = modal->pos();
            size = modal->size();
            modal->findChild<QPushButton*>(QStringLiteral("OK"))->click();
        });
        LocalizedMessageDlgPosHelp(QStringLiteral("Text"), mtInformation, {mbOK}, 0, row.X, row.Y, QString());
        if (row.Centred) {
            EXPECT_EQ(pos.x(), screen.left() + (screen.width() - size.width()) / 2);
            EXPECT_EQ(pos.y(), screen.top() + (screen.height() - size.height()) / 2);
        } else {
            EXPECT_EQ(pos, QPoint(row.X, row.Y));
        }
    }
}

TEST_F(MessageDialogTest, CtrlCCopiesCaptionTextAndButtonsBetweenRules) {
    // 27 dashes and a CRLF separate the parts of the copied text.
    const QString rule = QString(27, QLatin1Char('-')) + QStringLiteral("\r\n");
    struct TRow {
        int32_t Language;
        TMsgDlgType Type;
        TMsgDlgButtons Buttons;
        QString Expected;
    };
    // Copy format: rule, caption, rule, message, rule, then each button caption without its &
    // followed by three spaces, then a closing rule. "&Oui" and "&Non" become "Oui   Non   ".
    const std::vector<TRow> rows = {
        {kEnglish,
         mtWarning,
         {mbOK},
         rule + "Warning\r\n" + rule + "Disk full\r\n" + rule + "Ok   \r\n" + rule},
        {kFrench,
         mtWarning,
         {mbYes, mbNo},
         rule + "Avertissement\r\n" + rule + "Disk full\r\n" + rule + "Oui   Non   \r\n" + rule},
    };
    for (const TRow& row : rows) {
        Select(row.Language);
        // Cleared first so text left on the clipboard earlier cannot satisfy the check.
        QGuiApplication::clipboard()->clear();
        const auto form = CreateLocalizedMessageDialog(QStringLiteral("Disk full"), row.Type, row.Buttons);
        SendKey(form.get(), Qt::Key_C, Qt::ControlModifier, QStringLiteral("c"));
        EXPECT_EQ(QGuiApplication::clipboard()->text(), row.Expected);
    }
    // Ctrl with another modifier copies nothing.
    QGuiApplication::clipboard()->clear();
    const auto form = CreateLocalizedMessageDialog(QStringLiteral("Disk full"), mtWarning, {mbOK});
    // Ctrl+Shift+C must leave the cleared clipboard empty.
    SendKey(form.get(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, QStringLiteral("C"));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

// 150 copies of "word " give 750 characters, far wider than half the screen.
TEST_F(MessageDialogTest, LongTextWrapsAndTheDialogGrowsInHeightOnly) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QString longText;
    for (int i = 0; i < 150; ++i) longText += QStringLiteral("word ");
    const auto small = CreateLocalizedMessageDialog(QStringLiteral("Short"), mtWarning, {mbOK});
    const auto wide = CreateLocalizedMessageDialog(longText, mtWarning, {mbOK});
    const auto wider = CreateLocalizedMessageDialog(longText + longText, mtWarning, {mbOK});

    const QLabel* message = wide->findChild<QLabel*>(QStringLiteral("Message"));
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->wordWrap());
    // The label wraps within half the screen width.
    EXPECT_LE(message->width(), screen.width() / 2);
    // Taller than two lines, so the text wrapped onto at least three.
    EXPECT_GT(message->height(), 2 * message->fontMetrics().height());
    // Icon, spacing and margins aside, neither grows wider than half the screen.
    const int frame = wide->width() - message->width();
    // Twice the text must not widen the form past the same limit; it grows in height instead.
    EXPECT_LE(wider->width(), screen.width() / 2 + frame) << "the text wraps at half the screen width";
    EXPECT_GT(wider->height(), wide->height());
    EXPECT_GT(wide->height(), small->height());
}

// A message taller than the screen (a library's cause of thousands of lines, hundreds of refused
// records) keeps its title bar and buttons on the screen and scrolls its whole text; a message
// that fits is laid out as before, without the scrolled box.
TEST_F(MessageDialogTest, AMessageTallerThanTheScreenFitsItAndScrollsToItsEnd) {
    // Available geometry excludes areas the system reserves, so the title bar and buttons must
    // stay usable.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QString lines, records;
    for (int i = 1; i <= 3000; ++i) lines += QStringLiteral("line %1\n").arg(i);
    lines += QStringLiteral("the last line");
    for (int i = 1; i <= 600; ++i)
        records +=
            QStringLiteral("Anchor %1 \"Custom anchor M12\" is not added and not calculated: h_ef (id 8) = "
                           "19 is outside 20 <= h_ef <= 2000 mm\n")
                .arg(i);
    records += QStringLiteral("the last line");
    struct TRow {
        const char* What;
        QString Text;
        bool Scrolled;
    };
    // The first two rows are far taller than any screen; a single line must keep the layout with
    // no MessageScroll box.
    const std::vector<TRow> rows = {{"3000 lines", lines, true},
                                    {"600 wrapped records", records, true},
                                    {"one line", QStringLiteral("Disk full"), false}};
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.What);
        bool shown = false;
        const auto modalAction = WhenModalShown([&](QWidget* modal) {
            shown = true;
            // The whole frame on the screen, the OK button inside the form.
            EXPECT_TRUE(screen.contains(modal->frameGeometry()))
                << modal->frameGeometry().y() << " " << modal->frameGeometry().height();
            EXPECT_LE(modal->height(), screen.height());
            auto* ok = modal->findChild<QPushButton*>(QStringLiteral("OK"));
            ASSERT_NE(ok, nullptr);
            EXPECT_TRUE(modal->rect().contains(ok->geometry()));
            auto* message = modal->findChild<QLabel*>(QStringLiteral("Message"));
            ASSERT_NE(message, nullptr);
            EXPECT_EQ(message->text(), row.Text);
            // The label holds the whole text, laid out at its width.
            EXPECT_GE(message->height(), message->heightForWidth(message->width()));
            auto* scroll = modal->findChild<QScrollArea*>(QStringLiteral("MessageScroll"));
            EXPECT_EQ(scroll != nullptr, row.Scrolled);
            if (scroll != nullptr) {
                EXPECT_TRUE(modal->rect().contains(scroll->geometry()));
                // The scrolled box ends above the OK button, so the button stays reachable.
                EXPECT_LT(scroll->geometry().bottom(), ok->y());
                // Scrolled to its end, the text's last line is in view.
                QScrollBar* bar = scroll->verticalScrollBar();
                EXPECT_GT(bar->maximum(), 0);
                bar->setValue(bar->maximum());
                // The label's bottom edge, mapped into viewport coordinates after scrolling to the
                // maximum, lies inside the viewport and within two line heights of its lower edge,
                // so the last line shows.
                const int bottom = message->mapTo(scroll->viewport(), QPoint(0, message->height())).y();
                EXPECT_LE(bottom, scroll->viewport()->height());
                EXPECT_GT(bottom, scroll->viewport()->height() - 2 * message->fontMetrics().height());
            }
            ok->click();
        });
        // The modal action clicks OK, so the run must return mrOk; shown proves the action ran.
        EXPECT_EQ(LocalizedMessageDlg(row.Text, mtError, {mbOK}, 0), mrOk);
        EXPECT_TRUE(shown);
    }
}

// Buttons requested as Yes, NoToAll, Cancel stand as Yes, Cancel, NoToAll, all as wide as the
// widest caption plus 8 pixels, in one row below both the icon and the text.
TEST_F(MessageDialogTest, ButtonsShareOneWidthAndStandCentredBelowTheText) {
    Select(kFrench);
    const auto form =
        CreateLocalizedMessageDialog(QStringLiteral("Text"), mtConfirmation, {mbYes, mbNoToAll, mbCancel});
    const QList<QPushButton*> buttons = form->findChildren<QPushButton*>();
    ASSERT_EQ(buttons.size(), 3);
    // Table order: Yes, Cancel, No to all.
    const QPushButton* first = form->findChild<QPushButton*>(QStringLiteral("Yes"));
    const QPushButton* cancel = form->findChild<QPushButton*>(QStringLiteral("Cancel"));
    const QPushButton* last = form->findChild<QPushButton*>(QStringLiteral("NoToAll"));
    EXPECT_EQ(first->width(), cancel->width());
    EXPECT_EQ(first->width(), last->width());
    EXPECT_EQ(first->y(), last->y());
    EXPECT_LT(first->x(), cancel->x());
    EXPECT_LT(cancel->x(), last->x());
    // The widest caption fits (its text plus 8 pixels).
    const int captionWidth = last->fontMetrics().size(Qt::TextShowMnemonic, last->text()).width();
    EXPECT_GE(last->width(), captionWidth + 8);
    // Centred: the space left of the group equals the space right of it (integer halving).
    const int leftSpace = first->x();
    const int rightSpace = form->width() - (last->x() + last->width());
    EXPECT_LE(std::abs(leftSpace - rightSpace), 1);
    // Below the icon and the text.
    const QLabel* message = form->findChild<QLabel*>(QStringLiteral("Message"));
    const QLabel* image = form->findChild<QLabel*>(QStringLiteral("Image"));
    // The last pixel row of the label is its y plus height minus 1, so the buttons start strictly
    // below it.
    EXPECT_GT(first->y(), message->y() + message->height() - 1);
    EXPECT_GT(first->y(), image->y() + image->height() - 1);
    EXPECT_EQ(image->size(), QSize(32, 32));
    EXPECT_LT(image->x() + image->width(), message->x()) << "the text stands right of the icon";
    // The first button in table order is the default; Cancel is the cancel button, not NoToAll.
    EXPECT_EQ(form->DefaultButton(), first);
    EXPECT_EQ(form->CancelButton(), cancel);
}

} // namespace
