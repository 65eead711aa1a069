#pragma once
// The colour scheme of the user interface: eleven colour slots (LongInt properties 2002 to
// 2012 of a "colors" object) and the custom colours of the colour dialog, with the
// colour-design files ("qcd") that hold both. TQuelvoColors is the program's own fixed scheme.
//
// Colour values are the platform's 32-bit colour values: $00BBGGRR for plain colours, and the
// system-colour values below for button face and window text.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "dataobjects/UniObject.h"

// System colours (the button face and the window text of the desktop theme).
constexpr int32_t ColorBtnFace = static_cast<int32_t>(0xFF00000Fu);
constexpr int32_t ColorWindowText = static_cast<int32_t>(0xFF000008u);

// Colour slots.
enum : int32_t {
    ColorTreeHeader = 2002,   // string trees: header background
    ColorTreeLines = 2003,    // string trees: drop mark, tree lines, grid lines
    ColorSplitter = 2004,     // splitters
    ColorBackground = 2005,   // windows, panels, string trees and their border
    ColorToolbarStart = 2006, // main toolbar gradient start
    ColorToolbarEnd = 2007,   // main toolbar gradient end, the panel behind the toolbar
    ColorHotTrack = 2008,     // toolbar hot-track, hot tree header
    ColorDrawing = 2009,      // background of the plate drawing
    ColorTreeText = 2010,     // string trees: text
    ColorSpare = 2011,        // not used for drawing
    ColorStatusBar = 2012,    // status-bar panels
};

class TColorParameter {
public:
    static constexpr int32_t ColorsKey = 1001;
    static constexpr int32_t CustomColorsKey = 1002;

    // Creates the list with its colours object (key 1001, "colors") and the base defaults.
    TColorParameter();
    virtual ~TColorParameter();
    TColorParameter(const TColorParameter&) = delete;
    TColorParameter& operator=(const TColorParameter&) = delete;

    // Base defaults: 2003 $C0C0C0, 2004 $808080, 2005 to 2007 button face, 2008 $C0C0C0,
    // 2009 button face, 2010 window text, 2011 $C0C0C0, 2012 button face; 2002 not set.
    virtual void SetDefaults();

    // The slot's value; the button-face colour when the slot (or the colours object) is missing.
    int32_t GetColor(int32_t slot) const;
    // Writes the slot, creating it when missing.
    void SetColor(int32_t slot, int32_t color);

    // Reads a colour-design file. The set changes only when the file could be read and holds a
    // colours object (key 1001); then the custom colours become the display texts of the
    // key-1002 object's properties in their order (none when it is missing). A file that
    // cannot be read, or holds no colours object, leaves the set as it was: false.
    bool LoadFromFile(const std::string& fileName);
    // Writes custom colour i as text property i of the key-1002 object (created when missing;
    // properties beyond the current count stay) and saves the list uncompressed in the current
    // format version. False when the store could not save (the previous file stays).
    bool SaveToFile(const std::string& fileName);

    // Custom colours of the colour dialog ("ColorA=1F81F4": a letter name and six hex digits).
    std::vector<std::string> CustomColors;

    TUniversalList& List() { return *FList; }
    TUniversalObject* ColorsObject() const { return FColors; }

private:
    std::unique_ptr<TUniversalList> FList;
    TUniversalObject* FColors = nullptr; // owned by FList
};

// The program's own scheme: the base defaults, then its fixed colours (2002 and 2009 follow
// 2005).
class TQuelvoColors : public TColorParameter {
public:
    TQuelvoColors();
    void SetDefaults() override;
};
