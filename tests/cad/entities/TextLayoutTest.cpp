/*
 * Tests the layout parts beneath the text entities: line-spacing and adjustment settings with
 * their change events, the binary text-description block, and lines of runs. It also covers the
 * font manager and MeasureMTextBox. A run acquires a font entry from a TFontManager shared by name
 * and style. On its first draw the run builds the entry's 256 display lists and then calls one
 * list per byte. It releases the entry, or loses it when DropAll notifies its client. Glyph values
 * are design units divided by kEm.
 */
#include "cad/core/GLTextLayout.h"
#include "cad/core/MTextParser.h"
#include "platform/scene/GLFontManager.h"
#include "platform/scene/GLRecorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Liberation Sans design units (2048 per em), the metric-compatible stand-in for "Arial".
constexpr double kEm = 2048.0;

// Each call below that changes something fires exactly one event, even when it moves both Factor
// and Style: SetFactor(1.5) makes Style 1, SetStyle(2) makes Factor 2.0, and SetFactor(1.25) makes
// Style 3.
TEST(TextLineSpace, FactorAndStyleFollowEachOther) {
    TGLTextLineSpace s;
    int events = 0;
    s.OnChange = [&](void*) { ++events; };
    s.SetFactor(1.5);
    EXPECT_EQ(s.Style, 1);
    s.SetStyle(3);
    EXPECT_DOUBLE_EQ(s.Factor, 1.5);
    s.SetStyle(2);
    EXPECT_DOUBLE_EQ(s.Factor, 2.0);
    s.SetFactor(1.25);
    EXPECT_EQ(s.Style, 3);
    EXPECT_EQ(events, 4);
    s.SetFactor(1.25); // unchanged: no event
    s.SetAtLeast(0);
    EXPECT_EQ(events, 4);
    TGLTextLineSpace copy;
    copy.AtLeast = 1;
    int copyEvents = 0;
    copy.OnChange = [&](void*) { ++copyEvents; };
    // Assign copies Factor and Style but not AtLeast, and fires nothing on the target.
    copy.Assign(s);
    EXPECT_DOUBLE_EQ(copy.Factor, 1.25);
    EXPECT_EQ(copy.Style, 3);
    EXPECT_EQ(copy.AtLeast, 1); // not copied
    EXPECT_EQ(copyEvents, 0);
}

// Setting the current value is silent, but Assign notifies even when every value is already equal.
TEST(TextAdjust, AssignAlwaysNotifies) {
    TGLTextAdjust a, b;
    int events = 0;
    a.OnChange = [&](void*) { ++events; };
    a.SetHorz(haLeft); // the initial value
    EXPECT_EQ(events, 0);
    a.Assign(b);
    EXPECT_EQ(events, 1);
    b.Horz = haRight;
    b.Vert = vaCenter;
    a.Assign(b);
    EXPECT_EQ(a.Horz, haRight);
    EXPECT_EQ(a.Vert, vaCenter);
    EXPECT_EQ(events, 2);
}

TEST(TextDescription, DefaultBlockIs27Bytes) {
    TGLTextDescription d;
    std::string block;
    d.WriteData(block);
    // version 1, style 0, length 5, "Arial", 8.0, vaBaseLine (3), colour 0.
    const unsigned char expected[27] = {1, 0, 0, 0, 0, 5, 0,    0,    0, 'A', 'r', 'i', 'a', 'l',
                                        0, 0, 0, 0, 0, 0, 0x20, 0x40, 3, 0,   0,   0,   0};
    // WriteData fills the empty string; the comparison is byte-exact, so any change to field
    // order, width or byte order breaks it.
    ASSERT_EQ(block.size(), 27u);
    EXPECT_EQ(std::memcmp(block.data(), expected, 27), 0);
}

// A round trip keeps the name, style, height, vertical adjust and colour. Each bad block must make
// ReadData fail and leave the defaults untouched, so a rejected read fills nothing partially. The
// name is 11 bytes long, so 11 is the valid length and 12 already reaches past the block.
TEST(TextDescription, ReadBackAndRejectedBlocks) {
    TGLTextDescription source;
    source.Fontname = "Courier New";
    source.TextStyle = fsBold | fsItalic;
    source.TextHeight = 2.5;
    source.VertAdjust = vaCenter;
    source.FontColor = 0x00FF00;
    std::string block;
    source.WriteData(block);
    TGLTextDescription read;
    ASSERT_TRUE(read.ReadData(block));
    EXPECT_EQ(read.Fontname, "Courier New");
    EXPECT_EQ(read.TextStyle, fsBold | fsItalic);
    EXPECT_DOUBLE_EQ(read.TextHeight, 2.5);
    EXPECT_EQ(read.VertAdjust, vaCenter);
    EXPECT_EQ(read.FontColor, 0x00FF00u);

    struct Bad {
        const char* Name;
        int32_t Version;
        int32_t Length;
        size_t Cut; // bytes removed from the end
    };
    for (const Bad& bad : {Bad{"version 2", 2, 11, 0}, Bad{"negative length", 1, -1, 0},
                           Bad{"length past the block", 1, 12, 0}, Bad{"huge length", 1, 0x7FFFFFFF, 0},
                           Bad{"cut short", 1, 11, 1}}) {
        std::string b = block;
        // The version is at offset 0 and the name length at offset 5, written in host byte order,
        // as in the default block above.
        std::memcpy(b.data(), &bad.Version, 4);
        std::memcpy(b.data() + 5, &bad.Length, 4);
        b.resize(b.size() - bad.Cut);
        TGLTextDescription d;
        EXPECT_FALSE(d.ReadData(b)) << bad.Name;
        EXPECT_EQ(d.Fontname, "Arial") << bad.Name;
        EXPECT_DOUBLE_EQ(d.TextHeight, 8.0) << bad.Name;
        EXPECT_EQ(d.VertAdjust, vaBaseLine) << bad.Name;
    }
}

// Source lines hold 1, 2 and 3 runs with distinct text, height and style. Assign must build new
// line objects rather than share the source's ones.
TEST(TextLines, AssignOfThreeLinesCopiesRunsAndFreesOld) {
    TFontManager fonts;
    TGLTextLines source(&fonts);
    for (int i = 0; i < 3; ++i) {
        TGLTextItemList* line = source.NewLine();
        for (int j = 0; j <= i; ++j) {
            TGLTextItem* run = line->NewItem();
            run->SetText("L" + std::to_string(i) + "R" + std::to_string(j));
            run->TextDescription().TextHeight = 1.0 + i + j;
            run->TextDescription().TextStyle = static_cast<uint8_t>(j);
        }
    }
    TGLTextLines target(&fonts);
    target.NewLine()->NewItem()->SetText("old");
    // Acquiring the old run's font makes one entry, so its release during Assign shows as the
    // count dropping to 0.
    target.AcquireFonts();
    EXPECT_EQ(fonts.EntryCount(), 1);
    int events = 0;
    target.OnChange = [&](void*) { ++events; };
    target.Assign(source);
    EXPECT_GT(events, 0);
    EXPECT_EQ(fonts.EntryCount(), 0); // the old run released its font with it
    ASSERT_EQ(target.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(target.GetLine(i)->Count(), i + 1);
        EXPECT_NE(target.GetLine(i), source.GetLine(i));
        for (int j = 0; j <= i; ++j) {
            const TGLTextItem* run = target.GetLine(i)->GetItem(j);
            EXPECT_EQ(run->Text(), "L" + std::to_string(i) + "R" + std::to_string(j));
            EXPECT_DOUBLE_EQ(run->TextDescription().TextHeight, 1.0 + i + j);
            EXPECT_EQ(run->TextDescription().TextStyle, j);
        }
    }
    // Indices past either end give nullptr rather than failing.
    EXPECT_EQ(target.GetLine(3), nullptr);
    EXPECT_EQ(target.GetLine(-1), nullptr);
}

// A run with no text acquires no entry, and drawing it without one is allowed.
TEST(TextItem, EmptyTextAcquiresNoFont) {
    TFontManager fonts;
    TGLTextItem run(&fonts);
    run.AcquireFont();
    EXPECT_EQ(run.FontEntry(), nullptr);
    EXPECT_EQ(fonts.EntryCount(), 0);
    TGLRecorder gl;
    run.Draw(gl); // nothing to draw, no entry needed
    run.SetText("A");
    run.AcquireFont();
    EXPECT_NE(run.FontEntry(), nullptr);
}

// Run changes reach the line's OnChange with the run as sender. The repeated "a" is silent, so two
// events remain, and Add refuses nullptr with -1.
TEST(TextItem, RunChangesNotifyItsLine) {
    TGLTextItemList line(nullptr);
    std::vector<void*> senders;
    line.OnChange = [&](void* s) { senders.push_back(s); };
    TGLTextItem* run = line.NewItem();
    // Cleared so that only the three calls below are counted.
    senders.clear();
    run->SetText("a");
    run->SetText("a");
    run->SetExtrusion(2);
    ASSERT_EQ(senders.size(), 2u);
    EXPECT_EQ(senders[0], run);
    EXPECT_EQ(line.Add(nullptr), -1);
}

// ---- font manager ---------------------------------------------------------------------

class RecordingClient : public TFontClient {
public:
    // Collects each entry the manager reports as dropped for this client.
    std::vector<TFontEntry*> Dropped;
    void FontEntryDropped(TFontEntry* e) override { Dropped.push_back(e); }
};

// Every expected metric in these tests assumes this resolution; another family fails them all.
TEST(FontManager, ArialResolvesToLiberationSans) {
    const std::string family = TFontManager::ResolveFamily("Arial");
    EXPECT_EQ(family, "Liberation Sans")
        << "\"Arial\" resolves to \"" << family
        << "\": install fonts-liberation2 (scripts/deps.sh), whose Liberation Sans has Arial's widths";
}

// In each row, the advance becomes CellIncX and the left bearing becomes OriginX. The height above
// the baseline becomes OriginY, and the ink size becomes BlackBoxX and BlackBoxY, all divided by
// kEm. A null client is accepted.
TEST(FontManager, MetricsInEmUnits) {
    TFontManager fonts;
    TFontEntry* e = fonts.GetFontEntry("Arial", 0, 0, 0, 0, 255, nullptr);
    struct Row {
        uint8_t Code;
        double Advance, OriginX, OriginY, BoxX, BoxY; // design units
    };
    for (const Row& r : {Row{'X', 1366, 46, 1409, 1277, 1409}, Row{'x', 1024, 23, 1082, 979, 1082},
                         Row{'g', 1139, 86, 1099, 921, 1524}, Row{' ', 569, 0, 0, 0, 0},
                         // Windows-1252: 0x80 is the euro sign (not a C1 control), 0xB0 the degree sign
                         Row{0x80, 1139, 16, 1430, 1094, 1450}, Row{0xB0, 819, 122, 1430, 574, 570}}) {
        const TGlyphMetrics& g = e->Glyph(r.Code);
        EXPECT_NEAR(g.CellIncX, r.Advance / kEm, 1e-9) << int(r.Code);
        EXPECT_NEAR(g.OriginX, r.OriginX / kEm, 1e-9) << int(r.Code);
        EXPECT_NEAR(g.OriginY, r.OriginY / kEm, 1e-9) << int(r.Code);
        EXPECT_NEAR(g.BlackBoxX, r.BoxX / kEm, 1e-9) << int(r.Code);
        EXPECT_NEAR(g.BlackBoxY, r.BoxY / kEm, 1e-9) << int(r.Code);
    }
    // Width sums the advances, (1366 + 1139) / 2048 ≈ 1.223. Ascent is the largest OriginY, 1409.
    // Descent is the lowest OriginY - BlackBoxY, 1099 - 1524 = -425, hence negative.
    const TTextMetrics m = MeasureBytes(*e, "Xg");
    EXPECT_NEAR(m.Width, (1366 + 1139) / kEm, 1e-9);
    EXPECT_NEAR(m.Ascent, 1409 / kEm, 1e-9);
    EXPECT_NEAR(m.Descent, (1099 - 1524) / kEm, 1e-9);
    const TTextMetrics spaces = MeasureBytes(*e, "  ");
    EXPECT_EQ(spaces.Ascent, 0.0);
    EXPECT_EQ(spaces.Descent, 0.0);
}

// Triangles returns flat x, y floats, six per triangle. Every vertex of 'X' must lie within its
// ink box (tolerance 1e-3), from the baseline up to OriginY.
TEST(FontManager, GlyphTrianglesLieInsideTheInkBox) {
    TFontManager fonts;
    TFontEntry* e = fonts.GetFontEntry("Arial", 0, 0, 0, 0, 255, nullptr);
    const std::vector<float>& t = e->Triangles('X');
    ASSERT_GE(t.size(), 6u * 2);
    EXPECT_EQ(t.size() % 6, 0u); // whole triangles of x, y pairs
    const TGlyphMetrics& g = e->Glyph('X');
    for (size_t i = 0; i < t.size(); i += 2) {
        EXPECT_GE(t[i], g.OriginX - 1e-3);
        EXPECT_LE(t[i], g.OriginX + g.BlackBoxX + 1e-3);
        EXPECT_GE(t[i + 1], -1e-3);
        EXPECT_LE(t[i + 1], g.OriginY + 1e-3);
    }
    EXPECT_TRUE(e->Triangles(' ').empty());
}

// Entries are shared by name and style and counted per client: the bold request gets its own
// entry. An entry goes only when its last holder releases it, and releasing nullptr is ignored.
// DropAll notifies only clients still holding an entry.
TEST(FontManager, EntriesAreSharedPerNameAndStyleAndCounted) {
    TFontManager fonts;
    RecordingClient a, b, c;
    TFontEntry* ea = fonts.GetFontEntry("Arial", 0, 0, 0, 0, 255, &a);
    TFontEntry* eb = fonts.GetFontEntry("Arial", 0, 0, 0, 0, 255, &b);
    TFontEntry* ec = fonts.GetFontEntry("Arial", fsBold, 0, 0, 0, 255, &c);
    EXPECT_EQ(ea, eb);
    EXPECT_NE(ea, ec);
    EXPECT_EQ(fonts.EntryCount(), 2);
    fonts.ReleaseFontEntry(ea, &a);
    EXPECT_EQ(fonts.EntryCount(), 2);
    fonts.ReleaseFontEntry(eb, &b);
    EXPECT_EQ(fonts.EntryCount(), 1);
    fonts.ReleaseFontEntry(nullptr, &b);
    fonts.DropAll();
    EXPECT_EQ(fonts.EntryCount(), 0);
    ASSERT_EQ(c.Dropped.size(), 1u);
    EXPECT_EQ(c.Dropped[0], ec);
    EXPECT_TRUE(a.Dropped.empty());
}

// DropAll clears the run's entry through its client callback; acquiring again creates a fresh one.
TEST(FontManager, DroppedRunAcquiresAgain) {
    TFontManager fonts;
    TGLTextItem run(&fonts);
    run.SetText("A");
    run.AcquireFont();
    ASSERT_NE(run.FontEntry(), nullptr);
    fonts.DropAll();
    EXPECT_EQ(run.FontEntry(), nullptr);
    run.AcquireFont();
    EXPECT_NE(run.FontEntry(), nullptr);
    EXPECT_EQ(fonts.EntryCount(), 1);
}

// The first draw allocates all 256 lists with a single GenLists. Each list draws its glyph's
// triangles and then advances by its width, for 'X' 1366 / 2048 ≈ 0.667. The run pushes polygon
// attributes, sets the list base and calls one list per byte.
TEST(FontManager, ListsAreMadeOnceOnFirstDraw) {
    TFontManager fonts;
    TGLTextItem run(&fonts);
    run.SetText("X\x80");
    run.AcquireFont();
    TGLRecorder gl;
    run.Draw(gl);
    EXPECT_EQ(gl.Count("GenLists"), 1);
    EXPECT_EQ(gl.Count("NewList"), 256);
    EXPECT_EQ(gl.Count("EndList"), 256);
    EXPECT_EQ(gl.NonFinite, 0);
    const uint32_t first = run.FontEntry()->FirstList();
    // The list of 'X' draws triangles and then advances by 1366 / 2048 em.
    const int32_t at = gl.Find("NewList");
    int32_t x = at;
    while (x >= 0 && gl.Records[static_cast<size_t>(x)].Args[0] != first + 'X') x = gl.Find("NewList", x + 1);
    ASSERT_GE(x, 0);
    const int32_t begin = gl.Find("Begin", x);
    const int32_t shift = gl.Find("Translated", x);
    ASSERT_LT(begin, shift);
    EXPECT_EQ(gl.Records[static_cast<size_t>(begin)].Args[0], GL_TRIANGLES);
    EXPECT_NEAR(gl.Records[static_cast<size_t>(shift)].Args[0], 1366 / kEm, 1e-9);
    // The run itself: polygon attributes pushed, list base, one list per byte.
    const std::vector<TGLRecord> calls = gl.All("CallLists");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Args, (std::vector<double>{2, 'X', 0x80}));
    EXPECT_EQ(gl.All("ListBase")[0].Args[0], first);
    EXPECT_EQ(gl.All("PushAttrib")[0].Args[0], GL_POLYGON_BIT);
    gl.Clear();
    run.AcquireFont(); // lists exist: the entry is kept
    run.Draw(gl);
    // Existing lists are reused, so only the run's own call is recorded.
    EXPECT_EQ(gl.Count("GenLists"), 0);
    EXPECT_EQ(gl.Count("CallLists"), 1);
}

// ---- box measuring ----------------------------------------------------------------------

struct Box {
    // The accumulators start at ±2147483647 so the first measured point replaces them;
    // NoAdjustLeavesTheAccumulators checks that they stay untouched.
    TVector3f Max{-2147483647.f, -2147483647.f, -2147483647.f};
    TVector3f Min{2147483647.f, 2147483647.f, 2147483647.f};
};

// Each call uses a fresh font manager. Height 0 measures at the default 8, as AdjustmentsAndTurn
// assumes, and turn is in radians.
Box Measure(const std::string& text, TGLTextHorzAdjust h, TGLTextVertAdjust v, double turn = 0,
            double height = 0, double factor = 1.0) {
    TFontManager fonts;
    TGLTextAdjust adjust;
    adjust.Horz = h;
    adjust.Vert = v;
    Box b;
    MeasureMTextBox(b.Max, b.Min, &adjust, &fonts, text, factor, 0, 0, 1, turn, height);
    return b;
}

TEST(MeasureMTextBox, OneLineWidthAndHeight) {
    // "Hg" at height 10: width (1479 + 1139) / 2048 * 10; ascent 1409, descent 1099 - 1524.
    const Box b = Measure("Hg", haLeft, vaBottom, 0, 10);
    // Width 2618 / 2048 * 10 ≈ 12.783 and height 1834 / 2048 * 10 ≈ 8.955; z stays 0.
    const double w = (1479 + 1139) / kEm * 10, h = (1409 + 425) / kEm * 10;
    EXPECT_NEAR(b.Min.x, 0, 1e-4);
    EXPECT_NEAR(b.Max.x, w, 1e-4);
    EXPECT_NEAR(b.Min.y, 0, 1e-4);
    EXPECT_NEAR(b.Max.y, h, 1e-4);
    EXPECT_EQ(b.Min.z, 0.f);
    EXPECT_EQ(b.Max.z, 0.f);
}

TEST(MeasureMTextBox, TwoLinesOfEqualAscent) {
    // Two lines "H" (ascent a = 1409/2048 * 8, no descent) and "g" (descent (1099-1524)/2048 * 8):
    // H = a (1 + 5/3) - d; the line-spacing factor does not enter.
    const double a = 1409 / kEm * 8, d = (1099 - 1524) / kEm * 8;
    // With a ≈ 5.504 and d ≈ -1.660, the height is 5.504 * 8/3 + 1.660 ≈ 16.337 for both factors.
    for (const double factor : {1.0, 2.0}) {
        const Box b = Measure("H\\Pg", haLeft, vaBottom, 0, 0, factor);
        EXPECT_NEAR(b.Max.y - b.Min.y, a * (1 + 5.0 / 3) - d, 1e-4);
    }
}

TEST(MeasureMTextBox, AdjustmentsAndTurn) {
    const double w = 1479 / kEm * 8, h = 1409 / kEm * 8; // "H" at the default height 8
    struct Row {
        TGLTextHorzAdjust H;
        TGLTextVertAdjust V;
        double MinX, MaxX, MinY, MaxY;
    };
    // vaTop hangs the box below the point. vaBaseLine and vaBottom agree here because 'H' has no
    // descent, and haAligned measures like haLeft.
    for (const Row& r :
         {Row{haLeft, vaTop, 0, w, -h, 0}, Row{haCenter, vaCenter, -w / 2, w / 2, -h / 2, h / 2},
          Row{haRight, vaBaseLine, -w, 0, 0, h}, Row{haAligned, vaBottom, 0, w, 0, h}}) {
        const Box b = Measure("H", r.H, r.V);
        EXPECT_NEAR(b.Min.x, r.MinX, 1e-4);
        EXPECT_NEAR(b.Max.x, r.MaxX, 1e-4);
        EXPECT_NEAR(b.Min.y, r.MinY, 1e-4);
        EXPECT_NEAR(b.Max.y, r.MaxY, 1e-4);
    }
    // Turned by -90 degrees (counter-clockwise a quarter): x of the box becomes y.
    const Box t = Measure("H", haLeft, vaBottom, -1.5707963267948966);
    EXPECT_NEAR(t.Min.x, -h, 1e-4);
    EXPECT_NEAR(t.Max.x, 0, 1e-4);
    EXPECT_NEAR(t.Min.y, 0, 1e-4);
    EXPECT_NEAR(t.Max.y, w, 1e-4);
}

// Without an adjustment MeasureMTextBox returns before writing either accumulator.
TEST(MeasureMTextBox, NoAdjustLeavesTheAccumulators) {
    TFontManager fonts;
    Box b;
    MeasureMTextBox(b.Max, b.Min, nullptr, &fonts, "H", 1, 0, 0, 1, 0, 0);
    EXPECT_EQ(b.Max.x, -2147483647.f);
    EXPECT_EQ(b.Min.x, 2147483647.f);
}

} // namespace
