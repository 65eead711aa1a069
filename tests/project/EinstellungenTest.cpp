// The program-settings view and the recent-files list.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/win/TextConvert.h"
#include "project/Datenformat.h"
#include "tests/project/ProjectTestSupport.h"

namespace fs = std::filesystem;

namespace {

// A folder of its own with empty project files named as asked.
struct TRecentFilesFixture : ::testing::Test {
    fs::path folder;
    TUniversalList list;
    TProgrammeinstellungen settings{&list};

    // The folder name joins the process id and the test name, so concurrent test processes and
    // separate tests never share files. Any folder left by an earlier run is removed before it is
    // created again.
    void SetUp() override {
        folder =
            fs::temp_directory_path() / ("quelvo-recent-" + std::to_string(getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_TRUE(settings.Reset());
    }
    void TearDown() override { fs::remove_all(folder); }

    // Returns the UTF-16 path of name inside the folder. With create set, it first writes one byte
    // so that the file exists on disk for the recent-files checks.
    std::u16string File(const std::string& name, bool create = true) {
        const fs::path path = folder / name;
        if (create) std::ofstream(path) << "x";
        return ProjectText::Utf8ToWide(path.string());
    }
    // Builds paths only and creates no files; the tests use it for expected lists.
    std::vector<std::u16string> Names(std::initializer_list<const char*> names) {
        std::vector<std::u16string> out;
        for (const char* n : names) out.push_back(File(n, false));
        return out;
    }
};

} // namespace

// Reset clears the list's header integer (set to 5 beforehand) and writes the nine defaults. Id
// 2009 is not written, and the recent files start empty.
TEST(Einstellungen, ResetWritesItsTable) {
    TUniversalList list;
    list.SetHeaderInt(5);
    TProgrammeinstellungen view(&list);
    ASSERT_TRUE(view.Reset());
    const TUniversalObject* obj = view.Object();
    EXPECT_EQ(obj->Id, 108);
    EXPECT_EQ(obj->Key, 108);
    EXPECT_EQ(obj->Name, "Programmeinstellungen");
    EXPECT_EQ(list.HeaderInt(), 0);
    const TExpectedProperty rows[] = {
        {2000, TExpectKind::Boolean, 0},   {2001, TExpectKind::LongInt, -1},
        {2002, TExpectKind::LongInt, -1},  {2003, TExpectKind::LongInt, 1024},
        {2004, TExpectKind::LongInt, 768}, {2005, TExpectKind::Boolean, 0},
        {2006, TExpectKind::LongInt, 3},   {2007, TExpectKind::Boolean, 1},
        {2010, TExpectKind::Boolean, 0},
    };
    for (const auto& row : rows) ExpectProperty(obj, row);
    EXPECT_EQ(obj->FindShortProp(2009), nullptr);
    EXPECT_TRUE(view.RecentFiles().empty());
}

// A settings object bound without Reset carries no values, so every getter reads 0 or false.
// GetCompactPrintout also creates property 2010 with false when it is absent, as the following
// check shows.
TEST(Einstellungen, MissingValuesReadZeroWithoutResetValues) {
    TUniversalList list;
    list.Add(108, 0, 108, "Programmeinstellungen");
    TProgrammeinstellungen view(&list);
    ASSERT_TRUE(view.Bind(&list));
    EXPECT_EQ(view.GetWindowTop(), 0);
    EXPECT_EQ(view.GetWindowLeft(), 0);
    EXPECT_EQ(view.GetWindowWidth(), 0);
    EXPECT_EQ(view.GetWindowHeight(), 0);
    EXPECT_EQ(view.GetLanguage(), 0);
    EXPECT_FALSE(view.GetInfoWindowEnabled());
    EXPECT_FALSE(view.GetShowCustomAnchors());
    // The compact-print switch reads false and is created with false.
    EXPECT_EQ(view.Object()->FindShortProp(2010), nullptr);
    EXPECT_FALSE(view.GetCompactPrintout());
    ExpectProperty(view.Object(), {2010, TExpectKind::Boolean, 0});
    view.SetCompactPrintout(true);
    EXPECT_TRUE(view.GetCompactPrintout());
}

// FileExists is replaced so that the made-up path counts as an existing file. A second Reset
// empties the recent files and still leaves exactly one object 108, so Reset replaces the object
// rather than adding one.
TEST(Einstellungen, ResetEmptiesTheRecentFiles) {
    TUniversalList list;
    TProgrammeinstellungen view(&list);
    view.FileExists = [](const std::u16string&) { return true; };
    ASSERT_TRUE(view.Reset());
    view.AddRecentFile(u"/p/a.rzq");
    ASSERT_EQ(view.RecentFiles().size(), 1u);
    ASSERT_TRUE(view.Reset());
    EXPECT_TRUE(view.RecentFiles().empty());
    EXPECT_EQ(CountObjects(list, 108), 1);
}

// Each step adds one file and lists the whole expected result, newest first. At most four names
// are kept, so adding E drops A. A name already listed moves to the front instead of appearing
// twice, and names compare case-sensitively, so b is a new entry.
TEST_F(TRecentFilesFixture, OrderLimitAndDuplicates) {
    struct Step {
        const char* add;
        std::vector<const char*> expected;
    };
    const Step steps[] = {
        {"A", {"A"}},
        {"B", {"B", "A"}},
        {"C", {"C", "B", "A"}},
        {"D", {"D", "C", "B", "A"}},
        {"E", {"E", "D", "C", "B"}}, // the oldest goes
        {"B", {"B", "E", "D", "C"}}, // a known name moves to the front
        {"B", {"B", "E", "D", "C"}},
        {"b", {"b", "B", "E", "D"}}, // another letter case is another file
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.add);
        settings.AddRecentFile(File(step.add));
        std::vector<std::u16string> expected;
        for (const char* n : step.expected) expected.push_back(File(n, false));
        EXPECT_EQ(settings.RecentFiles(), expected);
    }
}

// A name that is not an existing regular file changes nothing. A removed file stays at its old
// place, and a never-created file, a folder, an empty name and a name with an embedded NUL are all
// ignored.
TEST_F(TRecentFilesFixture, MissingFilesAndFoldersChangeNothing) {
    const std::u16string a = File("A");
    const std::u16string b = File("B");
    settings.AddRecentFile(a);
    settings.AddRecentFile(b);
    fs::remove(folder / "A");
    settings.AddRecentFile(a); // in the list, but gone from the disk
    EXPECT_EQ(settings.RecentFiles(), (std::vector<std::u16string>{b, a}));
    settings.AddRecentFile(File("never", false));
    fs::create_directory(folder / "dir");
    settings.AddRecentFile(File("dir", false));
    settings.AddRecentFile(u"");
    // Up to the NUL this names the existing file B, but the whole name is no file.
    settings.AddRecentFile(b + std::u16string(1, u'\0') + u"x");
    EXPECT_EQ(settings.RecentFiles(), (std::vector<std::u16string>{b, a}));
}

// Saving writes a child with key 2008 named LastOpenFiles, with entry i under property id i,
// newest first. A second view bound to the same list loads the same order.
TEST_F(TRecentFilesFixture, SaveAndLoadThroughTheChildObject) {
    for (const char* n : {"A", "B", "C"}) settings.AddRecentFile(File(n));
    settings.SaveRecentFiles();
    TUniversalObject* child = settings.Object()->ChildList()->FindByKey(2008, true);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->Name, "LastOpenFiles");
    EXPECT_EQ(child->Id, -2) << "the new-id rule over the settings list";
    ExpectProperty(child, {0, TExpectKind::WideString, 0, File("C", false)});
    ExpectProperty(child, {1, TExpectKind::WideString, 0, File("B", false)});
    ExpectProperty(child, {2, TExpectKind::WideString, 0, File("A", false)});

    TProgrammeinstellungen other(&list);
    ASSERT_TRUE(other.Bind(&list));
    other.LoadRecentFiles();
    EXPECT_EQ(other.RecentFiles(), settings.RecentFiles());

    // Saving a shorter list reuses the child and drops the entries it no longer has.
    ASSERT_TRUE(settings.Reset());
    settings.AddRecentFile(File("D"));
    ASSERT_TRUE(other.Bind(&list)); // the reset replaced the settings object
    // Saving twice must neither add a second child nor keep entries from the longer list, so only
    // property 0 remains.
    settings.SaveRecentFiles();
    settings.SaveRecentFiles();
    TUniversalList* children = settings.Object()->ChildList();
    ASSERT_EQ(children->Count(), 1);
    EXPECT_EQ(children->Items(0)->FindShortProp(1), nullptr);
    other.LoadRecentFiles();
    EXPECT_EQ(other.RecentFiles(), Names({"D"}));
}

// Loading takes every wide-string property, six here, beyond the limit of four, and skips the long
// integer at id 100. The limit applies on the next add: F5 moves to the front and the list is cut
// to four.
TEST_F(TRecentFilesFixture, LoadTakesEveryWideStringAndSkipsOtherKinds) {
    TUniversalObject* child = settings.Object()->Children()->Add(-7, 0, 2008, "LastOpenFiles");
    std::vector<std::u16string> stored;
    for (int32_t i = 0; i < 6; ++i) {
        stored.push_back(File("F" + std::to_string(i)));
        child->SetWideString(stored.back(), i);
        if (i == 2) child->SetLongInt(99, 100);
    }
    settings.LoadRecentFiles();
    EXPECT_EQ(settings.RecentFiles(), stored) << "loading keeps all six";
    settings.AddRecentFile(stored[5]);
    EXPECT_EQ(settings.RecentFiles(),
              (std::vector<std::u16string>{stored[5], stored[0], stored[1], stored[2]}));
}

// Without a LastOpenFiles child, loading empties the in-memory list and still creates the settings
// object's child list.
TEST_F(TRecentFilesFixture, LoadWithoutChildEmptiesTheList) {
    settings.AddRecentFile(File("A"));
    settings.LoadRecentFiles();
    EXPECT_TRUE(settings.RecentFiles().empty());
    EXPECT_NE(settings.Object()->ChildList(), nullptr) << "the child list is made sure of";
}

// Bind fails on an empty list. Saving, loading and the compact-print getter then add no object to
// the list.
TEST(Einstellungen, UnboundViewIgnoresTheChildObject) {
    TUniversalList list;
    TProgrammeinstellungen view(&list);
    EXPECT_FALSE(view.Bind(&list));
    view.SaveRecentFiles();
    view.LoadRecentFiles();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(view.GetCompactPrintout());
    EXPECT_EQ(list.Count(), 0);
}
