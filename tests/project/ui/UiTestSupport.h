#pragma once
// Helpers of the window-side tests: the built language libraries through the language loader,
// temporary folders and driving modal dialogs.

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "platform/win/SpecialFolders.h"
#include "project/GetResources.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/ModalWindows.h"

// Language numbers of the loader.
inline constexpr int32_t kGerman = 2;
inline constexpr int32_t kEnglish = 3;
inline constexpr int32_t kFrench = 8;

inline QString Q(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

// The temporary folder's path as a QString.
inline QString QPath(const TTempFolder& folder) {
    return QString::fromStdString(folder.Path().string());
}

// The language loader over the libraries of the build: the program folder is the build's bin/,
// and there is no shared folder, so only the built libraries count.
class TLanguageFixture : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* lang : {"eng", "fra"})
            ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(QUELVO_BIN_DIR) /
                                                (std::string("QuelvoResources_") + lang + ".so")))
                << "language library " << lang << " not built";
        Win::TPlatformLocations loc;
        loc.ProgramFile = std::filesystem::path(QUELVO_BIN_DIR) / "QuelvoHelmquad";
        loc.MachineHive = temp_.Path() / "machine.reg"; // missing: no common-files folder
        loc.UserConfigFolder = temp_.Path() / "config";
        Win::SetPlatformLocations(loc);
        LanguageLoader = std::make_unique<TGetResources>(static_cast<uint8_t>(kEnglish - 1));
        ASSERT_TRUE(LanguageLoader->HasTextFunction());
    }
    void TearDown() override {
        LanguageLoader.reset();
        Win::ResetPlatformLocations();
        for (auto& c : MsgDlgCaptions) c.clear();
        for (auto& c : MsgDlgButtonCaptions) c.clear();
    }
    void Select(int32_t number) { ASSERT_TRUE(LanguageLoader->SelectLanguage(number)); }

    TTempFolder temp_;
};

namespace ui_test_detail {
// Whether the running test recorded a failure at or after the result part `from`.
inline bool FailedSince(int from) {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr) return false;
    const ::testing::TestResult* result = info->result();
    for (int i = from; i < result->total_part_count(); ++i)
        if (result->GetTestPartResult(i).failed()) return true;
    return false;
}
inline int PartCount() {
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return info ? info->result()->total_part_count() : 0;
}
// Closes every open modal window (innermost first), so that exec() returns.
inline void CloseModalWindows() {
    for (int i = 0; i < 16; ++i) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) return;
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->reject();
        else
            modal->close();
    }
}
} // namespace ui_test_detail

// Runs action on the next modal window once it is shown and its own event loop runs
// (TModalWindowWatch). The action must close the window. It fails fast: when an assertion inside
// the action fails, the open modal windows are closed at once, so exec() returns and the test
// ends with the failure; a window that the action leaves open is closed, and the test failed, when
// its event loop is next idle. Keep the returned handle while the window is
// expected: dropped before a modal window was shown, it fails the test.
class [[nodiscard]] TModalAction {
public:
    explicit TModalAction(std::function<void(QWidget*)> action)
        : action_(std::move(action)), watch_([this](QWidget* modal) { Act(modal); }) {}
    ~TModalAction() {
        if (!acted_) ADD_FAILURE() << "no modal window was shown";
    }
    TModalAction(const TModalAction&) = delete;
    TModalAction& operator=(const TModalAction&) = delete;

private:
    void Act(QWidget* modal) {
        if (acted_) return;
        acted_ = true;
        const int before = ui_test_detail::PartCount();
        action_(modal);
        if (ui_test_detail::FailedSince(before)) {
            ui_test_detail::CloseModalWindows();
            return;
        }
        // Looked at when the window's loop is next idle (a zero timer, after every pending event).
        QPointer<QWidget> window(modal);
        QTimer::singleShot(0, &watch_, [window] {
            if (window && window->isVisible()) {
                ADD_FAILURE() << "the modal window stayed open after the test's action";
                ui_test_detail::CloseModalWindows();
            }
        });
    }
    std::function<void(QWidget*)> action_;
    bool acted_ = false;
    TModalWindowWatch watch_;
};
inline TModalAction WhenModalShown(std::function<void(QWidget*)> action) {
    return TModalAction(std::move(action));
}
