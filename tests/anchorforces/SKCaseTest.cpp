// The case wiring of the anchor-force library: what it takes from the project views.
#include <gtest/gtest.h>

#include <cmath>

#include "anchorforces/SKCase.h"
#include "dataobjects/UniObject.h"
#include "project/Datenformat.h"
#include "project/PlateOutline.h"

using namespace sk;

TEST(SKCase, PlateOutlineIsTheProjectsOutline) {
    // Every shape band, and codes without a plate shape: the mechanics get the project's points
    // in the project's order.
    for (int code : {1, 6, 17, 20, 29, 33, 40, 53, 66, 79, 0, 80, 255}) {
        TUniversalList list;
        TGeometrie g(&list);
        g.Reset();
        g.SetPlateType(static_cast<uint8_t>(code));
        g.SetPlateWidthY(320);
        g.SetPlateWidthZ(180);
        TPoint3DList expected;
        ProjectPlateOutline(g, expected);
        const TOutline outline = PlateOutlineOf(g);
        ASSERT_EQ(static_cast<int32_t>(outline.size()), expected.Count) << code;
        for (int32_t i = 0; i < expected.Count; ++i) {
            EXPECT_EQ(outline[static_cast<size_t>(i)].y, expected.Items[static_cast<size_t>(i)].x) << code;
            EXPECT_EQ(outline[static_cast<size_t>(i)].z, expected.Items[static_cast<size_t>(i)].y) << code;
        }
    }
}

TEST(SKCase, AnchorBendingArm) {
    // M = V l / alpha_M with l = e1 (clamped) or e1 + d0 / 2 (not clamped); d0 = 12 mm.
    struct Row {
        const char* name;
        int32_t leverArm;
        bool clamped;
        double restraint;
        double expected;
    };
    const Row rows[] = {
        {"no lever arm", 0, false, 2.0, 0.0},
        {"not clamped, free", 10, false, 1.0, 16.0},
        {"not clamped, restrained", 10, false, 2.0, 8.0},
        {"clamped, restrained", 10, true, 2.0, 5.0},
        {"clamped, alpha 1.5", 12, true, 1.5, 8.0},
        {"no degree of restraint counts as free", 10, false, 0.0, 16.0},
    };
    TUniversalList records;
    TUniversalObject* product = records.Add(5, 0, 0, "record");
    product->SetDouble(12.0, 9);
    for (const auto& r : rows) {
        TUniversalList list;
        TGeometrie g(&list);
        g.Reset();
        g.SetLeverArm(r.leverArm);
        g.SetClamped(r.clamped);
        g.SetRestraintFactor(r.restraint);
        EXPECT_DOUBLE_EQ(AnchorBendingArm(g, *product), r.expected) << r.name;
    }
}
