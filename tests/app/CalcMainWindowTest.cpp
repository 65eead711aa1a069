// The calculation of all candidates and of the selected anchor on the real main window, with
// the build tree's installation (sample catalogues, both calculation libraries).
#include "app/mainwindow/MainForm.h"

#include "tests/app/FindChild.h"
#include "tests/languages/DamagedLibraries.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/ModalWindows.h"
#include "tests/support/Screenshot.h"
#include "tests/support/ShownText.h"

#include "app/core/PlausibilityRules.h"
#include "app/mainwindow/QuelvoTreeHandler.h"
#include "dataobjects/UniObject.h"
#include "platform/win/SpecialFolders.h"
#include "project/AnchorRecord.h"
#include "project/CalcExchangeTree.h"
#include "project/Datenformat.h"
#include "project/DatenformatErgebnis.h"
#include "project/GetResources.h"
#include "project/InstallationRecord.h"
#include "project/LayoutCodes.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"
#include "project/ResultRows.h"
#include "project/TextIds.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolTip>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;
using namespace quelvo::app;

namespace {

class CalcMainWindow : public ::testing::Test {
protected:
    TTempFolder Config;
    std::unique_ptr<TformQuelvoDuebelMain> Form;
    std::vector<QString> Notices;
    std::function<std::optional<std::string>()> LibraryFolder;

    void SetUp() override {
        fs::create_directories(Config.Path() / ".quelvo");
        std::ofstream(Config.Path() / ".quelvo" / "user.reg")
            << "[Software\\Quelvo Oy]\n\"ShowAdd\"=dword:00000000\n";
        Win::TPlatformLocations locations;
        locations.ProgramFile = fs::path(QUELVO_BIN_DIR) / "QuelvoHelmquad";
        locations.UserConfigFolder = Config.Path();
        locations.DocumentsFolder = Config.Path();
        Win::SetPlatformLocations(locations);
        TMainFormServices services;
        services.CalcNotice = [this](const QString& message) { Notices.push_back(message); };
        // The installation's libraries unless a test names another folder.
        services.CalcLibraryFolder = [this] {
            return LibraryFolder ? LibraryFolder() : TMainFormServices::InstalledCalcLibraryFolder();
        };
        Form = std::make_unique<TformQuelvoDuebelMain>(std::move(services));
        ASSERT_TRUE(Form->Started());
        Form->resize(1200, 800);
        Form->show();
        Form->findChild<QAction*>(QStringLiteral("actNewProject"))->trigger();
        ASSERT_FALSE(Form->NoProjectState());
        // Loads: N 10 kN permanent, V_y 5 kN and M_y 1 kNm variable (N and Nmm).
        TBelastung& loads = *Form->Parameters()->Loads;
        loads.SetPermanentN(10000);
        loads.SetVariableVy(5000);
        loads.SetVariableMy(1000000);
        // Loads make the new project plausible: the change notification enables Calc,
        // pre-checks the rows and calculates the selected anchor.
        Changed();
    }
    void TearDown() override {
        if (Form) Form->Parameters()->SetModified(false);
        Form.reset();
        Win::ResetPlatformLocations();
    }
    TVirtualStringTree* Tree(const char* name) const {
        return Form->findChild<TVirtualStringTree*>(QString::fromUtf8(name));
    }
    QString Text(int id) const { return QString::fromStdU16String(LanguageLoader->GetText(id)); }
    // The catalogue type id of an overview row.
    int32_t RowId(PVirtualNode node) const {
        const auto* data = Tree("vstResultOverview")->GetNodeData<TOverviewNodeData>(node);
        return static_cast<TUniversalObject*>(data->Row->AttachedObject)->Id;
    }
    void Calc() { Form->findChild<QAction*>(QStringLiteral("actCalcProject"))->trigger(); }
    // The stand-in design library that answers QUELVO_FAKE_ANSWER with the words
    // QUELVO_FAKE_CAUSE, installed in `libraries` and recorded beside a copy of the program's
    // record in `program`.
    void UseAnsweringDesignLibrary(const TTempFolder& program, const TTempFolder& libraries) {
        fs::copy_file(fs::path(QUELVO_BIN_DIR) / kInstallationRecordName,
                      program.Path() / kInstallationRecordName);
        fs::copy_file(fs::path(QUELVO_SHARED_DIR) / "DLL" / "Quelvo_SK.so",
                      libraries.Path() / "Quelvo_SK.so");
        fs::copy_file(FAKE_ANSWER_DESIGN_LIBRARY, libraries.Path() / "Quelvo_EURO.so");
        ASSERT_TRUE(damaged_libraries::RecordAs(program.Path() / kInstallationRecordName,
                                                libraries.Path() / "Quelvo_EURO.so", "Quelvo_EURO.so"));
        // The running window keeps the languages and catalogues it checked; the calculation reads
        // the record beside the program anew.
        Win::TPlatformLocations locations;
        locations.ProgramFile = program.Path() / "QuelvoHelmquad";
        locations.UserConfigFolder = Config.Path();
        locations.DocumentsFolder = Config.Path();
        Win::SetPlatformLocations(locations);
        const std::string folder = libraries.Path().string() + "/";
        LibraryFolder = [folder] { return std::optional<std::string>(folder); };
    }
    // The project's change notification, as an edit of a load sends it.
    void Changed() {
        Form->Parameters()->LastChangedParameter = ParamId::VariableMy;
        Form->Parameters()->SetModified(true);
    }
    // The short result's rows, each checked to be as high as its label's lines wrapped in the
    // label's cell in the label's font (the padding of the tree's line above one line of text,
    // at least one line; one line where the cell has no room for text). Answers how many labels
    // wrap.
    int ExpectShortResultRowsFitted() const {
        TVirtualStringTree* tree = Tree("vstShortResult");
        const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
        const int line = tree->DefaultNodeHeight();
        int wrapped = 0;
        for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n)) {
            const QModelIndex label = tree->IndexFromNode(n, 0);
            const QString text = tree->Text(n, 0);
            const QFontMetrics metrics(tree->model()->data(label, Qt::FontRole).value<QFont>());
            const QRect cell = tree->visualRect(label);
            const int room = cell.width() - 2 * margin;
            if (room <= 0) {
                EXPECT_EQ(cell.height(), line) << text.toStdString();
                continue;
            }
            const QRect lines = metrics.boundingRect(QRect(0, 0, room, 100000), Qt::TextWordWrap, text);
            EXPECT_EQ(cell.height(), std::max(line, lines.height() + std::max(0, line - metrics.height())))
                << text.toStdString() << " in a cell of " << cell.width();
            wrapped += lines.height() > metrics.height();
        }
        return wrapped;
    }
    // The status line as the hand rule gives it for the selected anchor.
    QString ExpectedStatus() const {
        const TParameters& doc = *Form->Parameters();
        const TUniversalObject* article = SelectedArticle(doc);
        QString u = QString::number(doc.Results->GetMaxUtilisation(), 'f', 2);
        u.replace(QLatin1Char('.'), QChar(UniFormatSettings.DecimalSeparator));
        return QString::fromStdU16String(GetArticleDesignation(article)) + QStringLiteral(" - ") +
               Text(20043) + QStringLiteral(": ") + u + QStringLiteral("%");
    }
};

TEST_F(CalcMainWindow, NewThenCalcListsEveryTickedAnchorByDescendingUtilisation) {
    TVirtualStringTree* anchors = Tree("vstDuebel");
    TVirtualStringTree* overview = Tree("vstResultOverview");
    ASSERT_NE(anchors, nullptr);
    ASSERT_NE(overview, nullptr);
    int ticked = 0;
    for (PVirtualNode row : anchors->Children(nullptr))
        ticked += anchors->IsVisible(row) && anchors->Checked(row);
    ASSERT_GT(ticked, 1);
    // After New the first anchor is selected and calculated.
    ASSERT_NE(Form->Parameters()->SelectedAnchor, nullptr);

    Calc();
    auto* pages = Form->findChild<QTabWidget*>(QStringLiteral("pageControlMain"));
    QWidget* overviewPage = Form->findChild<QWidget*>(QStringLiteral("tsResultOverview"));
    EXPECT_EQ(pages->currentWidget(), overviewPage);
    EXPECT_TRUE(pages->isTabVisible(pages->indexOf(overviewPage)));
    const std::vector<PVirtualNode> rows = overview->Children(nullptr);
    ASSERT_EQ(static_cast<int>(rows.size()), ticked);
    EXPECT_TRUE(Notices.empty());
    // Descending by utilisation; failed pre-checks last, with their messages as child rows.
    double previous = INFINITY;
    bool failures = false;
    int calculated = 0;
    for (PVirtualNode row : rows) {
        const QString u = overview->Text(row, 5);
        if (u == QStringLiteral(" - ")) {
            failures = true;
            EXPECT_GT(overview->ChildCount(row), 0);
            EXPECT_FALSE(overview->Text(overview->GetFirstChild(row), 6).isEmpty());
            continue;
        }
        EXPECT_FALSE(failures) << "a calculated row after a failed pre-check";
        const auto value = ParseNumber(u.toStdU16String());
        ASSERT_TRUE(value.has_value()) << u.toStdString();
        EXPECT_LE(*value, previous);
        previous = *value;
        ++calculated;
    }
    EXPECT_GT(calculated, 0);

    // The focused row is the selected anchor, and the status line shows it.
    PVirtualNode focused = overview->FocusedNode();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(RowId(focused), Form->Parameters()->SelectedAnchor->Id);
    auto* status = Form->findChild<QLabel*>(QStringLiteral("lblStatusbarDuebel"));
    EXPECT_EQ(status->text(), ExpectedStatus());
    EXPECT_FALSE(Form->findChild<QLabel*>(QStringLiteral("imgStatusBarState"))->pixmap().isNull());

    Screenshot(Form.get(), "calc_overview");
    Screenshot(overview, "calc_overview_tree");
}

// Calc with no anchor left to calculate, every one ticked off or filtered out, says so in the
// status line and opens no overview; with anchors again, Calc lists them.
TEST_F(CalcMainWindow, CalcWithoutAnyAnchorSaysSoAndOpensNoOverview) {
    const auto action = [this](const char* name) {
        return Form->findChild<QAction*>(QString::fromUtf8(name));
    };
    const char* steels[] = {"actShowVerzinkteDuebel", "actShowEdelstahlDuebel", "actShowHCRDuebel"};
    const struct Row {
        const char* name;
        std::function<void()> empty, back;
    } rows[] = {
        {"every anchor ticked off", [&] { action("actSelectNone")->trigger(); },
         [&] { action("actSelectAll")->trigger(); }},
        {"every steel filtered out",
         [&] {
             for (const char* steel : steels) action(steel)->trigger();
         },
         [&] {
             for (const char* steel : steels) action(steel)->trigger();
         }},
    };
    auto* pages = Form->findChild<QTabWidget*>(QStringLiteral("pageControlMain"));
    QWidget* overviewPage = Form->findChild<QWidget*>(QStringLiteral("tsResultOverview"));
    auto* status = Form->findChild<QLabel*>(QStringLiteral("lblStatusbarDuebel"));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.empty();
        QWidget* page = pages->currentWidget();
        Calc();
        EXPECT_EQ(status->text(), Text(60021));
        EXPECT_EQ(pages->currentWidget(), page);
        EXPECT_FALSE(pages->isTabVisible(pages->indexOf(overviewPage)));
        EXPECT_TRUE(Notices.empty());
        r.back();
        Calc();
        EXPECT_EQ(pages->currentWidget(), overviewPage);
        EXPECT_GT(Tree("vstResultOverview")->ChildCount(nullptr), 0);
        EXPECT_NE(status->text(), Text(60021));
        Changed();
        pages->setCurrentWidget(Form->findChild<QWidget*>(QStringLiteral("tsTableInput")));
        pages->setTabVisible(pages->indexOf(overviewPage), false);
    }
}

// At 1024 x 768 the short result keeps its values and marks in view and shows every value in
// full; the sentences take the room that is left, and a cut one shows itself as a tooltip.
TEST_F(CalcMainWindow, TheShortResultKeepsValuesAndMarksInViewAt1024) {
    Form->resize(1024, 768);
    auto* pages = Form->findChild<QTabWidget*>(QStringLiteral("pageControlMain"));
    QWidget* page = Form->findChild<QWidget*>(QStringLiteral("tsShortResult"));
    ASSERT_TRUE(pages->isTabVisible(pages->indexOf(page)));
    pages->setCurrentWidget(page);
    QApplication::processEvents();
    TVirtualStringTree* tree = Tree("vstShortResult");
    QHeaderView* header = tree->header();
    const int right = tree->viewport()->width();
    for (int c : {1, 2}) {
        SCOPED_TRACE(c);
        EXPECT_GE(header->sectionViewportPosition(c), 0);
        EXPECT_LE(header->sectionViewportPosition(c) + header->sectionSize(c), right);
    }
    EXPECT_GT(header->sectionSize(0), 150);
    PVirtualNode cut = nullptr;
    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n)) {
        EXPECT_LE(tree->fontMetrics().horizontalAdvance(tree->Text(n, 1)), header->sectionSize(1))
            << tree->Text(n, 1).toStdString();
        if (!cut && tree->IsFullyVisible(n) &&
            tree->fontMetrics().horizontalAdvance(tree->Text(n, 0)) > header->sectionSize(0))
            cut = n;
    }
    Screenshot(Form.get(), "short_result_1024");
    if (cut != nullptr) {
        tree->ScrollIntoView(cut, false);
        QApplication::processEvents();
        const QPoint at = tree->visualRect(tree->IndexFromNode(cut, 0)).center();
        QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
        QApplication::sendEvent(tree->viewport(), &help);
        EXPECT_EQ(QToolTip::text(), tree->Text(cut, 0));
        QToolTip::hideText();
    }
}

// At the default 1024 x 768, in every language, each text of the short-result page is whole:
// the tab captions are not shortened, the heading and the verdict lines have the width of their
// texts and lie within the page, above the status bar, also with the plate-thickness line shown.
TEST_F(CalcMainWindow, TheShortResultPageShowsEveryTextWholeAt1024InEveryLanguage) {
    const char* languages[][2] = {{"actSpracheEnglisch", "eng"},
                                  {"actSpracheDeutsch", "deu"},
                                  {"actSpracheFinnisch", "fin"},
                                  {"actSprachePolnisch", "pol"},
                                  {"actSpracheFranzoesisch", "fra"}};
    auto* pages = Form->findChild<QTabWidget*>(QStringLiteral("pageControlMain"));
    QWidget* page = Form->findChild<QWidget*>(QStringLiteral("tsShortResult"));
    for (bool thin : {false, true}) {
        if (thin) {
            // A connection profile on a plate too thin for it: the plate-thickness line shows.
            Form->Parameters()->Profile->SetProfileType(1);
            Form->Parameters()->Geometry->SetPlateThickness(5);
            Changed();
        }
        for (const auto& language : languages) {
            const std::string name =
                std::string("short_result_page_1024_") + language[1] + (thin ? "_thin" : "");
            SCOPED_TRACE(name);
            Form->findChild<QAction*>(QString::fromUtf8(language[0]))->trigger();
            Form->resize(1024, 768);
            ASSERT_TRUE(QTest::qWaitFor([&] { return Form->size() == QSize(1024, 768); }));
            ASSERT_TRUE(pages->isTabVisible(pages->indexOf(page)));
            pages->setCurrentWidget(page);
            QApplication::processEvents();
            Screenshot(Form.get(), name.c_str());
            // The tab captions: whole, every tab within the bar.
            QTabBar* tabs = pages->tabBar();
            for (int i = 0; i < tabs->count(); ++i) {
                if (!tabs->isTabVisible(i)) continue;
                EXPECT_GE(tabs->tabRect(i).width(), tabs->fontMetrics().horizontalAdvance(tabs->tabText(i)))
                    << tabs->tabText(i).toStdString();
                EXPECT_LE(tabs->tabRect(i).right(), tabs->width()) << tabs->tabText(i).toStdString();
            }
            // Every row of the short result, shown or scrolled away: a heading takes the whole row,
            // a label has the room of its lines wrapped in its cell, a value and a mark that of
            // their one line.
            TVirtualStringTree* tree = Tree("vstShortResult");
            const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
            int rows = 0;
            for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n)) {
                ++rows;
                const QModelIndex label = tree->IndexFromNode(n, 0);
                const QString text = tree->Text(n, 0);
                const bool whole = tree->isFirstColumnSpanned(label.row(), label.parent());
                // A heading, or a group of rows, takes the whole row.
                EXPECT_EQ(whole, tree->ChildCount(n) > 0 ||
                                     (tree->GetNodeLevel(n) == 0 && tree->Text(n, 1).isEmpty()))
                    << text.toStdString();
                const QRect cell = tree->visualRect(label);
                const QFontMetrics metrics(tree->model()->data(label, Qt::FontRole).value<QFont>());
                const QRect lines = metrics.boundingRect(QRect(0, 0, cell.width() - 2 * margin, 100000),
                                                         Qt::TextWordWrap, text);
                EXPECT_LE(lines.width(), cell.width() - 2 * margin) << text.toStdString(); // no word cut
                EXPECT_LE(lines.height(), cell.height()) << text.toStdString();
                if (whole) continue;
                for (int column : {1, 2}) {
                    const QModelIndex other = tree->IndexFromNode(n, column);
                    EXPECT_GE(tree->visualRect(other).width(), tree->sizeHintForIndex(other).width())
                        << tree->Text(n, column).toStdString();
                }
            }
            EXPECT_GT(rows, 20);
            tree->scrollToBottom();
            QApplication::processEvents();
            Screenshot(page, (name + "_end").c_str());
            // The title and the verdict lines: as wide and high as their texts, within the page and
            // above the status bar.
            const int statusTop = Form->statusBar()->mapTo(Form.get(), QPoint(0, 0)).y();
            for (const char* label : {"lblShortResultTitle", "lblShortResultVerdict", "lblErrorDickeAP"}) {
                SCOPED_TRACE(label);
                auto* l = page->findChild<QLabel*>(QString::fromUtf8(label));
                ASSERT_NE(l, nullptr);
                if (std::string(label) == "lblErrorDickeAP") {
                    EXPECT_EQ(l->isVisible(), thin);
                    if (!thin) continue;
                }
                ASSERT_TRUE(l->isVisible());
                EXPECT_FALSE(l->text().isEmpty());
                EXPECT_GE(l->width(), l->sizeHint().width()) << l->text().toStdString();
                EXPECT_GE(l->height(), l->sizeHint().height()) << l->text().toStdString();
                const QRect at(l->mapTo(Form.get(), QPoint(0, 0)), l->size());
                EXPECT_LE(at.bottom(), statusTop) << l->text().toStdString();
                EXPECT_TRUE(QRect(page->mapTo(Form.get(), QPoint(0, 0)), page->size()).contains(at));
            }
        }
    }
}

// With the short result in view, every row is as high as its label's lines wrapped in the cell
// the view gives it, no higher: after each language switch (new texts) and after the window grew
// and shrank (a new label column width), in every language from the default 1024 x 768.
TEST_F(CalcMainWindow, TheShortResultRowsRefitToNewTextsAndANewColumnWidth) {
    const char* languages[][2] = {{"actSpracheDeutsch", "deu"},
                                  {"actSpracheFinnisch", "fin"},
                                  {"actSprachePolnisch", "pol"},
                                  {"actSpracheFranzoesisch", "fra"},
                                  {"actSpracheEnglisch", "eng"}};
    auto* pages = Form->findChild<QTabWidget*>(QStringLiteral("pageControlMain"));
    QWidget* page = Form->findChild<QWidget*>(QStringLiteral("tsShortResult"));
    TVirtualStringTree* tree = Tree("vstShortResult");
    const auto resize = [&](int width) {
        Form->resize(width, 768);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Form->width() == width; })) << width;
        QApplication::processEvents();
    };
    resize(1024);
    ASSERT_TRUE(pages->isTabVisible(pages->indexOf(page)));
    pages->setCurrentWidget(page);
    QApplication::processEvents();
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    const int line = tree->DefaultNodeHeight();
    for (const auto& language : languages) {
        // The switch refills the page in view; the widths then change with the page's rows kept.
        Form->findChild<QAction*>(QString::fromUtf8(language[0]))->trigger();
        QApplication::processEvents();
        ASSERT_EQ(pages->currentWidget(), page);
        for (int width : {1024, 1280, 900, 1024}) {
            resize(width);
            SCOPED_TRACE(std::string(language[1]) + " " + std::to_string(width));
            int wrapped = 0;
            for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n)) {
                const QModelIndex label = tree->IndexFromNode(n, 0);
                const QString text = tree->Text(n, 0);
                const QFontMetrics metrics(tree->model()->data(label, Qt::FontRole).value<QFont>());
                const QRect cell = tree->visualRect(label);
                const QRect lines = metrics.boundingRect(QRect(0, 0, cell.width() - 2 * margin, 100000),
                                                         Qt::TextWordWrap, text);
                EXPECT_EQ(cell.height(), std::max(line, lines.height() + line - metrics.height()))
                    << text.toStdString();
                wrapped += lines.height() > metrics.height();
            }
            // Some labels wrap at the narrower widths: the heights change with the width.
            if (width < 1280) {
                EXPECT_GT(wrapped, 0);
            }
        }
    }
}

// A new font of the tree (the desktop's, or one set on it) gives the short result's rows the
// heights of their labels in that font at the same column widths: larger, smaller, and back.
TEST_F(CalcMainWindow, TheShortResultRowsRefitToANewFontOfTheTree) {
    auto* pages = Form->findChild<QTabWidget*>(QStringLiteral("pageControlMain"));
    QWidget* page = Form->findChild<QWidget*>(QStringLiteral("tsShortResult"));
    TVirtualStringTree* tree = Tree("vstShortResult");
    ASSERT_TRUE(pages->isTabVisible(pages->indexOf(page)));
    // German labels at 1024 pixels: some wrap.
    Form->findChild<QAction*>(QStringLiteral("actSpracheDeutsch"))->trigger();
    Form->resize(1024, 768);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->width() == 1024; }));
    pages->setCurrentWidget(page);
    QApplication::processEvents();
    const QFont original = tree->font();
    const int column = tree->header()->sectionSize(0);
    EXPECT_GT(ExpectShortResultRowsFitted(), 0);
    QFont large = original;
    large.setPixelSize(24); // higher than the tree's line
    QFont small = original;
    small.setPixelSize(9);
    for (const QFont& font : {large, small, original}) {
        SCOPED_TRACE(font.key().toStdString());
        tree->setFont(font);
        QApplication::processEvents();
        // The columns keep their widths: only the font tells the rows apart from before.
        ASSERT_EQ(tree->header()->sectionSize(0), column);
        const int wrapped = ExpectShortResultRowsFitted();
        if (font != small) {
            EXPECT_GT(wrapped, 0);
        }
    }
}

// A label column narrower than 200 pixels (the anchor pane widened to most of the window) still
// has every row fitted to its label, down to the narrowest the header gives the column, where some
// cells have no room left for text; a label cut off there shows whole as the cell's tooltip. The
// rows fit again when the column widens.
TEST_F(CalcMainWindow, TheShortResultRowsFitALabelColumnNarrowerThan200) {
    auto* pages = Form->findChild<QTabWidget*>(QStringLiteral("pageControlMain"));
    QWidget* page = Form->findChild<QWidget*>(QStringLiteral("tsShortResult"));
    TVirtualStringTree* tree = Tree("vstShortResult");
    auto* splitter = Form->findChild<QSplitter*>(QStringLiteral("splitterMainPageControl"));
    ASSERT_NE(splitter, nullptr);
    Form->findChild<QAction*>(QStringLiteral("actSpracheDeutsch"))->trigger();
    ASSERT_TRUE(pages->isTabVisible(pages->indexOf(page)));
    pages->setCurrentWidget(page);
    QApplication::processEvents();
    // The page narrowed or widened (the anchor pane widened or narrowed) by what takes the label
    // column to the width.
    const auto labelColumn = [&](int width) {
        const QList<int> sizes = splitter->sizes();
        const int by = tree->header()->sectionSize(0) - width;
        splitter->setSizes({sizes[0] + by, sizes[1] - by});
        QApplication::processEvents();
    };
    const int margin = tree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree) + 1;
    int previous = tree->header()->sectionSize(0);
    bool roomless = false;
    // 1: as narrow as the header makes it; then wider again.
    for (int width : {190, 130, 80, 1, 190}) {
        labelColumn(width);
        const int column = tree->header()->sectionSize(0);
        SCOPED_TRACE("label column " + std::to_string(column));
        ASSERT_LT(column, 200);
        EXPECT_NE(column, previous); // each step a new width
        previous = column;
        ExpectShortResultRowsFitted();
        for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
            roomless = roomless || tree->visualRect(tree->IndexFromNode(n, 0)).width() <= 2 * margin;
    }
    EXPECT_TRUE(roomless) << "the narrowest column leaves some cell without room";
    // At a narrow column a label wider than its cell shows whole as its tooltip.
    labelColumn(80);
    PVirtualNode cut = nullptr;
    for (PVirtualNode n = tree->GetFirst(); n && !cut; n = tree->GetNext(n))
        if (tree->IsFullyVisible(n) && tree->GetNodeLevel(n) > 0 &&
            tree->fontMetrics().horizontalAdvance(tree->Text(n, 0)) >
                tree->visualRect(tree->IndexFromNode(n, 0)).width())
            cut = n;
    ASSERT_NE(cut, nullptr);
    tree->ScrollIntoView(cut, false);
    QApplication::processEvents();
    const QPoint at = tree->visualRect(tree->IndexFromNode(cut, 0)).center();
    QHelpEvent help(QEvent::ToolTip, at, tree->viewport()->mapToGlobal(at));
    QApplication::sendEvent(tree->viewport(), &help);
    EXPECT_EQ(QToolTip::text(), tree->Text(cut, 0));
    QToolTip::hideText();
}

TEST_F(CalcMainWindow, TickingUntickingAndFocusingRecalculateTheSelectedAnchor) {
    TVirtualStringTree* anchors = Tree("vstDuebel");
    TVirtualStringTree* overview = Tree("vstResultOverview");
    Calc();
    // Focus another calculated overview row: its anchor becomes the selected one.
    PVirtualNode other = nullptr;
    for (PVirtualNode row : overview->Children(nullptr))
        if (overview->Text(row, 5) != QStringLiteral(" - ") &&
            RowId(row) != Form->Parameters()->SelectedAnchor->Id)
            other = row;
    ASSERT_NE(other, nullptr);
    overview->SetFocusedNode(other);
    ASSERT_EQ(Form->Parameters()->SelectedAnchor->Id, RowId(other));
    auto* status = Form->findChild<QLabel*>(QStringLiteral("lblStatusbarDuebel"));
    EXPECT_EQ(status->text(), ExpectedStatus());
    EXPECT_TRUE(Form->Parameters()->SelectedCaseOk);

    // Untick the selected anchor: nothing selected, the status line cleared.
    TUniversalObject* rec = Form->Parameters()->SelectedAnchor;
    PVirtualNode row = Form->TreeHandler()->FindAnchorNode(anchors, rec);
    ASSERT_NE(row, nullptr);
    anchors->UserToggleCheck(row);
    EXPECT_EQ(Form->Parameters()->SelectedAnchor, nullptr);
    EXPECT_TRUE(status->text().isEmpty());
    EXPECT_TRUE(Form->findChild<QLabel*>(QStringLiteral("imgStatusBarState"))->pixmap().isNull());
    // Tick it again and focus it in the anchor list (coming from another row): calculated and
    // shown again.
    anchors->UserToggleCheck(row);
    for (PVirtualNode r : anchors->Children(nullptr))
        if (r != row && anchors->IsVisible(r)) {
            anchors->SetFocusedNode(r);
            break;
        }
    EXPECT_NE(Form->Parameters()->SelectedAnchor, rec);
    anchors->SetFocusedNode(row);
    EXPECT_EQ(Form->Parameters()->SelectedAnchor, rec);
    EXPECT_TRUE(Form->Parameters()->SelectedCaseOk);
    EXPECT_EQ(status->text(), ExpectedStatus());

    // The short result of the row: a double click on it in the overview.
    auto* pages = Form->findChild<QTabWidget*>(QStringLiteral("pageControlMain"));
    emit overview->doubleClicked(overview->IndexFromNode(other, 0));
    QWidget* shortPage = Form->findChild<QWidget*>(QStringLiteral("tsShortResult"));
    EXPECT_EQ(pages->currentWidget(), shortPage);
    EXPECT_GE(Tree("vstShortResult")->RootNodeCount(), 3);
    Screenshot(Form.get(), "calc_short_result");
    Screenshot(shortPage, "calc_short_result_page");
}

// The short-result page's sheet (its contents) follows the selected anchor's calculation, which
// the refresh after a change runs before it sets the tab: a failed calculation hides the sheet,
// one with result 0 and no error mark shows it again.
TEST_F(CalcMainWindow, TheShortResultSheetFollowsTheSelectedAnchorsCalculationApartFromItsTab) {
    auto* pages = Form->findChild<QTabWidget*>(QStringLiteral("pageControlMain"));
    QWidget* shortPage = Form->findChild<QWidget*>(QStringLiteral("tsShortResult"));
    ASSERT_NE(shortPage, nullptr);
    const int tab = pages->indexOf(shortPage);
    std::vector<QWidget*> sheet;
    for (const char* name : {"panelShortResultTop", "vstShortResult", "panelShortResultVerdict"}) {
        sheet.push_back(shortPage->findChild<QWidget*>(QString::fromUtf8(name)));
        ASSERT_NE(sheet.back(), nullptr) << name;
    }
    auto sheetShown = [&] {
        int shown = 0;
        for (QWidget* part : sheet) shown += !part->isHidden();
        return shown;
    };
    const int parts = static_cast<int>(sheet.size());
    // After New the selected anchor is calculated: sheet and tab shown.
    ASSERT_TRUE(Form->Parameters()->SelectedCaseOk);
    EXPECT_EQ(sheetShown(), parts);
    EXPECT_TRUE(pages->isTabVisible(tab));

    // Without the design library the calculation ends with 60015: sheet and tab hidden.
    TTempFolder libraries;
    fs::copy_file(fs::path(QUELVO_SHARED_DIR) / "DLL" / "Quelvo_SK.so", libraries.Path() / "Quelvo_SK.so");
    LibraryFolder = [&] { return std::optional<std::string>(libraries.Path().string() + "/"); };
    Changed();
    EXPECT_FALSE(Form->Parameters()->SelectedCaseOk);
    EXPECT_EQ(sheetShown(), 0);
    EXPECT_FALSE(pages->isTabVisible(tab));
    Screenshot(shortPage, "calc_short_result_sheet_hidden");

    // With both libraries again the calculation shows the sheet and the refresh the tab.
    LibraryFolder = {};
    Changed();
    EXPECT_TRUE(Form->Parameters()->SelectedCaseOk);
    EXPECT_EQ(sheetShown(), parts);
    EXPECT_TRUE(pages->isTabVisible(tab));

    // A case that comes back with an error mark hides the sheet too, though both libraries
    // answered 0: a single anchor cannot hold a torsion moment, which the anchor-force library
    // refuses.
    TParameters& doc = *Form->Parameters();
    TUniversalList before;
    before.Assign(doc.ProjectList.get(), false, true, 0, false);
    TGeometrie& g = *doc.Geometry;
    g.SetPlateType(1);
    g.SetAnchorSpacingY1(0);
    g.SetAnchorSpacingZ1(0);
    g.SetPlateMarginY1(g.GetPlateWidthY() / 2);
    g.SetPlateMarginY2(g.GetPlateWidthY() - g.GetPlateWidthY() / 2);
    g.SetPlateMarginZ1(g.GetPlateWidthZ() / 2);
    g.SetPlateMarginZ2(g.GetPlateWidthZ() - g.GetPlateWidthZ() / 2);
    GenerateAnchorLayout(g, *doc.AnchorList);
    doc.Loads->SetPermanentMx(5e5);
    Changed();
    EXPECT_TRUE(CheckPlausibility(doc).empty());
    EXPECT_NE(doc.Results->GetErrorTextId(), 0);
    EXPECT_FALSE(doc.SelectedCaseOk);
    EXPECT_EQ(sheetShown(), 0);
    EXPECT_FALSE(pages->isTabVisible(tab));
    doc.AssignFrom(before);
    GenerateAnchorLayout(*doc.Geometry, *doc.AnchorList);
    Changed();
    EXPECT_EQ(sheetShown(), parts);
    EXPECT_TRUE(pages->isTabVisible(tab));
    pages->setCurrentWidget(shortPage);
    EXPECT_EQ(sheetShown(), parts);
    Screenshot(Form.get(), "calc_short_result_sheet_shown");
}

// The anchor-force library copied over the design library: no candidate is calculated, the
// notice names the refused file with the reason, and the selected anchor's status names the
// library.
TEST_F(CalcMainWindow, ASwappedLibraryIsNamedAndNothingIsCalculated) {
    TTempFolder libraries;
    fs::copy_file(fs::path(QUELVO_SHARED_DIR) / "DLL" / "Quelvo_SK.so", libraries.Path() / "Quelvo_SK.so");
    fs::copy_file(fs::path(QUELVO_SHARED_DIR) / "DLL" / "Quelvo_SK.so", libraries.Path() / "Quelvo_EURO.so");
    LibraryFolder = [&] { return std::optional<std::string>(libraries.Path().string() + "/"); };
    Calc();
    ASSERT_EQ(Notices.size(), 1u);
    const QString refused = QString::fromStdString((libraries.Path() / "Quelvo_EURO.so").string());
    EXPECT_TRUE(Notices[0].startsWith(Text(60015))) << Notices[0].toStdString();
    EXPECT_TRUE(Notices[0].contains(refused)) << Notices[0].toStdString();
    TVirtualStringTree* overview = Tree("vstResultOverview");
    int marked = 0;
    for (PVirtualNode row : overview->Children(nullptr)) {
        if (overview->Text(row, 5) == QStringLiteral(" - ")) continue;
        EXPECT_EQ(overview->Text(row, 5), QStringLiteral("-"));
        ++marked;
    }
    EXPECT_GT(marked, 0);
    EXPECT_FALSE(Form->Parameters()->SelectedCaseOk);
    // The status line gives the cause as the notice does: whole in its tooltip, and cut at its end
    // where the line has no room for it, never widening the window.
    auto* label = Form->findChild<QLabel*>(QStringLiteral("lblStatusbarDuebel"));
    const QString status = label->toolTip();
    EXPECT_TRUE(status.startsWith(Text(60015) + QStringLiteral(" (") + refused)) << status.toStdString();
    EXPECT_TRUE(Notices[0].contains(status.mid(Text(60015).size() + 2).chopped(1))) << status.toStdString();
    EXPECT_TRUE(label->text().startsWith(Text(60015) + QStringLiteral(" (") + refused))
        << label->text().toStdString();
    EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
    QApplication::processEvents();
    EXPECT_LE(Form->minimumSizeHint().width(), Form->width());
    Form->resize(2400, 800);
    EXPECT_EQ(label->text(), status);
    Form->resize(1200, 800);
    Screenshot(Form.get(), "calc_swapped_library");
}

TEST_F(CalcMainWindow, WithoutTheDesignLibraryTheRowsSayNotCalculatedAndTheUserIsToldOnce) {
    TTempFolder libraries;
    fs::copy_file(fs::path(QUELVO_SHARED_DIR) / "DLL" / "Quelvo_SK.so", libraries.Path() / "Quelvo_SK.so");
    LibraryFolder = [&] { return std::optional<std::string>(libraries.Path().string() + "/"); };
    // In the program's language: German here.
    Form->findChild<QAction*>(QStringLiteral("actSpracheDeutsch"))->trigger();
    Calc();
    // The notice and the status line name the missing file with its folder, the rows the file.
    const QString missing = QStringLiteral("Quelvo_EURO.so fehlt in ") +
                            QString::fromStdString(libraries.Path().string()) + QStringLiteral("/.");
    ASSERT_EQ(Notices.size(), 1u);
    EXPECT_EQ(Notices[0], Text(60015) + QStringLiteral("\n\n") + missing);
    TVirtualStringTree* overview = Tree("vstResultOverview");
    int marked = 0;
    for (PVirtualNode row : overview->Children(nullptr)) {
        if (overview->Text(row, 5) == QStringLiteral(" - ")) continue;
        EXPECT_EQ(overview->Text(row, 5), QStringLiteral("-"));
        EXPECT_EQ(overview->Text(row, 6), Text(60015) + QStringLiteral(" (Quelvo_EURO.so)"));
        ++marked;
    }
    EXPECT_GT(marked, 0);
    // The selected anchor is not calculated either: no short result, the not-OK state.
    EXPECT_FALSE(Form->Parameters()->SelectedCaseOk);
    auto* pages = Form->findChild<QTabWidget*>(QStringLiteral("pageControlMain"));
    EXPECT_FALSE(
        pages->isTabVisible(pages->indexOf(Form->findChild<QWidget*>(QStringLiteral("tsShortResult")))));
    EXPECT_FALSE(FindChild<QAction>(Form, "actPrintPreview")->isEnabled());
    EXPECT_EQ(Form->findChild<QLabel*>(QStringLiteral("lblStatusbarDuebel"))->text(),
              Text(60015) + QStringLiteral(" (") + missing + QStringLiteral(")"));
    QApplication::processEvents();
    Screenshot(Form.get(), "calc_missing_library_german");
}

// A design library that answers a code of its own (a stand-in, installed and recorded beside a
// copy of the program's record): whatever the code, the status line and the Calc notice name the
// library that answered and give its own words on the answer; a code with a text says itself as
// well, and the overview's rows give the words in their tooltip.
TEST_F(CalcMainWindow, ALibrarysAnswerIsNamedWithTheLibraryAndItsWords) {
    TTempFolder program, libraries;
    UseAnsweringDesignLibrary(program, libraries);
    auto* status = Form->findChild<QLabel*>(QStringLiteral("lblStatusbarDuebel"));
    TVirtualStringTree* overview = Tree("vstResultOverview");
    const QString library = QStringLiteral("Quelvo_EURO.so");
    const struct {
        const char* answer;
        int32_t shown; // the text the notice starts with
    } rows[] = {
        {"4711", CalcInitError}, // a code without a text
        {"-2", CalcInitError},   // a negative code other than -1
        {"60004", TextId::InputInvalid},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.answer);
        ASSERT_EQ(setenv("QUELVO_FAKE_ANSWER", row.answer, 1), 0);
        const QString words = QStringLiteral("stand-in cause of ") + QString::fromUtf8(row.answer);
        Notices.clear();
        Changed();
        EXPECT_FALSE(Form->Parameters()->SelectedCaseOk);
        // The status line names the library at its start, and says its words (whole in its tooltip).
        const QString line = status->toolTip();
        EXPECT_TRUE(line.startsWith(Text(row.shown) + QStringLiteral(" (") + library)) << line.toStdString();
        EXPECT_TRUE(status->text().startsWith(Text(row.shown) + QStringLiteral(" (") + library))
            << status->text().toStdString();
        EXPECT_TRUE(line.contains(words)) << line.toStdString();
        Calc();
        ASSERT_EQ(Notices.size(), 1u);
        EXPECT_TRUE(Notices[0].startsWith(Text(row.shown) + QStringLiteral("\n\n")))
            << Notices[0].toStdString();
        EXPECT_TRUE(Notices[0].contains(library)) << Notices[0].toStdString();
        EXPECT_TRUE(Notices[0].contains(words)) << Notices[0].toStdString();
        if (row.shown == CalcInitError) {
            EXPECT_TRUE(Notices[0].contains(QString::fromUtf8(row.answer))) << Notices[0].toStdString();
        }
        int rowsNotCalculated = 0;
        for (PVirtualNode node : overview->Children(nullptr)) {
            if (overview->Text(node, 5) != QStringLiteral("-")) continue;
            ++rowsNotCalculated;
            if (row.shown == CalcInitError) {
                EXPECT_TRUE(overview->Text(node, 6).contains(library))
                    << overview->Text(node, 6).toStdString();
            }
            overview->HintMode = THintMode::Hint;
            QString hint = overview->Text(node, 6);
            ASSERT_TRUE(overview->OnGetHint);
            overview->OnGetHint(node, 6, hint);
            EXPECT_TRUE(hint.startsWith(Text(row.shown))) << hint.toStdString();
            EXPECT_TRUE(hint.contains(library + QStringLiteral(" "))) << hint.toStdString();
            EXPECT_TRUE(hint.contains(words)) << hint.toStdString();
        }
        EXPECT_GT(rowsNotCalculated, 0);
    }
    unsetenv("QUELVO_FAKE_ANSWER");
    LibraryFolder = {};
}

// A library's words of many lines: the status line stays one line as tall as before, the words
// run on in it; its tooltip shows them from their start as far as the screen takes them, the cut
// marked.
TEST_F(CalcMainWindow, ALibrarysWordsOfManyLinesKeepTheStatusLineOneLine) {
    auto* bar = Form->findChild<QStatusBar*>(QStringLiteral("panelStatusBar"));
    auto* status = Form->findChild<QLabel*>(QStringLiteral("lblStatusbarDuebel"));
    ASSERT_NE(bar, nullptr);
    TTempFolder program, libraries;
    UseAnsweringDesignLibrary(program, libraries);
    Form->resize(2400, 800); // room for the words' start in the status line
    QString words;
    for (int i = 1; i <= 300; ++i) words += QStringLiteral("line %1\n").arg(i);
    ASSERT_EQ(setenv("QUELVO_FAKE_ANSWER", "4711", 1), 0);
    // The same answer with words of one line first: the status line's height with it.
    ASSERT_EQ(setenv("QUELVO_FAKE_CAUSE", "one line", 1), 0);
    Changed();
    QApplication::processEvents();
    const int barHeight = bar->height();
    const int windowHeight = Form->height();
    ASSERT_EQ(setenv("QUELVO_FAKE_CAUSE", words.toUtf8().constData(), 1), 0);
    Changed();
    unsetenv("QUELVO_FAKE_CAUSE");
    unsetenv("QUELVO_FAKE_ANSWER");
    EXPECT_FALSE(Form->Parameters()->SelectedCaseOk);
    QApplication::processEvents();
    const QString line = status->text();
    EXPECT_TRUE(line.startsWith(Text(CalcInitError) + QStringLiteral(" (Quelvo_EURO.so")))
        << line.toStdString();
    EXPECT_TRUE(line.contains(QStringLiteral("line 1 line 2 line 3"))) << line.toStdString();
    EXPECT_FALSE(line.contains(QLatin1Char('\n')));
    EXPECT_EQ(bar->height(), barHeight);
    EXPECT_EQ(Form->height(), windowHeight);
    const QString tip = ShownText(status->toolTip());
    EXPECT_TRUE(tip.startsWith(Text(CalcInitError) + QStringLiteral(" (Quelvo_EURO.so")))
        << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("line 1\nline 2\n"))) << tip.toStdString();
    EXPECT_TRUE(tip.endsWith(QChar(0x2026))) << tip.right(40).toStdString();
    Screenshot(Form.get(), "calc_words_of_many_lines");
    Form->resize(1200, 800);
    LibraryFolder = {};
}

// With nothing to print, a click on the greyed Print preview (its tool button, its menu entry)
// opens nothing but says why in the program's language: no anchor selected, the selected anchor
// not approved for the fastening, its calculation refused by a library.
TEST_F(CalcMainWindow, PrintPreviewWithNothingToPrintSaysWhy) {
    QAction* preview = Form->findChild<QAction*>(QStringLiteral("actPrintPreview"));
    auto* toolbar = Form->findChild<QToolBar*>(QStringLiteral("toolbarMain"));
    auto* menu = Form->findChild<QMenu*>(QStringLiteral("menuItemProject"));
    ASSERT_NE(toolbar, nullptr);
    ASSERT_NE(menu, nullptr);
    TVirtualStringTree* anchors = Tree("vstDuebel");
    TParameters& doc = *Form->Parameters();
    TTempFolder libraries;
    fs::copy_file(fs::path(QUELVO_SHARED_DIR) / "DLL" / "Quelvo_SK.so", libraries.Path() / "Quelvo_SK.so");
    TUniversalObject* first = doc.SelectedAnchor;
    ASSERT_NE(first, nullptr);
    const auto margin = doc.Geometry->GetPlateMarginY1();
    const struct {
        const char* what;
        std::function<void()> make;
        std::function<QString()> reason;
        std::function<void()> undo;
        const char* names; // what the reason names, where the row knows it
    } rows[] = {
        {"a refused library",
         [&] {
             LibraryFolder = [&] { return std::optional<std::string>(libraries.Path().string() + "/"); };
             Changed();
         },
         [&] { return Form->findChild<QLabel*>(QStringLiteral("lblStatusbarDuebel"))->toolTip(); },
         [&] {
             LibraryFolder = {};
             Changed();
         },
         "Quelvo_EURO.so"},
        {"no anchor selected",
         [&] { anchors->UserToggleCheck(Form->TreeHandler()->FindAnchorNode(anchors, first)); },
         [&] { return Text(TextId::NothingToPrintNoAnchor); },
         [&] {
             // Ticked again and focused, coming from another row.
             PVirtualNode row = Form->TreeHandler()->FindAnchorNode(anchors, first);
             anchors->UserToggleCheck(row);
             for (PVirtualNode r : anchors->Children(nullptr))
                 if (r != row && anchors->IsVisible(r)) {
                     anchors->SetFocusedNode(r);
                     break;
                 }
             anchors->SetFocusedNode(row);
         },
         nullptr},
        {"an input value not valid",
         [&] {
             doc.Geometry->SetPlateMarginY1(-5);
             Form->Parameters()->LastChangedParameter = ParamId::PlateMarginSyr1;
             Form->Parameters()->SetModified(true);
         },
         [&] { return Text(TextId::NothingToPrintInputInvalid); },
         [&] {
             doc.Geometry->SetPlateMarginY1(margin);
             Form->Parameters()->LastChangedParameter = ParamId::PlateMarginSyr1;
             Form->Parameters()->SetModified(true);
         },
         nullptr},
        {"an anchor not approved for the fastening selected",
         [&] {
             // A member thinner than the deeper anchors need: their rows fail the pre-check.
             doc.Geometry->SetMemberThickness(100);
             Form->Parameters()->LastChangedParameter = ParamId::VariableMy;
             Form->Parameters()->SetModified(true);
             for (PVirtualNode r : anchors->Children(nullptr)) {
                 const auto* data = anchors->GetNodeData<TAnchorNodeData>(r);
                 if (data != nullptr && !data->Passed && anchors->IsVisible(r) && anchors->Checked(r)) {
                     anchors->SetFocusedNode(r);
                     break;
                 }
             }
         },
         [&] {
             const auto* data = anchors->GetNodeData<TAnchorNodeData>(anchors->FocusedNode());
             return data != nullptr ? QString::fromStdU16String(data->LayoutMessage) : QString();
         },
         [&] {}, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(preview->isEnabled());
        row.make();
        ASSERT_FALSE(preview->isEnabled());
        const QString reason = row.reason();
        ASSERT_FALSE(reason.isEmpty());
        const QString expected = Text(TextId::NothingToPrint) + QStringLiteral(" ") + reason;
        if (row.names != nullptr) {
            EXPECT_TRUE(reason.contains(QString::fromUtf8(row.names))) << reason.toStdString();
        }
        // The tool button and the menu entry alike.
        for (const bool viaMenu : {false, true}) {
            SCOPED_TRACE(viaMenu ? "menu" : "tool button");
            // Every modal window shown: only the message, no preview.
            std::vector<QString> said;
            int modals = 0;
            TModalWindowWatch watch([&](QWidget* modal) {
                ++modals;
                auto* label = modal->findChild<QLabel*>(QStringLiteral("Message"));
                said.push_back(label != nullptr ? label->text() : QStringLiteral("(no message)"));
                modal->close();
            });
            if (viaMenu) {
                menu->popup(Form->mapToGlobal(QPoint(10, 10)));
                ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                  menu->actionGeometry(preview).center());
            } else {
                QWidget* button = toolbar->widgetForAction(preview);
                ASSERT_NE(button, nullptr);
                QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
            }
            QApplication::processEvents();
            EXPECT_FALSE(menu->isVisible());
            EXPECT_EQ(modals, 1);
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0], expected);
        }
        row.undo();
    }
}

// A calculation that a library refused or failed never shows a verdict: the short result's
// verdict says why instead of "suitable", its tree shows no pass mark, the status icon is not OK
// and Print preview is off; a calculation with both libraries shows the verdict again.
TEST_F(CalcMainWindow, ARefusedCalculationShowsNoVerdictAnywhere) {
    // Loads the selected anchor carries: its verdict is "suitable".
    TBelastung& loads = *Form->Parameters()->Loads;
    loads.SetPermanentN(1000);
    loads.SetVariableVy(500);
    loads.SetVariableMy(100000);
    Changed();
    auto* verdict = Form->findChild<QLabel*>(QStringLiteral("lblShortResultVerdict"));
    ASSERT_NE(verdict, nullptr);
    ASSERT_TRUE(Form->Parameters()->SelectedCaseOk);
    const QString suitable = Text(TextId::TheSelectedAnchorIsSuitable);
    const QString notSuitable = Text(TextId::TheSelectedAnchorIsNot);
    ASSERT_EQ(verdict->text(), suitable);
    TVirtualStringTree* shortResult = Tree("vstShortResult");
    const auto passMarks = [&] {
        int marks = 0;
        for (PVirtualNode n = shortResult->GetFirst(); n; n = shortResult->GetNext(n)) {
            int image = -1;
            Form->TreeHandler()->ShortResultGetImageIndex(shortResult, n, 2, image);
            marks += image == ImagePass;
        }
        return marks;
    };
    ASSERT_GT(passMarks(), 0);

    struct Row {
        const char* what;
        std::function<void(const fs::path&)> install;
    };
    const fs::path built = fs::path(QUELVO_SHARED_DIR) / "DLL";
    const Row rows[] = {
        {"the anchor-force library over the design library",
         [&](const fs::path& f) {
             fs::copy_file(built / "Quelvo_SK.so", f / "Quelvo_SK.so");
             fs::copy_file(built / "Quelvo_SK.so", f / "Quelvo_EURO.so");
         }},
        {"the design library missing",
         [&](const fs::path& f) { fs::copy_file(built / "Quelvo_SK.so", f / "Quelvo_SK.so"); }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TTempFolder libraries;
        r.install(libraries.Path());
        LibraryFolder = [&] { return std::optional<std::string>(libraries.Path().string() + "/"); };
        Changed();
        EXPECT_FALSE(Form->Parameters()->SelectedCaseOk);
        EXPECT_NE(verdict->text(), suitable);
        EXPECT_NE(verdict->text(), notSuitable);
        EXPECT_TRUE(verdict->text().contains(QStringLiteral("Quelvo_EURO.so")))
            << verdict->text().toStdString();
        EXPECT_EQ(passMarks(), 0);
        EXPECT_FALSE(FindChild<QAction>(Form, "actPrintPreview")->isEnabled());
        const QString status = Form->findChild<QLabel*>(QStringLiteral("lblStatusbarDuebel"))->text();
        EXPECT_FALSE(status.contains(Text(20043))) << status.toStdString();
        LibraryFolder = {};
        Changed();
        EXPECT_TRUE(Form->Parameters()->SelectedCaseOk);
        EXPECT_EQ(verdict->text(), suitable);
        EXPECT_GT(passMarks(), 0);
    }
}

// A library's cause that looks like markup (here: the folder it lies in) shows as it is in the
// status line and its tooltip and in the short result's verdict.
TEST_F(CalcMainWindow, ALibrarysCauseShowsAsItIs) {
    TTempFolder root;
    const fs::path folder = root.Path() / "<b>DLL</b><!--";
    fs::create_directories(folder);
    fs::copy_file(fs::path(QUELVO_SHARED_DIR) / "DLL" / "Quelvo_SK.so", folder / "Quelvo_SK.so");
    LibraryFolder = [&] { return std::optional<std::string>(folder.string() + "/"); };
    Changed();
    ASSERT_FALSE(Form->Parameters()->SelectedCaseOk);
    Form->resize(2400, 800);                                         // the whole status line in view
    const QString missing = QString::fromStdString(folder.string()); // named in the cause
    auto* status = Form->findChild<QLabel*>(QStringLiteral("lblStatusbarDuebel"));
    auto* verdict = Form->findChild<QLabel*>(QStringLiteral("lblShortResultVerdict"));
    ASSERT_NE(verdict, nullptr);
    const QString line = status->text();
    EXPECT_TRUE(line.contains(missing)) << line.toStdString();
    EXPECT_TRUE(verdict->text().contains(missing)) << verdict->text().toStdString();
    const struct {
        const char* Where;
        QString Shown, Expected;
    } shown[] = {{"status line", ShownText(status), line},
                 {"status line's tooltip", ShownText(status->toolTip()), line},
                 {"verdict", ShownText(verdict), verdict->text()}};
    for (const auto& s : shown) EXPECT_EQ(s.Shown, s.Expected) << s.Where;
    Form->resize(1200, 800);
}

} // namespace
