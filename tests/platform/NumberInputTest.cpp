// What a numeric field makes of a typed text: both decimal separators, refusals with a reason.
#include "platform/win/NumberInput.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr TNumberField Whole{false, false};
constexpr TNumberField WholeSigned{false, true};
constexpr TNumberField Decimal{true, false};
constexpr TNumberField DecimalSigned{true, true};
constexpr TNumberField MomentInKNm{true, true, 1000000}; // stored in Nmm

std::u16string Repeat(char16_t c, size_t n) {
    return std::u16string(n, c);
}

TEST(NumberInput, Table) {
    struct Row {
        const char* what;
        TNumberField field;
        std::u16string text;
        TNumberRefusal refusal;
        bool complete;
        double value;
    };
    const Row rows[] = {
        {"point", Decimal, u"12.5", TNumberRefusal::None, true, 12.5},
        {"comma", Decimal, u"12,5", TNumberRefusal::None, true, 12.5},
        {"negative load", DecimalSigned, u"-12,5", TNumberRefusal::None, true, -12.5},
        {"leading separator", Decimal, u",5", TNumberRefusal::None, true, 0.5},
        {"trailing separator", Decimal, u"12.", TNumberRefusal::None, true, 12},
        {"exponent", Decimal, u"1e9", TNumberRefusal::Character, false, 0},
        {"second separator", Decimal, u"1.2.3", TNumberRefusal::SecondSeparator, false, 0},
        {"point then comma", Decimal, u"1.2,3", TNumberRefusal::SecondSeparator, false, 0},
        {"separator in whole millimetres", Whole, u"12.5", TNumberRefusal::Separator, false, 0},
        {"comma in whole millimetres", Whole, u"12,5", TNumberRefusal::Separator, false, 0},
        {"minus without sign", Whole, u"-5", TNumberRefusal::Sign, false, 0},
        {"minus in a decimal field without sign", Decimal, u"-5", TNumberRefusal::Sign, false, 0},
        {"minus not in front", WholeSigned, u"5-", TNumberRefusal::Sign, false, 0},
        {"signed whole", WholeSigned, u"-500", TNumberRefusal::None, true, -500},
        {"plus", WholeSigned, u"+5", TNumberRefusal::Character, false, 0},
        {"blank", Whole, u"1 2", TNumberRefusal::Character, false, 0},
        {"letter", Decimal, u"12kN", TNumberRefusal::Character, false, 0},
        {"non-ASCII digit", Whole, u"1\u0662", TNumberRefusal::Character, false, 0},
        {"empty", Decimal, u"", TNumberRefusal::None, false, 0},
        {"minus alone", DecimalSigned, u"-", TNumberRefusal::None, false, 0},
        {"separator alone", Decimal, u".", TNumberRefusal::None, false, 0},
        {"zero", Whole, u"0", TNumberRefusal::None, true, 0},
        {"zeros with decimals", Decimal, u"0,000", TNumberRefusal::None, true, 0},
        {"309 digits read as infinity", Whole, u"2" + Repeat(u'0', 308), TNumberRefusal::NotFinite, false, 0},
        {"400 decimals underflow to 0", Decimal, u"0." + Repeat(u'0', 400) + u"1", TNumberRefusal::NotFinite,
         false, 0},
        {"many zeros after the separator are 0", Decimal, u"0." + Repeat(u'0', 400), TNumberRefusal::None,
         true, 0},
        {"large but finite", Whole, u"1" + Repeat(u'0', 300), TNumberRefusal::None, true, 1e300},
        {"a moment finite in kNm but not in Nmm", MomentInKNm, u"-1" + Repeat(u'0', 305),
         TNumberRefusal::NotFinite, false, 0},
        {"a large moment still finite in Nmm", MomentInKNm, u"1" + Repeat(u'0', 300), TNumberRefusal::None,
         true, 1e300},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const TNumberInput in = ParseNumberInput(r.field, r.text);
        EXPECT_EQ(in.Refusal, r.refusal);
        EXPECT_EQ(in.Accepted(), r.refusal == TNumberRefusal::None);
        EXPECT_EQ(in.Complete, r.complete);
        EXPECT_DOUBLE_EQ(in.Value, r.value);
    }
}

// A field takes both separators, so the one it does not show, followed by exactly three digits,
// is a thousand to one engineer and a decimal to another ("1.000" typed in Germany or France,
// "1,000" in England or Switzerland): it is refused. Fewer or more digits, a lone 0 in front
// and the field's own separator are numbers to everyone.
TEST(NumberInput, TheOtherSeparatorBeforeThreeDigitsIsRefused) {
    constexpr TNumberField Comma{true, false, 1000, u','};      // a kN field under de_DE, fr_FR
    constexpr TNumberField SignedComma{true, true, 1000, u','}; // a signed load
    constexpr TNumberField Point{true, false, 1000, u'.'};      // under en_US, de_CH and C
    constexpr TNumberField WholeComma{false, false, 1, u','};   // whole millimetres
    struct Row {
        const char* what;
        TNumberField field;
        std::u16string text;
        TNumberRefusal refusal;
        double value;
    };
    const Row rows[] = {
        {"German thousand", Comma, u"1.000", TNumberRefusal::Grouping, 0},
        {"German twelve thousand five hundred", Comma, u"12.500", TNumberRefusal::Grouping, 0},
        {"three digits that are no round thousand", Comma, u"1.234", TNumberRefusal::Grouping, 0},
        {"a negative load", SignedComma, u"-1.000", TNumberRefusal::Grouping, 0},
        {"the field's own separator", Comma, u"1,000", TNumberRefusal::None, 1},
        {"own separator, twelve and a half", Comma, u"12,500", TNumberRefusal::None, 12.5},
        {"the other separator, one decimal", Comma, u"12.5", TNumberRefusal::None, 12.5},
        {"the other separator, two decimals", Comma, u"1.00", TNumberRefusal::None, 1},
        {"the other separator, four decimals", Comma, u"1.0000", TNumberRefusal::None, 1},
        {"a lone 0 in front", Comma, u"0.500", TNumberRefusal::None, 0.5},
        {"nothing in front", Comma, u".500", TNumberRefusal::None, 0.5},
        {"still typing", Comma, u"1.", TNumberRefusal::None, 1},
        {"English thousand", Point, u"1,000", TNumberRefusal::Grouping, 0},
        {"English twelve thousand five hundred", Point, u"12,500", TNumberRefusal::Grouping, 0},
        {"English own separator", Point, u"1.000", TNumberRefusal::None, 1},
        {"English comma, one decimal", Point, u"12,5", TNumberRefusal::None, 12.5},
        {"English point", Point, u"12.5", TNumberRefusal::None, 12.5},
        {"whole millimetres take neither", WholeComma, u"1.000", TNumberRefusal::Separator, 0},
        {"whole millimetres, own separator", WholeComma, u"1,000", TNumberRefusal::Separator, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const TNumberInput in = ParseNumberInput(r.field, r.text);
        EXPECT_EQ(in.Refusal, r.refusal);
        EXPECT_DOUBLE_EQ(in.Value, r.value);
    }
}

// A refused grouped number names the numbers the whole text may mean, each as the field takes
// it: without its group separators, and with the field's own separator where a single group
// makes it a decimal too. Longer numbers as the locales write them (the point shown under C,
// en_US, de_CH, ar_EG and fa_IR, the comma under de_DE) have the grouped reading alone; a text
// that is no grouped number has none (the field then shows its general example).
TEST(NumberInput, AGroupedNumberNamesTheReadingsOfTheWholeText) {
    constexpr TNumberField Point{true, false, 1000, u'.'};
    constexpr TNumberField PointSigned{true, true, 1000, u'.'};
    constexpr TNumberField Comma{true, false, 1000, u','};
    struct Row {
        TNumberField field;
        std::u16string text, unit;
        std::u16string grouped, decimal;
    };
    const Row rows[] = {
        {{true, false, 1000, u','}, u"1.000", u"kN", u"1000 kN", u"1,000 kN"},
        {{true, true, 1000000, u'.'}, u"-12,500", u"kNm", u"-12500 kNm", u"-12.500 kNm"},
        {{true, false, 1, u','}, u"12.500", u"", u"12500", u"12,500"},
        {Point, u"1,000,000", u"kN", u"1000000 kN", u""},
        {Point, u"1,000.5", u"kN", u"1000.5 kN", u""},
        {Point, u"12,345,678.125", u"kN", u"12345678.125 kN", u""},
        {PointSigned, u"-1,000,000.25", u"kNm", u"-1000000.25 kNm", u""},
        {Point, u"1,000.", u"kN", u"1000 kN", u""},
        {Comma, u"1.000.000", u"kN", u"1000000 kN", u""},
        {Comma, u"1.000,5", u"kN", u"1000,5 kN", u""},
        // No grouped number: groups of other lengths, the field's own separator between groups,
        // a separator behind decimals, a group behind a lone 0, no number in front.
        {Point, u"1,000,00", u"kN", u"", u""},
        {Point, u"1,0000", u"kN", u"", u""},
        {Point, u"1.000.000", u"kN", u"", u""},
        {Point, u"1.000,5", u"kN", u"", u""},
        {Point, u"1,000.5,000", u"kN", u"", u""},
        {Point, u"0,000,000", u"kN", u"", u""},
        {Point, u",000", u"kN", u"", u""},
        {Comma, u"1.000.000,5.5", u"kN", u"", u""},
        {Point, u"-1,000", u"kN", u"", u""}, // no sign taken
        {{false, false, 1, u'.'}, u"1,000,000", u"mm", u"", u""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.text.begin(), r.text.end()));
        const TNumberReadings readings = NumberGroupingReadings(r.field, r.text, r.unit);
        EXPECT_EQ(readings.Grouped, r.grouped);
        EXPECT_EQ(readings.Decimal, r.decimal);
        // Refused as grouped exactly where it has a reading.
        EXPECT_EQ(ParseNumberInput(r.field, r.text).Refusal == TNumberRefusal::Grouping, !r.grouped.empty());
    }
    // More than three digits in front of the first group make no grouped number: the text is
    // refused for the separator the field does not show, without a reading.
    const Row ungrouped[] = {
        {Point, u"1234,567", u"kN", u"", u""},   {Point, u"12345,678,901", u"kN", u"", u""},
        {Point, u"1234,567.5", u"kN", u"", u""}, {PointSigned, u"-1234,567", u"kNm", u"", u""},
        {Comma, u"1234.567", u"kN", u"", u""},
    };
    for (const Row& r : ungrouped) {
        SCOPED_TRACE(std::string(r.text.begin(), r.text.end()));
        EXPECT_EQ(ParseNumberInput(r.field, r.text).Refusal, TNumberRefusal::Grouping);
        const TNumberReadings readings = NumberGroupingReadings(r.field, r.text, r.unit);
        EXPECT_EQ(readings.Grouped, u"");
        EXPECT_EQ(readings.Decimal, u"");
    }
}

// The separator the program writes under each system locale (as the window toolkit names the
// locale's separator) is one a field reads back: the number written is the number read.
TEST(NumberInput, EveryLocaleGetsASeparatorTheFieldsReadBack) {
    struct Row {
        const char* locale;
        std::u16string localeSeparator;
        char16_t shown;
    };
    const Row rows[] = {
        {"C", u".", u'.'},         {"en_US", u".", u'.'},      {"de_CH", u".", u'.'},
        {"de_DE", u",", u','},     {"fr_FR", u",", u','},      {"pl_PL", u",", u','},
        {"fi_FI", u",", u','},     {"ar_EG", u"\u066B", u'.'}, {"fa_IR", u"\u066B", u'.'},
        {"none named", u"", u'.'},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.locale);
        const char16_t separator = ShownDecimalSeparator(r.localeSeparator);
        EXPECT_EQ(separator, r.shown);
        const TNumberField load{true, true, 1000, separator};
        // 1500.5 kN as a hint writes it, and 1 kN as a field with three places shows it.
        for (const double value : {1500.5, 1.0}) {
            const std::u16string written =
                value == 1 ? u"1" + std::u16string(1, separator) + u"000" : NumberHintText(value, separator);
            EXPECT_EQ(written.find(u'\0'), std::u16string::npos);
            const TNumberInput read = ParseNumberInput(load, written);
            EXPECT_TRUE(read.Accepted());
            EXPECT_DOUBLE_EQ(read.Value, value);
        }
    }
}

// A value the field's decimal places turn into another number is named as a cut one is: the
// typed and the kept value, the unit and, as the reason, the step the field keeps.
TEST(NumberInput, ResolutionNoteNamesTheStep) {
    struct Row {
        std::u16string typed, kept;
        double step;
        char16_t separator;
        std::u16string unit, word;
        std::u16string note;
    };
    const Row rows[] = {
        {u"0,0004", u"0,000", 0.001, u',', u"kN", u"precision",
         u"0,0004 \u2192 0,000 kN  (precision 0,001 kN)"},
        {u"1.23456", u"1.235", 0.001, u'.', u"kNm", u"", u"1.23456 \u2192 1.235 kNm  (0.001 kNm)"},
        {u"-0,04", u"0", 0.1, u',', u"", u"Genauigkeit", u"-0,04 \u2192 0  (Genauigkeit 0,1)"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(NumberResolutionNote(r.typed, r.kept, r.step, r.separator, r.unit, r.word), r.note);
}

// Numbers in a hint are written in their shortest form with the field's separator.
TEST(NumberInput, HintNumbers) {
    struct Row {
        double value;
        char16_t separator;
        std::u16string text;
    };
    const Row rows[] = {
        {4, u',', u"4"},         {2000, u'.', u"2000"},   {-12.5, u',', u"-12,5"},
        {12.5, u'.', u"12.5"},   {-0.0, u',', u"0"},      {2147483647, u',', u"2147483647"},
        {0.001, u',', u"0,001"}, {-1000, u'.', u"-1000"},
    };
    for (const Row& r : rows) EXPECT_EQ(NumberHintText(r.value, r.separator), r.text) << r.value;
}

// A refused field's hint names a number it takes in its own form and its limits with the unit,
// never the list of characters.
TEST(NumberInput, RefusalHintShowsAnExampleAndTheLimits) {
    const TNumberLimits none;
    const TNumberLimits thickness{true, 4, true, 500};
    const TNumberLimits edge{true, 0, true, 2000};
    const TNumberLimits eccentricity{true, -1000, true, 1000};
    const TNumberLimits atLeastZero{true, 0, false, 0};
    const TNumberLimits upTo10{false, 0, true, 10};
    struct Row {
        const char* what;
        TNumberField field;
        TNumberLimits limits;
        char16_t separator;
        std::u16string unit;
        std::u16string hint;
    };
    const Row rows[] = {
        {"plate thickness", Whole, thickness, u',', u"mm", u"4 \u2013 500 mm"},
        {"edge", Whole, edge, u'.', u"mm", u"0 \u2013 2000 mm"},
        {"load in the tree, German", DecimalSigned, none, u',', u"kN", u"-12,5 kN"},
        {"load in the tree, English", DecimalSigned, none, u'.', u"kNm", u"-12.5 kNm"},
        {"load magnitude", Decimal, none, u',', u"kN", u"12,5 kN"},
        {"decimal with limits", DecimalSigned, eccentricity, u',', u"mm",
         u"-12,5 mm  (-1000 \u2013 1000 mm)"},
        {"example outside the limits is left out", Decimal, upTo10, u',', u"mm", u"\u2264 10 mm"},
        {"minimum only", Whole, atLeastZero, u',', u"mm", u"\u2265 0 mm"},
        {"whole without limits or unit", WholeSigned, none, u',', u"", u"-12"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        EXPECT_EQ(NumberFieldExample(r.field, r.limits, r.separator, r.unit), r.hint);
    }
}

// A value cut to a limit is named with the value kept and the limits.
TEST(NumberInput, CutNoteNamesTheLimit) {
    struct Row {
        std::u16string typed, kept;
        TNumberLimits limits;
        std::u16string unit;
        std::u16string note;
    };
    const Row rows[] = {
        {u"0", u"4", {true, 4, true, 500}, u"mm", u"0 \u2192 4 mm  (4 \u2013 500 mm)"},
        {u"99999", u"2000", {true, 0, true, 2000}, u"mm", u"99999 \u2192 2000 mm  (0 \u2013 2000 mm)"},
        {u"-1500,5", u"-1000", {true, -1000, true, 1000}, u"", u"-1500,5 \u2192 -1000  (-1000 \u2013 1000)"},
    };
    for (const Row& r : rows) EXPECT_EQ(NumberCutNote(r.typed, r.kept, r.limits, u',', r.unit), r.note);
}

} // namespace
