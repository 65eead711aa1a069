#pragma once
// Where the main window opens: the placement stored in the settings, checked against the
// desktop's monitors; and how a page of the window shares its width.

#include <cstdint>
#include <span>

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

// A rectangle in the desktop's pixels: a monitor left of or above the primary one has negative
// coordinates.
struct TDesktopRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Width = 0;
    int32_t Height = 0;
};

// A monitor of the desktop the window opens on.
struct TMonitorFacts {
    TDesktopRect Bounds;        // the whole monitor
    TDesktopRect Free;          // its free area: less the task bars and docks on it
    int32_t PixelsPerInch = 96; // the window's own pixels per inch there
    bool Primary = false;
};

inline constexpr int32_t kDefaultWindowWidth = 1024;
inline constexpr int32_t kDefaultWindowHeight = 768;

// Top and left of settings that hold no place yet: the window opens centred at 1024 x 768.
inline constexpr int32_t kUnplacedWindow = -1;

// The placement the window opens with, frame included, in the desktop's pixels. Its monitor is the
// one that holds most of the stored bounds (the primary one on a tie), or the primary one (the
// first when none is marked) when no monitor holds any of them or nothing was stored (no width or
// height, or top and left both kUnplacedWindow: a window 1024 x 768, centred). There:
// - a stored maximised state gives a centred 1024 x 768 window that is then maximised;
// - stored bounds within the monitor's free area are kept as they are;
// - otherwise the stored size is kept when it fits the free area: moved the least way into it on
//   the monitor that holds part of the bounds, centred on the primary one when none does;
// - otherwise the window is 1024 x 768, centred;
// and a window larger than the free area at the window's pixels per inch is maximised. A centred
// window taller or wider than the free area starts at its top or left edge, so that its title
// bar is on the monitor once it is restored from maximised. No monitor at all counts as one of
// no pixels at the desktop's origin.
TWindowPlacement RestoredPlacement(const TWindowPlacement& Stored, std::span<const TMonitorFacts> Monitors);

// The same on a single screen at the desktop's origin, its task bar at the bottom.
TWindowPlacement RestoredPlacement(const TWindowPlacement& Stored, const TScreenFacts& Screen);

// The width of the geometry tree's panel on the table-input page (the load tree takes the rest):
// half the page control's width, the half truncated towards zero, as long as both trees get the
// width their rows need; otherwise the geometry tree gets less or more so that both do. A page
// too narrow for both needs gives the geometry tree its need, and the page scrolls sideways.
int32_t GeometryTreePanelWidth(int32_t PageControlWidth, int32_t PageWidth, int32_t GeometryNeed,
                               int32_t LoadNeed);
