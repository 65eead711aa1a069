// The modal-dialog helper fails fast: a failing assertion inside the action closes the dialog,
// so exec() returns at once and the test ends with the failure instead of hanging.

#include <QDialog>
#include <QElapsedTimer>

#include "tests/project/ui/UiTestSupport.h"

namespace {

// Runs a dialog whose action fails an assertion (and does not close it), then exits with 3 when
// exec() came back within two seconds and the failure was recorded, else with 4.
[[noreturn]] void RunDialogWithFailingAction() {
    QDialog dialog;
    WhenModalShown([](QWidget*) { ASSERT_TRUE(false) << "failing inside the dialog"; });
    QElapsedTimer clock;
    clock.start();
    dialog.exec();
    const bool fast = clock.elapsed() < 2000;
    std::exit(fast && ::testing::Test::HasFailure() ? 3 : 4);
}

// The action neither fails nor closes the dialog: after the grace time the dialog is closed
// and the test failed (exit 3), never left waiting.
[[noreturn]] void RunDialogLeftOpen() {
    QDialog dialog;
    WhenModalShown([](QWidget*) {});
    QElapsedTimer clock;
    clock.start();
    dialog.exec();
    const bool bounded = clock.elapsed() < kModalGraceMs + 3000;
    std::exit(bounded && ::testing::Test::HasFailure() ? 3 : 4);
}

} // namespace

TEST(UiTestSupportDeathTest, FailingActionClosesTheDialogAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunDialogWithFailingAction(), ::testing::ExitedWithCode(3), "");
}

TEST(UiTestSupportDeathTest, DialogLeftOpenIsClosedAndFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunDialogLeftOpen(), ::testing::ExitedWithCode(3), "");
}

TEST(UiTestSupport, ActionThatClosesTheDialogPasses) {
    QDialog dialog;
    WhenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}
