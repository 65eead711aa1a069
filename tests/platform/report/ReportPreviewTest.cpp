// The preview control: zoom bounds and modes, the page at the top, going to a page, the wheel.

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include "platform/report/ReportPreview.h"
#include "tests/platform/report/EngineTestSupport.h"

namespace {

// Tests the preview widget on five prepared pages in a 500 × 300 window: zoom clamping and fit
// modes, page navigation, wheel scrolling and the page-change callback. SetUp shows the widget and
// processes pending events so the viewport has its real size before any test reads it.
// OnPageChanged appends each reported page to changes_, and tests compare that list with expected
// sequences.
class ReportPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        r_.Master("M", 5, 300); // five pages of 300 x 400
        ASSERT_EQ(r_.Prepare().Count(), 5);
        preview_.resize(500, 300);
        preview_.SetPreparedReport(&r_.report.PreparedPages());
        preview_.OnPageChanged = [this](int page) { changes_.push_back(page); };
        preview_.show();
        QApplication::processEvents();
    }
    void Wheel(int delta, Qt::KeyboardModifiers modifiers) {
        // Sends a wheel event at viewport point (50, 50) straight to the viewport; the vertical
        // delta is in eighths of a degree, and 120 is one notch, with negative values scrolling
        // down.
        QWheelEvent e(QPointF(50, 50), preview_.mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview_.viewport(), &e);
    }

    TSyntheticReport r_;
    TfrxPreview preview_;
    std::vector<int> changes_;
};

TEST_F(ReportPreviewTest, ZoomStaysWithinItsBounds) {
    struct TRow {
        double Set, Expected;
    };
    // Each row is the requested and the expected zoom: values under 0.25, negatives included,
    // become 0.25, and values over 4.0 become 4.0.
    for (const TRow& row :
         {TRow{1.0, 1.0}, TRow{0.1, 0.25}, TRow{-3, 0.25}, TRow{4.0, 4.0}, TRow{9.5, 4.0}}) {
        preview_.SetZoom(row.Set);
        EXPECT_DOUBLE_EQ(preview_.Zoom(), row.Expected) << row.Set;
        EXPECT_EQ(preview_.ZoomMode(), TfrxZoomMode::Manual);
    }
}

TEST_F(ReportPreviewTest, ZoomModesFitThePage) {
    // The fit modes leave PageGap on each side; PageWidth scales the 300-wide page to the
    // remaining width, and WholePage takes the smaller of the width and height ratios, never below
    // 0.25.
    const int w = preview_.viewport()->width() - 2 * TfrxPreview::PageGap;
    const int h = preview_.viewport()->height() - 2 * TfrxPreview::PageGap;
    preview_.SetZoomMode(TfrxZoomMode::PageWidth);
    EXPECT_NEAR(preview_.Zoom(), w / 300.0, 1e-9);
    preview_.SetZoomMode(TfrxZoomMode::WholePage);
    EXPECT_NEAR(preview_.Zoom(), std::max(0.25, std::min(w / 300.0, h / 400.0)), 1e-9);
    // Setting a factor goes back to the manual mode.
    preview_.SetZoom(preview_.Zoom() + 0.25);
    EXPECT_EQ(preview_.ZoomMode(), TfrxZoomMode::Manual);
}

TEST_F(ReportPreviewTest, GoingToAPageClampsAndReportsTheChange) {
    preview_.SetZoom(1.0);
    EXPECT_EQ(preview_.PageNo(), 1);
    struct TRow {
        int Go, Expected;
    };
    // Out-of-range requests clamp to 1 or 5, and after each one the scroll position places that
    // page's top PageGap below the viewport top.
    for (const TRow& row : {TRow{3, 3}, TRow{99, 5}, TRow{0, 1}, TRow{-4, 1}, TRow{5, 5}}) {
        preview_.SetPageNo(row.Go);
        EXPECT_EQ(preview_.PageNo(), row.Expected) << row.Go;
        EXPECT_EQ(preview_.verticalScrollBar()->value(),
                  preview_.PageRect(row.Expected).top() - TfrxPreview::PageGap);
    }
    // Only real changes are reported: going to -4 while already on page 1 adds no entry.
    EXPECT_EQ(changes_, (std::vector<int>{3, 5, 1, 5}));
    preview_.Prior();
    EXPECT_EQ(preview_.PageNo(), 4);
    preview_.First();
    preview_.Next();
    EXPECT_EQ(preview_.PageNo(), 2);
    preview_.Last();
    EXPECT_EQ(preview_.PageNo(), 5);
}

TEST_F(ReportPreviewTest, WheelScrollsTwentyPixelsPerNotchAndNeverZooms) {
    // At zoom 2.0 a page is 600 × 800, larger than the viewport, so both scroll bars can move.
    preview_.SetZoom(2.0);
    preview_.SetPageNo(2);
    const int v = preview_.verticalScrollBar()->value();
    const int h = preview_.horizontalScrollBar()->value();
    // One notch down adds 20 px; two more notches take it to v + 60, and one notch up returns to v
    // + 40. With Control the wheel scrolls horizontally and leaves the vertical position and the
    // zoom unchanged.
    Wheel(-120, Qt::NoModifier);
    EXPECT_EQ(preview_.verticalScrollBar()->value(), v + 20);
    Wheel(-240, Qt::NoModifier);
    EXPECT_EQ(preview_.verticalScrollBar()->value(), v + 60);
    Wheel(120, Qt::NoModifier);
    EXPECT_EQ(preview_.verticalScrollBar()->value(), v + 40);
    Wheel(-120, Qt::ControlModifier);
    EXPECT_EQ(preview_.horizontalScrollBar()->value(), h + 20);
    EXPECT_EQ(preview_.verticalScrollBar()->value(), v + 40);
    EXPECT_DOUBLE_EQ(preview_.Zoom(), 2.0);
}

TEST_F(ReportPreviewTest, ScrollingReportsThePageAtTheTop) {
    preview_.SetZoom(1.0);
    changes_.clear();
    // Moving the bar 5 px past page 2's top position makes page 2 the top page, and the callback
    // reports it once without any SetPageNo call.
    preview_.verticalScrollBar()->setValue(preview_.PageRect(2).top() - TfrxPreview::PageGap + 5);
    EXPECT_EQ(preview_.PageNo(), 2);
    EXPECT_EQ(changes_, std::vector<int>{2});
}

} // namespace
