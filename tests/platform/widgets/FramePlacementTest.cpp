// A window placed by its outer bounds on a real display that no window manager frames: the frame
// estimated before the window is shown is taken back once it is on screen, so the window keeps
// the bounds asked for (and stored bounds do not shrink from one start to the next).
#include "platform/widgets/FramePlacement.h"
#include "tests/support/WaitFor.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

TEST(FramePlacement, AWindowNoWindowManagerFramesKeepsItsBounds) {
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "the suite runs on a display";
    for (const QRect outer : {QRect(40, 30, 640, 480), QRect(0, 0, 800, 600)}) {
        QWidget window;
        PlaceByOuterBounds(window, outer);
        window.show();
        ASSERT_TRUE(WaitFor([&] {
            return window.windowHandle()->isExposed() &&
                   window.findChildren<QObject*>(QStringLiteral("OuterBoundsFit")).isEmpty();
        }));
        EXPECT_EQ(window.windowHandle()->frameMargins(), QMargins());
        EXPECT_EQ(window.geometry(), outer);
        EXPECT_EQ(OuterBounds(window), outer);
    }
}

} // namespace
