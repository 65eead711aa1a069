/*
 * Draws and hit-tests a rectangle centred on the entity's position, and renders the shadow plane.
 * Corners gives the rectangle in the plane's own frame. BuildList draws it under the entity
 * matrix, the hit tests project those corners to pixels, and GetScreenRect projects them through
 * the view to bound the plane on screen. TShadowPlane_::DoRender draws the plane, can mark its
 * pixels in the stencil and scissor to its screen box, then draws the shadow casters again through
 * a shadow matrix in one flat colour. The Rendering flag, the GL attribute stack and scope guards
 * bring the render context back on every return.
 */
#include "cad/entities/CADPlane.h"

#include "cad/core/CADDocument.h"
#include "cad/entities/CADShapeHelpers.h"
#include "platform/scene/DevicePixels.h"
#include "platform/scene/GLMaterials.h"
#include "platform/scene/GLSceneViewer.h"
#include "platform/scene/GLShadows.h"
#include "platform/win/ScopeExit.h"

#include <algorithm>
#include <cmath>

using namespace CADShape;

TPlane_::TPlane_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                 double Thickness, double Angle, const TPoint3D& Position, int16_t Color, int32_t LayerId,
                 int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle)
    : TPoint_(LineWeight, LineTypeScale, Visible, Extrusion, Thickness, Angle, Position, Color, LayerId,
              LineTypeId, Owner, Kind, Handle) {}

void TPlane_::SetStyle(uint8_t Value) {
    // Setting the same style again causes no structure change.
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
    const TGLPush matrix(gl);
    MultMatrix(rci, GetMatrix());
    const double hw = Width / 2.0, hh = Height / 2.0;
    gl.Normal3d(0, 0, 1);
    // Untiled, s runs from 0 to XScope and t from 0 to YScope. Tiled, each range is scope times
    // tile count plus offset: XTiles 3, XScope 0.1 and XOffset 0.5 give s from 0.5 to 0.8.
    double s0 = 0, s1 = XScope, t0 = 0, t1 = YScope;
    if (Style & 2) {
        s0 = XOffset;
        s1 = double(XTiles) * XScope + XOffset;
        t0 = YOffset;
        t1 = double(YTiles) * YScope + YOffset;
    }
    // Depth writing is switched back on by the scope exit on every path.
    if (NoZWrite) gl.DepthMask(false);
    const TScopeExit depthWritten([&] {
        if (NoZWrite) gl.DepthMask(true);
    });
    // The vertices run counter-clockwise seen from +z, matching the normal.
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
        // ds and dt are the texture steps per tile; dx and dy are the tile sizes.
        const double ds = (s1 - s0) / XTiles, dt = (t1 - t0) / YTiles;
        const double dx = double(Width) / XTiles, dy = double(Height) / YTiles;
        // Each row is one strip, with an upper and a lower vertex per column, so 3 tiles give 8
        // vertices per row.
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
}

void TPlane_::CalcBounds() {
    // The bounds are widened by the four corners as Corners gives them, and then the dirty flag is
    // cleared.
    for (const TPoint3D& c : Corners()) WidenBounds(c);
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

void TPlane_::AssignEntity(const TPersistent* Source) {
    TPoint_::AssignEntity(Source);
    // The plane fields are copied, and the change is notified, only when the source is a plane.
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
    // The plane counts as inside only when every projected corner lies in the rectangle.
    for (const TPoint3D& p : ProjectPolygon(*this, Projection, Corners()))
        if (!PointInRectPixels(ToPixel(p), Corner1, Corner2)) return false;
    return true;
}

bool TPlane_::ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) {
    return PixelInPolygon(Point, ProjectPolygon(*this, Projection, Corners()));
}

bool TPlane_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    const TPointList p = ProjectPolygon(*this, Projection, Corners());
    // The modulo adds the closing edge from the last corner to the first. An empty list gives
    // false.
    for (size_t i = 0; i < p.size(); ++i)
        if (SegmentCrossesRect(ToPixel(p[i]), ToPixel(p[(i + 1) % p.size()]), Corner1, Corner2)) return true;
    return false;
}

namespace {

// The CAD view's model matrix (drawing to scene); the identity without a view.
TMatrix4x4 ModelMatrix(TCAD_Entity& E) {
    TCAD_Document* d = E.Document();
    // Without a document or a view, this is the identity matrix.
    return d && d->View ? d->View->GetViewMatrix() : IdentityMatrix4x4;
}

std::array<float, 16> Floats(const TMatrix4x4& m) {
    // Row i goes to indices i*4 to i*4+3, keeping the layout as stored.
    std::array<float, 16> r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r[static_cast<size_t>(i * 4 + j)] = static_cast<float>(m.m[i][j]);
    return r;
}

} // namespace

TScreenRect TPlane_::GetScreenRect(TRenderContextInfo& rci) {
    TScreenRect r;
    if (!rci.Buffer) return r;
    const TMatrix4x4* pm = GetMatrix();
    // Without an entity matrix, only the view's matrix acts.
    const TMatrix4x4 m = MatMul4x4(pm ? *pm : IdentityMatrix4x4, ModelMatrix(*this));
    bool first = true;
    for (const TPoint3D& c : Corners()) {
        TPoint3D s;
        try {
            // A corner that cannot be projected, whether by a false result or by
            // EGLProjectionError, makes the whole rectangle zero rather than partial bounds.
            if (!rci.Buffer->WorldToScreen(TransformPointAffine(m, c), s)) return TScreenRect{};
        } catch (const EGLProjectionError&) {
            return TScreenRect{};
        }
        const int32_t x = static_cast<int32_t>(std::lround(s.x)), y = static_cast<int32_t>(std::lround(s.y));
        // The first corner seeds the box and later corners widen it. For example, corners at
        // (10,20) and (30,5) give Left 10, Top 5, Right 30, Bottom 20.
        if (first) {
            r = {x, y, x, y};
            first = false;
        }
        r.Left = std::min(r.Left, x);
        r.Right = std::max(r.Right, x);
        r.Top = std::min(r.Top, y);
        r.Bottom = std::max(r.Bottom, y);
    }
    return r;
}

// ---------------------------------------------------------------------------------- shadow plane

bool TShadowPlane_::SeenFromFront(TRenderContextInfo& rci) {
    // The normal is the image of the z axis minus the image of the origin, so the matrix offset
    // cancels. An eye lying exactly in the plane gives a dot product of 0, which means false, and
    // then DoRender draws nothing.
    if (!rci.Buffer || !rci.Buffer->Camera) return true;
    // The plane's point and normal taken into the scene, where the camera lives.
    const TMatrix4x4* pm = GetMatrix();
    const TMatrix4x4 m = MatMul4x4(pm ? *pm : IdentityMatrix4x4, ModelMatrix(*this));
    const TPoint3D at = TransformPointAffine(m, Origin3D);
    const TPoint3D normal = VecSub3D(TransformPointAffine(m, ZAxis3D), at);
    const TVector4f& c = rci.Buffer->Camera->Position;
    return DotProduct(VecSub3D({c.X, c.Y, c.Z}, at), normal) > 0;
}

TVector4f TShadowPlane_::LightPoint() const {
    if (!ShadowLight) return {};
    const TPoint3D& p = ShadowLight->Position;
    // Parallel light: the position is taken as a direction and pushed 1e10 times out.
    if (ShadowLight->LightStyle == 2) // parallel: a point far away in its direction
        return {float(1e10 * p.x), float(1e10 * p.y), float(1e10 * p.z), 1};
    return {float(p.x), float(p.y), float(p.z), 1};
}

void TShadowPlane_::DoRender(TRenderContextInfo& rci, bool RenderSelf, bool, uint8_t Mode) {
    // Re-entry stops here. When the casters are the whole drawing, drawing them can reach this
    // plane again.
    if (Rendering) return;
    Rendering = 1;
    const bool proxy = rci.ProxySubObject;
    struct TGuard {
        uint32_t& Flag;
        TRenderContextInfo& Rci;
        bool Proxy;
        ~TGuard() {
            Flag = 0;
            Rci.ProxySubObject = Proxy;
        }
    } guard{Rendering, rci, proxy};
    TGLCalls& gl = *rci.GL;
    const TGLPush matrix(gl);
    rci.ProxySubObject = true;
    // Seen from behind, neither the plane nor its shadows are drawn.
    if (!RenderSelf || !SeenFromFront(rci)) return;
    {
        const TGLPush enables(gl, GL_ENABLE_BIT);
        // The enable bits come back from the attribute stack.
        const TScopeExit forgetEnables([&] { rci.Cache.Reset(); });
        const TVector4f& eye = rci.Buffer && rci.Buffer->Camera ? rci.Buffer->Camera->Position : TVector4f{};
        // Scissoring is skipped while the camera position is all zero.
        if ((ShadowOptions & soScissor) && (eye.X != 0 || eye.Y != 0 || eye.Z != 0)) {
            TScreenRect r = GetScreenRect(rci);
            // The box is widened by one pixel on each side and clamped into the viewport; the next
            // two lines keep it from turning inside out.
            r = {std::max(r.Left - 1, 0), std::max(r.Top - 1, 0), std::min(r.Right + 1, rci.ViewportWidth),
                 std::min(r.Bottom + 1, rci.ViewportHeight)};
            if (r.Right < r.Left) r.Right = r.Left;
            if (r.Bottom < r.Top) r.Bottom = r.Top;
            // The box in logical pixels, the scissor test on the frame buffer's device pixels.
            const TDeviceRect box =
                DeviceRectCovering(r.Left, r.Top, r.Right, r.Bottom, rci.DevicePixelRatio);
            // The scissor test works on the frame buffer's device pixels, so the logical box is
            // converted first.
            gl.Scissor(box.X, box.Y, box.Width, box.Height);
            rci.Cache.Enable(GL_SCISSOR_TEST);
        }
        if (ShadowOptions & soStencil) {
            // The stencil is cleared to 0, and then every fragment of the plane writes 1.
            gl.ClearStencil(0);
            gl.Clear(GL_STENCIL_BUFFER_BIT);
            rci.Cache.Enable(GL_STENCIL_TEST);
            gl.StencilFunc(GL_ALWAYS, 1, 1);
            gl.StencilOp(GL_REPLACE, GL_REPLACE, GL_REPLACE);
        }
        if (ShadowOptions & soIgnoreDepth) rci.Cache.Disable(GL_DEPTH_TEST);
        rci.Cache.Disable(GL_ALPHA_TEST);
        // The plane itself, which writes 1 into the stencil under it.
        if (ShadowOptions & soTransparent) {
            // When transparent, the plane only marks the stencil and writes neither colour nor
            // depth, so shadows fall over whatever is behind it.
            gl.ColorMask(false, false, false, false);
            gl.DepthMask(false);
            BuildList(rci, Mode);
            gl.ColorMask(true, true, true, true);
            gl.DepthMask(true);
        } else if (Material && !rci.IgnoreMaterials) {
            Material->Apply(rci);
            BuildList(rci, Mode);
            Material->UnApply(rci);
        } else {
            ApplyColor(rci);
            BuildList(rci, Mode);
        }
        if (ShadowLight && rci.Buffer) {
            // mv is the buffer's model-view at this point; it is loaded again when shadow drawing
            // ends.
            const std::array<float, 16> mv = rci.Buffer->ModelViewMatrix();
            const TMatrix4x4* pm = GetMatrix();
            // The shadow plane passes through the matrix's translation row, or Position without a
            // matrix, and has Extrusion as its normal.
            const TPoint3D at = pm ? TPoint3D{pm->m[3][0], pm->m[3][1], pm->m[3][2]} : Position;
            const std::array<float, 16> S = Floats(MakeShadowMatrix(at, Extrusion, LightPoint()));
            const std::array<float, 16> V = Floats(ModelMatrix(*this));
            const TGLPush shadowMatrix(gl);
            gl.LoadIdentity();
            gl.LoadMatrixf(mv.data());
            gl.MultMatrixf(S.data());
            gl.MultMatrixf(V.data());
            std::array<float, 16> squashed{};
            // The combined matrix is read back from GL and pushed onto the scene buffer's
            // model-view stack, so the buffer holds the squashed matrix while the casters draw.
            // The restore pops it.
            gl.GetModelViewMatrix(squashed.data());
            gl.LoadMatrixf(mv.data());
            rci.Buffer->PushModelViewMatrix(squashed);
            gl.MultMatrixf(V.data());
            // Squashed faces are drawn whatever their winding, and normals are renormalised
            // because the squash changes their length.
            rci.Cache.Disable(GL_CULL_FACE);
            rci.Cache.Enable(GL_NORMALIZE);
            // A negative polygon offset pulls shadow fragments toward the eye, so they pass the
            // depth test against the plane they lie on.
            gl.PolygonOffset(-1, -1);
            rci.Cache.Enable(GL_POLYGON_OFFSET_FILL);
            const bool ignore = rci.IgnoreMaterials;
            // Casters are drawn without materials, texture, lighting or fog, so only ShadowColor
            // shows.
            rci.IgnoreMaterials = true;
            rci.Cache.Disable(GL_TEXTURE_2D);
            rci.Cache.Disable(GL_LIGHTING);
            rci.Cache.Disable(GL_FOG);
            gl.Color4f(ShadowColor[0], ShadowColor[1], ShadowColor[2], ShadowColor[3]);
            if (ShadowOptions & soStencil) {
                // Each shadow pixel is blended once, then its stencil is cleared; nothing falls
                // outside the plane.
                rci.Cache.Enable(GL_BLEND);
                gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                // Only pixels marked 1 pass, and each is then zeroed, so overlapping casters never
                // darken a pixel twice and nothing lands off the plane.
                gl.StencilFunc(GL_EQUAL, 1, 1);
                gl.StencilOp(GL_KEEP, GL_KEEP, GL_ZERO);
            }
            gl.MultMatrixf(S.data());
            const auto restore = [&]() {
                rci.IgnoreMaterials = ignore;
                rci.Buffer->PopModelViewMatrix();
                gl.LoadMatrixf(mv.data());
            };
            {
                // The restore runs on leaving this block, even if a callback or the drawing
                // throws.
                const TScopeExit restored(restore);
                if (OnBeforeShadows) OnBeforeShadows(this);
                TCAD_Document* d = Document();
                // The casters' children are drawn first, then their entities, with draw state 0.
                // Without casters, all the document's objects are drawn.
                if (ShadowCasters) {
                    if (ShadowCasters->HasChildren()) ShadowCasters->Children->Draw(rci, 0, Mode);
                    if (ShadowCasters->Entities) ShadowCasters->Entities->Render(rci, 0, Mode);
                } else if (d && d->Objects) {
                    d->Objects->Draw(rci, 0, Mode);
                }
                if (OnAfterShadows) OnAfterShadows(this);
            }
        }
    }
}

void TShadowPlane_::AssignEntity(const TPersistent* Source) {
    TPlane_::AssignEntity(Source);
    if (auto* s = dynamic_cast<const TShadowPlane_*>(Source)) {
        // Casters and light are shared, not owned; the callbacks are copied.
        ShadowCasters = s->ShadowCasters;
        ShadowLight = s->ShadowLight;
        ShadowColor = s->ShadowColor;
        ShadowOptions = s->ShadowOptions;
        OnBeforeShadows = s->OnBeforeShadows;
        OnAfterShadows = s->OnAfterShadows;
        NotifyChange(this);
    }
}

TCAD_Entity* MakeShadowPlaneEntity(TCAD_EntityList* Owner) {
    // Defaults: weight 1, scale 1, visible, z extrusion, at the origin, no handle.
    return new TShadowPlane_(1, 1.0, true, ZAxis3D, 0, 0, Origin3D, 0, 0, 0, Owner, ekShadowPlane, "");
}

TCAD_Entity* MakePlaneEntity(TCAD_EntityList* Owner) {
    return new TPlane_(1, 1.0, true, ZAxis3D, 0, 0, Origin3D, 0, 0, 0, Owner, ekPlane, "");
}
