// The open and save dialogs: filters, initial folder, default extension, the names taken, the
// close query and the item filter, driven through Qt's own file dialog window.

#include "tests/project/ui/UiTestSupport.h"

#include "project/ui/MyTntDialogs.h"
#include "tests/support/WaitFor.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>

#include <fstream>
#include <vector>

namespace {

// Writes one byte so that the file exists when the dialog lists the folder. The stream is a
// temporary, so the file is closed by the end of the statement.
void Touch(const std::filesystem::path& p) {
    std::ofstream(p) << "x";
}

// Builds the full path that the dialog is expected to report for a name in the temporary folder,
// as a QString to compare with FileName() and Files.
QString PathOf(const TTempFolder& t, const char* name) {
    return QString::fromStdString((t.Path() / name).string());
}

// Types a name into the dialog window and presses its Open or Save button.
void TypeAndConfirm(QWidget* modal, const QString& name) {
    // Finds Qt's own widget by its object name. An ASSERT in a void helper returns only from this
    // helper, so the calling test goes on after a failure here.
    auto* edit = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(name);
    auto* box = modal->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    ASSERT_NE(box, nullptr);
    // A save window shows a Save button and an open window an Open button. Trying Save first lets
    // one helper serve both kinds of dialog.
    QPushButton* button = box->button(QDialogButtonBox::Save);
    if (!button) button = box->button(QDialogButtonBox::Open);
    ASSERT_NE(button, nullptr);
    button->click();
}

// Fails the test and closes any message box that the file dialog raises on its own, for as long
// as the file dialog exists (the watch goes with it).
void RefuseMessageBoxes(QWidget* fileDialog) {
    new TModalWindowWatch(
        [](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                ADD_FAILURE() << "the file dialog asked: " << box->text().toStdString();
                // Rejecting the box lets the file dialog carry on, so the test reaches its own
                // checks instead of waiting on a modal question.
                box->reject();
            }
        },
        {}, fileDialog);
}

// The filter alternates description and pattern. Each pair becomes "description (patterns)", with
// ';' between patterns shown as a space. A description left without a pattern ("Dangling") and a
// pair whose pattern is empty ("Empty||") give no entry.
TEST(FileDialogFilter, PairsBecomeNameFiltersShowingTheDescription) {
    struct TRow {
        QString Filter;
        QStringList Expected;
    };
    const std::vector<TRow> rows = {
        {"", {}},
        {"*.rzq|*.rzq", {"*.rzq (*.rzq)"}},
        {"Quelvo Color Design|*.qcd", {"Quelvo Color Design (*.qcd)"}},
        {"Pictures|*.jpg;*.bmp|All|*.*", {"Pictures (*.jpg *.bmp)", "All (*.*)"}},
        {"DWG|*.dwg|Dangling", {"DWG (*.dwg)"}},
        {"Empty||DXF|*.dxf", {"DXF (*.dxf)"}},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(FilterToNameFilters(row.Filter), row.Expected) << row.Filter.toStdString();
}

// Trailing delimiters are dropped unless the path is the root alone. For example, "data//" loses
// both slashes and gives "data", while "/" stays "/" and an empty path stays empty.
TEST(FileDialogInitialDir, TrailingDelimiterOnlyAtTheRoot) {
    struct TRow {
        QString Set, Expected;
    };
    const std::vector<TRow> rows = {{"/", "/"},
                                    {"/home/user/", "/home/user"},
                                    {"/home/user", "/home/user"},
                                    {"", ""},
                                    {"data//", "data"}};
    for (const TRow& row : rows) {
        TTntOpenDialog dialog;
        dialog.SetInitialDir(row.Set);
        EXPECT_EQ(dialog.InitialDir(), row.Expected) << row.Set.toStdString();
    }
}

// Each row runs a new dialog through the real window. "plate" gets DefaultExt and becomes
// "plate.rzq". "plate.txt" keeps its own extension and sets ofExtensionDifferent. An existing file
// is taken as it is, and RefuseMessageBoxes fails the row if any overwrite question appears.
TEST(FileDialog, SaveTakesTheTypedNameWithTheDefaultExtension) {
    TTempFolder temp;
    Touch(temp.Path() / "exists.rzq");
    struct TRow {
        QString Typed;
        const char* Expected;
        bool ExtensionDifferent;
    };
    const std::vector<TRow> rows = {
        {"plate", "plate.rzq", false},
        {"plate.txt", "plate.txt", true},
        {"exists.rzq", "exists.rzq", false}, // no overwrite question of its own
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Typed.toStdString());
        TTntSaveDialog dialog;
        dialog.Title = QStringLiteral("Save project");
        dialog.DefaultExt = QStringLiteral("rzq");
        dialog.Filter = QStringLiteral("*.rzq|*.rzq");
        dialog.Options = {ofHideReadOnly, ofPathMustExist, ofEnableSizing};
        // The trailing "/" is trimmed by SetInitialDir, so the window's directory is expected to
        // equal QPath(temp) without it.
        dialog.SetInitialDir(QPath(temp) + "/");
        dialog.SetFileName(QStringLiteral("Project 1"));
        QString title, proposed, directory;
        // modalAction must live until Execute returns. Its lambda runs once the window is shown
        // modally, and it reads the title, the proposed name and the folder before typing over the
        // name.
        const auto modalAction = WhenModalShown([&](QWidget* modal) {
            auto* window = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(window, nullptr);
            title = window->windowTitle();
            proposed = window->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
            directory = window->directory().absolutePath();
            RefuseMessageBoxes(modal);
            TypeAndConfirm(modal, row.Typed);
        });
        ASSERT_TRUE(dialog.Execute());
        EXPECT_EQ(title, QStringLiteral("Save project"));
        EXPECT_EQ(proposed, QStringLiteral("Project 1"));
        EXPECT_EQ(directory, QPath(temp));
        EXPECT_EQ(dialog.FileName(), PathOf(temp, row.Expected));
        EXPECT_EQ(dialog.Files, QStringList{PathOf(temp, row.Expected)});
        EXPECT_EQ(dialog.Options.Contains(ofExtensionDifferent), row.ExtensionDifferent);
        // FilterIndex counts from 1, so the only filter gives 1. Dialog() is null again after
        // Execute, so the window exists only while Execute runs.
        EXPECT_EQ(dialog.FilterIndex, 1);
        EXPECT_EQ(dialog.Dialog(), nullptr);
    }
}

// Rejecting the window makes Execute return false. Files is left empty and FileName keeps the
// value set beforehand.
TEST(FileDialog, CancelReturnsFalseAndKeepsTheName) {
    TTempFolder temp;
    TTntOpenDialog dialog;
    dialog.SetInitialDir(QPath(temp));
    dialog.SetFileName(QStringLiteral("old.rzq"));
    const auto modalAction = WhenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(dialog.Files.isEmpty());
    EXPECT_EQ(dialog.FileName(), QStringLiteral("old.rzq"));
}

// FilterIndex 2 preselects "Projects", which the window reports by its description alone. The test
// then switches to "Text", so FilterIndex afterwards reads 1. The two quoted names each become a
// full path in typed order, and FileName is the first of them.
TEST(FileDialog, MultiSelectTakesEveryNameFirstNameFirst) {
    TTempFolder temp;
    Touch(temp.Path() / "a.rzq");
    Touch(temp.Path() / "b.rzq");
    TTntOpenDialog dialog;
    dialog.Options = {ofAllowMultiSelect, ofFileMustExist};
    dialog.Filter = QStringLiteral("Text|*.txt|Projects|*.rzq");
    dialog.FilterIndex = 2;
    dialog.SetInitialDir(QPath(temp));
    QString selectedFilter;
    const auto modalAction = WhenModalShown([&](QWidget* modal) {
        auto* window = qobject_cast<QFileDialog*>(modal);
        selectedFilter = window->selectedNameFilter(); // as shown: without the patterns
        window->selectNameFilter(QStringLiteral("Text (*.txt)"));
        RefuseMessageBoxes(modal);
        TypeAndConfirm(modal, QStringLiteral("\"a.rzq\" \"b.rzq\""));
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(selectedFilter, QStringLiteral("Projects"));
    EXPECT_EQ(dialog.Files, (QStringList{PathOf(temp, "a.rzq"), PathOf(temp, "b.rzq")}));
    EXPECT_EQ(dialog.FileName(), PathOf(temp, "a.rzq"));
    EXPECT_EQ(dialog.FilterIndex, 1) << "the filter the user chose last";
}

// OnCanClose is asked on each confirm. The first answer is no, which keeps the window open and
// Files empty. The second confirm is allowed, and during that call Files already holds the one
// name.
TEST(FileDialog, RefusedCloseQueryKeepsTheDialogOpenWithNoNames) {
    TTempFolder temp;
    TTntSaveDialog dialog;
    dialog.SetInitialDir(QPath(temp));
    int asked = 0;
    QString nameWhileAsked;
    int filesWhileAsked = -1;
    dialog.OnCanClose = [&](TTntOpenDialog& sender, bool& canClose) {
        ++asked;
        nameWhileAsked = sender.FileName();
        filesWhileAsked = static_cast<int>(sender.Files.size());
        // This is false on the first call (asked is 1) and true from the second call on.
        canClose = asked > 1;
    };
    bool openAfterRefusal = false;
    int filesAfterRefusal = -1;
    const auto modalAction = WhenModalShown([&](QWidget* modal) {
        TypeAndConfirm(modal, QStringLiteral("first.rzq"));
        openAfterRefusal = modal->isVisible();
        filesAfterRefusal = static_cast<int>(dialog.Files.size());
        TypeAndConfirm(modal, QStringLiteral("second.rzq"));
    });
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(openAfterRefusal);
    EXPECT_EQ(filesAfterRefusal, 0);
    EXPECT_EQ(filesWhileAsked, 1);
    EXPECT_EQ(nameWhileAsked, PathOf(temp, "second.rzq")) << "while open, the name comes from the window";
    EXPECT_EQ(dialog.FileName(), PathOf(temp, "second.rzq"));
}

// With ofPathMustExist, confirming a name inside a folder that does not exist leaves the window
// open. Rejecting it afterwards makes Execute return false with no names taken.
TEST(FileDialog, PathMustExistRefusesANameInAMissingFolder) {
    TTempFolder temp;
    TTntSaveDialog dialog;
    dialog.Options = {ofPathMustExist};
    dialog.SetInitialDir(QPath(temp));
    bool openAfterConfirm = false;
    const auto modalAction = WhenModalShown([&](QWidget* modal) {
        TypeAndConfirm(modal, PathOf(temp, "missing/plate.rzq"));
        openAfterConfirm = modal->isVisible();
        qobject_cast<QDialog*>(modal)->reject();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(openAfterConfirm);
    EXPECT_TRUE(dialog.Files.isEmpty());
}

// OnIncludeItem receives the full path of each file the window would list. Setting include to
// false keeps that file out of the listing.
TEST(FileDialog, IncludeItemHidesRefusedFiles) {
    TTempFolder temp;
    Touch(temp.Path() / "shown.rzq");
    Touch(temp.Path() / "hidden.rzq");
    TTntOpenDialog dialog;
    dialog.SetInitialDir(QPath(temp));
    QStringList asked;
    dialog.OnIncludeItem = [&](TTntOpenDialog&, const QString& path, bool& include) {
        asked << path;
        include = !path.endsWith(QStringLiteral("hidden.rzq"));
    };
    QStringList listed;
    const auto modalAction = WhenModalShown([&](QWidget* modal) {
        auto* view = modal->findChild<QListView*>(QStringLiteral("listView"));
        ASSERT_NE(view, nullptr);
        const QAbstractItemModel* model = view->model();
        // The folder is read in the background: wait until both files have been asked about and
        // the one let in is listed.
        WaitFor([&] { return asked.size() >= 2 && model->rowCount(view->rootIndex()) >= 1; });
        // Reads the display text of each row under the view's root index, which is the listing of
        // the current folder.
        for (int r = 0; r < model->rowCount(view->rootIndex()); ++r)
            listed << model->index(r, 0, view->rootIndex()).data().toString();
        qobject_cast<QDialog*>(modal)->reject();
    });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_TRUE(asked.contains(PathOf(temp, "hidden.rzq")));
    EXPECT_EQ(listed, QStringList{QStringLiteral("shown.rzq")});
}

} // namespace
