// The five language libraries as the program sees them: loaded by path, asked through GetWRes.

#include "platform/win/SysString.h"
#include "tests/languages/LanguageLibrary.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <memory>
#include <vector>

namespace quelvo::test {
namespace {

// Fixture for the per-language tests: SetUp loads the library of the parameter's code, and a
// failed load ends SetUp with a fatal failure, so the test body does not run.
class LanguageLibraryTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        library_ = std::make_unique<LanguageLibrary>(GetParam());
        ASSERT_TRUE(library_->loaded()) << library_->error();
    }
    // Turns an undefined identifier into an empty string, for tests that only look at contents;
    // tests that must tell undefined from empty call library_->Text directly.
    std::u16string Text(int32_t id) const { return library_->Text(id).value_or(u""); }

    std::unique_ptr<LanguageLibrary> library_;
};

INSTANTIATE_TEST_SUITE_P(AllLanguages, LanguageLibraryTest, ::testing::ValuesIn(AllLanguages()),
                         [](const auto& info) { return info.param; });

// Finds the defined identifiers by probing and compares them with ExpectedIds in both directions,
// so both a missing text and a stray one fail.
TEST_P(LanguageLibraryTest, DefinesExactlyTheIdentifiersOfTheGroupTable) {
    std::set<int32_t> defined;
    std::vector<int32_t> empty;
    // An identifier counts as defined whenever Text returns a value, even an empty one; empty
    // values are also collected, because a defined identifier must have a non-empty text.
    auto probe = [&](int32_t id) {
        const std::optional<std::u16string> text = library_->Text(id);
        if (!text) return;
        defined.insert(id);
        if (text->empty()) empty.push_back(id);
    };
    // Probes every identifier from -30000 to 290000 (320,001 calls), which catches stray
    // identifiers between the expected ones; the extreme and far-off values checked next must also
    // come back undefined.
    for (int32_t id = -30000; id <= 290000; ++id) probe(id);
    for (int32_t id : {INT32_MIN, INT32_MIN + 1, -1000000, 1000000, INT32_MAX}) probe(id);

    std::vector<int32_t> missing, extra;
    for (int32_t id : ExpectedIds())
        if (!defined.count(id)) missing.push_back(id);
    for (int32_t id : defined)
        if (!ExpectedIds().count(id)) extra.push_back(id);
    // Both the table and the library are pinned at 629 identifiers, so adding or removing a text
    // means changing ExpectedIds and these counts together.
    EXPECT_EQ(ExpectedIds().size(), 629u);
    EXPECT_EQ(defined.size(), 629u);
    EXPECT_TRUE(missing.empty()) << "missing: " << ::testing::PrintToString(missing);
    EXPECT_TRUE(extra.empty()) << "not in the table: " << ::testing::PrintToString(extra);
    EXPECT_TRUE(empty.empty()) << "empty: " << ::testing::PrintToString(empty);
}

// The listed identifiers are zero, negative, extreme or otherwise absent from the table; each must
// leave the caller's variable null, whether it started null or held a string.
TEST_P(LanguageLibraryTest, UndefinedIdentifierFreesTheVariableAndLeavesNull) {
    for (int32_t id : {70007, 140007, 220001, 20000, 20070, 0, -20001, 280000, 250001, 260001, 10001,
                       INT32_MIN, INT32_MAX}) {
        SCOPED_TRACE(id);
        // A variable that starts null must stay null for an undefined identifier.
        char16_t* text = nullptr;
        // getWRes gives the exported function, called with an identifier and the address of the
        // caller's variable, the way the program asks for a text.
        library_->getWRes()(id, &text);
        EXPECT_EQ(text, nullptr);
        // A variable that holds a text: the old string is released (the leak checker sees it
        // otherwise) and the variable is null.
        text = SysAllocString(u"old text");
        library_->getWRes()(id, &text);
        EXPECT_EQ(text, nullptr);
    }
}

// One variable is reused for two defined identifiers and only the last string is freed here, so
// each call must release the string the variable held before storing its own, or the leak checker
// reports it.
TEST_P(LanguageLibraryTest, DefinedIdentifierReplacesTheOldText) {
    char16_t* text = SysAllocString(u"a previous text that is longer than the next one");
    library_->getWRes()(20001, &text);
    ASSERT_NE(text, nullptr);
    // Identifier 20001 reads "A4" in every language, which the null-address test below also relies
    // on.
    EXPECT_EQ(SysStringToU16(text), u"A4");
    library_->getWRes()(140017, &text);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringToU16(text), Text(140017));
    EXPECT_FALSE(SysStringToU16(text).empty());
    SysFreeString(text);
}

// Asking twice for the same identifier must give two separate allocations with the same contents;
// 90050 is a long text with CR LF breaks.
TEST_P(LanguageLibraryTest, HandsOutAnIndependentSystemStringEveryCall) {
    char16_t* first = nullptr;
    char16_t* second = nullptr;
    library_->getWRes()(90050, &first);
    ASSERT_NE(first, nullptr);
    // A proper system string: the length prefix matches the NUL-terminated text.
    EXPECT_EQ(SysStringLen(first), std::char_traits<char16_t>::length(first));
    const std::u16string original = SysStringToU16(first);
    // Changing the first copy and then reading the second unchanged shows that each call hands out
    // a fresh string and not a pointer into the library's own table.
    first[0] = u'#'; // the caller owns its copy
    library_->getWRes()(90050, &second);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(SysStringToU16(second), original);
    SysFreeString(first);
    SysFreeString(second);
}

// A null variable address, for a defined and for an undefined identifier, must return without
// writing anywhere; the Text call afterwards shows the library still answers normally.
TEST_P(LanguageLibraryTest, NullVariableAddressIsIgnored) {
    library_->getWRes()(20001, nullptr);
    library_->getWRes()(70007, nullptr);
    EXPECT_EQ(Text(20001), u"A4");
}

// The texts of the other languages follow the English structure, which the callers rely on:
// placeholders in order, accelerator marks, CR LF line breaks and the "|" of a two-part hint.
std::vector<std::u16string> Placeholders(const std::u16string& text) {
    std::vector<std::u16string> result;
    // Collects "%s" and "%d" in the order they appear; for "<%s> of %d mm" the result is {"%s",
    // "%d"}, and a "%" followed by any other character, as in "[%]", is not counted.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'%' && (text[i + 1] == u's' || text[i + 1] == u'd'))
            result.push_back(text.substr(i, 2));
    return result;
}

// Counts non-overlapping occurrences, resuming after each match; "\r\n\r\n" holds two "\r\n".
size_t Count(const std::u16string& text, const std::u16string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::u16string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

// True when every CR is directly followed by LF and every LF directly preceded by CR; "a\r\nb" and
// a text without breaks pass, while "a\nb" or a text ending in a lone "\r" fail.
bool OnlyCrLfBreaks(const std::u16string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && (i + 1 == text.size() || text[i + 1] != u'\n')) return false;
        if (text[i] == u'\n' && (i == 0 || text[i - 1] != u'\r')) return false;
    }
    return true;
}

// For every expected identifier, the text of this language must have the same placeholders in the
// same order and as many "&", CR LF and "|" as the English text of the same identifier.
TEST_P(LanguageLibraryTest, KeepsTheStructureOfTheEnglishTexts) {
    LanguageLibrary english("eng");
    ASSERT_TRUE(english.loaded()) << english.error();
    for (int32_t id : ExpectedIds()) {
        SCOPED_TRACE(testing::Message() << GetParam() << " " << id);
        const std::optional<std::u16string> text = library_->Text(id);
        const std::optional<std::u16string> model = english.Text(id);
        if (!text || !model) {
            ADD_FAILURE() << "undefined";
            continue;
        }
        EXPECT_TRUE(OnlyCrLfBreaks(*text)) << Utf8(*text);
        EXPECT_EQ(Placeholders(*text), Placeholders(*model)) << Utf8(*text);
        EXPECT_EQ(Count(*text, u"&"), Count(*model, u"&")) << Utf8(*text);
        EXPECT_EQ(Count(*text, u"\r\n"), Count(*model, u"\r\n")) << Utf8(*text);
        // The Polish 200034 hint is the only text exempt from the "|" count, because its two parts
        // are joined with " / " as in the given rows.
        const bool polishHint = GetParam() == "pol" && id == 200034;
        if (!polishHint) {
            EXPECT_EQ(Count(*text, u"|"), Count(*model, u"|")) << Utf8(*text);
        }
    }
}

TEST_P(LanguageLibraryTest, ConcreteClassNamesAreTheSameInEveryLanguage) {
    // Text 40001 is the default concrete class and is compared with the class names.
    const std::pair<int32_t, std::u16string> kClasses[] = {
        {40001, u"C20/25"}, {40002, u"C30/37"}, {40003, u"C40/50"}, {40004, u"C50/60"}};
    // The class names, including the default class 40001, must read the same in every language.
    for (const auto& [id, name] : kClasses) EXPECT_EQ(Text(id), name) << id;
}

// Removing the single accelerator mark from the button must give the caption, e.g. "&Annuler"
// becomes "Annuler", which must equal text 140017.
TEST_P(LanguageLibraryTest, CancelButtonDiffersFromCancelCaptionOnlyByTheAccelerator) {
    std::u16string button = Text(140015);
    // Exactly one "&" is required first, so find below always finds it and erase removes just that
    // character.
    ASSERT_EQ(Count(button, u"&"), 1u);
    button.erase(button.find(u'&'), 1);
    EXPECT_EQ(button, Text(140017));
}

// Text 170004 has exactly one "%s"; German and Finnish put it in double quotes, the other
// languages between "-" signs.
TEST_P(LanguageLibraryTest, PasswordPromptEnclosesItsPlaceholder) {
    const std::u16string text = Text(170004);
    ASSERT_EQ(Placeholders(text), std::vector<std::u16string>{u"%s"});
    const size_t at = text.find(u"%s");
    if (GetParam() == "deu" || GetParam() == "fin") {
        EXPECT_NE(text.find(u"\"%s\""), std::u16string::npos) << Utf8(text);
    } else {
        // "-" signs on both sides, blanks between allowed
        size_t before = text.find_last_not_of(u' ', at - 1);
        size_t after = text.find_first_not_of(u' ', at + 2);
        ASSERT_NE(before, std::u16string::npos);
        ASSERT_NE(after, std::u16string::npos);
        EXPECT_EQ(text[before], u'-') << Utf8(text);
        EXPECT_EQ(text[after], u'-') << Utf8(text);
    }
}

// Texts 100012 and 100014 must keep these character sequences intact, e.g. "σL + σR ≤ 0" with its
// blanks, because those sequences are shown as subscripts.
TEST_P(LanguageLibraryTest, InfoTextsHoldTheSequencesShownAsSubscripts) {
    const std::u16string concrete = Text(100012);
    for (const char16_t* part : {u"fcm,cyl", u"fcm,cube"})
        EXPECT_NE(concrete.find(part), std::u16string::npos) << Utf8(part);
    const std::u16string zone = Text(100014);
    for (const char16_t* part : {u"σL + σR", u"σR = 3", u"σL: ", u"σL + σR ≤ 0"})
        EXPECT_NE(zone.find(part), std::u16string::npos) << Utf8(part);
    // the condition is a line of its own
    EXPECT_NE(zone.find(u"\r\nσL + σR ≤ 0\r\n"), std::u16string::npos);
}

std::vector<std::u16string> Lines(const std::u16string& text) {
    // Splits at each CR LF; a text without CR LF gives one line and a trailing CR LF gives a final
    // empty line, so "a\r\nb" gives {"a", "b"} and "a\r\n" gives {"a", ""}.
    std::vector<std::u16string> lines;
    size_t start = 0;
    for (size_t at = text.find(u"\r\n"); at != std::u16string::npos; at = text.find(u"\r\n", start)) {
        lines.push_back(text.substr(start, at - start));
        start = at + 2;
    }
    lines.push_back(text.substr(start));
    return lines;
}

TEST_P(LanguageLibraryTest, MakerContactTexts) {
    struct Labels {
        const char* language;
        std::u16string phone, fax;
    };
    // The phone and fax labels each language puts in front of the numbers of text 200012; the
    // Polish row uses the English labels.
    const Labels kLabels[] = {{"deu", u"Tel.: ", u"Fax: "},
                              {"eng", u"phone: ", u"fax: "},
                              {"fin", u"puh: ", u"fax: "},
                              {"fra", u"Tél: ", u"Télecopie: "},
                              {"pol", u"phone: ", u"fax: "}};
    const Labels* labels = nullptr;
    // Picks the row of this instance's language; a code missing from kLabels leaves labels null
    // and fails the ASSERT below.
    for (const Labels& row : kLabels)
        if (GetParam() == row.language) labels = &row;
    ASSERT_NE(labels, nullptr);

    // Text 200011 is the one-line form and must hold neither CR nor LF.
    const std::u16string oneLine = Text(200011);
    EXPECT_EQ(oneLine.find_first_of(u"\r\n"), std::u16string::npos);

    // Text 200012 must have five lines: the company name in bold tags, a non-empty line, the
    // underlined web address, then the phone and fax lines.
    const std::vector<std::u16string> lines = Lines(Text(200012));
    ASSERT_EQ(lines.size(), 5u) << Utf8(Text(200012));
    // True only when there is at least one character between the opening and closing tags.
    auto enclosed = [](const std::u16string& line, const std::u16string& open, const std::u16string& close) {
        return line.size() > open.size() + close.size() && line.starts_with(open) && line.ends_with(close);
    };
    EXPECT_TRUE(enclosed(lines[0], u"<b>", u"</b>")) << Utf8(lines[0]);
    EXPECT_FALSE(lines[1].empty());
    EXPECT_TRUE(enclosed(lines[2], u"<u>", u"</u>")) << Utf8(lines[2]);
    EXPECT_TRUE(lines[3].starts_with(labels->phone) && lines[3].size() > labels->phone.size())
        << Utf8(lines[3]);
    EXPECT_TRUE(lines[4].starts_with(labels->fax) && lines[4].size() > labels->fax.size()) << Utf8(lines[4]);
    // The one-line form begins with the same company name.
    const std::u16string company = lines[0].substr(3, lines[0].size() - 7);
    EXPECT_TRUE(oneLine.starts_with(company)) << Utf8(oneLine);

    // One maker: name, web address and numbers are those of the English text.
    LanguageLibrary english("eng");
    ASSERT_TRUE(english.loaded()) << english.error();
    const std::vector<std::u16string> model = Lines(english.Text(200012).value_or(u""));
    ASSERT_EQ(model.size(), 5u);
    EXPECT_EQ(lines[0], model[0]);
    EXPECT_EQ(lines[2], model[2]);
    // The numbers after the labels must match the English ones; the English label "phone: " is 7
    // characters long, so the English number starts at index 7.
    EXPECT_EQ(lines[3].substr(labels->phone.size()), model[3].substr(std::u16string(u"phone: ").size()));
    EXPECT_EQ(lines[4].substr(labels->fax.size()), model[4].substr(std::u16string(u"fax: ").size()));
}

// Fills "%s" and "%d" in order, as the program's wide format routine does for these texts.
std::u16string Format(const std::u16string& text, const std::vector<std::u16string>& arguments) {
    // Copies the text and replaces each "%s" or "%d", in order, with the next argument; for "%s
    // on" and {"x"} the result is "x on".
    std::u16string out;
    size_t next = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'%' && i + 1 < text.size() && (text[i + 1] == u's' || text[i + 1] == u'd')) {
            // A placeholder without an argument is replaced by nothing; the count check at the end
            // still fails the test.
            out += next < arguments.size() ? arguments[next] : u"";
            ++next;
            // Skips the conversion letter so it is not copied after the argument.
            ++i;
        } else {
            out += text[i];
        }
    }
    // next counts the placeholders met, so a text with more or fewer placeholders than arguments
    // fails here.
    EXPECT_EQ(next, arguments.size());
    return out;
}

// The Finnish replace question must take a whole path, one containing a blank, in place of its
// single "%s" and read as the full sentence.
TEST(LanguageLibraries, FinnishReplaceQuestionTakesTheFileName) {
    LanguageLibrary finnish("fin");
    ASSERT_TRUE(finnish.loaded()) << finnish.error();
    EXPECT_EQ(Format(finnish.Text(200037).value_or(u""), {u"/home/pia/Halli 3.rzq"}),
              u"Tiedosto /home/pia/Halli 3.rzq on jo olemassa. Korvataanko olemassa olevan tiedoston?");
}

// The French editor name puts "Editeur " before the product name, while every other language puts
// the product name first and ends with "Editor".
TEST(LanguageLibraries, EditorNameOrder) {
    for (const std::string& language : AllLanguages()) {
        LanguageLibrary library(language);
        ASSERT_TRUE(library.loaded()) << library.error();
        const std::u16string text = library.Text(200041).value_or(u"");
        if (language == "fra") {
            EXPECT_TRUE(text.starts_with(u"Editeur ") && text.ends_with(u"Quelvo Helmquad")) << Utf8(text);
        } else {
            EXPECT_TRUE(text.starts_with(u"Quelvo Helmquad ") && text.ends_with(u"Editor")) << language;
        }
    }
}

// Two libraries are open in one process at the same time; reading the German text again after the
// English one shows that asking one library does not change what the other returns.
TEST(LanguageLibraries, LibrariesLoadedTogetherKeepTheirOwnTexts) {
    LanguageLibrary german("deu");
    LanguageLibrary english("eng");
    ASSERT_TRUE(german.loaded()) << german.error();
    ASSERT_TRUE(english.loaded()) << english.error();
    EXPECT_EQ(german.Text(140019), u"Fehler");
    EXPECT_EQ(english.Text(140019), u"Error");
    EXPECT_EQ(german.Text(140019), u"Fehler");
}

} // namespace
} // namespace quelvo::test

namespace quelvo::test {
namespace {

// Texts that reviewers of each language corrected: the unnamed project's file name, the suffix
// after a profile name, the concrete strength class, the bolt clearance hole, the window zoom,
// the short total utilisation and a few single words.
TEST(CorrectedTexts, ReadAsTheReviewersWrote) {
    // One expected text for one identifier in one language.
    struct Row {
        const char* Language;
        int32_t Id;
        const char16_t* Text;
    };
    // Several identifiers are checked in French, Finnish and Polish, a few only in one language;
    // German rows appear only where German is checked too.
    const Row rows[] = {
        {"fra", 220003, u"sans titre"},
        {"fin", 220003, u"nimetön"},
        {"pol", 220003, u"bez nazwy"},
        {"fra", 20057, u"- sélection"},
        {"fin", 20057, u"- valinta"},
        {"pol", 20057, u"- wybór"},
        {"fra", 30007, u"Classe de résistance du béton"},
        {"fin", 30007, u"Betonin lujuusluokka"},
        {"pol", 30007, u"Klasa betonu"},
        {"fra", 90026, u"-       La classe de résistance du béton sélectionnée a été vérifiée"},
        {"fin", 90026, u"-       Valittu betonin lujuusluokka on tarkistettu"},
        {"pol", 90026, u"-       Wybrana klasa betonu została sprawdzona"},
        {"fin", 50047, u"Välysreikä"},
        {"fin", 50054, u"Välysreiän halkaisija täyttyy"},
        {"fin", 50055, u"Välysreiän halkaisija ei täyty"},
        {"deu", 90041, u"Ausschnitt zoomen"},
        {"fin", 90041, u"Ikkunazoomaus"},
        {"pol", 90041, u"Powiększenie oknem"},
        {"pol", 20043, u"Wykorzystanie nośności"},
        {"deu", 20029, u"Anordnung"},
        {"deu", 200009, u"Sonstige"},
        {"fra", 30014, u"Charges"},
        {"fra", 170012, u"Contrôle de cohérence"},
    };
    // Each row constructs its own library inside the loop body, and the trace names language and
    // identifier for a failing row.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.Language) + " " + std::to_string(row.Id));
        const LanguageLibrary library(row.Language);
        ASSERT_TRUE(library.loaded()) << library.error();
        // value_or turns an undefined identifier into an empty string, which fails against these
        // non-empty texts.
        EXPECT_EQ(library.Text(row.Id).value_or(u""), std::u16string(row.Text));
    }
    // No Finnish text of the clearance hole keeps the word for a service penetration.
    const LanguageLibrary finnish("fin");
    // The word is searched as a substring, so any form of it that contains these letters counts,
    // in each of the five Finnish texts about the clearance hole.
    for (int32_t id : {50047, 50048, 50050, 50054, 50055})
        EXPECT_EQ(finnish.Text(id).value_or(u"").find(u"äpivienti"), std::u16string::npos) << id;
}

} // namespace
} // namespace quelvo::test
