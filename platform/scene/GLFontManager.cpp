#include "platform/scene/GLFontManager.h"

#include "platform/win/TextConvert.h"

#include <GL/glu.h>
#include <QCoreApplication>
#include <QFont>
#include <QFontInfo>
#include <QOpenGLContext>
#include <QPainterPath>
#include <QPointer>
#include <QRawFont>
#include <QTransform>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>

namespace {

// Metrics come from outlines at this size (pixels per em), so one pixel is 1/2048 em.
constexpr double kMetricsPixelSize = 2048.0;
// Glyph curves are flattened at this size: a flattening step of about half a pixel keeps the
// outline smooth at any size a label is shown.
constexpr double kFlattenPixelSize = 256.0;

QFont MakeFont(const std::string& FontName, uint8_t Style) {
    QFont font(QString::fromStdString(FontName));
    font.setPixelSize(static_cast<int>(kMetricsPixelSize));
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setBold((Style & fsBold) != 0);
    font.setItalic((Style & fsItalic) != 0);
    return font;
}

char16_t CharOfByte(uint8_t Code) {
    const std::u16string wide = ProjectText::AnsiToWide(std::string(1, static_cast<char>(Code)));
    return wide.empty() ? char16_t(0) : wide[0];
}

// GLU tessellator output collected as separate triangles.
struct TTessSink {
    std::vector<float>* Out = nullptr;
    std::vector<std::unique_ptr<std::array<GLdouble, 3>>> Combined;
};

void GLAPIENTRY TessBegin(GLenum, void*) {}
void GLAPIENTRY TessEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY TessVertex(void* Vertex, void* Data) {
    auto* sink = static_cast<TTessSink*>(Data);
    const auto* v = static_cast<const GLdouble*>(Vertex);
    sink->Out->push_back(static_cast<float>(v[0]));
    sink->Out->push_back(static_cast<float>(v[1]));
}
void GLAPIENTRY TessEnd(void*) {}
void GLAPIENTRY TessCombine(GLdouble Coords[3], void* [4], GLfloat[4], void** Out, void* Data) {
    auto* sink = static_cast<TTessSink*>(Data);
    sink->Combined.push_back(std::make_unique<std::array<GLdouble, 3>>());
    auto& p = *sink->Combined.back();
    p = {Coords[0], Coords[1], Coords[2]};
    *Out = p.data();
}

} // namespace

class TFontGlyphs {
public:
    TFontGlyphs(const std::string& FontName, uint8_t Style);
    TFontGlyphs(const TFontGlyphs&) = delete;
    TFontGlyphs& operator=(const TFontGlyphs&) = delete;

    const std::string FontName;
    const uint8_t Style;
    std::string ResolvedFamily;
    std::array<TGlyphMetrics, 256> Metrics{};

    const std::vector<float>& Triangles(uint8_t Code);
    // Makes the 256 lists on gl; answers the first name (0 when gl makes none).
    uint32_t CompileLists(TGLCalls& gl);
    // The lists in the share group of the current context on the real interface, made on the
    // first call in that group; 0 without a current context.
    uint32_t RealLists();

private:
    QRawFont FPrimary;
    QRawFont FFallback; // DejaVu Sans for characters the font lacks
    std::array<quint32, 256> FGlyphIndexes{};
    std::array<bool, 256> FFromFallback{};
    std::array<std::vector<float>, 256> FTriangles;
    std::array<bool, 256> FTessellated{};
    uint32_t FRealFirst = 0;
    QPointer<QOpenGLContextGroup> FRealGroup; // null once the group is gone with its lists
};

namespace {

// The glyphs of every font read so far. Kept for the application's life: emptied before the
// window system goes (the fonts' engines go with it), or at the end of a program without one.
struct TFontGlyphStore {
    std::vector<std::shared_ptr<TFontGlyphs>> Fonts;
    bool FreeRegistered = false;
};
TFontGlyphStore& GlyphStore() {
    static TFontGlyphStore store;
    return store;
}
void FreeGlyphStore() {
    GlyphStore().Fonts.clear();
    GlyphStore().FreeRegistered = false;
}

std::shared_ptr<TFontGlyphs> GlyphsOf(const std::string& FontName, uint8_t Style) {
    TFontGlyphStore& store = GlyphStore();
    for (const auto& f : store.Fonts)
        if (f->FontName == FontName && f->Style == Style) return f;
    store.Fonts.push_back(std::make_shared<TFontGlyphs>(FontName, Style));
    if (!store.FreeRegistered) {
        qAddPostRoutine(&FreeGlyphStore);
        store.FreeRegistered = true;
    }
    return store.Fonts.back();
}

} // namespace

TFontGlyphs::TFontGlyphs(const std::string& FontName, uint8_t Style) : FontName(FontName), Style(Style) {
    const QFont font = MakeFont(FontName, Style);
    ResolvedFamily = QFontInfo(font).family().toStdString();
    FPrimary = QRawFont::fromFont(font);
    QFont fallbackFont = MakeFont("DejaVu Sans", Style);
    FFallback = QRawFont::fromFont(fallbackFont);
    for (int code = 0; code < 256; ++code) {
        const char16_t ch = CharOfByte(static_cast<uint8_t>(code));
        QRawFont* font_ = &FPrimary;
        if (ch >= 0x20 && !FPrimary.supportsCharacter(QChar(ch)) && FFallback.isValid() &&
            FFallback.supportsCharacter(QChar(ch))) {
            font_ = &FFallback;
            FFromFallback[code] = true;
        }
        if (!font_->isValid()) continue;
        const QString text = QString(QChar(ch));
        const QList<quint32> glyphs = font_->glyphIndexesForString(text);
        if (glyphs.isEmpty()) continue;
        const quint32 glyph = glyphs.first();
        FGlyphIndexes[code] = glyph;
        TGlyphMetrics& m = Metrics[code];
        const QList<QPointF> advances = font_->advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
        if (!advances.isEmpty()) {
            m.CellIncX = advances.first().x() / kMetricsPixelSize;
            m.CellIncY = -advances.first().y() / kMetricsPixelSize;
        }
        // The ink box from the outline (y down in Qt, so the top edge is the smallest y).
        const QRectF box = font_->pathForGlyph(glyph).boundingRect();
        if (!box.isEmpty()) {
            m.BlackBoxX = box.width() / kMetricsPixelSize;
            m.BlackBoxY = box.height() / kMetricsPixelSize;
            m.OriginX = box.left() / kMetricsPixelSize;
            m.OriginY = -box.top() / kMetricsPixelSize;
        }
    }
}

const std::vector<float>& TFontGlyphs::Triangles(uint8_t Code) {
    if (FTessellated[Code]) return FTriangles[Code];
    FTessellated[Code] = true;
    std::vector<float>& out = FTriangles[Code];
    const QRawFont& font = FFromFallback[Code] ? FFallback : FPrimary;
    if (!font.isValid()) return out;
    const QPainterPath path = font.pathForGlyph(FGlyphIndexes[Code]);
    if (path.isEmpty()) return out;
    // Flatten at kFlattenPixelSize, then scale to em units with y up.
    const double down = kFlattenPixelSize / kMetricsPixelSize;
    const QList<QPolygonF> polygons = path.toSubpathPolygons(QTransform::fromScale(down, down));
    std::vector<std::array<GLdouble, 3>> points;
    size_t total = 0;
    for (const QPolygonF& polygon : polygons) total += polygon.size();
    points.reserve(total);
    TTessSink sink;
    sink.Out = &out;
    GLUtesselator* tess = gluNewTess();
    if (!tess) return out;
    using Callback = void(GLAPIENTRY*)();
    gluTessCallback(tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&TessBegin));
    gluTessCallback(tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&TessEdgeFlag));
    gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&TessVertex));
    gluTessCallback(tess, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&TessEnd));
    gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&TessCombine));
    gluTessProperty(tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(tess, 0, 0, 1);
    gluTessBeginPolygon(tess, &sink);
    for (const QPolygonF& polygon : polygons) {
        // Subpath polygons repeat their first point at the end.
        qsizetype n = polygon.size();
        if (n > 1 && polygon.first() == polygon.last()) --n;
        if (n < 3) continue;
        gluTessBeginContour(tess);
        for (qsizetype i = 0; i < n; ++i) {
            points.push_back({polygon[i].x() / kFlattenPixelSize, -polygon[i].y() / kFlattenPixelSize, 0.0});
            gluTessVertex(tess, points.back().data(), points.back().data());
        }
        gluTessEndContour(tess);
    }
    gluTessEndPolygon(tess);
    gluDeleteTess(tess);
    return out;
}

uint32_t TFontGlyphs::CompileLists(TGLCalls& gl) {
    const uint32_t first = gl.GenLists(256);
    if (first == 0) return 0;
    for (int code = 0; code < 256; ++code) {
        gl.NewList(first + static_cast<uint32_t>(code), GL_COMPILE);
        const std::vector<float>& t = Triangles(static_cast<uint8_t>(code));
        if (!t.empty()) {
            gl.Normal3d(0, 0, 1);
            gl.Begin(GL_TRIANGLES);
            for (size_t i = 0; i + 1 < t.size(); i += 2) gl.Vertex3d(t[i], t[i + 1], 0);
            gl.End();
        }
        gl.Translated(Metrics[code].CellIncX, Metrics[code].CellIncY, 0);
        gl.EndList();
    }
    return first;
}

uint32_t TFontGlyphs::RealLists() {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) return 0;
    if (FRealFirst != 0 && FRealGroup == context->shareGroup()) return FRealFirst;
    // Names of another group that still lives are left to it; they go with the group.
    FRealFirst = CompileLists(RealGL());
    FRealGroup = FRealFirst != 0 ? context->shareGroup() : nullptr;
    return FRealFirst;
}

TFontEntry::TFontEntry(const std::string& FontName, uint8_t Style)
    : FFontName(FontName), FStyle(Style), FGlyphs(GlyphsOf(FontName, Style)) {}

TFontEntry::~TFontEntry() = default;

const std::string& TFontEntry::ResolvedFamily() const {
    return FGlyphs->ResolvedFamily;
}

const TGlyphMetrics& TFontEntry::Glyph(uint8_t Code) const {
    return FGlyphs->Metrics[Code];
}

const std::vector<float>& TFontEntry::Triangles(uint8_t Code) {
    return FGlyphs->Triangles(Code);
}

void TFontEntry::BuildLists(TGLCalls& gl) {
    if (&gl == &RealGL()) {
        FFirstList = FGlyphs->RealLists();
    } else {
        if (FFirstList != 0 && FListGroup == gl.CurrentGroup()) return;
        FFirstList = FGlyphs->CompileLists(gl);
    }
    FListGL = &gl;
    FListGroup = gl.CurrentGroup();
}

TFontManager::~TFontManager() {
    DropAll();
}

TFontEntry* TFontManager::GetFontEntry(const std::string& FontName, uint8_t Style, double, double, int, int,
                                       TFontClient* Client) {
    const uint8_t style = Style & (fsBold | fsItalic | fsUnderline | fsStrikeOut);
    TFontEntry* entry = nullptr;
    for (const auto& e : FEntries)
        if (e->FFontName == FontName && e->FStyle == style) {
            entry = e.get();
            break;
        }
    if (!entry) {
        FEntries.push_back(std::make_unique<TFontEntry>(FontName, style));
        entry = FEntries.back().get();
    }
    ++entry->FRefCount;
    if (Client) entry->FClients.push_back(Client);
    return entry;
}

void TFontManager::ReleaseFontEntry(TFontEntry* Entry, TFontClient* Client) {
    if (!Entry) return;
    auto it = std::find_if(FEntries.begin(), FEntries.end(), [&](const auto& e) { return e.get() == Entry; });
    if (it == FEntries.end()) return;
    if (Client) {
        auto c = std::find(Entry->FClients.begin(), Entry->FClients.end(), Client);
        if (c != Entry->FClients.end()) Entry->FClients.erase(c);
    }
    if (--Entry->FRefCount > 0) return;
    FEntries.erase(it);
}

void TFontManager::DropAll() {
    // Entries leave the list before their clients hear of it, so a client that releases its
    // entry from the notification finds nothing left to release.
    std::vector<std::unique_ptr<TFontEntry>> entries;
    entries.swap(FEntries);
    for (auto& entry : entries) {
        const std::vector<TFontClient*> clients = entry->FClients;
        for (TFontClient* client : clients) client->FontEntryDropped(entry.get());
    }
}

std::string TFontManager::ResolveFamily(const std::string& FontName) {
    return QFontInfo(MakeFont(FontName, 0)).family().toStdString();
}

TTextMetrics MeasureBytes(const TFontEntry& Entry, const std::string& Bytes) {
    TTextMetrics r;
    for (const char c : Bytes) {
        const TGlyphMetrics& g = Entry.Glyph(static_cast<uint8_t>(c));
        r.Width += g.CellIncX;
        r.Ascent = std::max(r.Ascent, g.OriginY);
        r.Descent = std::min(r.Descent, g.OriginY - g.BlackBoxY);
    }
    return r;
}
