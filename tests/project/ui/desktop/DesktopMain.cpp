// The desktop tests run with one application object on a display of their own (one 1280 x 1024
// screen) under a window manager the program starts before it: no other test program's windows
// take the focus there, and no other program's window manager serves it or ends under it.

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
    if (!display.Start({"1280x1024"}, error) || !windowManager.Start(error)) {
        std::fprintf(stderr, "no display with a window manager: %s\n", error.c_str());
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Quelvo Test"));
    return RUN_ALL_TESTS();
}
