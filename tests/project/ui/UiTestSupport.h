#pragma once
// Helpers of the window-side tests: the built language libraries through the language loader,
// temporary folders and driving modal dialogs.

#include <QApplication>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "../../platform/PlatformTestSupport.h"
#include "GetResources.h"
#include "SpecialFolders.h"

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
            if (!std::filesystem::exists(std::filesystem::path(QUELVO_BIN_DIR) /
                                         (std::string("QuelvoResources_") + lang + ".so")))
                GTEST_SKIP() << "language libraries not built";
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

// Runs action on the modal window once it is shown (polling, so it also works when the modal
// window opens only after some event processing). The action must close the window.
inline void WhenModalShown(std::function<void(QWidget*)> action) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, action, tries] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            timer->stop();
            timer->deleteLater();
            action(modal);
        } else if (++*tries > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "no modal window was shown";
        }
    });
    timer->start();
}
