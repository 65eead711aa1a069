/*
 * Computes plate width z for a shape and rewrites the spacing and margin chain of each direction
 * from the anchor pattern. Each direction is read into a TChain, reshaped by the number of anchors
 * the pattern places across it (CountY, CountZ), and written back; the width itself is never
 * written. InitLayoutDimensions also sets editor maxima and dimension orders on the project. It
 * ends with UpdateMaxValues and GenerateAnchorLayout, so that both see the dimensions just set.
 */
#include "app/core/PlateLayout.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>

#include "project/LayoutCodes.h"
#include "project/ProjectDocument.h"

namespace {

int32_t Half(int32_t x) {
    return x / 2;
} // truncates towards 0

// Rounds to the nearest integer, halves to even.
int32_t RoundHalfEven(double x) {
    // Example: 2.5 stays 2 and 3.5 becomes 4. For -2.5, floor is -3 with a remainder of 0.5, and
    // fmod(-3, 2) is -1, so the result is -2.
    const double f = std::floor(x);
    const double d = x - f;
    double r = f;
    if (d > 0.5 || (d == 0.5 && std::fmod(f, 2.0) != 0)) r = f + 1;
    return static_cast<int32_t>(r);
}

// One direction's chain: width, spacing 1, margin 1, margin 2, spacing 2.
struct TChain {
    int32_t b, s1, r1, r2, s2;
};

TChain GetChain(const TGeometrie& g, bool z) {
    if (z)
        return {g.GetPlateWidthZ(), g.GetAnchorSpacingZ1(), g.GetPlateMarginZ1(), g.GetPlateMarginZ2(),
                g.GetAnchorSpacingZ2()};
    return {g.GetPlateWidthY(), g.GetAnchorSpacingY1(), g.GetPlateMarginY1(), g.GetPlateMarginY2(),
            g.GetAnchorSpacingY2()};
}

void SetChain(TGeometrie& g, bool z, const TChain& c) {
    if (z) {
        g.SetAnchorSpacingZ1(c.s1);
        g.SetPlateMarginZ1(c.r1);
        g.SetPlateMarginZ2(c.r2);
        g.SetAnchorSpacingZ2(c.s2);
    } else {
        g.SetAnchorSpacingY1(c.s1);
        g.SetPlateMarginY1(c.r1);
        g.SetPlateMarginY2(c.r2);
        g.SetAnchorSpacingY2(c.s2);
    }
}

// Anchors per direction of a pattern: 1, 2 or 3 in y and in z; 0 for an unknown pattern.
int32_t CountY(int32_t pattern) {
    switch (pattern) {
    case 1:
    case 3:
    case 5:
        return 1;
    case 2:
    case 6:
    case 7:
        return 2;
    case 4:
    case 8:
        return 3;
    default:
        return 0;
    }
}
int32_t CountZ(int32_t pattern) {
    switch (pattern) {
    case 1:
    case 2:
    case 4:
        return 1;
    case 3:
    case 6:
    case 8:
        return 2;
    case 5:
    case 7:
        return 3;
    default:
        return 0;
    }
}

void SymmetricChain(TChain& c, int32_t count) {
    if (count == 1) {
        c.s1 = 0;
        c.r1 = Half(c.b);
        c.r2 = c.r1;
        c.s2 = 0;
    } else if (count == 2) {
        // With two anchors the spacing takes 0.66 of the width and the rest is halved into equal
        // margins. Half truncates, so an odd remainder loses 1.
        c.s1 = RoundToTens(RoundHalfEven(c.b * 0.66));
        c.r1 = Half(c.b - c.s1);
        c.r2 = c.r1;
        c.s2 = 0;
    } else if (count == 3) {
        c.s1 = c.s2 = RoundToTens(RoundHalfEven(c.b * 0.33));
        c.r1 = Half(c.b - c.s1 - c.s2);
        c.r2 = c.r1;
    }
}

void DefaultChain(TChain& c, int32_t count) {
    const int32_t m = MinPlateMargin;
    if (count == 1) {
        c.s1 = 0;
        c.r1 = Half(c.b);
        c.r2 = c.r1;
        c.s2 = 0;
    } else if (count == 2) {
        // Keeps the current spacing but at least 100 and at most b - 2m. For example, b = 100
        // gives min(100, 84) = 84 and margins of Half(16) = 8.
        c.s1 = std::min(std::max(c.s1, 100), c.b - 2 * m);
        c.r1 = Half(c.b - c.s1);
        c.r2 = c.r1;
        c.s2 = 0;
    } else if (count == 3) {
        c.s1 = std::max(c.s1, 100);
        c.s2 = c.s1;
        // If two spacings of at least 100 would leave less than the minimum margins, both shrink
        // to half of b - 2m. For example, with b = 150: 134 < 200, so s1 = s2 = 67 and r1 = 8.
        if (c.b - 2 * m < c.s1 + c.s2) {
            c.s1 = Half(c.b - 2 * m);
            c.s2 = c.s1;
        }
        c.r1 = Half(c.b - c.s1 - c.s2);
        c.r2 = c.r1;
    }
}

void SetOrder(TIArray& order, char letter, int32_t count) {
    const std::string p(1, letter);
    // Each name is the letter followed by a digit. One anchor gives 2, 3; two give 2, 1, 3; any
    // other count gives 2, 1, 4, 3.
    if (count == 1) {
        order.SetCapacity(2);
        for (const char* n : {"2", "3"}) order.Push(p + n);
    } else if (count == 2) {
        order.SetCapacity(3);
        for (const char* n : {"2", "1", "3"}) order.Push(p + n);
    } else {
        order.SetCapacity(4);
        for (const char* n : {"2", "1", "4", "3"}) order.Push(p + n);
    }
}

} // namespace

int32_t ShapeWidthZ(int32_t shape, int32_t widthY, int32_t widthZ) {
    const double root3 = std::sqrt(3.0);
    switch (shape) {
    case PlateShapeCircle:
    case PlateShapeRhombus:
    case PlateShapeOctagon:
        return widthY;
    case PlateShapeWideHexagon:
        // Example: b_y = 100 gives ceil(86.60) = 87 here, and ceil(115.47) = 116 for the upright
        // hexagon.
        return static_cast<int32_t>(std::ceil(widthY * root3 / 2));
    case PlateShapeUprightHexagon:
        return static_cast<int32_t>(std::ceil(2 * widthY / root3));
    default:
        return widthZ;
    }
}

void SymmetricLayoutDimensions(TGeometrie& geometry) {
    const int32_t pattern = GetLayoutPattern(geometry.GetPlateType());
    // An unknown pattern leaves the geometry untouched. A known pattern also has a non-zero count
    // in z, so both chains are reset.
    if (CountY(pattern) == 0) return;
    TChain y = GetChain(geometry, false);
    TChain z = GetChain(geometry, true);
    SymmetricChain(y, CountY(pattern));
    SymmetricChain(z, CountZ(pattern));
    SetChain(geometry, false, y);
    SetChain(geometry, true, z);
}

void InitLayoutDimensions(TParameters& project, bool defaults) {
    TGeometrie& g = *project.Geometry;
    const int32_t pattern = GetLayoutPattern(g.GetPlateType());
    const int32_t ny = CountY(pattern);
    const int32_t nz = CountZ(pattern);
    if (ny != 0) {
        if (defaults) {
            TChain y = GetChain(g, false);
            TChain z = GetChain(g, true);
            DefaultChain(y, ny);
            DefaultChain(z, nz);
            SetChain(g, false, y);
            SetChain(g, true, z);
        }
        const int32_t m = MinPlateMargin;
        TMaxValues& max = project.MaxValues;
        if (ny == 2) max.MaxSpacingY1 = g.GetPlateWidthY() - 2 * m;
        // Each of the two spacings may reach b - 4m. For example, b_y = 200 gives a maximum of 168
        // for each.
        if (ny == 3) max.MaxSpacingY1 = max.MaxSpacingY2 = g.GetPlateWidthY() - 4 * m;
        if (nz == 2) max.MaxSpacingZ1 = g.GetPlateWidthZ() - 2 * m;
        if (nz == 3) max.MaxSpacingZ1 = max.MaxSpacingZ2 = g.GetPlateWidthZ() - 4 * m;
        SetOrder(project.DimensionOrderY, 'b', ny);
        SetOrder(project.DimensionOrderZ, 'd', nz);
    }
    // These two calls also run for an unknown pattern, so the maxima and the anchor layout are
    // refreshed from whatever dimensions the geometry holds.
    project.UpdateMaxValues();
    GenerateAnchorLayout(g, *project.AnchorList);
}
