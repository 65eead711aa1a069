// The relations between values of an anchor record, read as the values are written: a value
// written at a bound is within it, whatever its binary product rounds to; a value a step beside
// the bound is not, and its fault tells it from the bound.
#include "project/AnchorRecordDomains.h"

#include "dataobjects/UniObject.h"
#include "platform/win/WideText.h"
#include "project/AnchorRecordIds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>

namespace {

const double kUp = std::numeric_limits<double>::infinity();

double Above(double x) {
    return std::nextafter(x, kUp);
}
double Below(double x) {
    return std::nextafter(x, -kUp);
}

// c_cr,N against h_ef with both bounds at factor x h_ef: only a value at the bound lies within.
TRecordRelation AtFactor(double factor) {
    return {RecordId::ConeEdgeDistance, RecordId::EmbedmentDepth, factor, factor};
}

// The texts of a language file of the source tree (lines "<id><TAB><text>").
TCauseTexts LanguageFileTexts(const std::string& language) {
    auto texts = std::make_shared<std::map<int32_t, std::u16string>>();
    std::ifstream file(std::string(QUELVO_FIXTURES) + "/../../languages/texts/" + language + ".txt");
    EXPECT_TRUE(file.is_open()) << language;
    for (std::string line; std::getline(file, line);) {
        const size_t tab = line.find('\t');
        if (line.empty() || line[0] == '#' || tab == std::string::npos) continue;
        (*texts)[std::stoi(line.substr(0, tab))] = Win::Utf8ToUtf16(line.substr(tab + 1));
    }
    return [texts](int32_t id) {
        const auto found = texts->find(id);
        return found == texts->end() ? std::u16string() : found->second;
    };
}

// The double a decimal text reads as.
double Read(const std::string& text) {
    return std::strtod(text.c_str(), nullptr);
}

} // namespace

TEST(AnchorRecordRelation, ValuesAreComparedAsTheyAreWritten) {
    const TRecordRelation cone{RecordId::ConeEdgeDistance, RecordId::EmbedmentDepth, 0.25, 3};
    const TRecordRelation spacing{RecordId::ConeSpacing, RecordId::ConeEdgeDistance, 1, 4};
    // Bounds of a negative other value: 3 x other <= value <= 0.25 x other.
    const TRecordRelation negative{RecordId::ConeEdgeDistance, RecordId::EmbedmentDepth, 3, 0.25};
    const struct {
        const char* what;
        TRecordRelation relation;
        double value, other;
        bool inside;
    } rows[] = {
        // 3 x 20.2 is 60.599999999999994 in binary, below the double of 60.6.
        {"60.6 at 3 h_ef for h_ef 20.2", cone, 60.6, 20.2, true},
        {"a step above 60.6", cone, Above(60.6), 20.2, false},
        {"5.05 at 0.25 h_ef for h_ef 20.2", cone, 5.05, 20.2, true},
        {"a step below 5.05", cone, Below(5.05), 20.2, false},
        // 3 x 46 is exact: a step beside it is beyond the bound, not its rounding.
        {"138 at 3 h_ef for h_ef 46", cone, 138, 46, true},
        {"a step above 138", cone, Above(138), 46, false},
        {"138 for h_ef a step below 46", cone, 138, Below(46), false},
        {"138 for h_ef a step above 46", cone, 138, Above(46), true},
        {"11.5 at 0.25 h_ef for h_ef 46", cone, 11.5, 46, true},
        {"a step below 11.5", cone, Below(11.5), 46, false},
        {"well within", cone, 105, 70, true},
        {"far beyond", cone, 10000, 20, false},
        {"far below", cone, 1, 70, false},
        {"s_cr,N at c_cr,N", spacing, 60.6, 60.6, true},
        {"s_cr,N at 4 c_cr,N of 20.3", spacing, 81.2, 20.3, true},
        {"a step above 81.2", spacing, Above(81.2), 20.3, false},
        // Numbers of other sizes and signs are compared alike.
        {"0 at 0.25 x 0", cone, 0, 0, true},
        {"1e-300 at 3 x 3.333333333333333e-301", cone, 1e-300, 3.333333333333333e-301, false},
        {"9.999999999999999e-301 at 3 x 3.333333333333333e-301", cone, 9.999999999999999e-301,
         3.333333333333333e-301, true},
        {"-60.6 at 3 x -20.2", negative, -60.6, -20.2, true},
        {"a step above -60.6", negative, Above(-60.6), -20.2, true},
        {"a step below -60.6", negative, Below(-60.6), -20.2, false},
        {"-5.05 at 0.25 x -20.2", negative, -5.05, -20.2, true},
        {"a step above -5.05", negative, Above(-5.05), -20.2, false},
        {"1e300 below 3 x 3.3333333333333334e299", cone, 1e300, 3.3333333333333334e299, true},
        {"not a number", cone, std::nan(""), 20, false},
        {"infinite", cone, kUp, 20, false},
        {"infinite other", cone, 60, kUp, false},
    };
    for (const auto& row : rows)
        EXPECT_EQ(InRecordRelation(row.relation, row.value, row.other), row.inside) << row.what;
}

// Every one-decimal h_ef from 20.0 to 99.9 with each factor of the relations: the value written
// at the bound lies within it, the doubles a step beside it do not (227 of these pairs fall
// outside where the binary products are compared).
TEST(AnchorRecordRelation, EveryOneDecimalAnchorageDepthAtEachFactorIsWithinItsBound) {
    // The factor as a whole number over 100; whether it bounds from above (3 h_ef, 5 h_ef, 4 c_cr)
    // or from below (0.25 h_ef, 0.5 h_ef).
    const struct {
        double factor;
        long hundredths;
        bool upper;
    } factors[] = {{3, 300, true}, {0.25, 25, false}, {5, 500, true}, {0.5, 50, false}, {4, 400, true}};
    int binaryOutside = 0;
    for (long tenths = 200; tenths <= 999; ++tenths) {
        const double other = Read(std::to_string(tenths) + "e-1");
        for (const auto& f : factors) {
            // The bound written out: tenths x hundredths / 1000.
            const double value = Read(std::to_string(tenths * f.hundredths) + "e-3");
            const TRecordRelation at = AtFactor(f.factor);
            SCOPED_TRACE(std::to_string(tenths) + "e-1 x " + std::to_string(f.factor));
            EXPECT_TRUE(InRecordRelation(at, value, other));
            EXPECT_FALSE(InRecordRelation(at, Above(value), other));
            EXPECT_FALSE(InRecordRelation(at, Below(value), other));
            if (f.upper ? value > f.factor * other : value < f.factor * other) ++binaryOutside;
        }
    }
    EXPECT_EQ(binaryOutside, 227);
}

// A value a step beside its bound is named exactly, with the shortest text that reads back as it
// (which tells it from the bound and is the value as written), the value it is related to too
// where its short text would read as a pair within; a value far beyond keeps its short text.
TEST(AnchorRecordRelation, AFaultTellsTheValueFromItsBound) {
    const struct {
        const char* what;
        double hef, ccrN;
        std::string fault; // empty: within
    } rows[] = {
        {"a step above 3 x 46", 46, Above(138),
         "c_cr,N (id 39) = 138.00000000000003 is outside 0.25 h_ef <= c_cr,N <= 3 h_ef for h_ef (id 8) = 46"},
        {"a step below 0.25 x 100", 100, Below(25),
         "c_cr,N (id 39) = 24.999999999999996 is outside 0.25 h_ef <= c_cr,N <= 3 h_ef for h_ef (id 8) = "
         "100"},
        {"138 for h_ef a step below 46", Below(46), 138,
         "c_cr,N (id 39) = 138 is outside 0.25 h_ef <= c_cr,N <= 3 h_ef for h_ef (id 8) = "
         "45.99999999999999"},
        {"a step above 3 x 20.2", 20.2, Above(60.6),
         "c_cr,N (id 39) = 60.60000000000001 is outside 0.25 h_ef <= c_cr,N <= 3 h_ef for h_ef (id 8) = "
         "20.2"},
        // As written: 60.6, not 60.600000000000001.
        {"60.6 for h_ef a step below 20.2", Below(20.2), 60.6,
         "c_cr,N (id 39) = 60.6 is outside 0.25 h_ef <= c_cr,N <= 3 h_ef for h_ef (id 8) = "
         "20.199999999999996"},
        {"far beyond", 20, 10000,
         "c_cr,N (id 39) = 10000 is outside 0.25 h_ef <= c_cr,N <= 3 h_ef for h_ef (id 8) = 20"},
        {"60.6 at 3 x 20.2", 20.2, 60.6, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TUniversalList list;
        TUniversalObject* rec = list.Add(1, 0, 0, "record 1");
        rec->SetDouble(row.hef, RecordId::EmbedmentDepth);
        rec->SetDouble(row.ccrN, RecordId::ConeEdgeDistance);
        std::string found;
        for (const std::string& fault : AnchorRecordDomainFaults(rec))
            if (fault.find(" for ") != std::string::npos) found += fault;
        EXPECT_EQ(found, row.fault);
    }
}

// A value that two faults name is written the same way in both: exactly wherever one of them
// needs it so, as the refusal joins them into one sentence.
TEST(AnchorRecordRelation, AValueIsNamedOneWayInEveryFault) {
    const struct {
        const char* what;
        double hef, ccrN, scrN;
        std::string faults;
    } rows[] = {
        {"c_cr,N a step above 3 h_ef, s_cr,N far above 4 c_cr,N", 20.2, Above(60.6), 1000,
         "c_cr,N (id 39) = 60.60000000000001 is outside 0.25 h_ef <= c_cr,N <= 3 h_ef for h_ef (id 8) = 20.2"
         "|s_cr,N (id 38) = 1000 is outside c_cr,N <= s_cr,N <= 4 c_cr,N for c_cr,N (id 39) = "
         "60.60000000000001|"},
        {"c_cr,N far above 3 h_ef, s_cr,N a step below c_cr,N", 20, Above(60.6), 60.6,
         "c_cr,N (id 39) = 60.60000000000001 is outside 0.25 h_ef <= c_cr,N <= 3 h_ef for h_ef (id 8) = 20"
         "|s_cr,N (id 38) = 60.6 is outside c_cr,N <= s_cr,N <= 4 c_cr,N for c_cr,N (id 39) = "
         "60.60000000000001|"},
        {"both far outside: short texts", 20, 100, 1000,
         "c_cr,N (id 39) = 100 is outside 0.25 h_ef <= c_cr,N <= 3 h_ef for h_ef (id 8) = 20"
         "|s_cr,N (id 38) = 1000 is outside c_cr,N <= s_cr,N <= 4 c_cr,N for c_cr,N (id 39) = 100|"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        TUniversalList list;
        TUniversalObject* rec = list.Add(1, 0, 0, "record 1");
        rec->SetDouble(row.hef, RecordId::EmbedmentDepth);
        rec->SetDouble(row.ccrN, RecordId::ConeEdgeDistance);
        rec->SetDouble(row.scrN, RecordId::ConeSpacing);
        std::string found;
        for (const std::string& fault : AnchorRecordDomainFaults(rec))
            if (fault.find(" for ") != std::string::npos) found += fault + "|";
        EXPECT_EQ(found, row.faults);
    }
}

// In every language the refusal joins the faults into one sentence: the value two of them name is
// written there the same way twice.
TEST(AnchorRecordRelation, EveryLanguageNamesAValueOneWay) {
    TUniversalList list;
    TUniversalObject* rec = list.Add(1, 0, 0, "record 1");
    rec->SetDouble(20.2, RecordId::EmbedmentDepth);
    rec->SetDouble(Above(60.6), RecordId::ConeEdgeDistance);
    rec->SetDouble(1000, RecordId::ConeSpacing);
    for (const char* language : {"deu", "eng", "fin", "fra", "pol"}) {
        SCOPED_TRACE(language);
        std::string joined;
        for (const std::string& fault : AnchorRecordDomainFaults(rec, LanguageFileTexts(language)))
            joined += fault + "; ";
        size_t exact = 0, written = 0;
        for (size_t at = joined.find("60.6"); at != std::string::npos; at = joined.find("60.6", at + 1)) {
            ++written;
            if (joined.compare(at, 17, "60.60000000000001") == 0) ++exact;
        }
        EXPECT_EQ(written, 2u) << joined;
        EXPECT_EQ(exact, written) << joined;
    }
}
