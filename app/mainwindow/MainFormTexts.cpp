// The main window's language: the language commands, the switch and the window texts.

#include "app/mainwindow/MainForm.h"

#include "app/core/ApplyProjectSteps.h"
#include "app/core/LanguageChoice.h"
#include "app/widgets/InfoFenster.h"
#include "app/widgets/ToolkitLanguage.h"
#include "drawing/Grafikanzeige.h"
#include "project/GetResources.h"
#include "project/ProjectDocument.h"

#include "app/mainwindow/QuelvoTreeHandler.h"
#include "platform/widgets/VirtualTrees.h"
#include "project/TextIds.h"
#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>

namespace {

// One row of the window texts: the control, its caption (a text id, or a fixed text when the
// id is 0) and its hint (a text id; -1 for the caption's text; 0 for none).
struct TWindowText {
    // The object name ApplyWindowTexts looks up among the window's children; a row whose name
    // finds no object is skipped.
    const char* Control;
    int Caption;
    // Read only when Caption is 0; when both are empty (the zoom buttons, the language button, the
    // diameter box) the control's caption is left as it is and only its hint is set.
    const char* FixedCaption;
    int Hint;
};

// A Hint of this value makes ApplyWindowTexts use the caption just computed, translated or fixed,
// as the hint too.
constexpr int SameAsCaption = -1;

// Walked in order by ApplyWindowTexts. One text id may serve several rows (Address, Company), and
// each control gets its own copy; the rows for the main tab control's pages set the tab's label
// instead of a caption.
const TWindowText kWindowTexts[] = {
    {"cbBemessungswerte", TextId::DesignValues, nullptr, 0},
    {"cbForceSymDuebelanordnung", TextId::SymmetricalAnchorArrangement, nullptr,
     TextId::SymmetricalAnchorArrangementSymmetricalAnchor},
    {"cbPerspektivischeDarstellung", 0, "perspektivische Darstellung", 0},
    {"cbLastenAnzeigen", TextId::ShowLoads, nullptr, 0},
    {"cbMaszeAnzeigen", TextId::ShowDimensions, nullptr, 0},
    {"actNewProject", TextId::NewProject, nullptr, SameAsCaption},
    {"actOpenProject", TextId::Open, nullptr, SameAsCaption},
    {"actSaveProject", TextId::Save, nullptr, SameAsCaption},
    {"actSaveProjectAs", TextId::SaveAs, nullptr, SameAsCaption},
    {"actCloseProject", TextId::Close, nullptr, SameAsCaption},
    {"actPrintPreview", TextId::PrintPreview, nullptr, SameAsCaption},
    {"actCalcProject", TextId::Calculation, nullptr, SameAsCaption},
    {"actExitProgram", TextId::Exit, nullptr, SameAsCaption},
    {"actGoToWebsite", TextId::QuelvoHomepage, nullptr, SameAsCaption},
    {"actShowCustomDuebel", TextId::ShowUserDefinedAnchors, nullptr, TextId::HintShowUserDefinedAnchors},
    {"actSelectAll", TextId::SelectAll, nullptr, TextId::SelectAllAnchors},
    {"actSelectNone", TextId::SelectNone, nullptr, TextId::SelectNoAnchors},
    {"actViewInfoFenster", TextId::InfoWindow, nullptr, 0},
    {"actOptimizeColumnWidth", TextId::OptimalColumnWidth, nullptr, SameAsCaption},
    {"actInternetUpdate", TextId::InternetUpdate, nullptr, SameAsCaption},
    {"actShowVerzinkteDuebel", TextId::Zinc, nullptr, TextId::ShowHideGalvanizedAnchors},
    {"actShowEdelstahlDuebel", TextId::A4, nullptr, TextId::ShowHideStainlessSteelAnchors},
    {"actShowHCRDuebel", 0, "HCR", TextId::ShowHideHCRAnchors},
    {"actShowAlleDuebelKategorien", TextId::All, nullptr, 0},
    {"actShowSpreizduebel", TextId::ExpansionAnchors, nullptr, 0},
    {"actShowVerbundduebel", TextId::ChemicalAnchors, nullptr, 0},
    {"actShowHinterschnittduebel", TextId::UndercutAnchors, nullptr, 0},
    {"actShowSonstigeDuebel", TextId::Other, nullptr, 0},
    {"tbShowDuebelKategorien", TextId::Type, nullptr, TextId::ShowHideSpecificAnchorCategories},
    {"actZoomAlles", 0, nullptr, TextId::WholeArea},
    {"actZoomIn", 0, nullptr, TextId::Increase},
    {"actZoomOut", 0, nullptr, TextId::Decrease},
    {"actZoomPan", 0, nullptr, TextId::Move},
    {"actZoomOriginal", 0, nullptr, TextId::RestorePosition},
    {"actZoomAnkerplatte", 0, nullptr, TextId::ZoomToAnchorPlate},
    {"actZoomFenster", 0, nullptr, TextId::Area},
    {"actZoomRotate", 0, nullptr, TextId::Rotate},
    {"cbDuebelDurchmesser", 0, nullptr, TextId::ShowHideSpecificAnchorDiameters},
    {"tbSprachauswahl", 0, nullptr, TextId::ChangeProgramLanguage},
    {"tsProjectInfo", TextId::Project, nullptr, 0},
    {"tsTableInput", TextId::NumericInput, nullptr, 0},
    {"tsGraphicInput", TextId::GraphicInput, nullptr, 0},
    {"tsShortResult", TextId::IndividualResult, nullptr, 0},
    {"tsResultOverview", TextId::ResultOverview, nullptr, 0},
    {"menuItemProject", TextId::Project, nullptr, 0},
    {"menuItemView", TextId::View, nullptr, 0},
    {"menuItemSprache", TextId::Language, nullptr, 0},
    {"menuItemInfo", TextId::Info, nullptr, 0},
    {"menuItemLastOpenFiles", TextId::LatestFiles, nullptr, 0},
    {"gbBauvorhaben", TextId::ConstructionProject, nullptr, 0},
    {"lblRecoveryNotKept", TextId::RecoveryNotKept, nullptr, TextId::RecoveryNotKeptHint},
    {"lblBauvorhabenBezeichnung", TextId::Designation, nullptr, 0},
    {"lblBauvorhabenAuftragsnummer", TextId::OrderNumber, nullptr, 0},
    {"lblBauvorhabenAdresse", TextId::Address, nullptr, 0},
    {"lblBauvorhabenBauabschnitt", TextId::ConstructionStage, nullptr, 0},
    {"gbBauherr", TextId::Constructor, nullptr, 0},
    {"lblBauherrName", TextId::Name, nullptr, 0},
    {"gbAuftraggeber", TextId::Engineer, nullptr, 0},
    {"lblAuftraggeberFirma", TextId::Company, nullptr, 0},
    {"lblAuftraggeberAdresse", TextId::Address, nullptr, 0},
    {"lblAuftraggeberTelefon", TextId::Telephone, nullptr, 0},
    {"lblAuftraggeberTelefax", TextId::Fax, nullptr, 0},
    {"lblAuftraggeberEmail", TextId::Email, nullptr, 0},
    {"gbAufsteller", TextId::Author, nullptr, 0},
    {"lblAufstellerFirma", TextId::Company, nullptr, 0},
    {"lblAufstellerAdresse", TextId::Address, nullptr, 0},
    {"lblAufstellerBearbeiter", TextId::Processor, nullptr, 0},
    {"lblAufstellerTelefon", TextId::Telephone, nullptr, 0},
    {"lblAufstellerTelefax", TextId::Fax, nullptr, 0},
    {"lblAufstellerEmail", TextId::Email, nullptr, 0},
    {"lblAufstellerDatum", TextId::Date, nullptr, 0},
    {"lblErrorDickeAP", TextId::TheThicknessOfTheAnchor, nullptr, 0},
    {"gbBemerkungen", TextId::Comments, nullptr, 0},
    {"menuItemDuebelDokumente", TextId::Documents, nullptr, 0},
    {"menuItemDuebelBilder", TextId::Images, nullptr, 0},
    {"menuItemZeichnungen", TextId::CADLibrary, nullptr, 0},
    {"TntActionAPRechteck", TextId::Rectangle, nullptr, 0},
    {"TntActionAPKreis", TextId::Circle, nullptr, 0},
    {"TntActionAPEllipse", TextId::Ellipse, nullptr, 0},
    {"TntActionAPRhombus", TextId::Rhombus, nullptr, 0},
    {"TntActionAPAchteck", TextId::Octagon, nullptr, 0},
    {"TntActionAPSechseckHoch", TextId::HexagonUpright, nullptr, 0},
    {"TntActionAPSechseckBreit", TextId::HexagonWide, nullptr, 0},
};

// The language commands: tag, caption text id, image index.
struct TLanguageRow {
    // The number held in a language command's data: LanguageCommand matches it, and SwitchLanguage
    // compares it with the chosen number.
    int Tag;
    int Caption;
    // An index into FIcons; SwitchLanguage sets it on the language tool button only when it is
    // below FIcons.Count().
    int Image;
};
// Each tag must match the data of one of the eight commands LanguageCommand scans, because
// ApplyWindowTexts calls setText directly on the command it gets back.
const TLanguageRow kLanguageRows[] = {
    {2, TextId::German, 26},  {3, TextId::English, 27}, {4, TextId::Russian, 29}, {5, TextId::Finnish, 28},
    {6, TextId::Swedish, 25}, {7, TextId::Polish, 43},  {8, TextId::French, 44},  {9, TextId::Lithuanian, 42},
};

// Sets the visible caption according to the control's kind, trying QAction, QMenu, QGroupBox,
// QAbstractButton and QLabel in turn; an object of any other kind keeps its caption.
void SetCaption(QObject* control, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(control))
        action->setText(text);
    else if (auto* menu = qobject_cast<QMenu*>(control))
        menu->setTitle(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(control))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
}

// An action gets the text as its tooltip and as its status-bar tip, any other widget as its
// tooltip only, and an object that is neither is left unchanged.
void SetHint(QObject* control, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(control)) {
        action->setToolTip(text);
        action->setStatusTip(text);
    } else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setToolTip(text);
}

// Writes column by column up to the shorter of the caption list and the tree's column count, so
// extra captions are dropped. A column with no entry in hints gets the empty QString of
// QMap::value, which clears an earlier hint.
void SetHeader(TVirtualStringTree* tree, const QStringList& captions, const QMap<int, QString>& hints = {}) {
    for (int column = 0; column < captions.size() && column < tree->ColumnCount(); ++column) {
        tree->SetColumnText(column, captions[column]);
        tree->SetColumnHint(column, hints.value(column));
    }
}

} // namespace

// Scans the eight language actions in a fixed order and returns the first whose data equals the
// number.
QAction* TformQuelvoDuebelMain::LanguageCommand(int languageNumber) const {
    for (QAction* command :
         {actSpracheDeutsch, actSpracheEnglisch, actSpracheRussisch, actSpracheFinnisch, actSpracheSchwedisch,
          actSprachePolnisch, actSpracheFranzoesisch, actSpracheLitauisch})
        if (command->data().toInt() == languageNumber) return command;
    return nullptr;
}

// The handler of all language commands: the language number comes from the sender's data. Choosing
// the language already set does nothing.
void TformQuelvoDuebelMain::actSpracheDeutschExecute(QAction* sender) {
    const int number = sender->data().toInt();
    if (number == FParameters->Settings->GetLanguage()) return;
    // The switch rebuilds the input trees: a typed entry is stored first, a refused one holds it.
    if (!CommitEditsForCommand()) return;
    // SwitchLanguage returns false only when the loader refuses the language, before any setting
    // or window text has changed.
    if (SwitchLanguage(number)) return;
    // The language stays as it was; the engineer is told why the choice did nothing.
    if (FServices.ExceptionMessage)
        FServices.ExceptionMessage(QString::fromStdU16String(kLanguageNotLoadedMessage) +
                                   QString::fromStdString(LanguageLoader->LoadError()));
}

// Selects the language in the loader, stores it in the settings, puts its icon on the language
// button and applies every window text. With a project open it also rebuilds the trees and
// refreshes the project; it returns false only when the loader cannot select the language.
bool TformQuelvoDuebelMain::SwitchLanguage(int languageNumber) {
    if (!LanguageLoader->SelectLanguage(languageNumber)) return false;
    FParameters->Settings->SetLanguage(languageNumber);
    for (const TLanguageRow& row : kLanguageRows)
        if (row.Tag == languageNumber && row.Image < FIcons.Count())
            tbSprachauswahl->setIcon(FIcons.Icon(row.Image));
    ApplyWindowTexts();
    // Without a project there are no trees to rebuild and nothing to refresh.
    if (FNoProject) return true;
    // The change handler runs as after a change, but a language changes no project value: the
    // modified flag is left as it was.
    const bool modified = FParameters->Modified();
    // With a project open: the trees are rebuilt in the new language and the project is
    // refreshed; the selected anchor keeps its row.
    TreeHandler()->FillAnchorList(vstDuebel);
    // FillAnchorList clears the list, so the selected anchor's row is found again by its record.
    TreeHandler()->SelectAnchor(vstDuebel, FParameters->SelectedAnchor);
    TreeHandler()->FillGeometryTree(vstDataGeometrie);
    TreeHandler()->FillLoadTree(vstDataBelastung);
    FitInputTreeLabels();
    CheckAnchorLayoutRows();
    // An empty text replaces the info shown in the old language.
    ShowInfo(QString());
    // The graphic page's info text, or the instructions of its pan or rotate mode, in the new
    // language.
    if (actZoomPan->isChecked())
        ShowZoomModeInfo(true, TextId::HoldTheLeftMouseButton);
    else if (actZoomRotate->isChecked())
        ShowZoomModeInfo(true, TextId::ToRotateMoveTheMouse);
    else
        ShowZoomModeInfo(false, 0);
    // Read before the refresh, so the calculation below runs only when the results overview is the
    // page shown.
    const bool overviewActive = pageControlMain->currentWidget() == tsResultOverview;
    // Set before the calculation command and RefreshAfterChange, which then run as they do after
    // an edit; the flag is put back below when the project was unmodified.
    FParameters->SetModified(true);
    // The open results overview is filled again by triggering the calculation command.
    if (overviewActive) actCalcProject->trigger();
    RefreshAfterChange();
    if (!modified) {
        FParameters->SetModified(false); // nothing to keep, no changes' mark
    }
    return true;
}

// Sets every text of the window from the loaded language: the toolkit's texts, both tree headers,
// each row of kWindowTexts, the about and language commands and the graphic's buttons, and, with a
// project open, the texts that live in the project.
void TformQuelvoDuebelMain::ApplyWindowTexts() {
    // The toolkit speaks the language whose library is loaded (the one the settings name, or the
    // one kept when that did not load).
    FToolkitLanguage->Apply(LanguageLoader->LanguageCode() + 1);
    // The anchor list's third column has a fixed diameter sign as its caption; its hint (column 2)
    // carries the translated word.
    SetHeader(vstDuebel,
              {Text(TextId::Designation), Text(TextId::Type), QStringLiteral(u"Ø"), Text(TextId::Material)},
              {{2, Text(TextId::Diameter)}});
    // No hints are passed, so every column hint of the overview header is cleared.
    SetHeader(vstResultOverview,
              {Text(TextId::Anchor), Text(TextId::Type), Text(TextId::AnchorMm),
               Text(TextId::OfDrilledHoleMm), Text(TextId::Material), Text(TextId::MaximumCapacity),
               Text(TextId::AnchorAcceptable) + QStringLiteral(" ?")});
    for (const TWindowText& row : kWindowTexts) {
        // Looked up by object name among all descendants of the window; the first match is used.
        QObject* control = findChild<QObject*>(QString::fromUtf8(row.Control));
        if (control == nullptr) continue;
        // Stays empty when the row has neither a text id nor a fixed caption.
        QString caption;
        if (row.Caption != 0)
            caption = Text(row.Caption);
        else if (row.FixedCaption != nullptr)
            caption = QString::fromUtf8(row.FixedCaption);
        // A page of pageControlMain gets the caption as its tab label through setTabText at its
        // index; any other control gets it through SetCaption, and only when the row gives a
        // caption.
        if (auto* page = qobject_cast<QWidget*>(control);
            page && page->parentWidget() && pageControlMain->indexOf(page) >= 0)
            pageControlMain->setTabText(pageControlMain->indexOf(page), caption);
        else if (row.Caption != 0 || row.FixedCaption != nullptr)
            SetCaption(control, caption);
        // Resolved after the caption, so that SameAsCaption takes the text just computed; a hint
        // of 0 keeps the control's existing hint.
        if (row.Hint == SameAsCaption)
            SetHint(control, caption);
        else if (row.Hint != 0)
            SetHint(control, Text(row.Hint));
    }
    // The about command's text ends in an ellipsis, and its tooltip repeats that text, ellipsis
    // included.
    actShowAboutDialog->setText(Text(TextId::About) + QStringLiteral("..."));
    actShowAboutDialog->setToolTip(actShowAboutDialog->text());
    for (const TLanguageRow& row : kLanguageRows) LanguageCommand(row.Tag)->setText(Text(row.Caption));
    // The graphic's own buttons are relabelled only while the graphic exists.
    if (FGrafik) FGrafik->ApplyButtonTexts();
    if (FNoProject) return;
    // Texts that live in the project and in the diameter combo box: the designation of a missing
    // connection profile and the combo box's first entry ("All").
    NameMissingProfile(*FParameters, Text(TextId::NoProfile).toStdU16String());
    FillDiameterCombo();
}
