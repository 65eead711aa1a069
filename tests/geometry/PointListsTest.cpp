/*
 * Exercises the list containers used for CAD geometry and checks their contracts through their
 * public fields and methods. TPoint3DList keeps Count and Capacity as separate public fields, and
 * its Items vector is sized to Capacity rather than Count. Its tests cover index validation,
 * stepwise growth, no-op access out of range, deletion that keeps storage, Assign, self-append and
 * a failing Grow. TVertexList owns vertices created by NewVertex and copies them deeply on Assign.
 * TMarkPointList owns the objects it is given and destroys them on Clear and when it goes out of
 * scope.
 */
#include "geometry/CADUtilities.h"

#include <gtest/gtest.h>

#include <new>
#include <vector>

TEST(PointLists, InRange) {
    // Each row pairs an index with a last valid index; an index is valid only when it lies between
    // 0 and last. {0, -1} shows that a list whose last index is -1 accepts no index at all.
    struct Row {
        int32_t index, last;
        bool in;
    } rows[] = {{0, 0, true}, {-1, 5, false}, {3, 2, false}, {2, 2, true}, {0, -1, false}};
    for (const Row& r : rows)
        EXPECT_EQ(TCAD_List::InRange(r.index, r.last), r.in) << r.index << " " << r.last;
}

TEST(PointLists, GrowthSteps) {
    TPoint3DList list;
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(list.Capacity, 0);
    std::vector<int32_t> capacities;
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(list.Add(TPoint3D{double(i), double(-i), 1}));
        // This records a capacity only when it changes, so the vector ends up holding each
        // distinct size once. Past 64 the step is a quarter in integer division: 76 + 19 = 95,
        // then 95 + 23 = 118, which holds all 100 points.
        if (capacities.empty() || capacities.back() != list.Capacity) capacities.push_back(list.Capacity);
        // Items is resized to match Capacity, not Count.
        EXPECT_EQ(static_cast<size_t>(list.Capacity), list.Items.size());
    }
    // 0 -> +4 -> +4 -> +4 (up to 8: 4) -> +16 ... (9..64: 16) -> +quarter (above 64).
    EXPECT_EQ(capacities, (std::vector<int32_t>{4, 8, 12, 28, 44, 60, 76, 95, 118}));
    EXPECT_EQ(list.Count, 100);
    TPoint3D p;
    list.GetItem(57, p);
    EXPECT_EQ(p, (TPoint3D{57, -57, 1}));
}

TEST(PointLists, ItemAccessOutOfRangeLeavesValues) {
    TPoint3DList list;
    for (int i = 0; i < 3; ++i) list.Add(TPoint3D{double(i), 0, 0});
    const TPoint3D marker{9, 9, 9};
    // These indices cover below zero, exactly Count and far beyond it. GetItem must leave the
    // marker untouched, and SetItem must write nothing.
    for (int32_t index : {-1, 3, 100}) {
        TPoint3D p = marker;
        list.GetItem(index, p);
        EXPECT_EQ(p, marker) << index;
        list.SetItem(index, TPoint3D{-5, -5, -5});
    }
    for (int i = 0; i < 3; ++i) {
        TPoint3D p;
        list.GetItem(i, p);
        EXPECT_EQ(p, (TPoint3D{double(i), 0, 0}));
    }
    list.SetItem(1, marker);
    TPoint3D p;
    list.GetItem(1, p);
    EXPECT_EQ(p, marker);
}

TEST(PointLists, Delete) {
    TPoint3DList list;
    for (int i = 0; i < 5; ++i) list.Add(TPoint3D{double(i), 0, 0});
    // The capacity is saved here so the later checks can show that Delete never releases storage.
    const int32_t capacity = list.Capacity;
    EXPECT_FALSE(list.Delete(list.Count));
    EXPECT_FALSE(list.Delete(-1));
    EXPECT_EQ(list.Count, 5);
    // Deleting the last point only lowers the count.
    EXPECT_TRUE(list.Delete(4));
    EXPECT_EQ(list.Count, 4);
    EXPECT_EQ(list.Capacity, capacity);
    // Deleting in the middle moves the following points down.
    EXPECT_TRUE(list.Delete(1));
    EXPECT_EQ(list.Count, 3);
    std::vector<double> xs;
    for (int i = 0; i < list.Count; ++i) {
        TPoint3D p;
        list.GetItem(i, p);
        xs.push_back(p.x);
    }
    EXPECT_EQ(xs, (std::vector<double>{0, 2, 3}));
    EXPECT_EQ(list.Capacity, capacity);
}

TEST(PointLists, CapacityClearOffsetAddList) {
    TPoint3DList list;
    list.SetCapacity(10);
    EXPECT_EQ(list.Capacity, 10);
    list.SetCapacity(3); // never shrinks
    EXPECT_EQ(list.Capacity, 10);
    list.Add(TPoint3D{1, 2, 3});
    list.Add(TPoint3D{4, 5, 6});
    list.Offset(TPoint3D{1, 1, 1});
    TPoint3D p;
    list.GetItem(1, p);
    EXPECT_EQ(p, (TPoint3D{5, 6, 7}));
    // Adding a list to itself appends its points once.
    list.AddList(list);
    EXPECT_EQ(list.Count, 4);
    list.GetItem(2, p);
    EXPECT_EQ(p, (TPoint3D{2, 3, 4}));
    // Clear releases the storage as well as emptying the list, unlike Delete.
    list.Clear();
    EXPECT_EQ(list.Count, 0);
    EXPECT_EQ(list.Capacity, 0);
    EXPECT_TRUE(list.Items.empty());
}

TEST(PointLists, AssignLeavesCapacityZero) {
    TPoint3DList source;
    for (int i = 0; i < 6; ++i) source.Add(TPoint3D{double(i), 1, 2});
    TPoint3DList copy;
    copy.Add(TPoint3D{99, 99, 99});
    copy.Assign(source);
    EXPECT_EQ(copy.Count, 6);
    // After Assign, Capacity is 0 even though the list holds 6 points; the next Add sees this and
    // grows to 6 + 4 = 10.
    EXPECT_EQ(copy.Capacity, 0);
    TPoint3D p;
    copy.GetItem(5, p);
    EXPECT_EQ(p, (TPoint3D{5, 1, 2}));
    // The next Add grows the array to Count + 4 places.
    copy.Add(TPoint3D{6, 1, 2});
    EXPECT_EQ(copy.Capacity, 10);
    EXPECT_EQ(copy.Items.size(), 10u);
    EXPECT_EQ(copy.Count, 7);
    // Assigning a list to itself keeps its points.
    copy.Assign(copy);
    EXPECT_EQ(copy.Count, 7);
    copy.GetItem(6, p);
    EXPECT_EQ(p, (TPoint3D{6, 1, 2}));
}

namespace {
// A list whose storage cannot grow.
class ExhaustedList : public TPoint3DList {
public:
    // Grow is virtual, so Add on an empty list reaches this override. Add must then report failure
    // by returning false rather than letting bad_alloc escape.
    void Grow() override { throw std::bad_alloc(); }
};
} // namespace

TEST(PointLists, AddReportsStorageThatCannotGrow) {
    ExhaustedList list;
    EXPECT_FALSE(list.Add(TPoint3D{1, 2, 3}));
    // A failed Add leaves Count unchanged, so index 0 stays out of range and p keeps its value.
    EXPECT_EQ(list.Count, 0);
    TPoint3D p{7, 7, 7};
    list.GetItem(0, p);
    EXPECT_EQ(p, (TPoint3D{7, 7, 7}));
}

// A vertex built directly has a zero Direction, while NewVertex sets Direction to (0, 0, 1); the
// two must not be confused.
TEST(VertexLists, VertexDefaultsAndAssign) {
    TDqxVertex plain;
    EXPECT_EQ(plain.Direction, (TPoint3D{0, 0, 0}));
    EXPECT_EQ(plain.Flags, 0);
    EXPECT_TRUE(plain.Text.empty());

    TVertexList list;
    TDqxVertex* v = list.NewVertex();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->Direction, (TPoint3D{0, 0, 1}));
    EXPECT_EQ(v->Location, (TPoint3D{0, 0, 0}));
    EXPECT_EQ(v->Bulge, 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.GetItem(0), v);
    // GetItem signals an index out of range on either side with nullptr.
    EXPECT_EQ(list.GetItem(1), nullptr);
    EXPECT_EQ(list.GetItem(-1), nullptr);
}

TEST(VertexLists, AssignMakesIndependentCopies) {
    TVertexList source;
    for (int i = 0; i < 3; ++i) {
        TDqxVertex* v = source.NewVertex();
        v->Location = TPoint3D{double(i), 2, 3};
        v->Text = "v" + std::to_string(i);
        v->StartWidth = 0.5;
        v->EndWidth = 0.25;
        v->Bulge = i - 1.0;
        v->TangentDirection = 45;
        v->Direction = TPoint3D{0, 1, 0};
        v->Flags = 16;
        v->FaceIndex1 = i + 1;
        v->FaceIndex2 = -(i + 1);
        v->FaceIndex3 = 7;
    }
    TVertexList copy;
    copy.NewVertex(); // replaced by Assign
    copy.Assign(source);
    ASSERT_EQ(copy.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        const TDqxVertex* a = source.GetItem(i);
        const TDqxVertex* b = copy.GetItem(i);
        ASSERT_NE(b, nullptr);
        // Distinct pointers show that Assign allocates new vertices instead of sharing the
        // source's.
        EXPECT_NE(a, b);
        EXPECT_EQ(b->Location, a->Location);
        EXPECT_EQ(b->Text, a->Text);
        EXPECT_EQ(b->StartWidth, a->StartWidth);
        EXPECT_EQ(b->EndWidth, a->EndWidth);
        EXPECT_EQ(b->Bulge, a->Bulge);
        EXPECT_EQ(b->TangentDirection, a->TangentDirection);
        EXPECT_EQ(b->Direction, a->Direction);
        EXPECT_EQ(b->Flags, a->Flags);
        EXPECT_EQ(b->FaceIndex1, a->FaceIndex1);
        EXPECT_EQ(b->FaceIndex2, a->FaceIndex2);
        EXPECT_EQ(b->FaceIndex3, a->FaceIndex3);
    }
    // Changing the source after Assign must not reach the copy.
    source.GetItem(0)->Location.x = 100;
    EXPECT_EQ(copy.GetItem(0)->Location.x, 0);
    // Assigning a list to itself must not empty it before copying.
    copy.Assign(copy);
    EXPECT_EQ(copy.Count(), 3);
    copy.Clear();
    EXPECT_EQ(copy.Count(), 0);
}

namespace {
// Each destruction increments a counter owned by the test, so the test can see exactly when the
// list deletes its objects.
struct CountedMarker : TMarkObject {
    explicit CountedMarker(int& destroyed) : destroyed_(destroyed) {}
    ~CountedMarker() override { ++destroyed_; }
    int& destroyed_;
};
} // namespace

TEST(VertexLists, MarkPointListOwnsItsObjects) {
    int destroyed = 0;
    {
        TMarkPointList marks;
        marks.Add(std::make_unique<CountedMarker>(destroyed));
        marks.Add(std::make_unique<CountedMarker>(destroyed));
        EXPECT_EQ(marks.Count(), 2);
        marks.Clear();
        EXPECT_EQ(destroyed, 2);
        EXPECT_EQ(marks.Count(), 0);
        marks.Add(std::make_unique<CountedMarker>(destroyed));
    }
    // Two markers are destroyed by Clear and the third by the list's destructor at the end of the
    // block, giving 2 + 1 = 3.
    EXPECT_EQ(destroyed, 3);
}
