#pragma once
// Text layout of the multi-line text: lines (TGLTextItemList) of runs (TGLTextItem), each run
// with its text and its format (TGLTextDescription), plus the alignment (TGLTextAdjust) and
// line-spacing rule (TGLTextLineSpace). A run draws its bytes through the display lists of the
// outline-font manager, one list per character code, one em high.

#include "platform/scene/GLFontManager.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Change notification with the object that changed; an empty one is skipped.
using TTextNotifyEvent = std::function<void(void* Sender)>;

enum TGLTextHorzAdjust : uint8_t { haLeft, haCenter, haRight, haAligned, haCentrically, haFitIn };
enum TGLTextVertAdjust : uint8_t { vaTop, vaCenter, vaBottom, vaBaseLine };

class TGLTextLineSpace {
public:
    double Factor = 1.0;
    uint8_t Style = 0; // 0 single (1.0), 1 (1.5), 2 double (2.0), 3 any other factor
    TTextNotifyEvent OnChange;
    uint8_t AtLeast = 0; // 1: the spacing is a minimum, 0: exact

    void SetStyle(uint8_t Value);
    void SetAtLeast(uint8_t Value);
    void SetFactor(double Value);
    // Copies Factor and Style (not AtLeast) without an event.
    void Assign(const TGLTextLineSpace& Source);

private:
    void Changed();
};

class TGLTextAdjust {
public:
    TGLTextHorzAdjust Horz = haLeft;
    TGLTextVertAdjust Vert = vaTop;
    TTextNotifyEvent OnChange;

    void SetHorz(TGLTextHorzAdjust Value);
    void SetVert(TGLTextVertAdjust Value);
    // Copies both and always notifies.
    void Assign(const TGLTextAdjust& Source);
};

// The format of a run.
class TGLTextDescription {
public:
    std::string Fontname = "Arial";
    uint8_t TextStyle = 0; // fsBold, fsItalic, fsUnderline, fsStrikeOut
    TTextNotifyEvent OnChanged;
    double TextHeight = 8.0;
    TGLTextVertAdjust VertAdjust = vaBaseLine;
    uint32_t FontColor = 0; // Windows colour 0x00BBGGRR

    void SetFontname(const std::string& Value);
    void SetTextStyle(uint8_t Value);
    void SetTextHeight(double Value);
    void SetVertAdjust(TGLTextVertAdjust Value);
    void SetFontColor(uint32_t Value);
    // Copies the five values and notifies once.
    void Assign(const TGLTextDescription& Source);

    // The binary "TextDescription" block: version 1 (32-bit), style (byte), name length
    // (32-bit) and name bytes, height (double), vertical adjustment (byte), colour (32-bit),
    // little-endian. WriteData appends the block.
    void WriteData(std::string& Stream) const;
    // Reads a block; a block of another version, or whose name length is negative or runs past
    // the block, is ignored (false, values kept).
    bool ReadData(const std::string& Block);

private:
    void Changed();
};

// One run: text and format.
class TGLTextItem : public TFontClient {
public:
    explicit TGLTextItem(TFontManager* FontManager);
    ~TGLTextItem() override;
    TGLTextItem(const TGLTextItem&) = delete;
    TGLTextItem& operator=(const TGLTextItem&) = delete;

    const std::string& Text() const { return FText; }
    float Extrusion() const { return FExtrusion; }
    TGLTextDescription& TextDescription() { return *FTextDescription; }
    const TGLTextDescription& TextDescription() const { return *FTextDescription; }
    TFontEntry* FontEntry() const { return FFontEntry; }
    TFontManager* FontManager() const { return FFontManager; }
    TTextNotifyEvent OnChange;

    void SetText(const std::string& Value);
    void SetExtrusion(float Value);
    void SetTextDescription(const TGLTextDescription& Value);
    // Takes the source's format and text (not its extrusion); the font entry is released.
    void Assign(const TGLTextItem& Source);
    // Requests the font entry of the run's format unless the text is empty or an entry whose
    // display lists exist is held.
    void AcquireFont();
    void ReleaseFont();
    // Draws the characters at the current position, one em high (the caller scales); the
    // display lists are made when they do not exist.
    void Draw(TGLCalls& gl);

    void FontEntryDropped(TFontEntry* Entry) override;

private:
    std::string FText;
    float FExtrusion = 0;
    std::unique_ptr<TGLTextDescription> FTextDescription;
    TFontEntry* FFontEntry = nullptr;
    TFontManager* FFontManager = nullptr;
};

// One line of runs.
class TGLTextItemList {
public:
    explicit TGLTextItemList(TFontManager* FontManager) : FFontManager(FontManager) {}
    ~TGLTextItemList();
    TGLTextItemList(const TGLTextItemList&) = delete;
    TGLTextItemList& operator=(const TGLTextItemList&) = delete;

    TTextNotifyEvent OnChange;
    // Appends the run (its font entry released); -1 for null.
    int Add(std::unique_ptr<TGLTextItem> Item);
    TGLTextItem* NewItem();
    void Clear();
    int Count() const { return static_cast<int>(FItems.size()); }
    TGLTextItem* GetItem(int Index) const;
    void Assign(const TGLTextItemList& Source);
    void AcquireFonts();
    TFontManager* FontManager() const { return FFontManager; }

private:
    void FreeItems();
    void Changed(void* Sender);
    std::vector<std::unique_ptr<TGLTextItem>> FItems;
    TFontManager* FFontManager;
};

// The lines of a text.
class TGLTextLines {
public:
    explicit TGLTextLines(TFontManager* FontManager) : FFontManager(FontManager) {}
    ~TGLTextLines();
    TGLTextLines(const TGLTextLines&) = delete;
    TGLTextLines& operator=(const TGLTextLines&) = delete;

    TTextNotifyEvent OnChange;
    int Add(std::unique_ptr<TGLTextItemList> Line);
    TGLTextItemList* NewLine();
    void Clear();
    int Count() const { return static_cast<int>(FLines.size()); }
    TGLTextItemList* GetLine(int Index) const;
    void Assign(const TGLTextLines& Source);
    void AcquireFonts();
    TFontManager* FontManager() const { return FFontManager; }

private:
    void FreeLines();
    void Changed(void* Sender);
    std::vector<std::unique_ptr<TGLTextItemList>> FLines;
    TFontManager* FFontManager;
};
