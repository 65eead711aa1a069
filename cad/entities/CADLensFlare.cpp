/*
 * Keeps a class-name registry for creating entities by name, and implements the lens flare: a
 * point entity drawn in screen pixels as a glow, streaks, rays, a ring and secondary discs. On
 * each BuildList it projects its position to the screen, updates CurrSize from visibility and the
 * last occlusion result, switches to a pixel projection centred on the viewport and calls
 * DrawFlare. The rays come either from a texture that PreRender draws once, through the callback
 * registered by SetPreRenderPoint, or from lines drawn every frame. Both paths reseed FRandom from
 * Seed, so ray lengths and disc placement repeat from frame to frame.
 */
#include "cad/entities/CADLensFlare.h"

#include "cad/core/CADDocument.h"
#include "platform/scene/DevicePixels.h"
#include "platform/scene/GLSceneViewer.h"
#include "platform/win/ScopeExit.h"

#include <chrono>
#include <cmath>
#include <map>

namespace {

TCAD_Entity* MakeLensFlare(TCAD_EntityList* Owner) {
    return new TLensFlare_(1, 1.0, true, Origin3D, 0, 0, 0, Owner, "");
}

// The class registry; the flare is registered with it from the start.
std::map<std::string, TEntityMaker>& Registry() {
    // A function-local static is built on its first use, so registrations made during static
    // initialisation find it already built.
    static std::map<std::string, TEntityMaker> classes{{"TLensFlare_", &MakeLensFlare}};
    return classes;
}

// Monotonic seconds with an arbitrary epoch; only differences between calls are used.
double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The CAD view's model matrix (drawing to scene); the identity without a view.
TMatrix4x4 ModelMatrix(TCAD_Entity& E) {
    TCAD_Document* d = E.Document();
    return d && d->View ? d->View->GetViewMatrix() : IdentityMatrix4x4;
}

void SetGLColor(TGLCalls& gl, const std::array<float, 4>& c) {
    gl.Color4f(c[0], c[1], c[2], c[3]);
}

} // namespace

TCAD_Entity* CreateEntityByClassName(const std::string& ClassName, TCAD_EntityList* Owner) {
    const auto it = Registry().find(ClassName);
    // Null for an unknown name or a null maker.
    return it == Registry().end() || !it->second ? nullptr : it->second(Owner);
}

void RegisterEntityClass(const std::string& ClassName, TEntityMaker Make) {
    // Registering a name again replaces its maker.
    Registry()[ClassName] = Make;
}

// The gradients' colours: a warm glow fading out, a faint orange ring, white streaks turning
// blue, yellowish rays and green-blue secondary discs.
TLensFlare_::TLensFlare_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Position,
                         int16_t Color, int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner,
                         const std::string& Handle)
    : TPoint_(LineWeight, LineTypeScale, Visible, ZAxis3D, 0, 0, Position, Color, LayerId, LineTypeId, Owner,
              0 /* no kind code of the factory */, Handle),
      GlowGradient({1.0f, 0.95f, 0.75f, 0.35f}, {1.0f, 0.3f, 0.05f, 0.0f}),
      RingGradient({0.9f, 0.35f, 0.05f, 0.12f}, {0.0f, 0.0f, 0.0f, 0.0f}),
      StreaksGradient({1.0f, 1.0f, 1.0f, 0.25f}, {0.25f, 0.1f, 1.0f, 0.0f}),
      RaysGradient({1.0f, 0.85f, 0.55f, 0.06f}, {0.6f, 0.25f, 0.0f, 0.0f}),
      SecondariesGradient({0.05f, 0.25f, 1.0f, 0.0f}, {0.1f, 0.8f, 0.3f, 0.18f}), Clock(&SteadySeconds) {
    // The sine and cosine tables must be filled before the first draw, which indexes them.
    FillTables();
}

TLensFlare_::~TLensFlare_() {
    // Unregisters first so the pre-render callback can no longer reach this object.
    SetPreRenderPoint(nullptr);
    // The GL names live in their share group: freed only while it is current.
    TGLCalls& gl = RealGL();
    const void* group = gl.CurrentGroup();
    // A name made in a share group that is not current now is left undeleted rather than deleted
    // in the wrong context.
    if (OcclusionQuery && OcclusionQueryGroup && group == OcclusionQueryGroup) gl.DeleteQuery(OcclusionQuery);
    if (RaysTexture && RaysTextureGroup && group == RaysTextureGroup) gl.DeleteTexture(RaysTexture);
}

void TLensFlare_::SetPreRenderPoint(TGLRenderPoint* Point) {
    // Re-registering the same point is a no-op. The second callback clears PreRenderPoint so that
    // no later unregistration is made through a point that has dropped this flare.
    if (Point == PreRenderPoint) return;
    if (PreRenderPoint) PreRenderPoint->UnRegisterCallBack(this);
    PreRenderPoint = Point;
    if (Point)
        Point->RegisterCallBack(
            this, [this](TRenderContextInfo& rci) { PreRender(rci); },
            [this]() { PreRenderPoint = nullptr; });
}

// Takes the smallest power of two at least Size, capped at 2^24, and doubles it again when Size is
// more than two thirds of it, then clamps to 1..MaxSide. Size 50 gives 64 and then 128 (75 > 64);
// Size 40 stays 64; Size 0 gives 1.
int32_t TLensFlare_::RaysTextureSide(int32_t Size, int32_t MaxSide) {
    int32_t side = 1;
    while (side < Size && side < (1 << 24)) side *= 2;
    if (1.5 * Size > side) side *= 2;
    return std::max(1, std::min(side, MaxSide));
}

void TLensFlare_::PreRender(TRenderContextInfo& rci) {
    // The texture is made once. The early return keeps later pre-renders from drawing over the
    // frame buffer again.
    if (RaysTexture || !rci.Buffer || rci.Buffer->Width <= 0 || rci.Buffer->Height <= 0) return;
    TGLCalls& gl = *rci.GL;
    const int32_t side = RaysTextureSide(Size, gl.MaxTextureSize());
    // A 2D projection of the frame buffer's size, one unit a device pixel from the lower left
    // corner: the rays are copied from its pixels.
    const TDeviceRect frame = DeviceViewport(rci.Buffer->Width, rci.Buffer->Height, rci.DevicePixelRatio);
    if (frame.Width <= 0 || frame.Height <= 0) return;
    std::array<float, 16> ortho{};
    // Maps x in 0..Width and y in 0..Height to -1..1, so one unit is one device pixel measured
    // from the lower left.
    ortho[0] = 2.0f / static_cast<float>(frame.Width);
    ortho[5] = 2.0f / static_cast<float>(frame.Height);
    ortho[10] = 1;
    ortho[12] = -1;
    ortho[13] = -1;
    ortho[15] = 1;
    const TGLPush projection(gl, kGLProjection);
    gl.LoadMatrixf(ortho.data());
    gl.MatrixMode(GL_MODELVIEW);
    const TGLPush modelView(gl);
    gl.LoadIdentity();
    {
        const TGLPush enables(gl, GL_ENABLE_BIT);
        // Popping the attribute stack changes enable state behind the render cache's back, so the
        // cache is reset to match.
        const TScopeExit forgetEnables([&] { rci.Cache.Reset(); }); // they come back from the attribute stack
        gl.Disable(GL_LIGHTING);
        gl.Disable(GL_DEPTH_TEST);
        gl.Disable(GL_TEXTURE_2D);
        gl.Disable(GL_CULL_FACE);
        gl.Disable(GL_BLEND);
        gl.Color4f(0, 0, 0, 1);
        // A black square two pixels wider than the texture on every side clears the area that the
        // rays draw into and that is then copied.
        gl.Begin(GL_QUADS);
        gl.Vertex3d(0, 0, 0);
        gl.Vertex3d(side + 4, 0, 0);
        gl.Vertex3d(side + 4, side + 4, 0);
        gl.Vertex3d(0, side + 4, 0);
        gl.End();
        gl.Enable(GL_BLEND);
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
        gl.Translated(side / 2.0 + 2, side / 2.0 + 2, 0);
        // The same reseed as DrawFlare, so the texture's ray lengths equal those that DrawRays
        // would give.
        FRandom.seed(static_cast<std::minstd_rand::result_type>(static_cast<uint32_t>(Seed)) + 1);
        DrawRays(gl, side / 2.0);
    }
    RaysTexture = gl.GenTexture();
    RaysTextureGroup = gl.CurrentGroup();
    gl.BindTexture(GL_TEXTURE_2D, RaysTexture);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Copies side by side pixels from (2,2), the lower left corner of the rays' square inside its
    // 2-pixel margin, centred on the point the rays start from.
    gl.CopyTexImage2D(2, 2, side, side);
}

void TLensFlare_::DrawRays(TGLCalls& gl, double r) {
    gl.LineWidth(1);
    gl.Begin(GL_LINES);
    for (size_t i = 0; i < RaySin.size(); ++i) {
        // Lengths are random in 0..r, with every odd ray half as long again, which gives the
        // alternating pattern.
        const double len = r * Random() * ((i & 1) ? 1.5 : 1.0);
        SetGLColor(gl, RaysGradient.FromColor);
        gl.Vertex3d(0, 0, 0);
        SetGLColor(gl, RaysGradient.ToColor);
        gl.Vertex3d(len * RayCos[i], len * RaySin[i] * Squeeze, 0);
    }
    gl.End();
}

void TLensFlare_::FillTables() {
    // At least two entries are kept, because the angle step divides by count-1.
    const int32_t n = std::max(Resolution, 2);
    const auto fill = [](std::vector<float>& s, std::vector<float>& c, int32_t count) {
        s.resize(static_cast<size_t>(count));
        c.resize(static_cast<size_t>(count));
        for (int32_t i = 0; i < count; ++i) {
            // With count 4 the angles are 0, 120, 240 and 360 degrees, so the first and last
            // points coincide and a fan or a strip of quads closes.
            const double a = 2 * kPi * i / (count - 1); // the last entry closes the circle
            s[static_cast<size_t>(i)] = static_cast<float>(std::sin(a));
            c[static_cast<size_t>(i)] = static_cast<float>(std::cos(a));
        }
    };
    fill(CircleSin, CircleCos, n);
    // Twenty rays for every circle point.
    fill(RaySin, RayCos, n * 20);
}

// When Compare is false the setter calls StructureChanged even when the value is unchanged.
#define QUELVO_FLARE_SETTER(Name, Field, Type, Compare)                                                      \
    void TLensFlare_::Name(Type v) {                                                                         \
        if (Compare && Field == v) return;                                                                   \
        Field = v;                                                                                           \
        StructureChanged();                                                                                  \
    }
QUELVO_FLARE_SETTER(SetSize, Size, int32_t, false)
QUELVO_FLARE_SETTER(SetSeed, Seed, int32_t, false)
QUELVO_FLARE_SETTER(SetSqueeze, Squeeze, float, false)
QUELVO_FLARE_SETTER(SetNumStreaks, NumStreaks, int32_t, false)
QUELVO_FLARE_SETTER(SetStreakWidth, StreakWidth, float, false)
QUELVO_FLARE_SETTER(SetStreakAngle, StreakAngle, float, false)
QUELVO_FLARE_SETTER(SetNumSecs, NumSecs, int32_t, true)
QUELVO_FLARE_SETTER(SetAutoZTest, AutoZTest, bool, true)
QUELVO_FLARE_SETTER(SetElements, Elements, uint8_t, true)
#undef QUELVO_FLARE_SETTER

void TLensFlare_::SetResolution(int32_t v) {
    if (v == Resolution) return;
    Resolution = v;
    // The tables depend on Resolution, so they are refilled before the change is announced.
    FillTables();
    StructureChanged();
}

float TLensFlare_::Random() {
    // Uniform in [0,1): the +1 in the denominator keeps the top value of the generator below 1.
    return static_cast<float>(static_cast<double>(FRandom() - FRandom.min()) /
                              (static_cast<double>(FRandom.max() - FRandom.min()) + 1.0));
}

bool TLensFlare_::ScreenPoint(TRenderContextInfo& rci, double& X, double& Y) {
    TGLSceneBuffer* b = rci.Buffer;
    if (!b || !b->Camera) return false;
    // The position is rounded to float precision before it is projected.
    const TPoint3D p{static_cast<float>(Position.x), static_cast<float>(Position.y),
                     static_cast<float>(Position.z)};
    const TPoint3D scene = TransformPointAffine(ModelMatrix(*this), p);
    const TGLCamera& c = *b->Camera;
    const TPoint3D eye{c.Position.X, c.Position.Y, c.Position.Z};
    const TPoint3D dir{c.Direction.X, c.Direction.Y, c.Direction.Z};
    // A point behind the camera, or one with a NaN distance, has no screen position; this comes
    // before the projection, which would otherwise mirror it onto the screen.
    if (!(DotProduct(dir, VecSub3D(scene, eye)) > 0)) return false;
    TPoint3D s;
    try {
        if (!b->WorldToScreen(scene, s)) return false;
    } catch (const EGLProjectionError&) {
        return false;
    }
    X = s.x;
    // Y is flipped so that it counts from the top of the buffer, as the viewport test in BuildList
    // expects.
    Y = b->Height - s.y;
    return true;
}

void TLensFlare_::OcclusionTest(TRenderContextInfo& rci, double X, double Y, double cx, double cy) {
    TGLCalls& gl = *rci.GL;
    if (Dynamic && gl.HasOcclusionQuery()) {
        FlareIsNotOccluded = true;
        gl.ColorMask(false, false, false, false);
        gl.DepthMask(false);
        if (OcclusionQuery && OcclusionQueryGroup == gl.CurrentGroup()) {
            // The result read here comes from the previous frame's query, so visibility lags one
            // frame. A new or foreign-group query counts as not occluded for this frame.
            FlareIsNotOccluded = gl.QuerySamplesPassed(OcclusionQuery) > 0;
        } else {
            OcclusionQuery = gl.GenQuery();
            OcclusionQueryGroup = gl.CurrentGroup();
        }
        gl.BeginOcclusionQuery(OcclusionQuery);
        gl.DepthFunc(GL_LEQUAL);
        gl.Begin(GL_QUADS);
        // A small diamond, two pixels out from the flare's centre at depth 1 and drawn in the
        // pixel projection set by BuildList, is what the query counts samples of; colour and depth
        // writes are off so nothing shows.
        gl.Vertex3d(cx + 2, cy, 1);
        gl.Vertex3d(cx, cy + 2, 1);
        gl.Vertex3d(cx - 2, cy, 1);
        gl.Vertex3d(cx, cy - 2, 1);
        gl.End();
        gl.EndOcclusionQuery();
        gl.DepthFunc(GL_LEQUAL); // the scene's own depth function
        gl.ColorMask(true, true, true, true);
        gl.DepthMask(true);
        return;
    }
    // The depth buffer under the flare, as a distance along the view, against the flare's own.
    TGLSceneBuffer* b = rci.Buffer;
    // Without queries, the depth buffer is read under the flare's pixel, with Y turned back to
    // count from the bottom.
    const TDevicePixel under = DevicePixelAt(X, b->Height - Y, rci.DevicePixelRatio);
    const float depth = gl.ReadDepth(under.X, under.Y);
    const TMatrix4x4 P = b->Camera->ProjectionMatrix(b->Width, b->Height);
    // The window depth 0..1 becomes normalised depth -1..1, and the projection matrix is inverted
    // for that one value to give the eye-space Z of the nearest surface; a zero denominator gives
    // 0.
    const double zn = 2.0 * depth - 1.0;
    const double den = zn * P.m[2][3] - P.m[2][2];
    const double eyeZ = den != 0 ? (P.m[3][2] - zn * P.m[3][3]) / den : 0;
    const TGLCamera& c = *b->Camera;
    const TPoint3D scene = TransformPointAffine(ModelMatrix(*this), Position);
    const TPoint3D dir = VecNormalize({c.Direction.X, c.Direction.Y, c.Direction.Z});
    const double own = DotProduct(VecSub3D(scene, {c.Position.X, c.Position.Y, c.Position.Z}), dir);
    // Eye Z is negative in front of the camera, so -eyeZ is the surface's distance along the view.
    // The flare counts as visible unless it lies one unit or more behind that surface.
    FlareIsNotOccluded = own - (-eyeZ) < 1;
}

void TLensFlare_::BuildList(TRenderContextInfo& rci, uint8_t) {
    const double now = Clock ? Clock() : 0;
    // The first frame has a zero step, and a clock running backwards also gives zero.
    TimeStep = FLastTime < 0 ? 0.0f : static_cast<float>(std::max(0.0, now - FLastTime));
    FLastTime = now;
    double X = 0, Y = 0;
    const bool front = ScreenPoint(rci, X, Y);
    const bool visible = front && X >= 0 && X < rci.ViewportWidth && Y >= 0 && Y < rci.ViewportHeight;
    // Growth of ten times Size per second, so a fade in or out takes 0.1 s at any size: with Size
    // 50 and a 0.1 s frame the step is 50.
    const float step = TimeStep * 10 * Size;
    if (Dynamic)
        CurrSize = (visible && FlareIsNotOccluded) ? std::min(CurrSize + step, float(Size))
                                                   : std::max(CurrSize - step, 0.0f);
    else
        CurrSize = (visible && FlareIsNotOccluded) ? float(Size) : 0.0f;
    // CurrSize is updated before this return, so a flare that goes behind the camera still shrinks
    // while it is not drawn.
    if (!front || !rci.Buffer || rci.ViewportWidth <= 0 || rci.ViewportHeight <= 0) return;
    TGLCalls& gl = *rci.GL;
    // One unit a pixel, the origin at the viewport's centre.
    const std::array<float, 16> base = rci.Buffer->BaseProjectionMatrix();
    std::array<float, 16> pixel{};
    // Scales one unit to one pixel with no translation, which puts the origin at the viewport's
    // centre.
    pixel[0] = 2.0f / rci.ViewportWidth;
    pixel[5] = 2.0f / rci.ViewportHeight;
    pixel[10] = 1;
    pixel[15] = 1;
    gl.MatrixMode(GL_MODELVIEW);
    const TGLPush modelView(gl);
    gl.LoadMatrixf(base.data());
    const TGLPush projection(gl, kGLProjection);
    gl.LoadMatrixf(pixel.data());
    // Pixel offset of the flare from the viewport's centre with Y up; with an 800 by 600 viewport,
    // X=500 and Y=100 give cx=100 and cy=200.
    const double cx = X - rci.ViewportWidth / 2.0, cy = (rci.ViewportHeight - Y) - rci.ViewportHeight / 2.0;
    if (AutoZTest) OcclusionTest(rci, X, Y, cx, cy);
    DrawFlare(rci, cx, cy);
}

void TLensFlare_::DrawFlare(TRenderContextInfo& rci, double cx, double cy) {
    TGLCalls& gl = *rci.GL;
    // Reseeding every frame keeps the disc positions and the live ray lengths the same from frame
    // to frame.
    FRandom.seed(static_cast<std::minstd_rand::result_type>(static_cast<uint32_t>(Seed)) + 1);
    const double r = std::max(0.0f, CurrSize);
    const size_t n = CircleSin.size();
    // Only enable bits come back with this push, so the depth mask turned off below is restored by
    // hand at the end.
    const TGLPush enables(gl, GL_ENABLE_BIT);
    const TScopeExit forgetEnables([&] { rci.Cache.Reset(); }); // they come back from the attribute stack
    gl.Disable(GL_LIGHTING);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_FOG);
    gl.Disable(GL_COLOR_MATERIAL);
    gl.Disable(GL_CULL_FACE);
    gl.DepthMask(false);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
    if (Elements & (feGlow | feRing | feStreaks | feRays)) {
        gl.Translated(cx, cy, 0);
        if (Elements & feGlow) {
            gl.Begin(GL_TRIANGLE_FAN);
            SetGLColor(gl, GlowGradient.FromColor);
            gl.Vertex3d(0, 0, 0);
            SetGLColor(gl, GlowGradient.ToColor);
            for (size_t i = 0; i < n; ++i) gl.Vertex3d(r * CircleCos[i], r * Squeeze * CircleSin[i], 0);
            gl.End();
        }
        if (Elements & feStreaks) {
            gl.Enable(GL_LINE_SMOOTH);
            gl.LineWidth(DeviceLineWidth(StreakWidth, rci.DevicePixelRatio));
            gl.Begin(GL_LINES);
            for (int32_t i = 0; i < NumStreaks; ++i) {
                // Streaks are spread evenly around the circle starting at StreakAngle degrees and
                // reach 1.5 r. With NumStreaks 0 the loop does not run, so there is no division.
                const double a = StreakAngle * kPi / 180 + i * 2 * kPi / NumStreaks;
                SetGLColor(gl, StreaksGradient.FromColor);
                gl.Vertex3d(0, 0, 0);
                SetGLColor(gl, StreaksGradient.ToColor);
                gl.Vertex3d(1.5 * r * std::cos(a), 1.5 * r * std::sin(a) * Squeeze, 0);
            }
            gl.End();
            gl.Disable(GL_LINE_SMOOTH);
        }
        if (Elements & feRays) {
            if (RaysTexture) {
                gl.Enable(GL_TEXTURE_2D);
                gl.BindTexture(GL_TEXTURE_2D, RaysTexture);
                // REPLACE draws the texture's own colours, and the quad is not squeezed because
                // the rays in the texture were already squeezed when it was drawn. MODULATE is
                // restored afterwards.
                gl.TexEnvi(GL_TEXTURE_ENV_MODE, GL_REPLACE);
                gl.Begin(GL_QUADS);
                gl.TexCoord2d(0, 0);
                gl.Vertex3d(-r, -r, 0);
                gl.TexCoord2d(1, 0);
                gl.Vertex3d(r, -r, 0);
                gl.TexCoord2d(1, 1);
                gl.Vertex3d(r, r, 0);
                gl.TexCoord2d(0, 1);
                gl.Vertex3d(-r, r, 0);
                gl.End();
                gl.TexEnvi(GL_TEXTURE_ENV_MODE, GL_MODULATE);
                gl.Disable(GL_TEXTURE_2D);
            } else {
                DrawRays(gl, r);
            }
        }
        if (Elements & feRing) {
            // A band centred at 0.6 r, 1/15 of that radius thick on each side; r=30 gives 18 with
            // edges 16.8 and 19.2. Each step draws one quad from the middle to each edge, fading
            // from the ring colour to the glow's outer colour.
            const double mid = 0.6 * r, inner = 0.6 * (r - r / 15), outer = 0.6 * (r + r / 15);
            gl.Begin(GL_QUADS);
            for (size_t i = 0; i + 1 < n; ++i) {
                for (double edge : {inner, outer}) {
                    SetGLColor(gl, RingGradient.FromColor);
                    gl.Vertex3d(mid * CircleCos[i], mid * CircleSin[i] * Squeeze * Squeeze, 0);
                    SetGLColor(gl, GlowGradient.ToColor);
                    gl.Vertex3d(edge * CircleCos[i], edge * CircleSin[i] * Squeeze, 0);
                    gl.Vertex3d(edge * CircleCos[i + 1], edge * CircleSin[i + 1] * Squeeze, 0);
                    SetGLColor(gl, RingGradient.FromColor);
                    gl.Vertex3d(mid * CircleCos[i + 1], mid * CircleSin[i + 1] * Squeeze, 0);
                }
            }
            gl.End();
        }
        // Later drawing is placed relative to the viewport's centre, not to the flare.
        gl.Translated(-cx, -cy, 0); // back to the pixel projection
    }
    if (Elements & feSecondaries) {
        for (int32_t i = 1; i <= NumSecs; ++i) {
            // t lies in -1..1 with positive values shrunk to at most 0.8, so each disc falls on
            // the line from the flare through the viewport's centre, either short of the flare or
            // past the centre on the far side.
            double t = Random() * 2 - 1;
            if (t >= 0) t *= 0.8;
            const double px = cx * t, py = cy * t;
            // The disc radius is 0.1 to 1.1 times a quarter of r, and every third disc uses the
            // glow's colours.
            const double rad = (Random() + 0.1) * r * 0.25;
            const TGLFlareGradient& g = (i % 3 == 0) ? GlowGradient : SecondariesGradient;
            gl.Begin(GL_TRIANGLE_FAN);
            SetGLColor(gl, g.FromColor);
            gl.Vertex3d(px, py, 0);
            SetGLColor(gl, g.ToColor);
            for (size_t k = 0; k < n; ++k) gl.Vertex3d(px + rad * CircleCos[k], py + rad * CircleSin[k], 0);
            gl.End();
        }
    }
    gl.DepthMask(true);
}
