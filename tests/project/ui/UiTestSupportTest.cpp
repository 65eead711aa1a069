// The modal-dialog helper fails fast: a failing assertion inside the action closes the dialog,
// so exec() returns at once and the test ends with the failure instead of hanging.

#include <QDialog>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/project/ui/UiTestSupport.h"

namespace {

// A helper that does not do what it should would leave exec() waiting: the child gives up with
// its own code instead of hanging (a safety net only; the helper itself waits on no clock).
void ExitIfStillWaiting() {
    QTimer::singleShot(120000, [] { std::_Exit(5); });
}

// The texts of the failures the running test recorded.
std::vector<std::string> FailureTexts() {
    std::vector<std::string> texts;
    const ::testing::TestResult* result = ::testing::UnitTest::GetInstance()->current_test_info()->result();
    for (int i = 0; i < result->total_part_count(); ++i)
        if (result->GetTestPartResult(i).failed()) texts.emplace_back(result->GetTestPartResult(i).message());
    return texts;
}

// Runs a dialog whose action fails an assertion (and does not close it), then exits with 3 when
// exec() came back with that failure as the only one, else with 4. Closed late, by the wait for
// an action that leaves the dialog open, it would have a second failure saying so.
[[noreturn]] void RunDialogWithFailingAction() {
    QDialog dialog;
    const auto modalAction =
        WhenModalShown([](QWidget*) { ASSERT_TRUE(false) << "failing inside the dialog"; });
    ExitIfStillWaiting();
    dialog.exec();
    const std::vector<std::string> failures = FailureTexts();
    const bool atOnce =
        failures.size() == 1 && failures[0].find("failing inside the dialog") != std::string::npos;
    std::exit(atOnce ? 3 : 4);
}

// The action neither fails nor closes the dialog: once the dialog's loop has nothing left to do,
// the dialog is closed and the test failed (exit 3), never left waiting.
[[noreturn]] void RunDialogLeftOpen() {
    QDialog dialog;
    const auto modalAction = WhenModalShown([](QWidget*) {});
    ExitIfStillWaiting();
    dialog.exec();
    const std::vector<std::string> failures = FailureTexts();
    const bool closed = failures.size() == 1 && failures[0].find("stayed open") != std::string::npos;
    std::exit(closed ? 3 : 4);
}

// No modal window is shown while the action waits for one: the test fails (exit 3).
[[noreturn]] void RunWithoutDialog() {
    {
        const auto modalAction = WhenModalShown([](QWidget* modal) { modal->close(); });
        QApplication::processEvents();
    }
    const std::vector<std::string> failures = FailureTexts();
    std::exit(failures.size() == 1 && failures[0].find("no modal window") != std::string::npos ? 3 : 4);
}

} // namespace

TEST(UiTestSupportDeathTest, NoModalWindowShownFails) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunWithoutDialog(), ::testing::ExitedWithCode(3), "");
}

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
    const auto modalAction = WhenModalShown([](QWidget* modal) { qobject_cast<QDialog*>(modal)->accept(); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
}
