#pragma once
// The main window on a desktop of two 1280 x 1024 heads side by side on one X screen (two monitors
// of one display, the left one primary): the suites' fixture, which starts and closes the window
// and stores its place in the settings file, and their program, which makes the display and, where
// the suite asks for one, starts a window manager on it.

#include "tests/app/AppTestSupport.h"
#include "tests/project/ui/desktop/DesktopTestSupport.h"
#include "tests/support/CrashBacktrace.h"
#include "tests/support/DisplayMonitors.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/WindowManager.h"

#include "project/ProjectDocument.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

// The window manager the suite's program started on its display; none where it started none.
inline TWindowManager* twoHeadsWindowManager = nullptr;

// The window manager of the display, for the tests that stop it for a while.
inline TWindowManager& TwoHeadsWindowManager() {
    return *twoHeadsWindowManager;
}

// Runs the suite's tests on a display of the program's own with two heads, under a window manager
// started before the application object where `withWindowManager` says so (the application reads
// what the window manager supports when it connects).
inline int RunOnTwoHeads(int argc, char** argv, bool withWindowManager) {
    WriteCallStackOnFault();
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    ::testing::InitGoogleTest(&argc, argv);
    TVirtualDisplay display;
    TDisplayMonitors monitors;
    TWindowManager windowManager;
    twoHeadsWindowManager = withWindowManager ? &windowManager : nullptr;
    // Listing the tests needs no display (and no application object).
    if (!::testing::GTEST_FLAG(list_tests)) {
        std::string error;
        if (!display.Start({"2560x1024"}, error) ||
            !monitors.Split({{0, 0, 1280, 1024}, {1280, 0, 1280, 1024}}, error) ||
            (withWindowManager && !windowManager.Start(error))) {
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

inline std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

// The head of the number, from the left; none past the last.
inline QScreen* Head(int number) {
    const QList<QScreen*> heads = QGuiApplication::primaryScreen()->virtualSiblings();
    return number < heads.size() ? heads[number] : nullptr;
}

class TTwoHeadsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        ASSERT_EQ(Head(0), QGuiApplication::primaryScreen());
        ASSERT_EQ(Head(0)->geometry(), QRect(0, 0, 1280, 1024));
        ASSERT_EQ(Head(1)->geometry(), QRect(1280, 0, 1280, 1024));
    }
    void TearDown() override {
        form.reset();
        EXPECT_EQ(answers.Unanswered(), 0) << "a modal window was left without an answer";
    }
    // Makes the main window as the program does (it reads its place from the settings file) and
    // shows it.
    void Open() {
        form = std::make_unique<TformQuelvoDuebelMain>(recorder.Services());
        ASSERT_TRUE(form->Started());
        form->show();
    }
    // Opens the main window and waits until the display shows it.
    void Start() {
        ASSERT_NO_FATAL_FAILURE(Open());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 60000));
    }
    // Opens the main window with the program's short wait for a frame as long as the test needs
    // (an hour): the window waits for its frame until the test's window manager tells one.
    void StartAwaitingFrame() {
        form = std::make_unique<TformQuelvoDuebelMain>(recorder.Services());
        ASSERT_TRUE(form->Started());
        ASSERT_NE(Fit(), nullptr) << "the window fits no frame";
        auto* wait = Fit()->findChild<QTimer*>(QStringLiteral("FrameWait"));
        ASSERT_NE(wait, nullptr) << "the window has no wait for a frame";
        wait->setInterval(3600 * 1000);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get(), 60000));
    }
    void Close() {
        EXPECT_TRUE(form->close());
        form.reset();
    }
    // What fits the window's place to the frame the window manager tells; none once it is fitted.
    QObject* Fit() const {
        return form->findChild<QObject*>(QStringLiteral("OuterBoundsFit"), Qt::FindDirectChildrenOnly);
    }
    // Ends the program's short wait for a frame at once: without a frame in the wait the window
    // takes the whole bounds, and then waits for a late frame only.
    void EndFrameWait(const QSize& bounds) {
        ASSERT_NE(Fit(), nullptr) << "the window fits no frame";
        const QPointer<QTimer> wait = Fit()->findChild<QTimer*>(QStringLiteral("FrameWait"));
        ASSERT_FALSE(wait.isNull()) << "the window has no wait for a frame";
        ASSERT_TRUE(WaitFor([&] { return !wait.isNull() && wait->isActive(); }))
            << "the window waits for no frame";
        const int interval = wait->interval();
        wait->start(0);
        const bool over =
            WaitFor([&] { return wait.isNull() || (form->size() == bounds && !wait->isActive()); });
        ASSERT_FALSE(wait.isNull()) << "the fit ended without a frame";
        wait->setInterval(interval);
        ASSERT_TRUE(over) << form->width() << "x" << form->height();
        ASSERT_NE(Fit(), nullptr) << "the fit ended without a frame";
    }
    // Stores the window's place in the settings file, as a close does.
    static void StorePlace(const QRect& bounds, bool maximised = false) {
        TParameters settings;
        settings.LoadSettings();
        settings.Settings->SetWindowLeft(bounds.left());
        settings.Settings->SetWindowTop(bounds.top());
        settings.Settings->SetWindowWidth(bounds.width());
        settings.Settings->SetWindowHeight(bounds.height());
        settings.Settings->SetWindowMaximized(maximised);
        ASSERT_TRUE(settings.SaveSettings());
    }

    TTestApplicationFirst application; // before the members that need it
    TTestInstallation installation;
    TMessageRecorder recorder;
    TDialogAnswers answers;
    std::unique_ptr<TformQuelvoDuebelMain> form;
};
