// The exchange trees of both calculations: names with their trailing blanks, keys, the copies
// of the record and of the project, and new ids from the result list's id tree.
#include "project/CalcExchangeTree.h"

#include "tests/support/CalcExchangeTrees.h"
#include "tests/support/CalculatedCase.h"

#include "dataobjects/UniObject.h"
#include "project/DatenformatErgebnis.h"
#include "project/ProjectDocument.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace quelvo::app;

namespace {

// Expected Name and Key of one level of an exchange tree, checked together by ExpectLevel.
struct TLevel {
    const char* Name;
    int32_t Key;
};

// The ASSERT ends only this helper, so a missing level is reported with its name and the test goes
// on without dereferencing null.
void ExpectLevel(const TUniversalObject* o, const TLevel& level) {
    ASSERT_NE(o, nullptr) << level.Name;
    EXPECT_EQ(o->Name, level.Name);
    EXPECT_EQ(o->Key, level.Key) << level.Name;
}

// Gives null when the object, its child list or index i is missing, so nested calls such as
// Child(Child(r, 0), 0) yield null rather than dereferencing an absent level.
TUniversalObject* Child(const TUniversalObject* o, int32_t i) {
    return o && o->ChildList() && o->ChildList()->Count() > i ? o->ChildList()->Items(i) : nullptr;
}

// Walks the whole tree depth first and puts every object's Id into a multiset, so an id held twice
// shows as a count above one.
void CollectIds(const TUniversalList& list, std::multiset<int32_t>& ids) {
    for (int32_t i = 0; i < list.Count(); ++i) {
        ids.insert(list.Items(i)->Id);
        if (list.Items(i)->ChildList()) CollectIds(*list.Items(i)->ChildList(), ids);
    }
}

// Catalogue owns Rec, a record with id 4711, a wide string under 1 and one child "region 1"; Doc
// supplies the ProjectList copied into each case and the ResultList the new objects are added to.
class ExchangeTreeTest : public ::testing::Test {
protected:
    TUniversalList Catalogue;
    TUniversalObject* Rec = nullptr;
    TParameters Doc;
    void SetUp() override {
        Rec = Catalogue.Add(4711, 0, 0, "record");
        Rec->SetWideString(u"Anchor X", 1);
        Rec->Children()->Add(1, 0, 1, "region 1");
        // A stale error mark in the project: the copies must not carry it.
        Doc.Results->SetErrorText(u"; old");
        Doc.Results->SetErrorTextId(60014);
    }
    // The copy must match the project list id for id and in order, and its results object must
    // have an empty error text and error id 0, while the project's own results still hold 60014.
    void ExpectProjectCopy(const TUniversalObject* caseObject) {
        ASSERT_NE(caseObject, nullptr);
        const TUniversalList& copy = *caseObject->ChildList();
        ASSERT_EQ(copy.Count(), Doc.ProjectList->Count());
        for (int32_t o = 0; o < copy.Count(); ++o)
            EXPECT_EQ(copy.Items(o)->Id, Doc.ProjectList->Items(o)->Id);
        const TUniversalObject* results = copy.FindById(DatenIdErgebnis, 0, true);
        ASSERT_NE(results, nullptr);
        std::u16string text;
        int32_t id = -1;
        results->GetWideString(TErgebnis::IdErrorText, text);
        results->GetLongInt(TErgebnis::IdErrorTextId, id);
        EXPECT_EQ(text, u"");
        EXPECT_EQ(id, 0);
        EXPECT_EQ(Doc.Results->GetErrorTextId(), 60014); // the project itself is untouched
    }
};

TEST_F(ExchangeTreeTest, ACandidateThatPassedHoldsTheRecordAndTheCase) {
    // With index 3 the result object is named "ErgebnisObj 3", takes key 0 and keeps the record's
    // Id 4711.
    TUniversalObject* r = AddResultObject(*Doc.ResultList, Rec, 3);
    ASSERT_NE(r, nullptr);
    AddResultCase(*Doc.ResultList, *r, 3, *Doc.ProjectList);
    ExpectLevel(r, {"ErgebnisObj 3", 0});
    EXPECT_EQ(r->Id, 4711);
    // Exactly two children: key 1 holds the record copy with its whole subtree, and key 2 the
    // load-case group, whose name ends in a blank.
    ASSERT_EQ(r->ChildList()->Count(), 2);
    ExpectLevel(Child(r, 0), {"DuebelObject 3", 1});
    ExpectLevel(Child(Child(r, 0), 0), {"record", 0});
    EXPECT_EQ(Child(Child(r, 0), 0)->Id, 4711);
    EXPECT_EQ(Child(Child(Child(r, 0), 0), 0)->Name, "region 1"); // the whole subtree
    ExpectLevel(Child(r, 1), {"Lastfaelle ", 2});
    ExpectLevel(Child(Child(r, 1), 0), {"Lastfall 3", 0});
    ExpectLevel(Child(Child(Child(r, 1), 0), 0), {"Params 0", 0});
    ExpectProjectCopy(Child(Child(Child(r, 1), 0), 0));
    // The accessors must find the record copy and the case object at the positions checked above;
    // a passed candidate has no error object.
    EXPECT_EQ(ResultRecordCopy(*r), Child(Child(r, 0), 0));
    EXPECT_EQ(ResultCaseObject(*r), Child(Child(Child(r, 1), 0), 0));
    EXPECT_EQ(ResultErrorObject(*r), nullptr);

    // The new objects take ids that no other object of the result list's tree holds.
    std::multiset<int32_t> ids;
    // Only the four newly made levels are checked; the record copy keeps 4711, which is why 4711
    // must not appear among them.
    for (TUniversalObject* o :
         {Child(r, 0), Child(r, 1), Child(Child(r, 1), 0), Child(Child(Child(r, 1), 0), 0)})
        ids.insert(o->Id);
    // The set drops duplicates, so a size of 4 means the four new ids are distinct.
    EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), 4u);
    EXPECT_EQ(ids.count(4711), 0u);
}

// Both trees take the case without the results a verdict is judged by, whatever the project held
// from an earlier calculation, so that what comes back holds them only when a run wrote them; the
// other results go along.
TEST_F(ExchangeTreeTest, ACaseGoesWithoutTheResultsAVerdictIsJudgedBy) {
    // Every verdict result is set to 42.0 and the plate thickness to 7, so the copies can be seen
    // to drop the former and keep the latter.
    for (int32_t id : ResultId::VerdictResults) Doc.Results->Object()->SetDouble(42.0, id);
    Doc.Results->SetRequiredPlateThickness(7);
    TUniversalObject* r = AddResultObject(*Doc.ResultList, Rec, 0);
    TUniversalList* candidate = AddResultCase(*Doc.ResultList, *r, 0, *Doc.ProjectList);
    const auto tree = BuildSelectedAnchorTree(Rec, *Doc.ProjectList);
    // The same checks run on the candidate's case list from the result list and on the
    // selected-anchor tree's case.
    for (TUniversalList* caseList : {candidate, SelectedAnchorCase(*tree)}) {
        ASSERT_NE(caseList, nullptr);
        EXPECT_FALSE(CaseHoldsVerdictResults(*caseList));
        TErgebnis results(caseList);
        ASSERT_TRUE(results.Bind(caseList));
        double value = 0;
        for (int32_t id : ResultId::VerdictResults)
            EXPECT_EQ(results.Object()->GetDouble(id, value), nullptr) << id;
        EXPECT_EQ(results.GetRequiredPlateThickness(), 7);
        // Writing verdict results with 12 must make CaseHoldsVerdictResults true, showing the
        // check reacts to written values and not only to their absence.
        WriteVerdictResults(*caseList, 12);
        EXPECT_TRUE(CaseHoldsVerdictResults(*caseList));
    }
    // The project keeps what it held.
    EXPECT_EQ(Doc.Results->GetMaxUtilisation(), 42.0);
}

TEST_F(ExchangeTreeTest, ACandidateThatFailedHoldsTheMessagesInsteadOfTheCase) {
    TUniversalList errors;
    // One error object with key 3 holding two messages: m1 with "40" under 20009 and m2 with an
    // empty text under 60018.
    TUniversalObject* filed = errors.Add(1, 0, 3, "Fehlerobject");
    TUniversalObject* m1 = filed->Children()->Add(4711, 0, 0, "m1");
    m1->SetWideString(u"40", 20009);
    filed->Children()->Add(4711, 0, 0, "m2")->SetWideString(u"", 60018);
    TUniversalObject* r = AddResultObject(*Doc.ResultList, Rec, 0);
    AddResultErrors(*Doc.ResultList, *r, errors);
    ASSERT_EQ(r->ChildList()->Count(), 2);
    // The error object takes the place of the case group: key 3, its name with a trailing blank,
    // and no key-2 child.
    ExpectLevel(Child(r, 1), {"Fehlerobject ", 3});
    EXPECT_EQ(r->ChildList()->FindByKey(2, true), nullptr);
    ASSERT_EQ(Child(r, 1)->ChildList()->Count(), 2);
    std::u16string detail;
    Child(Child(r, 1), 0)->GetWideString(20009, detail);
    EXPECT_EQ(detail, u"40");
    EXPECT_EQ(ResultErrorObject(*r), Child(r, 1));

    // No filed message: an empty error object.
    TUniversalObject* r2 = AddResultObject(*Doc.ResultList, Rec, 1);
    // An empty error list still gives an error object, with either no child list or an empty one.
    TUniversalList none;
    const TUniversalObject* e = AddResultErrors(*Doc.ResultList, *r2, none);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->ChildList() == nullptr || e->ChildList()->Count() == 0);
}

TEST_F(ExchangeTreeTest, TheSelectedAnchorTreeAndItsCase) {
    const auto tree = BuildSelectedAnchorTree(Rec, *Doc.ProjectList);
    ASSERT_EQ(tree->Count(), 1);
    const TUniversalObject* root = tree->Items(0);
    // This tree has one root with an empty name and key 0, and its level names carry no trailing
    // blank, unlike the result list's objects.
    ExpectLevel(root, {"", 0});
    ASSERT_EQ(root->ChildList()->Count(), 2);
    ExpectLevel(Child(root, 0), {"Duebelobject", 1});
    EXPECT_EQ(Child(Child(root, 0), 0)->Id, 4711);
    ExpectLevel(Child(root, 1), {"Lastfaelle", 2});
    ExpectLevel(Child(Child(root, 1), 0), {"Lastfall 1", 0});
    const TUniversalObject* item = Child(Child(Child(root, 1), 0), 0);
    ExpectLevel(item, {"Item1", 0});
    ExpectProjectCopy(item);
    // The case is the child list of Item1, the project copy itself, not the Item1 object.
    EXPECT_EQ(SelectedAnchorCase(*tree), item->ChildList());
    std::multiset<int32_t> ids;
    CollectIds(*tree, ids);
    // Each new level's id must appear exactly once in the whole tree, including the record copy's
    // subtree and the project copy.
    for (TUniversalObject* o :
         {Child(root, 0), Child(root, 1), Child(Child(root, 1), 0), const_cast<TUniversalObject*>(item)})
        EXPECT_EQ(ids.count(o->Id), 1u) << o->Name;
}

TEST_F(ExchangeTreeTest, TrackedIdsAreThoseOfTheStore) {
    // A record whose subtree holds ids of its own below zero and on a higher id level: the new
    // ids must step around them exactly as AddWithNewId does.
    TUniversalObject* odd = Catalogue.Add(4712, 0, 0, "odd record");
    odd->Children()->Add(-40, 0, 1, "negative");
    TUniversalObject* high = Catalogue.Add(4713, 0, 0, "high record");
    high->Children()->Add(-3, 2, 1, "level 2");
    TUniversalList errors;
    errors.Add(1, 0, 3, "Fehlerobject")->Children()->Add(4712, 0, 0, "m")->SetWideString(u"x", 20009);
    // Adds five result objects for Rec, odd, Rec, high and Rec in turn; the third (i == 2) gets
    // the error messages and the others a case. When tracked, one TExchangeIds built on the list
    // is passed to every call; otherwise null is passed and the list picks the ids.
    auto build = [&](TUniversalList& list, bool tracked) {
        TExchangeIds ids(list);
        TExchangeIds* p = tracked ? &ids : nullptr;
        int32_t i = 0;
        for (const TUniversalObject* rec : {Rec, odd, Rec, high, Rec}) {
            TUniversalObject* r = AddResultObject(list, rec, i, p);
            if (i == 2)
                AddResultErrors(list, *r, errors, p);
            else
                AddResultCase(list, *r, i, *Doc.ProjectList, p);
            ++i;
        }
    };
    // Both lists start with the same object of id -7, so both id searches begin from the same
    // state.
    TUniversalList byStore, tracked;
    byStore.Add(-7, 0, 0, "an object already in the list");
    tracked.Add(-7, 0, 0, "an object already in the list");
    build(byStore, false);
    build(tracked, true);
    // Equal saved forms mean the tracked ids match those the list picks on its own, object by
    // object.
    EXPECT_EQ(quelvo::calc::test::SaveTree(tracked), quelvo::calc::test::SaveTree(byStore));
    // After the level-2 object the new ids continue on level 2.
    const TUniversalObject* last = tracked.Items(tracked.Count() - 1);
    EXPECT_EQ(Child(last, 0)->IdLevel, 2);
}

// Each case builds a tree that lacks one part, or puts the group under key 4, and
// SelectedAnchorCase must give null for all of them.
TEST(SelectedAnchorCase, ATreeThatLacksAPartGivesNoCase) {
    struct Case {
        const char* what;
        int depth; // how many levels of key 2 > load case > case object exist
        int32_t groupKey;
    };
    const Case cases[] = {
        {"empty tree", -1, 2},
        {"no case group", 0, 2},
        {"group without load case", 1, 2},
        {"load case without case object", 2, 2},
        {"case group under another key", 3, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TUniversalList tree;
        // Depth -1 leaves the list empty and depth 0 adds only the root with its key-1 record
        // object; each higher depth adds one more level.
        if (c.depth >= 0) {
            TUniversalObject* root = tree.Add(0, 0, 0, "");
            root->Children()->Add(1, 0, 1, "Duebelobject");
            if (c.depth >= 1) {
                // The last case builds the full path with the same names and positions but group
                // key 4, so the null result shows the lookup goes by key 2.
                TUniversalObject* group = root->Children()->Add(2, 0, c.groupKey, "Lastfaelle");
                if (c.depth >= 2) {
                    TUniversalObject* lc = group->Children()->Add(3, 0, 0, "Lastfall 1");
                    if (c.depth >= 3) lc->Children()->Add(4, 0, 0, "Item1");
                }
            }
        }
        EXPECT_EQ(SelectedAnchorCase(tree), nullptr);
    }
}

} // namespace
