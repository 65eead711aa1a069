// The cylinder progress bar's arithmetic: stepping, the range writers, the bar edge and the
// shading at the progress window's design values.
#include "app/core/ProgressCylinder.h"

#include <gtest/gtest.h>

using namespace quelvo::app;

namespace {

TEST(ProgressCylinder, StepItStopsAtMaxOrWrapsAround) {
    struct Row {
        bool stopAtMax;
        int32_t positions[4];
        int doneEvents;
    };
    const Row rows[] = {{true, {3, 6, 9, 10}, 1}, {false, {3, 6, 9, 2}, 0}};
    for (const Row& r : rows) {
        TCylinderModel m;
        m.SetMax(10);
        m.Step = 3;
        m.StopAtMax = r.stopAtMax;
        int done = 0;
        m.OnProgressDone = [&] { ++done; };
        for (int32_t expected : r.positions) {
            m.StepIt();
            EXPECT_EQ(m.Position(), expected);
        }
        m.StepIt(); // at Max already (or further on): no second event from staying there
        if (r.stopAtMax) {
            EXPECT_EQ(m.Position(), 10);
        }
        EXPECT_EQ(done, r.doneEvents) << r.stopAtMax;
    }
}

TEST(ProgressCylinder, MinAndMaxWriters) {
    struct Row {
        const char* what;
        bool writeMin;
        int32_t value;
        int32_t min, max, position;
    };
    // Start: Min 0, Max 100, Position 50.
    const Row rows[] = {
        {"Min equal to Max becomes Max - 1", true, 100, 99, 100, 99},
        {"Min below Max raises the position", true, 60, 60, 100, 60},
        {"Min above Max is refused", true, 150, 0, 100, 50},
        {"Max equal to Min becomes Min + 1", false, 0, 0, 1, 1},
        {"Max above Min lowers the position", false, 40, 0, 40, 40},
        {"Max below Min is refused", false, -5, 0, 100, 50},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TCylinderModel m;
        m.SetPosition(50);
        if (r.writeMin)
            m.SetMin(r.value);
        else
            m.SetMax(r.value);
        EXPECT_EQ(m.Min(), r.min);
        EXPECT_EQ(m.Max(), r.max);
        EXPECT_EQ(m.Position(), r.position);
    }
}

TEST(ProgressCylinder, PositionClampsAndReportsWhetherTheImageChanged) {
    TCylinderModel m; // 150 x 22, f = 2 + 2 = 4
    EXPECT_FALSE(m.SetPosition(-5));
    EXPECT_EQ(m.Position(), 0);
    EXPECT_TRUE(m.SetPosition(50));
    EXPECT_EQ(m.Percent(), 50);
    EXPECT_FALSE(m.SetPosition(50));
    EXPECT_TRUE(m.SetPosition(500));
    EXPECT_EQ(m.Position(), 100);
    EXPECT_EQ(m.DisplayText(), u"Done");
    m.TextDone.clear();
    EXPECT_EQ(m.DisplayText(), u"100%");
    m.SetPosition(25);
    EXPECT_EQ(m.DisplayText(), u"25%");
}

TEST(ProgressCylinder, BarEdge) {
    // Horizontal: d = Round(w p k) + 2f - Round(f p k 2), e = d - f, at least f + 1.
    struct Row {
        int32_t position;
        int32_t edge;
    };
    // Width 150, f = 4, Max 100: p 0 -> 8 - 4 = 4, raised to 5; p 50 -> 75 + 8 - 4 - 4 = 75;
    // p 100 -> 150 + 8 - 8 - 4 = 146; p 2 -> 3 + 8 - Round(0.16) - 4 = 7.
    const Row rows[] = {{0, 5}, {2, 7}, {50, 75}, {100, 146}};
    for (const Row& r : rows) {
        TCylinderModel m;
        m.SetPosition(r.position);
        EXPECT_EQ(m.BarEdge(), r.edge) << r.position;
    }
    // Vertical, 22 x 150, f 4: p 50 -> d = 75 + 8 - 4 = 79, e = 146 - 71 = 75.
    TCylinderModel v;
    v.Orientation = TProgressOrientation::pbVertical;
    v.SetSize(22, 150);
    v.SetPosition(50);
    EXPECT_EQ(v.BarEdge(), 75);
}

TEST(ProgressCylinder, GeometryWritersKeepAnInnerRectangle) {
    TCylinderModel m;
    m.SetSize(20, 10);
    EXPECT_FALSE(m.SetBorderWidth(3)); // 3 + 2 = 5: nothing left of 10
    EXPECT_EQ(m.BorderWidth(), 2);
    EXPECT_TRUE(m.SetBorderWidth(1));
    EXPECT_FALSE(m.SetBevelWidth(3));
    EXPECT_EQ(m.BevelWidth(), 1);
    m.SetSize(0, 10);
    EXPECT_TRUE(m.Render().empty());
}

// The progress window's control at its design values and height 127.
TCylinderModel DesignControl(int32_t width) {
    TCylinderModel m;
    m.SetSize(width, 127);
    m.Color = m.ForeColor = m.ForeLineColor = FromBgr(2064884);
    m.BackColor = m.BackBorderColor = FromBgr(7946496);
    m.ForeStyle.LightAngle = -2;
    m.BackStyle.LightAngle = -2;
    m.BevelInner = m.BevelOuter = TBevelCut::bvNone;
    m.SetBorderWidth(0);
    m.SetBevelWidth(1);
    m.ShowText = false;
    return m;
}

TEST(ProgressCylinder, ShadingAtTheWindowDesignValues) {
    EXPECT_EQ(FromBgr(2064884), Rgb(244, 129, 31));
    EXPECT_EQ(FromBgr(7946496), Rgb(0, 65, 121));
    TCylinderModel m = DesignControl(300);
    EXPECT_EQ(m.InnerThickness(), 123);
    EXPECT_EQ(m.ShadingStep(), 2);
    EXPECT_FLOAT_EQ(TPCColorStyle().Factor(255), 1.0f);
    EXPECT_FLOAT_EQ(TPCColorStyle().Factor(0), 0.25f);
    EXPECT_EQ(m.ShadeLine(0, m.ForeStyle, m.ForeColor), Rgb(246, 160, 87));
    EXPECT_EQ(m.ShadeLine(-61, m.ForeStyle, m.ForeColor), Rgb(128, 83, 45));
    EXPECT_EQ(m.ShadeLine(61, m.ForeStyle, m.ForeColor), Rgb(128, 83, 45));

    m.SetPosition(50);
    const std::vector<TRgb> image = m.Render();
    ASSERT_EQ(image.size(), 300u * 127u);
    auto at = [&](int x, int y) { return image[static_cast<size_t>(y * 300 + x)]; };
    const int middle = 2 + 61; // inner top + 61: index 0
    EXPECT_EQ(at(50, middle), Rgb(246, 160, 87));
    EXPECT_EQ(at(m.BarEdge(), middle), Rgb(246, 160, 87)); // the edge line has the fore colour here
    EXPECT_EQ(at(50, 2), FromBgr(7946496));                // the inner frame covers index -61
    EXPECT_EQ(at(50, 124), FromBgr(7946496));              // and index 61
    EXPECT_EQ(at(50, 0), FromBgr(2064884));                // outside the inner rectangle: Color
    // The empty part: back colour 7946496 is (0, 65, 121); at index 0 255 x factor = (255 + 3c) / 4.
    EXPECT_EQ(at(250, middle), m.ShadeLine(0, m.BackStyle, m.BackColor));
    EXPECT_EQ(m.ShadeLine(0, m.BackStyle, m.BackColor), Rgb(63, 112, 154));
}

TEST(ProgressCylinder, PositionZeroShowsTheEdgeLineOnly) {
    TCylinderModel m = DesignControl(300);
    m.ForeLineColor = Rgb(255, 255, 255);
    m.SetPosition(0);
    EXPECT_EQ(m.BarEdge(), 3); // f + 1
    const std::vector<TRgb> image = m.Render();
    const int middle = 63;
    EXPECT_EQ(image[middle * 300 + 2], FromBgr(7946496)); // inner left: the frame
    EXPECT_EQ(image[middle * 300 + 3], m.ShadeLine(0, m.ForeStyle, Rgb(255, 255, 255)));
    EXPECT_EQ(image[middle * 300 + 4], m.ShadeLine(0, m.BackStyle, m.BackColor));
}

} // namespace
