// The anchor-list view and its per-anchor wrappers.

#include <gtest/gtest.h>

#include "project/Datenformat.h"
#include "tests/project/ProjectTestSupport.h"

namespace {

// Each test gets a fresh store list with the anchor view bound to it. SetUp's Reset must succeed
// first, because it creates the list object that every test reads and fills.
struct TAnchorListFixture : ::testing::Test {
    TUniversalList list;
    TDuebelList anchors{&list};
    void SetUp() override { ASSERT_TRUE(anchors.Reset()); }
};

// Restores the index-error switch after a test changed it.
struct TIndexSwitchGuard {
    // The switch is captured when the guard is constructed, so a test must declare the guard
    // before it changes the switch. The destructor puts the old value back, so later tests run in
    // the mode they expect.
    bool saved = UniIndexErrorsAsMessages;
    ~TIndexSwitchGuard() { UniIndexErrorsAsMessages = saved; }
};

} // namespace

// Reset leaves object id 105, key 105, named DuebelList, with its child and short-property lists
// already created and no anchors yet.
TEST_F(TAnchorListFixture, ResetCreatesAnEmptyAnchorList) {
    const TUniversalObject* obj = anchors.Object();
    EXPECT_EQ(obj->Id, 105);
    EXPECT_EQ(obj->Key, 105);
    EXPECT_EQ(obj->Name, "DuebelList");
    ASSERT_NE(obj->ChildList(), nullptr) << "the child list is created with the object";
    EXPECT_NE(obj->ShortPropList(), nullptr);
    EXPECT_EQ(anchors.GetAnchorCount(), 0);
}

// Each added anchor becomes child i with id i + 1, level 0, key 106 and name Duebel<n>. Properties
// 550 and 551 hold x and y, and the thirty ids 552..581 start at zero.
TEST_F(TAnchorListFixture, AddAnchorNumbersTheAnchorsAndZeroesTheirForces) {
    anchors.AddAnchor({-75.0, 75.0});
    anchors.AddAnchor({75.0, 75.0});
    anchors.AddAnchor({0.0, -75.0});
    ASSERT_EQ(anchors.GetAnchorCount(), 3);
    const TUniversalList* children = anchors.Object()->ChildList();
    const TPoint2D expected[] = {{-75.0, 75.0}, {75.0, 75.0}, {0.0, -75.0}};
    for (int32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TUniversalObject* anchor = children->Items(i);
        EXPECT_EQ(anchor->Id, i + 1);
        EXPECT_EQ(anchor->IdLevel, 0);
        EXPECT_EQ(anchor->Key, 106);
        EXPECT_EQ(anchor->Name, "Duebel" + std::to_string(i + 1));
        ExpectProperty(anchor, {550, TExpectKind::Double, expected[i].x});
        ExpectProperty(anchor, {551, TExpectKind::Double, expected[i].y});
        for (int32_t id = 552; id <= 581; ++id) ExpectProperty(anchor, {id, TExpectKind::Double, 0.0});
        TPrivateDuebel* wrapper = anchors.GetAnchor(i);
        ASSERT_NE(wrapper, nullptr);
        EXPECT_EQ(wrapper->Object(), anchor);
        EXPECT_EQ(wrapper->GetNumber(), i + 1);
        // The point is pre-filled with 9, 9, so the comparison proves that GetPosition overwrote
        // both coordinates.
        TPoint2D position{9, 9};
        wrapper->GetPosition(position);
        EXPECT_EQ(position, expected[i]);
    }
}

// Each force family stores combination k at its base id + 10·k. For tension, base 552, k = 2 lands
// at 572. The reserved rows have no getter, so for them only the stored property is checked.
TEST_F(TAnchorListFixture, PerCombinationValuesSitAtBasePlusTenK) {
    anchors.AddAnchor({0, 0});
    TPrivateDuebel* a = anchors.GetAnchor(0);
    struct Row {
        const char* name;
        int32_t baseId;
        bool (TPrivateDuebel::*set)(uint8_t, double);
        double (TPrivateDuebel::*get)(uint8_t) const; // nullptr: no getter
    };
    const Row rows[] = {
        {"tension", 552, &TPrivateDuebel::SetTension, &TPrivateDuebel::GetTension},
        {"shear", 553, &TPrivateDuebel::SetShear, &TPrivateDuebel::GetShear},
        {"moment", 554, &TPrivateDuebel::SetMoment, &TPrivateDuebel::GetMoment},
        {"555", 555, &TPrivateDuebel::SetReserved555, nullptr},
        {"shear y", 556, &TPrivateDuebel::SetShearY, &TPrivateDuebel::GetShearY},
        {"shear z", 557, &TPrivateDuebel::SetShearZ, &TPrivateDuebel::GetShearZ},
        {"torsion y", 558, &TPrivateDuebel::SetTorsionShearY, &TPrivateDuebel::GetTorsionShearY},
        {"torsion z", 559, &TPrivateDuebel::SetTorsionShearZ, &TPrivateDuebel::GetTorsionShearZ},
        {"560", 560, &TPrivateDuebel::SetReserved560, nullptr},
        {"561", 561, &TPrivateDuebel::SetReserved561, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (uint8_t k = 0; k < 3; ++k) {
            // The value encodes the base id and k, e.g. 552·100 + 2 + 0.5 = 55202.5, so a write to
            // a neighbouring id or combination reads back as a different number.
            const double value = row.baseId * 100.0 + k + 0.5;
            EXPECT_TRUE((a->*row.set)(k, value));
            double stored = 0;
            ASSERT_NE(a->Object()->GetDouble(row.baseId + 10 * k, stored), nullptr);
            EXPECT_EQ(stored, value);
            if (row.get) {
                EXPECT_EQ((a->*row.get)(k), value);
            }
        }
        // k = 3 stores nothing and reads 0.
        EXPECT_FALSE((a->*row.set)(3, 1.0));
        // base + 30 is where k = 3 would land; no property may be created there.
        EXPECT_EQ(a->Object()->FindShortProp(row.baseId + 30), nullptr);
        if (row.get) {
            EXPECT_EQ((a->*row.get)(3), 0.0);
        }
    }
    // ClearForces writes zero back to all thirty force ids, including those this test never set.
    a->ClearForces();
    for (int32_t id = 552; id <= 581; ++id) ExpectProperty(a->Object(), {id, TExpectKind::Double, 0.0});
}

TEST_F(TAnchorListFixture, MissingForcesReadZero) {
    anchors.AddAnchor({0, 0});
    TPrivateDuebel* a = anchors.GetAnchor(0);
    // Clearing the short properties removes the position and the forces. The getters then fall
    // back to 0 instead of failing, and the position reads as the origin.
    a->Object()->ShortProps()->Clear();
    EXPECT_EQ(a->GetTension(0), 0.0);
    EXPECT_EQ(a->GetTorsionShearZ(2), 0.0);
    TPoint2D p{5, 5};
    a->GetPosition(p);
    EXPECT_EQ(p, (TPoint2D{0, 0}));
}

// MaxAbs3 returns the signed value of largest magnitude, and on a tie the earlier argument wins.
// For 5, -7, 7 the result is -7; for 4, -4, 4 it is 4.
TEST(DuebelMaxAbs3, LargestMagnitudeEarlierWins) {
    struct Row {
        double a, b, c, expected;
    };
    const Row rows[] = {
        {5, -7, 7, -7}, {0, 0, 0, 0}, {1, 2, 3, 3}, {-3, 2, 1, -3}, {4, -4, 4, 4}, {0, 0, -0.5, -0.5},
    };
    for (const Row& r : rows)
        EXPECT_EQ(MaxAbs3(r.a, r.b, r.c), r.expected) << r.a << " " << r.b << " " << r.c;
}

// The max getters apply that rule over the three combinations, so tension 5, -7, 7 gives -7.
// SumTension(k) adds combination k over all anchors: k = 0 gives 5 + 10 = 15 and k = 2 gives 7 + 1
// = 8. k = 3 is out of range and gives 0.
TEST_F(TAnchorListFixture, MaxForcesAndSumTension) {
    anchors.AddAnchor({0, 0});
    anchors.AddAnchor({1, 0});
    TPrivateDuebel* a = anchors.GetAnchor(0);
    TPrivateDuebel* b = anchors.GetAnchor(1);
    a->SetTension(0, 5);
    a->SetTension(1, -7);
    a->SetTension(2, 7);
    a->SetShear(0, 1);
    a->SetShear(2, -2);
    a->SetMoment(1, 3);
    b->SetTension(0, 10);
    b->SetTension(2, 1);
    EXPECT_EQ(a->GetMaxTension(), -7);
    EXPECT_EQ(a->GetMaxShear(), -2);
    EXPECT_EQ(a->GetMaxMoment(), 3);
    EXPECT_EQ(anchors.SumTension(0), 15);
    EXPECT_EQ(anchors.SumTension(1), -7);
    EXPECT_EQ(anchors.SumTension(2), 8);
    EXPECT_EQ(anchors.SumTension(3), 0);
}

// With index errors as messages, a bad index returns nullptr. With the switch off, the same index
// throws EUniListIndexError, while a valid index still works.
TEST_F(TAnchorListFixture, GetAnchorChecksItsIndex) {
    TIndexSwitchGuard guard;
    anchors.AddAnchor({0, 0});
    UniIndexErrorsAsMessages = true;
    EXPECT_EQ(anchors.GetAnchor(1), nullptr);
    EXPECT_EQ(anchors.GetAnchor(-1), nullptr);
    UniIndexErrorsAsMessages = false;
    EXPECT_THROW(anchors.GetAnchor(1), EUniListIndexError);
    EXPECT_NE(anchors.GetAnchor(0), nullptr);
}

// The index switch is set to messages so that GetAnchor(0) on the emptied view returns nullptr
// instead of throwing.
TEST_F(TAnchorListFixture, ClearAnchorsDropsWrappersAndObjects) {
    TIndexSwitchGuard guard;
    UniIndexErrorsAsMessages = true;
    anchors.AddAnchor({0, 0});
    anchors.AddAnchor({1, 1});
    anchors.ClearAnchors();
    EXPECT_EQ(anchors.GetAnchorCount(), 0);
    EXPECT_EQ(anchors.WrapperCount(), 0);
    EXPECT_EQ(anchors.GetAnchor(0), nullptr);
    anchors.AddAnchor({2, 2});
    EXPECT_EQ(anchors.GetAnchor(0)->GetNumber(), 1) << "numbering starts again at 1";
}

// Bind builds one wrapper per child and gives wrapper i the child whose id is i + 1, so the stored
// order 2, 3, 1 does not matter. Tension at 552 was stored as n·10.
TEST(DuebelBind, OneWrapperPerChildByNumber) {
    // Children stored out of order: wrapper i still reaches anchor number i + 1.
    TUniversalList list;
    TUniversalObject* holder = list.Add(105, 0, 105, "DuebelList");
    for (int32_t n : {2, 3, 1})
        holder->Children()->Add(n, 0, 106, "Duebel" + std::to_string(n))->SetDouble(n * 10.0, 552);
    // The view starts without a list; Bind supplies it.
    TDuebelList anchors(nullptr);
    ASSERT_TRUE(anchors.Bind(&list));
    ASSERT_EQ(anchors.GetAnchorCount(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(anchors.GetAnchor(i)->GetNumber(), i + 1);
        EXPECT_EQ(anchors.GetAnchor(i)->GetTension(0), (i + 1) * 10.0);
    }
}

TEST(DuebelBind, NumbersWithGapsLeaveNoWrapperUnbound) {
    // Anchors numbered 1, 3, 4: wrapper 1 finds no number 2 and takes the first child left over.
    TUniversalList list;
    TUniversalObject* holder = list.Add(105, 0, 105, "DuebelList");
    for (int32_t n : {1, 3, 4}) holder->Children()->Add(n, 0, 106, "Duebel" + std::to_string(n));
    TDuebelList anchors(&list);
    ASSERT_TRUE(anchors.Bind(&list));
    ASSERT_EQ(anchors.WrapperCount(), 3);
    EXPECT_EQ(anchors.GetAnchor(0)->GetNumber(), 1);
    EXPECT_EQ(anchors.GetAnchor(1)->GetNumber(), 4) << "number 2 is missing; 3 is wrapper 2's own";
    EXPECT_EQ(anchors.GetAnchor(2)->GetNumber(), 3);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(anchors.GetAnchor(i)->IsBound());
        EXPECT_TRUE(anchors.GetAnchor(i)->SetTension(0, 1.0));
    }
    // Each of the three wrappers wrote 1.0 to combination 0, so a sum of 3 shows no child was left
    // out or reached twice.
    EXPECT_EQ(anchors.SumTension(0), 3.0);
}

// Two children with the same id 1 each get their own wrapper, in stored order, rather than both
// wrappers reaching the first.
TEST(DuebelBind, DuplicateNumbersEachGetAWrapper) {
    TUniversalList list;
    TUniversalObject* holder = list.Add(105, 0, 105, "DuebelList");
    TUniversalObject* first = holder->Children()->Add(1, 0, 106, "Duebel1");
    TUniversalObject* second = holder->Children()->Add(1, 0, 106, "Duebel1");
    TDuebelList anchors(&list);
    ASSERT_TRUE(anchors.Bind(&list));
    EXPECT_EQ(anchors.GetAnchor(0)->Object(), first);
    EXPECT_EQ(anchors.GetAnchor(1)->Object(), second);
}

// Once the list lacks object 105, Bind fails and the view acts unbound: the count is 0, GetAnchor
// returns nullptr, AddAnchor stores nothing and SumTension reads 0. Binding to nullptr also drops
// the list pointer.
TEST(DuebelBind, WithoutAnchorListTheViewIsUnbound) {
    TIndexSwitchGuard guard;
    UniIndexErrorsAsMessages = true;
    TUniversalList list;
    TDuebelList anchors(&list);
    ASSERT_TRUE(anchors.Reset());
    anchors.AddAnchor({0, 0});
    list.Clear(); // the project was replaced by one without object 105
    EXPECT_FALSE(anchors.Bind(&list));
    EXPECT_FALSE(anchors.IsBound());
    EXPECT_EQ(anchors.GetAnchorCount(), 0);
    EXPECT_EQ(anchors.GetAnchor(0), nullptr);
    anchors.AddAnchor({1, 1}); // stores nothing
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(anchors.SumTension(0), 0.0);
    EXPECT_FALSE(anchors.Bind(nullptr));
    EXPECT_EQ(anchors.List(), nullptr);
}

// Bind on a holder without its lists creates both the short-property and the child list, so
// AddAnchor can store at once.
TEST(DuebelBind, BindCreatesMissingLists) {
    TUniversalList list;
    TUniversalObject* holder = list.Add(105, 0, 105, "DuebelList");
    TDuebelList anchors(&list);
    ASSERT_TRUE(anchors.Bind(&list));
    EXPECT_NE(holder->ShortPropList(), nullptr);
    EXPECT_NE(holder->ChildList(), nullptr);
    anchors.AddAnchor({3, 4});
    EXPECT_EQ(holder->ChildList()->Count(), 1);
}

// A wrapper built from the project list looks for object 105 only among the top-level objects, so
// one nested under another object is not found.
TEST(DuebelWrapper, ProjectListConstructorLooksAtTopLevelOnly) {
    TUniversalList list;
    TUniversalObject* nested = list.Add(1, 0, 1, "Lastfall 1");
    nested->Children()->Add(105, 0, 105, "DuebelList");
    TPrivateDuebel lost(&list);
    EXPECT_FALSE(lost.ResetNumbered(1)) << "object 105 is not among the top-level objects";

    TUniversalObject* holder = list.Add(105, 0, 105, "DuebelList");
    TPrivateDuebel wrapper(&list);
    ASSERT_TRUE(wrapper.ResetNumbered(7));
    ASSERT_EQ(holder->ChildList()->Count(), 1);
    EXPECT_EQ(holder->ChildList()->Items(0)->Name, "Duebel7");
    // A second numbered reset replaces the wrapper's own anchor.
    ASSERT_TRUE(wrapper.ResetNumbered(8));
    ASSERT_EQ(holder->ChildList()->Count(), 1);
    EXPECT_EQ(wrapper.GetNumber(), 8);
}

// A wrapper with neither list nor object reads 0 and refuses sets. SetPosition and ClearForces
// return without effect, and ResetNumbered fails.
TEST(DuebelWrapper, UnboundWrapperIsHarmless) {
    TPrivateDuebel wrapper(nullptr, nullptr);
    EXPECT_EQ(wrapper.GetNumber(), 0);
    EXPECT_EQ(wrapper.GetMaxTension(), 0.0);
    EXPECT_FALSE(wrapper.SetShear(0, 1.0));
    wrapper.SetPosition({1, 2});
    wrapper.ClearForces();
    EXPECT_FALSE(wrapper.ResetNumbered(1));
}
