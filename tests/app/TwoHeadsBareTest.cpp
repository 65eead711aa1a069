// The main window on two heads side by side where no window manager runs (a bare X server, a
// remote desktop without one): no frame comes, and the window has its bounds at once. And under a
// window manager that draws no frames (the test's own, which announces itself on the display and
// does what the test says): the window takes its bounds once the program's short wait for a frame
// is over, and a frame told later sizes it, moving it only where it still lies as it was put.

#include "tests/app/TwoHeadsSupport.h"

#include "platform/widgets/FramePlacement.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <array>
#include <filesystem>
#include <string>

namespace {

// A window manager that draws no frames: it names its check window on the root window and says
// it tells frames (_NET_SUPPORTED), and does nothing more of its own. It tells a window's frame,
// and moves or sizes a window as the engineer does through a window manager, when the test says
// so. It neither frames a window nor takes the requests of the program's windows: those the X
// server carries out at once.
class TFramelessWindowManager {
public:
    TFramelessWindowManager() {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_) != 0) return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        check_ = xcb_generate_id(connection_);
        xcb_create_window(connection_, 0, check_, root_, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t checkAtom = Atom("_NET_SUPPORTING_WM_CHECK");
        const std::array<xcb_atom_t, 2> supported{checkAtom, Atom("_NET_FRAME_EXTENTS")};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, Atom("_NET_SUPPORTED"), XCB_ATOM_ATOM,
                            32, supported.size(), supported.data());
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, check_, checkAtom, XCB_ATOM_WINDOW, 32, 1,
                            &check_);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, root_, checkAtom, XCB_ATOM_WINDOW, 32, 1,
                            &check_);
        xcb_flush(connection_);
        announced_ = true;
    }
    TFramelessWindowManager(const TFramelessWindowManager&) = delete;
    TFramelessWindowManager& operator=(const TFramelessWindowManager&) = delete;
    ~TFramelessWindowManager() {
        if (announced_) {
            xcb_delete_property(connection_, root_, Atom("_NET_SUPPORTING_WM_CHECK"));
            xcb_delete_property(connection_, root_, Atom("_NET_SUPPORTED"));
            xcb_destroy_window(connection_, check_);
            xcb_flush(connection_);
        }
        xcb_disconnect(connection_);
    }

    bool Announced() const { return announced_; }

    // Tells the frame put around the window: its width on the left, top, right and bottom.
    void TellFrame(const QWidget& window, const QMargins& frame) {
        const std::array<uint32_t, 4> extents{uint32_t(frame.left()), uint32_t(frame.right()),
                                              uint32_t(frame.top()), uint32_t(frame.bottom())};
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                            Atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL, 32, extents.size(),
                            extents.data());
        xcb_flush(connection_);
    }
    void Move(const QWidget& window, QPoint to) {
        const std::array<int32_t, 2> values{to.x(), to.y()};
        xcb_configure_window(connection_, static_cast<xcb_window_t>(window.winId()),
                             XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values.data());
        xcb_flush(connection_);
    }
    void Size(const QWidget& window, QSize to) {
        const std::array<uint32_t, 2> values{uint32_t(to.width()), uint32_t(to.height())};
        xcb_configure_window(connection_, static_cast<xcb_window_t>(window.winId()),
                             XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values.data());
        xcb_flush(connection_);
    }

private:
    xcb_atom_t Atom(const char* name) { return TWindowManager::Atom(connection_, name); }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = XCB_WINDOW_NONE;
    xcb_window_t check_ = XCB_WINDOW_NONE;
    bool announced_ = false;
};

using TwoHeadsBare = TTwoHeadsFixture;

// Without a window manager the window has no frame: the client area has the bounds, as soon as
// the display shows it. A first start is centred on the primary head at 1024 x 768.
TEST_F(TwoHeadsBare, WithoutAWindowManagerTheWindowHasItsBoundsAtOnce) {
    const struct {
        const char* What;
        QRect Stored; // none: no settings file
        QRect Shown;
    } rows[] = {
        // (1280 - 1024) / 2 = 128, (1024 - 768) / 2 = 128
        {"first start", {}, {128, 128, 1024, 768}},
        {"on the second head", {1400, 100, 900, 650}, {1400, 100, 900, 650}},
        {"across both heads, most on the first", {700, 100, 900, 650}, {380, 100, 900, 650}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        if (row.Stored.isNull()) {
            ASSERT_FALSE(std::filesystem::exists(installation.SettingsFile()));
        } else {
            ASSERT_NO_FATAL_FAILURE(StorePlace(row.Stored));
        }
        ASSERT_NO_FATAL_FAILURE(Start());
        EXPECT_EQ(FrameOnDisplay(form.get()), row.Shown) << Text(FrameOnDisplay(form.get()));
        EXPECT_EQ(form->geometry(), row.Shown) << Text(form->geometry());
        EXPECT_EQ(OuterBounds(*form), row.Shown);
        ScreenPicture(form.get(), std::string("no window manager, ") + row.What);
        Close();
    }
}

// A window manager that draws no frames tells none: once the short wait is over the window has
// the whole bounds, where they are.
TEST_F(TwoHeadsBare, UnderAWindowManagerThatDrawsNoFramesTheWindowTakesItsBoundsAfterTheWait) {
    TFramelessWindowManager windowManager;
    ASSERT_TRUE(windowManager.Announced());
    ASSERT_NO_FATAL_FAILURE(Start());
    const QRect bounds(128, 128, 1024, 768);
    // Until then the window leaves room for the frame it expects.
    EXPECT_LT(form->width(), bounds.width());
    EXPECT_LT(form->height(), bounds.height());
    ASSERT_NO_FATAL_FAILURE(EndFrameWait(bounds.size()));
    EXPECT_TRUE(WaitFor([&] { return FrameOnDisplay(form.get()) == bounds; }))
        << Text(FrameOnDisplay(form.get()));
    EXPECT_EQ(OuterBounds(*form), bounds);
}

// The frame comes after the short wait (the window has the whole bounds by then): the window is
// sized so that its frame has the bounds, and moved with the frame only where it still lies as
// it was put; the engineer's place and size stay.
TEST_F(TwoHeadsBare, AFrameToldLateSizesTheWindowAndNeverMovesItBackOverTheEngineersPlace) {
    const QMargins frame(1, 20, 1, 4);
    const QRect bounds(1400, 100, 900, 650);
    const struct {
        const char* What;
        QPoint MovedTo; // (0, 0): not moved
        QSize SizedTo;  // empty: not sized
        QRect Client;   // the client area on the display once the frame is told
    } rows[] = {
        {"where it was put", {}, {}, bounds.marginsRemoved(frame)},
        {"moved by the engineer", {1500, 200}, {}, {1500, 200, 898, 626}},
        {"sized by the engineer", {}, {700, 500}, {1400, 100, 700, 500}},
    };
    TFramelessWindowManager windowManager;
    ASSERT_TRUE(windowManager.Announced());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        ASSERT_NO_FATAL_FAILURE(StorePlace(bounds));
        ASSERT_NO_FATAL_FAILURE(Start());
        ASSERT_NO_FATAL_FAILURE(EndFrameWait(bounds.size()));
        ASSERT_TRUE(WaitFor([&] { return FrameOnDisplay(form.get()) == bounds; }))
            << Text(FrameOnDisplay(form.get()));
        if (!row.MovedTo.isNull()) {
            windowManager.Move(*form, row.MovedTo);
            ASSERT_TRUE(WaitFor([&] { return form->geometry().topLeft() == row.MovedTo; }));
        }
        if (!row.SizedTo.isEmpty()) {
            windowManager.Size(*form, row.SizedTo);
            ASSERT_TRUE(WaitFor([&] { return form->size() == row.SizedTo; }));
        }
        windowManager.TellFrame(*form, frame);
        ASSERT_TRUE(WaitFor([&] {
            return form->windowHandle()->frameMargins() == frame && Fit() == nullptr;
        })) << "the fit did not end at the frame";
        EXPECT_EQ(FrameOnDisplay(form.get()), row.Client) << Text(FrameOnDisplay(form.get()));
        EXPECT_EQ(form->geometry(), row.Client) << Text(form->geometry());
        EXPECT_EQ(OuterBounds(*form), row.Client.marginsAdded(frame));
        Close();
    }
}

// A size given the window as its frame comes (by a window-manager rule, a tiling window manager
// or the engineer, told in the same moment as the frame) is kept: the window is only placed so
// that its frame lies where the bounds do, or left where the engineer moved it before. Its
// frame's bounds are stored at the close, and the next start opens the window with them.
TEST_F(TwoHeadsBare, ASizeGivenAsTheFrameComesIsKeptThisStartAndTheNext) {
    const QMargins frame(1, 20, 1, 4);
    const QRect bounds(1400, 100, 900, 650);
    const QSize given(1000, 700);
    const struct {
        const char* What;
        QPoint MovedTo; // before the frame comes; (0, 0): not moved
        QRect Client;   // the client area on the display once the frame is told
    } rows[] = {
        {"sized", {}, {1401, 120, 1000, 700}},
        {"moved before, sized as it comes", {1500, 200}, {1500, 200, 1000, 700}},
    };
    TFramelessWindowManager windowManager;
    ASSERT_TRUE(windowManager.Announced());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        ASSERT_NO_FATAL_FAILURE(StorePlace(bounds));
        ASSERT_NO_FATAL_FAILURE(StartAwaitingFrame());
        ASSERT_NE(form->size(), given);
        if (!row.MovedTo.isNull()) {
            windowManager.Move(*form, row.MovedTo);
            ASSERT_TRUE(WaitFor([&] { return form->geometry().topLeft() == row.MovedTo; }));
        }
        // Both at once, before the program hears of either.
        windowManager.Size(*form, given);
        windowManager.TellFrame(*form, frame);
        ASSERT_TRUE(WaitFor([&] {
            return form->windowHandle()->frameMargins() == frame && Fit() == nullptr;
        })) << "the fit did not end at the frame";
        EXPECT_EQ(FrameOnDisplay(form.get()), row.Client) << Text(FrameOnDisplay(form.get()));
        EXPECT_EQ(form->geometry(), row.Client) << Text(form->geometry());
        const QRect closed = row.Client.marginsAdded(frame);
        EXPECT_EQ(OuterBounds(*form), closed);
        Close();

        // The next start, framed alike.
        ASSERT_NO_FATAL_FAILURE(StartAwaitingFrame());
        windowManager.TellFrame(*form, frame);
        ASSERT_TRUE(WaitFor([&] { return form->geometry() == row.Client && Fit() == nullptr; }))
            << Text(form->geometry()) << ", expected " << Text(row.Client);
        EXPECT_EQ(OuterBounds(*form), closed);
        Close();
    }
}

} // namespace
