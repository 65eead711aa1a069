#pragma once
// Layout codes (geometry id 102): the tens band selects the plate shape, the code the anchor
// pattern. The anchor list is generated from the code and the plate's dimension chain.
//
// Plate coordinates: origin at the plate centre, x along b_y to the right, y along b_z up.

#include <cstdint>

#include "project/Datenformat.h"

// Plate shapes.
enum : int32_t {
    PlateShapeRectangle = 1,
    PlateShapeCircle = 2,
    PlateShapeEllipse = 3,
    PlateShapeRhombus = 4,
    PlateShapeOctagon = 5,
    PlateShapeUprightHexagon = 6,
    PlateShapeWideHexagon = 7,
};

// Anchor patterns.
enum : int32_t {
    PatternOne = 1,             // one anchor
    PatternTwoAlongY = 2,       // two side by side
    PatternTwoAlongZ = 3,       // two one above the other
    PatternThreeInRow = 4,      // three in a row
    PatternThreeInColumn = 5,   // three in a column
    PatternFour = 6,            // two by two
    PatternSixTwoColumns = 7,   // two columns of three
    PatternSixThreeColumns = 8, // three columns of two
};

// Spacing axes of LayoutHasSpacing.
enum : int32_t { SpacingAxisY1 = 0, SpacingAxisY2 = 1, SpacingAxisZ1 = 2, SpacingAxisZ2 = 3 };

// Shape 1 to 7 by the tens band (1-19, 20-29, ..., 70-79); defaultShape for every other code.
int32_t GetPlateShape(int32_t code, int32_t defaultShape);
bool IsRectangleCode(int32_t code);      // 1 to 19
bool IsCircleCode(int32_t code);         // 20 to 29
bool IsEllipseCode(int32_t code);        // 30 to 39
bool IsRhombusCode(int32_t code);        // 40 to 49
bool IsOctagonCode(int32_t code);        // 50 to 59
bool IsUprightHexagonCode(int32_t code); // 60 to 69
bool IsWideHexagonCode(int32_t code);    // 70 to 79

// Pattern 1 to 8 of a code; 1 for every code no pattern list names.
int32_t GetLayoutPattern(int32_t code);
// Whether the code has the spacing sy1 (axis 0), sy2 (1), sz1 (2) or sz2 (3); false for any
// other axis and every code above 79.
bool LayoutHasSpacing(int32_t axis, int32_t code);

// Clears the anchor list and adds the anchors of the geometry's layout code at the positions
// its dimension chain gives. A direction whose chain does not add up to the plate width is
// placed with equal margins (the stored margins are left as they are).
void GenerateAnchorLayout(const TGeometrie& geometry, TDuebelList& anchors);

// Whether bit (0 to 31) of value is set; false for another bit number.
bool IsBitSet(int32_t value, int32_t bit);
// To the nearest ten, halves up, truncating towards zero first: 125 -> 130, 124 -> 120.
int32_t RoundToTens(int32_t value);
