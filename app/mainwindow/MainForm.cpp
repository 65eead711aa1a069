// The main window: start-up, shutdown and the project commands.

#include "app/mainwindow/MainForm.h"

#include "app/core/ApplyProjectSteps.h"
#include "app/core/EditExitProcedures.h"
#include "app/core/InstallationCheck.h"
#include "app/core/LanguageChoice.h"
#include "app/core/WindowPlacement.h"
#include "app/dialogs/ColorDesignForm.h"
#include "app/dialogs/QuelvoAdd.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "app/widgets/HandlerGuard.h"
#include "app/widgets/InfoFenster.h"
#include "app/widgets/ToolkitLanguage.h"
#include "dataobjects/UniErrors.h"
#include "dataobjects/UniObject.h"
#include "drawing/Grafikanzeige.h"
#include "platform/scene/GLMaterials.h"
#include "platform/scene/SwallowedFailures.h"
#include "platform/widgets/FramePlacement.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/ValidateEdit.h"
#include "platform/widgets/VirtualTrees.h"
#include "platform/win/NumberInput.h"
#include "platform/win/Registry.h"
#include "platform/win/SingleInstance.h"
#include "platform/win/SpecialFolders.h"
#include "platform/win/TextConvert.h"
#include "platform/win/WideText.h"
#include "project/Extini_nav.h"
#include "project/GetResources.h"
#include "project/Paths.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"
#include "project/ui/MyTntDialogs.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSocketNotifier>
#include <QStatusBar>
#include <QTextEdit>
#include <QThreadPool>
#include <QWindow>

#include <type_traits>
#include <vector>

void TMainFormServices::ShowPlainErrorMessage(const QString& message) {
    ShowPlainMessageBox(nullptr, QMessageBox::Critical, QStringLiteral("Quelvo Helmquad"), message);
}

// The pictures are compiled into the window library; a static library needs them registered.
static void InitPictures() {
    Q_INIT_RESOURCE(quelvo_pictures);
}

namespace {

constexpr char16_t kApplicationTitle[] = u"Quelvo Helmquad";
const QString kProjectFilter = QStringLiteral("*.rzq|*.rzq");
const QString kProjectExtension = QStringLiteral("rzq");

// The store's messages, once a language is loaded, go to the localized message dialog.
// The store's buttons as a button set (the store passes a bit mask or the set itself).
template <class TButtons> TMsgDlgButtons ToButtonSet(const TButtons& buttons) {
    if constexpr (std::is_integral_v<TButtons>) {
        TMsgDlgButtons set;
        for (int b = 0; b < MsgDlgBtnCount; ++b)
            if (buttons & (TButtons(1) << b)) set.Include(TMsgDlgBtn(b));
        return set;
    } else
        return buttons;
}

int32_t ShowStoreMessage(const std::string& text, TUniMsgDlgType type, TUniMsgDlgButtons buttons,
                         int32_t help) {
    TMsgDlgButtons shown = ToButtonSet(buttons);
    if (shown.Empty()) shown.Include(mbOK);
    return LocalizedMessageDlg(QString::fromUtf8(text.c_str()), TMsgDlgType(type), shown, help);
}

// Drops a tree's image list and every event handler.
void DetachTree(TVirtualStringTree& tree) {
    tree.Images = nullptr;
    tree.OnGetText = nullptr;
    tree.OnPaintText = nullptr;
    tree.OnGetImageIndex = nullptr;
    tree.OnGetHint = nullptr;
    tree.OnChecked = nullptr;
    tree.OnFocusChanging = nullptr;
    tree.OnFocusChanged = nullptr;
    tree.OnCompareNodes = nullptr;
    tree.OnHeaderClick = nullptr;
    tree.OnInitNode = nullptr;
    tree.OnBeforeCellPaint = nullptr;
    tree.OnAfterCellPaint = nullptr;
    tree.OnEditing = nullptr;
    tree.OnCreateEditor = nullptr;
    tree.OnMouseMove = nullptr;
    tree.OnMouseDown = nullptr;
    tree.OnKeyDown = nullptr;
}

} // namespace

TformQuelvoDuebelMain::TformQuelvoDuebelMain(TMainFormServices services, QWidget* parent)
    : QMainWindow(parent), FServices(std::move(services)) {
    setObjectName(QStringLiteral("formQuelvoDuebelMain"));
    Guarded([this] { FormCreate(); });
}

TformQuelvoDuebelMain::~TformQuelvoDuebelMain() {
    qApp->removeEventFilter(this);
    // The children outlive this part of the window (they go with the QWidget under it), and
    // losing the focus or their pages while they go makes them signal: from here on none of
    // them reaches the window's handlers.
    for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
    FormDestroy();
}

void TformQuelvoDuebelMain::Guarded(const std::function<void()>& handler) {
    RunGuarded(handler, FServices.ExceptionMessage);
}

QString TformQuelvoDuebelMain::Text(int id) const {
    return LanguageText(id);
}

QString TformQuelvoDuebelMain::FormatText(int id, const QString& argument) const {
    return FormatText(id, {argument});
}

QString TformQuelvoDuebelMain::FormatText(int id, std::initializer_list<QString> arguments) const {
    QString text = Text(id);
    int from = 0;
    for (const QString& argument : arguments) {
        const int at = text.indexOf(QLatin1String("%s"), from);
        if (at < 0) break;
        text.replace(at, 2, argument);
        from = at + argument.size();
    }
    return text;
}

void TformQuelvoDuebelMain::OnTriggered(QAction* action, void (TformQuelvoDuebelMain::*handler)()) {
    connect(action, &QAction::triggered, this,
            [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
}

// ---- start-up --------------------------------------------------------------------------------

void TformQuelvoDuebelMain::FormCreate() {
    InitPictures();
    setMinimumSize(800, 600);
    QApplication::setApplicationName(QString::fromStdU16String(kApplicationTitle));
    // List and index errors of the store are exceptions; the handlers show them.
    UniErrorsAsMessages = false;
    UniIndexErrorsAsMessages = false;
    UniOnError = ShowStoreMessage;
    // The locale's separator where the program can write and read it back, else the point.
    UniFormatSettings.DecimalSeparator =
        static_cast<char>(ShownDecimalSeparator(QLocale().decimalPoint().toStdU16String()));

    LanguageLoader = std::make_unique<TGetResources>(1);
    FToolkitLanguage = std::make_unique<TToolkitLanguage>();
    FParameters.reset();
    FStarted = false;
    setWindowTitle(QString::fromStdU16String(kApplicationTitle));

    CreateActions();
    CreateMenus();
    CreateLayout();
    ConnectProjectPage();

    // The installation record and a language library first: the rest of the installation is
    // checked in the program's language, once the settings name it.
    if (!CheckInstallation(true)) return;

    // The first installed language that loads.
    const int32_t first =
        SelectFirstLoadableLanguage([](int32_t n) { return LanguageLoader->LanguageAvailable(n); },
                                    [](int32_t n) { return LanguageLoader->SelectLanguage(n); });
    if (first < 0) {
        FServices.PlainErrorMessage(QString::fromStdU16String(kNoLanguageMessage));
        return;
    }

    FParameters = std::make_unique<TParameters>([](int32_t id) { return LanguageLoader->GetText(id); });
    // Told once the window is up, under the caption of the language then in use.
    FParameters->OnSettingsMessage = [this](const std::string& message) {
        const QString text = QString::fromUtf8(message.c_str());
        ShowWhenOnScreen("SettingsFailureWhenShown",
                         [text] { LocalizedMessageDlg(text, mtError, {mbOK}, 0); });
    };
    FParameters->NewProject();
    FParameters->LoadSettings();

    const TSettingsLanguageChoice choice =
        ChooseSettingsLanguage(FParameters->Settings->GetLanguage(), FParameters->SetupLanguage(),
                               [](int32_t n) { return LanguageLoader->LanguageAvailable(n); });
    if (choice.ShowNote) FParameters->Settings->SetLanguage(choice.Language);
    // Everything said from here on (the note, the rest of the installation check, the
    // catalogues' refusals) is said in the settings' language; when its library does not load,
    // the loaded one stays (and the settings take it below).
    LanguageLoader->SelectLanguage(FParameters->Settings->GetLanguage());
    if (choice.ShowNote)
        LocalizedMessageDlg(QString::fromStdU16String(kLanguageFallbackNote), mtWarning, {mbOK}, 0);
    if (!CheckInstallation(false)) {
        FParameters.reset();
        return;
    }

    FExNav = std::make_unique<TExNav>([](int32_t id) { return LanguageLoader->GetText(id); });
    FPlausibilityErrors = std::make_unique<TUniversalList>();
    // ---- parts of the data entry and calculation are created here ----
    FTreeHandler = std::make_unique<TQuelvoTreeHandler>(FParameters.get(), this, FExNav.get());
    for (TVirtualStringTree* tree : {vstDuebel, vstShortResult, vstResultOverview}) tree->Images = &FIcons;
    FTreeHandler->BindAnchorTree(vstDuebel);
    FTreeHandler->BindShortResultTree(vstShortResult);
    FTreeHandler->BindOverviewTree(vstResultOverview);
    CreateDataEntry();

    CreateDrawing();
    ConnectChangeCommands();

    UpdateRecentFilesMenu();
    SetNoProjectState(true);
    // The settings' language; when its library does not load, the loaded one is kept in the
    // settings and its texts are applied.
    if (!SwitchLanguage(FParameters->Settings->GetLanguage())) {
        FParameters->Settings->SetLanguage(LanguageLoader->LanguageCode() + 1);
        ApplyWindowTexts();
    }
    SetInfoControl(TntRichEditInfoFenster);
    SetInfoEnabled(FParameters->Settings->GetInfoWindowEnabled());
    LoadWindowPictures();
    UpdateWindowCaption();
    FParameters->SetModified(false);

    for (QAction* command :
         {actSpracheDeutsch, actSpracheEnglisch, actSpracheRussisch, actSpracheFinnisch, actSpracheSchwedisch,
          actSprachePolnisch, actSpracheFranzoesisch, actSpracheLitauisch})
        UpdateLanguageCommands(command);

    FColorDesign = std::make_unique<TFormColorDesign>(this);
    FColorDesign->OnApply = [this](TFormColorDesign* sender) { ColorDesignChanged(sender); };
    ApplyColors(*FParameters->Colors);

    RestoreWindowPlacement();
    FZoomedToPlate = true;
    UpdateRecentFilesMenu();
    FStarted = true;
    cbPerspektivischeDarstellung->setVisible(false);
    qApp->installEventFilter(this);
    CreateRecoveryCopy();

    // The project named on the command line; what failed is said once the window is shown.
    const QStringList& arguments = FServices.CommandLineArguments;
    if (!arguments.isEmpty()) {
        try {
            OpenProjectFile(arguments.first(), false, true);
        } catch (...) {
            LogSwallowedFailure("Project named on the command line not opened");
        }
    }
}

bool TformQuelvoDuebelMain::CheckInstallation(bool languageOnly) {
    TInstallationFacts facts;
    facts.RecordFault = LanguageLoader->Record().FaultCause();
    facts.LanguageInstalled = LanguageLoader->FirstAvailableLanguage() != -1;
    facts.CommonFilesFolder = Win::CommonFilesFolder();
    facts.Texts = [](int32_t id) { return LanguageLoader->GetText(id); };
    // Without the record no language library can be trusted: its message is said in the
    // settings' language from the texts built into the program.
    if (!facts.RecordFault.Empty()) {
        TParameters settings([](int32_t) { return std::u16string(); });
        settings.LoadSettings();
        facts.Language = settings.Settings->GetLanguage();
    }
    const auto message = languageOnly ? CheckInstallationLanguage(facts) : CheckInstallationFacts(facts);
    if (!message) return true;
    // Before a language is loaded the plain box says it; once one is, the language's error box
    // (its caption and button), as every other box of the start.
    if (languageOnly)
        FServices.PlainErrorMessage(QString::fromStdU16String(*message));
    else
        LocalizedMessageDlg(QString::fromStdU16String(*message), mtError, {mbOK}, 0);
    return false;
}

void TformQuelvoDuebelMain::UpdateLanguageCommands(QAction* command) {
    command->setVisible(LanguageLoader && LanguageLoader->LanguageAvailable(command->data().toInt()));
}

void TformQuelvoDuebelMain::RestoreWindowPlacement() {
    // The stored bounds are the frame's, in the desktop's pixels, checked against the monitors of
    // the desktop the window opens on (the primary screen's), each with its free area.
    std::vector<TMonitorFacts> monitors;
    if (const QScreen* primary = QGuiApplication::primaryScreen()) {
        const auto rect = [](const QRect& r) { return TDesktopRect{r.x(), r.y(), r.width(), r.height()}; };
        for (const QScreen* screen : primary->virtualSiblings())
            monitors.push_back({rect(screen->geometry()), rect(screen->availableGeometry()),
                                int32_t(screen->logicalDotsPerInch() + 0.5), screen == primary});
    }
    TWindowPlacement stored;
    stored.Top = FParameters->Settings->GetWindowTop();
    stored.Left = FParameters->Settings->GetWindowLeft();
    stored.Width = FParameters->Settings->GetWindowWidth();
    stored.Height = FParameters->Settings->GetWindowHeight();
    stored.Maximized = FParameters->Settings->GetWindowMaximized();
    const TWindowPlacement p = RestoredPlacement(stored, monitors);
    PlaceByOuterBounds(*this, QRect(p.Left, p.Top, p.Width, p.Height));
    if (p.Maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void TformQuelvoDuebelMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (FStarted && !event->spontaneous())
        QMetaObject::invokeMethod(
            this, [this] { Guarded([this] { TntFormShow(); }); }, Qt::QueuedConnection);
}

void TformQuelvoDuebelMain::TntFormShow() {
    Win::TRegistry registry(Win::TRootKey::CurrentUser);
    // A damaged user hive is read for what it holds but never rewritten: the engineer is told.
    if (registry.HiveDamaged())
        LocalizedMessageDlg(Text(TextId::ErrorInRegistry) + QStringLiteral(":\n") +
                                QString::fromStdString(registry.HivePath().string()),
                            mtWarning, {mbOK}, 0);
    if (!registry.OpenKey(kQuelvoRegistryKey, true)) return;
    const bool exists = registry.ValueExists(kShowAddValue);
    const auto value = registry.ReadInteger(kShowAddValue);
    if (exists && value != 1) return;
    TQuelvoAddForm picture(this);
    picture.exec();
}

void TformQuelvoDuebelMain::ComeToFront() {
    if (isMinimized()) setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TformQuelvoDuebelMain::WatchSingleInstance(Win::TSingleInstance* guard) {
    FInstanceGuard = guard;
    if (guard == nullptr || guard->ListenHandle() < 0) return;
    FInstanceNotifier = new QSocketNotifier(guard->ListenHandle(), QSocketNotifier::Read, this);
    connect(FInstanceNotifier, &QSocketNotifier::activated, this, [this] {
        Guarded([this] {
            if (FInstanceGuard->TakeMessages()) ComeToFront();
        });
    });
}

// ---- shutdown --------------------------------------------------------------------------------

void TformQuelvoDuebelMain::actExitProgramExecute() {
    close();
}

void TformQuelvoDuebelMain::closeEvent(QCloseEvent* event) {
    // Qt accepts a close by default: refuse first, so that nothing thrown below closes it.
    event->ignore();
    bool canClose = false;
    Guarded([&] { canClose = TntFormCloseQuery(); });
    if (!canClose) return;
    // The changes were saved or given up.
    if (FParameters) FParameters->SetModified(false);
    FinishRecoveryWrites();
    event->accept();
}

bool TformQuelvoDuebelMain::TntFormCloseQuery() {
    if (!FParameters) return true;
    // The placement and the settings file are stored also when the close is cancelled; a
    // failing question or save must not stop that.
    struct TStoreSettings {
        TformQuelvoDuebelMain* Form;
        ~TStoreSettings() {
            TParameters& p = *Form->FParameters;
            const QRect g = OuterBounds(*Form);
            p.Settings->SetWindowTop(g.top());
            p.Settings->SetWindowLeft(g.left());
            p.Settings->SetWindowWidth(g.width());
            p.Settings->SetWindowHeight(g.height());
            p.Settings->SetWindowMaximized(Form->isMaximized());
            try {
                p.SaveSettings();
            } catch (const std::exception& error) {
                if (Form->FServices.ExceptionMessage)
                    Form->FServices.ExceptionMessage(QString::fromUtf8(error.what()));
            }
        }
    } store{this};
    return EndEditsAndAskSaveChanges();
}

void TformQuelvoDuebelMain::FormDestroy() {
    FinishRecoveryWrites();
    delete FRefusalWatch; // it speaks to the status line, which goes with the window
    // An open in-place edit is dropped before the project it would store into goes.
    for (TVirtualStringTree* tree : {vstDataGeometrie, vstDataBelastung})
        if (tree) tree->CancelEditNode();
    SetInfoControl(nullptr);
    // The trees outlive the parts that answer their events (they go with the window's
    // children): from here on they ask nobody.
    for (TVirtualStringTree* tree : findChildren<TVirtualStringTree*>()) DetachTree(*tree);
    FColorDesign.reset();
    // ---- parts of the data entry and calculation are freed here, in reverse order ----
    FreeDrawing();
    FTreeHandler.reset();
    FInputRules.reset();
    FPlausibilityErrors.reset();
    FExNav.reset();
    FParameters.reset();
    LanguageLoader.reset();
}

// ---- project commands ------------------------------------------------------------------------

bool TformQuelvoDuebelMain::AskSaveChanges() {
    const QString name = QString::fromStdString(FParameters->FileName);
    const int answer = LocalizedMessageDlg(FormatText(TextId::WouldYouLikeToSave, name), mtConfirmation,
                                           {mbYes, mbNo, mbCancel}, 0);
    if (answer == mrNo) return true;
    if (answer != mrYes) return false;
    TTntSaveDialog dialog(this);
    dialog.Title = Text(TextId::Save);
    dialog.DefaultExt = kProjectExtension;
    dialog.Filter = kProjectFilter;
    dialog.Options = TOpenOptions{ofHideReadOnly, ofPathMustExist, ofEnableSizing};
    if (!dialog.Execute() || !WriteProjectFile(dialog.FileName(), true)) return false;
    actSaveProject->setEnabled(false);
    return true;
}

bool TformQuelvoDuebelMain::EndEditsAndAskSaveChanges() {
    // A refused entry holds Close and Exit before any question, as it holds New and Open: the
    // project, changed or not, would go without the text typed into it.
    if (!CommitEditsForCommand()) return false;
    return !FParameters->Modified() || AskSaveChanges();
}

void TformQuelvoDuebelMain::actNewProjectExecute() {
    // A typed entry counts as a change of the project it was typed into.
    if (!CommitEditsForCommand()) return;
    if (FParameters->Modified() && !AskSaveChanges()) return;
    FParameters->NewProjectCommand();
    FParameters->LoadSigns.Reset();
    update();
    ApplyProject();
    NoteProjectFile();
}

void TformQuelvoDuebelMain::actCloseProjectExecute() {
    if (!EndEditsAndAskSaveChanges()) return;
    SetNoProjectState(true);
    FParameters->NewProject();
    NoteProjectFile();
    UpdateWindowCaption();
}

void TformQuelvoDuebelMain::ApplyProject() {
    // 1. Caption and status bar.
    UpdateWindowCaption();
    SetStatusFile(QString::fromStdString(FParameters->FileName));
    SetStatusAnchor(QString());
    // 2. The tree handler's notifications.
    ConnectTreeHandler();
    // 3. The plate drawing's notifications.
    SetDrawingNotifications();
    // 4. The quick editor's size.
    SizeQuickEditor();
    // 5. The info window from the settings.
    actViewInfoFenster->setChecked(FParameters->Settings->GetInfoWindowEnabled());
    actViewInfoFensterExecute();
    // 6. The diameter combo box.
    FillDiameterCombo();
    // 7. The filter commands from the project.
    UpdateFilterCommands();
    // 8. The anchor list and the input trees.
    FTreeHandler->FillAnchorList(vstDuebel);
    FTreeHandler->FillGeometryTree(vstDataGeometrie);
    FTreeHandler->FillLoadTree(vstDataBelastung);
    // 9. The load-direction signs.
    StoreLoadSigns(*FParameters);
    // 10. Load inputs and the layout checks of the anchors.
    UpdateLoadInputs();
    CheckAnchorLayouts();
    // 11. The project's change notification.
    FParameters->OnChange = [this](void*) {
        if (!NoProjectState()) ProjectChanged();
    };
    // 12. The project-data page.
    FillProjectPage();
    // 13. The custom anchors.
    ApplyCustomAnchors();
    // 14. The first row of the anchor list.
    for (PVirtualNode row : vstDuebel->Children(nullptr)) {
        if (!vstDuebel->IsVisible(row)) continue;
        vstDuebel->SetFocusedNode(row);
        vstDuebel->SetSelected(row, true);
        break;
    }
    // 15. Plate dimensions by the anchor pattern.
    InitLayoutDimensions();
    // 16. The drawing.
    RedrawDrawing();
    // 17. All anchors ticked.
    FTreeHandler->CheckAllAnchors(vstDuebel, true);
    // 18. The project pages.
    SetNoProjectState(false);
    // 19. The Calc command follows the plausibility rules.
    PlausibilityRules();
    // 20. The refresh after a change.
    RefreshAfterChange();
    // 21. The designation of a missing connection profile.
    NameMissingProfile(*FParameters, Text(TextId::NoProfile).toStdU16String());
    // 22. Unmodified.
    FParameters->SetModified(false);
}

void TformQuelvoDuebelMain::UpdateWindowCaption() {
    const QString name = QFileInfo(QString::fromStdString(FParameters->FileName)).fileName();
    QString caption = name;
    // Changes not yet saved are marked before the project's name.
    if (!caption.isEmpty() && !FNoProject && FParameters->Modified()) caption.prepend(QLatin1Char('*'));
    if (!caption.isEmpty()) caption += QStringLiteral(" - ");
    caption += Text(TextId::QuelvoHelmquad);
    setWindowTitle(PlainWindowTitle(caption));
    QApplication::setApplicationName(caption);
}

void TformQuelvoDuebelMain::UpdateRecentFilesMenu() {
    for (QAction* entry : menuItemLastOpenFile) entry->setVisible(false);
    bool any = false;
    if (FParameters) {
        const auto& files = FParameters->Settings->RecentFiles();
        for (size_t i = 0; i < files.size() && i < 4; ++i) {
            const QString path = QString::fromStdU16String(files[i]);
            const bool exists = !path.isEmpty() && Win::FileExists(Win::PathFromWide(files[i]));
            menuItemLastOpenFile[i]->setText(exists ? PlainCaption(path) : QString());
            menuItemLastOpenFile[i]->setData(exists ? path : QString());
            menuItemLastOpenFile[i]->setVisible(exists);
            any = any || exists;
        }
    }
    menuItemLastOpenFiles->menuAction()->setVisible(any);
}
