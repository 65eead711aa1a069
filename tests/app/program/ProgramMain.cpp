// The program's starts run on a display of this test program's own (one 1280 x 1024 screen, no
// window manager): the programs they start come and go there, beside the other suites' tests
// and without taking their focus.

#include "tests/support/CrashBacktrace.h"
#include "tests/support/VirtualDisplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    WriteCallStackOnFault();
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (::testing::GTEST_FLAG(list_tests)) return RUN_ALL_TESTS();
    TVirtualDisplay display;
    std::string error;
    if (!display.Start({"1280x1024"}, error)) {
        std::fprintf(stderr, "no display: %s\n", error.c_str());
        return 1;
    }
    return RUN_ALL_TESTS();
}
