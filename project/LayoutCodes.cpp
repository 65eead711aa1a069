/*
 * Maps an integer layout code to a plate shape by its tens band and to an anchor pattern through
 * fixed code lists, then turns the geometry's widths, spacings and margins into anchor points.
 * Single-anchor and triangle codes have their own lists, checked before the pattern lists. A code
 * in no list gets pattern 1 from GetLayoutPattern but no anchors from GenerateAnchorLayout.
 * LayoutHasSpacing uses the same lists to tell which spacing inputs a code uses.
 */
#include "project/LayoutCodes.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <limits>
#include <vector>

namespace {

// The codes of each pattern 2 to 8; every other code counts as pattern 1.
struct TPatternCodes {
    int32_t Pattern;
    std::array<int32_t, 8> Codes; // 0 pads the shorter lists (0 is no code of any pattern)
};
constexpr TPatternCodes kPatternCodes[] = {
    {PatternTwoAlongY, {2, 11, 21, 31, 41, 51, 61, 71}},
    {PatternTwoAlongZ, {3, 12, 22, 32, 42, 52, 62, 72}},
    {PatternThreeInRow, {4, 26, 36, 46, 56, 66, 76, 0}},
    {PatternThreeInColumn, {5, 27, 37, 47, 57, 67, 77, 0}},
    {PatternFour, {6, 13, 23, 33, 43, 53, 63, 73}},
    {PatternSixTwoColumns, {7, 16, 28, 38, 48, 58, 68, 78}},
    {PatternSixThreeColumns, {8, 17, 29, 39, 49, 59, 69, 79}},
};

// Codes that place one anchor: pattern 1 of each shape, and the old rectangle code 10.
constexpr std::array<int32_t, 8> kSingleAnchorCodes = {1, 10, 20, 30, 40, 50, 60, 70};
// Triangle layouts: one anchor above two, and two above one.
constexpr std::array<int32_t, 2> kTriangleUpCodes = {14, 24};
constexpr std::array<int32_t, 2> kTriangleDownCodes = {15, 25};

template <size_t N> bool Contains(const std::array<int32_t, N>& codes, int32_t code) {
    // 0 is rejected first because the shorter pattern lists are padded with 0, which must match no
    // code.
    return code != 0 && std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The pattern of a code named in a list of patterns 2 to 8; 0 when none names it.
int32_t ListedPattern(int32_t code) {
    // The first hit wins; no code appears in two of these lists, so their order does not change
    // the result.
    for (const TPatternCodes& entry : kPatternCodes)
        if (Contains(entry.Codes, code)) return entry.Pattern;
    return 0;
}

bool IsTriangleCode(int32_t code) {
    return Contains(kTriangleUpCodes, code) || Contains(kTriangleDownCodes, code);
}

bool InBand(int32_t code, int32_t first, int32_t last) {
    return code >= first && code <= last;
}

} // namespace

int32_t GetPlateShape(int32_t code, int32_t defaultShape) {
    if (InBand(code, 1, 19)) return PlateShapeRectangle;
    // Division gives the tens digit as the shape, e.g. 47 -> 4 (rhombus); codes 1 to 9 would give
    // 0, which is why the whole 1 to 19 band is tested first.
    if (InBand(code, 20, 79)) return code / 10;
    return defaultShape;
}

bool IsRectangleCode(int32_t code) {
    return InBand(code, 1, 19);
}
bool IsCircleCode(int32_t code) {
    return InBand(code, 20, 29);
}
bool IsEllipseCode(int32_t code) {
    return InBand(code, 30, 39);
}
bool IsRhombusCode(int32_t code) {
    return InBand(code, 40, 49);
}
bool IsOctagonCode(int32_t code) {
    return InBand(code, 50, 59);
}
bool IsUprightHexagonCode(int32_t code) {
    return InBand(code, 60, 69);
}
bool IsWideHexagonCode(int32_t code) {
    return InBand(code, 70, 79);
}

int32_t GetLayoutPattern(int32_t code) {
    const int32_t pattern = ListedPattern(code);
    return pattern ? pattern : PatternOne;
}

bool LayoutHasSpacing(int32_t axis, int32_t code) {
    // Lower codes found in no list also give false on every axis through pattern 0, unless they
    // are triangle codes.
    if (code > 79) return false;
    const int32_t pattern = ListedPattern(code);
    switch (axis) {
    case SpacingAxisY1:
        // Triangle codes are not in any pattern list, so they are added by name here and under
        // SpacingAxisZ1.
        return pattern == PatternTwoAlongY || pattern == PatternThreeInRow || pattern == PatternFour ||
               pattern == PatternSixTwoColumns || pattern == PatternSixThreeColumns || IsTriangleCode(code);
    case SpacingAxisY2:
        return pattern == PatternThreeInRow || pattern == PatternSixThreeColumns;
    case SpacingAxisZ1:
        return pattern == PatternTwoAlongZ || pattern == PatternThreeInColumn || pattern == PatternFour ||
               pattern == PatternSixTwoColumns || pattern == PatternSixThreeColumns || IsTriangleCode(code);
    case SpacingAxisZ2:
        return pattern == PatternThreeInColumn || pattern == PatternSixTwoColumns;
    default:
        return false;
    }
}

void GenerateAnchorLayout(const TGeometrie& geometry, TDuebelList& anchors) {
    anchors.ClearAnchors();

    const double by = geometry.GetPlateWidthY();
    const double bz = geometry.GetPlateWidthZ();
    const double sy1 = geometry.GetAnchorSpacingY1();
    const double sy2 = geometry.GetAnchorSpacingY2();
    const double sz1 = geometry.GetAnchorSpacingZ1();
    const double sz2 = geometry.GetAnchorSpacingZ2();
    double syr1 = geometry.GetPlateMarginY1();
    double syr2 = geometry.GetPlateMarginY2();
    double szr1 = geometry.GetPlateMarginZ1();
    double szr2 = geometry.GetPlateMarginZ2();
    // Exact floating comparison; a chain that differs gets equal margins. With by 300, sy1 200,
    // sy2 0 and margins 40 and 40, the sum is 280, so both margins become (300 - 200 - 0) / 2 =
    // 50, giving left -100 and right 100.
    if (syr1 + sy1 + sy2 + syr2 != by) syr1 = syr2 = (by - sy1 - sy2) / 2;
    // szr1 is the top margin and szr2 the bottom, matching their use for top and bottom below.
    if (szr2 + sz1 + sz2 + szr1 != bz) szr1 = szr2 = (bz - sz1 - sz2) / 2;

    const double left = -by / 2 + syr1;
    const double right = by / 2 - syr2;
    const double top = bz / 2 - szr1;
    const double bottom = -bz / 2 + szr2;

    const int32_t code = geometry.GetPlateType();
    std::vector<TPoint2D> points;
    if (Contains(kSingleAnchorCodes, code)) {
        points = {{left, bottom}};
    } else if (Contains(kTriangleUpCodes, code)) {
        // The apex sits half of sy1 right of the left column: with left -100 and sy1 200 it is at
        // 0, above base anchors at left and right.
        points = {{left + sy1 / 2, top}, {left, bottom}, {right, bottom}};
    } else if (Contains(kTriangleDownCodes, code)) {
        points = {{left, top}, {right, top}, {left + sy1 / 2, bottom}};
    } else {
        switch (ListedPattern(code)) {
        case PatternTwoAlongY:
            points = {{left, bottom}, {right, bottom}};
            break;
        case PatternTwoAlongZ:
            points = {{left, top}, {left, bottom}};
            break;
        case PatternThreeInRow:
            // The middle anchor lies sy1 from the left one; when the chain adds up, its gap to
            // right is sy2.
            points = {{left, bottom}, {left + sy1, bottom}, {right, bottom}};
            break;
        case PatternThreeInColumn:
            // The middle anchor is sz1 above the bottom one.
            points = {{left, top}, {left, bottom + sz1}, {left, bottom}};
            break;
        case PatternFour:
            points = {{left, top}, {right, top}, {left, bottom}, {right, bottom}};
            break;
        case PatternSixTwoColumns:
            points = {{left, top},           {right, top},   {left, bottom + sz1},
                      {right, bottom + sz1}, {left, bottom}, {right, bottom}};
            break;
        case PatternSixThreeColumns:
            points = {{left, top},    {left + sy1, top},    {right, top},
                      {left, bottom}, {left + sy1, bottom}, {right, bottom}};
            break;
        default:
            break; // no anchors for a code that names no layout
        }
    }
    for (const TPoint2D& point : points) anchors.AddAnchor(point);
}

bool IsBitSet(int32_t value, int32_t bit) {
    // Bits outside 0 to 31 return false before any shift, because a 32-bit shift by 32 or more is
    // undefined.
    if (bit < 0 || bit > 31) return false;
    // The cast to unsigned lets bit 31 of a negative value be tested without shifting a signed
    // number.
    return (static_cast<uint32_t>(value) >> bit) & 1u;
}

int32_t RoundToTens(int32_t value) {
    // Division truncates towards zero and the remainder keeps the sign, so negatives round towards
    // zero: -125 gives -120 with remainder -5, which is not above 4.
    const int64_t tens = static_cast<int64_t>(value / 10) * 10;
    const int64_t rounded = value % 10 > 4 ? tens + 10 : tens;
    // 64-bit arithmetic lets the +10 exceed the int32 range before clamping: 2147483647 gives
    // 2147483640 + 10 = 2147483650, clamped to 2147483647.
    return static_cast<int32_t>(std::min<int64_t>(rounded, std::numeric_limits<int32_t>::max()));
}
