#include "app/core/WindowPlacement.h"

#include <gtest/gtest.h>

#include <vector>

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
        // The settings' defaults: top and left -1 with 1024 x 768 are no frame 1 pixel off the
        // screen but no place yet.
        {"default settings: centred", {-1, -1, 1024, 768, false}, hd, {448, 136, 1024, 768, false}},
        {"default settings on 1280 x 1024", {-1, -1, 1024, 768, false}, sxga, {128, 128, 1024, 768, false}},
        {"top and left -1 with another size: the default size, centred",
         {-1, -1, 800, 600, false},
         sxga,
         {128, 128, 1024, 768, false}},
        // Only one of them -1: a frame a pixel off the screen, moved onto it.
        {"left -1 alone", {-1, 100, 800, 600, false}, sxga, {0, 100, 800, 600, false}},
        {"top -1 alone", {100, -1, 800, 600, false}, sxga, {100, 0, 800, 600, false}},
        // Off the screen altogether, its size kept: (1280 - 600) / 2 = 340, (1024 - 400) / 2 = 312.
        {"left 1500 on 1280", {1500, 10, 600, 400, false}, sxga, {340, 312, 600, 400, false}},
        // Larger than the screen and off it: (1280 - 1024) / 2 = 128, (1024 - 768) / 2 = 128.
        {"left 1500 on 1280, too large", {1500, 10, 1300, 400, false}, sxga, {128, 128, 1024, 768, false}},
        // Partly off: moved the least way onto the screen, its size kept.
        {"right edge beyond the screen", {700, 10, 600, 400, false}, sxga, {680, 10, 600, 400, false}},
        {"exactly at the right edge", {680, 10, 600, 400, false}, sxga, {680, 10, 600, 400, false}},
        {"bottom into the task bar", {0, 700, 800, 360, false}, hd, {0, 680, 800, 360, false}},
        {"negative top", {10, -5, 800, 600, false}, hd, {10, 0, 800, 600, false}},
        {"partly off and taller than the free area",
         {10, -5, 800, 1060, false},
         hd,
         {448, 136, 1024, 768, false}},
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
        // 1366 x 768 with a task bar of 40: (1366 - 1024) / 2 = 171; 768 > 728: at the top, maximised.
        {"1366 x 768 with a task bar", {-1, -1, 0, 0, false}, {1366, 768, 40, 96}, {171, 0, 1024, 768, true}},
        {"1366 x 768, stored 900 x 650",
         {300, 50, 900, 650, false},
         {1366, 768, 40, 96},
         {300, 50, 900, 650, false}},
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

// The desktops of the cases: each monitor's bounds, free area, pixels per inch and whether it is
// the primary one.
const TMonitorFacts kFirstHead{{0, 0, 1280, 1024}, {0, 0, 1280, 1000}, 96, true}; // a task bar of 24
const TMonitorFacts kSecondHead{{1280, 0, 1280, 1024}, {1280, 0, 1280, 1024}, 96, false};
const std::vector<TMonitorFacts> kTwoHeads{kFirstHead, kSecondHead};
const std::vector<TMonitorFacts> kFirstHeadOnly{kFirstHead};
// A laptop's 1024 x 768 right of the primary head, with a task bar of 28.
const std::vector<TMonitorFacts> kSmallSecond{kFirstHead,
                                              {{1280, 0, 1024, 768}, {1280, 0, 1024, 740}, 96, false}};
// A monitor left of the primary one, and one above it: negative coordinates.
const TMonitorFacts kHd{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, 96, true};
const std::vector<TMonitorFacts> kLeftOfPrimary{{{-1280, 0, 1280, 1024}, {-1280, 0, 1280, 1024}, 96, false},
                                                kHd};
const std::vector<TMonitorFacts> kAbovePrimary{kHd,
                                               {{0, -1024, 1280, 1024}, {0, -1024, 1280, 1024}, 96, false}};
// The primary monitor is the right one, listed second.
const std::vector<TMonitorFacts> kPrimaryRight{{{0, 0, 1280, 1024}, {0, 0, 1280, 1024}, 96, false},
                                               {{1280, 0, 1920, 1080}, {1280, 0, 1920, 1040}, 96, true}};
// The second head at 144 pixels per inch.
const std::vector<TMonitorFacts> kDenseSecond{kFirstHead, {kSecondHead.Bounds, kSecondHead.Free, 144, false}};

TEST(WindowPlacement, RestoredOnTheMonitorItWasClosedOn) {
    const struct {
        const char* Name;
        TWindowPlacement Stored;
        std::vector<TMonitorFacts> Monitors;
        TWindowPlacement Expected;
    } cases[] = {
        {"on the second head: kept", {1400, 100, 900, 650, false}, kTwoHeads, {1400, 100, 900, 650, false}},
        // 89 pixels on the first head, 811 on the second: moved onto the second.
        {"across both, most on the second",
         {1191, 148, 900, 650, false},
         kTwoHeads,
         {1280, 148, 900, 650, false}},
        // 580 on the first, 320 on the second: 1280 - 900 = 380.
        {"across both, most on the first",
         {700, 100, 900, 650, false},
         kTwoHeads,
         {380, 100, 900, 650, false}},
        // (1280 - 900) / 2 = 190, (1000 - 650) / 2 = 175
        {"its head gone: centred on the primary, size kept",
         {1400, 100, 900, 650, false},
         kFirstHeadOnly,
         {190, 175, 900, 650, false}},
        // 1010 > 1000: (1280 - 1024) / 2 = 128, (1000 - 768) / 2 = 116
        {"its head gone, taller than the primary's free area",
         {1400, 100, 1200, 1010, false},
         kFirstHeadOnly,
         {128, 116, 1024, 768, false}},
        // 1280 + (1280 - 1024) / 2 = 1408, (1024 - 768) / 2 = 128
        {"maximised on the second head: maximised there",
         {1400, 100, 900, 650, true},
         kTwoHeads,
         {1408, 128, 1024, 768, true}},
        {"maximised, its head gone: on the primary",
         {1400, 100, 900, 650, true},
         kFirstHeadOnly,
         {128, 116, 1024, 768, true}},
        // 740 - 400 = 340
        {"into the small head's task bar: moved up",
         {1300, 500, 800, 400, false},
         kSmallSecond,
         {1300, 340, 800, 400, false}},
        // 768 > 740: at the free area's top, maximised.
        {"larger than the small head: its default size there, maximised",
         {1300, 0, 1200, 900, false},
         kSmallSecond,
         {1280, 0, 1024, 768, true}},
        {"left of the primary: kept",
         {-1000, 100, 800, 600, false},
         kLeftOfPrimary,
         {-1000, 100, 800, 600, false}},
        {"beyond the left monitor's edge",
         {-1380, 100, 800, 600, false},
         kLeftOfPrimary,
         {-1280, 100, 800, 600, false}},
        {"above the primary: kept",
         {100, -900, 800, 600, false},
         kAbovePrimary,
         {100, -900, 800, 600, false}},
        // 1280 + (1920 - 1024) / 2 = 1728, (1040 - 768) / 2 = 136
        {"new settings: centred on the primary, not at 0, 0",
         {-1, -1, 0, 0, false},
         kPrimaryRight,
         {1728, 136, 1024, 768, false}},
        // (1280 - 1024) / 2 = 128, (1000 - 768) / 2 = 116
        {"default settings: centred on the primary head",
         {-1, -1, 1024, 768, false},
         kTwoHeads,
         {128, 116, 1024, 768, false}},
        {"default settings, the primary right: centred on it",
         {-1, -1, 1024, 768, false},
         kPrimaryRight,
         {1728, 136, 1024, 768, false}},
        // Their bounds lie almost all on the monitor left of the primary, which is no reason to
        // open there: (1920 - 1024) / 2 = 448, (1040 - 768) / 2 = 136.
        {"default settings, a monitor left of the primary: on the primary",
         {-1, -1, 1024, 768, false},
         kLeftOfPrimary,
         {448, 136, 1024, 768, false}},
        // 400 x 600 on each: the primary keeps it.
        {"half on each: the primary",
         {880, 100, 800, 600, false},
         kPrimaryRight,
         {1280, 100, 800, 600, false}},
        // 1000 x 700 at 144 dpi is 1500 x 1050 > 1280 x 1024.
        {"larger than a dense head at its pixels per inch: maximised there",
         {1300, 50, 1000, 700, false},
         kDenseSecond,
         {1300, 50, 1000, 700, true}},
        {"no monitor", {100, 100, 800, 600, false}, {}, {0, 0, 1024, 768, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const TWindowPlacement p = RestoredPlacement(c.Stored, c.Monitors);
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
