// The causes the program tells with its messages (project/Cause.h) in every language library: each
// text is there, translated, and takes the same values; the English library's text is the
// wording the program falls back to without a library.

#include "dataobjects/UniObject.h"
#include "project/AnchorRecordDomains.h"
#include "project/Cause.h"
#include "tests/languages/LanguageLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace quelvo::test {
namespace {

size_t Placeholders(const std::u16string& text) {
    size_t count = 0;
    for (size_t at = text.find(u"%s"); at != std::u16string::npos; at = text.find(u"%s", at + 2)) ++count;
    return count;
}

class CauseTextsTest : public ::testing::TestWithParam<std::string> {};

INSTANTIATE_TEST_SUITE_P(AllLanguages, CauseTextsTest, ::testing::ValuesIn(AllLanguages()),
                         [](const auto& info) { return info.param; });

TEST_P(CauseTextsTest, EveryCauseIsTranslatedWithItsValues) {
    const LanguageLibrary library(GetParam());
    ASSERT_TRUE(library.loaded()) << library.error();
    ASSERT_EQ(CauseTextIds().size(), 44u);
    for (int32_t id : CauseTextIds()) {
        SCOPED_TRACE(id);
        const std::u16string english = CauseEnglish(id);
        const std::u16string text = library.Text(id).value_or(u"");
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(Placeholders(text), Placeholders(english)) << Utf8(text);
        if (GetParam() == "eng")
            EXPECT_EQ(text, english);
        else
            EXPECT_NE(text, english) << Utf8(text);
        // Said through the library, each value shows up in the sentence.
        const TCauseTexts texts = [&](int32_t t) { return library.Text(t).value_or(u""); };
        std::vector<std::string> values;
        for (size_t v = 0; v < Placeholders(english); ++v)
            values.push_back("<value " + std::to_string(v) + ">");
        const std::u16string said = SayCause(texts, id, values);
        for (const std::string& value : values)
            EXPECT_NE(said.find(std::u16string(value.begin(), value.end())), std::u16string::npos)
                << Utf8(said);
    }
}

// A value a step beside its relation bound is told from the bound in every language:
// 138.00000000000003 is no "138" for c_cr,N <= 3 h_ef with h_ef = 46.
TEST_P(CauseTextsTest, ARelationFaultTellsTheValueFromItsBound) {
    const LanguageLibrary library(GetParam());
    ASSERT_TRUE(library.loaded()) << library.error();
    const TCauseTexts texts = [&](int32_t t) { return library.Text(t).value_or(u""); };
    TUniversalList list;
    TUniversalObject* rec = list.Add(1, 0, 0, "record 1");
    rec->SetDouble(46, 8);                             // h_ef
    rec->SetDouble(std::nextafter(138.0, 1000.0), 39); // c_cr,N a step above 3 h_ef
    const std::string fault = SayCauseUtf8(texts, CauseText::ValueOutsideRelation,
                                           {SayCauseUtf8(texts, CauseText::ValueName, {"c_cr,N", "39"}),
                                            "138.00000000000003", "0.25 h_ef <= c_cr,N <= 3 h_ef",
                                            SayCauseUtf8(texts, CauseText::ValueName, {"h_ef", "8"}), "46"});
    const std::vector<std::string> faults = AnchorRecordDomainFaults(rec, texts);
    EXPECT_NE(std::find(faults.begin(), faults.end(), fault), faults.end()) << fault;
}

} // namespace
} // namespace quelvo::test
