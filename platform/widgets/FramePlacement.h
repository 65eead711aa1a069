#pragma once
// A top-level window placed and kept by its outer bounds: its frame (title bar and borders, which
// the window manager adds) included, as the program stores and checks them against the screen's
// free area. Qt's own geometry is the client area's.

#include <QMargins>
#include <QRect>

class QWidget;

// Places `window` (not shown yet, or shown) so that its frame has the bounds `outer`. Before the
// window manager has framed it, the frame is estimated (from another framed window of the
// program, else from the style); once the window is framed, its size is set again so that the
// frame has those bounds exactly, unless it is maximised, full-screen or minimised by then.
void PlaceByOuterBounds(QWidget& window, const QRect& outer);

// The outer bounds of `window` as they are stored: its frame's, or those of its normal size and
// place while it is maximised. The client area's while it has no frame.
QRect OuterBounds(const QWidget& window);
