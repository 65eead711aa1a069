#include "CADPlane.h"

#include "CADShapeHelpers.h"

using namespace CADShape;

TPlane_::TPlane_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                 double Thickness, double Angle, const TPoint3D& Position, int16_t Color, int32_t LayerId,
                 int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle)
    : TPoint_(LineWeight, LineTypeScale, Visible, Extrusion, Thickness, Angle, Position, Color, LayerId,
              LineTypeId, Owner, Kind, Handle) {}

void TPlane_::SetStyle(uint8_t Value) {
    if (Value == Style) return;
    Style = Value;
    StructureChanged();
}

TPointList TPlane_::Corners() const {
    const double hw = Width / 2.0, hh = Height / 2.0;
    return {{-hw, hh, 0}, {hw, hh, 0}, {hw, -hh, 0}, {-hw, -hh, 0}};
}

void TPlane_::BuildList(TRenderContextInfo& rci, uint8_t) {
    TGLCalls& gl = *rci.GL;
    gl.PushMatrix();
    MultMatrix(rci, GetMatrix());
    const double hw = Width / 2.0, hh = Height / 2.0;
    gl.Normal3d(0, 0, 1);
    double s0 = 0, s1 = XScope, t0 = 0, t1 = YScope;
    if (Style & 2) {
        s0 = XOffset;
        s1 = double(XTiles) * XScope + XOffset;
        t0 = YOffset;
        t1 = double(YTiles) * YScope + YOffset;
    }
    if (NoZWrite) gl.DepthMask(false);
    if (Style & 1) {
        gl.Begin(GL_QUADS);
        gl.TexCoord2d(s1, t1);
        gl.Vertex3d(hw, hh, 0);
        gl.TexCoord2d(s0, t1);
        gl.Vertex3d(-hw, hh, 0);
        gl.TexCoord2d(s0, t0);
        gl.Vertex3d(-hw, -hh, 0);
        gl.TexCoord2d(s1, t0);
        gl.Vertex3d(hw, -hh, 0);
        gl.End();
    } else if (XTiles > 0 && YTiles > 0) {
        const double ds = (s1 - s0) / XTiles, dt = (t1 - t0) / YTiles;
        const double dx = double(Width) / XTiles, dy = double(Height) / YTiles;
        for (uint32_t r = 0; r < YTiles; ++r) {
            gl.Begin(GL_TRIANGLE_STRIP);
            for (uint32_t c = 0; c <= XTiles; ++c) {
                gl.TexCoord2d(s0 + c * ds, (r + 1) * dt);
                gl.Vertex3d(c * dx - hw, (r + 1) * dy - hh, 0);
                gl.TexCoord2d(s0 + c * ds, r * dt);
                gl.Vertex3d(c * dx - hw, r * dy - hh, 0);
            }
            gl.End();
        }
    }
    if (NoZWrite) gl.DepthMask(true);
    gl.PopMatrix();
}

void TPlane_::CalcBounds() {
    for (const TPoint3D& c : Corners()) WidenBounds(c);
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

void TPlane_::AssignEntity(const TPersistent* Source) {
    TPoint_::AssignEntity(Source);
    if (auto* s = dynamic_cast<const TPlane_*>(Source)) {
        XOffset = s->XOffset;
        YOffset = s->YOffset;
        XScope = s->XScope;
        YScope = s->YScope;
        Width = s->Width;
        Height = s->Height;
        XTiles = s->XTiles;
        YTiles = s->YTiles;
        Style = s->Style;
        NoZWrite = s->NoZWrite;
        NotifyChange(this);
    }
}

bool TPlane_::IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    for (const TPoint3D& p : ProjectPolygon(*this, Projection, Corners()))
        if (!PointInRectPixels(ToPixel(p), Corner1, Corner2)) return false;
    return true;
}

bool TPlane_::ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) {
    return PixelInPolygon(Point, ProjectPolygon(*this, Projection, Corners()));
}

bool TPlane_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    const TPointList p = ProjectPolygon(*this, Projection, Corners());
    for (size_t i = 0; i < p.size(); ++i)
        if (SegmentCrossesRect(ToPixel(p[i]), ToPixel(p[(i + 1) % p.size()]), Corner1, Corner2)) return true;
    return false;
}

TCAD_Entity* MakePlaneEntity(TCAD_EntityList* Owner) {
    return new TPlane_(1, 1.0, true, ZAxis3D, 0, 0, Origin3D, 0, 0, 0, Owner, ekPlane, "");
}
