// The desktop tests of two screens side by side: a laptop's 1024 x 768 (the primary one, left)
// and a 1280 x 1024 one to its right, on a display of their own with a window manager the program
// starts before its application object.

#include "tests/support/CrashBacktrace.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WindowManager.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    WriteCallStackOnFault();
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    TVirtualDisplay display;
    TWindowManager windowManager;
    std::string error;
    if (!display.Start({"1024x768", "1280x1024"}, error) || !windowManager.Start(error)) {
        std::fprintf(stderr, "no display with two screens: %s\n", error.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quelvo Test"));
    return RUN_ALL_TESTS();
}
