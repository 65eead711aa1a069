#pragma once
// Where the main window opens: the placement stored in the settings, checked against the
// screen; and how a page of the window shares its width.

#include <cstdint>

struct TScreenFacts {
    int32_t Width = 0;          // screen width in pixels
    int32_t Height = 0;         // screen height in pixels
    int32_t TaskBar = 0;        // screen height less work-area height
    int32_t PixelsPerInch = 96; // the window's own pixels per inch
};

// The window's outer bounds, its frame (title bar and borders) included, in the screen's pixels.
struct TWindowPlacement {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
    bool Maximized = false;
};

inline constexpr int32_t kDefaultWindowWidth = 1024;
inline constexpr int32_t kDefaultWindowHeight = 768;

// The placement the window opens with, frame included: a stored maximised state gives a centred
// 1024 x 768 window that is then maximised; a stored window partly off the screen's free area
// becomes 1024 x 768 centred; a window larger than the free area at the window's pixels per inch
// is maximised. A centred window taller or wider than the free area starts at its top or left
// edge, so that its title bar is on the screen once it is restored from maximised.
TWindowPlacement RestoredPlacement(const TWindowPlacement& Stored, const TScreenFacts& Screen);

// The width of the geometry tree's panel on the table-input page (the load tree takes the rest):
// half the page control's width, the half truncated towards zero, as long as both trees get the
// width their rows need; otherwise the geometry tree gets less or more so that both do. A page
// too narrow for both needs gives the geometry tree its need, and the page scrolls sideways.
int32_t GeometryTreePanelWidth(int32_t PageControlWidth, int32_t PageWidth, int32_t GeometryNeed,
                               int32_t LoadNeed);
