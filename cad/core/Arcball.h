#pragma once
// The quaternion arcball that turns mouse drags into a rotation of the drawing. All arithmetic
// is in single precision; matrices are row-major for row vectors (glMultMatrixf layout).

#include "platform/scene/GLRenderContext.h"

#include <array>

class TUniversalObject;

struct TQuat {
    float x = 0, y = 0, z = 0, w = 1;
};
struct TVec4 {
    float x = 0, y = 0, z = 0, w = 0;
};
using TMat4f = std::array<std::array<float, 4>, 4>;

TMat4f IdentityMat4f();

class TArcball {
public:
    TArcball() { Reset(); }
    TQuat QNow, QDown, QDrag;
    TVec4 VNow, VDown, VFrom, VTo, VrFrom, VrTo;
    TMat4f MNow = IdentityMat4f(), MBase = IdentityMat4f();
    bool Dragging = false;
    float HalfHeight = 0, HalfWidth = 0;

    void Reset();
    void SetHalfWidth(float Value);
    void SetHalfHeight(float Value);
    // Ignored while the viewport has no size (no point can be normalised).
    void SetMouse(int32_t X, int32_t Y);
    void BeginDrag();
    void EndDrag();
    void Update();
    void Draw(TRenderContextInfo& rci) const;
    void SaveState(TUniversalObject* Target) const;
    void LoadState(TUniversalObject* Source);

    static TVec4 MouseOnSphere(const TVec4& v);
    static TQuat QuatFromBallPoints(const TVec4& f, const TVec4& t);
    static TQuat QuatMul(const TQuat& l, const TQuat& r);
    static TMat4f QuatToMatrix(const TQuat& q);
    static void QuatToBallPoints(const TQuat& q, TVec4& from, TVec4& to);
    static TVec4 Bisect(const TVec4& a, const TVec4& b);
};

TMat4f MatMul4f(const TMat4f& a, const TMat4f& b);
