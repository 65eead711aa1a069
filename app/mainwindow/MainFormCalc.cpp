// The main window's calculations: the Calc command over all candidates with its progress
// window, the calculation of the selected anchor, the refresh that follows every change with
// the status line, the short-result page's header, and the layout pre-check of the anchor-list
// rows.
#include "app/mainwindow/MainForm.h"

#include "app/core/Berechne_mit_dlls.h"
#include "app/core/CalcCandidates.h"
#include "app/dialogs/QuelvoProgressForm.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "app/widgets/ProgressCyl.h"
#include "dataobjects/UniObject.h"
#include "project/AnchorRecord.h"
#include "project/DatenformatErgebnis.h"
#include "project/Extini_nav.h"
#include "project/GetResources.h"
#include "project/LayoutCodes.h"
#include "project/Paths.h"
#include "project/ProjectDocument.h"
#include "project/ResultRows.h"
#include "project/TextIds.h"
#include "project/ui/LinkHelpers.h"
#include "project/ui/MyTntDialogs.h"
#include "project/ui/PictureHelpers.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>

#include <cmath>

using namespace quelvo::app;

namespace {

// "No anchors were found.": the status line after Calc with every anchor ticked off or filtered out.
constexpr int32_t NoAnchorFound = TextId::NoAnchorsWereFound;

QString Q(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

// The folder of the product pictures; empty without a common-files folder.
std::filesystem::path ProductImagesFolder() {
    const auto common = GetCommonFilesFolder();
    if (!common) return {};
    return std::filesystem::path(*common) / "Quelvo Shared" / "products" / "images";
}

// Loads an article's picture (row id 7) into a label; clears the label when it cannot.
void LoadArticlePicture(const TUniversalObject* article, QLabel* label) {
    if (label == nullptr) return;
    const auto path = CatalogueFilePath(ProductImagesFolder(), GetArticlePicture(article));
    if (!path || !LoadImageFile(QString::fromStdString(path->string()), label)) label->clear();
}

// The short-result page's sheet: the page's contents, shown or hidden apart from its tab.
void SetSheetVisible(QWidget* page, bool visible) {
    if (page == nullptr) return;
    for (QWidget* part : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) part->setVisible(visible);
}

TRowTextSource WindowTexts() {
    TRowTextSource texts;
    texts.Text = [](int32_t id) { return LanguageLoader ? LanguageLoader->GetText(id) : std::u16string(); };
    return texts;
}

} // namespace

void TMainFormServices::ShowCalcNotice(const QString& message) {
    LocalizedMessageDlg(message, mtWarning, {mbOK}, 0);
}

std::optional<std::string> TMainFormServices::InstalledCalcLibraryFolder() {
    return quelvo::app::CalcLibraryFolder();
}

std::optional<std::string> TformQuelvoDuebelMain::CalcLibraries() const {
    return FServices.CalcLibraryFolder ? FServices.CalcLibraryFolder()
                                       : TMainFormServices::InstalledCalcLibraryFolder();
}

void TformQuelvoDuebelMain::ConnectTreeHandler() {
    TQuelvoTreeHandler& h = *FTreeHandler;
    h.OverviewTree = vstResultOverview;
    h.OnProjectChanged = [this](int32_t) { RefreshAfterChange(); };
    h.OnShortResultShown = [this] { ShowShortResultHeader(); };
    h.OnShowRowResult = [this](TUniversalObject* row) { ShowRowResult(row); };
    h.OnGetAnchorTree = [this] { return vstDuebel; };
    h.OnValueNote = [this](const std::u16string& note) { ShowStatusNote(QString::fromStdU16String(note)); };
    h.OnEntryRefused = [this](TValidateEdit* editor) { ShowRefusalNote(editor); };
}

void TformQuelvoDuebelMain::actCalcProjectExecute() {
    if (!CommitEditsForCommand()) return;
    CalculateAllAnchors();
}

void TformQuelvoDuebelMain::CalculateAllAnchors() {
    TCalcRunOutcome outcome;
    int32_t count = 0;
    {
        panelStatusBar->repaint();
        auto progress = std::make_unique<TFormQuelvoProgress>(lblStatusbarDateipfad);
        progress->setGeometry(lblStatusbarDateipfad->rect());
        QApplication::setOverrideCursor(Qt::WaitCursor);
        progress->show();
        // The cursor and the progress window come back on every path.
        struct TRestore {
            std::unique_ptr<TFormQuelvoProgress>& Progress;
            ~TRestore() {
                QApplication::restoreOverrideCursor();
                Progress.reset();
            }
        } restore{progress};

        count = BuildCandidateResults(*FParameters, *FExNav);
        if (count > 0) {
            progress->nuvProgressor1->SetMax(2 * count);
            TFormQuelvoProgress* window = progress.get();
            outcome = CalcWithDlls(
                true, *FParameters->ResultList, [window] { window->CalcProgress(); }, CalcLibraries());

            FTreeHandler->FillResultOverview(vstResultOverview, &outcome);
            PVirtualNode row = FTreeHandler->FindSelectedOverviewRow();
            if (row == nullptr) row = vstResultOverview->GetFirstChild(nullptr);
            pageControlMain->setTabVisible(pageControlMain->indexOf(tsResultOverview), true);
            pageControlMain->setCurrentWidget(tsResultOverview);
            if (row != nullptr) {
                vstResultOverview->SetFocusedNode(row);
                vstResultOverview->SetSelected(row, true);
            }
            vstResultOverview->horizontalScrollBar()->setValue(0);
        }
    }
    if (count == 0) { // no anchor to calculate: the status line says so, no overview opens
        RefreshAfterChange();
        SetStatusAnchor(Text(NoAnchorFound));
        return;
    }
    // The project now holds a case of the overview: the selected anchor is calculated again,
    // so that the status line, the short result and Print preview follow what it holds.
    RefreshAfterChange();
    // Told once per run when a candidate could not be calculated.
    if (!outcome.AllCalculated()) {
        const auto hasText = [this](int32_t t) { return !Text(t).isEmpty(); };
        const TCalcRunOutcome::TNotice said = outcome.Notice(hasText);
        QString notice = Text(said.TextId);
        // The cause in the program's language: the library's own words on a failure among it.
        if (!said.Cause.Empty()) notice += QStringLiteral("\n\n") + Q(said.Cause.Say(WindowTexts().Text));
        if (FServices.CalcNotice) FServices.CalcNotice(notice);
    }
}

int32_t TformQuelvoDuebelMain::CalculateSelectedAnchor() {
    const TSelectedCalcResult r = CalculateSelectedAnchorCase(*FParameters, CalcLibraries());
    FParameters->SelectedCaseOk = r.Ok;
    FSelectedCalcResult = r.Result;
    FSelectedCalcFault = r.Fault;
    FSelectedCalcFaultLibrary = r.FaultLibrary.empty() ? r.ResultLibrary : r.FaultLibrary;
    FSelectedCalcWords = FSelectedCalcFaultLibrary == r.ResultLibrary ? r.ResultWords : std::string();
    // The sheet shows a calculated case only: result 0 from both libraries and no error mark
    // 1102 in the case. Its tab is the refresh's.
    SetSheetVisible(tsShortResult, r.Ok);
    return r.Result;
}

int32_t TformQuelvoDuebelMain::CalculateShortResult() {
    TUniversalObject* rec = FParameters->SelectedAnchor;
    if (rec == nullptr) return -1;
    ApplyConcreteClass(*FParameters->Material, rec);
    UpdateLeverArm(*FParameters->Geometry, rec);
    FParameters->SelectedCaseOk = false;
    const bool passed = FTreeHandler->AnchorPassedLayoutCheck(vstDuebel, rec);
    int32_t result = -1;
    if (passed) {
        result = CalculateSelectedAnchor();
        FTreeHandler->FillShortResult(vstShortResult);
    }
    if (result == 0 && FParameters->SelectedCaseOk) return 0;
    PVirtualNode node = FTreeHandler->FindAnchorNode(vstDuebel, rec);
    TAnchorNodeData* data = vstDuebel->GetNodeData<TAnchorNodeData>(node);
    if (data == nullptr) return -1;
    if (passed) {
        data->LayoutMessage = SelectedCalcFailure().toStdU16String();
    } else {
        SetStatusAnchor(Q(data->LayoutMessage));
    }
    return -1;
}

QString TformQuelvoDuebelMain::SelectedCalcFailure() const {
    // The case's mark, else the reason the libraries gave.
    const TErgebnis& results = *FParameters->Results;
    if (results.GetErrorTextId() != 0)
        return Q(CaseErrorMessage(*FExNav, results.GetErrorTextId(), results.GetErrorText(), WindowTexts()));
    // A library that could not be run, gave no results or answered a code without a text is
    // named with its cause, not answered with a request to change the fastening.
    return Q(CalcFailureLine(FSelectedCalcResult, FSelectedCalcFaultLibrary, FSelectedCalcFault,
                             WindowTexts().Text, FSelectedCalcWords));
}

void TformQuelvoDuebelMain::RefreshAfterChange() {
    TParameters& doc = *FParameters;
    SetStatusAnchor(QString());
    SetStateIcon(0);
    doc.UpdateMaxValues();
    GenerateAnchorLayout(*doc.Geometry, *doc.AnchorList);
    bool ok = false;
    if (doc.SelectedAnchor != nullptr && doc.SelectedAnchor->IsChecked()) ok = CalculateShortResult() == 0;
    if (pageControlMain->currentWidget() == tsShortResult) {
        if (ok)
            FTreeHandler->FillShortResult(vstShortResult);
        else
            pageControlMain->setCurrentWidget(tsTableInput);
    }
    pageControlMain->setTabVisible(pageControlMain->indexOf(tsShortResult), ok);
    actPrintPreview->setEnabled(ok);
    const TUniversalObject* article = SelectedArticle(doc);
    if (pageControlMain->isTabVisible(pageControlMain->indexOf(tsResultOverview))) {
        if (PVirtualNode row = FTreeHandler->FindSelectedOverviewRow()) {
            vstResultOverview->SetFocusedNode(row, false);
            vstResultOverview->SetSelected(row, true);
        }
    }
    if (!ok && lblStatusbarDuebel->text().isEmpty()) {
        std::u16string message;
        FTreeHandler->GetAnchorLayoutMessage(vstDuebel, doc.SelectedAnchor, message);
        SetStatusAnchor(Q(message));
    }
    SetStateIcon(doc.SelectedAnchor == nullptr ? 0 : (ok ? 1 : 2));
    if (article != nullptr) {
        LoadArticlePicture(article, imgDuebelVorschau);
        if (ok) {
            const double u = doc.Results->GetMaxUtilisation();
            SetStatusAnchor(Q(StatusAnchorText(GetArticleDesignation(article), u, WindowTexts())));
            SetStateIcon(IsAcceptable(u) ? 1 : 2);
        }
    } else {
        imgDuebelVorschau->clear();
    }
    if (doc.SelectedAnchor != nullptr && !doc.SelectedAnchor->IsChecked()) {
        SetStatusAnchor(QString());
        SetStateIcon(0);
    }
}

void TformQuelvoDuebelMain::ShowShortResultHeader() {
    const TParameters& doc = *FParameters;
    const TUniversalObject* article = SelectedArticle(doc);
    LoadArticlePicture(article, tsShortResult->findChild<QLabel*>(QStringLiteral("imgShortResultDuebel")));
    if (auto* title = tsShortResult->findChild<QLabel*>(QStringLiteral("lblShortResultTitle")))
        title->setText(Q(GetArticleDesignation(article)));
    const bool sufficient = PlateThicknessSufficient(doc);
    auto* panel = tsShortResult->findChild<QWidget*>(QStringLiteral("panelShortResultVerdict"));
    if (panel == nullptr) return;
    auto* verdict = panel->findChild<QLabel*>(QStringLiteral("lblShortResultVerdict"));
    if (verdict == nullptr) {
        verdict = new QLabel(panel);
        verdict->setObjectName(QStringLiteral("lblShortResultVerdict"));
        verdict->setTextFormat(Qt::PlainText); // the failure names a library's own cause
        // The verdict above the plate-thickness label.
        if (auto* box = qobject_cast<QBoxLayout*>(panel->layout())) {
            box->setDirection(QBoxLayout::TopToBottom);
            box->insertWidget(0, verdict, 1);
        }
    }
    lblErrorDickeAP->setVisible(!sufficient);
    lblErrorDickeAP->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    // A verdict only for a case this run calculated; otherwise why there is none.
    const bool pass = doc.SelectedCaseOk && IsVerdictPass(doc.Results->GetMaxUtilisation());
    if (doc.SelectedCaseOk)
        verdict->setText(Text(pass ? TextId::TheSelectedAnchorIsSuitable : TextId::TheSelectedAnchorIsNot));
    else
        verdict->setText(SelectedCalcFailure());
    verdict->setStyleSheet(pass ? QStringLiteral("color: rgb(0, 128, 0); font-weight: bold;")
                                : QStringLiteral("color: rgb(255, 0, 0); font-weight: bold;"));
    // The panel as high as its lines (one, or two with the plate thickness) in their fonts.
    verdict->ensurePolished();
    lblErrorDickeAP->ensurePolished();
    panel->setFixedHeight(panel->layout()->sizeHint().height());
}

void TformQuelvoDuebelMain::CheckAnchorLayoutRows() {
    vstDuebel->BeginUpdate();
    for (PVirtualNode node = vstDuebel->GetFirst(); node != nullptr; node = vstDuebel->GetNext(node)) {
        TAnchorNodeData* data = vstDuebel->GetNodeData<TAnchorNodeData>(node);
        if (data == nullptr) continue;
        const TLayoutCheckResult check = CheckAnchorLayout(*FParameters, *FExNav, data->Record);
        data->Passed = check.Passed;
        data->LayoutMessage = check.Message;
    }
    vstDuebel->EndUpdate();
}

void TformQuelvoDuebelMain::ShowRowResult(TUniversalObject* row) {
    if (row == nullptr) return;
    const int tab = pageControlMain->indexOf(tsShortResult);
    if (row->HasResult()) {
        pageControlMain->setTabVisible(tab, true);
        pageControlMain->setCurrentWidget(tsShortResult);
        FTreeHandler->FillShortResult(vstShortResult);
    } else {
        pageControlMain->setTabVisible(tab, false);
    }
}
