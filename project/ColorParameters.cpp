/*
 * Holds the colour slots as LongInt properties of one object inside a list the scheme owns;
 * FColors points into that list and is replaced together with it. The constructor creates the
 * colours object and applies the base defaults. TQuelvoColors' constructor then applies its own.
 * Loading reads into a fresh list and swaps it in only after the colours object was found. Saving
 * writes the custom colours into the list before storing it.
 */
#include "project/ColorParameters.h"

TColorParameter::TColorParameter() : FList(std::make_unique<TUniversalList>()) {
    FColors = FList->AddWithNewId(nullptr, ColorsKey, "colors");
    // Without the colours object, GetColor answers button face and SetColor does nothing.
    if (FColors) FColors->ShortProps();
    // Qualified, so the base defaults are applied here. A derived class's defaults follow in its
    // own constructor.
    TColorParameter::SetDefaults();
}

TColorParameter::~TColorParameter() = default;

void TColorParameter::SetDefaults() {
    SetColor(ColorTreeLines, 0xC0C0C0);
    SetColor(ColorSplitter, 0x808080);
    SetColor(ColorBackground, ColorBtnFace);
    SetColor(ColorToolbarStart, ColorBtnFace);
    SetColor(ColorToolbarEnd, ColorBtnFace);
    SetColor(ColorHotTrack, 0xC0C0C0);
    SetColor(ColorDrawing, ColorBtnFace);
    SetColor(ColorTreeText, ColorWindowText);
    SetColor(ColorSpare, 0xC0C0C0);
    SetColor(ColorStatusBar, ColorBtnFace);
}

int32_t TColorParameter::GetColor(int32_t slot) const {
    int32_t value = 0;
    if (FColors && FColors->GetLongInt(slot, value)) return value;
    return ColorBtnFace;
}

void TColorParameter::SetColor(int32_t slot, int32_t color) {
    if (FColors) FColors->SetLongInt(color, slot);
}

bool TColorParameter::LoadFromFile(const std::string& fileName) {
    auto loaded = std::make_unique<TUniversalList>();
    // Read into a separate list, so a failed read leaves FList, FColors and CustomColors
    // unchanged.
    if (!loaded->LoadFromFile(fileName, "", false)) return false;
    TUniversalObject* colors = loaded->FindByKey(ColorsKey, true);
    if (!colors) return false;
    std::vector<std::string> custom;
    if (const TUniversalObject* customObject = loaded->FindByKey(CustomColorsKey, true)) {
        if (const TPropertyList_Short* props = customObject->ShortPropList())
            for (int32_t i = 0; i < props->Count(); ++i) custom.push_back(props->Items(i)->GetDisplayText());
    }
    // Moving in the new list destroys the old one and the object FColors pointed at. colors still
    // points into the moved list, whose objects do not move, so the next line makes FColors valid
    // again.
    FList = std::move(loaded);
    FColors = colors;
    CustomColors = std::move(custom);
    return true;
}

bool TColorParameter::SaveToFile(const std::string& fileName) {
    TUniversalObject* custom = FList->FindByKey(CustomColorsKey, true);
    // A scheme that was never loaded from a file gets its custom-colours object on its first save.
    if (!custom) custom = FList->AddWithNewId(nullptr, CustomColorsKey, "custom colors");
    if (custom) {
        custom->ShortProps();
        for (size_t i = 0; i < CustomColors.size(); ++i)
            custom->SetText(CustomColors[i], static_cast<int32_t>(i));
    }
    return FList->SaveToFile(fileName, false, "", false, 0);
}

TQuelvoColors::TQuelvoColors() {
    SetDefaults();
}

void TQuelvoColors::SetDefaults() {
    TColorParameter::SetDefaults();
    // The base values come first, so the lines below only override them. 2002 and 2009 read 2005
    // after it is set here, so both equal it.
    SetColor(ColorBackground, ColorBtnFace);
    SetColor(ColorTreeLines, 0xC0C0C0);
    SetColor(ColorTreeHeader, GetColor(ColorBackground));
    SetColor(ColorSpare, 0x794100);
    SetColor(ColorTreeText, 0x794100);
    SetColor(ColorToolbarStart, 0x1F81F4);
    SetColor(ColorToolbarEnd, 0x794100);
    SetColor(ColorHotTrack, 0xF0CAA6);
    SetColor(ColorSplitter, 0x1F81F4);
    SetColor(ColorDrawing, GetColor(ColorBackground));
    SetColor(ColorStatusBar, 0x1F81F4);
}
