// The main window's recovery copy of the project's unsaved changes (app/core/RecoveryCopy.h): it
// follows the document's changed state in one place (the document's OnModifiedState): written
// on the window's thread at each change, before anything is redrawn for it, so that a start
// ended however and whenever keeps every change made; removed once the changes are saved or given
// up; offered at the next start when this start ends without either.

#include "app/mainwindow/MainForm.h"

#include "app/core/RecoveryCopy.h"
#include "app/core/SaveQuestion.h"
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
#include <QLabel>
#include <QThreadPool>
#include <QTimer>

#include <ctime>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <unistd.h>

namespace {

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

constexpr const char* kRecoveryOffer = "RecoveryOfferWhenShown";
// The copies named by name in the one message of a start, of each kind.
constexpr size_t kCopiesNamed = 5;

} // namespace

void TformQuelvoDuebelMain::CreateRecoveryCopy() {
    // A change made while an opened project is applied is kept once it is (the pending write).
    FRecoveryPending = new QTimer(this);
    FRecoveryPending->setObjectName(QStringLiteral("RecoveryCopyPending"));
    FRecoveryPending->setSingleShot(true);
    FRecoveryPending->setInterval(0);
    connect(FRecoveryPending, &QTimer::timeout, this,
            [this] { Guarded([this] { RecoveryCopyFollowsState(); }); });
    FRecoveryWriter = std::make_unique<QThreadPool>();
    FRecoveryWriter->setMaxThreadCount(1); // one after the other, in the order handed over
    // The one place the copy follows the project's changed state.
    FParameters->OnModifiedState = [this] { RecoveryCopyFollowsState(); };
    const std::filesystem::path config = ProgramConfigFolder();
    if (config.empty()) return;
    FRecoveryFolder = Recovery::RecoveryFolder(config).string();
    FStartsFolder = Recovery::StartsFolder(config).string();
    FInstallation = Win::ProgramFolder().string();
    const std::string token = Proc::ThisStartToken(FStartsFolder);
    if (!token.empty()) FOwnCopy = Recovery::TOwnCopy(FRecoveryFolder, token);
    // Offered over the window, once it is shown and no other message is open.
    ShowWhenOnScreen(kRecoveryOffer, [this] { Guarded([this] { OfferRecoveryCopies(); }); });
}

void TformQuelvoDuebelMain::FinishRecoveryWrites() {
    if (FRecoveryWriter) FRecoveryWriter->waitForDone();
}

void TformQuelvoDuebelMain::RecoveryCopyFollowsState() {
    if (!FParameters || !FRecoveryWriter) return;
    UpdateWindowCaption(); // the changes' mark
    if (FNoProject || !FParameters->Modified()) {
        FRecoveryPending->stop();
        FOwnCopy.Remove();
        ShowRecoveryNotKept(false); // nothing to keep
        return;
    }
    if (!FRestoring) FLastChangeAt = int64_t(std::time(nullptr));
    // An opened project being applied: kept once it is.
    if (FBusy > 0) {
        FRecoveryPending->start();
        return;
    }
    FRecoveryPending->stop();
    WriteRecoveryCopy();
}

void TformQuelvoDuebelMain::WriteRecoveryCopy() {
    if (FRecoveryFolder.empty()) return;
    if (FOwnCopy.Token().empty()) {
        RecoveryCopyNotWritten("the start's token cannot be kept in " + FStartsFolder);
        return;
    }
    Recovery::TRecoveryCopy copy;
    copy.Installation = FInstallation;
    copy.Host = Proc::ThisMachine();
    copy.ProjectPath = ProjectUnnamed() ? std::string() : FParameters->FileName;
    if (!copy.ProjectPath.empty() && copy.ProjectPath == FFileBasePath) copy.Base = FFileBase;
    copy.ChangedAt = FLastChangeAt;
    // The project is small: serialised here, in one step, as a save writes it.
    TMemoryStream stream;
    FParameters->ProjectList->SaveToStream(stream, true, "", TParameters::DefaultFileFormatVersion);
    copy.ProjectBytes.assign(reinterpret_cast<const char*>(stream.Bytes().data()), size_t(stream.Size()));
    std::string reason;
    Recovery::THandle replaced;
    if (!FOwnCopy.Write(std::move(copy), reason, &replaced)) {
        RecoveryCopyNotWritten(reason);
        return;
    }
    if (lblRecoveryNotKept && !lblRecoveryNotKept->isHidden()) {
        ShowRecoveryNotKept(false);
        FRecoveryNotWrittenSaid = false; // a later failure is said again
    }
    // Named and in the page cache, the copy outlives the process however it ends; the flush to
    // the disk (against a power loss), and freeing the copy it replaced, are left to the writer's
    // thread.
    const int flushed = FOwnCopy.Written().Release();
    const int old = replaced.Release();
    if (flushed >= 0 || old >= 0)
        FRecoveryWriter->start([flushed, old] {
            if (flushed >= 0) {
                ::fdatasync(flushed);
                ::close(flushed);
            }
            if (old >= 0) ::close(old);
        });
}

void TformQuelvoDuebelMain::RecoveryCopyNotWritten(const std::string& reason) {
    Win::LogFailure("Recovery copy not written: " + reason);
    ShowRecoveryNotKept(true);
    if (FRecoveryNotWrittenSaid) return;
    FRecoveryNotWrittenSaid = true;
    ShowStatusNote(FormatText(TextId::RecoveryNotWritten,
                              {QString::fromStdString(FRecoveryFolder), QString::fromStdString(reason)}));
}

void TformQuelvoDuebelMain::ShowRecoveryNotKept(bool shown) {
    if (!lblRecoveryNotKept || lblRecoveryNotKept->isHidden() != shown) return;
    lblRecoveryNotKept->setVisible(shown);
    FitStatusFields(); // its room comes from the fields beside it
}

void TformQuelvoDuebelMain::NoteProjectFile() {
    FFileBasePath = FNoProject || ProjectUnnamed() ? std::string() : FParameters->FileName;
    FFileBase = FFileBasePath.empty() ? Recovery::TFileState() : Recovery::StateOfFile(FFileBasePath);
    FFileBaseWritten = SaveQuestion::WrittenFile(FFileBasePath);
}

void TformQuelvoDuebelMain::OfferRecoveryCopies() {
    if (!FParameters || FRecoveryFolder.empty()) return;
    const std::string starts = FStartsFolder;
    Recovery::TCopiesFound found = Recovery::FindCopies(
        FRecoveryFolder, FInstallation,
        [&starts](std::string_view token) { return Proc::LivenessOf(starts, token); }, ProjectBytesLoad);
    // One message for all the copies set aside or not offered.
    const QString folder = QString::fromStdString(FRecoveryFolder);
    QStringList said;
    const auto say = [&](int text, const std::vector<std::filesystem::path>& files) {
        if (files.empty()) return;
        QStringList names;
        for (size_t i = 0; i < files.size() && i < kCopiesNamed; ++i)
            names << QString::fromStdString(files[i].filename().string());
        if (files.size() > kCopiesNamed) names << QStringLiteral("…");
        said << FormatText(text, {folder, names.join(QStringLiteral(", "))});
    };
    std::vector<std::filesystem::path> setAside;
    for (const Recovery::TSetAsideCopy& aside : found.SetAside) setAside.push_back(aside.File);
    say(TextId::RecoveryCopySetAside, setAside);
    say(TextId::RecoveryCopiesNotOffered, found.NotOffered);
    say(TextId::RecoveryCopiesOtherMachine, found.OtherMachine);
    std::vector<std::filesystem::path> notRead;
    for (const Recovery::TCopiesFound::TNotRead& copy : found.NotRead)
        notRead.push_back(copy.File.filename().string() + " (" + copy.Reason + ")");
    say(TextId::RecoveryCopiesNotRead, notRead);
    if (!said.isEmpty()) LocalizedMessageDlg(said.join(QStringLiteral("\n\n")), mtWarning, {mbOK}, 0);
    for (Recovery::TFoundCopy& offered : found.Offered) {
        const QString when = QDateTime::fromSecsSinceEpoch(offered.Copy.ChangedAt)
                                 .toString(ShortDateDisplayFormat() + QStringLiteral(" hh:mm"));
        QString question =
            offered.Copy.ProjectPath.empty()
                ? FormatText(TextId::RecoveryOfferNew, {when})
                : FormatText(TextId::RecoveryOffer, {QString::fromStdString(offered.Copy.ProjectPath), when});
        // What Save will find where the project's file was.
        if (offered.ProjectFile == Recovery::TFileSince::Changed)
            question += QLatin1Char(' ') + Text(TextId::RecoveryFileChanged);
        else if (offered.ProjectFile == Recovery::TFileSince::Gone)
            question += QLatin1Char(' ') + Text(TextId::RecoveryFileGone);
        // Only the button No discards: Escape and the window's X leave the copy for the next start.
        const int answer = LocalizedQuestionDlg(question, mtConfirmation, {mbYes, mbNo}, mbYes);
        if (answer == mrNo)
            Recovery::RemoveFound(FRecoveryFolder, offered);
        else if (answer == mrYes)
            RestoreRecoveryCopy(std::move(offered));
        // Closed without an answer: the copy stays for the next start (its lock goes with it).
        offered.Lock = Recovery::THandle();
    }
}

void TformQuelvoDuebelMain::RestoreRecoveryCopy(Recovery::TFoundCopy found) {
    // An edit of the open project, or a copy restored before, gets the save question first.
    if (!CommitEditsForCommand()) return;
    if (!FNoProject && FParameters->Modified() && !AskSaveChanges()) return;
    const Recovery::TRecoveryCopy& copy = found.Copy;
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
    // The changes were made from the file as the copy noted it: a Save over a file changed since
    // asks first. A copy that noted nothing takes the file as it is now.
    FFileBasePath = copy.ProjectPath;
    FFileBase = copy.Base.Exists || copy.ProjectPath.empty() ? copy.Base : found.FileNow;
    FFileBaseWritten = SaveQuestion::WrittenFile(FFileBasePath);
    // The restored changes are changes of this start: shown as such and kept in this start's own
    // copy; the old copy, held until then, goes once that is written.
    FLastChangeAt = copy.ChangedAt;
    FOwnCopy.TakeOver(std::move(found));
    FRestoring = true;
    const TScopeExit restored([this] { FRestoring = false; });
    MarkProjectDataChanged();
}
