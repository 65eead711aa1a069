#include "../platform/PlatformTestSupport.h"

#include "GetResources.h"
#include "SpecialFolders.h"
#include "SysString.h"
#include "WideText.h"

#include <gtest/gtest.h>

namespace {

const std::filesystem::path kBuiltLibraries = QUELVO_BIN_DIR;
const std::filesystem::path kNoExportLibrary =
    std::filesystem::path(QUELVO_BIN_DIR) / ".." / "tests" / "testlibs" / "libquelvo_test_noexport.so";

// An installation in a temporary folder: the program folder bin/ and the common-files folder
// common/ with "Quelvo Shared/DLL/"; language libraries are copied in from the build.
class GetResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* lang : {"deu", "eng", "fra"})
            if (!std::filesystem::exists(Built(lang))) GTEST_SKIP() << "language libraries not built";
        if (!std::filesystem::exists(kNoExportLibrary)) GTEST_SKIP() << "test library not built";
        Win::TPlatformLocations loc;
        loc.ProgramFile = Bin() / "QuelvoHelmquad";
        loc.UserConfigFolder = temp_.Path() / "config";
        Win::SetPlatformLocations(loc);
        WriteTextFile(Bin() / "machine.reg",
                      "[SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n\"CommonFilesDir\"=\"" +
                          (temp_.Path() / "common").string() + "/\"\n");
        std::filesystem::create_directories(Shared());
    }
    void TearDown() override {
        Win::ResetPlatformLocations();
        for (auto& c : MsgDlgCaptions) c.clear();
        for (auto& c : MsgDlgButtonCaptions) c.clear();
        for (auto& c : MenuKeyNames) c.clear();
    }

    static std::filesystem::path Built(const std::string& lang) {
        return kBuiltLibraries / ("QuelvoResources_" + lang + ".so");
    }
    std::filesystem::path Bin() const { return temp_.Path() / "bin"; }
    std::filesystem::path Shared() const { return temp_.Path() / "common" / "Quelvo Shared" / "DLL"; }
    static std::filesystem::path File(const std::filesystem::path& folder, const std::string& lang) {
        return folder / ("QuelvoResources_" + lang + ".so");
    }
    void Install(const std::string& lang, const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(Built(lang), File(folder, lang),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    static std::u16string Wide(const std::filesystem::path& p) { return Win::WideFromPath(p); }

    TTempFolder temp_;
};

} // namespace

TEST_F(GetResourcesTest, LibraryPathBesideTheProgramFirstThenTheSharedFolder) {
    TGetResources loader(1);
    std::u16string path = u"old";
    loader.GetLibraryPath(2, path);
    EXPECT_EQ(path, Wide(File(Shared(), "eng"))); // named there even when missing
    Install("eng", Shared());
    loader.GetLibraryPath(2, path);
    EXPECT_EQ(path, Wide(File(Shared(), "eng")));
    Install("eng", Bin());
    loader.GetLibraryPath(2, path);
    EXPECT_EQ(path, Wide(File(Bin(), "eng")));
    struct Row {
        uint8_t code;
        const char* file;
    } names[] = {{1, "deu"}, {3, "rus"}, {4, "fin"}, {5, "swe"}, {6, "pol"}, {7, "fra"}, {8, "ltu"}};
    for (const Row& r : names) {
        loader.GetLibraryPath(r.code, path);
        EXPECT_EQ(path, Wide(File(Shared(), r.file))) << int(r.code);
    }
    for (uint8_t code : {0, 9, 255}) {
        loader.GetLibraryPath(code, path);
        EXPECT_EQ(path, u"") << int(code);
    }
    // Without a common-files folder there is no shared path: never a relative one.
    std::filesystem::remove(Bin() / "machine.reg");
    loader.GetLibraryPath(4, path);
    EXPECT_EQ(path, u"");
}

TEST_F(GetResourcesTest, AvailableLanguages) {
    TGetResources loader(1);
    EXPECT_EQ(loader.FirstAvailableLanguage(), -1);
    for (int32_t n : {-1, 0, 1, 10, 100}) EXPECT_FALSE(loader.LanguageAvailable(n)) << n;
    // A folder named like a library does not count.
    std::filesystem::create_directories(File(Shared(), "fin"));
    EXPECT_FALSE(loader.LanguageAvailable(5));
    // Availability looks only for the file.
    WriteTextFile(File(Shared(), "pol"), "placeholder");
    Install("fra", Bin());
    EXPECT_TRUE(loader.LanguageAvailable(7));
    EXPECT_TRUE(loader.LanguageAvailable(8));
    EXPECT_FALSE(loader.LanguageAvailable(3));
    EXPECT_EQ(loader.FirstAvailableLanguage(), 7);
    EXPECT_FALSE(loader.SelectLanguage(1));
    EXPECT_FALSE(loader.SelectLanguage(10));
    EXPECT_EQ(loader.LanguageCode(), 1);
}

TEST_F(GetResourcesTest, LoadsAndFillsTheCaptionTables) {
    Install("deu", Shared());
    Install("fra", Bin());
    TGetResources loader(1);
    ASSERT_TRUE(loader.HasTextFunction());
    EXPECT_EQ(loader.GetText(140028), u"&Ja");
    EXPECT_EQ(MsgDlgButtonCaptions[mbYes], u"&Ja");
    EXPECT_EQ(MsgDlgCaptions[mtWarning], u"Warnung");
    EXPECT_EQ(MenuKeyNames[mkCtrl], u"Strg+");

    ASSERT_TRUE(loader.SelectLanguage(8));
    EXPECT_EQ(loader.LanguageCode(), 7);
    struct Row {
        const std::u16string& actual;
        std::u16string expected;
    } rows[] = {
        {MsgDlgCaptions[mtWarning], u"Avertissement"},
        {MsgDlgCaptions[mtError], u"Erreur"},
        {MsgDlgCaptions[mtInformation], u"Information"},
        {MsgDlgCaptions[mtConfirmation], u"Confirmation"},
        {MsgDlgCaptions[mtCustom], u""},
        {MsgDlgButtonCaptions[mbYes], u"&Oui"},
        {MsgDlgButtonCaptions[mbNo], u"&Non"},
        {MsgDlgButtonCaptions[mbOK], u"Valider"},
        {MsgDlgButtonCaptions[mbCancel], u"Annuler"},
        {MsgDlgButtonCaptions[mbAbort], u"&Annuler"},
        {MsgDlgButtonCaptions[mbRetry], u"&R\u00E9-essayer"},
        {MsgDlgButtonCaptions[mbIgnore], u"&Ignorer"},
        {MsgDlgButtonCaptions[mbAll], u"&Tout"},
        {MsgDlgButtonCaptions[mbNoToAll], u"&Tout non"},
        {MsgDlgButtonCaptions[mbYesToAll], u"&Tout oui"},
        {MsgDlgButtonCaptions[mbHelp], u"&Aide"},
        {MenuKeyNames[mkBackspace], u"Retour arri\u00E8re"},
        {MenuKeyNames[mkEnter], u"Entr\u00E9e"},
        {MenuKeyNames[mkDel], u"Suppr"},
        {MenuKeyNames[mkDown], u"Bas"},
        {MenuKeyNames[mkShift], u"Shift+"},
        {MenuKeyNames[mkCtrl], u"Ctrl+"},
        {MenuKeyNames[mkAlt], u"Alt+"},
    };
    for (const Row& r : rows) EXPECT_EQ(r.actual, r.expected);
    // The shortcut Ctrl+S reads as the key name, a plus sign and the key.
    EXPECT_EQ(MenuKeyNames[mkCtrl] + u"S", u"Ctrl+S");
}

TEST_F(GetResourcesTest, GermanFromTheSharedFolderStandsInForAMissingLanguage) {
    Install("deu", Shared());
    TGetResources loader(2); // English requested, not installed
    EXPECT_EQ(loader.LanguageCode(), 1);
    EXPECT_EQ(loader.GetText(140028), u"&Ja");
    // Selecting English later tries English again.
    Install("eng", Bin());
    ASSERT_TRUE(loader.SelectLanguage(3));
    EXPECT_EQ(loader.LanguageCode(), 2);
    EXPECT_EQ(loader.GetText(140028), u"&Yes");
    EXPECT_EQ(MsgDlgButtonCaptions[mbYes], u"&Yes");
}

TEST_F(GetResourcesTest, TheCurrentLanguageIsNotLoadedAgain) {
    Install("deu", Shared());
    TGetResources loader(1);
    ASSERT_TRUE(loader.HasTextFunction());
    // With the file gone a new load would fail; selecting German again must not try.
    std::filesystem::remove(File(Shared(), "deu"));
    EXPECT_TRUE(loader.SelectLanguage(2));
    EXPECT_EQ(loader.GetText(140028), u"&Ja");
}

TEST_F(GetResourcesTest, FailedLoadsKeepThePreviousLibrary) {
    Install("deu", Shared());
    TGetResources loader(1);
    ASSERT_EQ(loader.GetText(140019), u"Fehler");
    struct Row {
        const char* what;
        std::function<void()> installEnglish;
    } rows[] = {
        {"a file that is not a library", [&] { WriteTextFile(File(Bin(), "eng"), "not a library\n"); }},
        {"a library without GetWRes",
         [&] {
             std::filesystem::copy_file(kNoExportLibrary, File(Bin(), "eng"),
                                        std::filesystem::copy_options::overwrite_existing);
         }},
        {"a folder named like the library",
         [&] {
             std::filesystem::remove(File(Bin(), "eng"));
             std::filesystem::create_directories(File(Bin(), "eng"));
             std::filesystem::remove(File(Shared(), "deu")); // and no German to fall back to
         }},
    };
    for (const Row& r : rows) {
        r.installEnglish();
        EXPECT_FALSE(loader.SelectLanguage(3)) << r.what;
        EXPECT_EQ(loader.LanguageCode(), 1) << r.what;
        EXPECT_TRUE(loader.HasTextFunction()) << r.what;
        EXPECT_EQ(loader.GetText(140019), u"Fehler") << r.what;
        EXPECT_EQ(MsgDlgCaptions[mtError], u"Fehler") << r.what;
        EXPECT_EQ(MenuKeyNames[mkShift], u"Umsch+") << r.what;
    }
}

TEST_F(GetResourcesTest, WithoutALibraryTheTextFunctionAnswersEmptyTexts) {
    // Nothing installed, then only broken candidates.
    TGetResources none(1);
    EXPECT_FALSE(none.HasTextFunction());
    EXPECT_FALSE(none.Load());
    WriteTextFile(File(Bin(), "eng"), "not a library\n");
    std::filesystem::copy_file(kNoExportLibrary, File(Shared(), "deu"));
    TGetResources broken(2);
    EXPECT_FALSE(broken.HasTextFunction());
    EXPECT_EQ(broken.LanguageCode(), 2);
    for (TGetResources* loader : {&none, &broken}) {
        TTextFunc f = loader->GetTextFunc();
        ASSERT_NE(f, nullptr);
        char16_t* text = SysAllocString(u"stale");
        f(140028, &text); // frees what the variable held
        EXPECT_EQ(text, nullptr);
        f(140028, nullptr);
        EXPECT_EQ(loader->GetText(140028), u"");
    }
    EXPECT_EQ(MsgDlgButtonCaptions[mbYes], u"");
}

TEST_F(GetResourcesTest, GlobalLoaderLifetime) {
    Install("eng", Bin());
    LanguageLoader = std::make_unique<TGetResources>(2);
    EXPECT_EQ(LanguageLoader->GetText(140027), u"Warning");
    LanguageLoader.reset();
    EXPECT_EQ(LanguageLoader, nullptr);
}
