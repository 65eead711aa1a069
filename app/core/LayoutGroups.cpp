/*
 * Turns a plate shape and an anchor pattern into a layout code, and turns codes into direction
 * groups, picture names and formation buttons. LayoutGroupY and LayoutGroupZ first validate the
 * code through IsLayoutCode, then classify it by which of the axis's two spacings LayoutHasSpacing
 * reports. LayoutPictureName reads the pattern from the code and looks up the pattern and mask in
 * a fixed table. A button's mask, such as Bits({1, 6}) = 66 for pattern 2, is a key found in that
 * table.
 */
#include "app/core/LayoutGroups.h"

#include "project/LayoutCodes.h"

#include <array>

int32_t LayoutCode(int32_t shape, int32_t pattern) {
    // The pattern is checked before the shape, so a bad pattern gives 0 even for the rectangle.
    if (pattern < 1 || pattern > 8) return 0;
    if (shape == 1) return pattern;
    if (shape < 2 || shape > 7) return 0;
    static constexpr std::array<int32_t, 8> offsets = {0, 1, 2, 6, 7, 3, 8, 9};
    // Example: shape 3 with pattern 4 takes offsets[3] = 6 and yields 36. Pattern 1 of any shape
    // from 2 to 7 yields 10 times the shape.
    return 10 * shape + offsets[static_cast<size_t>(pattern - 1)];
}

bool IsLayoutCode(int32_t code) {
    // Tries all 56 shape and pattern pairs, so 0 and any number LayoutCode never yields answer
    // false.
    for (int32_t shape = 1; shape <= 7; ++shape)
        for (int32_t pattern = 1; pattern <= 8; ++pattern)
            if (LayoutCode(shape, pattern) == code) return true;
    return false;
}

namespace {

TLayoutGroup Group(int32_t code, int32_t firstAxis, int32_t secondAxis) {
    if (!IsLayoutCode(code)) return TLayoutGroup::None;
    const bool first = LayoutHasSpacing(firstAxis, code);
    const bool second = LayoutHasSpacing(secondAxis, code);
    if (first && second) return TLayoutGroup::Two;
    if (first) return TLayoutGroup::One;
    if (!second) return TLayoutGroup::Zero;
    return TLayoutGroup::None; // a second spacing without a first: no layout has it
}

struct TMaskVariant {
    int32_t Pattern;
    int32_t Mask;
    int32_t Variant;
};
constexpr TMaskVariant kMaskVariants[] = {
    {2, 1, 3},   {2, 2, 2},   {2, 66, 4}, {2, 129, 5}, {3, 64, 3},  {3, 66, 5},   {3, 128, 2},
    {3, 129, 4}, {4, 1, 3},   {4, 3, 5},  {4, 4, 2},   {4, 6, 4},   {5, 64, 3},   {5, 192, 5},
    {5, 256, 2}, {5, 384, 4}, {6, 5, 3},  {6, 10, 2},  {6, 192, 4}, {6, 204, 7},  {6, 768, 5},
    {6, 771, 6}, {7, 21, 7},  {7, 42, 6}, {7, 192, 3}, {7, 960, 5}, {7, 3072, 2}, {7, 3840, 4},
    {8, 9, 3},   {8, 27, 5},  {8, 36, 2}, {8, 54, 4},  {8, 448, 6}, {8, 3584, 7},
};

// Sets bit b for each listed b, so Bits({0, 7}) is 1 + 128 = 129.
constexpr int32_t Bits(std::initializer_list<int32_t> bits) {
    int32_t mask = 0;
    for (int32_t b : bits) mask |= 1 << b;
    return mask;
}

} // namespace

TLayoutGroup LayoutGroupY(int32_t code) {
    return Group(code, SpacingAxisY1, SpacingAxisY2);
}
TLayoutGroup LayoutGroupZ(int32_t code) {
    return Group(code, SpacingAxisZ1, SpacingAxisZ2);
}

std::string LayoutPictureName(int32_t code, int32_t mask) {
    const int32_t pattern = GetLayoutPattern(code);
    std::string name = "l" + std::to_string(pattern) + "_";
    if (mask == 0 || pattern == 1) return name + "1";
    // Example: pattern 2 with mask 66 matches the row {2, 66, 4} and gives "l2_4". The first
    // matching row wins.
    for (const TMaskVariant& v : kMaskVariants)
        if (v.Pattern == pattern && v.Mask == mask) return name + std::to_string(v.Variant);
    return name;
}

std::string PlateShapePictureName(int32_t code) {
    // Bands are tested from the low end. A code below 1 or above 79 gives an empty name, and the
    // first band also covers 1 to 9, the codes of shape 1.
    if (code >= 1 && code <= 19) return "APRECHTECK";
    if (code >= 20 && code <= 29) return "APKREIS";
    if (code >= 30 && code <= 39) return "APELLIPSE";
    if (code >= 40 && code <= 49) return "APRHOMBUS";
    if (code >= 50 && code <= 59) return "APACHTECK";
    if (code >= 60 && code <= 69) return "APSECHSECKHOCH";
    if (code >= 70 && code <= 79) return "APSECHSECKBREIT";
    return {};
}

const std::vector<TFormationButton>& FormationButtons() {
    static const std::vector<TFormationButton> buttons = {
        {1, 1, 1, 0},
        {2, 1, 2, 0},
        {2, 2, 2, Bits({1})},
        {2, 3, 2, Bits({0})},
        {2, 4, 2, Bits({1, 6})},
        {2, 5, 2, Bits({0, 7})},
        {3, 1, 3, 0},
        {3, 2, 3, Bits({7})},
        {3, 3, 3, Bits({6})},
        {3, 4, 3, Bits({0, 7})},
        {3, 5, 3, Bits({1, 6})},
        {4, 1, 4, 0},
        {4, 2, 4, Bits({2})},
        {4, 3, 4, Bits({0})},
        {4, 4, 4, Bits({1, 2})},
        {4, 5, 4, Bits({0, 1})},
        {5, 1, 5, 0},
        {5, 2, 5, Bits({8})},
        {5, 3, 5, Bits({6})},
        {5, 4, 5, Bits({7, 8})},
        {5, 5, 5, Bits({6, 7})},
        {6, 1, 6, 0},
        {6, 2, 6, Bits({1, 3})},
        {6, 3, 6, Bits({0, 2})},
        {6, 4, 6, Bits({6, 7})},
        {6, 5, 6, Bits({8, 9})},
        {6, 6, 6, Bits({0, 1, 8, 9})},
        {6, 7, 6, Bits({2, 3, 6, 7})},
        {7, 1, 7, 0},
        {7, 2, 7, Bits({10, 11})},
        {7, 3, 7, Bits({6, 7})},
        {7, 4, 7, Bits({8, 9, 10, 11})},
        {7, 5, 7, Bits({6, 7, 8, 9})},
        {7, 6, 7, Bits({1, 3, 5})},
        {7, 7, 7, Bits({0, 2, 4})},
        {8, 1, 8, 0},
        {8, 2, 8, Bits({2, 5})},
        {8, 3, 8, Bits({0, 3})},
        {8, 4, 8, Bits({1, 2, 4, 5})},
        {8, 5, 8, Bits({0, 1, 3, 4})},
        {8, 6, 8, Bits({6, 7, 8})},
        {8, 7, 8, Bits({9, 10, 11})},
    };
    return buttons;
}
