// Where windows go with a laptop's 1024 x 768 screen (primary, left) and a 1280 x 1024 screen to
// its right, under a window manager: the main window by its stored bounds, frame and title bar
// included, within the small screen's free area; the tooltips of a window on the second screen on
// that screen, within its free area.

#include "tests/project/ui/UiTestSupport.h"
#include "tests/project/ui/desktop/DesktopTestSupport.h"

#include "app/core/WindowPlacement.h"
#include "platform/widgets/FramePlacement.h"
#include "platform/widgets/PlainText.h"
#include "platform/widgets/VirtualTrees.h"
#include "project/ui/MyTntDialogs.h"
#include "tests/support/ShownText.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QToolTip>

#include <string>
#include <vector>

namespace {

std::string Text(const QRect& r) {
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

QScreen* SecondScreen() {
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != QGuiApplication::primaryScreen()) return screen;
    return nullptr;
}

class TwoScreens : public TLanguageFixture {
protected:
    void SetUp() override {
        TLanguageFixture::SetUp();
        ASSERT_EQ(QGuiApplication::screens().size(), 2);
        ASSERT_EQ(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 1024, 768));
        ASSERT_NE(SecondScreen(), nullptr);
    }
};

// The main window opens by the placement its settings store, as the program applies it: checked
// against the primary screen's free area, the frame placed by the bounds. Its frame, title bar
// included, lies in the free area; a window that is not maximised has the bounds asked for.
TEST_F(TwoScreens, TheMainWindowsTitleBarStaysOnASmallScreen) {
    const struct {
        const char* What;
        TWindowPlacement Stored;
    } rows[] = {{"new settings", {-1, -1, 0, 0, false}},
                {"stored maximised", {0, 0, 1024, 768, true}},
                {"stored 0, 0, 800 x 600", {0, 0, 800, 600, false}},
                {"stored 100, 50, 900 x 650", {100, 50, 900, 650, false}}};
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_LT(free.height(), 768) << "the window manager keeps no tool bar";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.What);
        QMainWindow window;
        const TScreenFacts facts{free.width(), free.height(), 0, 96};
        const TWindowPlacement p = RestoredPlacement(row.Stored, facts);
        const QRect outer(free.left() + p.Left, free.top() + p.Top, p.Width, p.Height);
        PlaceByOuterBounds(window, outer);
        if (p.Maximized) window.setWindowState(window.windowState() | Qt::WindowMaximized);
        window.show();
        WaitForFrame(&window);
        if (!p.Maximized) {
            ASSERT_TRUE(WaitFor([&] { return FrameOnDisplay(&window) == outer; }))
                << Text(FrameOnDisplay(&window)) << " asked " << Text(outer);
        } else {
            // The window's state says maximised as soon as the program asks for it; the window
            // manager maximises its frame later, into the whole free area.
            ASSERT_TRUE(WaitFor([&] { return window.isMaximized() && FrameOnDisplay(&window) == free; }))
                << Text(FrameOnDisplay(&window)) << " maximised in " << Text(free);
        }
        const QRect frame = FrameOnDisplay(&window);
        EXPECT_TRUE(free.contains(frame)) << Text(frame) << " in " << Text(free);
        // Stored as it was asked for: the frame's bounds.
        if (!p.Maximized) {
            EXPECT_EQ(OuterBounds(window), outer);
        }
        ScreenPicture(&window, std::string("main window, ") + row.What);
    }
}

// A window on the second screen, active.
struct TWindowOnSecondScreen {
    QWidget Window;
    TVirtualStringTree* Tree = new TVirtualStringTree(&Window);
    TWindowOnSecondScreen() {
        const QRect area = SecondScreen()->availableGeometry();
        Window.setScreen(SecondScreen());
        Window.setGeometry(area.left() + 100, area.bottom() - 300, 400, 200);
        Tree->setGeometry(0, 0, 400, 200);
        Window.show();
        Window.activateWindow();
    }
};

TEST_F(TwoScreens, MessagesOfAWindowOnTheSecondScreenGoOnIt) {
    TWindowOnSecondScreen second;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second.Window, 60000));
    ASSERT_EQ(second.Window.screen(), SecondScreen());
    const QRect area = SecondScreen()->availableGeometry();
    const QString text = QStringLiteral("Anchor refused\n") + QString(QStringLiteral("line\n")).repeated(400);
    // The program's own message form.
    {
        const auto modalAction = WhenModalShown([&](QWidget* modal) {
            WaitForFrame(modal);
            EXPECT_EQ(modal->screen(), SecondScreen());
            EXPECT_TRUE(area.contains(FrameOnDisplay(modal))) << Text(FrameOnDisplay(modal));
            ScreenPicture(modal, "message on the second screen");
            modal->findChild<QPushButton*>(QStringLiteral("OK"))->click();
        });
        EXPECT_EQ(LocalizedMessageDlg(text, mtError, {mbOK}, 0), mrOk);
    }
    // A plain message box, with and without the window named.
    for (QWidget* parent : {&second.Window, static_cast<QWidget*>(nullptr)}) {
        SCOPED_TRACE(parent != nullptr ? "with its window" : "without a window");
        const auto modalAction = WhenModalShown([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            WaitForFrame(box);
            EXPECT_EQ(box->screen(), SecondScreen());
            EXPECT_TRUE(area.contains(FrameOnDisplay(box))) << Text(FrameOnDisplay(box));
            box->button(QMessageBox::Ok)->click();
        });
        EXPECT_EQ(ShowPlainMessageBox(parent, QMessageBox::Critical, QStringLiteral("Quelvo Helmquad"), text),
                  QMessageBox::Ok);
    }
}

// A tree's tooltip of a window on the second screen, also one that looks like markup and is far
// wider than that screen, goes on that screen and stays within its free area.
TEST_F(TwoScreens, TooltipsOfAWindowOnTheSecondScreenStayOnIt) {
    TWindowOnSecondScreen second;
    ASSERT_TRUE(QTest::qWaitForWindowActive(&second.Window, 60000));
    TVirtualStringTree* tree = second.Tree;
    QString hint;
    const PVirtualNode node = RowWithHint(*tree, hint);
    const QRect area = SecondScreen()->availableGeometry();
    for (const QString& text :
         {QStringLiteral("<b>Cause</b> ") + QString(QStringLiteral("word ")).repeated(300)}) {
        SCOPED_TRACE(text.left(20).toStdString());
        hint = text;
        const QPoint at = tree->GetDisplayRect(node, 0).center();
        QPointer<QWidget> tip = ShowToolTip(tree->viewport(), at);
        ASSERT_NE(tip, nullptr);
        EXPECT_TRUE(area.contains(tip->geometry())) << Text(tip->geometry()) << " in " << Text(area);
        // Every word shown, wrapped.
        EXPECT_EQ(ShownToolTip().simplified(), text.simplified());
        ScreenPicture(tip, "tooltip on the second screen");
        QToolTip::hideText();
    }
}

} // namespace
