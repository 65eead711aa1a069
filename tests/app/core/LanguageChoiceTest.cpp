/*
 * The tests pin down three choices made from language numbers: the language kept from the
 * settings, with its fallbacks and whether a note is shown; the first language, in a fixed order,
 * whose library actually loads; and the toolkit's two-letter name for each number. Which languages
 * are installed, and which libraries load, are passed in as lambdas over sets, so no files are
 * touched.
 */
#include "app/core/LanguageChoice.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

// One row of the settings choice. Setup is -1 when there is no setup language, and Expected is -1
// when nothing can be chosen.
struct TChoiceCase {
    const char* Name;
    std::set<int32_t> Installed;
    int32_t Settings;
    int32_t Setup;
    int32_t Expected;
    bool Note;
};

TEST(LanguageChoice, SettingsLanguageAndItsFallbacks) {
    const std::set<int32_t> five = {2, 3, 5, 7, 8};
    // Every row but the first shows the note. Traced: settings 4 is not in the set, so setup 7 is
    // taken; settings 0 and 12 are never installed, so setup 8 and 2 win; setup 6 is missing too,
    // so English 3 is chosen; without 3, the first installed, 5, is chosen.
    const TChoiceCase cases[] = {
        {"installed settings language stays", five, 5, 7, 5, false},
        {"Russian missing, setup Polish installed", five, 4, 7, 7, true},
        {"setup language missing too: English", five, 4, 6, 3, true},
        {"no setup language: English", five, 9, -1, 3, true},
        {"no English: first installed", {5, 8}, 4, 6, 5, true},
        {"settings language 0 (never set)", five, 0, 8, 8, true},
        {"number out of range is never installed", five, 12, 2, 2, true},
        {"nothing installed", {}, 2, 3, -1, true},
    };
    for (const TChoiceCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const auto choice =
            ChooseSettingsLanguage(c.Settings, c.Setup, [&](int32_t n) { return c.Installed.count(n) > 0; });
        EXPECT_EQ(choice.Language, c.Expected);
        EXPECT_EQ(choice.ShowNote, c.Note);
    }
}

TEST(LanguageChoice, FirstLoadableLanguageTriesTheOrderUntilOneLoads) {
    struct TCase {
        std::set<int32_t> Installed;
        std::set<int32_t> Loads;
        int32_t Expected;
        // Tried is every number handed to the loader, in order, so a row checks both where the
        // search stops and that uninstalled numbers are never tried.
        std::vector<int32_t> Tried;
    };
    const TCase cases[] = {
        {{2, 3, 5, 7, 8}, {2, 3, 5, 7, 8}, 2, {2}},
        {{2, 3, 5, 7, 8}, {5, 7}, 5, {2, 3, 5}}, // German and English libraries broken
        {{4, 6, 9}, {4, 6, 9}, 4, {4}},          // Russian comes before Finnish
        {{3, 8}, {}, -1, {3, 8}},                // none loads
        {{}, {2}, -1, {}},                       // nothing installed: nothing tried
    };
    for (const TCase& c : cases) {
        std::vector<int32_t> tried;
        const int32_t chosen =
            SelectFirstLoadableLanguage([&](int32_t n) { return c.Installed.count(n) > 0; },
                                        [&](int32_t n) {
                                            // Recording each call before answering is what lets
                                            // Tried show the loader is called once per candidate.
                                            tried.push_back(n);
                                            return c.Loads.count(n) > 0;
                                        });
        EXPECT_EQ(chosen, c.Expected);
        EXPECT_EQ(tried, c.Tried);
    }
}

// The toolkit's translation files are named by the language's two letters.
TEST(LanguageChoice, ToolkitLanguageNamesFollowTheLanguageNumbers) {
    struct Row {
        int32_t number;
        const char* name; // null: no language
    };
    // The numbers 1, 10 and -1, on both sides of 2..9, must map to no name.
    const Row rows[] = {{1, nullptr}, {2, "de"}, {3, "en"}, {4, "ru"},     {5, "fi"},    {6, "sv"},
                        {7, "pl"},    {8, "fr"}, {9, "lt"}, {10, nullptr}, {-1, nullptr}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.number);
        const char* name = ToolkitLanguageName(r.number);
        // EXPECT_STREQ is not used on a null pointer, so the null rows compare the pointers
        // directly.
        if (r.name == nullptr)
            EXPECT_EQ(name, nullptr);
        else
            EXPECT_STREQ(name, r.name);
    }
}

} // namespace
