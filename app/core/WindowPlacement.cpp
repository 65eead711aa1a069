#include "app/core/WindowPlacement.h"

#include <algorithm>

namespace {

void CentreDefault(TWindowPlacement& p, const TScreenFacts& s) {
    p.Width = kDefaultWindowWidth;
    p.Height = kDefaultWindowHeight;
    p.Left = std::max(0, (s.Width - kDefaultWindowWidth) / 2);
    p.Top = std::max(0, (s.Height - s.TaskBar - kDefaultWindowHeight) / 2);
}

} // namespace

TWindowPlacement RestoredPlacement(const TWindowPlacement& Stored, const TScreenFacts& Screen) {
    TWindowPlacement p;
    if (Stored.Maximized) {
        CentreDefault(p, Screen);
        p.Maximized = true;
        return p;
    }
    p = Stored;
    const int32_t usableHeight = Screen.Height - Screen.TaskBar;
    if (p.Left < 0 || p.Top < 0 || int64_t(p.Left) + p.Width > Screen.Width ||
        int64_t(p.Top) + p.Height > usableHeight)
        CentreDefault(p, Screen);
    const double scale = Screen.PixelsPerInch / 96.0;
    p.Maximized = p.Width * scale > Screen.Width || p.Height * scale > usableHeight;
    return p;
}

int32_t GeometryTreePanelWidth(int32_t PageControlWidth, int32_t PageWidth, int32_t GeometryNeed,
                               int32_t LoadNeed) {
    return std::max(GeometryNeed, std::min(PageControlWidth / 2, PageWidth - LoadNeed));
}
