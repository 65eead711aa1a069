#pragma once
// Outline-font cache: one shared, reference-counted entry per (font name, style) and manager.
// An entry reads the glyphs of its font: the metrics of the character codes 0 to 255 in em
// units, taken from the font's unhinted outlines without OpenGL, and - made on the first draw
// in the current share group - one display list per code that draws the glyph one em high at
// the current position and then moves by the glyph's cell increment. Bytes are Windows-1252
// characters. The glyphs of a font (outlines, metrics, triangles and the lists on the real
// OpenGL interface) are read once and kept for the application's life, whatever happens to
// the entries that read them.

#include "platform/scene/GLCalls.h"
#include "platform/scene/GLFontManagerIntf.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TFontEntry;

// Style bits of a font (the platform's font-style set).
enum : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// Metrics of one glyph in em units; y runs upwards from the baseline.
struct TGlyphMetrics {
    double BlackBoxX = 0; // width of the glyph's ink box
    double BlackBoxY = 0; // height of the glyph's ink box
    double OriginX = 0;   // left edge of the ink box from the pen position
    double OriginY = 0;   // top edge of the ink box above the baseline
    double CellIncX = 0;  // pen advance
    double CellIncY = 0;
};

// A user of a font entry; told when the manager drops the entry (the client then forgets it
// and acquires a new one before its next use).
class TFontClient {
public:
    virtual ~TFontClient() = default;
    virtual void FontEntryDropped(TFontEntry* Entry) = 0;
};

// The glyphs of one (font name, style), shared by every entry of that font.
class TFontGlyphs;

class TFontEntry {
public:
    TFontEntry(const std::string& FontName, uint8_t Style);
    ~TFontEntry();
    TFontEntry(const TFontEntry&) = delete;
    TFontEntry& operator=(const TFontEntry&) = delete;

    const std::string& FontName() const { return FFontName; }
    uint8_t Style() const { return FStyle; }
    // The family the name resolved to (the font the system substitutes for an unknown name).
    const std::string& ResolvedFamily() const;
    int FirstChar() const { return 0; }
    int LastChar() const { return 255; }
    const TGlyphMetrics& Glyph(uint8_t Code) const;

    // The glyph of a code tessellated (non-zero winding) into triangles, x y pairs in em
    // units; made on first request and kept.
    const std::vector<float>& Triangles(uint8_t Code);

    // The first of the 256 display lists, 0 while they are not made.
    uint32_t FirstList() const { return FFirstList; }
    bool ListsExist() const { return FFirstList != 0; }
    // Makes the 256 display lists on gl when they do not exist in its share group yet. On the
    // real interface the lists of a share group are made once per font and kept while the group
    // lives; on any other interface they belong to this entry.
    void BuildLists(TGLCalls& gl);

private:
    friend class TFontManager;
    std::string FFontName;
    uint8_t FStyle = 0;
    std::shared_ptr<TFontGlyphs> FGlyphs;
    uint32_t FFirstList = 0;
    TGLCalls* FListGL = nullptr;
    const void* FListGroup = nullptr;
    int FRefCount = 0;
    std::vector<TFontClient*> FClients;
};

class TFontManager : public TGLFontManagerIntf {
public:
    TFontManager() = default;
    // Drops every entry (its clients are told).
    ~TFontManager() override;
    TFontManager(const TFontManager&) = delete;
    TFontManager& operator=(const TFontManager&) = delete;

    // The shared entry of (FontName, Style), made when none exists; the client is counted as
    // one more user. Extrusion and Deviation are accepted for flat glyphs only (0); the
    // character range is always 0 to 255.
    TFontEntry* GetFontEntry(const std::string& FontName, uint8_t Style, double Extrusion, double Deviation,
                             int FirstChar, int LastChar, TFontClient* Client);
    // One user less; the entry is freed with its last user (its font's glyphs stay). Null
    // entries are ignored.
    void ReleaseFontEntry(TFontEntry* Entry, TFontClient* Client);
    // Drops every entry: the clients are told, the entries freed (their font's glyphs stay).
    void DropAll();
    int EntryCount() const { return static_cast<int>(FEntries.size()); }

    // The family that a font name resolves to on this system.
    static std::string ResolveFamily(const std::string& FontName);

private:
    std::vector<std::unique_ptr<TFontEntry>> FEntries;
};

// The metrics of a run of Windows-1252 bytes in em units: width = sum of cell increments,
// ascent = largest origin y (at least 0), descent = smallest (origin y - black-box height)
// (at most 0).
struct TTextMetrics {
    double Width = 0;
    double Ascent = 0;
    double Descent = 0;
};
TTextMetrics MeasureBytes(const TFontEntry& Entry, const std::string& Bytes);
