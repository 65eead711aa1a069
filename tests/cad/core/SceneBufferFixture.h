#pragma once
// The GL recorder with a scene buffer and camera of its own (no window): an orthogonal camera at
// z = 100 looking down, a viewport of 200 x 100.
#include "platform/scene/GLSceneViewer.h"
#include "tests/cad/entities/ShapesTestSupport.h"

class SceneBufferFixture : public ShapesFixture {
protected:
    void SetUp() override {
        Camera.CameraStyle = TGLCameraStyle::Orthogonal;
        Camera.Position = {0, 0, 100, 1};
        Buffer.Camera = &Camera;
        Buffer.SetViewport(200, 100);
        Rci.Buffer = &Buffer;
        Rci.ViewportWidth = 200;
        Rci.ViewportHeight = 100;
    }
    TGLCamera Camera;
    TGLSceneBuffer Buffer;
};
