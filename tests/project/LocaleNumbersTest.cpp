// The numbers the report, the results overview and the diameter filter show, with the process
// running in a German locale (decimal comma), as the program does on a German system: the texts
// take the user's separator of the store's settings and nothing of the process locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dataobjects/UniErrors.h"
#include "dataobjects/UniObject.h"
#include "project/CalcExchangeTree.h"
#include "project/DatenformatErgebnis.h"
#include "project/Extini_nav.h"
#include "project/ProjectDocument.h"
#include "project/ResultRows.h"
#include "tests/support/CalculatedCase.h"
#include "tests/support/ProcessLocale.h"

using namespace quelvo::app;

namespace {

std::string Narrow(const std::u16string& s) {
    return std::string(s.begin(), s.end());
}

// The store's separator for one test.
struct TSeparator {
    char Saved = UniFormatSettings.DecimalSeparator;
    explicit TSeparator(char c) { UniFormatSettings.DecimalSeparator = c; }
    ~TSeparator() { UniFormatSettings.DecimalSeparator = Saved; }
};

struct TNumberRow {
    const char* What;
    double Value;
    const char* Point; // separator '.'
    const char* Comma; // separator ','
};

// The report's general numbers (diameter, anchorage depth, drill hole, torque, lever arm), the
// overview's drill hole and utilisation with four digits, and fixed decimals.
TEST(NumbersUnderAGermanLocale, WholeAndDecimalNumbersTakeOnlyTheStoreSeparator) {
    const TProcessLocale german(GermanLocale);
    ASSERT_TRUE(german.Active()) << GermanLocale << " is not installed (scripts/deps.sh generates it)";
    const TNumberRow general[] = {
        {"diameter 8", 8, "8", "8"},           {"diameter 16", 16, "16", "16"},
        {"h_ef 80", 80, "80", "80"},           {"h_ef 125", 125, "125", "125"},
        {"drill hole 10", 10, "10", "10"},     {"torque 80 Nm", 80, "80", "80"},
        {"lever arm 18", 18, "18", "18"},      {"h_nom 80.5", 80.5, "80.5", "80,5"},
        {"small", 0.0001, "0.0001", "0,0001"}, {"large", 1e20, "1E20", "1E20"},
    };
    const TNumberRow overview[] = {
        {"hole 8", 8, "8", "8"},
        {"hole 10", 10, "10", "10"},
        {"hole 18", 18, "18", "18"},
        {"utilisation 336", 336, "336", "336"},
        {"utilisation 100.5", 100.5, "100.5", "100,5"},
        {"utilisation 12345.6", 12345.6, "1.235E4", "1,235E4"},
    };
    for (char separator : {'.', ','}) {
        const TSeparator store(separator);
        for (const TNumberRow& r : general) {
            SCOPED_TRACE(std::string(r.What) + " with " + separator);
            EXPECT_EQ(UniFormatGeneral(r.Value), separator == '.' ? r.Point : r.Comma);
        }
        for (const TNumberRow& r : overview) {
            SCOPED_TRACE(std::string(r.What) + " with " + separator);
            const std::string expected = separator == '.' ? r.Point : r.Comma;
            EXPECT_EQ(Narrow(FormatGeneral(r.Value, 4)), expected);
            EXPECT_EQ(ParseNumber(FormatGeneral(r.Value, 4)),
                      ParseNumber(std::u16string(expected.begin(), expected.end())));
        }
        EXPECT_EQ(UniFormatFixed(11.27, 2), separator == '.' ? "11.27" : "11,27");
        EXPECT_EQ(Narrow(FormatFixed(336, 2)), separator == '.' ? "336.00" : "336,00");
        EXPECT_EQ(ParseNumber(separator == '.' ? u"336.5" : u"336,5"), 336.5);
    }
}

TEST(NumbersUnderAGermanLocale, DiameterFilterText) {
    const TProcessLocale german(GermanLocale);
    ASSERT_TRUE(german.Active()) << GermanLocale << " is not installed (scripts/deps.sh generates it)";
    const TSeparator comma(',');
    TParameters doc;
    doc.RemoveDiameterFilter(0);
    for (double d : {20.0, 8.0, 12.0, 10.0}) doc.AddDiameterFilter(d);
    EXPECT_EQ(Narrow(doc.GetDiameterFilterText()), "8, 10, 12, 20");
}

// The overview's rows carry their numbers, and sorting by them puts the utilisations in order
// whatever their texts.
TEST(NumbersUnderAGermanLocale, TheOverviewSortsByTheRowsNumbers) {
    const TProcessLocale german(GermanLocale);
    ASSERT_TRUE(german.Active()) << GermanLocale << " is not installed (scripts/deps.sh generates it)";
    const TSeparator comma(',');
    TParameters doc;
    TExNav nav{std::string(), [](int32_t) { return std::u16string(u"T"); }};
    TUniversalObject* rec = nav.Anchors().Add(4711, 0, 0, "record");
    rec->SetDouble(18, 9); // drill hole
    const double utilisations[] = {40, 336, 99.5, 12345.6, 100.5};
    for (double u : utilisations) {
        const int32_t i = doc.ResultList->Count();
        TUniversalObject* r = AddResultObject(*doc.ResultList, rec, i);
        WriteVerdictResults(*AddResultCase(*doc.ResultList, *r, i, *doc.ProjectList), u);
    }
    const std::vector<TOverviewRow> rows = BuildOverviewRows(doc, nav, nullptr, TRowTextSource{});
    ASSERT_EQ(rows.size(), 5u);
    // The row objects the overview shows, as the tree handler makes them.
    std::vector<std::unique_ptr<TUniversalObject>> objects;
    std::vector<std::u16string> texts;
    for (const TOverviewRow& row : rows) {
        EXPECT_EQ(Narrow(row.Texts[3]), "18");
        texts.push_back(row.Texts[5]);
        objects.push_back(std::make_unique<TUniversalObject>(0, 0, 0, 0, 0, std::string(), nullptr));
        SetOverviewNumbers(*objects.back(), row);
        EXPECT_DOUBLE_EQ(OverviewNumber(*objects.back(), 3), 18.0);
    }
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"40", u"336", u"99,5", u"1,235E4", u"100,5"}));
    std::vector<size_t> order = {0, 1, 2, 3, 4};
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return CompareOverviewNumbers(OverviewNumber(*objects[b], 5), OverviewNumber(*objects[a], 5), true) <
               0;
    });
    EXPECT_EQ(order, (std::vector<size_t>{3, 1, 4, 2, 0})); // descending: 12345.6, 336, 100.5, 99.5, 40
}

} // namespace
