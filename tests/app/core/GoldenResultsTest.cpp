// The calculation of every candidate of the sample catalogue for the reference fastenings,
// recomputed with the installed libraries and compared with the golden files under
// tests/fixtures/golden/. A number that moved shows here with its fastening and candidate; a
// deliberate change is taken over by writing the files again (see MakeGoldenResults.cpp) and
// reviewing their diff.
#include "tests/app/core/GoldenResults.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using namespace quelvo::app::golden;

namespace quelvo::app::golden {
// A fastening shows by its name in the test's output.
void PrintTo(const TGoldenFastening& fastening, std::ostream* out) {
    *out << fastening.Name;
}
} // namespace quelvo::app::golden

namespace {

const std::string kShared = QUELVO_SHARED_DIR;
const std::string kGolden = std::string(QUELVO_FIXTURES) + "/golden/";
constexpr size_t kShownDifferences = 20;

std::string ReadFile(const std::string& path, bool& found) {
    std::ifstream in(path, std::ios::binary);
    found = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

class GoldenResultsTest : public ::testing::TestWithParam<TGoldenFastening> {};

TEST_P(GoldenResultsTest, EveryCandidateCalculatesAsTheGoldenFileSays) {
    const TGoldenFastening& fastening = GetParam();
    const std::string path = kGolden + fastening.Name + ".txt";
    bool found = false;
    const std::string expected = ReadFile(path, found);
    ASSERT_TRUE(found) << path << " is missing; write it with\n  " << RegenerateCommand;

    const TGoldenRun run = CalculateGoldenText(fastening, kShared);
    ASSERT_TRUE(run.Error.empty()) << run.Error;

    const std::vector<TGoldenDifference> differences = CompareGoldenTexts(expected, run.Text);
    std::ostringstream report;
    for (size_t i = 0; i < differences.size() && i < kShownDifferences; ++i) {
        const TGoldenDifference& d = differences[i];
        report << path << ":" << d.Line << "\n  under " << d.Fastening << "\n  " << d.Candidate
               << "\n  expected: " << d.Expected << "\n  got:      " << d.Actual << "\n";
    }
    if (differences.size() > kShownDifferences)
        report << "... and " << differences.size() - kShownDifferences << " more lines\n";
    EXPECT_TRUE(differences.empty()) << differences.size() << " lines differ from the golden file:\n"
                                     << report.str()
                                     << "If the change is intended, write the files again with\n  "
                                     << RegenerateCommand << "\nand review their diff.";
}

// A reference fastening keeps every anchor on its plate, with room around it.
TEST_P(GoldenResultsTest, TheFasteningHasItsAnchorsInsideThePlate) {
    EXPECT_TRUE(AnchorsOutsidePlate(GetParam(), 10.0).empty());
}

INSTANTIATE_TEST_SUITE_P(Fastenings, GoldenResultsTest, ::testing::ValuesIn(GoldenFastenings()),
                         [](const ::testing::TestParamInfo<TGoldenFastening>& info) {
                             return std::string(info.param.Name);
                         });

// The comparison itself: numbers within the tolerance agree, any other change of a word, a
// missing or an extra line is a difference, reported with its fastening and candidate.
struct TCompareRow {
    const char* Description;
    std::string Actual;
    int Differences;
    int Line;              // of the first difference (0: none)
    const char* Candidate; // its candidate line
};

const std::string kExpected = "fastening f\n"
                              "  plate code 6\n"
                              "\n"
                              "candidate A | M8 | id 7\n"
                              "  overview 45.67 | acceptable | T50032\n"
                              "  ConeUtilisation 45.6712345\n"
                              "    k0 N 1234.56789 V 0 Vy 0 Vz 0\n";

// The expected text with the first occurrence of from replaced by to.
std::string Changed(const std::string& from, const std::string& to) {
    std::string text = kExpected;
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

TEST(GoldenCompare, NumbersWithinTheToleranceAgreeAndEverythingElseIsReported) {
    const TCompareRow rows[] = {
        {"identical", kExpected, 0, 0, ""},
        {"last printed digit", Changed("45.6712345", "45.6712346"), 0, 0, ""},
        {"zero residue", Changed("V 0 Vy 0", "V 1e-9 Vy -0"), 0, 0, ""},
        {"moved utilisation", Changed("45.6712345", "45.68"), 1, 6, "candidate A | M8 | id 7"},
        {"moved force", Changed("1234.56789", "1234.6"), 1, 7, "candidate A | M8 | id 7"},
        {"verdict", Changed("| acceptable | T50032", "| not acceptable | T50033"), 1, 5,
         "candidate A | M8 | id 7"},
        {"line missing", Changed("    k0 N 1234.56789 V 0 Vy 0 Vz 0\n", ""), 1, 7, "candidate A | M8 | id 7"},
        {"line added", kExpected + "    k1 N 1 V 0 Vy 0 Vz 0\n", 1, 8, "candidate A | M8 | id 7"},
    };
    for (const TCompareRow& row : rows) {
        SCOPED_TRACE(row.Description);
        const std::vector<TGoldenDifference> d = CompareGoldenTexts(kExpected, row.Actual);
        ASSERT_EQ(static_cast<int>(d.size()), row.Differences);
        if (d.empty()) continue;
        EXPECT_EQ(d[0].Line, row.Line);
        EXPECT_EQ(d[0].Fastening, "fastening f");
        EXPECT_EQ(d[0].Candidate, row.Candidate);
    }
}

} // namespace
