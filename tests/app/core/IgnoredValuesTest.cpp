// The note about values an opened file holds as another kind: the label of each value's input,
// else its property id, under the heading "Invalid property value".
#include "app/core/IgnoredValues.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string Texts(int32_t id) {
    const std::string s = "T" + std::to_string(id);
    return std::u16string(s.begin(), s.end());
}

} // namespace

TEST(IgnoredValues, OneLinePerInputOrPropertyUnderTheHeading) {
    struct Row {
        const char* what;
        std::vector<int32_t> ids;
        std::u16string message;
    };
    const Row rows[] = {
        {"none", {}, u""},
        {"the concrete class and the pull-out factor no input shows", {206, 207}, u"T220009:\nT30035\n207"},
        {"a spacing with its suffix", {111}, u"T220009:\nT20012 sy2"},
        {"both partial factors share one input", {20, 21}, u"T220009:\nT20015"},
        {"a result", {1053}, u"T220009:\n1053"},
        {"the left edge and the plate thickness", {114, 113}, u"T220009:\nT190001\nT50019"},
    };
    for (const Row& row : rows) EXPECT_EQ(IgnoredValuesMessage(row.ids, Texts), row.message) << row.what;
}

TEST(IgnoredValues, EveryPropertyWithAnInputNamesANodeOfTheTrees) {
    for (int32_t id : {100, 101, 102, 103, 104, 105, 106, 111, 112, 113, 114, 115, 116, 117, 118, 120,
                       175, 181, 1,   12,  20,  21,  22,  27,  28,  204, 205, 206, 208, 209, 212, 306}) {
        const int32_t node = InputNodeOfProperty(id);
        EXPECT_NE(FindInputNodeDef(node), nullptr) << id;
    }
    for (int32_t id : {0, 203, 207, 213, 1053, 3004}) EXPECT_EQ(InputNodeOfProperty(id), 0) << id;
}
