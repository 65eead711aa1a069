#pragma once
// The base of every drawable item of the CAD framework: a display list drawn on demand or the
// item's commands issued directly each frame, with the change protocol that marks the list out
// of date. Also the material colours and face properties of the colour palette, the root
// object through which the scene graph hands a frame to the CAD document, and the node list of
// the polyline-like entities.

#include "geometry/CADGeometry.h"
#include "platform/scene/GLListHandle.h"
#include "platform/scene/GLRenderContext.h"
#include "platform/scene/GLScene.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// A Windows colour: 0x00BBGGRR.
using TColor = uint32_t;
constexpr TColor RGBColor(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<TColor>(r) | (static_cast<TColor>(g) << 8) | (static_cast<TColor>(b) << 16);
}
constexpr uint8_t ColorRed(TColor c) {
    return c & 0xFF;
}
constexpr uint8_t ColorGreen(TColor c) {
    return (c >> 8) & 0xFF;
}
constexpr uint8_t ColorBlue(TColor c) {
    return (c >> 16) & 0xFF;
}

// The conversion error of Assign from an object of an unrelated class.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The common polymorphic base of the framework's objects (assign support, senders of change
// notifications).
class TPersistent {
public:
    virtual ~TPersistent() = default;
    // The base reports the conversion error.
    virtual void Assign(const TPersistent* Source);
};

// ObjectStyle bits.
enum : uint8_t { osDirect = 1, osResetStates = 2, osNoDepthTest = 4 };

class TGLNuvSceneObject : public TPersistent {
public:
    TGLNuvSceneObject();
    ~TGLNuvSceneObject() override;

    uint8_t ObjectStyle = osDirect;
    TGLListHandle ListHandle;
    uint8_t ChangeFlags = 15; // bit 3: the list is out of date
    int32_t UpdateCount = 0;

    virtual uint32_t GetHandle(TRenderContextInfo& rci);
    virtual void BeginUpdate() { ++UpdateCount; }
    virtual void EndUpdate() { --UpdateCount; }
    virtual void BuildList(TRenderContextInfo& rci, uint8_t Mode);
    virtual void DoRender(TRenderContextInfo& rci, bool RenderSelf, bool RenderChildren, uint8_t Mode);
    virtual void NotifyChange(TPersistent* Sender);
    virtual void DestroyList();
    virtual void StructureChanged();
    void Assign(const TPersistent* Source) override;
    bool ListOutOfDate() const { return (ChangeFlags & 8) != 0; }
};

// Draws one item: its matrix pushed, depth test off for ObjectStyle bit 2, cached states
// forgotten after it for bit 1.
void RenderSceneObject(TGLNuvSceneObject* Item, TRenderContextInfo& rci, uint8_t Mode);

// An object with an owner and a change notification.
class TGLUpdateAbleObject : public TPersistent {
public:
    explicit TGLUpdateAbleObject(TPersistent* Owner) : Owner(Owner) {}
    TPersistent* Owner;
    std::function<void(TPersistent*)> OnNotifyChange;
    // Passes the change on to an updatable owner, then fires OnNotifyChange.
    virtual void NotifyChange(TPersistent* Sender);
};

class TGLNuvColor : public TGLUpdateAbleObject {
public:
    explicit TGLNuvColor(TPersistent* Owner) : TGLUpdateAbleObject(Owner) {}
    std::array<float, 4> Color{0, 0, 0, 1};
    float Red() const { return Color[0]; }
    float Green() const { return Color[1]; }
    float Blue() const { return Color[2]; }
    float Alpha() const { return Color[3]; }

    void SetColorVector(const std::array<float, 4>& RGBA) { Color = RGBA; }
    void SetFromWinColor(TColor c);
    void SetComponent(int32_t Index, float Value);
    void Assign(const TPersistent* Source) override;
    void NotifyChange(TPersistent* Sender) override;
};

enum class TPolygonMode : uint8_t { pmFill, pmLines, pmPoints };

class TGLNuvFaceProperties : public TGLUpdateAbleObject {
public:
    explicit TGLNuvFaceProperties(TPersistent* Owner);
    std::unique_ptr<TGLNuvColor> Ambient, Diffuse, Specular, Emission;
    TPolygonMode PolygonMode = TPolygonMode::pmFill;
    uint8_t Shininess = 0;

    void Assign(const TPersistent* Source) override;
    void SetEmissionFromWinColor(TColor c) { Emission->SetFromWinColor(c); }
    void SetPolygonMode(TPolygonMode m);
    void SetShininess(uint8_t s);
    TGLMaterialColors Colors() const;
    // Material colours through the state cache, then the polygon mode; Face is GL_FRONT or
    // GL_BACK.
    void Apply(TRenderContextInfo& rci, GLenum Face) const;
};

// The root object of the drawing: its render hands the frame to OnRender between a push and a
// pop of the model-view matrix.
class TGLNuvBaseRootClass : public TGLBaseSceneObject {
public:
    std::function<void(TRenderContextInfo&, bool, bool)> OnRender;
    void DoRender(TRenderContextInfo& rci, bool renderSelf, bool renderChildren) override;
};

// The node list of the polyline-like entities; a change marks its owner's list out of date.
class TGLPolyLineNodes {
public:
    explicit TGLPolyLineNodes(TGLNuvSceneObject* Owner) : Owner(Owner) {}
    TGLNuvSceneObject* Owner;
    std::vector<TPoint3D> Items;

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    void Add(const TPoint3D& p) {
        Items.push_back(p);
        NotifyChange();
    }
    void Clear() {
        Items.clear();
        NotifyChange();
    }
    void NotifyChange() {
        if (Owner) Owner->StructureChanged();
    }
    // The nodes as one tessellated polygon (one contour, the given normal; Invert reverses the
    // node order and the triangles' winding). With TexScale > 0 texture coordinates x and y times TexScale
    // are issued.
    void RenderTessellated(TRenderContextInfo& rci, const TPoint3D& Normal, bool Invert,
                           double TexScale = 0) const;
};
