#include "app/core/WindowPlacement.h"

#include <algorithm>

namespace {

int64_t Right(const TDesktopRect& r) {
    return int64_t(r.Left) + r.Width;
}
int64_t Bottom(const TDesktopRect& r) {
    return int64_t(r.Top) + r.Height;
}

TDesktopRect BoundsOf(const TWindowPlacement& p) {
    return {p.Left, p.Top, p.Width, p.Height};
}

// The area the two rectangles share, in square pixels.
int64_t SharedArea(const TDesktopRect& a, const TDesktopRect& b) {
    const int64_t width = std::min(Right(a), Right(b)) - std::max(a.Left, b.Left);
    const int64_t height = std::min(Bottom(a), Bottom(b)) - std::max(a.Top, b.Top);
    return width > 0 && height > 0 ? width * height : 0;
}

bool Contains(const TDesktopRect& outer, const TDesktopRect& inner) {
    return inner.Left >= outer.Left && inner.Top >= outer.Top && Right(inner) <= Right(outer) &&
           Bottom(inner) <= Bottom(outer);
}

// Centred in the free area at the given size; one larger than the free area starts at its top or
// left edge.
void Centre(TWindowPlacement& p, const TDesktopRect& free, int32_t width, int32_t height) {
    p.Width = width;
    p.Height = height;
    p.Left = int32_t(free.Left + std::max<int64_t>(0, (int64_t(free.Width) - width) / 2));
    p.Top = int32_t(free.Top + std::max<int64_t>(0, (int64_t(free.Height) - height) / 2));
}

void CentreDefault(TWindowPlacement& p, const TDesktopRect& free) {
    Centre(p, free, kDefaultWindowWidth, kDefaultWindowHeight);
}

// The least move that brings a span of `size` starting at `start` into the free span.
int32_t MovedInto(int32_t start, int32_t size, int32_t freeStart, int32_t freeSize) {
    const int64_t last = int64_t(freeStart) + freeSize - size;
    return int32_t(std::clamp<int64_t>(start, freeStart, std::max<int64_t>(freeStart, last)));
}

} // namespace

TWindowPlacement RestoredPlacement(const TWindowPlacement& Stored, std::span<const TMonitorFacts> Monitors) {
    static const TMonitorFacts kNoMonitor{};
    if (Monitors.empty()) Monitors = std::span<const TMonitorFacts>(&kNoMonitor, 1);
    const auto primaryAt =
        std::find_if(Monitors.begin(), Monitors.end(), [](const TMonitorFacts& m) { return m.Primary; });
    const TMonitorFacts& primary = primaryAt != Monitors.end() ? *primaryAt : Monitors.front();

    // The monitor that holds most of the stored bounds; the primary one keeps a tie.
    const TDesktopRect stored = BoundsOf(Stored);
    // Settings that hold no place yet (their top and left say so) give the default window on the
    // primary monitor, whatever size they hold.
    const bool unplaced = Stored.Left == kUnplacedWindow && Stored.Top == kUnplacedWindow;
    const bool sized = !unplaced && Stored.Width > 0 && Stored.Height > 0;
    const TMonitorFacts* home = &primary;
    int64_t held = sized ? SharedArea(stored, primary.Bounds) : 0;
    if (sized)
        for (const TMonitorFacts& m : Monitors) {
            const int64_t area = SharedArea(stored, m.Bounds);
            if (area > held) {
                home = &m;
                held = area;
            }
        }
    const TDesktopRect& free = home->Free;

    TWindowPlacement p;
    if (Stored.Maximized) {
        CentreDefault(p, free);
        p.Maximized = true;
        return p;
    }
    if (held > 0 && Contains(free, stored)) {
        p = Stored;
    } else if (sized && Stored.Width <= free.Width && Stored.Height <= free.Height) {
        if (held > 0) {
            p = Stored;
            p.Left = MovedInto(Stored.Left, Stored.Width, free.Left, free.Width);
            p.Top = MovedInto(Stored.Top, Stored.Height, free.Top, free.Height);
        } else {
            Centre(p, free, Stored.Width, Stored.Height);
        }
    } else {
        CentreDefault(p, free);
    }
    const double scale = home->PixelsPerInch / 96.0;
    p.Maximized = p.Width * scale > free.Width || p.Height * scale > free.Height;
    return p;
}

TWindowPlacement RestoredPlacement(const TWindowPlacement& Stored, const TScreenFacts& Screen) {
    const TMonitorFacts screen{{0, 0, Screen.Width, Screen.Height},
                               {0, 0, Screen.Width, Screen.Height - Screen.TaskBar},
                               Screen.PixelsPerInch,
                               true};
    return RestoredPlacement(Stored, std::span<const TMonitorFacts>(&screen, 1));
}

int32_t GeometryTreePanelWidth(int32_t PageControlWidth, int32_t PageWidth, int32_t GeometryNeed,
                               int32_t LoadNeed) {
    return std::max(GeometryNeed, std::min(PageControlWidth / 2, PageWidth - LoadNeed));
}
