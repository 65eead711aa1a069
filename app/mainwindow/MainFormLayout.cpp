// The main window's controls: commands, menus, tool bar, left pane, pages and status bar.

#include "app/mainwindow/MainForm.h"
#include "app/mainwindow/QuelvoTreeHandler.h"

#include "app/widgets/WidePicCombo.h"
#include "platform/widgets/VirtualTrees.h"
#include "project/ui/DateFormat.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Sets the Qt object name from a UTF-8 C string and returns the same pointer with its own type, so
// a widget can be created, named and stored in one expression. The filter buttons and the
// project-page icons build their own names from these names.
template <class T> T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

// The parent may be nullptr, as for scroll-area contents. QScrollArea::setWidget later takes those
// over and reparents them.
QFrame* Panel(QWidget* parent, const char* name) {
    return Named(new QFrame(parent), name);
}

// A string tree of the data entry with its columns.
TVirtualStringTree* StringTree(QWidget* parent, const char* name, int columns) {
    // Every column starts with an empty caption and a width of 100. The caller fixes the count: 4
    // for the anchor list, 3 for the input trees and the short result, and 7 for the result
    // overview.
    auto* tree = Named(new TVirtualStringTree(parent), name);
    // In the input trees, columns 0, 1 and 2 hold label, value and unit. FitInputTreeLabels sizes
    // them by those indices, so the count of 3 must stay.
    for (int i = 0; i < columns; ++i) tree->AddColumn(QString(), 100);
    return tree;
}

// A page with a vertical layout without margins.
QVBoxLayout* PageLayout(QWidget* page) {
    // The layout is returned so the caller can add the page's single child in the same expression.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace

// Creates every command, naming and parenting each one to the window. CreateMenus and CreateLayout
// add these member pointers to menus, tool bars and buttons, so this method must run before both.
// Apart from the Editor, no action gets a text here.
void TformQuelvoDuebelMain::CreateActions() {
    // Writes the new action into the referenced member and returns it, so a shortcut can be
    // chained onto the call. The window is the parent, so it owns every action.
    auto make = [this](QAction*& action, const char* name, bool checkable = false) {
        action = new QAction(this);
        action->setObjectName(QString::fromUtf8(name));
        action->setCheckable(checkable);
        return action;
    };
    // The command has two shortcuts, Ctrl+Insert and Ctrl+N. QAction treats the first in the list
    // as the primary one, the one shown in menus.
    make(actNewProject, "actNewProject")
        ->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Insert), QKeySequence(Qt::CTRL | Qt::Key_N)});
    make(actOpenProject, "actOpenProject")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    make(actSaveProject, "actSaveProject")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    make(actSaveProjectAs, "actSaveProjectAs")->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    make(actCloseProject, "actCloseProject")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    make(actPrintPreview, "actPrintPreview");
    make(actCalcProject, "actCalcProject");
    make(actExitProgram, "actExitProgram")->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    make(actGoToWebsite, "actGoToWebsite");
    make(actInternetUpdate, "actInternetUpdate");
    make(actShowAboutDialog, "actShowAboutDialog");
    // Checkable commands keep an on/off state. A menu entry and a tool button bound to the same
    // action show that state together.
    make(actViewInfoFenster, "actViewInfoFenster", true);
    make(actShowCustomDuebel, "actShowCustomDuebel", true);
    make(actSelectAll, "actSelectAll");
    make(actSelectNone, "actSelectNone");
    make(actOptimizeColumnWidth, "actOptimizeColumnWidth");
    make(actShowVerzinkteDuebel, "actShowVerzinkteDuebel", true);
    make(actShowEdelstahlDuebel, "actShowEdelstahlDuebel", true);
    make(actShowHCRDuebel, "actShowHCRDuebel", true);
    make(actShowAlleDuebelKategorien, "actShowAlleDuebelKategorien", true);
    make(actShowSpreizduebel, "actShowSpreizduebel", true);
    make(actShowVerbundduebel, "actShowVerbundduebel", true);
    make(actShowHinterschnittduebel, "actShowHinterschnittduebel", true);
    make(actShowSonstigeDuebel, "actShowSonstigeDuebel", true);
    make(actZoomAlles, "actZoomAlles");
    make(actZoomIn, "actZoomIn");
    make(actZoomOut, "actZoomOut");
    make(actZoomPan, "actZoomPan", true);
    make(actZoomOriginal, "actZoomOriginal");
    make(actZoomAnkerplatte, "actZoomAnkerplatte");
    make(actZoomFenster, "actZoomFenster");
    make(actZoomRotate, "actZoomRotate", true);
    // This is the only action with an object name other than its member name ("Editor1"), and the
    // only one given a text here. Its menu is hidden in CreateMenus.
    make(actEditor, "Editor1")->setText(QStringLiteral("Editor"));
    // Pairs the address of a member action pointer with its object name and a tag, so a single
    // loop can create all the language commands.
    struct TLanguageCommand {
        QAction** Action;
        const char* Name;
        int Tag;
    };
    // Each tag goes into the action's data, so the one shared handler can tell from the action it
    // is passed which command fired.
    const TLanguageCommand languages[] = {
        {&actSpracheDeutsch, "actSpracheDeutsch", 2},
        {&actSpracheEnglisch, "actSpracheEnglisch", 3},
        {&actSpracheRussisch, "actSpracheRussisch", 4},
        {&actSpracheFinnisch, "actSpracheFinnisch", 5},
        {&actSpracheSchwedisch, "actSpracheSchwedisch", 6},
        {&actSprachePolnisch, "actSprachePolnisch", 7},
        {&actSpracheFranzoesisch, "actSpracheFranzoesisch", 8},
        {&actSpracheLitauisch, "actSpracheLitauisch", 9},
    };
    // All eight language commands go to actSpracheDeutschExecute with their own action. Guarded
    // wraps each call, as with every other handler in this file.
    for (const TLanguageCommand& l : languages) {
        QAction* action = make(*l.Action, l.Name);
        action->setData(l.Tag);
        // The window is the connection's context, so the connection ends when the window is
        // destroyed. The action pointer is captured by value, per command.
        connect(action, &QAction::triggered, this,
                [this, action] { Guarded([this, action] { actSpracheDeutschExecute(action); }); });
    }
    make(TntActionAPRechteck, "TntActionAPRechteck");
    make(TntActionAPKreis, "TntActionAPKreis");
    make(TntActionAPEllipse, "TntActionAPEllipse");
    make(TntActionAPRhombus, "TntActionAPRhombus");
    make(TntActionAPAchteck, "TntActionAPAchteck");
    make(TntActionAPSechseckHoch, "TntActionAPSechseckHoch");
    make(TntActionAPSechseckBreit, "TntActionAPSechseckBreit");
    // Four recent-file entries, named menuItemLastOpenFile0 to menuItemLastOpenFile3, start
    // hidden. They stay invisible until something sets them visible.
    for (int i = 0; i < 4; ++i) {
        menuItemLastOpenFile[i] = new QAction(this);
        menuItemLastOpenFile[i]->setObjectName(QStringLiteral("menuItemLastOpenFile%1").arg(i));
        menuItemLastOpenFile[i]->setVisible(false);
    }

    // The zoom, filter, category, selection, column and plate-shape commands get no handler in
    // this method.
    OnTriggered(actNewProject, &TformQuelvoDuebelMain::actNewProjectExecute);
    OnTriggered(actCloseProject, &TformQuelvoDuebelMain::actCloseProjectExecute);
    OnTriggered(actOpenProject, &TformQuelvoDuebelMain::actOpenProjectExecute);
    OnTriggered(actSaveProject, &TformQuelvoDuebelMain::actSaveProjectExecute);
    OnTriggered(actSaveProjectAs, &TformQuelvoDuebelMain::actSaveProjectAsExecute);
    // All four recent-file entries share menuItemLastOpenFile0Click and pass their own action, so
    // the handler can tell which entry was chosen.
    for (QAction* entry : menuItemLastOpenFile)
        connect(entry, &QAction::triggered, this,
                [this, entry] { Guarded([this, entry] { menuItemLastOpenFile0Click(entry); }); });
    OnTriggered(actExitProgram, &TformQuelvoDuebelMain::actExitProgramExecute);
    OnTriggered(actViewInfoFenster, &TformQuelvoDuebelMain::actViewInfoFensterExecute);
    OnTriggered(actGoToWebsite, &TformQuelvoDuebelMain::actGoToWebsiteExecute);
    OnTriggered(actInternetUpdate, &TformQuelvoDuebelMain::actInternetUpdateExecute);
    OnTriggered(actShowAboutDialog, &TformQuelvoDuebelMain::actShowAboutDialogExecute);
    OnTriggered(actPrintPreview, &TformQuelvoDuebelMain::actPrintPreviewExecute);
    OnTriggered(actCalcProject, &TformQuelvoDuebelMain::actCalcProjectExecute);
    OnTriggered(actEditor, &TformQuelvoDuebelMain::Editor1Click);
    // The zoom commands act on the drawing; they exist with their texts and do nothing until
    // the drawing is there.
}

// Builds the menu bar and the free-standing popup menus from the actions created in CreateActions.
// Every title except Design is an empty string here.
void TformQuelvoDuebelMain::CreateMenus() {
    auto* bar = menuBar();
    menuItemProject = Named(bar->addMenu(QString()), "menuItemProject");
    menuItemProject->addAction(actNewProject);
    menuItemProject->addAction(actOpenProject);
    // The recent-files submenu holds the four entries in index order, between Open and Save.
    menuItemLastOpenFiles = Named(menuItemProject->addMenu(QString()), "menuItemLastOpenFiles");
    for (QAction* entry : menuItemLastOpenFile) menuItemLastOpenFiles->addAction(entry);
    menuItemProject->addAction(actSaveProject);
    menuItemProject->addAction(actSaveProjectAs);
    menuItemProject->addAction(actCloseProject);
    menuItemProject->addAction(actPrintPreview);
    // The separator before Exit is kept in a member, unlike the other separators in the project
    // menu.
    menuSeparatorExit = menuItemProject->addSeparator();
    menuItemProject->addAction(actExitProgram);

    menuItemView = Named(bar->addMenu(QString()), "menuItemView");
    menuItemView->addAction(actViewInfoFenster);
    // actShowCustomDuebel also appears in the anchor list's popup. Because it is one action, both
    // entries share its checked state and text.
    menuItemView->addAction(actShowCustomDuebel);

    menuItemSprache = Named(bar->addMenu(QString()), "menuItemSprache");
    // The language popup is not in the menu bar. It holds the same eight actions as the language
    // menu, and tbSprachauswahl opens it from the tool bar.
    popupSprachauswahl = Named(new QMenu(this), "popupSprachauswahl");
    for (QAction* command :
         {actSpracheDeutsch, actSpracheEnglisch, actSpracheRussisch, actSpracheFinnisch, actSpracheSchwedisch,
          actSprachePolnisch, actSpracheFranzoesisch, actSpracheLitauisch}) {
        menuItemSprache->addAction(command);
        popupSprachauswahl->addAction(command);
    }

    menuItemInfo = Named(bar->addMenu(QString()), "menuItemInfo");
    menuItemInfo->addAction(actGoToWebsite);
    menuItemInfo->addAction(actInternetUpdate);
    menuItemInfo->addAction(actShowAboutDialog);

    menuItemDesign = Named(bar->addMenu(QStringLiteral("Design")), "menuItemDesign");
    menuItemDesign->addAction(actEditor);
    // The Design menu is hidden through its menu action, so the Editor command can't be reached
    // from the menu bar until something makes that action visible.
    menuItemDesign->menuAction()->setVisible(false);

    // The anchor list's popup menu: products, selection and columns.
    popupDuebel = Named(new QMenu(this), "popupDuebel");
    // These three submenus are not stored in members; only their object names identify them.
    Named(popupDuebel->addMenu(QString()), "menuItemDuebelDokumente");
    Named(popupDuebel->addMenu(QString()), "menuItemDuebelBilder");
    Named(popupDuebel->addMenu(QString()), "menuItemZeichnungen");
    popupDuebel->addSeparator();
    popupDuebel->addAction(actSelectAll);
    popupDuebel->addAction(actSelectNone);
    popupDuebel->addAction(actOptimizeColumnWidth);
    // This separator is named and kept, unlike the one above it, and stands just before the
    // custom-anchor command.
    menuSeparatorCustom = Named(popupDuebel->addSeparator(), "menuSeparatorCustom");
    popupDuebel->addAction(actShowCustomDuebel);

    // The object name "TntPopupMenuAPForm" differs from the member name popupPlateShape. The seven
    // plate-shape actions get no handler here.
    popupPlateShape = Named(new QMenu(this), "TntPopupMenuAPForm");
    for (QAction* shape : {TntActionAPRechteck, TntActionAPKreis, TntActionAPEllipse, TntActionAPRhombus,
                           TntActionAPAchteck, TntActionAPSechseckHoch, TntActionAPSechseckBreit})
        popupPlateShape->addAction(shape);

    // This popup is opened by tbShowDuebelKategorien in the left pane's filter bar.
    popupDuebelKategorien = Named(new QMenu(this), "popupDuebelKategorien");
    for (QAction* category : {actShowAlleDuebelKategorien, actShowSpreizduebel, actShowVerbundduebel,
                              actShowHinterschnittduebel, actShowSonstigeDuebel})
        popupDuebelKategorien->addAction(category);
}

// Lays out the central widget as a vertical stack: the tool bar panel, then the splitter with
// stretch 1. The status bar is set separately. It uses the actions and the language and category
// popups, so CreateActions and CreateMenus must run before it.
void TformQuelvoDuebelMain::CreateLayout() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("panelMain"));
    setCentralWidget(central);
    auto* mainLayout = PageLayout(central);

    // Tool bar with the logo at the right.
    panelToolbar = Panel(central, "panelToolbar");
    auto* toolbarLayout = new QHBoxLayout(panelToolbar);
    // The 4-pixel right margin keeps the logo off the window edge.
    toolbarLayout->setContentsMargins(0, 0, 4, 0);
    toolbarMain = Named(new QToolBar(panelToolbar), "toolbarMain");
    // Tool bar icons are 16 by 16, the same size as the zoom tool bar's.
    toolbarMain->setIconSize(QSize(16, 16));
    toolbarMain->addAction(actNewProject);
    toolbarMain->addAction(actOpenProject);
    toolbarMain->addAction(actSaveProject);
    toolbarMain->addAction(actCloseProject);
    toolbarMain->addSeparator();
    toolbarMain->addAction(actCalcProject);
    toolbarMain->addAction(actPrintPreview);
    // This separator is kept in tbTrenner2 and named, unlike the first one.
    tbTrenner2 = toolbarMain->addSeparator();
    tbTrenner2->setObjectName(QStringLiteral("tbTrenner2"));
    tbSprachauswahl = Named(new QToolButton(toolbarMain), "tbSprachauswahl");
    tbSprachauswahl->setMenu(popupSprachauswahl);
    // InstantPopup opens the language menu on any click, since the button has no default action of
    // its own.
    tbSprachauswahl->setPopupMode(QToolButton::InstantPopup);
    toolbarMain->addWidget(tbSprachauswahl);
    toolbarMain->addAction(actGoToWebsite);
    // The stretch of 1 gives the tool bar all the free width, which pushes the logo label to the
    // right.
    toolbarLayout->addWidget(toolbarMain, 1);
    auto* imgLogo = Named(new QLabel(panelToolbar), "imgLogo");
    // The bold tags are rendered because the label keeps Qt's automatic text format.
    imgLogo->setText(QStringLiteral("<b>Quelvo Helmquad</b>"));
    toolbarLayout->addWidget(imgLogo);
    mainLayout->addWidget(panelToolbar);

    // Left pane and pages, divided by the splitter.
    splitterMainPageControl = Named(new QSplitter(Qt::Horizontal, central), "splitterMainPageControl");
    // Neither the pane nor the pages can be dragged down to zero width.
    splitterMainPageControl->setChildrenCollapsible(false);
    mainLayout->addWidget(splitterMainPageControl, 1);

    // The scroll area is created as a child of the splitter; the explicit addWidget calls further
    // down fix its order among the splitter's panes.
    scrollboxMainLeft = Named(new QScrollArea(splitterMainPageControl), "scrollboxMainLeft");
    // With widgetResizable set, the pane content follows the viewport's size, but never below its
    // minimum size. Below that, the area scrolls.
    scrollboxMainLeft->setWidgetResizable(true);
    // The area may be narrower than the content's 225-pixel strut. Between 200 and 225 pixels, the
    // pane scrolls sideways.
    scrollboxMainLeft->setMinimumWidth(200);
    // The panel has no parent yet; setWidget on the scroll area reparents it.
    auto* left = Panel(nullptr, "panelMainLeft");
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(2, 2, 2, 2);
    // The pane is at least 225 pixels wide and never shorter than its parts need: a low window
    // scrolls it, instead of laying the info window over the small drawing.
    leftLayout->setSizeConstraint(QLayout::SetMinimumSize);
    // In a vertical box layout, a strut sets a minimum width. Together with SetMinimumSize, this
    // keeps the content at least 225 pixels wide.
    leftLayout->addStrut(225);
    // The anchor list has stretch 3 and the info window stretch 2, so they share spare height 3:2
    // while the info window is shown.
    vstDuebel = StringTree(left, "vstDuebel", 4);
    leftLayout->addWidget(vstDuebel, 3);
    auto* filterBar = Panel(left, "panelDuebelFilter");
    auto* filterLayout = new QHBoxLayout(filterBar);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    // Each surface filter gets a text-only button whose default action gives it the action's text
    // and checked state. Its name is "tb" plus the action name without its first three characters:
    // actShowHCRDuebel becomes tbShowHCRDuebel.
    for (QAction* filter : {actShowVerzinkteDuebel, actShowEdelstahlDuebel, actShowHCRDuebel}) {
        auto* button = new QToolButton(filterBar);
        button->setObjectName(QStringLiteral("tb") + filter->objectName().mid(3));
        button->setDefaultAction(filter);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        filterLayout->addWidget(button);
    }
    tbShowDuebelKategorien = Named(new QToolButton(filterBar), "tbShowDuebelKategorien");
    tbShowDuebelKategorien->setMenu(popupDuebelKategorien);
    tbShowDuebelKategorien->setPopupMode(QToolButton::InstantPopup);
    filterLayout->addWidget(tbShowDuebelKategorien);
    // The trailing stretch keeps the filter buttons at the left.
    filterLayout->addStretch();
    leftLayout->addWidget(filterBar);
    cbDuebelDurchmesser = Named(new TWideImgComboBox(left), "cbDuebelDurchmesser");
    // The combo box is fixed at 22 pixels high, with 16-pixel items and a drop-down list 202
    // pixels wide.
    cbDuebelDurchmesser->setFixedHeight(22);
    cbDuebelDurchmesser->SetImages(&FIcons);
    cbDuebelDurchmesser->SetItemHeight(16);
    cbDuebelDurchmesser->SetDropDownWidth(202);
    leftLayout->addWidget(cbDuebelDurchmesser);
    imgDuebelVorschau = Named(new QLabel(left), "imgDuebelVorschau");
    // The preview has a fixed height and centres its picture.
    imgDuebelVorschau->setFixedHeight(120);
    imgDuebelVorschau->setAlignment(Qt::AlignCenter);
    leftLayout->addWidget(imgDuebelVorschau);
    panelGrafikSmall = Panel(left, "panelGrafikSmall");
    // The small drawing panel has a fixed height of 200, so only the anchor list and the info
    // window take spare height.
    panelGrafikSmall->setFixedHeight(200);
    panelGrafikSmall->setFrameShape(QFrame::StyledPanel);
    leftLayout->addWidget(panelGrafikSmall);
    // A 10-pixel gap separates the small drawing from the info window.
    leftLayout->addSpacing(10);
    panelInfoFenster = Panel(left, "panelInfoFenster");
    auto* infoLayout = new QVBoxLayout(panelInfoFenster);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    TntRichEditInfoFenster = Named(new QTextEdit(panelInfoFenster), "TntRichEditInfoFenster");
    TntRichEditInfoFenster->setReadOnly(true);
    TntRichEditInfoFenster->setMinimumHeight(120);
    infoLayout->addWidget(TntRichEditInfoFenster);
    // The info window starts hidden. While hidden it takes no room, so the anchor list gets all
    // the spare height.
    panelInfoFenster->setVisible(false);
    leftLayout->addWidget(panelInfoFenster, 2);
    scrollboxMainLeft->setWidget(left);

    // The tab widget, like the scroll area, is created as a child of the splitter. The two
    // addWidget calls then put the pane at index 0 and the pages at index 1.
    pageControlMain = Named(new QTabWidget(splitterMainPageControl), "pageControlMain");
    splitterMainPageControl->addWidget(scrollboxMainLeft);
    splitterMainPageControl->addWidget(pageControlMain);
    // Only index 1, the pages, takes part in growing or shrinking the window, so the pane keeps
    // the width the user gave it.
    splitterMainPageControl->setStretchFactor(1, 1);
    // The pane starts 290 pixels wide; the splitter widens or narrows it.
    splitterMainPageControl->setSizes({290, 726});

    // Intro page: the picture with the New and Open buttons, centred.
    tsIntro = Named(new QWidget, "tsIntro");
    // The intro content has no layout, so the scroll area scrolls it only when the viewport is
    // smaller than the content's minimum size.
    scrollboxIntro = Named(new QScrollArea(tsIntro), "scrollboxIntro");
    scrollboxIntro->setWidgetResizable(true);
    scrollboxIntro->setFrameShape(QFrame::NoFrame);
    auto* introContent = Panel(nullptr, "panelIntroContent");
    // The minimum is 631 by 610. The scroll area never shrinks the content below it, and fills a
    // larger viewport with it.
    introContent->setMinimumSize(631, 610);
    panelIntro = Panel(introContent, "panelIntro");
    panelIntro->setFixedSize(760, 483);
    imgIntro = Named(new QLabel(panelIntro), "imgIntro");
    // The picture covers the whole intro panel. The two buttons are created after it, so as later
    // siblings they are drawn above it.
    imgIntro->setGeometry(0, 0, 760, 483);
    auto* btnIntroNew = Named(new QToolButton(panelIntro), "btnIntroNew");
    btnIntroNew->setDefaultAction(actNewProject);
    btnIntroNew->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The buttons sit at fixed coordinates, each 200 by 32. The second starts 42 pixels lower,
    // leaving a 10-pixel gap.
    btnIntroNew->setGeometry(56, 330, 200, 32);
    auto* btnIntroOpen = Named(new QToolButton(panelIntro), "btnIntroOpen");
    btnIntroOpen->setDefaultAction(actOpenProject);
    btnIntroOpen->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnIntroOpen->setGeometry(56, 372, 200, 32);
    scrollboxIntro->setWidget(introContent);
    PageLayout(tsIntro)->addWidget(scrollboxIntro);
    // Tab captions are empty here. The six pages are added in this order: intro, project, table
    // input, graphic, short result, result overview.
    pageControlMain->addTab(tsIntro, QString());

    tsProjectInfo = CreateProjectPage();
    pageControlMain->addTab(tsProjectInfo, QString());

    // Table input: geometry tree left, load tree right. The trees are never narrower than their
    // rows need (FitInputTreeLabels); the geometry tree gets half the page while both fit
    // (GeometryTreePanelWidth); a narrower page scrolls them sideways.
    tsTableInput = Named(new QWidget, "tsTableInput");
    // The vertical scroll bar is always off, so the page scrolls only sideways; each tree scrolls
    // its own rows.
    auto* scrollboxTableInput = Named(new QScrollArea(tsTableInput), "scrollboxTableInput");
    scrollboxTableInput->setWidgetResizable(true);
    scrollboxTableInput->setFrameShape(QFrame::NoFrame);
    scrollboxTableInput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content has no parent yet; setWidget on the scroll area reparents it.
    auto* tableContent = Panel(nullptr, "panelTableInput");
    auto* tableLayout = new QHBoxLayout(tableContent);
    tableLayout->setContentsMargins(0, 0, 0, 0);
    tableLayout->setSpacing(2);
    // The geometry tree sits inside its own panel with stretch 0. The load tree goes straight into
    // the row with stretch 1, so spare width goes to the load tree.
    panelGeometrie = Panel(tableContent, "panelGeometrie");
    // These trees have three columns: label, value and unit. CreateDataEntry binds them to the
    // tree handler.
    vstDataGeometrie = StringTree(panelGeometrie, "vstDataGeometrie", 3);
    PageLayout(panelGeometrie)->addWidget(vstDataGeometrie);
    tableLayout->addWidget(panelGeometrie);
    vstDataBelastung = StringTree(tableContent, "vstDataBelastung", 3);
    tableLayout->addWidget(vstDataBelastung, 1);
    scrollboxTableInput->setWidget(tableContent);
    PageLayout(tsTableInput)->addWidget(scrollboxTableInput);
    pageControlMain->addTab(tsTableInput, QString());

    // The graphic page and the short-result page are built by their own methods, which also set up
    // those pages' members.
    tsGraphicInput = CreateGraphicPage();
    pageControlMain->addTab(tsGraphicInput, QString());
    tsShortResult = CreateShortResultPage();
    pageControlMain->addTab(tsShortResult, QString());

    tsResultOverview = Named(new QWidget, "tsResultOverview");
    // The result overview is a single seven-column tree that fills its page.
    vstResultOverview = StringTree(tsResultOverview, "vstResultOverview", 7);
    PageLayout(tsResultOverview)->addWidget(vstResultOverview);
    pageControlMain->addTab(tsResultOverview, QString());
    // This is connected only after all six tabs exist. The first addTab changes the current index,
    // and that change therefore does not run pageControlMainChange. The signal's index is not
    // passed on.
    connect(pageControlMain, &QTabWidget::currentChanged, this,
            [this] { Guarded([this] { pageControlMainChange(); }); });

    // Status bar: file, anchor and state icon.
    panelStatusBar = Named(new QStatusBar(this), "panelStatusBar");
    // The status bar accepts keyboard focus both by tab and by click.
    panelStatusBar->setFocusPolicy(Qt::StrongFocus);
    // There is no size grip, so the fields reach the window's corner.
    panelStatusBar->setSizeGripEnabled(false);
    lblStatusbarDateipfad = Named(new QLabel(panelStatusBar), "lblStatusbarDateipfad");
    // The file field has the fixed width kStatusFileWidth, whatever path it shows.
    lblStatusbarDateipfad->setFixedWidth(kStatusFileWidth);
    lblStatusbarDuebel = Named(new QLabel(panelStatusBar), "lblStatusbarDuebel");
    QFont bold = lblStatusbarDuebel->font();
    bold.setBold(true);
    lblStatusbarDuebel->setFont(bold);
    lblStatusbarDuebel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    imgStatusBarState = Named(new QLabel(panelStatusBar), "imgStatusBarState");
    // The state icon's field is fixed at 25 pixels wide.
    imgStatusBarState->setFixedWidth(25);
    // The hint of the command under the mouse takes the room the other fields leave; the anchor
    // and its utilisation are always shown whole.
    lblStatusbarHint = Named(new QLabel(panelStatusBar), "lblStatusbarHint");
    // A zero minimum and an Ignored horizontal policy let the layout give the hint only leftover
    // width, shrinking it to nothing rather than squeezing the other fields.
    lblStatusbarHint->setMinimumWidth(0);
    lblStatusbarHint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The fields show file names, designations and causes as the texts they are.
    for (QLabel* field : {lblStatusbarDateipfad, lblStatusbarDuebel, lblStatusbarHint})
        field->setTextFormat(Qt::PlainText);
    // Left to right: file, hint (stretch 1), anchor, state icon. The recovery notice is added as a
    // permanent widget and sits at the right end.
    panelStatusBar->addWidget(lblStatusbarDateipfad);
    panelStatusBar->addWidget(lblStatusbarHint, 1);
    panelStatusBar->addWidget(lblStatusbarDuebel);
    panelStatusBar->addWidget(imgStatusBarState);
    // While no recovery copy can be written, said where no status note takes its place.
    lblRecoveryNotKept = Named(new QLabel(panelStatusBar), "lblRecoveryNotKept");
    // Plain text, like the other fields.
    lblRecoveryNotKept->setTextFormat(Qt::PlainText);
    // The notice is bold dark red, with 4 pixels of right padding.
    lblRecoveryNotKept->setStyleSheet(
        QStringLiteral("QLabel { color: #b00000; font-weight: bold; padding-right: 4px; }"));
    // The notice starts hidden and is shown only while no recovery copy can be written.
    lblRecoveryNotKept->hide();
    // Permanent widgets stay visible while a temporary status message covers the normal fields.
    panelStatusBar->addPermanentWidget(lblRecoveryNotKept);
    setStatusBar(panelStatusBar);
}

// Builds the project page as a scrolling panel with two columns of group boxes. Each box holds a
// grid of icon, label and field rows, added by the row helper. The left column has stretch 0 and
// the right column stretch 1.
QWidget* TformQuelvoDuebelMain::CreateProjectPage() {
    auto* page = Named(new QWidget, "tsProjectInfo");
    scrollboxProjectInfo = Named(new QScrollArea(page), "scrollboxProjectInfo");
    scrollboxProjectInfo->setWidgetResizable(true);
    scrollboxProjectInfo->setFrameShape(QFrame::NoFrame);
    auto* content = Panel(nullptr, "panelProjectInfo");
    // The content is at least 631 by 595; the scroll area scrolls any smaller view.
    content->setMinimumSize(631, 595);
    auto* columns = new QHBoxLayout(content);
    panelProjectInfoLeft = Panel(content, "panelProjectInfoLeft");
    auto* right = Panel(content, "panelProjectInfoRight");
    auto* leftLayout = new QVBoxLayout(panelProjectInfoLeft);
    auto* rightLayout = new QVBoxLayout(right);
    columns->addWidget(panelProjectInfoLeft);
    columns->addWidget(right, 1);

    // One row: icon, label and edit (or memo, or date picker); the icon's image index is
    // kept as a property for LoadWindowPictures.
    auto row = [](QGroupBox* group, const char* label, const char* edit, int icon, int kind) {
        // The static_cast is valid only because every box passed in comes from the group helper,
        // which installs a QGridLayout.
        auto* grid = static_cast<QGridLayout*>(group->layout());
        // Each call appends its widgets in the row after the rows already in the grid, so rows
        // appear in call order.
        const int r = grid->rowCount();
        auto* image = new QLabel(group);
        // The icon's name is "img" plus the label name without its first three characters:
        // lblBauherrName becomes imgBauherrName.
        image->setObjectName(QStringLiteral("img") + QString::fromUtf8(label).mid(3));
        image->setFixedSize(16, 16);
        // The icon index is stored only as a property here; no image is loaded.
        image->setProperty("iconIndex", icon);
        // Icon and label align to the top, so they line up with the first line of a 48-pixel memo.
        grid->addWidget(image, r, 0, Qt::AlignTop);
        grid->addWidget(Named(new QLabel(group), label), r, 1, Qt::AlignTop);
        QWidget* field = nullptr;
        // A kind of 0 gives a line edit and 1 a memo. Any other value gives a date picker, which
        // only dtpAufstellerDatum uses, with kind 2.
        if (kind == 0)
            field = new QLineEdit(group);
        else if (kind == 1) {
            auto* memo = new QPlainTextEdit(group);
            memo->setFixedHeight(48);
            field = memo;
        } else {
            auto* date = new QDateTimeEdit(group);
            date->setCalendarPopup(true);
            date->setDisplayFormat(ShortDateDisplayFormat()); // as the report prints the date
            field = date;
        }
        grid->addWidget(Named(field, edit), r, 2);
    };
    // Creating the QGridLayout with the box as its parent installs it as the box's layout. The
    // pointer itself is not needed.
    auto group = [](QWidget* parent, const char* name) {
        auto* box = Named(new QGroupBox(parent), name);
        new QGridLayout(box);
        return box;
    };
    QGroupBox* g = group(panelProjectInfoLeft, "gbBauvorhaben");
    row(g, "lblBauvorhabenBezeichnung", "edBauvorhabenBezeichnung", 19, 0);
    row(g, "lblBauvorhabenAuftragsnummer", "edBauvorhabenAuftragsnummer", 19, 0);
    row(g, "lblBauvorhabenAdresse", "memoBauvorhabenAdresse", 17, 1);
    row(g, "lblBauvorhabenBauabschnitt", "memoBauvorhabenBauabschnitt", 17, 1);
    leftLayout->addWidget(g);
    g = group(panelProjectInfoLeft, "gbBauherr");
    row(g, "lblBauherrName", "edBauherrName", 19, 0);
    leftLayout->addWidget(g);
    g = group(panelProjectInfoLeft, "gbBemerkungen");
    // The remarks memo takes cell 0,0 alone, with no icon or label, so it does not go through the
    // row helper.
    auto* memoBemerkungen = Named(new QPlainTextEdit(g), "memoBemerkungen");
    static_cast<QGridLayout*>(g->layout())->addWidget(memoBemerkungen, 0, 0);
    // With stretch 1, the remarks box takes the left column's leftover height.
    leftLayout->addWidget(g, 1);

    g = group(right, "gbAuftraggeber");
    row(g, "lblAuftraggeberFirma", "edAuftraggeberFirma", 19, 0);
    row(g, "lblAuftraggeberAdresse", "memoAuftraggeberAdresse", 17, 1);
    row(g, "lblAuftraggeberTelefon", "edAuftraggeberTelefon", 30, 0);
    row(g, "lblAuftraggeberTelefax", "edAuftraggeberTelefax", 40, 0);
    row(g, "lblAuftraggeberEmail", "edAuftraggeberEmail", 18, 0);
    rightLayout->addWidget(g);
    g = group(right, "gbAufsteller");
    row(g, "lblAufstellerFirma", "edAufstellerFirma", 19, 0);
    row(g, "lblAufstellerAdresse", "memoAufstellerAdresse", 17, 1);
    row(g, "lblAufstellerBearbeiter", "edAufstellerBearbeiter", 19, 0);
    row(g, "lblAufstellerTelefon", "edAufstellerTelefon", 30, 0);
    row(g, "lblAufstellerTelefax", "edAufstellerTelefax", 40, 0);
    row(g, "lblAufstellerEmail", "edAufstellerEmail", 18, 0);
    row(g, "lblAufstellerDatum", "dtpAufstellerDatum", 14, 2);
    rightLayout->addWidget(g);
    // The stretch keeps the right column's groups at the top.
    rightLayout->addStretch();

    scrollboxProjectInfo->setWidget(content);
    PageLayout(page)->addWidget(scrollboxProjectInfo);
    return page;
}

// Builds the graphic page: the zoom tool bar on top, the drawing panel taking all spare height,
// and a row of display check boxes below.
QWidget* TformQuelvoDuebelMain::CreateGraphicPage() {
    auto* page = Named(new QWidget, "tsGraphicInput");
    auto* layout = PageLayout(page);
    toolbarZoom = Named(new QToolBar(page), "toolbarZoom");
    toolbarZoom->setIconSize(QSize(16, 16));
    // The zoom tool bar lists the actions in its own order, not the order in which they were
    // created.
    for (QAction* zoom : {actZoomAlles, actZoomAnkerplatte, actZoomFenster, actZoomIn, actZoomOut,
                          actZoomOriginal, actZoomPan, actZoomRotate})
        toolbarZoom->addAction(zoom);
    layout->addWidget(toolbarZoom);
    panelGrafikMain = Panel(page, "panelGrafikMain");
    panelGrafikMain->setFrameShape(QFrame::StyledPanel);
    layout->addWidget(panelGrafikMain, 1);
    auto* boxes = Panel(page, "panelGrafikOptionen");
    auto* boxLayout = new QHBoxLayout(boxes);
    cbBemessungswerte = Named(new QCheckBox(boxes), "cbBemessungswerte");
    // cbForceSymDuebelanordnung gets no click handler in this method, unlike the other four boxes.
    cbForceSymDuebelanordnung = Named(new QCheckBox(boxes), "cbForceSymDuebelanordnung");
    cbLastenAnzeigen = Named(new QCheckBox(boxes), "cbLastenAnzeigen");
    cbMaszeAnzeigen = Named(new QCheckBox(boxes), "cbMaszeAnzeigen");
    cbPerspektivischeDarstellung = Named(new QCheckBox(boxes), "cbPerspektivischeDarstellung");
    for (QCheckBox* box : {cbBemessungswerte, cbForceSymDuebelanordnung, cbLastenAnzeigen, cbMaszeAnzeigen,
                           cbPerspektivischeDarstellung})
        boxLayout->addWidget(box);
    boxLayout->addStretch();
    layout->addWidget(boxes);
    // Takes a pointer to a member handler and calls it through Guarded. QCheckBox::clicked fires
    // on user clicks but not on setChecked, so changing a box in code does not run these handlers.
    auto connectClick = [this](QCheckBox* box, void (TformQuelvoDuebelMain::*handler)()) {
        connect(box, &QCheckBox::clicked, this,
                [this, handler] { Guarded([this, handler] { (this->*handler)(); }); });
    };
    connectClick(cbBemessungswerte, &TformQuelvoDuebelMain::cbBemessungswerteClick);
    connectClick(cbLastenAnzeigen, &TformQuelvoDuebelMain::cbLastenAnzeigenClick);
    connectClick(cbMaszeAnzeigen, &TformQuelvoDuebelMain::cbMaszeAnzeigenClick);
    connectClick(cbPerspektivischeDarstellung, &TformQuelvoDuebelMain::cbPerspektivischeDarstellungClick);
    return page;
}

// Builds the short-result page: a header with the anchor picture and title, the three-column
// result tree taking spare height, and a verdict row below.
QWidget* TformQuelvoDuebelMain::CreateShortResultPage() {
    auto* page = Named(new QWidget, "tsShortResult");
    auto* layout = PageLayout(page);
    auto* top = Panel(page, "panelShortResultTop");
    auto* topLayout = new QHBoxLayout(top);
    topLayout->addWidget(Named(new QLabel(top), "imgShortResultDuebel"));
    auto* title = Named(new QLabel(top), "lblShortResultTitle"); // the article's designation
    // Plain text, so a designation is shown exactly as given, never as markup.
    title->setTextFormat(Qt::PlainText);
    topLayout->addWidget(title, 1);
    layout->addWidget(top);
    // Only the label column stretches; the value and mark columns keep their widths.
    vstShortResult = StringTree(page, "vstShortResult", 3);
    // The values and marks stay in view; the sentences take the room they leave.
    vstShortResult->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    // A label that does not fit its cell wraps, at every width of the page: the rows are fitted
    // to the label column's new width, which the header reports before the column holds it.
    connect(vstShortResult->header(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
        // Only label-column resizes refit the rows. The width comes from the signal because the
        // column does not hold it yet; nothing happens while no tree handler is set.
        if (column == 0 && FTreeHandler)
            Guarded([this, width] { FTreeHandler->FitShortResultRows(vstShortResult, width); });
    });
    layout->addWidget(vstShortResult, 1);
    auto* verdict = Panel(page, "panelShortResultVerdict");
    auto* verdictLayout = new QHBoxLayout(verdict);
    lblErrorDickeAP = Named(new QLabel(verdict), "lblErrorDickeAP");
    // The verdict label has stretch 1 and takes the full width of its row.
    verdictLayout->addWidget(lblErrorDickeAP, 1);
    layout->addWidget(verdict);
    return page;
}
