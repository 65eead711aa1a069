// The fit of a window placed by its outer bounds, step by step through what the window system
// reports: a window placed at 100, 80 with bounds of 900 x 650, an estimated frame of 4, 28, 4, 4
// (a client area of 892 x 618) and a real one of 1, 20, 1, 4 (898 x 626 at 101, 100).

#include "platform/widgets/FramePlacementRules.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

void PrintTo(const TFitRect& r, std::ostream* out) {
    *out << r.X << "," << r.Y << " " << r.Width << "x" << r.Height;
}

namespace {

const TFitRect kOuter{100, 80, 900, 650};
const TFitFrame kEstimate{4, 28, 4, 4};
const TFitFrame kFrame{1, 20, 1, 4};
const TFitFrame kNone{};

// What the window system says at a step.
enum TSays : int {
    kQuiet = 0,
    kAnswered = 1,  // a size or place of the window was told since the ask
    kWaitOver = 2,  // the short wait passed
    kMaximised = 4, // the window is maximised
    kInFrame = 8,   // the window manager holds it in a frame window, told or not
};

constexpr TFitRect kNoAsk{};

struct TRow {
    TFitRect Client; // the client area the window system has
    TFitFrame Frame;
    int Says;
    TFitRect Asks; // kNoAsk: nothing asked
    TFitPhase Phase;
    // The sizes told before the step, oldest first (only their sizes count).
    std::vector<TFitRect> Told = {};
};

struct TScenario {
    const char* Name;
    bool WindowManager;
    TFitFrame Estimate;
    std::vector<TRow> Rows;
};

TEST(FramePlacementRules, AFitFollowsWhatTheWindowSystemReports) {
    using enum TFitPhase;
    // The client areas of the cases.
    const TFitRect estimated{100, 80, 892, 618};       // given before shown, placed by its frame
    const TFitRect framedEstimate{101, 100, 892, 618}; // framed by the window manager at the corner
    const TFitRect fitted{101, 100, 898, 626};         // the bounds less the real frame
    const TFitRect whole{100, 80, 900, 650};           // the bounds, without a frame
    const TScenario scenarios[] = {
        {"the frame comes: the bounds less the frame, asked for once",
         true,
         kEstimate,
         {{estimated, kNone, kQuiet, kNoAsk, AwaitingFrame},
          {framedEstimate, kFrame, kAnswered, fitted, Settling},
          {fitted, kFrame, kAnswered, kNoAsk, Ended}}},
        {"the frame told before the window manager moved the window into it",
         true,
         kEstimate,
         {{estimated, kFrame, kQuiet, fitted, Settling}, {fitted, kFrame, kAnswered, kNoAsk, Ended}}},
        {"an estimate that was right: nothing to ask",
         true,
         kFrame,
         {{{100, 80, 898, 626}, kNone, kQuiet, kNoAsk, AwaitingFrame},
          {fitted, kFrame, kAnswered, kNoAsk, Ended}}},
        {"undone by the window manager: asked again, three times in all",
         true,
         kEstimate,
         {{framedEstimate, kFrame, kAnswered, fitted, Settling},
          {framedEstimate, kFrame, kAnswered, fitted, Settling},
          {framedEstimate, kFrame, kAnswered, fitted, Settling},
          {framedEstimate, kFrame, kAnswered, kNoAsk, Ended}}},
        {"not answered yet: waits without asking again",
         true,
         kEstimate,
         {{framedEstimate, kFrame, kAnswered, fitted, Settling},
          {framedEstimate, kFrame, kQuiet, kNoAsk, Settling},
          {fitted, kFrame, kAnswered, kNoAsk, Ended}}},
        {"not answered in the short wait: left",
         true,
         kEstimate,
         {{framedEstimate, kFrame, kAnswered, fitted, Settling},
          {framedEstimate, kFrame, kWaitOver, kNoAsk, Ended}}},
        // The window manager's answer to the ask, or a size given before the ask reached it:
        // the fit waits for the ask until the short wait is over.
        {"the window manager's own size: kept",
         true,
         kEstimate,
         {{framedEstimate, kFrame, kAnswered, fitted, Settling},
          {{101, 100, 800, 600}, kFrame, kAnswered, kNoAsk, Settling},
          {{101, 100, 800, 600}, kFrame, kWaitOver, kNoAsk, Ended}}},
        {"sized by someone else before the ask reached the window manager: the ask answered",
         true,
         kEstimate,
         {{framedEstimate, kFrame, kAnswered, fitted, Settling},
          {{101, 100, 800, 600}, kFrame, kAnswered, kNoAsk, Settling},
          {fitted, kFrame, kAnswered, {101, 100, 800, 600}, Settling},
          {{101, 100, 800, 600}, kFrame, kAnswered, kNoAsk, Ended}}},
        {"the same, both told before the report: the ask answered",
         true,
         kEstimate,
         {{framedEstimate, kFrame, kAnswered, fitted, Settling},
          {fitted, kFrame, kAnswered, {101, 100, 800, 600}, Settling, {{0, 0, 800, 600}, {0, 0, 898, 626}}},
          {{101, 100, 800, 600}, kFrame, kAnswered, kNoAsk, Ended}}},
        {"sized by someone else after the ask came, both told before the report: kept",
         true,
         kEstimate,
         {{framedEstimate, kFrame, kAnswered, fitted, Settling},
          {{101, 100, 800, 600}, kFrame, kAnswered, kNoAsk, Ended, {{0, 0, 898, 626}, {0, 0, 800, 600}}}}},
        {"sized and moved by someone else before the ask came: kept when the ask never comes",
         true,
         kEstimate,
         {{framedEstimate, kFrame, kAnswered, fitted, Settling},
          {{301, 200, 800, 600}, kFrame, kAnswered, kNoAsk, Settling},
          {{301, 200, 800, 600}, kFrame, kWaitOver, kNoAsk, Ended}}},
        {"moved by the engineer while the ask settles: kept there",
         true,
         kEstimate,
         {{framedEstimate, kFrame, kAnswered, fitted, Settling},
          {{301, 200, 898, 626}, kFrame, kAnswered, kNoAsk, Ended}}},
        // Under a window manager that frames nothing at first.
        // A window manager under load puts the window into its frame window some time before the
        // toolkit hears of the frame's widths: the place on the way is the window manager's.
        {"seen in the frame window before its frame was told: placed all the same",
         true,
         kEstimate,
         {{estimated, kNone, kQuiet, kNoAsk, AwaitingFrame},
          {{101, 99, 892, 618}, kNone, kAnswered | kInFrame, kNoAsk, AwaitingFrame},
          {{101, 99, 892, 618}, kFrame, kAnswered | kInFrame, fitted, Settling},
          {fitted, kFrame, kAnswered | kInFrame, kNoAsk, Ended}}},
        {"moved by the engineer before the frame was told: sized only",
         true,
         kEstimate,
         {{{300, 200, 892, 618}, kNone, kAnswered, kNoAsk, AwaitingFrame},
          {{300, 200, 892, 618}, kFrame, kAnswered, {300, 200, 898, 626}, Settling}}},
        {"moved and sized by someone else before the frame was told: left",
         true,
         kEstimate,
         {{{300, 200, 800, 600}, kNone, kAnswered, kNoAsk, AwaitingFrame},
          {{300, 200, 800, 600}, kFrame, kAnswered, kNoAsk, Ended}}},
        {"sized by someone else before the frame was told: placed only",
         true,
         kEstimate,
         {{{100, 80, 800, 600}, kNone, kAnswered, kNoAsk, AwaitingFrame},
          {{100, 80, 800, 600}, kFrame, kAnswered, {101, 100, 800, 600}, Settling}}},
        // Where the window manager has it for a moment while it puts it into its frame.
        {"seen on its way into the frame: fitted all the same",
         true,
         kEstimate,
         {{estimated, kNone, kQuiet, kNoAsk, AwaitingFrame},
          {{100, 99, 892, 618}, kFrame, kAnswered, fitted, Settling}}},
        {"maximised before its frame: left",
         true,
         kEstimate,
         {{estimated, kNone, kMaximised, kNoAsk, Ended}, {framedEstimate, kFrame, kAnswered, kNoAsk, Ended}}},
        {"no frame in the short wait: the whole bounds, then waits for a late frame",
         true,
         kEstimate,
         {{estimated, kNone, kQuiet, kNoAsk, AwaitingFrame},
          {estimated, kNone, kWaitOver, whole, Settling},
          {whole, kNone, kAnswered, kNoAsk, AwaitingLateFrame},
          {whole, kNone, kQuiet, kNoAsk, AwaitingLateFrame}}},
        {"a late frame around the window where it was put: sized and moved with it",
         true,
         kEstimate,
         {{estimated, kNone, kWaitOver, whole, Settling},
          {whole, kNone, kAnswered, kNoAsk, AwaitingLateFrame},
          {whole, kFrame, kAnswered, fitted, Settling},
          {fitted, kFrame, kAnswered, kNoAsk, Ended}}},
        {"a late frame after the engineer moved the window: sized, not moved back",
         true,
         kEstimate,
         {{estimated, kNone, kWaitOver, whole, Settling},
          {whole, kNone, kAnswered, kNoAsk, AwaitingLateFrame},
          {{300, 200, 900, 650}, kNone, kAnswered, kNoAsk, AwaitingLateFrame},
          {{300, 200, 900, 650}, kFrame, kAnswered, {300, 200, 898, 626}, Settling},
          {{300, 200, 898, 626}, kFrame, kAnswered, kNoAsk, Ended}}},
        {"a late frame, the window seen on its way into it: moved with it all the same",
         true,
         kEstimate,
         {{estimated, kNone, kWaitOver, whole, Settling},
          {whole, kNone, kAnswered, kNoAsk, AwaitingLateFrame},
          {{100, 99, 892, 618}, kFrame, kAnswered, fitted, Settling},
          {fitted, kFrame, kAnswered, kNoAsk, Ended}}},
        {"sized by the engineer while waiting for a late frame: the size is theirs",
         true,
         kEstimate,
         {{estimated, kNone, kWaitOver, whole, Settling},
          {whole, kNone, kAnswered, kNoAsk, AwaitingLateFrame},
          {{100, 80, 800, 600}, kNone, kAnswered, kNoAsk, Ended},
          {{100, 80, 800, 600}, kFrame, kAnswered, kNoAsk, Ended}}},
        {"sized by the engineer before the whole bounds were taken: the ask answered",
         true,
         kEstimate,
         {{estimated, kNone, kWaitOver, whole, Settling},
          {{100, 80, 800, 600}, kNone, kAnswered, kNoAsk, Settling},
          {whole, kNone, kAnswered, {100, 80, 800, 600}, Settling},
          {{100, 80, 800, 600}, kNone, kAnswered, kNoAsk, Ended}}},
        {"sized by someone else with a frame told late: placed only",
         true,
         kEstimate,
         {{estimated, kNone, kWaitOver, whole, Settling},
          {whole, kNone, kAnswered, kNoAsk, AwaitingLateFrame},
          {{100, 99, 700, 500}, kFrame, kAnswered, kNoAsk, Ended}}},
        // A window manager too busy to map the window in the short wait maps it as it was before
        // the ask without a frame, then takes that ask, then the one with the frame.
        {"a frame while the ask without one is not taken yet",
         true,
         kEstimate,
         {{estimated, kNone, kWaitOver, whole, Settling},
          {framedEstimate, kFrame, kAnswered, fitted, Settling},
          {{101, 100, 900, 650}, kFrame, kAnswered, fitted, Settling},
          {fitted, kFrame, kAnswered, kNoAsk, Ended}}},
        {"without a window manager: the whole bounds at once",
         false,
         kNone,
         {{whole, kNone, kQuiet, kNoAsk, AwaitingLateFrame},
          {whole, kNone, kWaitOver, kNoAsk, AwaitingLateFrame}}},
        {"without a window manager, one that starts later frames the window",
         false,
         kNone,
         {{whole, kNone, kQuiet, kNoAsk, AwaitingLateFrame},
          {whole, kFrame, kAnswered, fitted, Settling},
          {fitted, kFrame, kAnswered, kNoAsk, Ended}}},
    };
    for (const TScenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.Name);
        TFrameFit fit = FitBeforeShown(kOuter, scenario.Estimate, scenario.WindowManager);
        int number = 0;
        for (const TRow& row : scenario.Rows) {
            SCOPED_TRACE("step " + std::to_string(++number));
            TFitReport report;
            report.Client = row.Client;
            report.Frame = row.Frame;
            report.Answered = (row.Says & kAnswered) != 0;
            report.WaitOver = (row.Says & kWaitOver) != 0;
            report.Normal = (row.Says & kMaximised) == 0;
            report.InFrame = (row.Says & kInFrame) != 0;
            report.Told = row.Told;
            const TFitStep step = NextFitStep(fit, report);
            EXPECT_EQ(step.Ask, !(row.Asks == kNoAsk));
            if (step.Ask) {
                EXPECT_EQ(step.Client, row.Asks);
            }
            EXPECT_EQ(fit.Phase, row.Phase);
        }
    }
}

// A shown window placed in the frame it has asks at once; one placed without a frame (where no
// window manager runs) waits for a late one after its ask settled.
TEST(FramePlacementRules, AShownWindowAsksAtOnce) {
    const struct {
        const char* Name;
        TFitFrame Frame;
        TFitRect Asked;
        TFitPhase Settled;
    } cases[] = {
        {"in its frame", kFrame, {101, 100, 898, 626}, TFitPhase::Ended},
        {"without a frame", kNone, {100, 80, 900, 650}, TFitPhase::AwaitingLateFrame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TFitStep step;
        TFrameFit fit = FitShown(kOuter, c.Frame, {1401, 120, 898, 626}, step);
        EXPECT_TRUE(step.Ask);
        EXPECT_EQ(step.Client, c.Asked);
        EXPECT_EQ(fit.Phase, TFitPhase::Settling);
        // Moved back by the window manager to where it was: asked again.
        TFitReport report{{1401, 120, 898, 626}, c.Frame, true, false, true, {}};
        const TFitStep again = NextFitStep(fit, report);
        EXPECT_TRUE(again.Ask);
        EXPECT_EQ(again.Client, c.Asked);
        report.Client = c.Asked;
        EXPECT_FALSE(NextFitStep(fit, report).Ask);
        EXPECT_EQ(fit.Phase, c.Settled);
    }
}

TEST(FramePlacementRules, TheClientAreaIsTheBoundsLessTheFrame) {
    const struct {
        TFitRect Outer;
        TFitFrame Frame;
        TFitRect Client;
    } cases[] = {
        {{100, 80, 900, 650}, {1, 20, 1, 4}, {101, 100, 898, 626}},
        {{-1280, 0, 1280, 1024}, {4, 28, 4, 4}, {-1276, 28, 1272, 992}},
        {{0, 0, 1024, 768}, {}, {0, 0, 1024, 768}},
        // Bounds smaller than the frame: a client area of a pixel.
        {{10, 10, 5, 30}, {4, 28, 4, 4}, {14, 38, 1, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(ClientArea(c.Outer, c.Frame), c.Client);
}

} // namespace
