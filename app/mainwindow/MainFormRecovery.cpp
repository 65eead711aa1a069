// The main window's recovery copy of the project's unsaved changes (app/core/RecoveryCopy.h):
// written a short while after the last change, off the window's thread; removed once the changes
// are saved or given up; offered at the next start when this start ends without either.

#include "app/mainwindow/MainForm.h"

#include "app/core/RecoveryCopy.h"
#include "dataobjects/UniMemoryStream.h"
#include "dataobjects/UniObject.h"
#include "platform/process/StartLiveness.h"
#include "platform/win/FailureLog.h"
#include "platform/win/ScopeExit.h"
#include "platform/win/SpecialFolders.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"
#include "project/ui/DateFormat.h"
#include "project/ui/MyTntDialogs.h"

#include <QDateTime>
#include <QThreadPool>
#include <QTimer>

#include <ctime>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <system_error>

namespace {

// The pause after the last change before the copy is written: a run of typing writes it once.
constexpr int kRecoveryDelayMs = 2000;

std::filesystem::path ProgramConfigFolder() {
    const std::filesystem::path user = Win::UserConfigFolder();
    return user.empty() ? std::filesystem::path() : user / ".quelvo" / "Helmquad";
}

// Whether a copy's project bytes read as a project.
bool ProjectBytesLoad(std::string_view bytes) {
    try {
        TUniversalList list;
        TMemoryStream stream(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        return list.LoadFromStream(stream, "", true);
    } catch (const std::exception&) {
        return false;
    }
}

// The text with each "%s" replaced by the next argument.
QString Formatted(QString text, std::initializer_list<QString> arguments) {
    int from = 0;
    for (const QString& argument : arguments) {
        const int at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0) break;
        text.replace(at, 2, argument);
        from = at + argument.size();
    }
    return text;
}

constexpr const char* kRecoveryOffer = "RecoveryOfferWhenShown";

} // namespace

void TformQuelvoDuebelMain::CreateRecoveryCopy() {
    FRecoveryTimer = new QTimer(this);
    FRecoveryTimer->setObjectName(QStringLiteral("RecoveryCopyTimer"));
    FRecoveryTimer->setSingleShot(true);
    FRecoveryTimer->setInterval(kRecoveryDelayMs);
    connect(FRecoveryTimer, &QTimer::timeout, this, [this] { Guarded([this] { WriteRecoveryCopy(); }); });
    FRecoveryWriter = std::make_unique<QThreadPool>();
    FRecoveryWriter->setMaxThreadCount(1); // one after the other, in the order handed over
    const std::filesystem::path config = ProgramConfigFolder();
    if (config.empty()) return;
    FRecoveryFolder = Recovery::RecoveryFolder(config).string();
    FStartsFolder = Recovery::StartsFolder(config).string();
    FRecoveryToken = Proc::ThisStartToken(FStartsFolder);
    FInstallation = Win::ProgramFolder().string();
    // Offered over the window, once it is shown and no other message is open.
    ShowWhenOnScreen(kRecoveryOffer, [this] { Guarded([this] { OfferRecoveryCopies(); }); });
}

void TformQuelvoDuebelMain::FinishRecoveryWrites() {
    if (FRecoveryWriter) FRecoveryWriter->waitForDone();
}

void TformQuelvoDuebelMain::RecoveryCopyFollowsChange() {
    if (!FRecoveryTimer) return;
    UpdateWindowCaption(); // the changes' mark
    FLastChangeAt = int64_t(std::time(nullptr));
    FRecoveryTimer->start();
}

void TformQuelvoDuebelMain::WriteRecoveryCopy() {
    if (!FParameters || !FRecoveryWriter) return;
    if (FNoProject || !FParameters->Modified()) {
        DropRecoveryCopy();
        return;
    }
    // An opened project being applied: written once it is.
    if (FBusy > 0) {
        FRecoveryTimer->start();
        return;
    }
    if (FRecoveryToken.empty()) {
        RecoveryCopyNotWritten("the start's token cannot be kept in " + FStartsFolder);
        return;
    }
    Recovery::TRecoveryCopy copy;
    copy.Installation = FInstallation;
    copy.Token = FRecoveryToken;
    copy.ProjectPath = ProjectUnnamed() ? std::string() : FParameters->FileName;
    copy.ChangedAt = FLastChangeAt;
    // The project is small: serialised here, in one step, as a save writes it.
    TMemoryStream stream;
    FParameters->ProjectList->SaveToStream(stream, true, "", TParameters::DefaultFileFormatVersion);
    copy.ProjectBytes.assign(reinterpret_cast<const char*>(stream.Bytes().data()), size_t(stream.Size()));
    FRecoveryWriter->start([this, copy = std::move(copy), folder = FRecoveryFolder] {
        std::string reason;
        if (Recovery::WriteCopy(folder, copy, reason)) return;
        QMetaObject::invokeMethod(
            this, [this, reason] { RecoveryCopyNotWritten(reason); }, Qt::QueuedConnection);
    });
}

void TformQuelvoDuebelMain::RecoveryCopyNotWritten(const std::string& reason) {
    Win::LogFailure("Recovery copy not written: " + reason);
    if (FRecoveryNotWrittenSaid) return;
    FRecoveryNotWrittenSaid = true;
    ShowStatusNote(Formatted(Text(TextId::RecoveryNotWritten),
                             {QString::fromStdString(FRecoveryFolder), QString::fromStdString(reason)}));
}

void TformQuelvoDuebelMain::DropRecoveryCopy() {
    if (FRecoveryTimer) FRecoveryTimer->stop();
    if (FParameters) UpdateWindowCaption(); // saved or given up: no changes' mark
    if (!FRecoveryWriter || FRecoveryToken.empty()) return;
    FRecoveryWriter->start(
        [folder = FRecoveryFolder, token = FRecoveryToken] { Recovery::RemoveCopy(folder, token); });
}

void TformQuelvoDuebelMain::OfferRecoveryCopies() {
    if (!FParameters || FRecoveryFolder.empty()) return;
    const std::string starts = FStartsFolder;
    const Recovery::TCopiesFound found = Recovery::FindCopies(
        FRecoveryFolder, FInstallation,
        [&starts](std::string_view token) {
            return Proc::LivenessOf(starts, token) == Proc::TStartLiveness::Ended;
        },
        ProjectBytesLoad);
    for (const Recovery::TSetAsideCopy& aside : found.SetAside)
        LocalizedMessageDlg(
            Formatted(Text(TextId::RecoveryCopySetAside), {QString::fromStdString(aside.File.string()),
                                                           QString::fromStdString(aside.NewName.string())}),
            mtWarning, {mbOK}, 0);
    for (const Recovery::TFoundCopy& offered : found.Offered) {
        const QString project = offered.Copy.ProjectPath.empty()
                                    ? Text(TextId::RecoveryNewProject)
                                    : QString::fromStdString(offered.Copy.ProjectPath);
        const QString when = QDateTime::fromSecsSinceEpoch(offered.Copy.ChangedAt)
                                 .toString(ShortDateDisplayFormat() + QStringLiteral(" hh:mm"));
        const int answer = LocalizedMessageDlg(Formatted(Text(TextId::RecoveryOffer), {project, when}),
                                               mtConfirmation, {mbYes, mbNo}, 0);
        if (answer == mrNo) {
            std::error_code ignored;
            std::filesystem::remove(offered.File, ignored);
        } else if (answer == mrYes) {
            RestoreRecoveryCopy(offered.Copy, offered.File.string());
        }
        // Closed without an answer: the copy stays for the next start.
    }
}

void TformQuelvoDuebelMain::RestoreRecoveryCopy(const Recovery::TRecoveryCopy& copy,
                                                const std::string& file) {
    // An edit of the open project, or a copy restored before, gets the save question first.
    if (!CommitEditsForCommand()) return;
    if (!FNoProject && FParameters->Modified() && !AskSaveChanges()) return;
    const std::string name =
        copy.ProjectPath.empty() ? Text(TextId::Unknown).toStdString() : copy.ProjectPath;
    bool read = false;
    QString error;
    try {
        read = FParameters->LoadProjectBytes(
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(copy.ProjectBytes.data()),
                                     copy.ProjectBytes.size()),
            name);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    if (!read) {
        // The copy stays where it is, for the next start.
        if (!error.isEmpty() && FServices.ExceptionMessage) FServices.ExceptionMessage(error);
        return;
    }
    {
        ++FBusy;
        const TScopeExit lower([this] { --FBusy; });
        ApplyProject();
    }
    // The restored changes are changes of this start: shown as such, kept in this start's own
    // copy, which replaces the old one.
    MarkProjectDataChanged();
    FLastChangeAt = copy.ChangedAt;
    WriteRecoveryCopy();
    FRecoveryWriter->start([file] {
        std::error_code ignored;
        std::filesystem::remove(file, ignored);
    });
}
