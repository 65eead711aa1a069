// The main window on a desktop of two 1280 x 1024 heads side by side on one X screen (two
// monitors of one display, the left one primary), on a display of the program's own where no
// window manager runs.

#include "tests/app/AppTestSupport.h"
#include "tests/support/CrashBacktrace.h"
#include "tests/support/DisplayMonitors.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    WriteCallStackOnFault();
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::testing::InitGoogleTest(&argc, argv);
    TVirtualDisplay display;
    TDisplayMonitors monitors;
    // Listing the tests needs no display (and no application object).
    if (!::testing::GTEST_FLAG(list_tests)) {
        std::string error;
        if (!display.Start({"2560x1024"}, error) ||
            !monitors.Split({{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}}, error)) {
            std::fprintf(stderr, "no display of two heads: %s\n", error.c_str());
            return 1;
        }
        TestApplication();
    }
    const int result = RUN_ALL_TESTS();
    // The application goes before its display: a display that goes first breaks its connection,
    // and the toolkit ends the program for that.
    if (!::testing::GTEST_FLAG(list_tests)) delete &TestApplication();
    return result;
}
