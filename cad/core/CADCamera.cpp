// The CAD camera and its view memory.
#include "cad/core/CADCamera.h"

#include "dataobjects/UniObject.h"

TViewMemoryItem::TViewMemoryItem()
    : ArcballState(std::make_unique<TUniversalObject>(0, 0, 0, 0, 0, std::string(), nullptr)) {}
TViewMemoryItem::~TViewMemoryItem() = default;

// Appends a snapshot of the camera, the arcball (through SaveState) and the root object's
// orientation. Once Items exceeds MaxItems, the oldest entry is dropped, so the 101st push
// discards the first one and Items holds 100 again.
void TViewMemory::Push(const TGLCamera& Camera, const TGLBaseSceneObject& Root, const TArcball& Arcball) {
    auto item = std::make_unique<TViewMemoryItem>();
    Arcball.SaveState(item->ArcballState.get());
    item->Position = Camera.Position;
    item->Up = Camera.Up;
    item->Direction = Camera.Direction;
    item->FocalLength = Camera.FocalLength;
    item->DepthOfView = Camera.DepthOfView;
    item->SceneScale = Camera.SceneScale;
    item->CameraStyle = static_cast<int32_t>(Camera.CameraStyle);
    item->RootUp = Root.Up;
    item->RootDirection = Root.Direction;
    Items.push_back(std::move(item));
    if (Count() > MaxItems) Items.erase(Items.begin());
}

// Hands the newest snapshot to the caller and removes it from Items; an empty memory gives null.
std::unique_ptr<TViewMemoryItem> TViewMemory::PopLast() {
    if (Items.empty()) return nullptr;
    std::unique_ptr<TViewMemoryItem> item = std::move(Items.back());
    Items.pop_back();
    return item;
}

void TViewMemory::Clear() {
    while (!Items.empty()) Items.pop_back();
}

TCADCamera::TCADCamera()
    : Arcball(std::make_unique<TArcball>()), ViewMemory(std::make_unique<TViewMemory>()),
      RootObject(std::make_unique<TGLNuvBaseRootClass>()) {
    Arcball->Reset();
}

// The copied lights, which Assign added as children of the root object, are freed before the root
// object; the view memory and the arcball go after it.
TCADCamera::~TCADCamera() {
    FCopiedLights.clear();
    RootObject.reset();
    ViewMemory.reset();
    Arcball.reset();
}

void TCADCamera::SetDefaultView() {
    DepthOfView = 2000;
    FocalLength = 1;
    CameraStyle = TGLCameraStyle::Orthogonal;
    Position = {0, 0, 1000, 1};
    Direction = {0, 0, -1, 0};
    Up = {0, 1, 0, 0};
}

// Sets the view depth to the Z range plus 100 plus DepthOffset, and puts the eye DepthOffset above
// the highest Z. Example: Z from -50 to 150 with DepthOffset 1000 gives DepthOfView 1300 and
// Position.Z 1150.
void TCADCamera::FitDepthToExtents(const TCAD_ViewDimensions& E) {
    DepthOfView = static_cast<float>((E.Z.Max - E.Z.Min + 100) + DepthOffset);
    Position.Z = static_cast<float>(E.Z.Max + DepthOffset);
}

// Moves the eye over the midpoint of the X and Y ranges, with the same depth and height as
// FitDepthToExtents: X from -100 to 300 gives cx 100. The W component of Position is kept.
void TCADCamera::CentreOnExtents(const TCAD_ViewDimensions& E) {
    DepthOfView = static_cast<float>((E.Z.Max - E.Z.Min + 100) + DepthOffset);
    const float cx = static_cast<float>(E.X.Min + (E.X.Max - E.X.Min) / 2);
    const float cy = static_cast<float>(E.Y.Min + (E.Y.Max - E.Y.Min) / 2);
    Position = {cx, cy, static_cast<float>(E.Z.Max - E.Z.Min + 100), Position.W};
    Position.Z = static_cast<float>(E.Z.Max + DepthOffset);
}

void TCADCamera::PushState() {
    ViewMemory->Push(*this, *RootObject, *Arcball);
}

// Restores and removes the newest snapshot. With fewer than two entries nothing changes and false
// comes back, so the oldest entry always stays in memory.
bool TCADCamera::PopState() {
    if (ViewMemory->Count() < 2) return false;
    std::unique_ptr<TViewMemoryItem> item = ViewMemory->PopLast();
    if (!item) return true;
    Arcball->LoadState(item->ArcballState.get());
    Position = item->Position;
    Up = item->Up;
    Direction = item->Direction;
    FocalLength = item->FocalLength;
    DepthOfView = item->DepthOfView;
    SceneScale = item->SceneScale;
    CameraStyle = static_cast<TGLCameraStyle>(item->CameraStyle);
    RootObject->Up = item->RootUp;
    RootObject->Direction = item->RootDirection;
    return true;
}

// The base camera fields are copied for any source; DepthOffset, arcball, root and lights only
// when the source is itself a CAD camera.
void TCADCamera::Assign(const TGLBaseSceneObject& Source) {
    TGLCamera::Assign(Source);
    auto* s = dynamic_cast<const TCADCamera*>(&Source);
    if (!s) return;
    DepthOffset = s->DepthOffset;
    // The arcball is copied by saving the source's state into a temporary object and loading it
    // here.
    TUniversalObject state(0, 0, 0, 0, 0, std::string(), nullptr);
    s->Arcball->SaveState(&state);
    Arcball->LoadState(&state);
    RootObject->SetMatrix(s->RootObject->LocalMatrix());
    RootObject->Assign(*s->RootObject);
    RootObject->OnRender = s->RootObject->OnRender;
    // The copies in the source's order: each takes its source's light number, so that the copy
    // draws with the lighting states the source's view has drawn with (with the numbers turned
    // round, the driver would build its programs for them again).
    for (TGLBaseSceneObject* child : s->RootObject->Children()) {
        auto* l = dynamic_cast<TGLLightSource*>(child);
        if (!l) continue;
        auto copy = std::make_unique<TGLLightSource>();
        copy->Assign(*l);
        RootObject->AddChild(copy.get());
        FCopiedLights.push_back(std::move(copy));
    }
}
