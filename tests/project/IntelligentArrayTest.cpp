// Recency list of dimension names: push order, unique pushes, the oldest name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "project/IntelligentArray.h"

namespace {

// Reads every slot from 0 to Capacity() - 1, so empty slots show up as empty names. The result is
// in slot order, which the steps below list oldest first and newest last.
std::vector<std::string> Slots(const TIArray& a) {
    std::vector<std::string> names;
    for (int32_t i = 0; i < a.Capacity(); ++i) names.push_back(a.Item(i).Name);
    return names;
}

// One push and what must follow from it. Unique chooses PushUnique over Push. After is the whole
// expected slot list. Oldest is the expected GetOldest(), which in these cases stays empty until
// every slot holds a name.
struct TPushStep {
    bool Unique;
    std::string Name;
    std::vector<std::string> After; // every slot, oldest first
    std::string Oldest;
};

// A titled sequence of pushes on a list that starts empty with the given capacity.
struct TRecencyCase {
    const char* Title;
    uint8_t Capacity;
    std::vector<TPushStep> Steps;
};

} // namespace

// For example, in the two-slot case {b2, b3} plus a unique b2 moves b2 to the newest end, giving
// {b3, b2}. A plain repeat push instead duplicates the name and drops the oldest, so {d1, d2, d3}
// plus d3 gives {d2, d3, d3}.
TEST(IntelligentArray, PushSequencesKeepTheRecencyOrder) {
    const std::vector<TRecencyCase> cases = {
        {"two slots",
         2,
         {{false, "b2", {"", "b2"}, ""},
          {false, "b3", {"b2", "b3"}, "b2"},
          {true, "b2", {"b3", "b2"}, "b3"}}},
        {"four slots, a name again, then a fifth name",
         4,
         {{true, "b2", {"", "", "", "b2"}, ""},
          {true, "b1", {"", "", "b2", "b1"}, ""},
          {true, "b4", {"", "b2", "b1", "b4"}, ""},
          {true, "b3", {"b2", "b1", "b4", "b3"}, "b2"},
          {true, "b1", {"b2", "b4", "b3", "b1"}, "b2"},
          {true, "e", {"b4", "b3", "b1", "e"}, "b4"}}},
        {"three slots after two pushes have no oldest",
         3,
         {{false, "d1", {"", "", "d1"}, ""}, {false, "d2", {"", "d1", "d2"}, ""}}},
        {"a unique push twice in a row keeps the order",
         3,
         {{true, "d1", {"", "", "d1"}, ""},
          {true, "d2", {"", "d1", "d2"}, ""},
          {true, "d3", {"d1", "d2", "d3"}, "d1"},
          {true, "d3", {"d1", "d2", "d3"}, "d1"}}},
        {"a plain push twice in a row drops the oldest of a full list",
         3,
         {{false, "d1", {"", "", "d1"}, ""},
          {false, "d2", {"", "d1", "d2"}, ""},
          {false, "d3", {"d1", "d2", "d3"}, "d1"},
          {false, "d3", {"d2", "d3", "d3"}, "d2"}}},
        {"the comparison of unique pushes is case-sensitive",
         2,
         {{true, "b1", {"", "b1"}, ""}, {true, "B1", {"b1", "B1"}, "b1"}}},
    };
    for (const TRecencyCase& c : cases) {
        SCOPED_TRACE(c.Title);
        // A fresh array for each case, so no case sees slots left by another.
        TIArray a;
        a.SetCapacity(c.Capacity);
        for (const TPushStep& step : c.Steps) {
            SCOPED_TRACE(step.Name);
            if (step.Unique)
                a.PushUnique(step.Name);
            else
                a.Push(step.Name);
            // The whole slot list is checked after every step, not only at the end, so an
            // intermediate misorder is caught at the step that caused it.
            EXPECT_EQ(Slots(a), step.After);
            EXPECT_EQ(a.GetOldest(), step.Oldest);
        }
    }
}

// Without SetCapacity the capacity is zero. Pushes, unique pushes and RemoveAt(0) then store
// nothing, and OnPush is never called because no slot takes a name.
TEST(IntelligentArray, CapacityZeroStoresNothing) {
    TIArray a;
    int hookCalls = 0;
    a.OnPush = [&](const std::string&, void*&) { ++hookCalls; };
    a.Push("b1");
    a.PushUnique("b2");
    a.RemoveAt(0);
    EXPECT_EQ(a.Capacity(), 0);
    EXPECT_EQ(a.GetOldest(), "");
    EXPECT_EQ(hookCalls, 0);
}

// Both Clear and a new capacity leave every slot empty. Going from 2 to 3 slots does not carry b3
// and b4 over.
TEST(IntelligentArray, SetCapacityAndClearEmptyTheSlots) {
    TIArray a;
    a.SetCapacity(2);
    a.Push("b1");
    a.Push("b2");
    a.Clear();
    EXPECT_EQ(Slots(a), (std::vector<std::string>{"", ""}));
    a.Push("b3");
    a.Push("b4");
    a.SetCapacity(3);
    EXPECT_EQ(Slots(a), (std::vector<std::string>{"", "", ""}));
}

// Removing index 1 from {b1, b2, b3, b4} shifts b3 and b4 down and empties the last slot. Indices
// outside 0 to 3, here 7 and -1, change nothing.
TEST(IntelligentArray, RemoveAtMovesLaterSlotsDown) {
    TIArray a;
    a.SetCapacity(4);
    for (const char* n : {"b1", "b2", "b3", "b4"}) a.Push(n);
    a.RemoveAt(1);
    EXPECT_EQ(Slots(a), (std::vector<std::string>{"b1", "b3", "b4", ""}));
    a.RemoveAt(7);
    a.RemoveAt(-1);
    EXPECT_EQ(Slots(a), (std::vector<std::string>{"b1", "b3", "b4", ""}));
}

// The hook gets the pushed name and a reference to the receiving slot's tag, and what it writes
// stays on that slot. b2, the newest of two, sits in slot 1 with &marker, and Clear sets the tag
// back to nullptr.
TEST(IntelligentArray, PushHookSeesTheNameAndTheSlotTag) {
    TIArray a;
    a.SetCapacity(2);
    int marker = 0;
    std::vector<std::string> seen;
    a.OnPush = [&](const std::string& name, void*& tag) {
        seen.push_back(name);
        tag = &marker;
    };
    a.Push("b1");
    a.Push("b2");
    EXPECT_EQ(seen, (std::vector<std::string>{"b1", "b2"}));
    EXPECT_EQ(a.Item(1).Tag, &marker);
    a.Clear();
    EXPECT_EQ(a.Item(1).Tag, nullptr);
}
