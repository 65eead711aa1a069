#pragma once
// Layout-code helpers of the data entry: the code of a plate shape and anchor pattern, the
// groups of codes by the spacings they have across each plate width, the names of the
// arrangement and plate-shape pictures, and the buttons of the formation dialog.

#include <cstdint>
#include <string>
#include <vector>

// The layout code of plate shape 1 to 7 and anchor pattern 1 to 8; 0 outside those ranges.
// Rectangle: the pattern itself; shape s = 2 to 7: 10s, 10s+1, 10s+2, 10s+6, 10s+7, 10s+3,
// 10s+8, 10s+9 for the patterns 1 to 8.
int32_t LayoutCode(int32_t shape, int32_t pattern);
// Whether the code is one LayoutCode yields.
bool IsLayoutCode(int32_t code);

// The layout groups of a direction: by the spacings the code has across that width.
enum class TLayoutGroup {
    None, // a code no layout yields
    Zero, // no spacing (Y0, Z0)
    One,  // one spacing, two anchor columns or rows (Y1, Z1)
    Two,  // two spacings, three columns or rows (Y2, Z2)
};
// Across b_y: sy1 and sy2 (LayoutHasSpacing axes 0 and 1).
TLayoutGroup LayoutGroupY(int32_t code);
// Across b_z: sz1 and sz2 (axes 2 and 3).
TLayoutGroup LayoutGroupZ(int32_t code);

// "l" + pattern + "_" + variant; the variant "1" for mask 0 or pattern 1, else by the pattern's
// mask table; a mask the table lacks gives no variant digit ("l6_").
std::string LayoutPictureName(int32_t code, int32_t mask);
// "APRECHTECK" ... "APSECHSECKBREIT" by the code's band; empty for another code.
std::string PlateShapePictureName(int32_t code);

// A button of the formation dialog: column = anchor pattern, row = variant.
struct TFormationButton {
    int32_t Column;
    int32_t Row;
    int32_t Pattern;
    int32_t Mask; // bit n-1: anchor n slotted in y; bit n+5: anchor n slotted in z
};
// Every visible button, by column then row.
const std::vector<TFormationButton>& FormationButtons();
