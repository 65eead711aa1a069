#pragma once
// The main window of the program: start-up checks, the pages of the project, the commands and
// menus, the status bar and the shutdown.
//
// The window's controls carry their names as objectName (find them with findChild). The file
// is split by concern: MainForm.cpp (start-up, shutdown, project commands), MainFormLayout.cpp
// (the controls), MainFormTexts.cpp (the language and the window texts), MainFormPages.cpp
// (page changes, view commands, colours, status bar). Other parts of the program add their
// members in the marked sections and their steps to ApplyProject.

#include <QMainWindow>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "app/core/RecoveryCopy.h"
#include "app/mainwindow/MainFormServices.h"
#include "platform/widgets/ImageList.h"
#include "project/Cause.h"

class QAction;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QScrollArea;
class QSocketNotifier;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QThreadPool;
class QTimer;
class QTextEdit;
class QToolBar;
class QToolButton;
class TVirtualStringTree;
class QWidget;
class QImage;
class QKeyEvent;
class TColorParameter;
class TGLMaterialLibrary;
class TGrafikanzeige;
class TValidateEdit;
class TEditExitProcs;
class TWideImgComboBox;
class TExNav;
class TFormColorDesign;
class TParameters;
class TQuelvoTreeHandler;
class TToolkitLanguage;
class TUniversalList;
class TUniversalObject;

namespace Win {
class TSingleInstance;
}

class TformQuelvoDuebelMain : public QMainWindow {
    Q_OBJECT
public:
    // Creates the window and runs FormCreate; Started() tells whether the program may run.
    explicit TformQuelvoDuebelMain(TMainFormServices services = {}, QWidget* parent = nullptr);
    ~TformQuelvoDuebelMain() override;

    // ---- the program (main.cpp) ----
    bool Started() const { return FStarted; }
    // Listens on the single-instance guard's socket for "come to front".
    void WatchSingleInstance(Win::TSingleInstance* guard);

    // ---- state the window tests read ----
    // The commands, menus, controls and the steps behind them are private: tests find the
    // controls by their objectName and run the steps through them. What follows is the state
    // behind them.
    TParameters* Parameters() const { return FParameters.get(); }
    TExNav* ExNav() const { return FExNav.get(); }
    TImageList& Icons() { return FIcons; }
    bool NoProjectState() const { return FNoProject; }
    // Raised while an opened project is applied: the plate dimensions read stay as read.
    int BusyCount() const { return FBusy; }
    TQuelvoTreeHandler* TreeHandler() const { return FTreeHandler.get(); }
    TGrafikanzeige* Grafik() const { return FGrafik.get(); }
    TGLMaterialLibrary* MaterialLibrary() const { return glMaterialLib.get(); }
    TUniversalList* PlausibilityErrorList() const { return FPlausibilityErrors.get(); }
    void GetInputErrorText(int index, QString& text) const;

    // Waits until the recovery copy's writes and removals, done off the window's thread in the
    // order they were handed over, are done.
    void FinishRecoveryWrites();

    // Shows a message at once while the window is on screen, else once it is shown and no other
    // modal window is open (one at a time). A message of the same name still waiting is dropped.
    void ShowWhenOnScreen(const char* name, std::function<void()> show);

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Restores a minimised window, raises and activates it (a second start asked for it).
    void ComeToFront();

    // ---- commands (objectName = the name) ----
    QAction* actNewProject = nullptr;
    QAction* actOpenProject = nullptr;
    QAction* actSaveProject = nullptr;
    QAction* actSaveProjectAs = nullptr;
    QAction* actCloseProject = nullptr;
    QAction* actPrintPreview = nullptr;
    QAction* actCalcProject = nullptr;
    QAction* actExitProgram = nullptr;
    QAction* actViewInfoFenster = nullptr;
    QAction* actShowCustomDuebel = nullptr;
    QAction* actSelectAll = nullptr;
    QAction* actSelectNone = nullptr;
    QAction* actOptimizeColumnWidth = nullptr;
    QAction* actShowVerzinkteDuebel = nullptr;
    QAction* actShowEdelstahlDuebel = nullptr;
    QAction* actShowAlleDuebelKategorien = nullptr;
    QAction* actShowSpreizduebel = nullptr;
    QAction* actShowVerbundduebel = nullptr;
    QAction* actShowHinterschnittduebel = nullptr;
    QAction* actShowSonstigeDuebel = nullptr;
    QAction* actZoomIn = nullptr;
    QAction* actZoomOut = nullptr;
    // The language commands in the order of their tags 2 to 9.
    QAction* actSpracheDeutsch = nullptr;
    QAction* actSpracheEnglisch = nullptr;
    QAction* actSpracheRussisch = nullptr;
    QAction* actSpracheFinnisch = nullptr;
    QAction* actSpracheSchwedisch = nullptr;
    QAction* actSprachePolnisch = nullptr;
    QAction* actSpracheFranzoesisch = nullptr;
    QAction* actSpracheLitauisch = nullptr;
    // The plate-shape commands (their menu opens over the plate input).
    QAction* TntActionAPRechteck = nullptr;
    QAction* TntActionAPKreis = nullptr;
    QAction* TntActionAPEllipse = nullptr;
    QAction* TntActionAPRhombus = nullptr;
    QAction* TntActionAPAchteck = nullptr;
    QAction* TntActionAPSechseckHoch = nullptr;
    QAction* TntActionAPSechseckBreit = nullptr;
    QAction* menuItemLastOpenFile[4] = {};
    QAction* actGoToWebsite = nullptr;
    QAction* actInternetUpdate = nullptr;
    QAction* actShowAboutDialog = nullptr;
    QAction* actShowHCRDuebel = nullptr;
    QAction* actZoomAlles = nullptr;
    QAction* actZoomPan = nullptr;
    QAction* actZoomOriginal = nullptr;
    QAction* actZoomAnkerplatte = nullptr;
    QAction* actZoomFenster = nullptr;
    QAction* actZoomRotate = nullptr;
    QAction* actEditor = nullptr; // the hidden design menu's Editor

    // ---- menus ----
    QMenu* menuItemView = nullptr;
    QMenu* menuItemLastOpenFiles = nullptr;
    QMenu* popupDuebel = nullptr;           // the anchor list's popup menu
    QMenu* popupPlateShape = nullptr;       // the plate-shape menu, "TntPopupMenuAPForm"
    QAction* menuSeparatorCustom = nullptr; // the anchor-list popup's separator of the custom anchors
    QMenu* menuItemProject = nullptr;
    QMenu* menuItemSprache = nullptr;
    QMenu* menuItemInfo = nullptr;
    QMenu* menuItemDesign = nullptr;
    QMenu* popupSprachauswahl = nullptr;
    QMenu* popupDuebelKategorien = nullptr;
    QAction* menuSeparatorExit = nullptr; // the Project menu's separator before Exit

    // ---- controls ----
    QFrame* panelToolbar = nullptr;
    QToolBar* toolbarMain = nullptr;
    QAction* tbTrenner2 = nullptr;
    QSplitter* splitterMainPageControl = nullptr;
    QScrollArea* scrollboxMainLeft = nullptr;
    TVirtualStringTree* vstDuebel = nullptr;
    TWideImgComboBox* cbDuebelDurchmesser = nullptr; // the diameter filter, a picture combo box
    QFrame* panelInfoFenster = nullptr;
    QTextEdit* TntRichEditInfoFenster = nullptr;
    QTabWidget* pageControlMain = nullptr;
    QWidget* tsIntro = nullptr;
    QWidget* tsProjectInfo = nullptr;
    QWidget* tsTableInput = nullptr;
    QWidget* tsGraphicInput = nullptr;
    QWidget* tsResultOverview = nullptr;
    TVirtualStringTree* vstDataGeometrie = nullptr;
    TVirtualStringTree* vstDataBelastung = nullptr;
    QFrame* panelGrafikMain = nullptr;
    QCheckBox* cbBemessungswerte = nullptr;
    QCheckBox* cbForceSymDuebelanordnung = nullptr;
    QCheckBox* cbLastenAnzeigen = nullptr;
    QCheckBox* cbMaszeAnzeigen = nullptr;
    TVirtualStringTree* vstResultOverview = nullptr;
    QStatusBar* panelStatusBar = nullptr;
    QLabel* lblStatusbarDateipfad = nullptr;
    QToolButton* tbSprachauswahl = nullptr;
    QToolButton* tbShowDuebelKategorien = nullptr;
    QLabel* imgDuebelVorschau = nullptr;
    QFrame* panelGrafikSmall = nullptr;
    QWidget* tsShortResult = nullptr;
    QScrollArea* scrollboxIntro = nullptr;
    QFrame* panelIntro = nullptr;
    QLabel* imgIntro = nullptr;
    QScrollArea* scrollboxProjectInfo = nullptr;
    QFrame* panelProjectInfoLeft = nullptr;
    QFrame* panelGeometrie = nullptr;
    QToolBar* toolbarZoom = nullptr;
    QCheckBox* cbPerspektivischeDarstellung = nullptr;
    TVirtualStringTree* vstShortResult = nullptr;
    QLabel* lblErrorDickeAP = nullptr;
    QLabel* lblStatusbarDuebel = nullptr;
    QLabel* lblStatusbarHint = nullptr;
    QLabel* lblRecoveryNotKept = nullptr; // shown while no recovery copy can be written
    QLabel* imgStatusBarState = nullptr;
    QString FStatusNote;             // the note the hint field returns to
    QPointer<QObject> FRefusalWatch; // lives while the status line says an entry is refused
    bool FHeldClick = false;         // the rest of a click held for a refused entry is dropped

    // ---- start-up and shutdown ----
    // Checks the installation (with languageOnly, only the steps before any language is loaded);
    // false after its message.
    bool CheckInstallation(bool languageOnly);
    void RestoreWindowPlacement();
    void UpdateLanguageCommands(QAction* command);
    // The close query; false keeps the window open.
    bool TntFormCloseQuery();
    void actExitProgramExecute();

    // ---- project commands ----
    bool AskSaveChanges();
    // Close and Exit: an editor holding a refused entry keeps it and the command does not run
    // (CommitEditsForCommand); else an open edit ends (a valid entry is stored), then a modified
    // project gets the save question; true to go on.
    bool EndEditsAndAskSaveChanges();
    // Rebuilds the recent-files menu (entries whose file vanished are hidden).
    void UpdateRecentFilesMenu();
    void actNewProjectExecute();
    void actCloseProjectExecute();
    void ApplyProject();
    void UpdateWindowCaption();

    // ---- project files and the project-data page (MainFormProject.cpp) ----
    void actOpenProjectExecute();
    void actSaveProjectExecute();
    void actSaveProjectAsExecute();
    void menuItemLastOpenFile0Click(QAction* sender);
    // Opens a project file; with Ask a modified project gets the save question first. False
    // when nothing was opened. A name no file has, or a file that cannot be read, is told with
    // the store's message; AtStart (the project named on the command line): once the window is
    // shown.
    bool OpenProjectFile(const QString& fileName, bool ask, bool atStart = false);
    // Whether the project was never read or saved (its file name has no folder part).
    bool ProjectUnnamed() const;
    void FillProjectPage();
    // Leaving a text field of the project-data page stores its text.
    void edBauvorhabenBezeichnungExit(QObject* sender);
    void dtpAufstellerDatumChange();
    // The date picker shows the project date (without a change event).
    void ShowProjectDate();

    // ---- language ----
    void actSpracheDeutschExecute(QAction* sender);
    // False when the language's library does not load; nothing changes then.
    bool SwitchLanguage(int languageNumber);
    void ApplyWindowTexts();
    // The command of a language number (2 to 9); null for others.
    QAction* LanguageCommand(int languageNumber) const;

    // ---- pages, view commands, status bar ----
    void Editor1Click();
    // Moves the keyboard focus to the status bar, which ends an open in-place edit.
    void FocusStatusBar();
    void SetNoProjectState(bool noProject);
    static void SetCommandAvailable(QAction* action, bool on);
    void pageControlMainChange();
    void pageControlMainResize();
    void actViewInfoFensterExecute();
    void actGoToWebsiteExecute();
    void actInternetUpdateExecute();
    void actShowAboutDialogExecute();
    void actPrintPreviewExecute();
    // Why Print preview has nothing to print while a project is open (no anchor selected, an
    // input not valid, the selected anchor not approved or not calculated); empty when it has.
    QString NothingToPrintReason() const;
    // A click on the greyed Print preview command (its tool button or menu entry) is answered
    // with the reason: true when the event was such a click.
    bool AsksForNothingToPrint(QObject* watched, QEvent* event);
    void cbBemessungswerteClick();
    void cbLastenAnzeigenClick();
    void cbMaszeAnzeigenClick();
    void cbPerspektivischeDarstellungClick();
    void ApplyColors(const TColorParameter& colors);
    void ColorDesignChanged(QObject* sender);
    void SetStatusFile(const QString& text);
    void SetStatusAnchor(const QString& text);
    // Fits the status line's fields to the window's width: the state icon and the recovery field
    // (while shown) whole; the file field at its width, narrower (down to its least, the path cut
    // in its middle) where the recovery field needs the room; the anchor's status text whole where
    // the rest leaves room for it, else cut at its end (the tooltips hold both whole), so that a
    // long cause never widens the window.
    void FitStatusFields();
    // Shows or hides the field that says no recovery copy is kept (MainFormRecovery.cpp).
    void ShowRecoveryNotKept(bool shown);
    // A note in the status line's hint field (a value cut to a limit, a refused entry); a
    // command's hint covers it only while the mouse is on the command.
    void ShowStatusNote(const QString& text);
    // Before a command that uses the project or turns the page: an editor holding a refused
    // entry keeps it (HoldRefusedEntry), and the answer is false (the command does not run).
    // Otherwise an open edit is committed (the focus goes to the status bar) and the answer is
    // true.
    bool CommitEditsForCommand();
    // The visible editor of this window that holds a refused entry, or null.
    TValidateEdit* RefusedEditor() const;
    // The editor keeps its refused entry, its sign and the focus; the status line says "Input
    // invalid".
    void HoldRefusedEntry(TValidateEdit* refused);
    // The status line says "Input invalid" until the editor's entry is corrected, cancelled or
    // its editor is gone (or another note comes).
    void ShowRefusalNote(TValidateEdit* refused);
    // Whether an event of the engineer turns the main page: a click or the wheel on the tab bar,
    // its arrow keys, Ctrl+Tab in the page control.
    bool TurnsPage(QObject* watched, QEvent* event) const;
    // Whether a click on the widget, while an editor holds a refused entry, goes on (with the
    // focus kept in the editor): the status bar, a scroll bar or header of the view holding the
    // editor.
    bool LeavesRefusedEntryAlone(QWidget* clicked, const TValidateEdit* refused) const;
    // Whether an event of the engineer would take the keyboard focus from an editor of this
    // window that holds a refused entry: a click (or a context menu) on another widget that takes
    // the focus on a click or on the drawing, Tab, or Alt, which hands the keyboard to the menu
    // bar. Such an event is dropped and the entry held.
    bool TakesFocusFromRefusedEntry(QObject* watched, QEvent* event);
    void SetStateIcon(int type);
    void LoadWindowPictures();

    // Runs a command or event handler: exceptions are shown, never passed to Qt.
    void Guarded(const std::function<void()>& handler);

    // ---- calculation of all candidates and of the selected anchor (MainFormCalc.cpp) ----
    void actCalcProjectExecute();
    void CalculateAllAnchors();
    // 0 when the selected anchor was calculated and its case is good to show, else -1.
    int32_t CalculateShortResult();
    // The driver's result code of the selected anchor's case.
    int32_t CalculateSelectedAnchor();
    void RefreshAfterChange();
    // Shows the short result of an overview row that carries a utilisation.
    void ShowRowResult(TUniversalObject* row);
    void ShowShortResultHeader();
    // Why the selected anchor's last calculation gave no case to show: the case's error mark, else
    // the libraries' result with the library that failed.
    QString SelectedCalcFailure() const;
    // The layout pre-check of every anchor-list row (passed flag and first message).
    void CheckAnchorLayoutRows();
    // The tree handler's overview tree and notifications.
    void ConnectTreeHandler();

    // ---- data entry (MainFormInput.cpp) ----
    // Opens the connection-profile dialog; OK records ParamId::ConnectedProfile as changed and marks the
    // project.
    void EditProfile();
    // Re-initialises both input trees (check states and visibility follow the project).
    void ReinitInputTrees();
    // Makes each input tree at least as wide as its rows need, and its columns fit their cells.
    void FitInputTreeLabels();
    // What an input tree shows and hides as its vertical scroll bar.
    static QWidget* InputTreeScrollBar(TVirtualStringTree* tree);
    TEditExitProcs* InputRules() const { return FInputRules.get(); }

    // ---- the plate drawing and its quick value editor (MainFormDrawing.cpp) ----
    TValidateEdit* QuickEditor = nullptr; // tag -1 when no edit is open
    // The dialogs a click on the profile or on an anchor opens; set by the data entry.
    std::function<void()> OpenProfileDialog, OpenSlottedHoleDialog;
    void CreateDrawing();
    void FreeDrawing();
    void SetDrawingNotifications();
    void DrawingPageChanged();
    void RedrawDrawing();
    void SetDrawingPerspective(bool on);
    void SetDrawingBackground(const TColorParameter& colors);
    void actZoomAllesExecute();
    void actZoomAnkerplatteExecute();
    void actZoomFensterExecute();
    void actZoomInExecute();
    void actZoomOutExecute();
    void actZoomOriginalExecute();
    void actZoomPanExecute();
    void actZoomRotateExecute();
    void EndPanMode();
    void EndRotateMode();
    // The info window after pan or rotate mode went on (its instructions) or off.
    void ShowZoomModeInfo(bool on, int32_t modeText);
    void ZoomFollowInput(int32_t parameterId, bool geometry, bool load);
    // The small drawing zoomed to the plate or to the loads (the whole drawing, one step in).
    void ZoomSmallDrawing(bool toPlate);
    // A resize of the drawing's view while it is the small drawing fits it again.
    void DrawingViewerEvent(QObject* watched, QEvent* event);
    void ShowGraphicPage();
    void DrawPlatePicture(int width, int height, QImage& image);
    // Has the memory of the report's two drawing pictures made ready off the window thread, so
    // that the first preview after an Open does not meet it fresh.
    void PrepareReportPictures();
    // Around the report window: the camera is kept, then the drawing follows the project again.
    void BeginReportPictures();
    void EndReportPictures();
    void SizeQuickEditor();
    void EditParameterValue(int32_t parameterId);
    void ShowQuickEditor(int32_t parameterId);
    // The wheel over the graphic page's drawing (true when it zoomed).
    bool DrawingWheel(const QPoint& globalPos, int delta);
    void QuickEditorExit();
    bool QuickEditorKey(QKeyEvent* event);

    // ---- change protocol, plate layout and anchor-list commands (MainFormChange.cpp) ----
    // The project's change notification: layout, plausibility, pre-checks, refresh, drawing.
    void ProjectChanged();
    void CheckAnchorLayouts();
    // True when every rule passes; sets the Calc command's enabled state to that value.
    bool PlausibilityRules();
    void MarkInputError(TVirtualStringTree* tree, int32_t parameterId, const QString& message);
    void ClearInputErrors(TVirtualStringTree* tree);
    void UpdateLoadInputs();
    void SetInputNodeVisible(TVirtualStringTree* tree, int32_t parameterId, bool visible);
    // The plate-shape command with the shape tag 1 to 7.
    void PlateShapeCommand(int32_t shape);
    void ShowPlateShapeMenu();
    void EditSlottedHoles();
    void SetSymmetricLayout(bool on);
    void InitLayoutDimensions();
    void actSelectAllExecute();
    void actSelectNoneExecute();
    void actShowCustomDuebelExecute();
    void actShowVerzinkteDuebelExecute();
    void actShowEdelstahlDuebelExecute();
    void actShowHCRDuebelExecute();
    void actShowAlleDuebelKategorienExecute(QAction* sender);
    void FillDiameterCombo();
    void cbDuebelDurchmesserChange();
    // Ticks the filter commands from the project and the settings without running them.
    void UpdateFilterCommands();
    // Connects the commands above (called once from FormCreate).
    void ConnectChangeCommands();

    // ---- product files, column width, custom anchors (MainFormProducts.cpp) ----
    QMenu* menuItemDXF = nullptr; // the CAD drawings of the selected anchor, in the CAD library
    QMenu* menuItemDWG = nullptr; // submenu
    // Rebuilds the product submenus for the selected anchor (both popup menus of the left pane).
    void popupDuebelTreePopup();
    void OpenProductFile(QAction* item);
    void OpenDwgFile(QAction* item);
    void OpenDxfFile(QAction* item);
    void actOptimizeColumnWidthExecute();
    // The custom-anchor command follows the installed "CustomAnchors.db" (a step of
    // ApplyProject).
    void ApplyCustomAnchors();
    void ConnectProductCommands();

    // ---- window set-up ----
    void FormCreate();
    void FormDestroy();
    // Steps 3 to 5 of Save and Save as with the target (chosen: in a save dialog): the project
    // written as WriteProjectFile writes it, then the caption, status bar and recent files.
    void SaveProjectTo(const QString& target, bool chosen);
    // The one write of the project over a file (Save, Save as, the save question's Yes): asks
    // first where the file changed since the project last read or wrote it, where a file chosen
    // in a save dialog is there, where it is gone; No (the default), Escape and the window's X keep
    // the file. Looks again just before the write and asks again when the file changed since the
    // answer. A folder that is gone is said and nothing is written. True when written (and noted).
    bool WriteProjectFile(const QString& target, bool chosen);
    // Marks the project modified without running the change handler (project-data texts).
    void MarkProjectDataChanged();
    void ConnectProjectPage();
    void TntFormShow();
    // Wheel over the scroll boxes (true when the wheel was used).
    bool TntFormMouseWheel(const QPoint& globalPos, int delta);
    void CreateActions();
    void CreateMenus();
    void CreateLayout();
    QWidget* CreateProjectPage();
    QWidget* CreateGraphicPage();
    QWidget* CreateShortResultPage();
    // Connects a command's triggered signal to a handler, through Guarded.
    void OnTriggered(QAction* action, void (TformQuelvoDuebelMain::*handler)());
    QString Text(int id) const;
    // Text id with its "%s" replaced by the argument.
    QString FormatText(int id, const QString& argument) const;
    // Text id with each "%s" replaced by the next argument.
    QString FormatText(int id, std::initializer_list<QString> arguments) const;

    const TMainFormServices FServices;
    bool FStarted = false;
    bool FNoProject = true;
    bool FZoomedToPlate = true;
    int FBusy = 0;
    TImageList FIcons{16, 16};
    std::unique_ptr<TParameters> FParameters;
    std::unique_ptr<TExNav> FExNav;
    std::unique_ptr<TUniversalList> FPlausibilityErrors;
    std::unique_ptr<TFormColorDesign> FColorDesign;
    // The toolkit's own dialogs (open, save, print) in the program's language, applied with the
    // window's texts.
    std::unique_ptr<TToolkitLanguage> FToolkitLanguage;
    QPointer<QSocketNotifier> FInstanceNotifier;
    Win::TSingleInstance* FInstanceGuard = nullptr;

    // ---- parts of the data entry and calculation (created in FormCreate, freed in
    //      FormDestroy) ----
    std::unique_ptr<TQuelvoTreeHandler> FTreeHandler;
    std::unique_ptr<TEditExitProcs> FInputRules; // the input rules of the data entry
    // Connects the input trees, the input rules and the profile dialog (MainFormInput.cpp).
    void CreateDataEntry();
    int32_t FSelectedCalcResult = 0;
    // The library that could not be run for the selected anchor or answered its code, and why.
    std::string FSelectedCalcFaultLibrary;
    std::string FSelectedCalcWords; // that library's own words on its answer
    TCause FSelectedCalcFault;
    QString FStatusAnchorText; // the anchor's status text, whole
    QString FStatusFileText;   // the file's name in the status line, whole
    // The file field's width in the status line, and the least it gives way to.
    static constexpr int kStatusFileWidth = 360, kStatusFileLeast = 160;
    std::optional<std::string> CalcLibraries() const;

    // ---- the recovery copy of the unsaved changes (MainFormRecovery.cpp) ----
    QTimer* FRecoveryPending = nullptr;           // "RecoveryCopyPending": a change made while busy
    std::unique_ptr<QThreadPool> FRecoveryWriter; // one thread: the copies' flushes to the disk
    std::string FRecoveryFolder, FStartsFolder;   // empty: no configuration folder, no copy
    Recovery::TOwnCopy FOwnCopy;                  // this start's copy; no token: none can be kept
    std::string FInstallation;                    // the program's folder, named in the copy
    int64_t FLastChangeAt = 0;                    // seconds since 1970
    bool FRestoring = false;                      // a copy's changes are taken: their time stays
    bool FRecoveryNotWrittenSaid = false;         // a copy not written is said once a start
    // The project's file as it was opened or last saved here (or as a restored copy's changes
    // found it): a Save over it asks first where it no longer is so. Empty path: none.
    std::string FFileBasePath;
    Recovery::TFileState FFileBase;
    std::string FFileBaseWritten; // the file a write to that path changed then (a link's target)
    // Sets up the copy and, once the window is shown, offers the copies of ended starts.
    void CreateRecoveryCopy();
    // The one rule: while the open project has unsaved changes this start's copy holds them all
    // (written at once, at each change), else there is none. Told by the document at each setting
    // of its changed state.
    void RecoveryCopyFollowsState();
    void WriteRecoveryCopy();
    void RecoveryCopyNotWritten(const std::string& reason);
    // Notes the project's file as it is now (after an open or a save).
    void NoteProjectFile();
    // Each copy of an ended start, once: Yes restores it, No removes it, closing the question
    // leaves it; the damaged copies set aside are named in one message.
    void OfferRecoveryCopies();
    // Opens the project with the copy's changes, shown changed, its file untouched; the copy is
    // held until this start's own copy holds the changes, then removed.
    void RestoreRecoveryCopy(Recovery::TFoundCopy found);

    // ---- the plate drawing (MainFormDrawing.cpp) ----
    std::unique_ptr<TGLMaterialLibrary> glMaterialLib;
    std::unique_ptr<TGrafikanzeige> FGrafik;
    std::unique_ptr<TEditExitProcs> FQuickRules; // the input rules of the quick editor
    int FWheelRest = 0;                          // wheel delta not yet turned into a step
    bool FSmallDrawingFitPending = false;        // a fit of the small drawing waits for its new size
};
