/*
 * ParseMText fills a TGLTextLines from an MText string, and Parse flattens the result into lines
 * of runs with text, height, style, font and colour. A parameterised table compares those runs
 * field by field for formatting codes, %% sequences, braces and malformed input. Separate tests
 * cover the default height, reading \H under either decimal separator, the MTextNumber rule, and
 * reuse of one parser and target.
 */
#include "cad/core/MTextParser.h"
#include "dataobjects/UniErrors.h"
#include "platform/scene/GLFontManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The defaults match a run with no codes and no default height, so table rows spell out only the
// fields that differ.
struct RunRow {
    std::string Text;
    double Height = 8.0;
    uint8_t Style = 0;
    std::string Font = "Arial";
    uint32_t Color = 0;
};
using Lines = std::vector<std::vector<RunRow>>;

struct ParseCase {
    // The name becomes the test-name suffix through the lambda given to INSTANTIATE_TEST_SUITE_P,
    // so it must be a unique identifier.
    const char* Name;
    std::string Input;
    Lines Expected;
};

// Failure messages name the case by its input.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.Name << " \"" << c.Input << "\"";
}

// A height of 0 keeps the parser's own 8. An empty line stays as an empty vector, which
// "font_only", "empty" and "value_to_end" rely on.
Lines Parse(const std::string& text, double height = 0) {
    TGLTextACTextParser parser(nullptr);
    TGLTextLines target(nullptr);
    ParseMText(parser, text, &target, height);
    Lines out;
    for (int i = 0; i < target.Count(); ++i) {
        out.emplace_back();
        TGLTextItemList* line = target.GetLine(i);
        for (int j = 0; j < line->Count(); ++j) {
            const TGLTextItem* run = line->GetItem(j);
            const TGLTextDescription& d = run->TextDescription();
            out.back().push_back({run->Text(), d.TextHeight, d.TextStyle, d.Fontname, d.FontColor});
        }
    }
    return out;
}

class ParserTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParserTable, YieldsLinesAndRuns) {
    const ParseCase& c = GetParam();
    const Lines got = Parse(c.Input);
    // Sizes are asserted before indexing, so a length mismatch stops the case before any
    // out-of-range access.
    ASSERT_EQ(got.size(), c.Expected.size()) << c.Input;
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i].size(), c.Expected[i].size()) << c.Input << " line " << i;
        for (size_t j = 0; j < got[i].size(); ++j) {
            const RunRow& g = got[i][j];
            const RunRow& e = c.Expected[i][j];
            EXPECT_EQ(g.Text, e.Text) << c.Input << " run " << j;
            EXPECT_DOUBLE_EQ(g.Height, e.Height) << c.Input << " run " << j;
            EXPECT_EQ(g.Style, e.Style) << c.Input << " run " << j;
            EXPECT_EQ(g.Font, e.Font) << c.Input << " run " << j;
            EXPECT_EQ(g.Color, e.Color) << c.Input << " run " << j;
        }
    }
}

// ACI 255 is white, ACI 1 red (Windows colours 0x00BBGGRR).
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kRed = 0x0000FF;

// Words split after their spaces, and an extra space becomes a run of its own. \W is not consumed
// and stays as literal text, while \T, \A and \S drop their values. A colour that is out of range
// or not a number falls back to white.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParserTable,
    ::testing::Values(
        ParseCase{"words", "Nd = 12 kN", {{{"Nd "}, {"= "}, {"12 "}, {"kN"}}}},
        ParseCase{"spaces", "a  b", {{{"a "}, {" "}, {"b"}}}},
        ParseCase{"bold_font", "\\fArial|b1|i0;Text", {{{"Text", 8.0, fsBold}}}},
        ParseCase{"italic_font", "\\fCourier|b0|i1|c0;T", {{{"T", 8.0, fsItalic, "Courier"}}}},
        ParseCase{"font_only", "\\fArial;", {{}}},
        ParseCase{"empty_font_name", "\\f|b1;T", {{{"T", 8.0, fsBold}}}},
        ParseCase{"two_lines", "A\\PB", {{{"A"}}, {{"B"}}}},
        ParseCase{"empty_second_line", "A\\P", {{{"A"}}, {}}},
        ParseCase{"braces", "x{\\H2x;y}z", {{{"x"}, {"y", 16.0}, {"z"}}}},
        ParseCase{"unmatched_close", "a}b", {{{"a"}, {"b"}}}},
        ParseCase{"unclosed_open", "{\\H4;a", {{{"a", 4.0}}}},
        ParseCase{"percent_literal", "50%x", {{{"50%"}, {"x"}}}}, ParseCase{"percent_last", "5%", {{{"5%"}}}},
        ParseCase{"degree", "%%d", {{{"\xB0"}}}},
        ParseCase{"diameter_plusminus", "%%c%%p", {{{"\xD8"}, {"\xB1"}}}},
        ParseCase{"percent_percent", "%%%", {{{"%"}}}}, ParseCase{"underline_toggle", "%%u", {{}}},
        ParseCase{"underline_then_text", "%%uA%%uB", {{{"A", 8.0, fsUnderline}, {"B"}}}},
        ParseCase{"strike_toggle", "%%oA", {{{"A", 8.0, fsStrikeOut}}}},
        ParseCase{"unknown_percent", "%%zA", {{{"A"}}}}, ParseCase{"backslash_literal", "\\\\", {{{"\\"}}}},
        ParseCase{"brace_literals", "\\{\\}", {{{"{"}, {"}"}}}},
        ParseCase{"trailing_backslash", "a\\", {{{"a"}}}},
        ParseCase{"colour_out_of_range", "\\C300;A", {{{"A", 8.0, 0, "Arial", kWhite}}}},
        ParseCase{"colour_not_a_number", "\\Cabc;A", {{{"A", 8.0, 0, "Arial", kWhite}}}},
        ParseCase{"colour_red", "\\C1;A", {{{"A", 8.0, 0, "Arial", kRed}}}},
        ParseCase{"width_code", "\\W0.8;A", {{{"0.8;A"}}}}, ParseCase{"tab_code", "\\TA", {{{"A"}}}},
        ParseCase{"align_code", "\\A1;A", {{{"A"}}}}, ParseCase{"stacked_fraction", "\\S1/2;A", {{{"A"}}}},
        ParseCase{"hard_space", "a\\~b", {{{"a"}, {" "}, {"b"}}}},
        ParseCase{"underline_codes", "\\LA\\lB", {{{"A", 8.0, fsUnderline}, {"B"}}}},
        ParseCase{"strike_codes", "\\OA\\oB", {{{"A", 8.0, fsStrikeOut}, {"B"}}}},
        ParseCase{"height_bad", "\\Hq;A", {{{"A", 8.0}}}},
        ParseCase{"height_factor_bad", "\\H4;\\Hqx;A", {{{"A", 4.0}}}},
        ParseCase{"value_to_end", "\\H3", {{}}}, ParseCase{"empty", "", {{}}}),
    [](const auto& info) { return std::string(info.param.Name); });

// A non-zero default height replaces 8 on a run without \H; passing 0 keeps 8.
TEST(MTextHeight, DefaultHeightReplacesEight) {
    const Lines got = Parse("A", 2.5);
    ASSERT_EQ(got.size(), 1u);
    ASSERT_EQ(got[0].size(), 1u);
    EXPECT_DOUBLE_EQ(got[0][0].Height, 2.5);
    EXPECT_DOUBLE_EQ(Parse("A", 0)[0][0].Height, 8.0);
}

// The global separator is saved first and written back at the end, because each loop pass
// overwrites it.
TEST(MTextHeight, BothSeparatorsReadUnderEitherLocale) {
    const char saved = UniFormatSettings.DecimalSeparator;
    for (const char sep : {'.', ','}) {
        UniFormatSettings.DecimalSeparator = sep;
        for (const char* text : {"\\H2.5;A", "\\H2,5;A"}) {
            const Lines got = Parse(text);
            ASSERT_EQ(got[0].size(), 1u);
            EXPECT_DOUBLE_EQ(got[0][0].Height, 2.5) << text << " separator " << sep;
        }
        // A factor: 2.5 times the default 8.
        EXPECT_DOUBLE_EQ(Parse("\\H2,5x;A")[0][0].Height, 20.0) << sep;
    }
    UniFormatSettings.DecimalSeparator = saved;
}

// With ',' set as the separator, a point is still read as the decimal mark. Mixing both marks, or
// giving an empty string, is rejected.
TEST(MTextHeight, NumberRule) {
    const char saved = UniFormatSettings.DecimalSeparator;
    UniFormatSettings.DecimalSeparator = ',';
    double v = 0;
    EXPECT_TRUE(MTextNumber("2.5", v));
    EXPECT_DOUBLE_EQ(v, 2.5);
    EXPECT_TRUE(MTextNumber("12", v));
    EXPECT_DOUBLE_EQ(v, 12.0);
    EXPECT_FALSE(MTextNumber("2,5.1", v)); // the separator occurs, the point is no digit
    EXPECT_FALSE(MTextNumber("", v));
    UniFormatSettings.DecimalSeparator = saved;
}

// The second parse on the same parser and target replaces the first result instead of adding to
// it.
TEST(MTextParser, SecondParseStartsAfresh) {
    TGLTextACTextParser parser(nullptr);
    TGLTextLines target(nullptr);
    ParseMText(parser, "AB", &target, 0);
    ParseMText(parser, "C", &target, 0);
    ASSERT_EQ(target.Count(), 1);
    ASSERT_EQ(target.GetLine(0)->Count(), 1);
    EXPECT_EQ(target.GetLine(0)->GetItem(0)->Text(), "C");
}

} // namespace
