#pragma once
// What the desktop tests read from the display: the frame the window manager put around a window,
// and a picture of the whole screen for a look by eye.

#include <QApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include "platform/widgets/VirtualTrees.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <string>

// The whole screen, frames and all, for a look by eye: saved only when QUELVO_SCREENSHOTS names a
// folder.
inline void ScreenPicture(QWidget* window, const std::string& name) {
    const char* folder = std::getenv("QUELVO_SCREENSHOTS");
    if (folder == nullptr) return;
    // Painted and sent to the display before the display is read.
    window->repaint();
    QApplication::processEvents();
    window->screen()->grabWindow(0).save(QString::fromUtf8(folder) + QLatin1Char('/') +
                                         QString::fromStdString(name) + QStringLiteral(".png"));
}

// The frame the window manager put around a window, in screen coordinates, as the display has it:
// the window's outermost ancestor below the root window. The window itself while it is not
// framed.
inline QRect FrameOnDisplay(const QWidget* window) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    QRect frame;
    if (xcb_connection_has_error(connection) == 0) {
        xcb_window_t current = static_cast<xcb_window_t>(window->winId());
        for (int depth = 0; depth < 16; ++depth) {
            xcb_query_tree_reply_t* tree =
                xcb_query_tree_reply(connection, xcb_query_tree(connection, current), nullptr);
            if (tree == nullptr) break;
            const bool top = tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE;
            const xcb_window_t parent = tree->parent;
            std::free(tree);
            if (top) break;
            current = parent;
        }
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, current), nullptr);
        if (geometry != nullptr) {
            const int border = geometry->border_width;
            frame =
                QRect(geometry->x, geometry->y, geometry->width + 2 * border, geometry->height + 2 * border);
            std::free(geometry);
        }
    }
    xcb_disconnect(connection);
    return frame;
}

// Shows the tooltip that `widget` gives at `at` (its own coordinates), as a hover there does, and
// returns the tooltip's window once the display has exposed it; null when none is shown, or when
// it went while the display had not exposed it yet (the toolkit deletes a tooltip it hides).
inline QWidget* ShowToolTip(QWidget* widget, QPoint at) {
    QHelpEvent help(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &help);
    if (!QToolTip::isVisible()) return nullptr;
    QPointer<QWidget> tip;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QStringLiteral("qtooltip_label") && w->isVisible()) tip = w;
    const auto exposed = [&] {
        return tip != nullptr && tip->windowHandle() != nullptr && tip->windowHandle()->isExposed();
    };
    return WaitFor([&] { return tip == nullptr || exposed(); }) && exposed() ? tip.data() : nullptr;
}

// Gives the tree one row "cause" whose tooltip (hint) is `hint`, as a library's cause in the
// overview is; returns the row.
inline PVirtualNode RowWithHint(TVirtualStringTree& tree, QString& hint) {
    tree.AddColumn(QStringLiteral("Cause"), 300);
    tree.HintMode = THintMode::Hint;
    tree.OnGetText = [](PVirtualNode, int, QString& text) { text = QStringLiteral("cause"); };
    tree.OnGetHint = [&hint](PVirtualNode, int, QString& text) { text = hint; };
    return tree.AddChild(nullptr);
}

// Waits until the window manager has framed the window.
inline void WaitForFrame(QWidget* window) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 60000));
    ASSERT_TRUE(WaitFor([&] { return FrameOnDisplay(window).height() > window->height(); }))
        << "the window manager framed no window";
}
