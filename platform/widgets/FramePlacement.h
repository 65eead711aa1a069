#pragma once
// A top-level window placed and kept by its outer bounds: its frame (title bar and borders, which
// the window manager adds) included, as the program stores and checks them against the screen's
// free area. Qt's own geometry is the client area's.

#include <QMargins>
#include <QRect>

class QWidget;

// Places `window` (not shown yet, or shown) so that its frame has the bounds `outer`. Before the
// window manager has told the frame it put around the window, the frame is estimated (from another
// framed window of the program, else from the style; none where no window manager runs). Once the
// window is shown the fit follows it (FramePlacementRules.h): when the frame is told, or when a
// short wait passes without one (a window manager that draws none), the client area is asked for
// again so that the frame has those bounds, and asked once more when the window manager undoes
// the request; a frame that comes later still gives the bounds their size. The fit leaves a window
// maximised, full-screen or minimised, and the size or place the engineer gave it; a size given by
// anyone but the fit (also as the frame comes, or before an ask of the fit reached the window
// manager) is never undone.
void PlaceByOuterBounds(QWidget& window, const QRect& outer);

// The outer bounds of `window` as they are stored: its frame's, or those of its normal size and
// place while it is maximised. The client area's while it has no frame.
QRect OuterBounds(const QWidget& window);
