// The arcball.
#include "cad/core/Arcball.h"

#include "dataobjects/UniObject.h"
#include "platform/scene/DevicePixels.h"

#include <cmath>

TMat4f IdentityMat4f() {
    TMat4f m{};
    for (int i = 0; i < 4; ++i) m[i][i] = 1;
    return m;
}

// Row by column: r[i][j] is the sum over k of a[i][k] * b[k][j].
TMat4f MatMul4f(const TMat4f& a, const TMat4f& b) {
    TMat4f r{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += a[i][k] * b[k][j];
            r[i][j] = s;
        }
    return r;
}

// Drops every rotation: identity quaternions, both mouse points at the centre with w 1, MNow and
// MBase identity.
void TArcball::Reset() {
    QNow = QDown = TQuat{0, 0, 0, 1};
    VNow = VDown = TVec4{0, 0, 0, 1};
    MNow = MBase = IdentityMat4f();
}

void TArcball::SetHalfWidth(float Value) {
    // The mouse points are scaled by the old size, so any change resets the rotation; the same
    // value keeps it.
    if (Value == HalfWidth) return;
    HalfWidth = Value;
    Reset();
}

void TArcball::SetHalfHeight(float Value) {
    if (Value == HalfHeight) return;
    HalfHeight = Value;
    Reset();
}

void TArcball::SetMouse(int32_t X, int32_t Y) {
    // A viewport without size gives no ball point.
    if (!(HalfWidth > 0) || !(HalfHeight > 0)) return;
    // Maps pixels to -1..1 with y upwards: HalfWidth 400 puts X 600 at 0.5, and Y 0 is +1.
    VNow.x = (static_cast<float>(X) - HalfWidth) / HalfWidth;
    VNow.y = -(static_cast<float>(Y) - HalfHeight) / HalfHeight;
    VNow.z = 0;
    if (Dragging) Update();
}

void TArcball::BeginDrag() {
    Dragging = true;
    // SetMouse must come first, so VNow holds the press point.
    VDown = VNow;
}

void TArcball::EndDrag() {
    VDown = VNow;
    // MBase keeps the drag's matrix for the next drag to build on; QDown is left as it was.
    MBase = MNow;
    Dragging = false;
}

TVec4 TArcball::MouseOnSphere(const TVec4& v) {
    TVec4 r = v;
    const float r2 = v.x * v.x + v.y * v.y;
    // Inside the unit disc the point is lifted onto the sphere ((0.6, 0) gets z 0.8); outside it
    // is moved onto the rim at z 0.
    if (r2 > 1.0f) {
        const float s = 1.0f / std::sqrt(r2);
        r.x = v.x * s;
        r.y = v.y * s;
        r.z = 0;
    } else {
        r.z = std::sqrt(1.0f - r2);
    }
    return r;
}

TQuat TArcball::QuatFromBallPoints(const TVec4& f, const TVec4& t) {
    // Cross product as the vector part and dot product as w: for unit points, a turn through twice
    // the angle between them.
    return {f.y * t.z - f.z * t.y, f.z * t.x - f.x * t.z, f.x * t.y - f.y * t.x,
            f.x * t.x + f.y * t.y + f.z * t.z};
}

TQuat TArcball::QuatMul(const TQuat& l, const TQuat& r) {
    TQuat q;
    q.w = l.w * r.w - l.x * r.x - l.y * r.y - l.z * r.z;
    q.x = l.w * r.x + r.w * l.x + l.y * r.z - r.y * l.z;
    q.y = l.w * r.y + r.w * l.y + l.z * r.x - l.x * r.z;
    q.z = l.w * r.z + r.w * l.z + l.x * r.y - r.x * l.y;
    return q;
}

TMat4f TArcball::QuatToMatrix(const TQuat& q) {
    const float N = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    // Scaling by 2/N lets non-unit quaternions work; an all-zero one gives the identity.
    const float s = N > 0 ? 2.0f / N : 0.0f;
    const float xs = q.x * s, ys = q.y * s, zs = q.z * s;
    const float wx = q.w * xs, wy = q.w * ys, wz = q.w * zs;
    const float xx = q.x * xs, xy = q.x * ys, xz = q.x * zs;
    const float yy = q.y * ys, yz = q.y * zs, zz = q.z * zs;
    TMat4f m{};
    m[0] = {1 - (yy + zz), xy + wz, xz - wy, 0};
    m[1] = {xy - wz, 1 - (xx + zz), yz + wx, 0};
    m[2] = {xz + wy, yz - wx, 1 - (xx + yy), 0};
    m[3] = {0, 0, 0, 1};
    return m;
}

void TArcball::QuatToBallPoints(const TQuat& q, TVec4& from, TVec4& to) {
    // From is a unit vector on the equator perpendicular to the quaternion's x, y part, (0,1) when
    // that part is zero, and negated when w is negative.
    const float s = std::sqrt(q.x * q.x + q.y * q.y);
    if (s != 0)
        from = {-q.y / s, q.x / s, 0, 0};
    else
        from = {0, 1, 0, 0};
    to = {q.w * from.x - q.z * from.y, q.w * from.y + q.z * from.x, q.x * from.y - q.y * from.x, 0};
    if (q.w < 0) from = {-from.x, -from.y, 0, 0};
}

TVec4 TArcball::Bisect(const TVec4& a, const TVec4& b) {
    TVec4 v{a.x + b.x, a.y + b.y, a.z + b.z, 0};
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The normalised sum is the sphere midpoint; opposite points give the zero vector.
    if (l < 1e-5f) return {0, 0, 0, 0};
    return {v.x / l, v.y / l, v.z / l, 0};
}

void TArcball::Update() {
    VFrom = MouseOnSphere(VDown);
    VTo = MouseOnSphere(VNow);
    if (Dragging) {
        QDrag = QuatFromBallPoints(VFrom, VTo);
        QNow = QuatMul(QDrag, QDown);
    }
    QuatToBallPoints(QDown, VrFrom, VrTo);
    const TQuat conj{-QNow.x, -QNow.y, -QNow.z, QNow.w};
    // The conjugate is the inverse of a unit quaternion, composed after the rotation kept in
    // MBase.
    MNow = MatMul4f(MBase, QuatToMatrix(conj));
}

void TArcball::Draw(TRenderContextInfo& rci) const {
    if (!Dragging) return;
    TGLCalls& gl = *rci.GL;
    gl.MatrixMode(GL_MODELVIEW);
    // Identity model-view and projection put the unit circle on the viewport's -1..1 mouse range;
    // the TGLPush guards restore both matrices on return.
    const TGLPush modelView(gl);
    gl.LoadIdentity();
    const TGLPush projection(gl, kGLProjection);
    gl.LoadIdentity();
    gl.MatrixMode(GL_MODELVIEW);
    gl.Disable(GL_LIGHTING);
    gl.Color4f(0.5f, 0.5f, 1.0f, 0.0f);
    gl.LineWidth(DeviceLineWidth(3, rci.DevicePixelRatio));
    gl.PointSize(DeviceLineWidth(10, rci.DevicePixelRatio));
    gl.Begin(GL_LINE_LOOP);
    for (int i = 0; i < 64; ++i) {
        const double t = 2 * 3.14159265358979323846 * i / 64;
        gl.Vertex3d(std::cos(t), std::sin(t), 0);
    }
    gl.End();
    gl.Begin(GL_POINTS);
    gl.Vertex3d(VFrom.x, VFrom.y, VFrom.z);
    gl.Vertex3d(VTo.x, VTo.y, VTo.z);
    gl.End();
    TVec4 p[17];
    p[0] = VFrom;
    p[1] = VTo;
    p[16] = VTo;
    // Four bisections put p[1] 1/16 of the arc from VFrom, and d is twice the cosine of that step,
    // so p[i] = d * p[i-1] - p[i-2] walks the great circle; p[16] is set to VTo to end on it.
    for (int i = 0; i < 4; ++i) p[1] = Bisect(p[0], p[1]);
    const float d = 2 * (p[0].x * p[1].x + p[0].y * p[1].y + p[0].z * p[1].z);
    for (int i = 2; i <= 15; ++i)
        p[i] = {d * p[i - 1].x - p[i - 2].x, d * p[i - 1].y - p[i - 2].y, d * p[i - 1].z - p[i - 2].z, 0};
    gl.Begin(GL_LINE_STRIP);
    for (const auto& q : p) gl.Vertex3d(q.x, q.y, q.z);
    gl.End();
    gl.Enable(GL_LIGHTING);
}

// Six slots of four floats from id 1000 (QDrag is 1008..1011), then MBase by columns at
// 1024..1039.
void TArcball::SaveState(TUniversalObject* Target) const {
    if (!Target) return;
    const TVec4* vs[6] = {&VDown, &VNow, nullptr, nullptr, &VrFrom, &VrTo};
    const TQuat* qs[6] = {nullptr, nullptr, &QDrag, &QDown, nullptr, nullptr};
    for (int i = 0; i < 6; ++i) {
        const float v[4] = {vs[i] ? vs[i]->x : qs[i]->x, vs[i] ? vs[i]->y : qs[i]->y,
                            vs[i] ? vs[i]->z : qs[i]->z, vs[i] ? vs[i]->w : qs[i]->w};
        for (int c = 0; c < 4; ++c) Target->SetSingle(v[c], 1000 + 4 * i + c);
    }
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) Target->SetSingle(MBase[r][c], 1024 + 4 * c + r);
}

void TArcball::LoadState(TUniversalObject* Source) {
    if (Source) {
        auto get = [&](int32_t id) {
            float v = 0;
            // A missing id reads as 0.
            if (!Source->GetSingle(id, v)) v = 0;
            return v;
        };
        TVec4* vs[6] = {&VDown, &VNow, nullptr, nullptr, &VrFrom, &VrTo};
        TQuat* qs[6] = {nullptr, nullptr, &QDrag, &QDown, nullptr, nullptr};
        for (int i = 0; i < 6; ++i) {
            const float a = get(1000 + 4 * i), b = get(1001 + 4 * i), c = get(1002 + 4 * i),
                        d = get(1003 + 4 * i);
            if (vs[i])
                *vs[i] = {a, b, c, d};
            else
                *qs[i] = {a, b, c, d};
        }
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) MBase[r][c] = get(1024 + 4 * c + r);
    }
    // Update runs as in a drag, so QNow, VFrom, VTo and MNow are rebuilt from the loaded VDown,
    // VNow, QDown and MBase; the loaded QDrag is recomputed, and without a source the current
    // state is used.
    Dragging = true;
    Update();
    Dragging = false;
}
