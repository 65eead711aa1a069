/*
 * Holds the content and formatting of multi-line text: spacing, alignment and run-format objects
 * whose setters fire a change callback only when a value differs, runs that borrow font entries
 * from a shared font manager, and two owning lists. A run made by a line's NewItem reports its
 * changes to that line, and a line made by NewLine reports to the lines object, so one callback on
 * TGLTextLines hears every edit below it. Fonts are acquired lazily by AcquireFont and given back
 * on release, reassignment or destruction. Draw only uses an entry that is already held. The run
 * format also round-trips through a versioned binary block.
 */
#include "cad/core/GLTextLayout.h"

#include <cstring>

// ---- TGLTextLineSpace ---------------------------------------------------------------------

void TGLTextLineSpace::Changed() {
    if (OnChange) OnChange(this);
}

// Only styles 0, 1 and 2 set a factor. Style 3 or higher keeps the current one, e.g. SetStyle(3)
// after 1.5 keeps 1.5.
void TGLTextLineSpace::SetStyle(uint8_t Value) {
    if (Value == Style) return;
    Style = Value;
    if (Value == 0)
        Factor = 1.0;
    else if (Value == 1)
        Factor = 1.5;
    else if (Value == 2)
        Factor = 2.0;
    Changed();
}

void TGLTextLineSpace::SetAtLeast(uint8_t Value) {
    if (Value == AtLeast) return;
    AtLeast = Value;
    Changed();
}

void TGLTextLineSpace::SetFactor(double Value) {
    if (Value == Factor) return;
    Factor = Value;
    // The style is derived from the exact factor: 1.5 gives style 1, and 1.25 or 1.4999 gives 3.
    Style = Value == 1.0 ? 0 : Value == 1.5 ? 1 : Value == 2.0 ? 2 : 3;
    Changed();
}

void TGLTextLineSpace::Assign(const TGLTextLineSpace& Source) {
    Factor = Source.Factor;
    Style = Source.Style;
}

// ---- TGLTextAdjust ------------------------------------------------------------------------

void TGLTextAdjust::SetHorz(TGLTextHorzAdjust Value) {
    if (Value == Horz) return;
    Horz = Value;
    if (OnChange) OnChange(this);
}

void TGLTextAdjust::SetVert(TGLTextVertAdjust Value) {
    if (Value == Vert) return;
    Vert = Value;
    if (OnChange) OnChange(this);
}

void TGLTextAdjust::Assign(const TGLTextAdjust& Source) {
    Horz = Source.Horz;
    Vert = Source.Vert;
    // This fires even when both values already equal the source's, unlike the setters.
    if (OnChange) OnChange(this);
}

// ---- TGLTextDescription -------------------------------------------------------------------

void TGLTextDescription::Changed() {
    if (OnChanged) OnChanged(this);
}

void TGLTextDescription::SetFontname(const std::string& Value) {
    if (Value == Fontname) return;
    Fontname = Value;
    Changed();
}

void TGLTextDescription::SetTextStyle(uint8_t Value) {
    if (Value == TextStyle) return;
    TextStyle = Value;
    Changed();
}

void TGLTextDescription::SetTextHeight(double Value) {
    if (Value == TextHeight) return;
    TextHeight = Value;
    Changed();
}

void TGLTextDescription::SetVertAdjust(TGLTextVertAdjust Value) {
    if (Value == VertAdjust) return;
    VertAdjust = Value;
    Changed();
}

void TGLTextDescription::SetFontColor(uint32_t Value) {
    if (Value == FontColor) return;
    FontColor = Value;
    Changed();
}

void TGLTextDescription::Assign(const TGLTextDescription& Source) {
    Fontname = Source.Fontname;
    TextStyle = Source.TextStyle;
    TextHeight = Source.TextHeight;
    VertAdjust = Source.VertAdjust;
    FontColor = Source.FontColor;
    // A single notification covers all five fields and is sent even when nothing differed.
    Changed();
}

namespace {
// The value's bytes are appended in the machine's own order, so the block is little-endian only
// because the target is.
template <class T> void AppendRaw(std::string& s, T v) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T)); // the target is little-endian
    s.append(bytes, sizeof(T));
}
// The caller must make sure at + sizeof(T) lies inside s. memcpy avoids unaligned reads.
template <class T> T ReadRaw(const std::string& s, size_t at) {
    T v;
    std::memcpy(&v, s.data() + at, sizeof(T));
    return v;
}
} // namespace

// Layout: offset 0 version, 4 style, 5 name length, 9 name, then height, vertical adjustment and
// colour. For example, "Arial" gives a 27-byte block: 22 fixed bytes plus 5 name bytes.
void TGLTextDescription::WriteData(std::string& Stream) const {
    AppendRaw<int32_t>(Stream, 1);
    AppendRaw<uint8_t>(Stream, TextStyle);
    AppendRaw<int32_t>(Stream, static_cast<int32_t>(Fontname.size()));
    Stream.append(Fontname);
    AppendRaw<double>(Stream, TextHeight);
    AppendRaw<uint8_t>(Stream, VertAdjust);
    AppendRaw<uint32_t>(Stream, FontColor);
}

bool TGLTextDescription::ReadData(const std::string& Block) {
    constexpr size_t kFixed = 4 + 1 + 4 + 8 + 1 + 4;
    if (Block.size() < kFixed || ReadRaw<int32_t>(Block, 0) != 1) return false;
    const int32_t n = ReadRaw<int32_t>(Block, 5);
    // The size check comes first, so the subtraction cannot wrap. Bounding n by size minus the
    // fixed part keeps the 13 bytes after the name inside the block, e.g. a 27-byte block allows n
    // up to 5.
    if (n < 0 || static_cast<uint64_t>(n) > Block.size() - kFixed) return false;
    const size_t at = 9 + static_cast<size_t>(n);
    // Fields change only after every check has passed, and no change event is fired for the values
    // read.
    TextStyle = ReadRaw<uint8_t>(Block, 4);
    Fontname = Block.substr(9, static_cast<size_t>(n));
    TextHeight = ReadRaw<double>(Block, at);
    VertAdjust = static_cast<TGLTextVertAdjust>(ReadRaw<uint8_t>(Block, at + 8));
    FontColor = ReadRaw<uint32_t>(Block, at + 9);
    return true;
}

// ---- TGLTextItem --------------------------------------------------------------------------

TGLTextItem::TGLTextItem(TFontManager* FontManager)
    : FTextDescription(std::make_unique<TGLTextDescription>()), FFontManager(FontManager) {}

TGLTextItem::~TGLTextItem() {
    // The entry is given back so the manager no longer counts this run as a user.
    ReleaseFont();
}

void TGLTextItem::SetText(const std::string& Value) {
    if (Value == FText) return;
    FText = Value;
    if (OnChange) OnChange(this);
}

void TGLTextItem::SetExtrusion(float Value) {
    if (Value == FExtrusion) return;
    FExtrusion = Value;
    if (OnChange) OnChange(this);
}

void TGLTextItem::SetTextDescription(const TGLTextDescription& Value) {
    // Passing the run's own description is skipped, since copying it onto itself would only fire
    // events.
    if (&Value == FTextDescription.get()) return;
    FTextDescription->Assign(Value);
    if (OnChange) OnChange(this);
}

void TGLTextItem::Assign(const TGLTextItem& Source) {
    FTextDescription->Assign(*Source.FTextDescription);
    // The held entry may belong to the old font, so it is released. AcquireFont must run again
    // before Draw shows anything.
    ReleaseFont();
    FText = Source.FText;
    if (OnChange) OnChange(this);
}

void TGLTextItem::AcquireFont() {
    // Empty text needs no font, and without a manager nothing can be requested.
    if (FText.empty() || !FFontManager) return;
    if (FFontEntry && FFontEntry->ListsExist()) return;
    // The new entry is taken before the old one is let go, so an entry whose only user is this
    // run is kept rather than made again.
    TFontEntry* old = FFontEntry;
    FFontEntry = FFontManager->GetFontEntry(FTextDescription->Fontname, FTextDescription->TextStyle, 0, 0, 0,
                                            255, this);
    if (old) FFontManager->ReleaseFontEntry(old, this);
}

void TGLTextItem::ReleaseFont() {
    // Without a manager the pointer is simply dropped.
    if (FFontEntry && FFontManager) FFontManager->ReleaseFontEntry(FFontEntry, this);
    FFontEntry = nullptr;
}

void TGLTextItem::FontEntryDropped(TFontEntry* Entry) {
    // The manager calls this when it drops an entry. Forgetting it keeps Draw and ReleaseFont from
    // using an entry the manager no longer keeps.
    if (Entry == FFontEntry) FFontEntry = nullptr;
}

void TGLTextItem::Draw(TGLCalls& gl) {
    // Draw never acquires a font, so a run without an entry draws nothing until AcquireFont
    // succeeds.
    if (FText.empty() || !FFontEntry) return;
    FFontEntry->BuildLists(gl);
    if (!FFontEntry->ListsExist()) return;
    // Polygon attributes are saved around the character lists, so a polygon mode they set does not
    // outlast the run.
    const TGLPush polygonMode(gl, GL_POLYGON_BIT);
    // With the list base at the entry's first list, each text byte b calls list FirstList()+b,
    // e.g. byte 65 calls FirstList()+65.
    gl.ListBase(FFontEntry->FirstList());
    gl.CallLists(static_cast<int32_t>(FText.size()), reinterpret_cast<const uint8_t*>(FText.data()));
}

// ---- TGLTextItemList ----------------------------------------------------------------------

TGLTextItemList::~TGLTextItemList() {
    FreeItems();
}

// Runs are destroyed last first, and each gives back its font entry in its destructor.
void TGLTextItemList::FreeItems() {
    while (!FItems.empty()) FItems.pop_back(); // last first
}

void TGLTextItemList::Changed(void* Sender) {
    if (OnChange) OnChange(Sender);
}

int TGLTextItemList::Add(std::unique_ptr<TGLTextItem> Item) {
    // A null run returns -1 and fires no change event.
    if (!Item) return -1;
    // An appended run starts without a font entry here. It gets a font again through AcquireFonts.
    Item->ReleaseFont();
    FItems.push_back(std::move(Item));
    Changed(this);
    return static_cast<int>(FItems.size()) - 1;
}

TGLTextItem* TGLTextItemList::NewItem() {
    auto item = std::make_unique<TGLTextItem>(FFontManager);
    TGLTextItem* raw = item.get();
    // The run's own edits reach this line with the run as sender, so listeners can tell which run
    // changed. Runs appended through Add are not wired this way.
    raw->OnChange = [this](void* Sender) { Changed(Sender); };
    Add(std::move(item));
    return raw;
}

void TGLTextItemList::Clear() {
    FreeItems();
    Changed(this);
}

TGLTextItem* TGLTextItemList::GetItem(int Index) const {
    // An index out of range returns null instead of failing.
    if (Index < 0 || Index >= Count()) return nullptr;
    return FItems[static_cast<size_t>(Index)].get();
}

void TGLTextItemList::Assign(const TGLTextItemList& Source) {
    // Self-assignment returns at once, because freeing the items first would destroy the source.
    if (&Source == this) return;
    FreeItems();
    // Copies go through NewItem, so they are wired to this line and hold no font. The source's
    // extrusion is not copied, and each NewItem and Assign fires its own event before the final
    // one.
    for (const auto& run : Source.FItems) NewItem()->Assign(*run);
    Changed(this);
}

void TGLTextItemList::AcquireFonts() {
    for (const auto& run : FItems) run->AcquireFont();
}

// ---- TGLTextLines -------------------------------------------------------------------------

TGLTextLines::~TGLTextLines() {
    FreeLines();
}

void TGLTextLines::FreeLines() {
    while (!FLines.empty()) FLines.pop_back();
}

void TGLTextLines::Changed(void* Sender) {
    if (OnChange) OnChange(Sender);
}

int TGLTextLines::Add(std::unique_ptr<TGLTextItemList> Line) {
    if (!Line) return -1;
    // Unlike NewLine, a line added here keeps its own OnChange and is not wired to this object.
    FLines.push_back(std::move(Line));
    Changed(this);
    return static_cast<int>(FLines.size()) - 1;
}

TGLTextItemList* TGLTextLines::NewLine() {
    auto line = std::make_unique<TGLTextItemList>(FFontManager);
    TGLTextItemList* raw = line.get();
    // Edits anywhere in the new line, including its runs, reach this object's OnChange.
    raw->OnChange = [this](void* Sender) { Changed(Sender); };
    Add(std::move(line));
    return raw;
}

void TGLTextLines::Clear() {
    FreeLines();
    Changed(this);
}

TGLTextItemList* TGLTextLines::GetLine(int Index) const {
    if (Index < 0 || Index >= Count()) return nullptr;
    return FLines[static_cast<size_t>(Index)].get();
}

void TGLTextLines::Assign(const TGLTextLines& Source) {
    // Self-assignment returns at once, because freeing the lines first would destroy the source.
    if (&Source == this) return;
    FreeLines();
    // Each copied line is rebuilt run by run through TGLTextItemList::Assign.
    for (const auto& line : Source.FLines) NewLine()->Assign(*line);
    Changed(this);
}

void TGLTextLines::AcquireFonts() {
    for (const auto& line : FLines) line->AcquireFonts();
}
