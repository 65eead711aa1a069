// The build tool that turns a text file into a library's table: what it accepts and what stops
// the build.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Each test gets its own temporary folder, which holds the input, the generated table and the
// captured standard error.
class TextTableGenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/quelvo_textgen_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the tool on the given file content; answers its exit code, output in output_.
    int Run(const std::string& content) {
        // The input's name matters: the error test looks for it in the message.
        const fs::path input = dir_ / "texts.txt";
        const fs::path output = dir_ / "Language_xxx.cpp";
        std::ofstream(input, std::ios::binary) << content;
        // Each path is quoted for the shell, and the tool's standard error goes to errors.txt.
        const std::string command = std::string("'") + QUELVO_TEXTGEN + "' '" + input.string() + "' '" +
                                    output.string() + "' 2>'" + (dir_ / "errors.txt").string() + "'";
        const int status = std::system(command.c_str());
        std::ifstream generated(output, std::ios::binary);
        std::stringstream text;
        text << generated.rdbuf();
        // When the tool wrote no table the stream fails to open and output_ stays empty.
        output_ = generated ? text.str() : "";
        // This tells a missing table apart from an empty one.
        outputExists_ = fs::exists(output);
        std::ifstream errors(dir_ / "errors.txt");
        std::stringstream errorText;
        errorText << errors.rdbuf();
        errors_ = errorText.str();
        // A tool killed by a signal answers -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path dir_;
    std::string output_, errors_;
    bool outputExists_ = false;
};

TEST_F(TextTableGenTest, WritesSortedRowsWithEscapesResolved) {
    // byte-order mark, comment, empty line, unsorted ids, a line ended by CR LF
    ASSERT_EQ(Run("\xEF\xBB\xBF# comment\n\n30002\tB\\r\\nC\n20001\t A\\\\ \"q\" \n20002\tgrößer ≥ 𝄞\r\n"), 0)
        << errors_;
    const size_t first = output_.find("{20001, u\" A\\\\ \\\"q\\\" \", 8}");
    const size_t second = output_.find("{20002, u\"gr\\u00F6\\u00DFer \\u2265 \\U0001D11E\", 11}");
    const size_t third = output_.find("{30002, u\"B\\r\\nC\", 4}");
    EXPECT_NE(first, std::string::npos) << output_;
    EXPECT_NE(second, std::string::npos) << output_;
    EXPECT_NE(third, std::string::npos) << output_;
    // Rows follow numeric order of id, not the order in the input.
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(output_.find("kTextCount = 3;"), std::string::npos);
}

TEST_F(TextTableGenTest, FaultyFilesStopTheBuild) {
    struct Case {
        const char* name;
        std::string content;
        const char* message;
    };
    const Case kCases[] = {
        {"duplicate id", "20001\tA\n20002\tB\n20001\tC\n",
         "duplicate text identifier 20001 (first on line 1)"},
        {"letters in id", "2000x\tA\n", "malformed text identifier"},
        {"negative id", "-20001\tA\n", "malformed text identifier"},
        {"leading zero", "020001\tA\n", "malformed text identifier"},
        {"id too large", "2147483648\tA\n", "out of range"},
        {"blank before id", " 20001\tA\n", "malformed text identifier"},
        {"no tab", "20001 A\n", "no TAB"},
        {"no id", "\tA\n", "missing text identifier"},
        {"empty text", "20001\t\n", "empty text"},
        {"unknown escape", "20001\tA\\tB\n", "unknown escape"},
        {"lone backslash", "20001\tA\\\n", "backslash at the end"},
        {"bad UTF-8", "20001\tA\xC3(\n", "invalid UTF-8"},
        {"overlong UTF-8", "20001\t\xC0\xAF\n", "invalid UTF-8"},
        {"truncated UTF-8", "20001\tA\xE2\x89", "invalid UTF-8"},
        {"raw control character",
         "20001\tA\x01"
         "B\n",
         "control character"},
        {"no texts", "# only a comment\n", "no texts"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        // a table from an earlier good run must not survive a failed run
        ASSERT_EQ(Run("20001\tok\n"), 0) << errors_;
        EXPECT_EQ(Run(c.content), 1);
        EXPECT_NE(errors_.find(c.message), std::string::npos) << errors_;
        EXPECT_FALSE(outputExists_);
    }
}

TEST_F(TextTableGenTest, ErrorNamesTheLine) {
    EXPECT_EQ(Run("# texts\n20001\tA\n\n20002\tB\\q\n"), 1);
    EXPECT_NE(errors_.find("texts.txt:4: error: unknown escape"), std::string::npos) << errors_;
}

} // namespace
