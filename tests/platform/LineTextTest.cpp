#include "platform/win/LineText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

// Every text comes back as it was, and its line holds no line break.
TEST(LineText, EveryTextComesBackFromALineOfItsOwn) {
    const std::string texts[] = {"",
                                 "/home/ana/plate 1.rzq",
                                 "C:\\Projekte\\Platte.rzq",
                                 "two\nlines",
                                 "ends in a backslash\\",
                                 "\\n is no line break",
                                 "carriage\r\nreturn",
                                 std::string("nul\0inside", 10)};
    for (const std::string& text : texts) {
        const std::string line = Win::EscapedLine(text);
        EXPECT_EQ(line.find_first_of("\n\r"), std::string::npos) << line;
        EXPECT_EQ(Win::UnescapedLine(line), std::optional<std::string>(text)) << line;
    }
}

// A line EscapedLine cannot have written is refused, not guessed at.
TEST(LineText, ALineNoEscapeWroteIsRefused) {
    for (const char* line : {"trailing\\", "\\t", "a\\xb", "\\"})
        EXPECT_EQ(Win::UnescapedLine(line), std::nullopt) << line;
}

} // namespace
