/*
 * TText_ draws one line of text with display lists from the document's font manager. DoRender
 * fetches a font entry when none is held or its lists are gone. BuildList then scales, rotates and
 * shifts the matrix by the measured width, ascent and descent, and calls one list per byte of
 * Text. TMText_ parses its text into lines of runs and recomputes the box size when bit 0 of
 * LayoutFlags is set. It draws run by run, and CalcBounds stores four world corners that picking
 * projects to pixels. Construction goes through the factories or the entity list's
 * AddText/AddMText, which refuse empty text.
 */
#include "cad/entities/CADText.h"

#include "cad/core/CADDocument.h"
#include "cad/core/MTextParser.h"
#include "cad/entities/CADShapeHelpers.h"

#include <cmath>

using namespace CADShape;

namespace {
// Degrees-to-radians factor (pi/180), used to pass Angle to the MTEXT box measurement in radians.
constexpr double kDegD = 0.017453292519943295;
} // namespace

// ---- TText_ -------------------------------------------------------------------------------

TText_::TText_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
               double Thickness, double Angle, const TPoint3D& Position, const std::string& Text,
               const std::string& Text2, const TPoint3D& AlignmentPoint, double Height, double WidthFactor,
               double Oblique, uint8_t HorzJustification, uint8_t Attachment, uint8_t VertJustification,
               int16_t Color, int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
               const std::string& Handle)
    : TPoint_(LineWeight, LineTypeScale, Visible, Extrusion, Thickness, Angle, Position, Color, LayerId,
              LineTypeId, Owner, Kind, Handle),
      Text(Text), Text2(Text2),
      AlignmentPoint(PointsEqual3D(AlignmentPoint, Origin3D, kCoincidenceEps) ? Position : AlignmentPoint),
      Height(Height), WidthFactor(WidthFactor), Oblique(Oblique), Attachment(Attachment),
      HorzJustification(HorzJustification), VertJustification(VertJustification) {}

// Corners are emptied and any held font entry is handed back through the manager before the object
// goes.
TText_::~TText_() {
    Corners.clear();
    ReleaseFontEntry();
}

// The manager lives in the document's slot and is created there on the first call. dynamic_cast
// yields null if the slot holds another TGLFontManagerIntf implementation, so callers must check.
TFontManager* TText_::FontManager() const {
    if (!Owner || !Owner->Document) return nullptr;
    std::unique_ptr<TGLFontManagerIntf>& fm = Owner->Document->FontManager;
    if (!fm) fm = std::make_unique<TFontManager>();
    return dynamic_cast<TFontManager*>(fm.get());
}

void TText_::ReleaseFontEntry() {
    // An entry is only held while the manager lives: the manager tells its clients before it goes.
    if (FontEntry)
        if (TFontManager* fm = FontManager()) fm->ReleaseFontEntry(FontEntry, this);
    // Cleared even when no manager is reachable, so the next DoRender fetches a fresh entry rather
    // than keeping a dangling one.
    FontEntry = nullptr;
}

// Only the matching entry clears the pointer; a drop of some other entry leaves the current one in
// use.
void TText_::FontEntryDropped(TFontEntry* Entry) {
    if (Entry == FontEntry) FontEntry = nullptr;
}

// Releasing here means the next DoRender sees no entry and asks the manager again before BuildList
// runs.
void TText_::DestroyList() {
    ReleaseFontEntry();
    TPoint_::DestroyList();
}

// Exact comparison: an equal value returns before BeginWrite, so no change notification is sent.
void TText_::SetHeight(double Value) {
    if (Value == Height) return;
    BeginWrite();
    Height = Value;
    NotifyChange(this);
    EndWrite();
}

void TText_::SetText(const std::string& Value) {
    if (Value == Text) return;
    BeginWrite();
    Text = Value;
    NotifyChange(this);
    EndWrite();
}

void TText_::SetAlignmentPoint(const TPoint3D& P) {
    if (PointsEqual3D(P, AlignmentPoint, kCoincidenceEps)) return;
    BeginWrite();
    AlignmentPoint = P;
    NotifyChange(this);
    EndWrite();
}

void TText_::SetAttachment(uint8_t Value) {
    if (Value == Attachment) return;
    BeginWrite();
    Attachment = Value;
    NotifyChange(this);
    EndWrite();
}

void TText_::SetVertJustification(uint8_t Value) {
    if (Value == VertJustification) return;
    BeginWrite();
    VertJustification = Value;
    NotifyChange(this);
    EndWrite();
}

// Outputs are zeroed first, so without a font every caller gets 0 width, descent and ascent.
// Override measures another string with the same font.
void TText_::MeasureText(const std::string* Override, double& Width, double& Descent, double& Ascent) const {
    Width = Descent = Ascent = 0;
    if (!FontEntry) return;
    const TTextMetrics m = MeasureBytes(*FontEntry, Override ? *Override : Text);
    Width = m.Width;
    Descent = m.Descent;
    Ascent = m.Ascent;
}

// Only TEXT, ATTRIB and ATTDEF kinds with non-empty text fetch an entry here. The new entry is
// requested before the old one is released.
void TText_::DoRender(TRenderContextInfo& rci, bool RenderSelf, bool RenderChildren, uint8_t Mode) {
    if ((Kind == ekText || Kind == ekAttrib || Kind == ekAttdef) && !Text.empty() &&
        (!FontEntry || !FontEntry->ListsExist())) {
        if (TFontManager* fm = FontManager()) {
            TFontEntry* old = FontEntry;
            FontEntry = fm->GetFontEntry(FontName, FontStyle, Extrusion3D, 0, 0, 255, this);
            if (old) fm->ReleaseFontEntry(old, this);
        }
    }
    TPoint_::DoRender(rci, RenderSelf, RenderChildren, Mode);
}

// Without a font entry nothing is drawn. Out-of-range justification codes fall back to 0:
// horizontal above 5 and vertical above 3.
void TText_::BuildList(TRenderContextInfo& rci, uint8_t) {
    if (!FontEntry) return;
    TGLCalls& gl = *rci.GL;
    const TGLPush matrix(gl);
    MultMatrix(rci, GetMatrix());
    const uint8_t h = HorzJustification <= 5 ? HorzJustification : 0;
    const uint8_t v = VertJustification <= 3 ? VertJustification : 0;
    if (!Text.empty()) {
        const TGLPush textMatrix(gl);
        // A width factor of 0 is treated as no scaling rather than flattening the text.
        if (WidthFactor != 0) gl.Scaled(WidthFactor, 1, 1);
        if (Angle != 0) gl.Rotated(Angle, 0, 0, 1);
        // Measuring is skipped when the text is left/baseline aligned and has no height to apply.
        if (h != 0 || v != 0 || Height != 0) {
            double W = 0, D = 0, A = 0;
            MeasureText(nullptr, W, D, A);
            // Height makes the tallest glyph of the text that high; a text without ascent
            // (only spaces) stays unscaled.
            if (Height != 0 && A > 0) {
                const double s = Height / A;
                gl.Scaled(s, s, 1);
            }
            // The shift follows the height scale, so it is in em units. For example, centre (h=1)
            // with W=4 gives dx=-2; middle (v=2) with D=-0.2 and A=0.8 gives dy=0.1-0.4=-0.3.
            // Codes 3 to 5 get no horizontal shift.
            double dx = 0, dy = 0;
            if (h == 1)
                dx = -W / 2;
            else if (h == 2)
                dx = -W;
            if (v == 3)
                dy = -A;
            else if (v == 2)
                dy = std::fabs(D) / 2 - A / 2;
            else if (v == 1)
                dy = std::fabs(D);
            // Only a non-zero shift issues a translation call.
            if (dx != 0 || dy != 0) gl.Translated(dx, dy, 0);
        }
        // The font's lists are built before their base is read for ListBase.
        FontEntry->BuildLists(gl);
        // Polygon attributes are pushed so glyph drawing cannot leave its polygon mode on later
        // entities.
        const TGLPush polygonMode(gl, GL_POLYGON_BIT);
        gl.ListBase(FontEntry->FirstList());
        // Each byte of Text is added to the list base, so the count is the byte length, not a
        // character count.
        gl.CallLists(static_cast<int32_t>(Text.size()), reinterpret_cast<const uint8_t*>(Text.data()));
    }
}

// Base fields are copied first; the text fields follow only when Source is a TText_. FontName,
// FontStyle, TextFlags and Corners are not copied, and no change is notified here.
void TText_::AssignEntity(const TPersistent* Source) {
    TPoint_::AssignEntity(Source);
    if (const auto* s = dynamic_cast<const TText_*>(Source)) {
        Height = s->Height;
        Text = s->Text;
        Text2 = s->Text2;
        AlignmentPoint = s->AlignmentPoint;
        Attachment = s->Attachment;
        HorzJustification = s->HorzJustification;
        VertJustification = s->VertJustification;
        WidthFactor = s->WidthFactor;
        Oblique = s->Oblique;
    }
}

// An entity becomes a snap candidate only when its projected outline crosses the aperture square.
// With Corners empty (they are filled by TMText_::CalcBounds in this file), CrossesRect is false
// and nothing is offered.
void TText_::Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) {
    TPoint c1, c2;
    ApertureSquare(Cursor, c1, c2);
    if (!CrossesRect(Projection, c1, c2)) return;
    State.Candidates.push_back(this);
    // Points are offered only under snap mode bit 64: the local origin first, then the alignment
    // point.
    if (!(SnapModes() & 64)) return;
    OfferLocalPoint(*this, Projection, Cursor, State, 64, Origin3D);
    if (Projection.WorldToScreen) {
        // AlignmentPoint is kept in object coordinates and converted to world before projecting.
        // State.Entity is set only when OfferSnapPoint accepts the point.
        const TPoint3D world = OcsToWcsPoint(Extrusion, AlignmentPoint);
        if (OfferSnapPoint(Projection.WorldToScreen(world, Projection.Transform), Cursor, State, 64, world))
            State.Entity = this;
    }
}

// Returns an empty list without a projection function. Pixel coordinates are stored as doubles
// with z set to 0.
TPointList TText_::ProjectedCorners(const TCAD_Projection& Projection) const {
    TPointList out;
    if (!Projection.WorldToScreen) return out;
    for (const TPoint3D& c : Corners) {
        const TPoint s = Projection.WorldToScreen(c, Projection.Transform);
        out.push_back(TPoint3D{double(s.X), double(s.Y), 0});
    }
    return out;
}

// Every corner of the bounds box must project strictly inside the normalized rectangle, so a
// corner on an edge counts as outside. Missing bounds or a missing projection give false.
bool TText_::IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    TPoint3D mx{-2147483647.0, -2147483647.0, -2147483647.0}, mn{2147483647.0, 2147483647.0, 2147483647.0};
    if (!GetBounds(mx, mn) || !Projection.WorldToScreen) return false;
    TPoint tl, br;
    NormalizeRect(Corner1, Corner2, tl, br);
    for (const TPoint3D& p : BoxCorners(mx, mn)) {
        const TPoint s = Projection.WorldToScreen(p, Projection.Transform);
        if (!(s.X > tl.X && s.X < br.X && s.Y > tl.Y && s.Y < br.Y)) return false;
    }
    return true;
}

// Empty corners mean no outline to hit.
bool TText_::ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) {
    if (Corners.empty()) return false;
    return PixelInPolygon(Point, ProjectedCorners(Projection));
}

// The modulo pairs the last corner with the first, so the closing edge is tested too.
bool TText_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    if (Corners.empty()) return false;
    const TPointList p = ProjectedCorners(Projection);
    for (size_t i = 0; i < p.size(); ++i)
        if (SegmentCrossesRect(ToPixel(p[i]), ToPixel(p[(i + 1) % p.size()]), Corner1, Corner2)) return true;
    return false;
}

// Both points go through their setters, so each sends its own change notification. The offset is
// added directly to the stored coordinates.
void TText_::Translate(const TPoint3D& Offset) {
    SetPosition(VecAdd3D(Position, Offset));
    SetAlignmentPoint(VecAdd3D(AlignmentPoint, Offset));
}

// ---- TMText_ ------------------------------------------------------------------------------

TMText_::TMText_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                 double Angle, const TPoint3D& Position, const std::string& Text, double RectWidth,
                 double RectHeight, double LineSpacingFactor, const TPoint3D& AlignmentPoint, double Height,
                 uint8_t Attachment, uint8_t LineSpacingStyle, int16_t Color, int32_t LayerId,
                 int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle)
    : TText_(LineWeight, LineTypeScale, Visible, Extrusion, 0, Angle, Position, "", "", AlignmentPoint,
             Height, 0, 0, 0, Attachment, LineSpacingStyle, Color, LayerId, LineTypeId, Owner, Kind, Handle),
      RectWidth(RectWidth), RectHeight(RectHeight), LineSpacingFactor(LineSpacingFactor),
      LineSpace(std::make_unique<TGLTextLineSpace>()) {
    // The manager may be null when the owner has no document. OnChange routes run changes to
    // LinesChanged, which marks the box out of date.
    Lines = std::make_unique<TGLTextLines>(FontManager());
    Lines->OnChange = [this](void*) { LinesChanged(); };
    // The base constructor replaced an origin alignment point with Position. So the angle is taken
    // from the alignment point only when a distinct one was given.
    if (!PointsEqual3D(this->AlignmentPoint, Position, kCoincidenceEps))
        this->Angle = VectorAngleDeg(this->AlignmentPoint);
    LayoutFlags |= 1;
    // The base was built with an empty Text, so a non-empty Text differs and is parsed here. An
    // empty one returns early.
    SetText(Text);
}

TMText_::~TMText_() {
    Lines.reset();
    LineSpace.reset();
}

// Height is the default run height; runs are appended to Lines.
void TMText_::ParseText() {
    TGLTextACTextParser parser(Lines->FontManager());
    ParseMText(parser, Text, Lines.get(), Height);
}

// Unlike TText_::SetText, there is no BeginWrite/EndWrite. Lines are cleared first so the new runs
// do not follow the old ones.
void TMText_::SetText(const std::string& Value) {
    if (Value == Text) return;
    Lines->Clear();
    Text = Value;
    ParseText();
    // The box and the corners follow the new text.
    NotifyChange(this);
}

// Height is stored before parsing because ParseText reads it as the default run height.
void TMText_::SetHeight(double Value) {
    if (Value == Height) return;
    Height = Value;
    Lines->Clear();
    ParseText();
    NotifyChange(this);
}

// Marks the box for re-layout on the next DoRender, then reports the modification.
void TMText_::LinesChanged() {
    LayoutFlags |= 1;
    DoModified();
}

// With no lines, Size keeps its previous value. Space is not used.
void TMText_::LayoutBox(TPoint3D& Size, TGLTextLineSpace&) {
    if (Lines->Count() == 0) return;
    const TTextBoxSize box = MeasureTextBox(*Lines);
    Size = TPoint3D{box.Width, box.Height, box.Depth};
}

// Attachment 1 to 9 reads as a 3x3 grid: row=(a-1)/3 picks top/centre/bottom and column=(a-1)%3
// picks left/centre/right. For example, 6 gives row 1 and column 2, so centre-right. Other values
// stay top-left.
void TMText_::PrepareLayout(TGLTextAdjust& Adjust, TGLTextLineSpace& Space) const {
    Adjust.Horz = haLeft;
    Adjust.Vert = vaTop;
    if (Attachment >= 1 && Attachment <= 9) {
        const int row = (Attachment - 1) / 3, column = (Attachment - 1) % 3;
        Adjust.Vert = row == 0 ? vaTop : row == 1 ? vaCenter : vaBottom;
        Adjust.Horz = column == 0 ? haLeft : column == 1 ? haCenter : haRight;
    }
    // VertJustification holds the LineSpacingStyle the constructor passed: 1 sets AtLeast to 1, 2
    // sets it to 0, and anything else leaves it as is.
    Space.SetStyle(3);
    if (VertJustification == 1)
        Space.SetAtLeast(1);
    else if (VertJustification == 2)
        Space.SetAtLeast(0);
    Space.SetFactor(LineSpacingFactor);
}

void TMText_::DoRender(TRenderContextInfo& rci, bool RenderSelf, bool RenderChildren, uint8_t Mode) {
    // The box is recomputed only when there are lines and bit 0 is set; the bit is cleared
    // afterwards.
    if (Lines->Count() > 0 && (LayoutFlags & 1)) {
        LayoutBox(BoxSize, *LineSpace);
        LayoutFlags &= static_cast<uint8_t>(~1);
    }
    // Fonts are acquired before the base DoRender so runs have entries when BuildList draws them.
    Lines->AcquireFonts();
    TText_::DoRender(rci, RenderSelf, RenderChildren, Mode);
}

void TMText_::BuildList(TRenderContextInfo& rci, uint8_t) {
    TGLCalls& gl = *rci.GL;
    const TGLPush matrix(gl);
    MultMatrix(rci, GetMatrix());
    TGLTextAdjust adjust;
    // PrepareLayout must run first: it sets LineSpace->Factor, which the line step below reads.
    PrepareLayout(adjust, *LineSpace);
    if (Lines->Count() > 0) {
        gl.Rotated(Angle, 0, 0, 1);
        const double W = BoxSize.x, H = BoxSize.y;
        double dx = 0, dy = 0;
        // For example, W=10 centred gives dx=-5. Bottom moves up by |H| and centre by H/2, then
        // the first line's ascent is taken off so its top sits at the box top.
        if (adjust.Horz == haCenter)
            dx = -W / 2;
        else if (adjust.Horz == haRight)
            dx = -W;
        if (adjust.Vert == vaBottom)
            dy = std::fabs(H);
        else if (adjust.Vert == vaCenter)
            dy = H / 2;
        const double firstAscent = MeasureTextLine(*Lines->GetLine(0)).Ascent;
        gl.Translated(dx, dy - firstAscent, 0);
        // Every line advances by the first line's ascent, whatever its own runs measure.
        const double step = firstAscent * kMTextLineSpacing * LineSpace->Factor;
        for (int i = 0; i < Lines->Count(); ++i) {
            TGLTextItemList& line = *Lines->GetLine(i);
            const TTextLineMetrics m = MeasureTextLine(line);
            // Lines narrower than the box shift right for centre or right alignment; wider lines
            // are not shifted.
            const double free = W - m.Width;
            {
                const TGLPush lineMatrix(gl);
                if (free > 0 && adjust.Horz == haCenter)
                    gl.Translated(free / 2, 0, 0);
                else if (free > 0 && adjust.Horz == haRight)
                    gl.Translated(free, 0, 0);
                for (int j = 0; j < line.Count(); ++j) {
                    TGLTextItem& run = *line.GetItem(j);
                    // A run without a font draws nothing and does not advance the pen.
                    if (!run.FontEntry()) continue;
                    const double h = run.TextDescription().TextHeight;
                    {
                        const TGLPush runMatrix(gl);
                        // Each run is scaled by its own TextHeight inside its own push.
                        gl.Scaled(h, h, 1);
                        run.Draw(gl);
                    }
                    // The advance sits outside the run's push, so it builds up along the line. It
                    // is the em width times h.
                    gl.Translated(MeasureBytes(*run.FontEntry(), run.Text()).Width * h, 0, 0);
                }
            }
            // The line's push has already restored x to the line start; only the downward step
            // remains.
            gl.Translated(0, -step, 0);
        }
    }
}

void TMText_::NotifyChange(TPersistent* Sender) {
    TText_::NotifyChange(Sender);
    // Any change marks the box for re-layout.
    LayoutFlags |= 1;
}

// Uses a local line space rather than LineSpace, so measuring leaves the drawing settings
// untouched.
void TMText_::CalcBounds() {
    TGLTextAdjust adjust;
    TGLTextLineSpace space;
    PrepareLayout(adjust, space);
    if (Lines->Count() > 0) {
        // The text's own runs hold the font entries, so measuring does not make them again.
        Lines->AcquireFonts();
        TVector3f mx{-2147483647.f, -2147483647.f, -2147483647.f},
            mn{2147483647.f, 2147483647.f, 2147483647.f};
        // The angle is negated and converted to radians for the measurement.
        MeasureMTextBox(mx, mn, &adjust, Lines->FontManager(), Text, space.Factor, space.AtLeast, space.Style,
                        1, -Angle * kDegD, Height);
        // The box is offset by Position. All four corners take the maximum z, then are converted
        // to world and widen the bounds.
        const TPoint3D A{mx.x + Position.x, mx.y + Position.y, mx.z + Position.z};
        const TPoint3D B{mn.x + Position.x, mn.y + Position.y, mn.z + Position.z};
        Corners = {TPoint3D{B.x, A.y, A.z}, TPoint3D{B.x, B.y, A.z}, TPoint3D{A.x, B.y, A.z},
                   TPoint3D{A.x, A.y, A.z}};
        for (TPoint3D& c : Corners) {
            c = OcsToWcsPoint(Extrusion, c);
            VecMax3D(BoundsMax, c);
            VecMin3D(BoundsMin, c);
        }
    }
    // The dirty bit is cleared even with no lines, leaving the bounds as they were.
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

// MTEXT fields are copied before the base, then runs are reparsed from the copied Text and Height,
// and the notification marks the box for re-layout.
void TMText_::AssignEntity(const TPersistent* Source) {
    if (const auto* s = dynamic_cast<const TMText_*>(Source)) {
        RectWidth = s->RectWidth;
        RectHeight = s->RectHeight;
        LineSpacingFactor = s->LineSpacingFactor;
    }
    TText_::AssignEntity(Source);
    Lines->Clear();
    ParseText();
    NotifyChange(this);
}

// Uses the world corners from CalcBounds; each must project strictly inside the rectangle.
bool TMText_::IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    if (Corners.empty()) return false;
    TPoint tl, br;
    NormalizeRect(Corner1, Corner2, tl, br);
    for (const TPoint3D& p : ProjectedCorners(Projection))
        if (!(p.x > tl.X && p.x < br.X && p.y > tl.Y && p.y < br.Y)) return false;
    return true;
}

void TMText_::Translate(const TPoint3D& Offset) {
    // Position is in object coordinates, so it is taken to world, offset there, and brought back.
    // The alignment point is not moved.
    SetPosition(WcsToOcsPoint(Extrusion, VecAdd3D(OcsToWcsPoint(Extrusion, Position), Offset)));
}

// ---- factory and constructors -------------------------------------------------------------

TCAD_Entity* MakeTextEntity(TCAD_EntityList* Owner) {
    return new TText_(1, 1.0, true, ZAxis3D, 0, 0, Origin3D, "", "", Origin3D, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                      Owner, ekText, "");
}

TCAD_Entity* MakeMTextEntity(TCAD_EntityList* Owner) {
    return new TMText_(1, 1.0, true, ZAxis3D, 0, Origin3D, "", 0, 0, 1.0, Origin3D, 0, 0, 0, 0, 0, 0, Owner,
                       ekMText, "");
}

TCAD_Entity* TCAD_EntityList::AddText(uint8_t LineWeight, bool Hidden, double LineTypeScale,
                                      const TPoint3D& Extrusion, double Thickness, double Angle,
                                      const TPoint3D& Position, const std::string& Text,
                                      const std::string& Text2, const TPoint3D& AlignmentPoint, double Height,
                                      double WidthFactor, double Oblique, uint8_t HorzJustification,
                                      uint8_t Attachment, uint8_t VertJustification) {
    // Empty text creates nothing and returns null.
    if (Text.empty()) return nullptr;
    int16_t color = 0;
    int32_t layer = 0, lineType = 0;
    std::string handle;
    // Colour, layer, line type and handle come from the list's current defaults. Hidden is
    // inverted to the Visible flag below.
    GetCurrentDefaults(color, layer, lineType, handle);
    auto* e = new TText_(LineWeight, LineTypeScale, !Hidden, Extrusion, Thickness, Angle, Position, Text,
                         Text2, AlignmentPoint, Height, WidthFactor, Oblique, HorzJustification, Attachment,
                         VertJustification, color, layer, lineType, this, ekText, handle);
    Add(e);
    return e;
}

TCAD_Entity* TCAD_EntityList::AddMText(uint8_t LineWeight, bool Hidden, double LineTypeScale,
                                       const TPoint3D& Extrusion, double Angle, const TPoint3D& Position,
                                       const std::string& Text, double RectWidth, double RectHeight,
                                       double LineSpacingFactor, const TPoint3D& AlignmentPoint,
                                       double Height, uint8_t Attachment, uint8_t LineSpacingStyle) {
    // Empty text creates nothing and returns null, as in AddText.
    if (Text.empty()) return nullptr;
    int16_t color = 0;
    int32_t layer = 0, lineType = 0;
    std::string handle;
    GetCurrentDefaults(color, layer, lineType, handle);
    auto* e = new TMText_(LineWeight, LineTypeScale, !Hidden, Extrusion, Angle, Position, Text, RectWidth,
                          RectHeight, LineSpacingFactor, AlignmentPoint, Height, Attachment, LineSpacingStyle,
                          color, layer, lineType, this, ekMText, handle);
    Add(e);
    return e;
}
