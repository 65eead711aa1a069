// The main window's project files (Open, Save, Save as, recent files) and the project-data page.

#include "app/mainwindow/MainForm.h"

#include "app/core/IgnoredValues.h"
#include "app/core/ProjectDataFields.h"
#include "app/core/SaveQuestion.h"
#include "app/core/StoredValueRules.h"
#include "app/widgets/HandlerGuard.h"
#include "app/widgets/InfoFenster.h"
#include "dataobjects/UniErrors.h"
#include "platform/win/TextConvert.h"
#include "platform/win/WideText.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"
#include "project/ui/DateFormat.h"
#include "project/ui/MyTntDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>
#include <utility>

namespace {

const QString kProjectFilter = QStringLiteral("*.rzq|*.rzq");
const QString kProjectExtension = QStringLiteral("rzq");

// Any kind of file: one that is no regular file is refused by the read with its message.
bool NameExists(const QString& path) {
    std::error_code ec;
    return !path.isEmpty() && std::filesystem::exists(Win::PathFromWide(path.toStdU16String()), ec);
}

// Raises a counter for its lifetime; it never drops below 0.
class TBusyGuard {
public:
    explicit TBusyGuard(int& counter) : counter_(counter) { ++counter_; }
    ~TBusyGuard() {
        if (counter_ > 0) --counter_;
    }
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
    int& counter_;
};

// A message that waits until its window is on screen and no other modal window is open: it
// comes up after the window's next show has been handled (and after what that show opens), so
// that it stands over the window with the opened project (at start-up the project on the command
// line is opened before the window is shown), one modal window at a time.
class TNoteWhenShown final : public QObject {
public:
    TNoteWhenShown(QWidget* window, const char* name, std::function<void()> show)
        : QObject(window), FShow(std::move(show)) {
        setObjectName(QString::fromUtf8(name));
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            // Twice queued: what the window's own show handling queues comes first.
            Queue([this] { Queue([this] { ShowWhenNoModal(); }); });
        }
        return false;
    }

private:
    void Queue(std::function<void()> step) {
        QMetaObject::invokeMethod(this, std::move(step), Qt::QueuedConnection);
    }
    void ShowWhenNoModal() {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            connect(
                modal, &QDialog::finished, this, [this] { Queue([this] { ShowWhenNoModal(); }); },
                Qt::SingleShotConnection);
            return;
        }
        deleteLater();
        if (FShow) FShow();
    }

    std::function<void()> FShow;
};

constexpr const char* kIgnoredValuesNote = "NoteWhenShown";
constexpr const char* kOpenFailureNote = "OpenFailureWhenShown";

// The label of a field of the project-data page as the page shows it: the group's title, then
// the text of the label in the field's row (the remarks have none).
std::u16string PageFieldLabel(QWidget* field) {
    const auto* group = field ? qobject_cast<const QGroupBox*>(field->parentWidget()) : nullptr;
    if (group == nullptr) return {};
    QString label = group->title();
    if (const auto* grid = qobject_cast<const QGridLayout*>(group->layout())) {
        int row = 0, column = 0, rows = 0, columns = 0;
        const int index = grid->indexOf(field);
        if (index >= 0) grid->getItemPosition(index, &row, &column, &rows, &columns);
        QLayoutItem* item = index >= 0 && column > 0 ? grid->itemAtPosition(row, column - 1) : nullptr;
        if (const auto* text = item ? qobject_cast<const QLabel*>(item->widget()) : nullptr)
            label += QStringLiteral(": ") + text->text();
    }
    return label.toStdU16String();
}

} // namespace

void TformQuelvoDuebelMain::ShowWhenOnScreen(const char* name, std::function<void()> show) {
    for (QObject* waiting : findChildren<QObject*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly))
        delete waiting;
    if (isVisible())
        show();
    else
        new TNoteWhenShown(this, name, std::move(show));
}

bool TformQuelvoDuebelMain::ProjectUnnamed() const {
    return FParameters->FileName.find('/') == std::string::npos;
}

// ---- open -----------------------------------------------------------------------------------------

void TformQuelvoDuebelMain::actOpenProjectExecute() {
    // A typed entry counts as a change of the project it was typed into.
    if (!CommitEditsForCommand()) return;
    const bool goOn = !FParameters->Modified() || AskSaveChanges();
    TTntOpenDialog dialog(this);
    dialog.Title = Text(TextId::Open);
    dialog.DefaultExt = kProjectExtension;
    dialog.Filter = kProjectFilter;
    if (goOn && dialog.Execute()) {
        update();
        OpenProjectFile(dialog.FileName(), false);
    }
}

void TformQuelvoDuebelMain::menuItemLastOpenFile0Click(QAction* sender) {
    if (!CommitEditsForCommand()) return;
    OpenProjectFile(sender->data().toString(), true);
}

bool TformQuelvoDuebelMain::OpenProjectFile(const QString& fileName, bool ask, bool atStart) {
    if (ask && FParameters->Modified() && !AskSaveChanges()) return false;
    // What failed is said as the store says it (at start-up over the window, once it is shown).
    const auto tell = [this, atStart](const QString& message) {
        const auto show = FServices.ExceptionMessage;
        if (!show) return;
        if (atStart)
            ShowWhenOnScreen(kOpenFailureNote, [show, message] { show(message); });
        else
            show(message);
    };
    if (!NameExists(fileName)) {
        // The open project stays as it is.
        tell(QString::fromStdString(UniFormat(UniText::FileNotFound, fileName.toStdString().c_str())));
        return false;
    }
    bool read = false;
    QString error;
    try {
        read = FParameters->LoadProject(fileName.toStdU16String());
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!read) {
        // The store's message (in message mode the store has shown it itself), then no project
        // is left open; the save question was answered before the read.
        if (error.isEmpty() && !UniErrorsAsMessages)
            error =
                QString::fromStdString(UniFormat(UniText::FileLoadFailed, fileName.toStdString().c_str()));
        if (!error.isEmpty()) tell(error);
        if (!FNoProject) {
            FocusStatusBar();
            SetNoProjectState(true);
            FParameters->NewProject();
            NoteProjectFile();
            UpdateWindowCaption();
        }
        return false;
    }
    FParameters->Settings->AddRecentFile(fileName.toStdU16String());
    {
        TBusyGuard busy(FBusy);
        ApplyProject();
        UpdateRecentFilesMenu();
    }
    NoteProjectFile();
    PrepareReportPictures();
    // Values the file holds as another kind read as their defaults, and values no editor
    // stores are marked: the user is told once, over the window with the project, of those the
    // user can see and set.
    const auto pageLabels = [this](int32_t propertyId) {
        const char* control = nullptr;
        for (const TProjectTextField& field : kProjectTextFields)
            if (field.Id == propertyId) control = field.Control;
        if (propertyId == TProjektParameter::IdProjectDate) control = kProjectDateControl;
        return control ? PageFieldLabel(findChild<QWidget*>(QString::fromUtf8(control))) : std::u16string();
    };
    const std::u16string ignored = IgnoredValuesMessage(
        *FParameters, [this](int32_t id) { return Text(id).toStdU16String(); }, pageLabels,
        StoredValueFaults(*FParameters, FExNav.get()));
    if (!ignored.empty()) {
        const QString text = QString::fromStdU16String(ignored);
        ShowWhenOnScreen(kIgnoredValuesNote, [text] { LocalizedMessageDlg(text, mtWarning, {mbOK}, 0); });
    }
    return true;
}

// ---- save -----------------------------------------------------------------------------------------

void TformQuelvoDuebelMain::actSaveProjectExecute() {
    if (!CommitEditsForCommand()) return;
    QString target = QString::fromStdString(FParameters->FileName);
    if (ProjectUnnamed()) {
        TTntSaveDialog dialog(this);
        dialog.Title = Text(TextId::Save);
        dialog.DefaultExt = kProjectExtension;
        dialog.Filter = kProjectFilter;
        dialog.Options = TOpenOptions{ofHideReadOnly, ofPathMustExist, ofEnableSizing};
        dialog.SetFileName(target);
        if (!dialog.Execute()) return;
        update();
        target = dialog.FileName();
        SaveProjectTo(target, true);
        return;
    }
    SaveProjectTo(target, false); // the project's own file: asked about only when it is not as noted
}

void TformQuelvoDuebelMain::actSaveProjectAsExecute() {
    if (!CommitEditsForCommand()) return;
    TTntSaveDialog dialog(this);
    dialog.Title = Text(TextId::SaveAs);
    dialog.DefaultExt = kProjectExtension;
    dialog.Filter = kProjectFilter;
    dialog.Options = TOpenOptions{ofHideReadOnly, ofPathMustExist, ofEnableSizing};
    dialog.SetFileName(QString::fromStdString(FParameters->FileName));
    if (!dialog.Execute()) return;
    update();
    SaveProjectTo(dialog.FileName(), true);
}

void TformQuelvoDuebelMain::SaveProjectTo(const QString& target, bool chosen) {
    WriteProjectFile(target, chosen);
    // Caption, status bar and recent files follow also when nothing was saved.
    UpdateWindowCaption();
    SetStatusFile(QString::fromStdString(FParameters->FileName));
    FParameters->Settings->AddRecentFile(Win::Utf8ToUtf16(FParameters->FileName));
    UpdateRecentFilesMenu();
}

bool TformQuelvoDuebelMain::WriteProjectFile(const QString& target, bool chosen) {
    using SaveQuestion::TAsk;
    const std::string name = ProjectText::WideToUtf8(target.toStdU16String()); // as the store names it
    // What the engineer has agreed to write over: the project's own file as the project last read
    // or wrote it, then what each question found.
    std::optional<SaveQuestion::TTarget> agreed;
    if (!FFileBasePath.empty() && name == FFileBasePath)
        agreed = SaveQuestion::TTarget{FFileBase.Exists, FFileBase, FFileBaseWritten, true};
    for (bool asked = false;; asked = true) {
        const SaveQuestion::TTarget now = SaveQuestion::Look(name);
        const TAsk ask = SaveQuestion::Judge(agreed, now, asked, chosen);
        if (ask == TAsk::Nothing) break;
        if (ask == TAsk::FolderGone) {
            const QString folder =
                QString::fromStdString(std::filesystem::path(now.Written).parent_path().string());
            if (FServices.ExceptionMessage)
                FServices.ExceptionMessage(FormatText(TextId::SaveFolderGone, {target, folder}));
            return false;
        }
        const int text = ask == TAsk::Replace             ? TextId::TheFileSIsAlready
                         : ask == TAsk::Changed           ? TextId::SaveOverChangedFile
                         : ask == TAsk::ChangedWhileAsked ? TextId::SaveFileChangedWhileAsked
                                                          : TextId::SaveFileGone;
        QString question = FormatText(text, target);
        // Written through a link: the file it points to is named, that is the one replaced.
        if (now.Written != name)
            question += QStringLiteral(" ") +
                        FormatText(TextId::SaveThroughLink, {target, QString::fromStdString(now.Written)});
        if (LocalizedQuestionDlg(question, mtWarning, {mbYes, mbNo}, mbNo) != mrYes) return false;
        agreed = now;
    }
    bool saved = false;
    QString error;
    try {
        saved = FParameters->SaveProject(name);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!saved) {
        // (In message mode the store has shown its message itself.)
        if (error.isEmpty() && !UniErrorsAsMessages)
            error = QString::fromStdString(UniFormat(UniText::FileSaveFailed, name.c_str()));
        if (!error.isEmpty() && FServices.ExceptionMessage) FServices.ExceptionMessage(error);
        return false;
    }
    NoteProjectFile();
    return true;
}

// ---- project-data page ---------------------------------------------------------------------------

void TformQuelvoDuebelMain::ConnectProjectPage() {
    // Leaving a text field reaches edBauvorhabenBezeichnungExit through the window's event filter.
    if (auto* picker = findChild<QDateTimeEdit*>(QString::fromUtf8(kProjectDateControl)))
        connect(picker, &QDateTimeEdit::dateTimeChanged, this,
                [this] { Guarded([this] { dtpAufstellerDatumChange(); }); });
}

void TformQuelvoDuebelMain::FillProjectPage() {
    TProjektParameter& data = *FParameters->ProjectData;
    for (const TProjectTextField& field : kProjectTextFields) {
        const QString text = QString::fromStdU16String((data.*field.Get)());
        QObject* control = findChild<QObject*>(QString::fromUtf8(field.Control));
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            edit->setText(text);
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(control))
            memo->setPlainText(text);
    }
    ShowProjectDate();
}

void TformQuelvoDuebelMain::ShowProjectDate() {
    if (auto* picker = findChild<QDateTimeEdit*>(QString::fromUtf8(kProjectDateControl))) {
        const QSignalBlocker blocker(picker);
        picker->setDateTime(DateTimeFromDays(FParameters->ProjectData->GetProjectDate()));
    }
}

void TformQuelvoDuebelMain::edBauvorhabenBezeichnungExit(QObject* sender) {
    const TProjectTextField* field = FindProjectTextField(sender->objectName().toStdString());
    if (field == nullptr || FNoProject) return;
    QString text;
    if (auto* edit = qobject_cast<QLineEdit*>(sender))
        text = edit->text();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(sender))
        text = memo->toPlainText();
    else
        return;
    if (StoreProjectText(*FParameters->ProjectData, *field, text.toStdU16String())) MarkProjectDataChanged();
}

void TformQuelvoDuebelMain::dtpAufstellerDatumChange() {
    auto* picker = findChild<QDateTimeEdit*>(QString::fromUtf8(kProjectDateControl));
    if (picker == nullptr || FNoProject) return;
    if (StoreProjectDate(*FParameters->ProjectData, DaysFromDateTime(picker->dateTime())))
        MarkProjectDataChanged();
}

void TformQuelvoDuebelMain::MarkProjectDataChanged() {
    // Nothing calculated or drawn depends on the project data: the flag is set without the
    // change handler, and the selected case stays as calculated.
    TParameters& p = *FParameters;
    const bool caseOk = p.SelectedCaseOk;
    auto onChange = std::move(p.OnChange);
    p.OnChange = nullptr;
    p.SetModified(true);
    p.OnChange = std::move(onChange);
    p.SelectedCaseOk = caseOk;
}
