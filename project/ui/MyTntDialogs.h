#pragma once
// The program's own dialogs: the message dialog whose caption and button captions follow the
// loaded language, and the open and save dialogs of the main window.
//
// The captions come from the tables MsgDlgCaptions and MsgDlgButtonCaptions, which the language
// loader fills each time it loads a language library. The message form is laid out from its
// font as the system's message box is: icon and text on top, the buttons centred below.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "project/GetResources.h"

class QFileDialog;
class QLabel;
class QPushButton;

// ---- message types, buttons, modal results ----------------------------------------------------
// TMsgDlgType, TMsgDlgBtn and TMsgDlgButtons (MsgDlgTypes.h) and the caption tables come with
// the language loader, which fills them.

// Modal results of the dialogs (0: the dialog is still open / nothing was chosen).
enum TModalResult : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10
};

// The component names of the buttons, in the order of TMsgDlgBtn.
extern const std::array<const char*, MsgDlgBtnCount> MsgDlgButtonNames;
// The modal result of each button, in the order of TMsgDlgBtn (Help closes nothing: 0).
extern const std::array<int, MsgDlgBtnCount> MsgDlgModalResults;

// Raised for a message type or button outside the enumerations.
class ETntInternalError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// The caption of a message type from MsgDlgCaptions; a type outside 0..4 raises
// "Unexpected MsgType in GetMessageCaption.".
QString GetMessageCaption(int DlgType);
// The caption of a button from MsgDlgButtonCaptions; a button outside 0..10 raises
// "Unexpected MsgDlgBtn in GetButtonCaption.".
QString GetButtonCaption(int Btn);

// What the Help button of a message dialog calls (the application's help); nothing when empty.
extern std::function<void(int HelpContext, const QString& HelpFile)> OnApplicationHelp;

// ---- the message form -------------------------------------------------------------------------
class TTntMessageForm : public QDialog {
    Q_OBJECT
public:
    explicit TTntMessageForm(QWidget* parent = nullptr);

    QLabel* Message = nullptr; // the message text, object name "Message"; a word wider than it broken
    int HelpContext = 0;
    QString HelpFile;

    // The buttons in creation order (the order of TMsgDlgBtn).
    const std::vector<QPushButton*>& Buttons() const { return buttons_; }
    QPushButton* DefaultButton() const { return defaultButton_; }
    QPushButton* CancelButton() const { return cancelButton_; }
    // The text that Ctrl+C puts on the clipboard.
    QString ClipboardText() const;
    // Escape presses no button: it closes the window without an answer, as its X does (mrCancel).
    void EscapeClosesUnanswered();
    // Makes the button of Btn the default one (Return), where the form has it.
    void SetDefaultButton(TMsgDlgBtn Btn);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

public slots:
    // Closing the window (not Escape) ends the dialog with mrCancel.
    void reject() override;

private:
    friend std::unique_ptr<TTntMessageForm> CreateLocalizedMessageDialog(const QString&, TMsgDlgType,
                                                                         TMsgDlgButtons);
    QString text_; // the message as given (the label's may have a long word broken)
    std::vector<QPushButton*> buttons_;
    QPushButton* defaultButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    bool escapeCloses_ = false;
};

// Builds the message form (not shown), for the screen of the active window; the caller owns it.
std::unique_ptr<TTntMessageForm> CreateLocalizedMessageDialog(const QString& Msg, TMsgDlgType DlgType,
                                                              TMsgDlgButtons Buttons);
// Shows the message form modally and returns the modal result of the pressed button. X and Y
// place its left and top edge when 0 or more (kept on the screen there); with both negative it is
// centred on the screen of the window it speaks of (MessageScreen: the active window's). Sized to
// that screen's free area, it stays within it.
int LocalizedMessageDlgPosHelp(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx,
                               int X, int Y, const QString& HelpFileName);
// The same, centred, without help file.
int LocalizedMessageDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, int HelpCtx);
// A question whose every answer is a button: centred, Default the default button, and Escape or
// the window's X close it without an answer (mrCancel), never pressing one of its buttons.
int LocalizedQuestionDlg(const QString& Msg, TMsgDlgType DlgType, TMsgDlgButtons Buttons, TMsgDlgBtn Default);

// ---- open and save dialogs --------------------------------------------------------------------
enum TOpenOption : int {
    ofReadOnly = 0,
    ofOverwritePrompt,
    ofHideReadOnly,
    ofAllowMultiSelect,
    ofExtensionDifferent,
    ofPathMustExist,
    ofFileMustExist,
    ofEnableSizing
};

class TOpenOptions {
public:
    constexpr TOpenOptions() = default;
    constexpr TOpenOptions(std::initializer_list<TOpenOption> options) {
        for (TOpenOption o : options) Include(o);
    }
    constexpr bool Contains(TOpenOption o) const { return (bits_ & (1u << static_cast<unsigned>(o))) != 0; }
    constexpr void Include(TOpenOption o) { bits_ |= 1u << static_cast<unsigned>(o); }
    constexpr void Exclude(TOpenOption o) { bits_ &= ~(1u << static_cast<unsigned>(o)); }
    constexpr void Set(TOpenOption o, bool on) { on ? Include(o) : Exclude(o); }

private:
    uint32_t bits_ = 0;
};

// The open dialog. Filter is written as pairs "description|patterns|..." (patterns separated by
// ";"); FilterIndex counts from 1. The dialog window is Qt's own (not the desktop's), so it
// behaves the same everywhere.
class TTntOpenDialog {
public:
    explicit TTntOpenDialog(QWidget* Owner = nullptr);
    virtual ~TTntOpenDialog();
    TTntOpenDialog(const TTntOpenDialog&) = delete;
    TTntOpenDialog& operator=(const TTntOpenDialog&) = delete;

    QString DefaultExt;
    QString Filter;
    int FilterIndex = 1;
    QString Title;
    TOpenOptions Options{ofHideReadOnly, ofEnableSizing};
    // The selected names after Execute.
    QStringList Files;
    // Asked for every entry the dialog lists; clearing Include hides it.
    std::function<void(TTntOpenDialog& Sender, const QString& Path, bool& Include)> OnIncludeItem;
    // Asked when the user confirms; clearing CanClose keeps the dialog open.
    std::function<void(TTntOpenDialog& Sender, bool& CanClose)> OnCanClose;

    // While the dialog is shown: the name currently chosen in it; else the stored name.
    QString FileName() const;
    void SetFileName(const QString& name) { fileName_ = name; }
    QString InitialDir() const { return initialDir_; }
    // Stored without a trailing "/" unless it is the root folder.
    void SetInitialDir(const QString& dir);

    // Shows the dialog modally; true when the user confirmed a name.
    bool Execute();
    // The dialog window while Execute runs, else null.
    QFileDialog* Dialog() const;

protected:
    virtual bool IsSaveDialog() const { return false; }

private:
    friend class TFileDialogWindow;
    bool TakeNames(const QStringList& selected);
    bool CanClose();

    QWidget* owner_;
    QString fileName_;
    QString initialDir_;
    QFileDialog* dialog_ = nullptr;
};

class TTntSaveDialog : public TTntOpenDialog {
public:
    explicit TTntSaveDialog(QWidget* Owner = nullptr) : TTntOpenDialog(Owner) {}

protected:
    bool IsSaveDialog() const override { return true; }
};

// The name filters of the file dialog window for a filter written as "description|patterns|...".
QStringList FilterToNameFilters(const QString& filter);
