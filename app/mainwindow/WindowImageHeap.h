#pragma once
// The C library's heap kept ready for the repaints of the main window's image.

class QWidget;

// From now on, whenever `window`'s image changes its size in device pixels (a resize, a
// maximise, a move to a screen of another scale), the heap is made to serve the repaint copies of
// the new image before the window repaints at that size (PrepareHeapForWindowImage), and once for
// its size now. Lives as long as the window.
void FollowWindowImageSize(QWidget* window);
