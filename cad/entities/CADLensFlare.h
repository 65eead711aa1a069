#pragma once
// The lens flare: a point entity that draws, in screen space at its position, a glow, a ring,
// streaks, rays and secondary discs, each coloured by a two-colour gradient, blended additively
// over the scene and hidden while its position is occluded. It has no kind code of the factory:
// it is made by its class name (CreateEntityByClassName).

#include "cad/entities/CADBasicEntities.h"
#include "platform/scene/GLRenderPoint.h"

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

// Makes an entity of a registered class name for the owner list (not yet added); nullptr for a
// name that is not registered. "TLensFlare_" is registered from the start.
TCAD_Entity* CreateEntityByClassName(const std::string& ClassName, TCAD_EntityList* Owner);
// Registers (or replaces) a class name.
void RegisterEntityClass(const std::string& ClassName, TEntityMaker Make);

class TGLFlareGradient {
public:
    TGLFlareGradient(const std::array<float, 4>& From, const std::array<float, 4>& To)
        : FromColor(From), ToColor(To) {}
    std::array<float, 4> FromColor;
    std::array<float, 4> ToColor;
    void SetFromColor(const std::array<float, 4>& c) { FromColor = c; }
    void SetToColor(const std::array<float, 4>& c) { ToColor = c; }
    void Assign(const TGLFlareGradient& Source) {
        FromColor = Source.FromColor;
        ToColor = Source.ToColor;
    }
};

enum TFlareElement : uint8_t { feGlow = 1, feRing = 2, feStreaks = 4, feRays = 8, feSecondaries = 16 };
inline constexpr uint8_t kAllFlareElements = feGlow | feRing | feStreaks | feRays | feSecondaries;

class TLensFlare_ : public TPoint_ {
public:
    TLensFlare_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Position,
                int16_t Color, int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner,
                const std::string& Handle);
    ~TLensFlare_() override;

    int32_t Size = 50;
    float TimeStep = 0; // the seconds since the previous frame (0 on the first)
    float CurrSize = 0;
    int32_t Seed = 0;
    float Squeeze = 1;
    int32_t NumStreaks = 4;
    float StreakWidth = 2;
    float StreakAngle = 0;
    int32_t NumSecs = 8;
    int32_t Resolution = 64;
    bool AutoZTest = true;
    uint8_t Elements = kAllFlareElements;
    std::vector<float> RaySin, RayCos;       // Resolution x 20 entries, 0 to 360 degrees
    std::vector<float> CircleSin, CircleCos; // Resolution entries, 0 to 360 degrees
    uint32_t RaysTexture = 0;
    const void* RaysTextureGroup = nullptr; // the share group the texture belongs to
    bool FlareIsNotOccluded = true;
    uint32_t OcclusionQuery = 0;
    const void* OcclusionQueryGroup = nullptr; // the share group the query belongs to
    TGLFlareGradient GlowGradient, RingGradient, StreaksGradient, RaysGradient, SecondariesGradient;
    bool Dynamic = true;
    TGLRenderPoint* PreRenderPoint = nullptr; // not owned
    // The clock of the time step (seconds); a test may put its own in place.
    std::function<double()> Clock;

    void SetSize(int32_t v);
    void SetSeed(int32_t v);
    void SetSqueeze(float v);
    void SetNumStreaks(int32_t v);
    void SetStreakWidth(float v);
    void SetStreakAngle(float v);
    void SetNumSecs(int32_t v);
    // Also re-sizes and re-fills the sine and cosine tables.
    void SetResolution(int32_t v);
    void SetAutoZTest(bool v);
    void SetElements(uint8_t v);
    void SetGlowGradient(const TGLFlareGradient& v) { GlowGradient.Assign(v); }
    // Leaves the previous render point and registers with the new one (none: nil).
    void SetPreRenderPoint(TGLRenderPoint* Point);
    // Draws the rays once into a texture of their own (from the pre-render point, while there
    // is none yet); later frames show the texture instead of drawing the rays.
    void PreRender(TRenderContextInfo& rci);
    // The texture's side for Size: the smallest power of two not below it, doubled when 1.5 x
    // Size exceeds that, at most MaxSide.
    static int32_t RaysTextureSide(int32_t Size, int32_t MaxSide);

    // The flare's client pixel (y down) and whether the eye looks towards it; false when it
    // cannot be projected. Without a scene buffer nothing is seen.
    bool ScreenPoint(TRenderContextInfo& rci, double& X, double& Y);

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;

private:
    double FLastTime = -1;
    std::minstd_rand FRandom;
    float Random(); // 0 <= r < 1
    void FillTables();
    void OcclusionTest(TRenderContextInfo& rci, double X, double Y, double cx, double cy);
    void DrawFlare(TRenderContextInfo& rci, double cx, double cy);
    // The rays as lines from the current origin, radius r.
    void DrawRays(TGLCalls& gl, double r);
};
