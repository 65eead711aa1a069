// The message a calculation's code is shown with: its own text, else the initialisation error,
// with the code kept in the failure log when it had no text.
#include "project/CalcOutcome.h"

#include "tests/support/FailureLogCapture.h"

#include <gtest/gtest.h>

using namespace quelvo::app;

TEST(CalcMessageTextId, TheCodesOwnTextElseTheInitialisationErrorWithTheCodeLogged) {
    const auto hasText = [](int32_t id) { return id == 9 || id == CalcInitError; };
    struct Row {
        int32_t code;
        int32_t shown;
        std::vector<std::string> log;
    } rows[] = {
        {9, 9, {}},
        {CalcInitError, CalcInitError, {}},
        {0, CalcInitError, {}},
        {-1, CalcInitError, {}}, // the driver's own failure: its cause is logged by the driver
        {4711, CalcInitError, {"Calculation answered 4711, a code without a text"}},
    };
    for (const Row& r : rows) {
        const TFailureLogCapture log;
        EXPECT_EQ(CalcMessageTextId(r.code, hasText), r.shown) << r.code;
        EXPECT_EQ(log.Lines, r.log) << r.code;
    }
}
