#pragma once
// The render context handed through a frame: the GL interface, the state cache, the render
// flags and the viewport.

#include "platform/scene/GLCalls.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>

class TGLSceneBuffer;

// The colours and shininess of one face's material.
struct TGLMaterialColors {
    std::array<float, 4> Emission{0, 0, 0, 1};
    std::array<float, 4> Ambient{0.2f, 0.2f, 0.2f, 1};
    std::array<float, 4> Diffuse{0.8f, 0.8f, 0.8f, 1};
    std::array<float, 4> Specular{0, 0, 0, 1};
    float Shininess = 0;
    bool operator==(const TGLMaterialColors&) const = default;
};

// Remembers the GL state it has set, so that unchanged values are not issued again. Everything
// is unknown at the start of a frame (Reset).
class TGLStateCache {
public:
    explicit TGLStateCache(TGLCalls* gl = nullptr) : GL(gl) {}
    TGLCalls* GL;

    void Reset();
    void Enable(GLenum cap);
    void Disable(GLenum cap);
    void SetEnabled(GLenum cap, bool on) { on ? Enable(cap) : Disable(cap); }
    // 1 on, 0 off, -1 unknown.
    int32_t State(GLenum cap) const;
    // face: GL_FRONT or GL_BACK.
    void SetMaterialColors(GLenum face, const TGLMaterialColors& c);
    void SetPolygonMode(GLenum face, GLenum mode);
    // Forget the cached polygon modes / bound textures; put the material colours back to the GL
    // defaults (issued).
    void ResetPolygonModes();
    void ResetMaterialColors();
    void ResetTextures();
    void BindTexture(GLenum target, uint32_t name);

private:
    std::map<GLenum, int8_t> FStates;
    TGLMaterialColors FMaterial[2];
    bool FMaterialKnown[2] = {false, false};
    int32_t FPolygonMode[2] = {-1, -1};
    int64_t FTexture = -1;
};

// A pass over the scene drawn against a deadline (a view's first frame, drawn in steps): once the
// deadline has passed, the objects not yet begun are left out of the pass (Cut). Each pass begins
// at least one object more than the pass before it began (AtLeast), so passes over one scene come
// to a whole one however slow each object is.
struct TRenderPass {
    std::chrono::steady_clock::time_point Deadline{};
    int64_t AtLeast = 0;
    int64_t Begun = 0;
    bool Cut = false;
    // Readies the next pass: the objects the last one began, and one more, whatever the time.
    void Next(std::chrono::steady_clock::time_point NextDeadline) {
        Deadline = NextDeadline;
        AtLeast = Begun + 1;
        Begun = 0;
        Cut = false;
    }
};

struct TRenderContextInfo {
    explicit TRenderContextInfo(TGLCalls* gl) : GL(gl), Cache(gl) {}
    TGLCalls* GL;
    TGLStateCache Cache;
    bool IgnoreMaterials = false;
    bool IgnoreBlendingRequests = false;
    bool DrawDirect = true;    // the scene graph's direct-draw style (no lists for scene objects)
    int32_t ViewportWidth = 0; // logical pixels
    int32_t ViewportHeight = 0;
    double PixelsPerInch = 96;
    double DevicePixelRatio = 1;      // device pixels of the frame buffer to each logical pixel
    TGLSceneBuffer* Buffer = nullptr; // the scene buffer drawing the frame (none: a bare recorder)
    bool ProxySubObject = false;      // set while an object draws others on its behalf

    // The pass against a deadline this frame is (none: every object is drawn), and the display
    // lists being compiled now: a list is always compiled whole.
    TRenderPass* Pass = nullptr;
    int32_t ListsCompiling = 0;
    // Whether the next object is left out of this pass.
    bool LeaveOut() {
        if (!Pass || ListsCompiling > 0) return false;
        if (!Pass->Cut && Pass->Begun >= Pass->AtLeast && std::chrono::steady_clock::now() >= Pass->Deadline)
            Pass->Cut = true;
        if (!Pass->Cut) ++Pass->Begun;
        return Pass->Cut;
    }
};
