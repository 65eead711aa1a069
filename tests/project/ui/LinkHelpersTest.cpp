// Web address per language, steel text, verdict index, sign, and the rule for opening files
// named by catalogue data.

#include "tests/project/ui/UiTestSupport.h"

#include "project/ui/LinkHelpers.h"

#include "dataobjects/UniObject.h"
#include "platform/win/WideText.h"

#include <QDesktopServices>
#include <QObject>
#include <QUrl>

#include <cmath>
#include <fstream>
#include <limits>
#include <vector>

// Receives the URLs the desktop services would open.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    // Holds each URL handed over, in the order received.
    QList<QUrl> Urls;
public slots:
    // QDesktopServices calls this by the name "Open" given to setUrlHandler, so it must be a slot.
    // That is why the moc output is included at the end of the file.
    void Open(const QUrl& url) { Urls << url; }
};

namespace {

// GetWebAddress overwrites url, which starts as "previous", with MakerWebAddress plus a language
// suffix. Numbers 1 and 10, and -1, add no suffix, and both 2 and 3 add "en".
TEST(WebAddress, LanguageSuffixPerNumber) {
    const std::u16string base = MakerWebAddress;
    struct TRow {
        int32_t Number;
        const char16_t* Suffix;
    };
    const std::vector<TRow> rows = {{1, u""},   {2, u"en"}, {3, u"en"}, {4, u"ru"}, {5, u"fi"}, {6, u"se"},
                                    {7, u"pl"}, {8, u"fr"}, {9, u"lt"}, {10, u""},  {-1, u""}};
    for (const TRow& row : rows) {
        std::u16string url = u"previous";
        GetWebAddress(row.Number, url);
        EXPECT_TRUE(url == base + row.Suffix) << row.Number;
    }
}

// As the table shows, -0.0 counts as positive and NaN as negative, and even -1e-300 gives -1.
// VerdictIconIndex maps true to 1 and false to 2.
TEST(SmallHelpers, SignAndVerdictIndex) {
    struct TRow {
        double X;
        int Sign;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<TRow> rows = {{0.0, 1}, {-0.0, 1}, {2.5, 1}, {-1e-300, -1},
                                    {-3, -1}, {nan, -1}, {inf, 1}, {-inf, -1}};
    for (const TRow& row : rows) EXPECT_EQ(SignOf(row.X), row.Sign) << row.X;
    EXPECT_EQ(VerdictIconIndex(true), 1);
    EXPECT_EQ(VerdictIconIndex(false), 2);
}

class SteelTextTest : public TLanguageFixture {};

// All six flags are cleared first so that only the row's flags are set. When two are set, one
// wins: 63 beats 7, 6 beats 7, 62 beats 6, and 60 beats 61. With no flag set the id is 0 and the
// text is left untouched.
TEST_F(SteelTextTest, FirstSetFlagInItsOrder) {
    struct TRow {
        std::vector<int32_t> SetFlags;
        int32_t TextId;
        const char16_t* English;
    };
    const std::vector<TRow> rows = {
        {{62, 6}, 230021, u"galvanized steel 8.8"},
        {{7, 63}, 230018, u"galvanized steel 10.9"},
        {{7, 6}, 20001, u"A4"},
        {{7}, 90052, u"HCR"},
        {{61, 60}, 230019, u"galvanized steel 5.8"},
        {{61}, 230020, u"galvanized steel 6.8"},
        {{}, 0, u"unchanged"},
    };
    for (const TRow& row : rows) {
        TUniversalList catalogue;
        TUniversalObject* rec = catalogue.Add(1, 0, 0, "Anchor");
        for (int32_t id : {60, 61, 62, 63, 6, 7}) rec->SetBoolean(false, id);
        for (int32_t id : row.SetFlags) rec->SetBoolean(true, id);
        EXPECT_EQ(AnchorSteelTextId(rec), row.TextId);
        std::u16string text = u"unchanged";
        GetAnchorSteelText(rec, text);
        EXPECT_EQ(Q(text), Q(row.English));
    }
    EXPECT_EQ(AnchorSteelTextId(nullptr), 0);

    // After switching the language, the same flag gives the French text, so the text is looked up
    // in the current language.
    Select(kFrench);
    TUniversalList catalogue;
    TUniversalObject* rec = catalogue.Add(1, 0, 0, "Anchor");
    rec->SetBoolean(true, 60);
    std::u16string text;
    GetAnchorSteelText(rec, text);
    EXPECT_EQ(Q(text), QStringLiteral("acier zingué 5.8"));
}

// A name is rejected if it is empty, contains either separator, contains a drive, or contains ".."
// anywhere ("a..pdf" is refused). The last row is built with an explicit length of 9 so that the
// embedded NUL is kept in the string.
TEST(CatalogueFile, PlainNameRule) {
    struct TRow {
        std::u16string Name;
        bool Plain;
    };
    const std::vector<TRow> rows = {
        {u"Dummy.pdf", true},
        {u"Anker M12 (ETA).pdf", true},
        {u"", false},
        {u"..", false},
        {u"../secret.pdf", false},
        {u"..\\secret.pdf", false},
        {u"sub/inner.pdf", false},
        {u"sub\\inner.pdf", false},
        {u"/etc/passwd", false},
        {u"C:\\Windows\\notepad.exe", false},
        {u"a..pdf", false},
        {std::u16string(u"x.pdf\0.sh", 9), false},
    };
    for (const TRow& row : rows) EXPECT_EQ(IsPlainFileName(row.Name), row.Plain) << Q(row.Name).toStdString();
}

class CatalogueFileTest : public ::testing::Test {
protected:
    // Builds products/pdf holding one regular file, a file in a subfolder, a symlink pointing
    // outside the folder, and a symlink pointing to a file inside it.
    void SetUp() override {
        namespace fs = std::filesystem;
        folder_ = temp_.Path() / "products" / "pdf";
        fs::create_directories(folder_ / "sub");
        std::ofstream(folder_ / "Dummy.pdf") << "pdf";
        std::ofstream(folder_ / "sub" / "inner.pdf") << "pdf";
        std::ofstream(temp_.Path() / "outside.pdf") << "pdf";
        fs::create_symlink(temp_.Path() / "outside.pdf", folder_ / "escape.pdf");
        fs::create_symlink(folder_ / "Dummy.pdf", folder_ / "alias.pdf");
    }
    TTempFolder temp_;
    std::filesystem::path folder_;
};

// Only an existing name directly in the folder whose target is a regular file inside it is
// accepted. alias.pdf, which resolves inside, passes. escape.pdf, which resolves outside, fails,
// as do the subfolder and ".".
TEST_F(CatalogueFileTest, OnlyRegularFilesDirectlyInTheFolder) {
    struct TRow {
        std::u16string Name;
        bool Accepted;
    };
    const std::vector<TRow> rows = {
        {u"Dummy.pdf", true},      {u"alias.pdf", true},   {u"missing.pdf", false},    {u"sub", false},
        {u"sub/inner.pdf", false}, {u"escape.pdf", false}, {u"../outside.pdf", false}, {u".", false},
    };
    for (const TRow& row : rows) {
        const auto path = CatalogueFilePath(folder_, row.Name);
        EXPECT_EQ(path.has_value(), row.Accepted) << Q(row.Name).toStdString();
        if (path) {
            EXPECT_EQ(*path, folder_ / Win::PathFromWide(row.Name));
        }
    }
    // The folder must be absolute, non-empty and a directory; any one of these failing refuses
    // every name.
    EXPECT_FALSE(CatalogueFilePath(std::filesystem::path("products/pdf"), u"Dummy.pdf")) << "relative folder";
    EXPECT_FALSE(CatalogueFilePath(std::filesystem::path(), u"Dummy.pdf"));
    EXPECT_FALSE(CatalogueFilePath(folder_ / "Dummy.pdf", u"Dummy.pdf")) << "the folder is a file";
}

// Registering a "file" handler routes opened URLs to the catcher instead of the desktop. Refused
// names open nothing, so exactly one URL arrives.
TEST_F(CatalogueFileTest, OpensAcceptedFilesAsFileUrls) {
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    EXPECT_TRUE(OpenCatalogueFile(folder_, u"Dummy.pdf"));
    EXPECT_FALSE(OpenCatalogueFile(folder_, u"../outside.pdf"));
    EXPECT_FALSE(OpenCatalogueFile(folder_, u"escape.pdf"));
    EXPECT_FALSE(OpenCatalogueFile(folder_, u"missing.pdf"));
    // The handler is removed before the ASSERT below. A failing ASSERT would return and destroy
    // the catcher, and doing this first means the handler is not left registered to it.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.Urls.size(), 1);
    EXPECT_EQ(catcher.Urls.first(),
              QUrl::fromLocalFile(QString::fromStdString((folder_ / "Dummy.pdf").string())));
}

} // namespace

#include "LinkHelpersTest.moc"
