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

TEST(NumberInput, HintNamesWhatTheFieldTakes) {
    struct Row {
        TNumberField field;
        std::u16string takes;
    };
    const Row rows[] = {
        {Whole, u"0 1 2 \u2026 9"},
        {WholeSigned, u"-0 1 2 \u2026 9"},
        {Decimal, u"0 1 2 \u2026 9  12.5 = 12,5"},
        {DecimalSigned, u"-0 1 2 \u2026 9  -12.5 = -12,5"},
    };
    for (const Row& r : rows) EXPECT_EQ(NumberFieldTakes(r.field), r.takes);
}

} // namespace
