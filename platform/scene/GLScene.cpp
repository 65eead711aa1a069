// Scene objects, lights and the camera.
#include "platform/scene/GLScene.h"

#include <algorithm>
#include <cmath>

namespace {

TPoint3D V3(const TVector4f& v) {
    return {v.X, v.Y, v.Z};
}
TVector4f V4(const TPoint3D& p, float w) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), w};
}
// A zero-length vector is returned unchanged rather than divided by zero.
TPoint3D Unit(const TPoint3D& v) {
    const double l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0 ? TPoint3D{v.x / l, v.y / l, v.z / l} : v;
}
// v turned about the unit axis a, clockwise by angle degrees seen from the axis tip.
TPoint3D TurnClockwise(const TPoint3D& v, const TPoint3D& a, double angle) {
    // A rotation about the axis with the angle negated, so positive angles turn clockwise. For
    // example, v (1,0,0) about a (0,0,1) by 90 gives about (0,-1,0).
    const double t = -angle * 3.14159265358979323846 / 180.0;
    const double c = std::cos(t), s = std::sin(t);
    const TPoint3D axv = VecCross(a, v);
    const double d = DotProduct(a, v);
    return {v.x * c + axv.x * s + a.x * d * (1 - c), v.y * c + axv.y * s + a.y * d * (1 - c),
            v.z * c + axv.z * s + a.z * d * (1 - c)};
}

} // namespace

// Children are not deleted; they lose their parent pointer.
TGLBaseSceneObject::~TGLBaseSceneObject() {
    if (FParent) FParent->RemoveChild(this);
    for (auto* c : FChildren) c->FParent = nullptr;
}

void TGLBaseSceneObject::AddChild(TGLBaseSceneObject* child) {
    // A null child, or one that is already a child here, changes nothing, so AddChild never lists
    // a child twice.
    if (!child || child->FParent == this) return;
    if (child->FParent) child->FParent->RemoveChild(child);
    child->FParent = this;
    FChildren.push_back(child);
}

void TGLBaseSceneObject::RemoveChild(TGLBaseSceneObject* child) {
    auto it = std::find(FChildren.begin(), FChildren.end(), child);
    if (it == FChildren.end()) return;
    FChildren.erase(it);
    child->FParent = nullptr;
}

// Rows are right, up and direction, each scaled by its axis, with the position in the last row.
// Right is up crossed with direction: up (0,1,0) and direction (0,0,1) give right (1,0,0).
TMatrix4x4 TGLBaseSceneObject::LocalMatrix() const {
    const TPoint3D up = V3(Up), dir = V3(Direction);
    const TPoint3D right = VecCross(up, dir);
    TMatrix4x4 m{};
    const TPoint3D rows[3] = {right, up, dir};
    const double scale[3] = {Scale.X, Scale.Y, Scale.Z};
    for (int r = 0; r < 3; ++r) {
        m.m[r][0] = rows[r].x * scale[r];
        m.m[r][1] = rows[r].y * scale[r];
        m.m[r][2] = rows[r].z * scale[r];
    }
    m.m[3][0] = Position.X;
    m.m[3][1] = Position.Y;
    m.m[3][2] = Position.Z;
    m.m[3][3] = 1;
    return m;
}

// Undoes LocalMatrix. Each row's length becomes the scale and its unit vector the axis. The right
// row is read only for its length, since LocalMatrix rebuilds it from up and direction.
void TGLBaseSceneObject::SetMatrix(const TMatrix4x4& m) {
    const TPoint3D up{m.m[1][0], m.m[1][1], m.m[1][2]};
    const TPoint3D dir{m.m[2][0], m.m[2][1], m.m[2][2]};
    const TPoint3D right{m.m[0][0], m.m[0][1], m.m[0][2]};
    Scale = {static_cast<float>(VecLength(right)), static_cast<float>(VecLength(up)),
             static_cast<float>(VecLength(dir)), 0};
    Up = V4(Unit(up), 0);
    Direction = V4(Unit(dir), 0);
    Position = {static_cast<float>(m.m[3][0]), static_cast<float>(m.m[3][1]), static_cast<float>(m.m[3][2]),
                1};
}

// Both vectors turn about the right axis and are normalised again, so rounding does not make them
// drift in length.
void TGLBaseSceneObject::Pitch(double angle) {
    const TPoint3D right = Unit(VecCross(V3(Up), V3(Direction)));
    Up = V4(Unit(TurnClockwise(V3(Up), right, angle)), 0);
    Direction = V4(Unit(TurnClockwise(V3(Direction), right, angle)), 0);
}

void TGLBaseSceneObject::Turn(double angle) {
    Direction = V4(Unit(TurnClockwise(V3(Direction), Unit(V3(Up)), angle)), 0);
}

void TGLBaseSceneObject::Roll(double angle) {
    Up = V4(Unit(TurnClockwise(V3(Up), Unit(V3(Direction)), angle)), 0);
}

void TGLBaseSceneObject::ResetRotations() {
    Direction = {0, 0, 1, 0};
    Up = {0, 1, 0, 0};
}

void TGLBaseSceneObject::DoRender(TRenderContextInfo&, bool, bool) {}

// Copies placement and visibility only; parent and children are left as they are.
void TGLBaseSceneObject::Assign(const TGLBaseSceneObject& s) {
    Position = s.Position;
    Direction = s.Direction;
    Up = s.Up;
    Scale = s.Scale;
    Visible = s.Visible;
}

// Index 0 maps to GL_LIGHT0. A light that is off or hidden is only disabled, and its other GL
// parameters keep their earlier values.
void TGLLightSource::Setup(TRenderContextInfo& rci, int32_t index) const {
    const GLenum id = GL_LIGHT0 + static_cast<GLenum>(index);
    if (!Shining || !Visible) {
        rci.GL->Disable(id);
        return;
    }
    rci.GL->Enable(id);
    // Parallel and directional lights sit at infinity (w 0), opposite SpotDirection, so their
    // light travels along SpotDirection.
    const bool parallel = LightStyle == TLightStyle::Parallel || LightStyle == TLightStyle::Directional;
    float pos[4] = {Position.X, Position.Y, Position.Z, 1};
    if (parallel) {
        pos[0] = -SpotDirection.X;
        pos[1] = -SpotDirection.Y;
        pos[2] = -SpotDirection.Z;
        pos[3] = 0;
    }
    rci.GL->Lightfv(id, GL_POSITION, pos);
    rci.GL->Lightfv(id, GL_AMBIENT, Ambient.data());
    rci.GL->Lightfv(id, GL_DIFFUSE, Diffuse.data());
    rci.GL->Lightfv(id, GL_SPECULAR, Specular.data());
    if (LightStyle == TLightStyle::Spot) {
        const float dir[4] = {SpotDirection.X, SpotDirection.Y, SpotDirection.Z, 0};
        rci.GL->Lightfv(id, GL_SPOT_DIRECTION, dir);
        rci.GL->Lightf(id, GL_SPOT_CUTOFF, SpotCutOff);
        rci.GL->Lightf(id, GL_SPOT_EXPONENT, SpotExponent);
    } else {
        // A cutoff of 180 makes the light shine in every direction, even if the same GL light was
        // a spot before.
        rci.GL->Lightf(id, GL_SPOT_CUTOFF, 180);
    }
    rci.GL->Lightf(id, GL_CONSTANT_ATTENUATION, ConstAttenuation);
    rci.GL->Lightf(id, GL_LINEAR_ATTENUATION, LinearAttenuation);
    rci.GL->Lightf(id, GL_QUADRATIC_ATTENUATION, QuadraticAttenuation);
}

void TGLLightSource::Assign(const TGLBaseSceneObject& source) {
    TGLBaseSceneObject::Assign(source);
    // Only another light source supplies the light fields. Any other source copies placement only.
    if (auto* s = dynamic_cast<const TGLLightSource*>(&source)) {
        Shining = s->Shining;
        Ambient = s->Ambient;
        Diffuse = s->Diffuse;
        Specular = s->Specular;
        ConstAttenuation = s->ConstAttenuation;
        LinearAttenuation = s->LinearAttenuation;
        QuadraticAttenuation = s->QuadraticAttenuation;
        SpotCutOff = s->SpotCutOff;
        SpotExponent = s->SpotExponent;
        SpotDirection = s->SpotDirection;
        LightStyle = s->LightStyle;
    }
}

// u is recomputed from the side and forward vectors, so the three axes stay perpendicular even
// when Up is not. The last row moves the eye to the origin.
TMatrix4x4 TGLCamera::ViewMatrix() const {
    const TPoint3D eye = V3(Position);
    const TPoint3D f = Unit(V3(Direction));
    const TPoint3D s = Unit(VecCross(f, V3(Up)));
    const TPoint3D u = VecCross(s, f);
    TMatrix4x4 m{};
    const TPoint3D cols[3] = {s, u, VecNegate(f)};
    for (int c = 0; c < 3; ++c) {
        m.m[0][c] = cols[c].x;
        m.m[1][c] = cols[c].y;
        m.m[2][c] = cols[c].z;
        m.m[3][c] = -DotProduct(cols[c], eye);
    }
    m.m[3][3] = 1;
    return m;
}

double TGLCamera::NearPlane() const {
    // A thousandth of DepthOfView, at least 0.01, times a positive bias. DepthOfView 100 gives
    // 0.1, or 0.2 with bias 2. A bias of zero or less counts as 1.
    return std::max(0.01, static_cast<double>(DepthOfView) * 1e-3) *
           (NearPlaneBias > 0 ? NearPlaneBias : 1.0);
}

TMatrix4x4 TGLCamera::ProjectionMatrix(int32_t w, int32_t h) const {
    TMatrix4x4 m{};
    // An empty viewport gives the identity matrix.
    if (w <= 0 || h <= 0) return IdentityMatrix4x4;
    const double n = NearPlane();
    // The far plane is kept at least twice the near plane, so f - n is never zero.
    const double f = std::max(static_cast<double>(DepthOfView), n * 2);
    const double longer = std::max(w, h);
    // The longer side spans the full range: 800 by 400 gives sx 1 and sy 0.5.
    const double sx = w / longer, sy = h / longer; // shares of the longer side
    if (CameraStyle == TGLCameraStyle::Orthogonal) {
        // Half the longer side in the orthogonal view is 50 / SceneScale scene units.
        const double half = 50.0 / SceneScale;
        const double r = half * sx, t = half * sy;
        m.m[0][0] = 1 / r;
        m.m[1][1] = 1 / t;
        m.m[2][2] = -2 / (f - n);
        m.m[3][2] = -(f + n) / (f - n);
        m.m[3][3] = 1;
    } else {
        // The tangent of half the view angle across the longer side. FocalLength 50 at scale 1
        // gives 1, a 90 degree field.
        const double tanHalf = 50.0 / (static_cast<double>(FocalLength) * SceneScale);
        const double r = n * tanHalf * sx, t = n * tanHalf * sy;
        m.m[0][0] = n / r;
        m.m[1][1] = n / t;
        m.m[2][2] = -(f + n) / (f - n);
        m.m[2][3] = -1;
        m.m[3][2] = -2 * f * n / (f - n);
    }
    return m;
}

void TGLCamera::Assign(const TGLBaseSceneObject& source) {
    TGLBaseSceneObject::Assign(source);
    if (auto* s = dynamic_cast<const TGLCamera*>(&source)) {
        FocalLength = s->FocalLength;
        DepthOfView = s->DepthOfView;
        NearPlaneBias = s->NearPlaneBias;
        SceneScale = s->SceneScale;
        CameraStyle = s->CameraStyle;
        TargetObject = s->TargetObject;
        OnCustomPerspective = s->OnCustomPerspective;
    }
}

void TGLScene::Remove(TGLBaseSceneObject* o) {
    // Removes every occurrence of o; the object itself is neither deleted nor detached from its
    // parent.
    Objects.erase(std::remove(Objects.begin(), Objects.end(), o), Objects.end());
}
