// The main window's pages, view commands, colours, pictures and status bar.

#include "app/mainwindow/MainForm.h"

#include "app/core/ProjectDataFields.h"
#include "app/core/WindowPlacement.h"
#include "app/dialogs/AboutForm.h"
#include "app/dialogs/ColorDesignForm.h"
#include "app/widgets/ColorScheme.h"
#include "app/widgets/InfoFenster.h"
#include "cad/core/CADDocument.h"
#include "cad/core/CAD_View.h"
#include "drawing/Grafikanzeige.h"
#include "project/ColorParameters.h"
#include "project/Paths.h"
#include "project/ProjectDocument.h"
#include "project/ui/LinkHelpers.h"
#include "project/ui/MyTntDialogs.h"
#include "project/ui/PictureHelpers.h"
#include "report/PrintPreview.h"

#include "app/mainwindow/QuelvoTreeHandler.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/ValidateEdit.h"
#include "platform/widgets/VirtualTrees.h"
#include "platform/win/ScopeExit.h"
#include "project/ParamIds.h"
#include "project/TextIds.h"
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDesktopServices>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QWheelEvent>

namespace {

// Half of a value, truncated towards zero.
int Half(int value) {
    return value / 2;
}

QString CssColor(int32_t value) {
    return ColorFromValue(value).name();
}

} // namespace

void TformQuelvoDuebelMain::SetCommandAvailable(QAction* action, bool on) {
    action->setEnabled(on);
    action->setVisible(on);
}

void TformQuelvoDuebelMain::FocusStatusBar() {
    panelStatusBar->setFocus(Qt::OtherFocusReason);
}

TValidateEdit* TformQuelvoDuebelMain::RefusedEditor() const {
    for (TValidateEdit* edit : findChildren<TValidateEdit*>())
        if (edit->window() == this && edit->isVisible() && edit->Refused()) return edit;
    return nullptr;
}

bool TformQuelvoDuebelMain::CommitEditsForCommand() {
    if (TValidateEdit* refused = RefusedEditor()) {
        HoldRefusedEntry(refused);
        return false;
    }
    FocusStatusBar();
    return true;
}

void TformQuelvoDuebelMain::HoldRefusedEntry(TValidateEdit* refused) {
    refused->setFocus(Qt::OtherFocusReason);
    refused->ShowRefusal();
    ShowRefusalNote(refused);
}

namespace {

// Lives while an editor holds a refused entry: it goes when the entry is corrected or cancelled,
// when the editor is hidden (the quick editor is hidden, not freed) or freed.
class TRefusalWatch : public QObject {
public:
    explicit TRefusalWatch(TValidateEdit* editor) : QObject(editor) {
        editor->installEventFilter(this);
        connect(editor, &TValidateEdit::RefusalChanged, this, [this](bool stillRefused) {
            if (!stillRefused) deleteLater();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Hidden itself, not with its window.
        if (event->type() == QEvent::Hide && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->isHidden())
            deleteLater();
        return false;
    }
};

} // namespace

void TformQuelvoDuebelMain::ShowRefusalNote(TValidateEdit* refused) {
    // The note goes with the refusal: the entry corrected, cancelled or its editor gone.
    delete FRefusalWatch;
    const QString note = Text(TextId::InputInvalid);
    ShowStatusNote(note);
    auto* watch = new TRefusalWatch(refused);
    FRefusalWatch = watch;
    connect(watch, &QObject::destroyed, this, [this, note] {
        if (FStatusNote == note) ShowStatusNote(QString());
    });
}

bool TformQuelvoDuebelMain::TurnsPage(QObject* watched, QEvent* event) const {
    QTabBar* tabs = pageControlMain ? pageControlMain->tabBar() : nullptr;
    if (tabs == nullptr) return false;
    if (watched == tabs) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const int tab = tabs->tabAt(mouse->position().toPoint());
            return mouse->button() == Qt::LeftButton && tab >= 0 && tab != tabs->currentIndex();
        }
        case QEvent::Wheel:
            return true;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            return key == Qt::Key_Left || key == Qt::Key_Right;
        }
        default:
            return false;
        }
    }
    if (watched != pageControlMain || event->type() != QEvent::KeyPress) return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return (key->modifiers() & Qt::ControlModifier) &&
           (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab);
}

bool TformQuelvoDuebelMain::TakesFocusFromRefusedEntry(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool rest = FHeldClick && (type == QEvent::MouseButtonRelease || type == QEvent::MouseMove);
    const bool click = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
                       type == QEvent::ContextMenu;
    const bool key = type == QEvent::ShortcutOverride || type == QEvent::KeyPress;
    if ((!rest && !click && !key) || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this) return false;
    if (rest) {
        // The release and the moves of a held press go nowhere.
        if (type == QEvent::MouseButtonRelease) FHeldClick = false;
        return true;
    }
    if (key) {
        // Alt is held at its shortcut override, where the menu bar would take it; Tab and Backtab
        // at their press.
        const int pressed = static_cast<QKeyEvent*>(event)->key();
        const bool takes = type == QEvent::ShortcutOverride
                               ? pressed == Qt::Key_Alt
                               : pressed == Qt::Key_Tab || pressed == Qt::Key_Backtab;
        if (!takes) return false;
        auto* edit = qobject_cast<TValidateEdit*>(QApplication::focusWidget());
        if (edit == nullptr || edit->window() != this || !edit->isVisible() || !edit->Refused()) return false;
        event->accept(); // an override taken: the key goes to the editor, which ignores it
        HoldRefusedEntry(edit);
        return true;
    }
    if (type != QEvent::ContextMenu) FHeldClick = false; // a new click: only it may be held
    // The widget a click gives the focus to: the first of the clicked one and its parents that
    // takes it on a click.
    QWidget* target = widget;
    while (target != nullptr && !(target->isEnabled() && (target->focusPolicy() & Qt::ClickFocus))) {
        if (target->isWindow()) {
            target = nullptr;
            break;
        }
        target = target->parentWidget();
    }
    // The drawing takes the focus on a click by its own code, and acts on the click (another
    // value's editor, a dialog, a load's sign).
    QWidget* viewer = FGrafik ? FGrafik->Document->View->Viewer : nullptr;
    if (target == nullptr && viewer != nullptr && (widget == viewer || viewer->isAncestorOf(widget)))
        target = viewer;
    if (target == nullptr) return false;
    TValidateEdit* refused = RefusedEditor();
    if (refused == nullptr || target == refused || refused->isAncestorOf(target)) return false;
    if (LeavesRefusedEntryAlone(widget, refused)) {
        // The click goes on; the focus the press gave away comes back to the editor.
        if (!refused->hasFocus()) refused->setFocus(Qt::OtherFocusReason);
        return false;
    }
    if (type != QEvent::ContextMenu) FHeldClick = true;
    HoldRefusedEntry(refused);
    return true;
}

bool TformQuelvoDuebelMain::LeavesRefusedEntryAlone(QWidget* clicked, const TValidateEdit* refused) const {
    if (panelStatusBar && (clicked == panelStatusBar || panelStatusBar->isAncestorOf(clicked))) return true;
    // A scroll bar or header of the view that holds the editor: it scrolls the editor with its
    // rows, or sizes their columns.
    for (QWidget* w = clicked; w != nullptr && !w->isWindow(); w = w->parentWidget()) {
        if (qobject_cast<QScrollBar*>(w) == nullptr && qobject_cast<QHeaderView*>(w) == nullptr) continue;
        for (QWidget* p = w->parentWidget(); p != nullptr; p = p->parentWidget())
            if (auto* view = qobject_cast<QAbstractScrollArea*>(p)) return view->isAncestorOf(refused);
        return false;
    }
    return false;
}

void TformQuelvoDuebelMain::SetNoProjectState(bool noProject) {
    FNoProject = noProject;
    for (QAction* command : {actExitProgram, actNewProject, actOpenProject})
        SetCommandAvailable(command, true);
    for (QAction* command :
         {actSaveProject, actSaveProjectAs, actCloseProject, actCalcProject, actPrintPreview})
        SetCommandAvailable(command, !noProject);
    menuSeparatorExit->setVisible(!noProject);
    tbTrenner2->setVisible(!noProject);
    menuItemView->menuAction()->setVisible(!noProject);

    const QSignalBlocker blocker(pageControlMain);
    if (noProject) {
        scrollboxMainLeft->setVisible(false);
        for (int i = 0; i < pageControlMain->count(); ++i) pageControlMain->setTabVisible(i, false);
        pageControlMain->setCurrentWidget(tsIntro);
        SetStatusFile(QString());
        SetStatusAnchor(QString());
        SetStateIcon(0);
    } else {
        scrollboxMainLeft->setVisible(true);
        pageControlMain->setTabVisible(pageControlMain->indexOf(tsIntro), false);
        for (QWidget* page : {tsProjectInfo, tsTableInput, tsGraphicInput})
            pageControlMain->setTabVisible(pageControlMain->indexOf(page), true);
        for (QWidget* page : {tsShortResult, tsResultOverview})
            pageControlMain->setTabVisible(pageControlMain->indexOf(page), false);
        pageControlMain->setCurrentWidget(tsTableInput);
        pageControlMainChange();
    }
    // The tab bar itself shows only with a visible tab.
    pageControlMain->tabBar()->setVisible(!noProject);
    pageControlMainResize();
}

void TformQuelvoDuebelMain::pageControlMainChange() {
    FocusStatusBar();
    ShowInfo(QString());
    FZoomedToPlate = true;
    if (actZoomPan->isChecked()) actZoomPan->trigger();
    QWidget* page = pageControlMain->currentWidget();
    if (page == tsProjectInfo) {
        tsProjectInfo->update();
        ShowProjectDate();
        // ---- the drawing goes small ----
    } else if (page == tsTableInput) {
        tsTableInput->update();
        ReinitInputTrees();
        // ---- the input trees are re-initialised; the drawing goes small ----
    } else if (page == tsGraphicInput) {
        tsGraphicInput->update();
        if (InfoEnabled()) ShowInfo(Text(TextId::ZoomWithMouseWheelMove));
        cbBemessungswerte->setChecked(FParameters->Loads->GetDesignValuesEntered());
        cbForceSymDuebelanordnung->setChecked(FParameters->ProjectData->GetSymmetricLayout());
        cbLastenAnzeigen->setChecked(FParameters->ProjectData->GetShowLoads());
        cbMaszeAnzeigen->setChecked(FParameters->ProjectData->GetShowDimensions());
        // ---- the drawing goes into the main panel and becomes interactive ----
    } else if (page == tsShortResult) {
        // ---- the refresh after a change and the short result ----
        RefreshAfterChange();
        TreeHandler()->FillShortResult(vstShortResult);
    } else if (page == tsResultOverview) {
        // ---- the drawing goes small ----
    }
    DrawingPageChanged();
}

void TformQuelvoDuebelMain::pageControlMainResize() {
    const int width = pageControlMain->width();
    const int height = pageControlMain->height();
    panelIntro->move(Half(width) - Half(panelIntro->width()), Half(height) - Half(panelIntro->height()));
    const int range = scrollboxProjectInfo->horizontalScrollBar()->maximum();
    panelProjectInfoLeft->setFixedWidth(Half(std::max(range, width)));
    panelGeometrie->setFixedWidth(GeometryTreePanelWidth(
        width, tsTableInput->width(), vstDataGeometrie->minimumWidth(), vstDataBelastung->minimumWidth()));
}

void TformQuelvoDuebelMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Guarded([this] {
        pageControlMainResize();
        FitStatusFields();
    });
}

bool TformQuelvoDuebelMain::event(QEvent* event) {
    // A command's hint goes into the hint field; the main window would replace the whole
    // status line with it.
    if (event->type() == QEvent::StatusTip) {
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        if (lblStatusbarHint) lblStatusbarHint->setText(OneLine(tip.isEmpty() ? FStatusNote : tip));
        return true;
    }
    return QMainWindow::event(event);
}

bool TformQuelvoDuebelMain::eventFilter(QObject* watched, QEvent* event) {
    // The page an open edit is on goes out of sight only after the edit ended: a refused entry
    // keeps the page.
    if (TurnsPage(watched, event)) {
        bool turn = false;
        Guarded([&] { turn = CommitEditsForCommand(); });
        if (!turn) return true;
    }
    const QEvent::Type type = event->type();
    // A click or key that would take the focus from a refused entry is held.
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick ||
        type == QEvent::ContextMenu || type == QEvent::ShortcutOverride || type == QEvent::KeyPress ||
        (FHeldClick && (type == QEvent::MouseButtonRelease || type == QEvent::MouseMove))) {
        bool held = false;
        Guarded([&] { held = TakesFocusFromRefusedEntry(watched, event); });
        if (held) return true;
    }
    if (type == QEvent::MouseButtonRelease) {
        bool asked = false;
        Guarded([&] { asked = AsksForNothingToPrint(watched, event); });
        if (asked) return true;
    }
    DrawingViewerEvent(watched, event);
    if (event->type() == QEvent::Wheel) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->window() == this) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            bool used = false;
            Guarded([&] {
                used = TntFormMouseWheel(wheel->globalPosition().toPoint(), wheel->angleDelta().y());
            });
            if (used) return true;
        }
    } else if (event->type() == QEvent::FocusOut && watched->parent() != nullptr &&
               FindProjectTextField(watched->objectName().toStdString()) != nullptr) {
        Guarded([this, watched] { edBauvorhabenBezeichnungExit(watched); });
    } else if (watched == vstShortResult && event->type() == QEvent::FontChange && FTreeHandler) {
        // The short result's labels wrap in the tree's new font: its rows take their new heights.
        Guarded([this] { FTreeHandler->FitShortResultRows(vstShortResult); });
    } else if ((watched == pageControlMain || watched == tsTableInput) && event->type() == QEvent::Resize) {
        // The table page takes its size after the page control.
        Guarded([this] { pageControlMainResize(); });
    } else if ((event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) &&
               (watched == InputTreeScrollBar(vstDataGeometrie) ||
                watched == InputTreeScrollBar(vstDataBelastung))) {
        // An input tree's rows take the room of its vertical scroll bar, or give it back.
        Guarded([this] { FitInputTreeLabels(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TformQuelvoDuebelMain::TntFormMouseWheel(const QPoint& globalPos, int delta) {
    auto scroll = [&](QScrollArea* box) {
        if (!box->isVisible() || !box->verticalScrollBar()->isVisible()) return false;
        const QPoint local = box->mapFromGlobal(globalPos);
        QRect client = box->rect();
        client.adjust(0, 0, 1, 1); // the edges belong to the box
        if (!client.contains(local)) return false;
        QScrollBar* bar = box->verticalScrollBar();
        bar->setValue(bar->value() - delta / 10);
        return true;
    };
    QWidget* page = pageControlMain->currentWidget();
    if (scroll(scrollboxMainLeft)) return true;
    if (page == tsProjectInfo && scroll(scrollboxProjectInfo)) return true;
    if (page == tsIntro && scroll(scrollboxIntro)) return true;
    // ---- on the graphic page the wheel zooms the drawing ----
    if (DrawingWheel(globalPos, delta)) return true;
    return false;
}

// ---- graphic-page check boxes ------------------------------------------------------------------

void TformQuelvoDuebelMain::cbBemessungswerteClick() {
    FParameters->SetDesignLoads(cbBemessungswerte->isChecked());
    FParameters->LastChangedParameter = ParamId::Loads;
    FParameters->SetModified(true);
}

void TformQuelvoDuebelMain::cbLastenAnzeigenClick() {
    FParameters->ProjectData->SetShowLoads(cbLastenAnzeigen->isChecked());
    FParameters->LastChangedParameter = ParamId::Loads;
    FParameters->SetModified(true);
}

void TformQuelvoDuebelMain::cbMaszeAnzeigenClick() {
    FParameters->ProjectData->SetShowDimensions(cbMaszeAnzeigen->isChecked());
    FParameters->LastChangedParameter = ParamId::AnchorArrangementWhole;
    FParameters->SetModified(true);
}

void TformQuelvoDuebelMain::cbPerspektivischeDarstellungClick() {
    // ---- the drawing's perspective camera ----
    SetDrawingPerspective(cbPerspektivischeDarstellung->isChecked());
}

// ---- info window and Info menu -----------------------------------------------------------------

void TformQuelvoDuebelMain::actViewInfoFensterExecute() {
    const bool on = actViewInfoFenster->isChecked();
    panelInfoFenster->setVisible(on);
    FParameters->Settings->SetInfoWindowEnabled(on);
    SetInfoEnabled(on);
    if (!on) TntRichEditInfoFenster->clear();
    if (pageControlMain->currentWidget() == tsTableInput) {
        vstDataGeometrie->viewport()->update();
        vstDataBelastung->viewport()->update();
    }
}

void TformQuelvoDuebelMain::actGoToWebsiteExecute() {
    std::u16string url;
    GetWebAddress(FParameters->Settings->GetLanguage(), url);
    TFormAboutQuelvo::OpenUrl(QString::fromStdU16String(url));
}

void TformQuelvoDuebelMain::actInternetUpdateExecute() {
    StartUpdater(FParameters->Settings->GetLanguage());
}

void TformQuelvoDuebelMain::actShowAboutDialogExecute() {
    TFormAboutQuelvo about(this, FParameters.get());
    about.exec();
}

void TformQuelvoDuebelMain::actPrintPreviewExecute() {
    if (!CommitEditsForCommand()) return;
    // The report draws its pictures with the plate drawing; afterwards the drawing follows the
    // project's switches again and the camera is as before.
    BeginReportPictures();
    {
        const TScopeExit endPictures([&] { EndReportPictures(); });
        ShowPrintPreview(
            this, FParameters.get(), [this](int w, int h, QImage& image) { DrawPlatePicture(w, h, image); },
            [this](TFormPrintPreview& form) {
                form.NoPictureText = DrawingWithoutOpenGLText();
                if (FParameters->Colors) ApplyColorScheme(*FParameters->Colors, &form);
            });
    }
    // The print options may have set the project date: the project page shows it at once.
    ShowProjectDate();
}

QString TformQuelvoDuebelMain::NothingToPrintReason() const {
    if (FNoProject || !FParameters || actPrintPreview->isEnabled()) return QString();
    const TUniversalObject* anchor = FParameters->SelectedAnchor;
    QString reason;
    if (anchor == nullptr || !anchor->IsChecked())
        reason = Text(TextId::NothingToPrintNoAnchor);
    else if (!actCalcProject->isEnabled())
        reason = Text(TextId::NothingToPrintInputInvalid);
    else // the status line says why the selected anchor has no result: its layout or its calculation
        reason = FStatusAnchorText.isEmpty() ? SelectedCalcFailure() : FStatusAnchorText;
    return Text(TextId::NothingToPrint) + QLatin1Char(' ') + reason;
}

bool TformQuelvoDuebelMain::AsksForNothingToPrint(QObject* watched, QEvent* event) {
    if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) return false;
    bool onCommand = false;
    if (auto* button = qobject_cast<QToolButton*>(watched))
        onCommand = button->defaultAction() == actPrintPreview && button->window() == this;
    else if (auto* menu = qobject_cast<QMenu*>(watched))
        onCommand = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint()) == actPrintPreview;
    if (!onCommand || !actPrintPreview->isVisible()) return false;
    const QString reason = NothingToPrintReason();
    if (reason.isEmpty()) return false;
    // A disabled entry leaves its menu open: it closes before the message comes.
    if (auto* menu = qobject_cast<QMenu*>(watched)) menu->close();
    QMetaObject::invokeMethod(
        this, [this, reason] { Guarded([&] { LocalizedMessageDlg(reason, mtInformation, {mbOK}, 0); }); },
        Qt::QueuedConnection);
    return true;
}

// ---- colours ------------------------------------------------------------------------------------

void TformQuelvoDuebelMain::ApplyColors(const TColorParameter& colors) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, ColorFromValue(colors.GetColor(ColorBackground)));
    setPalette(palette);
    ApplyColorScheme(colors, this);
    toolbarMain->setStyleSheet(
        QStringLiteral(
            "QToolBar#toolbarMain { border: none; background: qlineargradient(x1:0, y1:0, x2:1, y2:0, "
            "stop:0 %1, stop:1 %2); } QToolBar#toolbarMain QToolButton:hover { background: %3; }")
            .arg(CssColor(colors.GetColor(ColorToolbarStart)), CssColor(colors.GetColor(ColorToolbarEnd)),
                 CssColor(colors.GetColor(ColorHotTrack))));
    QPalette toolbarPanel = panelToolbar->palette();
    toolbarPanel.setColor(QPalette::Window, ColorFromValue(colors.GetColor(ColorToolbarEnd)));
    panelToolbar->setPalette(toolbarPanel);
    panelToolbar->setAutoFillBackground(true);
    for (QWidget* status :
         std::initializer_list<QWidget*>{panelStatusBar, lblStatusbarDateipfad, lblStatusbarDuebel}) {
        QPalette p = status->palette();
        p.setColor(QPalette::Window, ColorFromValue(colors.GetColor(ColorStatusBar)));
        status->setPalette(p);
        status->setAutoFillBackground(true);
    }
    // ---- the drawing's background takes slot 2009 ----
    SetDrawingBackground(colors);
}

void TformQuelvoDuebelMain::ColorDesignChanged(QObject* sender) {
    if (sender != nullptr && sender == FColorDesign.get()) ApplyColors(FColorDesign->Colors());
}

void TformQuelvoDuebelMain::Editor1Click() {
    // The dialog's set takes every slot of the program's set.
    for (int32_t slot = ColorTreeHeader; slot <= ColorStatusBar; ++slot)
        FColorDesign->Colors().SetColor(slot, FParameters->Colors->GetColor(slot));
    FColorDesign->RefreshColorEdits();
    FColorDesign->show();
}

// ---- status bar and pictures -----------------------------------------------------------------

void TformQuelvoDuebelMain::SetStatusFile(const QString& text) {
    FStatusFileText = text;
    lblStatusbarDateipfad->setToolTip(PlainToolTip(text, screen()));
    FitStatusFields();
}

void TformQuelvoDuebelMain::SetStatusAnchor(const QString& text) {
    FStatusAnchorText = text;
    lblStatusbarDuebel->setToolTip(PlainToolTip(text, screen()));
    FitStatusFields();
}

void TformQuelvoDuebelMain::FitStatusFields() {
    if (lblStatusbarDuebel == nullptr || lblStatusbarDateipfad == nullptr || imgStatusBarState == nullptr)
        return;
    // The room the state icon, the recovery field and the status bar's spacing leave.
    int room = width() - imgStatusBarState->width() - 32;
    const bool recovery = lblRecoveryNotKept != nullptr && !lblRecoveryNotKept->isHidden();
    if (recovery) room -= lblRecoveryNotKept->sizeHint().width() + 8;
    // One line: a cause of many lines shows as one, cut where the room ends; the tooltip has it whole.
    const QFontMetrics metrics(lblStatusbarDuebel->font());
    const QString line = OneLine(FStatusAnchorText);
    const int anchor = metrics.horizontalAdvance(line);
    const int file =
        recovery ? std::clamp(room - anchor, int(kStatusFileLeast), int(kStatusFileWidth)) : kStatusFileWidth;
    lblStatusbarDateipfad->setFixedWidth(file);
    lblStatusbarDateipfad->setText(
        lblStatusbarDateipfad->fontMetrics().elidedText(OneLine(FStatusFileText), Qt::ElideMiddle, file - 4));
    const int anchorRoom = std::max(100, room - file);
    lblStatusbarDuebel->setText(anchor <= anchorRoom ? line
                                                     : metrics.elidedText(line, Qt::ElideRight, anchorRoom));
}

void TformQuelvoDuebelMain::ShowStatusNote(const QString& text) {
    FStatusNote = text;
    lblStatusbarHint->setText(OneLine(text));
    lblStatusbarHint->setToolTip(PlainToolTip(text, screen()));
}

void TformQuelvoDuebelMain::SetStateIcon(int type) {
    const int index = type == 1 ? 10 : type == 2 ? 12 : -1;
    if (index < 0 || index >= FIcons.Count())
        imgStatusBarState->clear();
    else
        imgStatusBarState->setPixmap(QPixmap::fromImage(FIcons.Image(index)));
}

void TformQuelvoDuebelMain::LoadWindowPictures() {
    QImage intro;
    LoadBitmapResource(QStringLiteral("helmquad_intro"), intro);
    if (!intro.isNull()) imgIntro->setPixmap(QPixmap::fromImage(intro));

    // The icon list: equally sized icons side by side in one strip.
    QImage strip;
    LoadBitmapResource(QStringLiteral("main_icons"), strip);
    FIcons.Clear();
    for (int x = 0; x + FIcons.Width() <= strip.width(); x += FIcons.Width())
        FIcons.Add(strip.copy(x, 0, FIcons.Width(), FIcons.Height()));

    // The project page's field icons.
    for (QLabel* label : findChildren<QLabel*>()) {
        const QVariant index = label->property("iconIndex");
        if (index.isValid() && index.toInt() < FIcons.Count())
            label->setPixmap(QPixmap::fromImage(FIcons.Image(index.toInt())));
    }
    MaskImageList(&FIcons);
    // ---- the plate-shape images join the plate-shape list ----

    // The product-file icons of the anchor list's popup menu, from the installed sample files.
    const auto common = GetCommonFilesFolder();
    const QString shared = QString::fromStdU16String(common ? *common : std::u16string()) +
                           QStringLiteral("Quelvo Shared/products/");
    const struct {
        const char* File;
        int Index;
    } productIcons[] = {
        {"pdf/Dummy.pdf", 21}, {"images/Dummy.dxf", 45}, {"images/Dummy.dwg", 46}, {"images/Dummy.bmp", 47}};
    for (const auto& icon : productIcons)
        if (icon.Index < FIcons.Count())
            SetImageFromFileIcon(shared + QString::fromUtf8(icon.File), &FIcons, icon.Index);

    // The commands' icons.
    const struct {
        QAction* Action;
        int Index;
    } commandIcons[] = {{actNewProject, 0},
                        {actOpenProject, 1},
                        {actSaveProject, 2},
                        {actSaveProjectAs, 3},
                        {actCloseProject, 4},
                        {actCalcProject, 5},
                        {actPrintPreview, 6},
                        {actExitProgram, 7},
                        {actGoToWebsite, 8},
                        {actShowAboutDialog, 11},
                        {actInternetUpdate, 15},
                        {actViewInfoFenster, 16},
                        {actZoomAlles, 31},
                        {actZoomAnkerplatte, 32},
                        {actZoomFenster, 33},
                        {actZoomIn, 34},
                        {actZoomOut, 35},
                        {actZoomOriginal, 36},
                        {actZoomPan, 37},
                        {actZoomRotate, 38},
                        {actSpracheDeutsch, 26},
                        {actSpracheEnglisch, 27},
                        {actSpracheRussisch, 29},
                        {actSpracheFinnisch, 28},
                        {actSpracheSchwedisch, 25},
                        {actSprachePolnisch, 43},
                        {actSpracheFranzoesisch, 44},
                        {actSpracheLitauisch, 42}};
    for (const auto& icon : commandIcons)
        if (icon.Index < FIcons.Count()) icon.Action->setIcon(FIcons.Icon(icon.Index));
    if (const QAction* current = LanguageCommand(FParameters->Settings->GetLanguage()))
        tbSprachauswahl->setIcon(current->icon());
}
