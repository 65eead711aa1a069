/*
 * Builds and runs localized message boxes. CreateLocalizedMessageDialog measures the text, icon
 * and buttons from the form's font and fixes the form's size. It places every child by hand and
 * wires each button either to close the form with its modal result or to call OnApplicationHelp.
 * The plain, positioned and question entry points set help data or Escape behaviour, place the
 * form on screen, run it modally and return its result. The form keeps its buttons, its default
 * and cancel button for key handling, and the unbroken message for Ctrl+C copying.
 */
#include "project/ui/MyTntDialogs.h"

#include "platform/widgets/PlainText.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>

// Indexed by TMsgDlgBtn: these names become the buttons' object names, which SetDefaultButton
// later matches on.
const std::array<const char*, MsgDlgBtnCount> MsgDlgButtonNames = {
    "Yes", "No", "OK", "Cancel", "Abort", "Retry", "Ignore", "All", "NoToAll", "YesToAll", "Help"};

// The result each button closes the form with, indexed like the names; Help maps to mrNone because
// its button never closes the form.
const std::array<int, MsgDlgBtnCount> MsgDlgModalResults = {
    mrYes, mrNo, mrOk, mrCancel, mrAbort, mrRetry, mrIgnore, mrAll, mrNoToAll, mrYesToAll, mrNone};

// Left empty, the Help button does nothing when pressed.
std::function<void(int, const QString&)> OnApplicationHelp;

namespace {

QString FromWide(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// a * b / c rounded half away from zero, as the system's MulDiv.
int MulDiv(int a, int b, int c) {
    // The product is taken in 64 bits so that large a*b does not overflow before the division.
    const long long p = static_cast<long long>(a) * b;
    // Half of c is added with the sign of the quotient, so halves round away from zero: MulDiv(-7,
    // 1, 2) gives (-7 - 1) / 2 = -4, and MulDiv(7, 1, 2) gives 4.
    const long long q = (p >= 0) == (c >= 0) ? (p + c / 2) / c : (p - c / 2) / c;
    return static_cast<int>(q);
}

// The form moved so that the whole of it, with its frame (whose top left corner a window's
// position places), lies in the free area of its screen (without task bars and docks); where it
// cannot, its title bar stays on it.
void KeepOnScreen(QWidget& form, int frameHeight) {
    const QRect screen = form.screen()->availableGeometry();
    const int right = screen.left() + screen.width() - form.width();
    const int bottom = screen.top() + screen.height() - form.height() - frameHeight;
    // max is applied after min, so a form wider than the free area ends at its left edge; in the
    // same way y keeps the title bar at the top.
    const int x = std::max(screen.left(), std::min(form.x(), right));
    const int y = std::max(screen.top(), std::min(form.y(), bottom));
    form.move(x, y);
}

// The form centred in the free area of its screen.
void CentreOnScreen(QWidget& form) {
    const QRect screen = form.screen()->availableGeometry();
    form.move(screen.left() + (screen.width() - form.width()) / 2,
              screen.top() + (screen.height() - form.height()) / 2);
}

// What the window frame adds above the client area (title bar and borders), estimated from the
// style and the font before the frame exists.
int FrameHeight(const QWidget& form, int lineHeight) {
    // At least one line high for the title bar, plus one more line for the borders; with a
    // 16-pixel font and a 20-pixel title bar this gives 36.
    return std::max(form.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &form), lineHeight) +
           lineHeight;
}

// The system icon of a message type; none for the custom type.
QStyle::StandardPixmap IconOf(TMsgDlgType type, bool& has) {
    // Set before the switch; only the default branch clears it, and the pixmap it returns then is
    // never used.
    has = true;
    switch (type) {
    case mtWarning:
        return QStyle::SP_MessageBoxWarning;
    case mtError:
        return QStyle::SP_MessageBoxCritical;
    case mtInformation:
        return QStyle::SP_MessageBoxInformation;
    case mtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    default:
        has = false;
        return QStyle::SP_MessageBoxInformation;
    }
}

} // namespace

QString GetMessageCaption(int DlgType) {
    // Types outside the caption table raise instead of reading past its end.
    if (DlgType < 0 || DlgType >= static_cast<int>(MsgDlgCaptions.size()))
        throw ETntInternalError("Unexpected MsgType in GetMessageCaption.");
    return FromWide(MsgDlgCaptions[static_cast<size_t>(DlgType)]);
}

QString GetButtonCaption(int Btn) {
    if (Btn < 0 || Btn >= static_cast<int>(MsgDlgButtonCaptions.size()))
        throw ETntInternalError("Unexpected MsgDlgBtn in GetButtonCaption.");
    return FromWide(MsgDlgButtonCaptions[static_cast<size_t>(Btn)]);
}

// ---- TTntMessageForm --------------------------------------------------------------------------

TTntMessageForm::TTntMessageForm(QWidget* parent) : QDialog(parent) {
    // The message box font and the application's layout direction are set before measuring,
    // because all later sizes derive from this font.
    setFont(QApplication::font("QMessageBox"));
    setLayoutDirection(QGuiApplication::layoutDirection());
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint);
}

// Every rejection, including the window's close button, ends the form with mrCancel rather than
// QDialog's default result.
void TTntMessageForm::reject() {
    done(mrCancel);
}

void TTntMessageForm::EscapeClosesUnanswered() {
    // Must follow CreateLocalizedMessageDialog, which sets cancelButton_; cleared, Escape no
    // longer clicks a button and goes to reject instead.
    cancelButton_ = nullptr;
    escapeCloses_ = true;
}

void TTntMessageForm::SetDefaultButton(TMsgDlgBtn Btn) {
    // Buttons are found by the object name given at creation; every other button loses its default
    // flag.
    const QString name = QString::fromLatin1(MsgDlgButtonNames[static_cast<size_t>(Btn)]);
    for (QPushButton* button : buttons_) {
        const bool chosen = button->objectName() == name;
        button->setDefault(chosen);
        if (chosen) defaultButton_ = button;
    }
}

void TTntMessageForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus is set after the base show, so the default button holds it once the form is visible.
    if (defaultButton_) defaultButton_->setFocus(Qt::OtherFocusReason);
}

void TTntMessageForm::keyPressEvent(QKeyEvent* event) {
    // Only Ctrl alone counts; Ctrl+Shift+C falls through to the dialog.
    if (event->modifiers() == Qt::ControlModifier && event->key() == Qt::Key_C) {
        QApplication::beep();
        QGuiApplication::clipboard()->setText(ClipboardText());
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // Escape presses the cancel button; without one it does nothing, or closes the window
        // unanswered where the form was told so.
        if (cancelButton_)
            cancelButton_->click();
        else if (escapeCloses_)
            reject();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Framed by rules of 27 dashes with CRLF line ends: title, original message, then the button
// captions without their mnemonic ampersands, each followed by three spaces.
QString TTntMessageForm::ClipboardText() const {
    const QString lineBreak = QStringLiteral("\r\n");
    const QString rule = QString(27, QLatin1Char('-')) + lineBreak;
    QString buttonCaptions;
    for (const QPushButton* b : buttons_) {
        QString caption = b->text();
        caption.remove(QLatin1Char('&'));
        buttonCaptions += caption + QStringLiteral("   ");
    }
    return rule + windowTitle() + lineBreak + rule + text_ + lineBreak + rule + buttonCaptions + lineBreak +
           rule;
}

// ---- building and showing ----------------------------------------------------------------------

std::unique_ptr<TTntMessageForm> CreateLocalizedMessageDialog(const QString& Msg, TMsgDlgType DlgType,
                                                              TMsgDlgButtons Buttons) {
    // Captions first: an unknown type or button raises before anything is built.
    const QString caption = DlgType == mtCustom ? QGuiApplication::applicationDisplayName()
                                                : GetMessageCaption(static_cast<int>(DlgType));
    // Captions stay empty for buttons not asked for; only buttons in the set are read later.
    std::array<QString, MsgDlgBtnCount> captions;
    for (int b = 0; b < MsgDlgBtnCount; ++b)
        if (Buttons.Contains(static_cast<TMsgDlgBtn>(b)))
            captions[static_cast<size_t>(b)] = GetButtonCaption(b);

    // The form is owned by the caller; every child widget below is parented to it and goes with
    // it.
    auto form = std::make_unique<TTntMessageForm>();
    // Sized to and shown on the screen of the window it speaks of.
    form->setScreen(MessageScreen(nullptr));
    form->setWindowTitle(caption);
    const QFontMetrics fm(form->font());

    // Average character size of the form's font.
    const int cx =
        (fm.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) / 26 +
         1) /
        2;
    const int cy = fm.height();
    // Horizontal values count quarters of cx and vertical ones eighths of cy: with cx = 7 and cy =
    // 16 the horizontal margin is MulDiv(8, 7, 4) = 14, the vertical margin 16 and a button 28
    // high.
    const int horzMargin = MulDiv(8, cx, 4);
    const int vertMargin = MulDiv(8, cy, 8);
    const int horzSpacing = MulDiv(10, cx, 4);
    const int vertSpacing = MulDiv(10, cy, 8);
    const int buttonHeight = MulDiv(14, cy, 8);
    const int buttonSpacing = MulDiv(4, cx, 4);

    // At least 50 quarter-characters wide, otherwise widened to the widest caption plus 8 pixels,
    // so all buttons share one width.
    int buttonWidth = MulDiv(50, cx, 4);
    int buttonCount = 0;
    for (int b = 0; b < MsgDlgBtnCount; ++b) {
        if (!Buttons.Contains(static_cast<TMsgDlgBtn>(b))) continue;
        ++buttonCount;
        const int w =
            fm.size(Qt::TextShowMnemonic | Qt::TextSingleLine, captions[static_cast<size_t>(b)]).width() + 8;
        buttonWidth = std::max(buttonWidth, w);
    }

    // The text wraps at half the screen's width; a word wider than that (a path or a designation
    // of thousands of characters) is broken, so that it wraps too.
    const QRect screen = form->screen()->availableGeometry();
    const QString shown = BreakLongWords(Msg, form->font(), screen.width() / 2);
    const QRect textRect =
        fm.boundingRect(QRect(0, 0, screen.width() / 2, 0), Qt::TextWordWrap | Qt::TextExpandTabs, shown);
    // A text taller than the screen leaves it: it is shown in a scrolled box that takes the
    // screen's height beside the title bar, the margins and the buttons, so that the buttons
    // stay on the screen and the text can be read to its end.
    const int frameHeight = FrameHeight(*form, cy);
    // Never less than one line, even on a screen too low for the buttons.
    const int roomForText =
        std::max(cy, screen.height() - frameHeight - (vertSpacing + buttonHeight + 2 * vertMargin));
    const bool scrolled = textRect.height() > roomForText;
    const int scrollBarWidth =
        scrolled ? form->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, form.get()) : 0;
    // The scroll bar's width is added so that the wrapped text keeps its measured width beside the
    // bar.
    const int textWidth = textRect.width() + scrollBarWidth;
    const int textHeight = scrolled ? roomForText : textRect.height();

    bool hasIcon = false;
    const QStyle::StandardPixmap icon = IconOf(DlgType, hasIcon);
    int iconTextWidth = textWidth;
    int iconTextHeight = textHeight;
    if (hasIcon) {
        // The 32-pixel icon and one spacing sit beside the text, and the row is at least the
        // icon's height.
        iconTextWidth += horzSpacing + 32;
        iconTextHeight = std::max(iconTextHeight, 32);
    }
    const int groupWidth =
        buttonCount > 0 ? buttonCount * buttonWidth + (buttonCount - 1) * buttonSpacing : 0;
    // The form is as wide as the wider of the icon and text row and the button row, plus margins
    // on both sides.
    const int clientWidth = std::max(iconTextWidth, groupWidth) + 2 * horzMargin;
    const int clientHeight = iconTextHeight + vertSpacing + buttonHeight + 2 * vertMargin;
    form->setFixedSize(clientWidth, clientHeight);
    CentreOnScreen(*form);
    // Centring alone may place the frame off the free area; KeepOnScreen then pulls it back.
    KeepOnScreen(*form, frameHeight);

    const bool rightToLeft = form->layoutDirection() == Qt::RightToLeft;
    if (hasIcon) {
        auto* image = new QLabel(form.get());
        image->setObjectName(QStringLiteral("Image"));
        image->setPixmap(form->style()->standardIcon(icon, nullptr, form.get()).pixmap(32, 32));
        int left = horzMargin;
        // In right-to-left layouts the icon is mirrored to the right edge.
        if (rightToLeft) left = clientWidth - left - 32;
        image->setGeometry(left, vertMargin, 32, 32);
    }

    QScrollArea* scroll = nullptr;
    if (scrolled) {
        scroll = new QScrollArea(form.get());
        scroll->setObjectName(QStringLiteral("MessageScroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        // Not resizable, so the label keeps the measured text size and the area scrolls over it.
        scroll->setWidgetResizable(false);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    form->Message = new QLabel(form.get());
    form->Message->setObjectName(QStringLiteral("Message"));
    form->Message->setTextFormat(Qt::PlainText);
    form->Message->setWordWrap(true);
    form->Message->setText(shown);
    // The original message, not the broken one shown, is kept for the clipboard.
    form->text_ = Msg;
    // The text starts after the icon's width and spacing, which is zero without an icon;
    // right-to-left mirrors it.
    int messageLeft = iconTextWidth - textWidth + horzMargin;
    if (rightToLeft) messageLeft = clientWidth - messageLeft - textWidth;
    if (scroll != nullptr) {
        scroll->setGeometry(messageLeft, vertMargin, textWidth, textHeight);
        form->Message->resize(textRect.width(), textRect.height());
        scroll->setWidget(form->Message);
    } else {
        form->Message->setGeometry(messageLeft, vertMargin, textWidth, textHeight);
    }

    // Default is OK, else Yes, else Retry; if Retry is absent too, no button becomes the default.
    const TMsgDlgBtn defaultBtn = Buttons.Contains(mbOK) ? mbOK : Buttons.Contains(mbYes) ? mbYes : mbRetry;
    // Escape presses Cancel, else No, else OK; with none of these Escape does nothing unless told
    // otherwise.
    const TMsgDlgBtn cancelBtn = Buttons.Contains(mbCancel) ? mbCancel : Buttons.Contains(mbNo) ? mbNo : mbOK;

    // The button row is centred: with 200 free pixels and a group 120 wide, it starts at 40.
    int x = (clientWidth - groupWidth) / 2;
    const int top = iconTextHeight + vertMargin + vertSpacing;
    TTntMessageForm* f = form.get();
    for (int b = 0; b < MsgDlgBtnCount; ++b) {
        const auto btn = static_cast<TMsgDlgBtn>(b);
        if (!Buttons.Contains(btn)) continue;
        auto* button = new QPushButton(captions[static_cast<size_t>(b)], f);
        button->setObjectName(QString::fromLatin1(MsgDlgButtonNames[static_cast<size_t>(b)]));
        button->setGeometry(x, top, buttonWidth, buttonHeight);
        x += buttonWidth + buttonSpacing;
        const int result = MsgDlgModalResults[static_cast<size_t>(b)];
        if (btn == mbHelp) {
            // Help calls the handler with the form's help context and file at press time, and
            // leaves the form open.
            QObject::connect(button, &QPushButton::clicked, f, [f] {
                if (OnApplicationHelp) OnApplicationHelp(f->HelpContext, f->HelpFile);
            });
        } else {
            // Each other button closes the form, and exec returns the button's modal result.
            QObject::connect(button, &QPushButton::clicked, f, [f, result] { f->done(result); });
        }
        if (btn == defaultBtn) {
            button->setDefault(true);
            f->defaultButton_ = button;
        }
        if (btn == cancelBtn) f->cancelButton_ = button;
        f->buttons_.push_back(button);
    }
    return form;
}

int LocalizedMessageDlgPosHelp(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                               int X, int Y, const QString& HelpFileName) {
    const std::unique_ptr<TTntMessageForm> form = CreateLocalizedMessageDialog(Msg, DlgType, Buttons);
    form->HelpContext = HelpCtx;
    form->HelpFile = HelpFileName;
    // A negative coordinate keeps the computed position on that axis only.
    if (X >= 0 || Y >= 0) {
        const QPoint at(X >= 0 ? X : form->x(), Y >= 0 ? Y : form->y());
        // Kept on the screen of the place asked for.
        if (QScreen* screen = QGuiApplication::screenAt(at)) form->setScreen(screen);
        form->move(at);
    } else {
        CentreOnScreen(*form);
    }
    // Run again after moving, because the requested point may push the frame off the free area.
    KeepOnScreen(*form, FrameHeight(*form, QFontMetrics(form->font()).height()));
    // Returns the modal result of the button pressed, or mrCancel when closed otherwise.
    return form->exec();
}

int LocalizedMessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx) {
    // Negative coordinates and no help file: centred, with no help file passed to the help
    // handler.
    return LocalizedMessageDlgPosHelp(Msg, DlgType, Buttons, HelpCtx, -1, -1, QString());
}

int LocalizedQuestionDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons,
                         TMsgDlgBtn Default) {
    const std::unique_ptr<TTntMessageForm> form = CreateLocalizedMessageDialog(Msg, DlgType, Buttons);
    // Question forms have no Escape button; Escape closes them with mrCancel instead.
    form->EscapeClosesUnanswered();
    // The caller's choice replaces the default picked at creation.
    form->SetDefaultButton(Default);
    CentreOnScreen(*form);
    KeepOnScreen(*form, FrameHeight(*form, QFontMetrics(form->font()).height()));
    return form->exec();
}
