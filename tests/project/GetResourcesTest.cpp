#include "tests/languages/DamagedLibraries.h"
#include "tests/platform/PlatformTestSupport.h"

#include "platform/win/SpecialFolders.h"
#include "platform/win/SysString.h"
#include "platform/win/WideText.h"
#include "project/GetResources.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <vector>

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
            ASSERT_TRUE(std::filesystem::exists(Built(lang))) << "language library " << lang << " not built";
        ASSERT_TRUE(std::filesystem::exists(kNoExportLibrary)) << "test library not built";
        Win::TPlatformLocations loc;
        loc.ProgramFile = Bin() / "QuelvoHelmquad";
        loc.UserConfigFolder = temp_.Path() / "config";
        Win::SetPlatformLocations(loc);
        WriteTextFile(Bin() / "machine.reg",
                      "[SOFTWARE\\Microsoft\\Windows\\CurrentVersion]\n\"CommonFilesDir\"=\"" +
                          (temp_.Path() / "common").string() + "/\"\n");
        std::filesystem::create_directories(Shared());
        // The record of the build's libraries beside the program, as in the build's installation.
        std::filesystem::copy_file(kBuiltLibraries / kInstallationRecordName, Record());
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
    std::filesystem::path Record() const { return Bin() / kInstallationRecordName; }
    static std::filesystem::path File(const std::filesystem::path& folder, const std::string& lang) {
        return folder / ("QuelvoResources_" + lang + ".so");
    }
    void Install(const std::string& lang, const std::filesystem::path& folder) {
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(Built(lang), File(folder, lang),
                                   std::filesystem::copy_options::overwrite_existing);
    }
    static std::u16string Wide(const std::filesystem::path& p) { return Win::WideFromPath(p); }
    // A built library of the language `from`, copied as `target` and cut to `size` bytes.
    static void CutShort(const std::filesystem::path& target, const std::string& from, uintmax_t size) {
        ASSERT_TRUE(damaged_libraries::CutShort(Built(from), target, size));
    }
    // A built library of the language `from`, copied as `target` with another machine in its header.
    static void OtherMachine(const std::filesystem::path& target, const std::string& from) {
        ASSERT_TRUE(damaged_libraries::ForOtherMachine(Built(from), target));
    }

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
    // A file that would not load counts as missing, so the start-up gives the note of a missing
    // language instead of staying silently with another one.
    Install("pol", Shared());
    std::filesystem::rename(File(Shared(), "pol"), File(Shared(), "ltu"));
    WriteTextFile(File(Shared(), "pol"), "placeholder");
    CutShort(File(Shared(), "swe"), "eng", 4096);
    std::filesystem::copy_file(kNoExportLibrary, File(Shared(), "rus"));
    Install("fra", Bin());
    // A library counts only under the name the record gives it: the Polish library under the
    // Lithuanian name counts once the record holds it under that name.
    for (int32_t n : {7, 4, 6, 9}) EXPECT_FALSE(loader.LanguageAvailable(n)) << n;
    EXPECT_TRUE(loader.LanguageAvailable(8));
    // (The loader reads the record once, when it is made.)
    ASSERT_TRUE(damaged_libraries::RecordAs(Record(), File(Shared(), "ltu"), "QuelvoResources_ltu.so"));
    EXPECT_FALSE(loader.LanguageAvailable(9));
    TGetResources reread(1);
    EXPECT_TRUE(reread.LanguageAvailable(9));
    EXPECT_FALSE(reread.LanguageAvailable(3));
    EXPECT_EQ(reread.FirstAvailableLanguage(), 8);
    EXPECT_FALSE(reread.SelectLanguage(1));
    EXPECT_FALSE(reread.SelectLanguage(10));
    EXPECT_EQ(reread.LanguageCode(), 1);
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
        {"a library cut short after 4,096 bytes", [&] { CutShort(File(Bin(), "eng"), "eng", 4096); }},
        {"a library cut short inside its program headers", [&] { CutShort(File(Bin(), "eng"), "eng", 80); }},
        {"a library for another machine", [&] { OtherMachine(File(Bin(), "eng"), "eng"); }},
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

// Every kind of damaged library under the German name, beside a sound English one, as the
// program starts: German neither loads nor counts as available, English does. Each row runs in a
// child process, so a library that takes the loader down fails its row.
TEST_F(GetResourcesTest, ADamagedLibraryIsNeitherAvailableNorLoaded) {
    Install("eng", Bin());
    for (const damaged_libraries::TDamage& damage : damaged_libraries::Damages()) {
        SCOPED_TRACE(damage.what);
        ASSERT_TRUE(damage.make(Built("deu"), File(Bin(), "deu")));
        damaged_libraries::ExpectSurvives([] {
            std::string failures;
            const auto check = [&](bool ok, const char* what) {
                if (!ok) failures += std::string(what) + "\n";
            };
            TGetResources loader(1);
            check(!loader.HasTextFunction(), "German was loaded");
            check(!loader.LanguageAvailable(2), "German counts as available");
            check(loader.FirstAvailableLanguage() == 3, "English is not the first available language");
            check(loader.SelectLanguage(3), "English does not load");
            check(!loader.SelectLanguage(2), "German was selected");
            check(loader.LanguageCode() == 2, "the language is not English");
            check(loader.GetText(140019) == u"Error", "the text is not English");
            check(MsgDlgCaptions[mtError] == u"Error", "the caption is not English");
            return failures;
        });
    }
}

// Whether a language is available is told from the file alone: none of the library's code runs
// until the language is selected. The test library without the export, recorded under the
// Russian name, marks each load of it.
TEST_F(GetResourcesTest, TheAvailabilityCheckRunsNoCodeOfTheLibrary) {
    const std::filesystem::path mark = temp_.Path() / "loads.txt";
    TScopedEnv env("QUELVO_TEST_LOAD_MARK", mark.c_str());
    std::filesystem::create_directories(Bin());
    std::filesystem::copy_file(kNoExportLibrary, File(Bin(), "rus"));
    ASSERT_TRUE(damaged_libraries::RecordAs(Record(), File(Bin(), "rus"), "QuelvoResources_rus.so"));
    Install("eng", Bin());
    TGetResources loader(2);
    EXPECT_TRUE(loader.LanguageAvailable(4));
    EXPECT_EQ(loader.FirstAvailableLanguage(), 3);
    EXPECT_FALSE(std::filesystem::exists(mark));
    // Selected, it is loaded (and then refused for its missing export, which the loader names).
    EXPECT_FALSE(loader.SelectLanguage(4));
    EXPECT_EQ(ReadTextFile(mark), "loaded\n");
    EXPECT_EQ(loader.GetText(140019), u"Error");
    EXPECT_NE(loader.LoadError().find("QuelvoResources_rus.so"), std::string::npos) << loader.LoadError();
    EXPECT_NE(loader.LoadError().find("GetWRes"), std::string::npos) << loader.LoadError();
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

namespace {

// What the loader copies from each delivered library into the dialog and shortcut tables.
struct TLoadedLanguage {
    const char* file;
    int32_t number;
    std::array<const char16_t*, 4> captions; // warning, error, information, confirmation
    std::array<const char16_t*, 11> buttons; // Yes, No, OK, Cancel, Abort, Retry, Ignore, All,
                                             // No to all, Yes to all, Help
    std::array<const char16_t*, 18> keys;    // in the order of MenuKeyNames
};

const TLoadedLanguage kLoadedLanguages[] = {
    {"deu",
     2,
     {u"Warnung", u"Fehler", u"Information", u"Bestätigung"},
     {u"&Ja", u"&Nein", u"Ok", u"Abbrechen", u"&Abbrechen", u"&Wiederholen", u"&Ignorieren", u"&Alle",
      u"&Alle Nein", u"A&lle Ja", u"&Hilfe"},
     {u"Rück", u"Tab", u"Esc", u"Enter", u"Leer", u"Bild Auf", u"Bild Ab", u"Ende", u"Pos1", u"Links",
      u"Hoch", u"Rechts", u"Runter", u"Einfg", u"Entf", u"Umsch+", u"Strg+", u"Alt+"}},
    {"eng",
     3,
     {u"Warning", u"Error", u"Information", u"Confirmation"},
     {u"&Yes", u"&No", u"Ok", u"Cancel", u"&Cancel", u"&Retry", u"&Ignore", u"&All", u"&All No", u"A&ll Yes",
      u"&Help"},
     {u"Backspace", u"Tab", u"Esc", u"Return", u"Space", u"Page Up", u"Page Down", u"End", u"Home", u"Left",
      u"Up", u"Right", u"Down", u"Insert", u"Del", u"Shift+", u"Ctrl+", u"Alt+"}},
    {"fin",
     5,
     {u"Varoitus", u"Virhe", u"Tiedoksianto", u"Vahvistus"},
     {u"&Kyllä", u"&Ei", u"Ok", u"Peruuta", u"&Peruuta", u"&Yritä uudelleen", u"&Sivuuta", u"&Kaikki",
      u"&Kaikki Ei", u"&Kaikki Kyllä", u"&Apu"},
     {u"Takaisin", u"Sarkain", u"Peruuta", u"Enter", u"Välilyönti", u"Sivu ylös", u"Sivu alas", u"Loppu",
      u"Home", u"Vasen", u"Ylös", u"Oikea", u"Alas", u"Lisää", u"Poista", u"Vaihto+", u"Ctrl+", u"Alt+"}},
    {"pol",
     7,
     {u"Uwaga", u"Błąd", u"Informacje", u"Potwierdzenie"},
     {u"&Tak", u"&Nie", u"Ok.", u"Anuluj", u"&Anuluj", u"&Powtórz", u"&Zignoruj", u"&Wszystkie",
      u"&Nie dla wszystkich", u"&Tak dla wszystkich", u"&Pomoc"},
     {u"Powrót", u"Tab", u"Esc", u"Wróć", u"Spacja", u"Page Up", u"Page Down", u"Koniec", u"Home", u"W lewo",
      u"W górę", u"W prawo", u" W dół", u"Wstaw", u"Usuń", u"Shift+", u"Ctrl+", u"Alt+"}},
    {"fra",
     8,
     {u"Avertissement", u"Erreur", u"Information", u"Confirmation"},
     {u"&Oui", u"&Non", u"Valider", u"Annuler", u"&Annuler", u"&Ré-essayer", u"&Ignorer", u"&Tout",
      u"&Tout non", u"&Tout oui", u"&Aide"},
     {u"Retour arrière", u"Tab", u"Echap", u"Entrée", u"Espace", u"Page précédente", u"Page suivante", u"Fin",
      u"Début", u"Gauche", u"Haut", u"Droite", u"Bas", u"Inser", u"Suppr", u"Shift+", u"Ctrl+", u"Alt+"}},
};

// The 558 identifiers every library defines: group * 10000 + n, n from first to last without
// the one missing number.
std::vector<TTextId> AllTextIds() {
    struct Group {
        int32_t group, first, last, missing;
    };
    const Group groups[] = {
        {2, 1, 69, 0},  {3, 1, 49, 0},  {4, 1, 13, 0},  {5, 1, 58, 0},  {6, 1, 46, 0},  {7, 1, 10, 7},
        {8, 1, 12, 0},  {9, 1, 53, 0},  {10, 1, 14, 0}, {11, 1, 1, 0},  {12, 1, 28, 0}, {13, 1, 8, 0},
        {14, 1, 32, 7}, {15, 1, 18, 0}, {16, 1, 6, 0},  {17, 1, 25, 0}, {18, 1, 3, 0},  {19, 1, 30, 0},
        {20, 1, 43, 0}, {21, 1, 2, 0},  {22, 2, 10, 0}, {23, 1, 22, 0}, {24, 1, 3, 0},  {27, 1, 6, 0},
    };
    std::vector<TTextId> ids;
    for (const Group& g : groups)
        for (int32_t n = g.first; n <= g.last; ++n)
            if (n != g.missing) ids.push_back(g.group * 10000 + n);
    return ids;
}

// "%s" and "%d" in their order.
std::u16string PlaceholdersOf(const std::u16string& text) {
    std::u16string result;
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'%' && (text[i + 1] == u's' || text[i + 1] == u'd')) result += text.substr(i, 2);
    return result;
}

} // namespace

TEST_F(GetResourcesTest, EveryDeliveredLibraryThroughTheLoader) {
    for (const TLoadedLanguage& language : kLoadedLanguages) {
        if (!std::filesystem::exists(Built(language.file))) GTEST_FAIL() << language.file << " not built";
        Install(language.file, Shared());
    }
    const std::vector<TTextId> ids = AllTextIds();
    ASSERT_EQ(ids.size(), 558u);

    TGetResources loader(2); // English first: the model of the placeholders
    ASSERT_EQ(loader.LanguageCode(), 2);
    std::vector<std::u16string> englishPlaceholders;
    for (TTextId id : ids) englishPlaceholders.push_back(PlaceholdersOf(loader.GetText(id)));

    for (const TLoadedLanguage& language : kLoadedLanguages) {
        SCOPED_TRACE(language.file);
        ASSERT_TRUE(loader.SelectLanguage(language.number));
        EXPECT_EQ(loader.LanguageCode(), language.number - 1);
        for (size_t i = 0; i < language.captions.size(); ++i)
            EXPECT_EQ(MsgDlgCaptions[i], language.captions[i]) << "caption " << i;
        EXPECT_EQ(MsgDlgCaptions[mtCustom], u"");
        for (size_t i = 0; i < language.buttons.size(); ++i)
            EXPECT_EQ(MsgDlgButtonCaptions[i], language.buttons[i]) << "button " << i;
        for (size_t i = 0; i < language.keys.size(); ++i)
            EXPECT_EQ(MenuKeyNames[i], language.keys[i]) << "key " << i;
        for (size_t i = 0; i < ids.size(); ++i) {
            const std::u16string text = loader.GetText(ids[i]);
            EXPECT_FALSE(text.empty()) << ids[i];
            EXPECT_EQ(PlaceholdersOf(text), englishPlaceholders[i]) << ids[i];
        }
        for (TTextId undefined : {70007, 140007, 220001, 20000, 20070, 0, -20001})
            EXPECT_EQ(loader.GetText(undefined), u"") << undefined;
    }
}

// A library file cut short in place after it was loaded (what a copy over it does first): the
// loaded language keeps every text, and choosing it again loads the bytes checked before, never
// the cut file. In a child process, so that a fault on reading fails the test.
TEST_F(GetResourcesTest, ALibraryCutShortAfterItsLoadKeepsItsTexts) {
    Install("fin", Bin());
    Install("eng", Bin());
    damaged_libraries::ExpectSurvives([this] {
        std::string failures;
        TGetResources loader(4);
        if (loader.LanguageCode() != 4 || !loader.HasTextFunction())
            return std::string("Finnish does not load\n");
        const std::vector<TTextId> ids = AllTextIds();
        std::vector<std::u16string> texts;
        for (TTextId id : ids) texts.push_back(loader.GetText(id));
        std::filesystem::resize_file(File(Bin(), "fin"), 4096);
        for (size_t i = 0; i < ids.size(); ++i)
            if (loader.GetText(ids[i]) != texts[i])
                failures += "text " + std::to_string(ids[i]) + " changed\n";
        if (!loader.SelectLanguage(3) || loader.GetText(140019) != u"Error")
            failures += "English does not load\n";
        if (!loader.SelectLanguage(5) || loader.LanguageCode() != 4)
            failures += "Finnish does not load again\n";
        for (size_t i = 0; i < ids.size(); ++i)
            if (loader.GetText(ids[i]) != texts[i])
                failures += "text " + std::to_string(ids[i]) + " reloaded\n";
        return failures;
    });
}

// The loader reads the record once, when it is made, and each library file once, when it is
// first asked for: files cut short and a record emptied afterwards change neither the languages
// offered nor what they load.
TEST_F(GetResourcesTest, TheRecordAndEachLibraryFileAreReadOnce) {
    for (const char* lang : {"deu", "eng", "fra"}) Install(lang, Bin());
    TGetResources loader(1);
    ASSERT_EQ(loader.FirstAvailableLanguage(), 2);
    for (int32_t n : {2, 3, 8}) ASSERT_TRUE(loader.LanguageAvailable(n)) << n;
    for (const char* lang : {"deu", "eng", "fra"}) std::filesystem::resize_file(File(Bin(), lang), 4096);
    WriteTextFile(Record(), "");
    for (int32_t n : {2, 3, 8}) EXPECT_TRUE(loader.LanguageAvailable(n)) << n;
    ASSERT_TRUE(loader.SelectLanguage(8));
    EXPECT_EQ(loader.GetText(140019), u"Erreur");
    ASSERT_TRUE(loader.SelectLanguage(3));
    EXPECT_EQ(loader.GetText(140019), u"Error");
    // A new loader reads them again and trusts nothing.
    TGetResources again(1);
    EXPECT_FALSE(again.HasTextFunction());
    EXPECT_EQ(again.FirstAvailableLanguage(), -1);
}

// A record damaged in part still vouches for its other lines: only the library whose line is gone
// counts as missing. A record that vouches for nothing (missing, empty, oversized, all garbage)
// leaves no language, and the loader names it.
TEST_F(GetResourcesTest, TheRecordVouchesForWhatItStillListsIntact) {
    for (const char* lang : {"deu", "eng"}) Install(lang, Shared());
    std::string record = ReadTextFile(Record());
    const size_t german = record.find("  QuelvoResources_deu.so");
    ASSERT_NE(german, std::string::npos);
    record[german - 1] = 'x'; // the German line's digest ends in a letter that is no digit
    WriteTextFile(Record(), record);
    {
        TGetResources loader(1);
        EXPECT_FALSE(loader.HasTextFunction());
        EXPECT_FALSE(loader.LanguageAvailable(2));
        EXPECT_EQ(loader.FirstAvailableLanguage(), 3);
        EXPECT_NE(loader.LoadError().find("QuelvoResources_deu.so"), std::string::npos) << loader.LoadError();
        EXPECT_TRUE(loader.Record().Usable());
        EXPECT_EQ(loader.Record().DamagedLines(), 1);
        EXPECT_TRUE(loader.SelectLanguage(3));
        EXPECT_EQ(loader.GetText(140019), u"Error");
    }
    struct TRow {
        const char* what;
        std::function<void()> spoil;
    } rows[] = {
        {"missing", [&] { std::filesystem::remove(Record()); }},
        {"empty", [&] { WriteTextFile(Record(), ""); }},
        {"all garbage", [&] { WriteTextFile(Record(), "garbage\nmore garbage\n"); }},
        {"250 MB",
         [&] {
             WriteSparseFile(Record(), ReadTextFile(kBuiltLibraries / kInstallationRecordName),
                             uintmax_t(250) << 20);
         }},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.what);
        row.spoil();
        TGetResources loader(1);
        EXPECT_FALSE(loader.HasTextFunction());
        EXPECT_EQ(loader.FirstAvailableLanguage(), -1);
        EXPECT_FALSE(loader.Record().Usable());
        EXPECT_NE(loader.Record().Fault().find(Record().string()), std::string::npos)
            << loader.Record().Fault();
        EXPECT_NE(loader.LoadError().find(Record().string()), std::string::npos) << loader.LoadError();
    }
}
