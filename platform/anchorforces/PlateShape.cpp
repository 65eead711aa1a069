/*
 * Turns a plate layout code into a point outline, choosing the shape by the code's tens band and
 * scaling it from the plate widths, and reads an anchor's slotted-hole bits from a mask; nothing
 * is shared between calls.
 */
#include "PlateShape.h"

#include <cmath>
#include <numbers>

namespace sk {

namespace {

// Regular polygon about the origin: corners at startDeg + 360° i / corners, closed.
TOutline Regular(int corners, double radius, double startDeg) {
    TOutline points;
    for (int i = 0; i <= corners; ++i) {
        // Wrapping the last index to 0 repeats the first corner exactly, so the outline closes
        // without a rounding gap.
        const int k = i % corners;
        const double angle = (startDeg + 360.0 * k / corners) * std::numbers::pi / 180.0;
        points.push_back({radius * std::cos(angle), radius * std::sin(angle)});
    }
    return points;
}

} // namespace

TOutline PlateOutline(int code, double width, double height) {
    const double w = width, h = height;
    if (code >= 1 && code <= 19) return {{-w / 2, h / 2}, {-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}};
    if (code >= 20 && code <= 29) return Regular(32, w / 2, 0.0);
    if (code >= 30 && code <= 39) {
        // Semi-axes w/2 along y and h/2 along z, from (0, h/2) counter-clockwise.
        TOutline points;
        for (int i = 0; i <= 31; ++i) {
            const double t = 2.0 * std::numbers::pi * (i % 31) / 31.0;
            points.push_back({-w / 2 * std::sin(t), h / 2 * std::cos(t)});
        }
        return points;
    }
    if (code >= 40 && code <= 49) return Regular(4, w / 2, 0.0);
    // A circumradius of w / (2 cos 22.5°) gives an apothem of w/2, and starting at 22.5° puts
    // flats on the axes, so the octagon is w wide across flats.
    if (code >= 50 && code <= 59) return Regular(8, w / std::cos(std::numbers::pi / 8) / 2, 22.5);
    // A radius of w/√3 gives an apothem of w/2, and with corners at top and bottom, w is the width
    // across the side flats.
    if (code >= 60 && code <= 69) return Regular(6, w / std::sqrt(3.0), 30.0);
    if (code >= 70 && code <= 79) return Regular(6, w / 2, 0.0);
    return {};
}

bool SlottedAlongY(int32_t mask, int number) {
    return number >= 1 && number <= 6 && ((static_cast<uint32_t>(mask) >> (number - 1)) & 1u) != 0;
}

bool SlottedAlongZ(int32_t mask, int number) {
    // For example, anchor 2 reads bit 7 and anchor 6 reads bit 11.
    return number >= 1 && number <= 6 && ((static_cast<uint32_t>(mask) >> (number + 5)) & 1u) != 0;
}

} // namespace sk
