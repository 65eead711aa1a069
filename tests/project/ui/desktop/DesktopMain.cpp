// The desktop tests run with one application object on the display (xcb) under a window manager
// the program starts before it.

#include "tests/support/WindowManager.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "xcb", 0);
    ::testing::InitGoogleTest(&argc, argv);
    TWindowManager windowManager;
    // Listing the tests needs no window manager.
    if (!::testing::GTEST_FLAG(list_tests)) {
        std::string error;
        if (!windowManager.Start(error)) {
            std::fprintf(stderr, "no window manager: %s\n", error.c_str());
            return 1;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quelvo Test"));
    return RUN_ALL_TESTS();
}
