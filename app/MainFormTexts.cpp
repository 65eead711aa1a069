// The main window's language: the language commands, the switch and the window texts.

#include "app/MainForm.h"

#include "app/InfoFenster.h"
#include "project/GetResources.h"
#include "project/ProjectDocument.h"

#include "app/QuelvoTreeHandler.h"
#include "platform/widgets/VirtualTrees.h"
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
    // Object name looked up with findChild; a row whose control does not exist is skipped.
    const char* Control;
    // Text id of the caption; 0 means FixedCaption is used, and with FixedCaption null as well a
    // control outside the tab pages keeps its caption.
    int Caption;
    const char* FixedCaption;
    // Hint text id, SameAsCaption to reuse the caption, 0 for no hint.
    int Hint;
};

constexpr int SameAsCaption = -1;

// Each row is applied on its own, so their order does not matter; rows with caption 0 and no fixed
// caption, such as the zoom actions, only receive a hint.
const TWindowText kWindowTexts[] = {
    {"cbBemessungswerte", 30025, nullptr, 0},
    {"cbForceSymDuebelanordnung", 200033, nullptr, 200034},
    {"cbPerspektivischeDarstellung", 0, "perspektivische Darstellung", 0},
    {"cbLastenAnzeigen", 200042, nullptr, 0},
    {"cbMaszeAnzeigen", 200043, nullptr, 0},
    {"actNewProject", 150007, nullptr, SameAsCaption},
    {"actOpenProject", 160001, nullptr, SameAsCaption},
    {"actSaveProject", 200001, nullptr, SameAsCaption},
    {"actSaveProjectAs", 200002, nullptr, SameAsCaption},
    {"actCloseProject", 200003, nullptr, SameAsCaption},
    {"actPrintPreview", 50029, nullptr, SameAsCaption},
    {"actCalcProject", 30029, nullptr, SameAsCaption},
    {"actExitProgram", 30013, nullptr, SameAsCaption},
    {"actGoToWebsite", 80008, nullptr, SameAsCaption},
    {"actShowCustomDuebel", 60002, nullptr, 90012},
    {"actSelectAll", 20019, nullptr, 90016},
    {"actSelectNone", 120003, nullptr, 90017},
    {"actViewInfoFenster", 100006, nullptr, 0},
    {"actOptimizeColumnWidth", 160005, nullptr, SameAsCaption},
    {"actInternetUpdate", 100011, nullptr, SameAsCaption},
    {"actShowVerzinkteDuebel", 270001, nullptr, 90011},
    {"actShowEdelstahlDuebel", 20001, nullptr, 90010},
    {"actShowHCRDuebel", 0, "HCR", 90053},
    {"actShowAlleDuebelKategorien", 20018, nullptr, 0},
    {"actShowSpreizduebel", 200016, nullptr, 0},
    {"actShowVerbundduebel", 230010, nullptr, 0},
    {"actShowHinterschnittduebel", 90013, nullptr, 0},
    {"actShowSonstigeDuebel", 200009, nullptr, 0},
    {"tbShowDuebelKategorien", 210002, nullptr, 90008},
    {"actZoomAlles", 0, nullptr, 80001},
    {"actZoomIn", 0, nullptr, 230012},
    {"actZoomOut", 0, nullptr, 230013},
    {"actZoomPan", 0, nullptr, 230014},
    {"actZoomOriginal", 0, nullptr, 170014},
    {"actZoomAnkerplatte", 0, nullptr, 20040},
    {"actZoomFenster", 0, nullptr, 30030},
    {"actZoomRotate", 0, nullptr, 190029},
    {"cbDuebelDurchmesser", 0, nullptr, 90009},
    {"tbSprachauswahl", 0, nullptr, 90018},
    {"tsProjectInfo", 170021, nullptr, 0},
    {"tsTableInput", 150014, nullptr, 0},
    {"tsGraphicInput", 80009, nullptr, 0},
    {"tsShortResult", 120025, nullptr, 0},
    {"tsResultOverview", 60011, nullptr, 0},
    {"menuItemProject", 170021, nullptr, 0},
    {"menuItemView", 20032, nullptr, 0},
    {"menuItemSprache", 200015, nullptr, 0},
    {"menuItemInfo", 100003, nullptr, 0},
    {"menuItemLastOpenFiles", 130007, nullptr, 0},
    {"gbBauvorhaben", 30009, nullptr, 0},
    {"lblBauvorhabenBezeichnung", 30040, nullptr, 0},
    {"lblBauvorhabenAuftragsnummer", 20042, nullptr, 0},
    {"lblBauvorhabenAdresse", 20013, nullptr, 0},
    {"lblBauvorhabenBauabschnitt", 30005, nullptr, 0},
    {"gbBauherr", 30006, nullptr, 0},
    {"lblBauherrName", 150004, nullptr, 0},
    {"gbAuftraggeber", 170011, nullptr, 0},
    {"lblAuftraggeberFirma", 70006, nullptr, 0},
    {"lblAuftraggeberAdresse", 20013, nullptr, 0},
    {"lblAuftraggeberTelefon", 210001, nullptr, 0},
    {"lblAuftraggeberTelefax", 70002, nullptr, 0},
    {"lblAuftraggeberEmail", 60008, nullptr, 0},
    {"gbAufsteller", 20041, nullptr, 0},
    {"lblAufstellerFirma", 70006, nullptr, 0},
    {"lblAufstellerAdresse", 20013, nullptr, 0},
    {"lblAufstellerBearbeiter", 30010, nullptr, 0},
    {"lblAufstellerTelefon", 210001, nullptr, 0},
    {"lblAufstellerTelefax", 70002, nullptr, 0},
    {"lblAufstellerEmail", 60008, nullptr, 0},
    {"lblAufstellerDatum", 50010, nullptr, 0},
    {"lblErrorDickeAP", 60044, nullptr, 0},
    {"gbBemerkungen", 30015, nullptr, 0},
    {"menuItemDuebelDokumente", 50024, nullptr, 0},
    {"menuItemDuebelBilder", 30042, nullptr, 0},
    {"menuItemZeichnungen", 40013, nullptr, 0},
    {"TntActionAPRechteck", 20063, nullptr, 0},
    {"TntActionAPKreis", 20064, nullptr, 0},
    {"TntActionAPEllipse", 20065, nullptr, 0},
    {"TntActionAPRhombus", 20066, nullptr, 0},
    {"TntActionAPAchteck", 20067, nullptr, 0},
    {"TntActionAPSechseckHoch", 20068, nullptr, 0},
    {"TntActionAPSechseckBreit", 20069, nullptr, 0},
};

// The language commands: tag, caption text id, image index.
struct TLanguageRow {
    // Language number, matched against the data() of each language action.
    int Tag;
    int Caption;
    // Index into FIcons for the language button's icon; it is checked against the icon count
    // before use.
    int Image;
};
// Eight rows, one for each language action that LanguageCommand searches.
const TLanguageRow kLanguageRows[] = {
    {2, 50016, 26},  {3, 60010, 27},  {4, 190030, 29}, {5, 70005, 28},
    {6, 200006, 25}, {7, 170025, 43}, {8, 70010, 44},  {9, 130008, 42},
};

// Picks the setter by the control's Qt type; a control of none of these types is left as it is.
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

// An action shows the hint both as tooltip and as status-bar tip, any other widget only as
// tooltip; an object that is no widget gets nothing.
void SetHint(QObject* control, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(control)) {
        action->setToolTip(text);
        action->setStatusTip(text);
    } else if (auto* widget = qobject_cast<QWidget*>(control))
        widget->setToolTip(text);
}

// Writes the captions column by column up to the shorter of the caption list and the tree's column
// count; a column without an entry in hints gets an empty hint, which clears an earlier one.
void SetHeader(TVirtualStringTree* tree, const QStringList& captions, const QMap<int, QString>& hints = {}) {
    for (int column = 0; column < captions.size() && column < tree->ColumnCount(); ++column) {
        tree->SetColumnText(column, captions[column]);
        tree->SetColumnHint(column, hints.value(column));
    }
}

} // namespace

// Returns the language action whose data holds the number, or nullptr when none does; every tag in
// kLanguageRows has to match one, because ApplyWindowTexts uses the result without a check.
QAction* TformQuelvoDuebelMain::LanguageCommand(int languageNumber) const {
    for (QAction* command :
         {actSpracheDeutsch, actSpracheEnglisch, actSpracheRussisch, actSpracheFinnisch, actSpracheSchwedisch,
          actSprachePolnisch, actSpracheFranzoesisch, actSpracheLitauisch})
        if (command->data().toInt() == languageNumber) return command;
    return nullptr;
}

// Shared slot of all language actions: the action's data is the language number, and choosing the
// current language does nothing.
void TformQuelvoDuebelMain::actSpracheDeutschExecute(QAction* sender) {
    const int number = sender->data().toInt();
    if (number != FParameters->Settings->GetLanguage()) SwitchLanguage(number);
}

// Returns false and changes nothing when the loader cannot select the language; otherwise it
// stores the language, sets its icon, renews the window texts and, with a project open, rebuilds
// the trees.
bool TformQuelvoDuebelMain::SwitchLanguage(int languageNumber) {
    if (!LanguageLoader->SelectLanguage(languageNumber)) return false;
    FParameters->Settings->SetLanguage(languageNumber);
    // The icon changes only when a row matches the number and its image index lies within FIcons;
    // otherwise the old icon stays.
    for (const TLanguageRow& row : kLanguageRows)
        if (row.Tag == languageNumber && row.Image < FIcons.Count())
            tbSprachauswahl->setIcon(FIcons.Icon(row.Image));
    // Runs after the loader has switched, so Text() already returns the new language.
    ApplyWindowTexts();
    // Without a project there are no trees or results to rebuild; the switch still counts as done.
    if (FNoProject) return true;
    // With a project open: the trees are rebuilt in the new language and the project is
    // refreshed.
    // ---- rebuilding the anchor list and the input trees comes with the trees ----
    TreeHandler()->FillAnchorList(vstDuebel);
    TreeHandler()->FillGeometryTree(vstDataGeometrie);
    TreeHandler()->FillLoadTree(vstDataBelastung);
    CheckAnchorLayoutRows();
    ShowInfo(QString());
    // Whether the results overview page is showing decides whether the calculation is run again,
    // so that its rows are rebuilt in the new language.
    const bool overviewActive = pageControlMain->currentWidget() == tsResultOverview;
    FParameters->SetModified(true);
    if (overviewActive) actCalcProject->trigger();
    // ---- the refresh after a change comes with the calculation ----
    RefreshAfterChange();
    return true;
}

// Sets every translatable text: the column headers of the anchor list and of the results overview,
// each row of kWindowTexts, the About command and the captions of the language commands.
void TformQuelvoDuebelMain::ApplyWindowTexts() {
    // Anchor list headers: column 2 has the fixed caption Ø and is the only column given a hint.
    SetHeader(vstDuebel, {Text(30040), Text(210002), QStringLiteral(u"Ø"), Text(140001)}, {{2, Text(50051)}});
    // No hints are passed, so SetHeader clears any hints on these seven columns; the last caption
    // gets " ?" appended.
    SetHeader(vstResultOverview, {Text(50031), Text(210002), Text(50038), Text(130006), Text(140001),
                                  Text(20049), Text(50032) + QStringLiteral(" ?")});
    for (const TWindowText& row : kWindowTexts) {
        // The search covers all descendants of the window by object name and uses the one match it
        // returns.
        QObject* control = findChild<QObject*>(QString::fromUtf8(row.Control));
        if (control == nullptr) continue;
        QString caption;
        if (row.Caption != 0)
            caption = Text(row.Caption);
        else if (row.FixedCaption != nullptr)
            caption = QString::fromUtf8(row.FixedCaption);
        // A page of pageControlMain gets the caption as its tab text, even an empty one, because
        // the page widget shows no title of its own.
        if (auto* page = qobject_cast<QWidget*>(control);
            page && page->parentWidget() && pageControlMain->indexOf(page) >= 0)
            pageControlMain->setTabText(pageControlMain->indexOf(page), caption);
        else if (row.Caption != 0 || row.FixedCaption != nullptr)
            SetCaption(control, caption);
        // With SameAsCaption the hint is the caption just computed, which is empty when the row
        // gives none.
        if (row.Hint == SameAsCaption)
            SetHint(control, caption);
        else if (row.Hint != 0)
            SetHint(control, Text(row.Hint));
    }
    // The About command is set outside the table because its caption adds an ellipsis; its tooltip
    // copies the finished text.
    actShowAboutDialog->setText(Text(220002) + QStringLiteral("..."));
    actShowAboutDialog->setToolTip(actShowAboutDialog->text());
    for (const TLanguageRow& row : kLanguageRows) LanguageCommand(row.Tag)->setText(Text(row.Caption));
    // ---- the profile designation and the diameter combo box follow with their parts ----
}
