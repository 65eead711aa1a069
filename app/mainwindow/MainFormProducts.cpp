// The anchor list's popup menu: the selected anchor's product documents, pictures and CAD
// drawings opened with the desktop's programs (a drawing without one is offered for copying),
// the optimal width of the focused column, and the custom-anchor command that follows the
// installed custom-anchor catalogue.

#include "app/mainwindow/MainForm.h"

#include "app/core/ProductFiles.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "platform/widgets/VirtualTrees.h"
#include "platform/win/SpecialFolders.h"
#include "platform/win/WideText.h"
#include "project/Datenformat.h"
#include "project/DatenformatEinstellungen.h"
#include "project/Extini_nav.h"
#include "project/GetResources.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"
#include "project/ui/MyTntDialogs.h"

#include <QAction>
#include <QDesktopServices>
#include <QMenu>
#include <QUrl>
#include <QVariantAnimation>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <system_error>

namespace {

constexpr int32_t HintOpenDocument = TextId::OpenDocumentWithAssociatedProgram;
constexpr int32_t TextFileNotSaved = TextId::FileCouldNotBeSaved;
// Name of the dynamic property in which each product item keeps its file name as listed; ItemFile
// reads the name back from it, because the item's visible text has its ampersands doubled.
constexpr const char* kFileNameProperty = "productFile";

// Gives an empty string while no LanguageLoader is set, so hints and messages then come out blank.
QString LanguageText(int32_t id) {
    return LanguageLoader ? QString::fromStdU16String(LanguageLoader->GetText(id)) : QString();
}

QString QtPath(const std::filesystem::path& path) {
    return QString::fromStdU16String(Win::WideFromPath(path));
}

// The listed file of the menu item: its path when it lies in its product folder; a refused name
// is told to the user, a missing file does nothing.
std::optional<std::filesystem::path> ItemFile(QAction* item, TProductFileKind kind) {
    if (item == nullptr) return std::nullopt;
    const std::u16string name = item->property(kFileNameProperty).toString().toStdU16String();
    const TProductFile file = ResolveProductFile(Win::CommonFilesFolder(), kind, name);
    if (file.Status == TProductFileStatus::Refused)
        LocalizedMessageDlg(QString::fromStdU16String(RefusedProductFileMessage(
                                [](int32_t id) { return LanguageText(id).toStdU16String(); }, name)),
                            mtError, {mbOK}, 0);
    // A refused name has already been reported above; it and every status other than Found end
    // here without a path, and the callers then return.
    if (file.Status != TProductFileStatus::Found) return std::nullopt;
    return file.Path;
}

// Shared by the DXF and DWG commands: the kind picks the MIME type that is asked about and the
// save dialog's filter.
void OpenDrawing(QWidget* owner, const TMainFormServices& services, QAction* item, TProductFileKind kind) {
    const std::optional<std::filesystem::path> file = ItemFile(item, kind);
    if (!file) return;
    const QString path = QtPath(*file);
    // Both the check for a program and the opening go through the passed services, not straight to
    // the desktop.
    if (services.DesktopKnowsProgram(path, QString::fromStdString(DrawingMimeType(kind)))) {
        services.OpenWithDesktop(path);
        return;
    }
    // No program for it: the user may keep a copy, starting in the documents folder.
    TTntSaveDialog dialog(owner);
    dialog.Filter = QString::fromStdU16String(DrawingCopyFilter(kind));
    const std::filesystem::path documents = Win::DocumentsFolder();
    dialog.SetInitialDir(QtPath(documents));
    // The suggested name is the product file's own name in the documents folder, e.g. a listed
    // Dummy.dxf is offered as Dummy.dxf there.
    dialog.SetFileName(QtPath(documents / file->filename()));
    if (!dialog.Execute()) return;
    const QString target = dialog.FileName();
    // An accepted dialog with an empty name counts as a cancel.
    if (target.isEmpty()) return;
    // An existing file is never replaced; the copy then silently does not happen.
    if (CopyProductFile(*file, Win::PathFromWide(target.toStdU16String())) == TProductCopyResult::Failed)
        LocalizedMessageDlg(LanguageText(TextFileNotSaved), mtError, {mbOK}, 0);
}

} // namespace

// The file path is not looked at: only the MIME type and the default-application lists in the
// folders that the environment names decide, and an empty application name means there is no
// program.
bool TMainFormServices::DesktopHasProgramFor(const QString&, const QString& mimeType) {
    const TMimeAppsFolders folders =
        MimeAppsFoldersFromEnvironment([](const char* name) { return std::getenv(name); });
    return !DefaultApplicationFor(mimeType.toStdString(), folders).empty();
}

bool TMainFormServices::OpenFileWithDesktop(const QString& file) {
    // False when the desktop could not open the file's URL.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

// Runs each time either popup is about to show, so the file lists follow the anchor selected at
// that moment and the project's region; with no parameters the anchor is null and the region 0.
void TformQuelvoDuebelMain::popupDuebelTreePopup() {
    const TUniversalObject* rec = FParameters ? FParameters->SelectedAnchor : nullptr;
    const int32_t region = FParameters ? FParameters->ProjectData->GetRegion() : 0;
    for (const TProductFileMenu& m : ProductFileMenus(rec, region)) {
        // Menus are found by object name, and a listed menu this window lacks is skipped;
        // ConnectProductCommands names the DXF and DWG submenus for this lookup.
        auto* menu = findChild<QMenu*>(QString::fromUtf8(m.ObjectName));
        if (menu == nullptr) continue;
        // Clearing drops the items from the previous showing, which the menu owns, together with
        // their connections.
        menu->clear();
        menu->setIcon(FIcons.Icon(m.ImageIndex));
        menu->setToolTipsVisible(true);
        for (const std::u16string& name : m.Files) {
            const QString caption = QString::fromStdU16String(name);
            // A single '&' would be read as a mnemonic marker and vanish; doubled, "A&B.pdf" shows
            // as written.
            QAction* item = menu->addAction(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
            // OpenProductFile reads the kind back from this data as an int and casts it.
            item->setData(static_cast<int32_t>(m.Kind));
            item->setProperty(kFileNameProperty, caption);
            item->setToolTip(LanguageText(HintOpenDocument));
            item->setStatusTip(item->toolTip());
            item->setIcon(FIcons.Icon(m.ImageIndex));
            const TProductFileKind kind = m.Kind;
            // The item is captured by pointer; it stays valid while the menu holds it, until the
            // next clear.
            connect(item, &QAction::triggered, this, [this, item, kind] {
                Guarded([&] {
                    if (kind == TProductFileKind::Dxf)
                        OpenDxfFile(item);
                    else if (kind == TProductFileKind::Dwg)
                        OpenDwgFile(item);
                    else
                        OpenProductFile(item);
                });
            });
        }
        // Only menus marked this way are greyed out when they list no files; the others stay
        // enabled even when empty.
        if (m.EnabledOnlyWithItems) menu->setEnabled(!m.Files.empty());
    }
}

void TformQuelvoDuebelMain::OpenProductFile(QAction* item) {
    if (item == nullptr) return;
    const auto kind = static_cast<TProductFileKind>(item->data().toInt());
    // Only documents and pictures open here; any other stored kind does nothing.
    if (kind != TProductFileKind::Document && kind != TProductFileKind::Picture) return;
    if (const std::optional<std::filesystem::path> file = ItemFile(item, kind))
        FServices.OpenWithDesktop(QtPath(*file));
}

void TformQuelvoDuebelMain::OpenDwgFile(QAction* item) {
    OpenDrawing(this, FServices, item, TProductFileKind::Dwg);
}

void TformQuelvoDuebelMain::OpenDxfFile(QAction* item) {
    OpenDrawing(this, FServices, item, TProductFileKind::Dxf);
}

void TformQuelvoDuebelMain::actOptimizeColumnWidthExecute() {
    TVirtualStringTree* tree = vstDuebel;
    // A missing focus column (a negative index) or an index past the last column leaves the width
    // alone.
    const int column = tree->FocusedColumn();
    if (column < 0 || column >= tree->ColumnCount()) return;
    const int width = tree->ColumnContentWidth(column);
    if (width <= 0) return;
    // Animated: the column grows or shrinks to its width in a few steps.
    auto* animation = new QVariantAnimation(tree);
    animation->setObjectName(QStringLiteral("columnWidthAnimation"));
    animation->setStartValue(tree->ColumnWidth(column));
    animation->setEndValue(width);
    animation->setDuration(150);
    connect(animation, &QVariantAnimation::valueChanged, tree,
            [tree, column](const QVariant& value) { tree->SetColumnWidth(column, value.toInt()); });
    // The end handler sets the exact target width once more, so the column finishes at it.
    connect(animation, &QVariantAnimation::finished, tree,
            [tree, column, width] { tree->SetColumnWidth(column, width); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// The command, its separator and its tick follow whether the catalogue file exists under the
// common files folder; with the error code, a failed check counts as not installed instead of
// throwing.
void TformQuelvoDuebelMain::ApplyCustomAnchors() {
    const std::filesystem::path common = Win::CommonFilesFolder();
    std::error_code ec;
    const bool installed =
        !common.empty() && std::filesystem::is_regular_file(
                               common / "Quelvo Shared" / "data" / TExNav::CustomAnchorFileName, ec);
    actShowCustomDuebel->setEnabled(installed);
    actShowCustomDuebel->setVisible(installed);
    menuSeparatorCustom->setVisible(installed);
    // Without the catalogue the stored setting is not read and the tree is not told to show or
    // hide custom anchors.
    if (!installed) return;
    const bool show = FParameters->Settings->GetShowCustomAnchors();
    actShowCustomDuebel->setChecked(show);
    FTreeHandler->ShowCustomAnchors(vstDuebel, show);
}

void TformQuelvoDuebelMain::ConnectProductCommands() {
    // The DXF and DWG submenus lie in the CAD library submenu of the popup menu.
    if (auto* library = findChild<QMenu*>(QStringLiteral("menuItemZeichnungen"))) {
        menuItemDXF = library->addMenu(QStringLiteral("DXF"));
        menuItemDXF->setObjectName(QStringLiteral("menuItemDXF"));
        menuItemDWG = library->addMenu(QStringLiteral("DWG"));
        menuItemDWG->setObjectName(QStringLiteral("menuItemDWG"));
    }
    for (QMenu* popup : {popupDuebel, popupDuebelKategorien})
        connect(popup, &QMenu::aboutToShow, this, [this] { Guarded([this] { popupDuebelTreePopup(); }); });
    vstDuebel->setContextMenuPolicy(Qt::CustomContextMenu);
    // The request's position is in viewport coordinates; mapping it from the viewport puts the
    // popup at the cursor.
    connect(vstDuebel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { popupDuebel->popup(vstDuebel->viewport()->mapToGlobal(pos)); });
    OnTriggered(actOptimizeColumnWidth, &TformQuelvoDuebelMain::actOptimizeColumnWidthExecute);
}
