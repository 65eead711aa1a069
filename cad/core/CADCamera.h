#pragma once
// The camera of every CAD view: owns the arcball, the root object of the drawing and the view
// memory, a history of at most 100 camera states.

#include "cad/core/Arcball.h"
#include "cad/core/GLNuvObjects.h"
#include "geometry/CADGeometry.h"

#include <memory>
#include <vector>

class TUniversalObject;

class TViewMemoryItem {
public:
    TViewMemoryItem();
    ~TViewMemoryItem();
    TVector4f Position, Up, Direction;
    float FocalLength = 0, DepthOfView = 0, SceneScale = 0;
    int32_t CameraStyle = 0;
    TVector4f RootUp, RootDirection;
    std::unique_ptr<TUniversalObject> ArcballState;
};

class TViewMemory {
public:
    ~TViewMemory() { Clear(); }
    std::vector<std::unique_ptr<TViewMemoryItem>> Items;
    static constexpr int32_t MaxItems = 100;

    void Push(const TGLCamera& Camera, const TGLBaseSceneObject& Root, const TArcball& Arcball);
    std::unique_ptr<TViewMemoryItem> PopLast();
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    void Clear();
};

class TCADCamera : public TGLCamera {
public:
    TCADCamera();
    ~TCADCamera() override;
    std::unique_ptr<TArcball> Arcball;
    std::unique_ptr<TViewMemory> ViewMemory;
    float DepthOffset = 1000.0f;
    std::unique_ptr<TGLNuvBaseRootClass> RootObject;

    void SetDefaultView();
    void FitDepthToExtents(const TCAD_ViewDimensions& Extents);
    void CentreOnExtents(const TCAD_ViewDimensions& Extents);
    void PushState();
    bool PopState();
    // Copies camera, arcball, root matrix and render handler, and the root's lights (the
    // copies become owned by this camera).
    void Assign(const TGLBaseSceneObject& Source) override;

private:
    std::vector<std::unique_ptr<TGLLightSource>> FCopiedLights;
};
