// The results view.

#include <gtest/gtest.h>

#include <set>

#include "project/Datenformat.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

// Every named value of the results table: id, getter and setter.
struct TNamedDouble {
    // One row per double value of the results table: its property id, getter and setter.
    int32_t Id;
    double (TErgebnis::*Get)() const;
    bool (TErgebnis::*Set)(double);
};

// QUELVO_TEST_ROW dispatches on the value's kind. Only Double rows expand to an initializer and
// the other kinds expand to nothing, so kNamedDoubles holds exactly the double entries of
// QUELVO_ERGEBNIS_TABLE, in table order.
#define QUELVO_TEST_ROW_Double(Name, PropId) {PropId, &TErgebnis::Get##Name, &TErgebnis::Set##Name},
#define QUELVO_TEST_ROW_Boolean(Name, PropId)
#define QUELVO_TEST_ROW_LongInt(Name, PropId)
#define QUELVO_TEST_ROW_WideString(Name, PropId)
#define QUELVO_TEST_ROW(Kind, Name, PropId, Absent) QUELVO_TEST_ROW_##Kind(Name, PropId)
const TNamedDouble kNamedDoubles[] = {QUELVO_ERGEBNIS_TABLE(QUELVO_TEST_ROW)};

} // namespace

// Reset writes zero doubles over the listed ranges and 1.0 at 803, which GetSplitAcN0 reads. It
// writes zero long integers at 717 and 1102 and an empty string at 1101. The per-combination
// points 705..708 and 711..714, and 905..908 and 1200, stay absent.
TEST(Ergebnis, ResetWritesZerosAndTheSplittingAreaOne) {
    TUniversalList list;
    TErgebnis view(&list);
    ASSERT_TRUE(view.Reset());
    const TUniversalObject* obj = view.Object();
    EXPECT_EQ(obj->Id, 107);
    EXPECT_EQ(obj->Name, "Ergebnis");
    // The reset ranges as the hand-written list of the results' reset values.
    std::set<int32_t> zeros;
    const std::pair<int32_t, int32_t> ranges[] = {{700, 704}, {709, 710},   {715, 716},  {750, 758},
                                                  {800, 802}, {804, 809},   {850, 852},  {900, 904},
                                                  {950, 963}, {1000, 1024}, {1050, 1057}};
    for (auto [first, last] : ranges)
        for (int32_t id = first; id <= last; ++id) zeros.insert(id);
    for (int32_t id : zeros) ExpectProperty(obj, {id, TExpectKind::Double, 0.0});
    ExpectProperty(obj, {803, TExpectKind::Double, 1.0});
    ExpectProperty(obj, {717, TExpectKind::LongInt, 0});
    ExpectProperty(obj, {1102, TExpectKind::LongInt, 0});
    ExpectProperty(obj, {1101, TExpectKind::WideString, 0, u""});
    for (int32_t id : {705, 706, 707, 708, 711, 712, 713, 714, 905, 906, 907, 908, 1200})
        EXPECT_EQ(obj->FindShortProp(id), nullptr) << id << " is not written by Reset";
    EXPECT_EQ(view.GetSplitAcN0(), 1.0);
    EXPECT_EQ(view.GetMaxUtilisation(), 0.0);
    EXPECT_TRUE(view.GetErrorText().empty());
}

// Each setter stores id + 0.25 under its own id and its getter reads that back. A setter or getter
// wired to another id fails here, and so does an id listed twice in the table.
TEST(Ergebnis, EveryNamedValueUsesItsOwnId) {
    TUniversalList list;
    TErgebnis view(&list);
    ASSERT_TRUE(view.Reset());
    std::set<int32_t> seen;
    for (const TNamedDouble& row : kNamedDoubles) {
        SCOPED_TRACE(row.Id);
        EXPECT_TRUE(seen.insert(row.Id).second) << "id used twice";
        const double value = row.Id + 0.25;
        EXPECT_TRUE((view.*row.Set)(value));
        double stored = 0;
        ASSERT_NE(view.Object()->GetDouble(row.Id, stored), nullptr);
        EXPECT_EQ(stored, value);
        EXPECT_EQ((view.*row.Get)(), value);
    }
    // Spot checks of the table against the ids the results carry.
    EXPECT_EQ(TErgebnis::IdEdge2VRkc, 1000);
    EXPECT_EQ(TErgebnis::IdEdge3PsiEcV, 1015);
    EXPECT_EQ(TErgebnis::IdEdge4AcV0, 1019);
    EXPECT_EQ(TErgebnis::IdEdge1PsiAlphaV, 956);
    EXPECT_EQ(TErgebnis::IdLeverArmVRks, 1024);
    EXPECT_EQ(TErgebnis::IdPryoutNRkc0, 907);
    EXPECT_EQ(view.GetEdge3PsiEcV(), 1015.25);
}

// GetPryoutSingleAnchor reads false while 908 is absent. After the short properties are cleared,
// every double getter reads 0 and the error text id reads 0.
TEST(Ergebnis, MissingValuesReadZeroOrFalse) {
    TUniversalList list;
    TErgebnis view(&list);
    ASSERT_TRUE(view.Reset());
    EXPECT_EQ(view.GetRequiredPlateThickness(), 0.0);
    EXPECT_FALSE(view.GetPryoutSingleAnchor()) << "an older file without 908: the group was checked";
    view.Object()->ShortProps()->Clear();
    for (const TNamedDouble& row : kNamedDoubles) EXPECT_EQ((view.*row.Get)(), 0.0) << row.Id;
    EXPECT_EQ(view.GetErrorTextId(), 0);
}

// The error text, its id and the single-anchor pry-out flag are stored at 1101, 1102 and 908 with
// their own kinds.
TEST(Ergebnis, ErrorMarksAndFlags) {
    TUniversalList list;
    TErgebnis view(&list);
    ASSERT_TRUE(view.Reset());
    view.SetErrorText(u"M12");
    view.SetErrorTextId(60001);
    view.SetPryoutSingleAnchor(true);
    ExpectProperty(view.Object(), {1101, TExpectKind::WideString, 0, u"M12"});
    ExpectProperty(view.Object(), {1102, TExpectKind::LongInt, 60001});
    ExpectProperty(view.Object(), {908, TExpectKind::Boolean, 1});
    EXPECT_TRUE(view.GetErrorText() == u"M12");
    EXPECT_EQ(view.GetErrorTextId(), 60001);
    EXPECT_TRUE(view.GetPryoutSingleAnchor());
}

// Combination k of the resultant point is stored at 703 + 2k (x) and 704 + 2k (y), and the
// centroid at 709 + 2k and 710 + 2k. For k = 2 the resultant point is 707 and 708, holding 12 and
// 22.
TEST(Ergebnis, TensionPointsPerCombination) {
    TUniversalList list;
    TErgebnis view(&list);
    ASSERT_TRUE(view.Reset());
    for (uint8_t k = 0; k < 3; ++k) {
        EXPECT_TRUE(view.SetTensionResultantPoint(k, {10.0 + k, 20.0 + k}));
        EXPECT_TRUE(view.SetTensionCentroid(k, {30.0 + k, 40.0 + k}));
    }
    struct Row {
        int32_t id;
        double value;
    };
    const Row rows[] = {{703, 10}, {704, 20}, {705, 11}, {706, 21}, {707, 12}, {708, 22},
                        {709, 30}, {710, 40}, {711, 31}, {712, 41}, {713, 32}, {714, 42}};
    for (const Row& row : rows) ExpectProperty(view.Object(), {row.id, TExpectKind::Double, row.value});
    TPoint2D p;
    ASSERT_TRUE(view.GetTensionResultantPoint(2, p));
    EXPECT_EQ(p, (TPoint2D{12, 22}));
    ASSERT_TRUE(view.GetTensionCentroid(1, p));
    EXPECT_EQ(p, (TPoint2D{31, 41}));
    // k = 3 stores nothing, reads nothing.
    EXPECT_FALSE(view.SetTensionCentroid(3, {1, 1}));
    // The refused centroid for k = 3 would have landed on 715, a result value that Reset set to 0
    // and that must keep it.
    ExpectProperty(view.Object(), {715, TExpectKind::Double, 0.0}); // 709 + 2·3 stays untouched
    EXPECT_FALSE(view.GetTensionResultantPoint(3, p));
    // p held 31, 41 before; the failed read sets it to 0, 0.
    EXPECT_EQ(p, (TPoint2D{0, 0}));
}
