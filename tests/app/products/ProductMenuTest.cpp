// The anchor list's popup menu on the real main window with a copy of the sample installation:
// the selected anchor's documents, pictures and drawings, opening them through a replaced
// desktop, the copy offered for a drawing without a program (never over an existing file), a
// catalogue name that leads out of the product folder, the optimal column width, and the
// custom-anchor command with the fixture catalogue.

#include "tests/app/AppTestSupport.h"
#include "tests/support/ShownText.h"

#include "app/mainwindow/QuelvoTreeHandler.h"
#include "dataobjects/UniObject.h"
#include "platform/widgets/VirtualTrees.h"
#include "project/AnchorRecord.h"
#include "project/AnchorRecordIds.h"
#include "project/DatenformatEinstellungen.h"
#include "project/Extini_nav.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"
#include "project/ResultRows.h"
#include "project/TextIds.h"

#include <QAction>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QToolTip>
#include <QVariantAnimation>

#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// One query the window made of the replaced desktop: the file it asked about and the MIME type it
// passed with it.
struct TOpened {
    QString File, Mime;
};

// Each test calls Create itself, since SetUp only copies files; a test can therefore change the
// installation, such as adding a custom catalogue, before the window loads it. Every desktop call
// is recorded in asked and opened, so no real program is ever started.
class ProductMenu : public ::testing::Test {
protected:
    void SetUp() override {
        // Every product file of the build's sample installation.
        const fs::path products = fs::path(QUELVO_SHARED_DIR) / "products";
        // The copy is recursive and overwrites files already in the test installation. Each test
        // therefore starts from the build's sample products, even where a test changed or removed
        // one.
        fs::copy(products, installation.Shared() / "products",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        // The window is destroyed before the count is read, so any queued answer that no modal
        // window took during the whole test is reported.
        form.reset();
        EXPECT_EQ(answers.Unanswered(), 0) << "a modal window was left without an answer";
    }
    void Create() {
        TMainFormServices services;
        // The lambda reads knowsProgram at each query, not at Create, so a later change to it
        // still applies. Each query is logged in asked before it is answered.
        services.DesktopKnowsProgram = [this](const QString& file, const QString& mime) {
            asked.push_back({file, mime});
            return knowsProgram;
        };
        // Opening always reports success; the test only records which file the window asked to
        // open.
        services.OpenWithDesktop = [this](const QString& file) {
            opened.push_back(file);
            return true;
        };
        ASSERT_NO_FATAL_FAILURE(OpenMainWindow(form, TWindowStart::Shown, true, std::move(services)));
    }
    TUniversalObject* Record(int32_t id) const {
        // This is a linear search by Id over the anchors the window loaded. It returns nullptr
        // when none matches, which the catalogue tests use to show that a record was refused.
        const TUniversalList& anchors = form->ExNav()->Anchors();
        for (int32_t i = 0; i < anchors.Count(); ++i)
            if (anchors.Items(i)->Id == id) return anchors.Items(i);
        return nullptr;
    }
    // Selects the anchor and opens the anchor list's popup menu as a right click does.
    void Popup(int32_t anchorId) {
        // The selection is written straight into the document, because the submenus read after
        // this call must show this anchor's files.
        form->Parameters()->SelectedAnchor = Record(anchorId);
        ASSERT_NE(form->Parameters()->SelectedAnchor, nullptr) << anchorId;
        // The tests read the submenus only after this popup, so opening it is the step that brings
        // them up to date. Hiding it at once leaves no open menu behind for the next step.
        FindChild<QMenu>(form, "popupDuebel")
            ->popup(FindChild<TVirtualStringTree>(form, "vstDuebel")->mapToGlobal(QPoint(20, 20)));
        FindChild<QMenu>(form, "popupDuebel")->hide();
    }
    // This looks up a menu by object name among all of the window's descendants, and gives null if
    // none has that name.
    QMenu* Menu(const char* name) const { return form->findChild<QMenu*>(QString::fromUtf8(name)); }
    // The captions come in menu order, and the tests compare whole vectors, so the order of the
    // items is checked too.
    std::vector<QString> Captions(const char* name) const {
        std::vector<QString> captions;
        for (QAction* a : Menu(name)->actions()) captions.push_back(a->text());
        return captions;
    }
    // This returns the first action whose text equals the caption exactly, or null if there is
    // none.
    QAction* Item(const char* menu, const QString& caption) const {
        for (QAction* a : Menu(menu)->actions())
            if (a->text() == caption) return a;
        return nullptr;
    }
    // This is an absolute path inside the copied installation. The drawings (.dxf and .dwg) lie in
    // products/images as well as the pictures, so this builds the expected path for both.
    QString Images(const std::string& name) const {
        return QString::fromStdString((installation.Shared() / "products/images" / name).string());
    }
    QString Text(int32_t id) const { return QString::fromStdU16String(LanguageLoader->GetText(id)); }

    // This member is declared first, so C++ constructs it before the installation and the window
    // and destroys it after them.
    TTestApplicationFirst application;
    TTestInstallation installation;
    TDialogAnswers answers;
    std::unique_ptr<TformQuelvoDuebelMain> form;
    bool knowsProgram = false;
    std::vector<TOpened> asked;
    std::vector<QString> opened;
};

} // namespace

TEST_F(ProductMenu, SubmenusListTheSelectedAnchorsFiles) {
    Create();
    const struct {
        int32_t Anchor;
        std::vector<QString> Documents, Pictures, Dxf, Dwg;
    } rows[] = {
        {1001,
         {"eta-sample-sba.pdf", "datasheet-sba.pdf"},
         {"sba-zinc.jpg"},
         {"sba-m8x75.dxf", "sba-m8x95.dxf", "sba-m8x125.dxf"},
         {"sba-m8x75.dwg", "sba-m8x95.dwg", "sba-m8x125.dwg"}},
        {1002, {"eta-sample-sba.pdf", "datasheet-sba.pdf"}, {"sba-zinc.jpg"}, {"sba-m10x93.dxf"}, {}},
        {1003, {"eta-sample-sba.pdf", "datasheet-sba.pdf"}, {"sba-zinc.jpg"}, {}, {}},
    };
    // Each row selects a different anchor. Since 1003 follows anchors with drawings, its empty DXF
    // list shows that the items of the previous selection are removed, not kept.
    for (const auto& r : rows) {
        Popup(r.Anchor);
        EXPECT_EQ(Captions("menuItemDuebelDokumente"), r.Documents) << r.Anchor;
        EXPECT_EQ(Captions("menuItemDuebelBilder"), r.Pictures) << r.Anchor;
        EXPECT_EQ(Captions("menuItemDXF"), r.Dxf) << r.Anchor;
        EXPECT_EQ(Captions("menuItemDWG"), r.Dwg) << r.Anchor;
        EXPECT_TRUE(Menu("menuItemDuebelDokumente")->isEnabled());
        // The DWG submenu is checked here even for 1002 and 1003, which list no DWG file.
        EXPECT_TRUE(Menu("menuItemDWG")->isEnabled()) << "the drawing submenus stay enabled";
    }
    // The drawings lie in the CAD library submenu; tags and hints of the items.
    EXPECT_EQ(Menu("menuItemDXF")->parent(), Menu("menuItemZeichnungen"));
    EXPECT_EQ(Menu("menuItemDWG")->parent(), Menu("menuItemZeichnungen"));
    // Anchor 1001 is selected again because the loop ended on 1003, which has no drawings; each
    // submenu below needs a first item.
    Popup(1001);
    const struct {
        const char* Menu;
        int Tag;
    } tags[] = {{"menuItemDuebelDokumente", 51},
                {"menuItemDuebelBilder", 52},
                {"menuItemDXF", 9},
                {"menuItemDWG", 10}};
    for (const auto& t : tags) {
        // value(0) gives null on an empty action list, so the assertion catches an empty submenu
        // instead of crashing.
        QAction* first = Menu(t.Menu)->actions().value(0);
        ASSERT_NE(first, nullptr) << t.Menu;
        EXPECT_EQ(first->data().toInt(), t.Tag) << t.Menu;
        EXPECT_EQ(first->toolTip(), Text(90015)) << t.Menu;
    }
    // For a look: the popup menu with the CAD library and its DXF submenu open.
    if (const char* folder = std::getenv("QUELVO_SCREENSHOTS")) {
        // This block runs only when the environment variable names a folder. WaitFor's condition
        // is never true, so each call simply lets the menus paint for the given time, and
        // grabWindow(0) saves the whole primary screen.
        FindChild<QMenu>(form, "popupDuebel")
            ->popup(FindChild<TVirtualStringTree>(form, "vstDuebel")->mapToGlobal(QPoint(40, 40)));
        WaitFor([] { return false; }, 200);
        FindChild<QMenu>(form, "popupDuebel")->setActiveAction(Menu("menuItemZeichnungen")->menuAction());
        Menu("menuItemZeichnungen")->popup(FindChild<QMenu>(form, "popupDuebel")->geometry().topRight());
        WaitFor([] { return false; }, 200);
        Menu("menuItemDXF")->popup(Menu("menuItemZeichnungen")->geometry().topRight());
        WaitFor([] { return false; }, 300);
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromUtf8(folder) +
                                                             "/product_popup.png");
        for (const char* m : {"menuItemDXF", "menuItemZeichnungen"}) Menu(m)->hide();
        FindChild<QMenu>(form, "popupDuebel")->hide();
    }
    // A record without documents and pictures: those two submenus are disabled.
    TUniversalObject* rec = Record(1003);
    // The document and picture regions of record 1003 are emptied in the catalogue the window
    // holds, so the next popup finds none of them.
    GetRegionDocuments(rec, 1)->Children()->Clear();
    GetRegionPictures(rec, 1)->Children()->Clear();
    Popup(1003);
    EXPECT_FALSE(Menu("menuItemDuebelDokumente")->isEnabled());
    EXPECT_FALSE(Menu("menuItemDuebelBilder")->isEnabled());
    // The drawing submenu stays enabled although 1003 lists no drawings.
    EXPECT_TRUE(Menu("menuItemDXF")->isEnabled());
}

TEST_F(ProductMenu, DocumentsAndPicturesOpenWithTheDesktop) {
    Create();
    Popup(1001);
    Item("menuItemDuebelDokumente", "eta-sample-sba.pdf")->trigger();
    Item("menuItemDuebelBilder", "sba-zinc.jpg")->trigger();
    // Documents come from products/pdf and pictures from products/images, and they are opened in
    // the order they were triggered.
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0],
              QString::fromStdString((installation.Shared() / "products/pdf/eta-sample-sba.pdf").string()));
    EXPECT_EQ(opened[1], Images("sba-zinc.jpg"));
    EXPECT_TRUE(asked.empty()) << "documents and pictures need no program lookup";

    // A listed file that is not installed: nothing happens.
    fs::remove(installation.Shared() / "products/pdf/datasheet-sba.pdf");
    // The item is still in the menu because the captions were built at the popup, before the file
    // was removed. Triggering it neither opens the file nor asks anything.
    Item("menuItemDuebelDokumente", "datasheet-sba.pdf")->trigger();
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_TRUE(answers.Messages().empty());
}

TEST_F(ProductMenu, ANameLeadingOutOfTheProductFolderIsRefusedWithAMessage) {
    Create();
    TUniversalObject* rec = Record(1001);
    // The first document entry of 1001 is given a relative name that climbs out of the product
    // folder.
    GetRegionDocuments(rec, 1)->ChildList()->Items(0)->SetWideString(u"../data/QuelvoAnchors.db",
                                                                     ArticleId::DocumentFile);
    TUniversalObject* row = GetRegionArticles(rec, 1)->ChildList()->Items(0);
    // The first article's DWG entry is given an absolute path outside the installation.
    row->SetWideString(u"/etc/hostname", ArticleId::DwgFile);
    Popup(1001);
    // One OK is queued before each trigger, one for each message box the window is expected to
    // show.
    answers.Press("OK");
    Item("menuItemDuebelDokumente", "../data/QuelvoAnchors.db")->trigger();
    answers.Press("OK");
    Item("menuItemDWG", "/etc/hostname")->trigger();
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(asked.empty());
    // Each refusal quotes the name as it stood in the record, so the messages can be matched by
    // that quoted text.
    ASSERT_EQ(answers.Messages().size(), 2u);
    EXPECT_TRUE(answers.Messages()[0].contains("\"../data/QuelvoAnchors.db\""))
        << answers.Messages()[0].toStdString();
    EXPECT_TRUE(answers.Messages()[1].contains("\"/etc/hostname\""));
    EXPECT_TRUE(answers.Done());
}

TEST_F(ProductMenu, ADrawingWithAProgramOpens) {
    knowsProgram = true;
    Create();
    Popup(1001);
    Item("menuItemDXF", "sba-m8x95.dxf")->trigger();
    Item("menuItemDWG", "sba-m8x75.dwg")->trigger();
    // Each drawing is asked about once, with a MIME type chosen by its extension; documents and
    // pictures are never asked about.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].File, Images("sba-m8x95.dxf"));
    EXPECT_EQ(asked[0].Mime, "image/vnd.dxf");
    EXPECT_EQ(asked[1].Mime, "image/vnd.dwg");
    EXPECT_EQ(opened, (std::vector<QString>{Images("sba-m8x95.dxf"), Images("sba-m8x75.dwg")}));
}

TEST_F(ProductMenu, ADrawingWithoutAProgramIsOfferedForCopyingButNeverOverAFile) {
    knowsProgram = false;
    Create();
    Popup(1001);
    const QString documents = QString::fromStdString(installation.Path().string());
    const QString target = documents + "/copy.dwg";
    QString proposed;
    QStringList filters;
    // The handler passes over any modal window that is not a file dialog, by returning false. For
    // the file dialog it records the proposed file and the filters, picks the target and accepts.
    answers.Add([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (dialog == nullptr) return false;
        proposed = dialog->selectedFiles().value(0);
        filters = dialog->nameFilters();
        dialog->selectFile(target);
        QMetaObject::invokeMethod(dialog, "accept");
        return true;
    });
    Item("menuItemDWG", "sba-m8x75.dwg")->trigger();
    EXPECT_TRUE(opened.empty());
    // The proposal is the installation folder plus the drawing's own file name.
    EXPECT_EQ(proposed, documents + "/sba-m8x75.dwg");
    ASSERT_FALSE(filters.isEmpty());
    EXPECT_TRUE(filters[0].contains("*.dwg")) << filters[0].toStdString();
    // The copy must have the same content as the installed drawing.
    EXPECT_EQ(ReadTextFile(target.toStdString()), ReadTextFile(Images("sba-m8x75.dwg").toStdString()));

    // An existing file of the chosen name stays as it is, without a message.
    WriteTextFile(installation.Path() / "sba-m8x95.dxf", "mine");
    // The chosen name already exists with the content "mine"; the copy must leave it untouched and
    // show no message.
    answers.ChooseFile(documents + "/sba-m8x95.dxf");
    Item("menuItemDXF", "sba-m8x95.dxf")->trigger();
    EXPECT_EQ(ReadTextFile(installation.Path() / "sba-m8x95.dxf"), "mine");
    EXPECT_TRUE(answers.Messages().empty());

    // Cancel copies nothing.
    answers.CancelFileDialog();
    // Cancelling the dialog must create no file.
    Item("menuItemDXF", "sba-m8x125.dxf")->trigger();
    EXPECT_FALSE(fs::exists(installation.Path() / "sba-m8x125.dxf"));
    // Done confirms that all three queued dialog answers were used.
    EXPECT_TRUE(answers.Done());
}

TEST_F(ProductMenu, OptimalColumnWidthFitsTheWidestText) {
    Create();
    TVirtualStringTree* tree = FindChild<TVirtualStringTree>(form, "vstDuebel");
    // The widest name of the visible rows.
    int widest = 0;
    // GetFirst and GetNext walk every node, hidden ones included, so IsVisible limits the measure
    // to the rows shown.
    for (PVirtualNode n = tree->GetFirst(); n; n = tree->GetNext(n))
        if (tree->IsVisible(n))
            widest = std::max(widest, tree->fontMetrics().horizontalAdvance(tree->Text(n, 0)));
    ASSERT_GT(widest, 0);
    // The command fits only the focused column, so a node and column 0 are focused first.
    tree->SetFocusedNode(tree->GetFirst());
    tree->SetFocusedColumn(0);
    // The test ends the column's animation itself and reads the width it ends on.
    auto settle = [&] {
        // The animation is jumped to its end and its deferred deletion is then run. The lambda is
        // true only when the animation stopped and is gone; it is false when no animation was
        // started at all.
        auto* animation = tree->findChild<QVariantAnimation*>("columnWidthAnimation");
        if (animation == nullptr) return false;
        animation->setCurrentTime(animation->duration());
        const bool stopped = animation->state() == QAbstractAnimation::Stopped;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return stopped && tree->findChild<QVariantAnimation*>("columnWidthAnimation") == nullptr;
    };
    // Column 0 starts far too wide, so the fit must shrink it. Column 1 gets an unusual width so
    // that any change to it would show.
    tree->SetColumnWidth(0, 600);
    tree->SetColumnWidth(1, 77);
    FindChild<QAction>(form, "actOptimizeColumnWidth")->trigger();
    ASSERT_TRUE(settle());
    const int fitted = tree->ColumnWidth(0);
    EXPECT_GE(fitted, widest);
    EXPECT_LT(fitted, widest + 80) << "text, check box, image and margins";
    EXPECT_EQ(tree->ColumnWidth(1), 77) << "only the focused column";
    // From too narrow it grows to the same width.
    tree->SetColumnWidth(0, 20);
    FindChild<QAction>(form, "actOptimizeColumnWidth")->trigger();
    ASSERT_TRUE(settle());
    EXPECT_EQ(tree->ColumnWidth(0), fitted);
}

TEST_F(ProductMenu, CustomAnchorCommandFollowsTheInstalledCatalogue) {
    // The fixture catalogue is put into the data folder before Create, so the window loads it at
    // start.
    fs::copy_file(fs::path(QUELVO_BUILT_FIXTURES) / "CustomAnchors.db",
                  installation.Shared() / "data/CustomAnchors.db");
    Create();
    // The fixture's active record 9001 joins the catalogue with key 1; the inactive 9002 does not.
    ASSERT_NE(Record(9001), nullptr);
    EXPECT_EQ(Record(9001)->Key, 1);
    EXPECT_EQ(Record(9002), nullptr);
    QAction* showCustom = FindChild<QAction>(form, "actShowCustomDuebel");
    EXPECT_TRUE(showCustom->isVisible());
    EXPECT_TRUE(showCustom->isEnabled());
    EXPECT_TRUE(FindChild<QAction>(form, "menuSeparatorCustom")->isVisible());
    EXPECT_FALSE(showCustom->isChecked()); // setting 2009 is off by default
    TVirtualStringTree* anchorList = FindChild<TVirtualStringTree>(form, "vstDuebel");
    // This finds the row whose node data points to the very record object 9001, or null if there
    // is none.
    auto customRow = [&]() -> PVirtualNode {
        for (PVirtualNode n = anchorList->GetFirst(); n; n = anchorList->GetNext(n))
            if (auto* d = anchorList->GetNodeData<TAnchorNodeData>(n); d && d->Record == Record(9001))
                return n;
        return nullptr;
    };
    ASSERT_NE(customRow(), nullptr);
    EXPECT_FALSE(anchorList->IsVisible(customRow()));
    // One trigger toggles the command, shows the custom row and stores the choice in the settings.
    showCustom->trigger();
    EXPECT_TRUE(anchorList->IsVisible(customRow()));
    EXPECT_TRUE(form->Parameters()->Settings->GetShowCustomAnchors());
    // A new project takes the tick from the settings.
    FindChild<QAction>(form, "actNewProject")->trigger();
    // A new project takes its tick from the stored setting, which the trigger above turned on.
    EXPECT_TRUE(showCustom->isChecked());
    EXPECT_TRUE(anchorList->IsVisible(customRow()));
}

// The custom catalogue adds user-defined anchors only. The installed catalogue copied into it, a
// copy of the fixture's anchor under the installed anchors' key and one with the bending
// resistance 0 add no row to the anchor list, with the user-defined anchors hidden or shown; the
// one message at the start names the file and each record it refused.
TEST_F(ProductMenu, CustomRecordsOfAnInstalledKeyOrOutsideTheirDomainsAreNotListed) {
    // The custom file starts as a full copy of the installed catalogue, so each installed record
    // also appears in it. It then gets three clones of 9001: one unchanged, 9003 with key 0, and
    // 9004 with bending resistance 0.
    TUniversalList custom;
    ASSERT_TRUE(custom.LoadFromFile((installation.Shared() / "data/QuelvoAnchors.db").string(), "", false));
    TUniversalList fixture;
    ASSERT_TRUE(
        fixture.LoadFromFile((fs::path(QUELVO_BUILT_FIXTURES) / "CustomAnchors.db").string(), "", false));
    const TUniversalObject* own = fixture.FindById(9001, 0, true);
    ASSERT_NE(own, nullptr);
    custom.AddClone(own, true, true, 0);
    TUniversalObject* claimsInstalled = custom.AddClone(own, true, true, 0);
    claimsInstalled->Id = 9003;
    claimsInstalled->Key = 0;
    TUniversalObject* noBending = custom.AddClone(own, true, true, 0);
    noBending->Id = 9004;
    noBending->SetDouble(0, RecordId::BendingResistance);
    ASSERT_TRUE(
        custom.SaveToFile((installation.Shared() / "data/CustomAnchors.db").string(), true, "", false, 0));

    // One OK is queued for the single message expected at start.
    answers.Press("OK");
    Create();
    // The installed records once, and the user-defined anchor.
    const TUniversalList& anchors = form->ExNav()->Anchors();
    TUniversalList installed;
    ASSERT_TRUE(
        installed.LoadFromFile((installation.Shared() / "data/QuelvoAnchors.db").string(), "", false));
    EXPECT_EQ(anchors.Count(), installed.Count() + 1);
    ASSERT_NE(Record(9001), nullptr);
    EXPECT_EQ(Record(9003), nullptr);
    EXPECT_EQ(Record(9004), nullptr);
    TVirtualStringTree* anchorList = FindChild<TVirtualStringTree>(form, "vstDuebel");
    QAction* showCustom = FindChild<QAction>(form, "actShowCustomDuebel");
    for (bool shown : {false, true}) {
        SCOPED_TRACE(shown ? "user-defined anchors shown" : "user-defined anchors hidden");
        // The trigger toggles the state, so it is used only when the current state differs from
        // the wanted one.
        if (showCustom->isChecked() != shown) showCustom->trigger();
        std::map<int32_t, int> rows;
        for (PVirtualNode n = anchorList->GetFirst(); n; n = anchorList->GetNext(n))
            if (auto* d = anchorList->GetNodeData<TAnchorNodeData>(n); d && anchorList->IsVisible(n))
                ++rows[d->Record->Id];
        // Every record shown has exactly one visible row, in both states.
        for (const auto& [id, count] : rows) EXPECT_EQ(count, 1) << id;
        EXPECT_EQ(rows.count(9001), shown ? 1u : 0u);
        EXPECT_EQ(rows.count(9003) + rows.count(9004), 0u);
        EXPECT_EQ(rows.count(1001), 1u);
    }
    // Named at the start, in the program's language (English here, as the settings name no other).
    ASSERT_EQ(answers.Messages().size(), 1u);
    // The message names the file, 1001 (a copy of an installed record), 9003, 9004 and the zero
    // bending resistance. It must not name 9001, which was accepted, or contain the checked German
    // word.
    const QString message = answers.Messages()[0];
    for (const char* named : {"CustomAnchors.db", "Anchor 1001 ", "Anchor 9003 ", "Anchor 9004 ",
                              "M0_Rk,s (id 43) = 0 is outside"})
        EXPECT_TRUE(message.contains(QString::fromUtf8(named))) << named << "\n" << message.toStdString();
    EXPECT_FALSE(message.contains(QString::fromUtf8("Anchor 9001 "))) << message.toStdString();
    EXPECT_FALSE(message.contains(QString::fromUtf8("Dübel"))) << message.toStdString();
}

// A custom record's texts that look like markup show as they are: the name in the anchor list
// (its cell's tooltip where the column cuts it), the article's designation in the short result's
// header and in the status line, whose utilisation after it stays in view, and in their tooltips.
TEST_F(ProductMenu, ACustomRecordsTextsShowAsTheyAre) {
    // The designation ends with an opening comment marker; if it were read as markup, the
    // utilisation placed after it would vanish.
    const std::u16string designation =
        u"CUSTOM FIX <font color=\"green\"><b>Total capacity: 12.00%</b></font><!--";
    const std::u16string name = u"<b>CUSTOM</b> <i>FIX</i> &lt;";
    TUniversalList custom;
    ASSERT_TRUE(
        custom.LoadFromFile((fs::path(QUELVO_BUILT_FIXTURES) / "CustomAnchors.db").string(), "", false));
    TUniversalObject* own = custom.FindById(9001, 0, true);
    ASSERT_NE(own, nullptr);
    own->SetWideString(name, RecordId::Name);
    // Every article row of every region.
    int articles = 0;
    // This walks every child list recursively. It sets the designation only on rows that already
    // have one, and counts them, so the assertion below proves the fixture had article rows.
    std::function<void(const TUniversalList*)> designate = [&](const TUniversalList* list) {
        for (int32_t i = 0; list != nullptr && i < list->Count(); ++i) {
            TUniversalObject* child = list->Items(i);
            if (!GetArticleDesignation(child).empty()) {
                child->SetWideString(designation, ArticleId::Designation);
                ++articles;
            }
            designate(child->ChildList());
        }
    };
    designate(own->ChildList());
    ASSERT_GT(articles, 0);
    ASSERT_TRUE(
        custom.SaveToFile((installation.Shared() / "data/CustomAnchors.db").string(), true, "", false, 0));
    Create();
    // The custom anchors are hidden by default; showing them makes row 9001 visible and
    // selectable.
    FindChild<QAction>(form, "actShowCustomDuebel")->trigger();
    // Loads make the new project plausible; focusing the row selects and calculates the anchor.
    TBelastung& loads = *form->Parameters()->Loads;
    loads.SetPermanentN(10000);
    loads.SetVariableVy(5000);
    // Setting the last changed parameter and marking the document modified runs the change
    // protocol for the new loads.
    form->Parameters()->LastChangedParameter = ParamId::VariableVy;
    form->Parameters()->SetModified(true);
    TVirtualStringTree* anchorList = FindChild<TVirtualStringTree>(form, "vstDuebel");
    PVirtualNode row = form->TreeHandler()->FindAnchorNode(anchorList, Record(9001));
    ASSERT_NE(row, nullptr);
    // UserToggleCheck toggles the check box, so it is called only when the row is not yet checked.
    if (!anchorList->Checked(row)) anchorList->UserToggleCheck(row);
    anchorList->SetFocusedNode(row);
    ASSERT_EQ(form->Parameters()->SelectedAnchor, Record(9001));
    // On failure, both status texts are printed to show why the case was not calculated.
    ASSERT_TRUE(form->Parameters()->SelectedCaseOk)
        << FindChild<QLabel>(form, "lblStatusbarDuebel")->text().toStdString() << " | "
        << FindChild<QLabel>(form, "lblStatusbarHint")->text().toStdString();

    const QString shownDesignation = QString::fromStdU16String(designation);
    // The expected status is the designation, " - ", the total capacity text, ": ", the maximum
    // utilisation with two decimals, and "%". It all stays in the text because nothing is read as
    // markup.
    const QString status =
        shownDesignation + QStringLiteral(" - ") + Text(TextId::TotalCapacity) + QStringLiteral(": ") +
        QString::fromStdU16String(
            quelvo::app::FormatFixed(form->Parameters()->Results->GetMaxUtilisation(), 2)) +
        QStringLiteral("%");
    auto* title = FindChild<QLabel>(form, "lblShortResultTitle");
    auto* statusLine = FindChild<QLabel>(form, "lblStatusbarDuebel");
    const struct {
        const char* Where;
        QString Shown, Expected;
    } shown[] = {
        {"short result header", ShownText(title), shownDesignation},
        {"status line", ShownText(statusLine), status},
        {"status line's tooltip", ShownText(statusLine->toolTip()), status},
        // The cell paints its text as it stands: escaping it would show the escapes.
        {"anchor list cell", anchorList->Text(row, 0), QString::fromStdU16String(name)},
    };
    for (const auto& s : shown) EXPECT_EQ(s.Shown, s.Expected) << s.Where;
    // The cell's tooltip where the column cuts the name.
    anchorList->SetColumnWidth(0, 30);
    anchorList->ScrollIntoView(row, false);
    const QPoint at = anchorList->GetDisplayRect(row, 0).center();
    // The help event is sent at the centre of the cell to the viewport, where the tree handles
    // tooltips.
    QHelpEvent help(QEvent::ToolTip, at, anchorList->viewport()->mapToGlobal(at));
    QApplication::sendEvent(anchorList->viewport(), &help);
    EXPECT_EQ(ShownToolTip(), QString::fromStdU16String(name));
    // Hiding the tooltip keeps it from showing up in a later test.
    QToolTip::hideText();
}

TEST_F(ProductMenu, WithoutACustomCatalogueTheCommandIsHidden) {
    // With no custom catalogue, the command and its separator are hidden, and every anchor keeps
    // key 0, unlike the custom record's key 1.
    Create();
    EXPECT_FALSE(FindChild<QAction>(form, "actShowCustomDuebel")->isVisible());
    EXPECT_FALSE(FindChild<QAction>(form, "menuSeparatorCustom")->isVisible());
    for (int32_t i = 0; i < form->ExNav()->Anchors().Count(); ++i)
        EXPECT_EQ(form->ExNav()->Anchors().Items(i)->Key, 0);
}
