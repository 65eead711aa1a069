#include "app/core/WindowPlacement.h"

#include <gtest/gtest.h>

namespace {

struct TPlacementCase {
    const char* Name;
    TWindowPlacement Stored;
    TScreenFacts Screen;
    TWindowPlacement Expected;
};

TEST(WindowPlacement, RestoredFromTheSettings) {
    const TScreenFacts hd{1920, 1080, 40, 96};
    const TScreenFacts sxga{1280, 1024, 0, 96};
    const TPlacementCase cases[] = {
        // (1920 - 1024) / 2 = 448, (1080 - 40 - 768) / 2 = 136
        {"maximised: centred default, then maximised",
         {10, 20, 500, 400, true},
         hd,
         {448, 136, 1024, 768, true}},
        {"fits: kept", {100, 50, 800, 600, false}, hd, {100, 50, 800, 600, false}},
        {"defaults left and top -1: centred", {-1, -1, 0, 0, false}, hd, {448, 136, 1024, 768, false}},
        // (1280 - 1024) / 2 = 128, (1024 - 768) / 2 = 128
        {"left 1500 on 1280", {1500, 10, 600, 400, false}, sxga, {128, 128, 1024, 768, false}},
        {"right edge beyond the screen", {700, 10, 600, 400, false}, sxga, {128, 128, 1024, 768, false}},
        {"exactly at the right edge", {680, 10, 600, 400, false}, sxga, {680, 10, 600, 400, false}},
        {"bottom into the task bar", {0, 700, 800, 360, false}, hd, {448, 136, 1024, 768, false}},
        {"negative top", {10, -5, 800, 600, false}, hd, {448, 136, 1024, 768, false}},
        // 1024 x 768 at 144 dpi is 1536 x 1152 > 1040: maximised
        {"large fonts", {0, 0, 1024, 768, false}, {1920, 1080, 40, 144}, {0, 0, 1024, 768, true}},
        // 1280 x 720 at 120 dpi: 1600 x 900 fits 1920 x 1040
        {"120 dpi fits", {0, 0, 1280, 720, false}, {1920, 1080, 40, 120}, {0, 0, 1280, 720, false}},
        // 1000 x 700 on 1024 x 768 at 96 dpi fits; at 120 dpi 1250 > 1024: maximised
        {"small screen, 120 dpi", {0, 0, 1000, 700, false}, {1024, 768, 0, 120}, {0, 0, 1000, 700, true}},
        // The frame of 1024 x 768 is taller than the 748 pixels beside the task bar: its title bar
        // stays on the screen, at the top, and it is maximised.
        {"1024 x 768 with a task bar", {-1, -1, 0, 0, false}, {1024, 768, 20, 96}, {0, 0, 1024, 768, true}},
        {"1024 x 768 with a task bar, maximised",
         {0, 0, 0, 0, true},
         {1024, 768, 20, 96},
         {0, 0, 1024, 768, true}},
        {"1024 x 768 without a task bar",
         {-1, -1, 0, 0, false},
         {1024, 768, 0, 96},
         {0, 0, 1024, 768, false}},
        {"800 x 600 at 0, 0 on 1280 x 1024", {0, 0, 800, 600, false}, sxga, {0, 0, 800, 600, false}},
    };
    for (const TPlacementCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const TWindowPlacement p = RestoredPlacement(c.Stored, c.Screen);
        EXPECT_EQ(p.Left, c.Expected.Left);
        EXPECT_EQ(p.Top, c.Expected.Top);
        EXPECT_EQ(p.Width, c.Expected.Width);
        EXPECT_EQ(p.Height, c.Expected.Height);
        EXPECT_EQ(p.Maximized, c.Expected.Maximized);
    }
}

} // namespace

TEST(WindowPlacement, TheGeometryTreeGetsHalfThePageWhileBothTreesFit) {
    const struct {
        const char* Name;
        int32_t PageControl, Page, GeometryNeed, LoadNeed, Expected;
    } cases[] = {
        {"both fit in their halves", 1200, 1196, 400, 350, 600},
        {"odd width: the half truncated", 1001, 997, 400, 350, 500},
        {"the load tree needs more than its half: the geometry tree gives way", 728, 724, 300, 400, 324},
        {"the geometry tree needs more than its half: it takes it", 728, 724, 420, 290, 420},
        {"both needs exactly fill the page", 728, 724, 420, 304, 420},
        {"too narrow for both: the geometry tree keeps its need, the page scrolls", 505, 501, 420, 340, 420},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(GeometryTreePanelWidth(c.PageControl, c.Page, c.GeometryNeed, c.LoadNeed), c.Expected);
    }
}
