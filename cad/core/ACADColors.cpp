// The colour palette.
#include "cad/core/ACADColors.h"

#include <algorithm>

// Both face property objects are made with this colour as their owner.
TNuvCADColor::TNuvCADColor(TNuvCADColors* Palette, bool CreatedOnDemand)
    : CreatedOnDemand(CreatedOnDemand), Palette(Palette),
      FrontFace(std::make_unique<TGLNuvFaceProperties>(this)),
      BackFace(std::make_unique<TGLNuvFaceProperties>(this)) {}

// Default is not made on demand, so Release never frees it; it sits outside Items, so Count and
// Acquire's index range leave it out.
TNuvCADColors::TNuvCADColors() : Default(std::make_unique<TNuvCADColor>(this, false)) {}

// Default goes first, then Items are destroyed from the back, newest entry first.
TNuvCADColors::~TNuvCADColors() {
    Default.reset();
    while (!Items.empty()) Items.pop_back();
}

// The entry is appended, so its index is the Count before the call; the unique_ptr keeps the
// returned pointer valid when Items grows, until Release erases it.
TNuvCADColor* TNuvCADColors::Add(TColor Color, bool CreatedOnDemand) {
    auto e = std::make_unique<TNuvCADColor>(this, CreatedOnDemand);
    e->FrontFace->SetEmissionFromWinColor(Color);
    e->BackFace->SetEmissionFromWinColor(Color);
    Items.push_back(std::move(e));
    return Items.back().get();
}

// Every out-of-range index shares Default, whose use count rises like any other.
TNuvCADColor* TNuvCADColors::Acquire(int32_t Index) {
    TNuvCADColor* e = (Index < 0 || Index >= Count()) ? Default.get() : Items[Index].get();
    ++e->UseCount;
    return e;
}

// The count never goes below 0; an entry made on demand is erased once unused, which shifts every
// later entry down one index, while other entries stay at 0.
void TNuvCADColors::Release(TNuvCADColor* Entry) {
    if (!Entry) return;
    if (Entry->UseCount > 0) --Entry->UseCount;
    if (Entry->UseCount == 0 && Entry->CreatedOnDemand) {
        auto it =
            std::find_if(Items.begin(), Items.end(), [Entry](const auto& p) { return p.get() == Entry; });
        if (it != Items.end()) Items.erase(it);
    }
}

namespace {

// round(num / den) with halves to the even neighbour, for non-negative integers.
int32_t RoundHalfEven(int64_t num, int64_t den) {
    // With den 2: 5 gives q 2 and r2 equal to den with q even, so 2; 7 gives q 3, odd, so 4.
    int64_t q = num / den;
    const int64_t r2 = 2 * (num % den);
    if (r2 > den || (r2 == den && (q & 1))) ++q;
    return static_cast<int32_t>(q);
}

} // namespace

TColor ACIColor(int32_t Index) {
    static const TColor fixed[10] = {RGBColor(255, 255, 255), RGBColor(255, 0, 0),   RGBColor(255, 255, 0),
                                     RGBColor(0, 255, 0),     RGBColor(0, 255, 255), RGBColor(0, 0, 255),
                                     RGBColor(255, 0, 255),   RGBColor(0, 0, 0),     RGBColor(128, 128, 128),
                                     RGBColor(192, 192, 192)};
    static const uint8_t greys[6] = {84, 118, 152, 187, 221, 255};
    // Outside 0..256 is black, 0..9 come from the fixed table, 250..255 from the grey ramp and 256
    // is white; four indices have their own colours and the rest are computed.
    if (Index < 0 || Index > 256) return RGBColor(0, 0, 0);
    if (Index < 10) return fixed[Index];
    if (Index >= 250 && Index <= 255)
        return RGBColor(greys[Index - 250], greys[Index - 250], greys[Index - 250]);
    if (Index == 256) return RGBColor(255, 255, 255);
    switch (Index) {
    case 24:
        return RGBColor(153, 51, 0);
    case 82:
        return RGBColor(30, 166, 0);
    case 94:
        return RGBColor(0, 144, 0);
    case 242:
        return RGBColor(159, 0, 41);
    default:
        break;
    }
    // Indices 10..249 give k 0..239: 24 hues of ten shades. Index 45: k 35, hue 45 degrees, sector
    // 0, rise 3, q {4,3,0}; factor 50; odd, so eighths {8,7,4}; 102000/800 = 127.5 rounds to 128,
    // then 112 and 64, giving RGB(128,112,64).
    const int32_t k = Index - 10;
    // The fully saturated hue of 15 * (k div 10) degrees, components in quarters (0..4).
    const int32_t h = 15 * (k / 10);
    const int32_t sector = h / 60, within = h % 60; // within is 0, 15, 30 or 45
    const int32_t rise = within / 15, fall = 4 - rise;
    int32_t q[3] = {0, 0, 0};
    // Six 60-degree sectors; in each, one component is full and another rises or falls in quarter
    // steps.
    switch (sector) {
    case 0:
        q[0] = 4, q[1] = rise;
        break;
    case 1:
        q[0] = fall, q[1] = 4;
        break;
    case 2:
        q[1] = 4, q[2] = rise;
        break;
    case 3:
        q[1] = fall, q[2] = 4;
        break;
    case 4:
        q[0] = rise, q[2] = 4;
        break;
    default:
        q[0] = 4, q[2] = fall;
        break;
    }
    // Shades come in pairs: k % 10 of 0 or 1 uses 100, 2 or 3 uses 65, down to 15 for 8 or 9.
    static const int32_t factor100[5] = {100, 65, 50, 30, 15};
    const int32_t f = factor100[(k % 10) / 2];
    uint8_t c[3];
    for (int i = 0; i < 3; ++i) {
        // In eighths: the hue component, or (c + 1) / 2 when k is odd.
        const int64_t eighths = (k % 2) ? (2 * q[i] + 8) / 2 : 2 * q[i];
        c[i] = static_cast<uint8_t>(RoundHalfEven(eighths * f * 255, 8 * 100));
    }
    return RGBColor(c[0], c[1], c[2]);
}

void LoadACIPalette(TNuvCADColors& Palette) {
    // Appends, so colour i lands at Items[i] only when the palette starts empty.
    for (int32_t i = 0; i <= 256; ++i) Palette.Add(ACIColor(i), false);
}
