// The main window on two heads side by side under a window manager: placed by the engineer,
// closed (which stores its place in the settings file) and started again (which reads it), it
// comes back on the head it was closed on, with the bounds it was closed with also where the
// window manager frames it late; a first start opens it centred on the primary head.

#include "tests/app/TwoHeadsSupport.h"

#include "platform/widgets/FramePlacement.h"

#include <QGuiApplication>
#include <QScreen>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// The whole desktop, both heads and the frames, for a look by eye: saved only when
// QUELVO_SCREENSHOTS names a folder.
void DesktopPicture(QWidget* window, const std::string& name) {
    const char* folder = std::getenv("QUELVO_SCREENSHOTS");
    if (folder == nullptr) return;
    window->repaint();
    QApplication::processEvents();
    const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
    QGuiApplication::primaryScreen()
        ->grabWindow(0, desktop.x(), desktop.y(), desktop.width(), desktop.height())
        .save(QString::fromUtf8(folder) + QLatin1Char('/') + QString::fromStdString(name) +
              QStringLiteral(".png"));
}

class TwoHeads : public TTwoHeadsFixture {
protected:
    // Starts the main window as the program does (it reads its place from the settings file) and
    // waits until the window manager has framed it.
    void Start() {
        ASSERT_NO_FATAL_FAILURE(TTwoHeadsFixture::Start());
        ASSERT_TRUE(WaitFor([&] { return FrameOnDisplay(form.get()).height() > form->height(); }))
            << "the window manager framed no window";
        // The engineer moves a window the window manager has placed: a window manager under load
        // places it after it framed it, where the program asked at its start.
        ASSERT_TRUE(WaitFor([&] { return form->frameGeometry() == FrameOnDisplay(form.get()); }))
            << Text(form->frameGeometry()) << " on the display " << Text(FrameOnDisplay(form.get()));
        ASSERT_TRUE(WaitFor([&] { return !Fitting(); })) << "the window's frame was never fitted";
    }
    // Whether the program still fits the window's place to the frame the window manager told.
    bool Fitting() const { return Fit() != nullptr; }
    static QRect StoredPlace() {
        TParameters stored;
        EXPECT_TRUE(stored.LoadSettings());
        return QRect(stored.Settings->GetWindowLeft(), stored.Settings->GetWindowTop(),
                     stored.Settings->GetWindowWidth(), stored.Settings->GetWindowHeight());
    }
    // Waits until the window's frame on the display has the bounds.
    void ExpectFrame(const QRect& bounds) {
        EXPECT_TRUE(WaitFor([&] { return FrameOnDisplay(form.get()) == bounds; }))
            << Text(FrameOnDisplay(form.get())) << ", expected " << Text(bounds);
    }
    // Waits until the window is maximised on the head, its frame within it.
    void ExpectMaximisedOn(const QScreen* head) {
        EXPECT_TRUE(WaitFor([&] {
            return form->isMaximized() && head->geometry().contains(FrameOnDisplay(form.get())) &&
                   FrameOnDisplay(form.get()).width() > head->geometry().width() * 9 / 10;
        })) << Text(FrameOnDisplay(form.get()))
            << " on " << Text(head->geometry());
    }
};

// The engineer moves and sizes the window (the window manager may shift it), closes it and starts
// the program again: the settings file holds the frame's bounds as they were, and the window comes
// back with them on the head that held most of it, moved onto that head where it lay across both.
TEST_F(TwoHeads, TheMainWindowComesBackOnTheHeadItWasClosedOn) {
    const struct {
        const char* What;
        QRect Placed; // the frame's bounds the engineer gives the window
        bool Maximised;
        int Head; // the head it comes back on
        QRect Restored;
    } rows[] = {
        {"on the second head", {1400, 100, 900, 650}, false, 1, {1400, 100, 900, 650}},
        {"across both heads, most on the second", {1191, 148, 900, 650}, false, 1, {1280, 148, 900, 650}},
        {"across both heads, most on the first", {700, 100, 900, 650}, false, 0, {380, 100, 900, 650}},
        {"on the first head", {100, 80, 900, 650}, false, 0, {100, 80, 900, 650}},
        {"maximised on the second head", {1400, 100, 900, 650}, true, 1, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        ASSERT_NO_FATAL_FAILURE(Start());
        PlaceByOuterBounds(*form, row.Placed);
        ExpectFrame(row.Placed);
        if (row.Maximised) {
            form->setWindowState(form->windowState() | Qt::WindowMaximized);
            ExpectMaximisedOn(Head(row.Head));
        }
        const QRect closed = OuterBounds(*form);
        Close();

        EXPECT_EQ(StoredPlace(), closed);
        TParameters stored;
        ASSERT_TRUE(stored.LoadSettings());
        EXPECT_EQ(stored.Settings->GetWindowMaximized(), row.Maximised);

        ASSERT_NO_FATAL_FAILURE(Start());
        if (row.Maximised) {
            ExpectMaximisedOn(Head(row.Head));
        } else {
            ExpectFrame(row.Restored);
        }
        EXPECT_TRUE(WaitFor([&] { return form->screen() == Head(row.Head); }))
            << form->screen()->name().toStdString();
        DesktopPicture(form.get(), std::string("restored ") + row.What);
        Close();
    }
}

// Settings that place the window where no head is any more (a head unplugged since, or another
// desktop): the window opens on the primary head, centred, at its stored size.
TEST_F(TwoHeads, AWindowStoredWhereNoHeadIsOpensOnThePrimaryOne) {
    ASSERT_NO_FATAL_FAILURE(StorePlace(QRect(2700, 100, 900, 650), false));
    ASSERT_NO_FATAL_FAILURE(Start());
    const QRect free = Head(0)->availableGeometry();
    ExpectFrame(QRect(free.x() + (free.width() - 900) / 2, free.y() + (free.height() - 650) / 2, 900, 650));
    EXPECT_EQ(form->screen(), Head(0));
    DesktopPicture(form.get(), "stored where no head is");
}

// The first start, without a settings file: the window's frame is 1024 x 768, centred in the
// primary head's free area.
TEST_F(TwoHeads, AFirstStartIsCentredOnThePrimaryHead) {
    ASSERT_FALSE(std::filesystem::exists(installation.SettingsFile()));
    ASSERT_NO_FATAL_FAILURE(Start());
    const QRect free = Head(0)->availableGeometry();
    ExpectFrame(QRect(free.x() + (free.width() - 1024) / 2, free.y() + (free.height() - 768) / 2, 1024, 768));
    EXPECT_EQ(form->screen(), Head(0));
    DesktopPicture(form.get(), "first start");
}

// A window manager too busy to frame the window in the program's short wait for the frame (here
// stopped meanwhile, and the wait ended at once) frames it later: each time the engineer closes
// the window and starts the program again, the window comes back with the bounds it was closed
// with, not smaller or larger by what the frame's estimate missed.
TEST_F(TwoHeads, AWindowFramedLateKeepsItsBoundsFromStartToStart) {
    const QRect bounds(1400, 100, 900, 650);
    ASSERT_NO_FATAL_FAILURE(StorePlace(bounds, false));
    for (int start = 1; start <= 10; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        struct TGoingOn {
            ~TGoingOn() { TwoHeadsWindowManager().Resume(); }
        } goingOn;
        ASSERT_TRUE(TwoHeadsWindowManager().Pause());
        ASSERT_NO_FATAL_FAILURE(Open());
        ASSERT_NO_FATAL_FAILURE(EndFrameWait(bounds.size()));
        ASSERT_TRUE(TwoHeadsWindowManager().Resume());
        ExpectFrame(bounds);
        EXPECT_TRUE(WaitFor([&] { return !Fitting(); })) << "the late frame was never fitted";
        EXPECT_EQ(OuterBounds(*form), bounds);
        Close();
        EXPECT_EQ(StoredPlace(), bounds);
    }
}

// Someone else (an engineer's tool, as a rule of the window manager does) sizes the window as it
// appears: the request reaches the window manager right after the window's own to be shown, while
// the window manager is too busy to frame the window (here stopped meanwhile). The window keeps
// that size whether the program hears of it before or after it fits its frame (a race), and the
// next start opens it with the bounds it was closed with.
TEST_F(TwoHeads, ASizeGivenAsTheWindowAppearsIsKeptThisStartAndTheNext) {
    const QRect bounds(1400, 100, 900, 650);
    const QSize given(1000, 700);
    xcb_connection_t* other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    struct TDisconnect {
        xcb_connection_t* Connection;
        ~TDisconnect() { xcb_disconnect(Connection); }
    } disconnect{other};
    for (int start = 1; start <= 5; ++start) {
        SCOPED_TRACE("start " + std::to_string(start));
        ASSERT_NO_FATAL_FAILURE(StorePlace(bounds, false));
        {
            struct TGoingOn {
                ~TGoingOn() { TwoHeadsWindowManager().Resume(); }
            } goingOn;
            ASSERT_TRUE(TwoHeadsWindowManager().Pause());
            ASSERT_NO_FATAL_FAILURE(Open());
            // The display has the program's request to show the window before the other's.
            xcb_connection_t* own =
                qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
            std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
            const std::array<uint32_t, 2> size{uint32_t(given.width()), uint32_t(given.height())};
            xcb_configure_window(other, static_cast<xcb_window_t>(form->winId()),
                                 XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size.data());
            std::free(xcb_get_input_focus_reply(other, xcb_get_input_focus(other), nullptr));
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 60000));
        ASSERT_TRUE(WaitFor([&] {
            return FrameOnDisplay(form.get()).height() > form->height() && !Fitting();
        })) << "the window's frame was never fitted";
        EXPECT_EQ(form->size(), given) << form->width() << "x" << form->height();
        const QRect closed = OuterBounds(*form);
        EXPECT_EQ(closed.size(), given.grownBy(form->windowHandle()->frameMargins()));
        Close();
        EXPECT_EQ(StoredPlace(), closed);

        ASSERT_NO_FATAL_FAILURE(Start());
        ExpectFrame(closed);
        EXPECT_EQ(form->size(), given);
        Close();
    }
}

} // namespace
