#pragma once
// The scene graph: scene objects with position, direction, up and scale and incremental
// rotations about their own axes, light sources, the camera and the scene.
//
// Matrices follow the geometry library: row vectors, p' = p * M, translation in row 3. An
// object's local matrix has the rows right = up x direction, up, direction (each scaled) and
// the position.

#include "geometry/CADGeometry.h"
#include "platform/scene/GLRenderContext.h"

#include <functional>
#include <vector>

struct TVector4f {
    float X = 0, Y = 0, Z = 0, W = 0;
    bool operator==(const TVector4f&) const = default;
};

class TGLBaseSceneObject {
public:
    TGLBaseSceneObject() = default;
    virtual ~TGLBaseSceneObject();
    TGLBaseSceneObject(const TGLBaseSceneObject&) = delete;
    TGLBaseSceneObject& operator=(const TGLBaseSceneObject&) = delete;

    TVector4f Position{0, 0, 0, 1};
    TVector4f Direction{0, 0, 1, 0};
    TVector4f Up{0, 1, 0, 0};
    TVector4f Scale{1, 1, 1, 0};
    bool Visible = true;

    // Children are not owned: a child that is destroyed leaves its parent, a parent that is
    // destroyed lets its children go.
    TGLBaseSceneObject* Parent() const { return FParent; }
    const std::vector<TGLBaseSceneObject*>& Children() const { return FChildren; }
    void AddChild(TGLBaseSceneObject* child);
    void RemoveChild(TGLBaseSceneObject* child);

    TMatrix4x4 LocalMatrix() const;
    // Position, direction, up and scale taken from a matrix of that form.
    void SetMatrix(const TMatrix4x4& m);
    // Incremental rotations in degrees about the object's own right, up and direction axes;
    // positive turns clockwise seen from the axis tip.
    void Pitch(double angle);
    void Turn(double angle);
    void Roll(double angle);
    // Direction and up back to their defaults; position and scale stay.
    void ResetRotations();

    // Draws the object (its local matrix is already applied).
    virtual void DoRender(TRenderContextInfo& rci, bool renderSelf, bool renderChildren);
    virtual void Assign(const TGLBaseSceneObject& source);

private:
    TGLBaseSceneObject* FParent = nullptr;
    std::vector<TGLBaseSceneObject*> FChildren;
};

enum class TLightStyle : uint8_t { Spot = 0, Omni = 1, Parallel = 2, Directional = 3 };

class TGLLightSource : public TGLBaseSceneObject {
public:
    bool Shining = true;
    std::array<float, 4> Ambient{0, 0, 0, 1};
    std::array<float, 4> Diffuse{1, 1, 1, 1};
    std::array<float, 4> Specular{1, 1, 1, 1};
    float ConstAttenuation = 1, LinearAttenuation = 0, QuadraticAttenuation = 0;
    float SpotCutOff = 180, SpotExponent = 0;
    TVector4f SpotDirection{0, 0, -1, 0};
    TLightStyle LightStyle = TLightStyle::Spot;

    // Issues the light's settings for GL light number index (0..7) under the current
    // model-view matrix; a light that does not shine or is hidden is switched off.
    void Setup(TRenderContextInfo& rci, int32_t index) const;
    void Assign(const TGLBaseSceneObject& source) override;
};

enum class TGLCameraStyle : uint8_t { Perspective, Orthogonal };

class TGLCamera : public TGLBaseSceneObject {
public:
    TGLCamera() { Direction = {0, 0, -1, 0}; }
    float FocalLength = 50;
    float DepthOfView = 100;
    float NearPlaneBias = 1;
    float SceneScale = 1;
    TGLCameraStyle CameraStyle = TGLCameraStyle::Perspective;
    TGLBaseSceneObject* TargetObject = nullptr;
    std::function<void(TGLCamera*)> OnCustomPerspective;

    // World (scene) to eye coordinates: the camera at Position looking along Direction.
    TMatrix4x4 ViewMatrix() const;
    // Eye to clip coordinates for a viewport of w x h pixels. Orthogonal: the longer side spans
    // 100 / SceneScale units; perspective: tan(half angle of the longer side) =
    // 50 / (FocalLength * SceneScale).
    TMatrix4x4 ProjectionMatrix(int32_t w, int32_t h) const;
    double NearPlane() const;
    void Assign(const TGLBaseSceneObject& source) override;
};

// The scene: its top-level objects in render order (not owned).
class TGLScene {
public:
    std::vector<TGLBaseSceneObject*> Objects;
    void Add(TGLBaseSceneObject* o) { Objects.push_back(o); }
    void Remove(TGLBaseSceneObject* o);
};
