// The scene-object base, material colours and face properties, root object and node list.
#include "cad/core/GLNuvObjects.h"

#include "platform/win/ScopeExit.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

// Every Assign override below falls back to this for a source of an unrelated class. The message
// names both dynamic types, or "nil" when Source is null.
void TPersistent::Assign(const TPersistent* Source) {
    throw EConvertError(std::string("Cannot assign ") + (Source ? typeid(*Source).name() : "nil") + " to " +
                        typeid(*this).name());
}

TGLNuvSceneObject::TGLNuvSceneObject() = default;
TGLNuvSceneObject::~TGLNuvSceneObject() = default;

// A list is compiled only when no handle exists yet or bit 3 of ChangeFlags marks it out of date.
// Otherwise the cached name is returned and no GL call is made.
uint32_t TGLNuvSceneObject::GetHandle(TRenderContextInfo& rci) {
    if (ListHandle.Handle() != 0 && !ListOutOfDate()) return ListHandle.Handle();
    const uint32_t name = ListHandle.AllocateHandle(*rci.GL);
    rci.GL->NewList(name, GL_COMPILE);
    {
        ++rci.ListsCompiling;
        // The guard runs when the block is left, even if BuildList throws. So the compile counter
        // is always decremented and NewList is always paired with EndList.
        const TScopeExit endList([&] {
            --rci.ListsCompiling;
            rci.GL->EndList();
        });
        BuildList(rci, 0);
    }
    // Only bit 3 is cleared, so the next call reuses the list; the other change bits stay as they
    // were, e.g. the initial 15 becomes 7.
    ChangeFlags &= static_cast<uint8_t>(~8);
    return name;
}

// The base issues no commands, so a plain scene object draws nothing and its compiled list is
// empty.
void TGLNuvSceneObject::BuildList(TRenderContextInfo&, uint8_t) {}

// With osDirect, which is set by default, the commands are issued every frame through BuildList
// with the caller's Mode. Otherwise the list compiled with mode 0 is called, so Mode has no effect
// on list-drawn items.
void TGLNuvSceneObject::DoRender(TRenderContextInfo& rci, bool RenderSelf, bool, uint8_t Mode) {
    if (!RenderSelf) return;
    if (ObjectStyle & osDirect)
        BuildList(rci, Mode);
    else
        rci.GL->CallList(GetHandle(rci));
}

void TGLNuvSceneObject::NotifyChange(TPersistent*) {}

void TGLNuvSceneObject::DestroyList() {
    ListHandle.DestroyHandle();
}

void TGLNuvSceneObject::StructureChanged() {
    // Further changes before the list is rebuilt send no more notifications, because the flag
    // stays set until GetHandle clears it.
    if (ChangeFlags & 8) return;
    ChangeFlags |= 8;
    NotifyChange(this);
}

void TGLNuvSceneObject::Assign(const TPersistent* Source) {
    // A scene-object source only discards this object's list and marks every change bit. No field
    // is copied from it.
    if (dynamic_cast<const TGLNuvSceneObject*>(Source)) {
        DestroyList();
        ChangeFlags = 8;
        return;
    }
    TPersistent::Assign(Source);
}

void RenderSceneObject(TGLNuvSceneObject* Item, TRenderContextInfo& rci, uint8_t Mode) {
    // When the context says to leave this item out, nothing is pushed or drawn.
    if (rci.LeaveOut()) return;
    const TGLPush matrix(*rci.GL);
    // Depth testing is switched off only around this item's render and switched back on right
    // after it.
    if (Item->ObjectStyle & osNoDepthTest) {
        rci.Cache.Disable(GL_DEPTH_TEST);
        Item->DoRender(rci, true, true, Mode);
        rci.Cache.Enable(GL_DEPTH_TEST);
    } else {
        Item->DoRender(rci, true, true, Mode);
    }
    if (Item->ObjectStyle & osResetStates) {
        rci.Cache.ResetPolygonModes();
        rci.Cache.ResetMaterialColors();
        rci.Cache.ResetTextures();
    }
}

void TGLUpdateAbleObject::NotifyChange(TPersistent*) {
    // The owner hears first, so a change climbs the ownership chain before this object's own
    // handler runs. An owner that is not updatable is skipped.
    if (auto* u = dynamic_cast<TGLUpdateAbleObject*>(Owner)) u->NotifyChange(this);
    if (OnNotifyChange) OnNotifyChange(this);
}

void TGLNuvColor::SetFromWinColor(TColor c) {
    // Each 8-bit channel is mapped to 0..1, e.g. RGBColor(255,128,0) gives about (1.0, 0.502, 0.0)
    // and alpha is always reset to 1. No change notification is sent.
    Color = {ColorRed(c) / 255.0f, ColorGreen(c) / 255.0f, ColorBlue(c) / 255.0f, 1.0f};
}

void TGLNuvColor::SetComponent(int32_t Index, float Value) {
    // Indices outside 0..3 and unchanged values are ignored, so no notification fires for them.
    if (Index < 0 || Index > 3 || Color[Index] == Value) return;
    Color[Index] = Value;
    NotifyChange(this);
}

void TGLNuvColor::Assign(const TPersistent* Source) {
    if (auto* c = dynamic_cast<const TGLNuvColor*>(Source)) {
        Color = c->Color;
        NotifyChange(this);
        return;
    }
    TPersistent::Assign(Source);
}

void TGLNuvColor::NotifyChange(TPersistent* Sender) {
    // A colour owned by a scene object first marks that object's list out of date, then runs the
    // usual owner chain.
    if (auto* so = dynamic_cast<TGLNuvSceneObject*>(Owner)) so->StructureChanged();
    TGLUpdateAbleObject::NotifyChange(Sender);
}

TGLNuvFaceProperties::TGLNuvFaceProperties(TPersistent* Owner)
    : TGLUpdateAbleObject(Owner), Ambient(std::make_unique<TGLNuvColor>(this)),
      Diffuse(std::make_unique<TGLNuvColor>(this)), Specular(std::make_unique<TGLNuvColor>(this)),
      Emission(std::make_unique<TGLNuvColor>(this)) {
    // Specular and Emission keep the colour default of opaque black. SetColorVector sends no
    // notification.
    Ambient->SetColorVector({0.2f, 0.2f, 0.2f, 1});
    Diffuse->SetColorVector({0.8f, 0.8f, 0.8f, 1});
}

void TGLNuvFaceProperties::Assign(const TPersistent* Source) {
    auto* s = dynamic_cast<const TGLNuvFaceProperties*>(Source);
    // A null source, or one of another class, leaves the properties unchanged and raises no
    // conversion error.
    if (!s) return;
    // SetColorVector notifies nothing, so the single NotifyChange at the end covers all six copied
    // values.
    Ambient->SetColorVector(s->Ambient->Color);
    Diffuse->SetColorVector(s->Diffuse->Color);
    Specular->SetColorVector(s->Specular->Color);
    Shininess = s->Shininess;
    PolygonMode = s->PolygonMode;
    Emission->SetColorVector(s->Emission->Color);
    NotifyChange(this);
}

void TGLNuvFaceProperties::SetPolygonMode(TPolygonMode m) {
    PolygonMode = m;
    NotifyChange(this);
}

void TGLNuvFaceProperties::SetShininess(uint8_t s) {
    Shininess = s;
    NotifyChange(this);
}

TGLMaterialColors TGLNuvFaceProperties::Colors() const {
    TGLMaterialColors c;
    c.Emission = Emission->Color;
    c.Ambient = Ambient->Color;
    c.Diffuse = Diffuse->Color;
    c.Specular = Specular->Color;
    c.Shininess = Shininess;
    return c;
}

void TGLNuvFaceProperties::Apply(TRenderContextInfo& rci, GLenum Face) const {
    rci.Cache.SetMaterialColors(Face, Colors());
    static const GLenum modes[] = {GL_FILL, GL_LINE, GL_POINT};
    // The table is indexed by the TPolygonMode order (pmFill, pmLines, pmPoints). A new mode must
    // be added to both in the same order.
    rci.Cache.SetPolygonMode(Face, modes[static_cast<int>(PolygonMode)]);
}

void TGLNuvBaseRootClass::DoRender(TRenderContextInfo& rci, bool renderSelf, bool renderChildren) {
    // The root's own list is empty: nothing is drawn for renderSelf.
    const TGLPush matrix(*rci.GL);
    // OnRender runs inside the pushed matrix, so any transform it applies is popped on return.
    // Without a handler only the push and pop happen.
    if (OnRender) OnRender(rci, renderSelf, renderChildren);
}

void TGLPolyLineNodes::RenderTessellated(TRenderContextInfo& rci, const TPoint3D& Normal, bool Invert,
                                         double TexScale) const {
    // The tessellator does not survive a non-finite vertex: such an outline has no face.
    for (const auto& n : Items)
        if (!std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z)) return;
    TGLTessPolygon p;
    p.NX = Normal.x;
    p.NY = Normal.y;
    p.NZ = Normal.z;
    // Texture coordinates are requested only for a positive scale, so the default of 0 issues
    // none.
    p.TexCoords = TexScale > 0;
    p.Winding = 0x186A1; // GLU_TESS_WINDING_NONZERO
    p.Invert = Invert;
    std::vector<TGLTessVertex> c;
    // The texture coordinate is the node's x and y times the scale, e.g. node (2,3,z) with
    // TexScale 0.5 gets (1, 1.5). z plays no part.
    for (const auto& n : Items) c.push_back({n.x, n.y, n.z, n.x * TexScale, n.y * TexScale});
    // Reversing the node order flips the contour's winding. The normal below is negated to match.
    if (Invert) std::reverse(c.begin(), c.end());
    p.Contours.push_back(std::move(c));
    // The normal is set before tessellation so the whole face uses it. It is negated when
    // inverted, so lighting matches the reversed face.
    rci.GL->Normal3d(Invert ? -Normal.x : Normal.x, Invert ? -Normal.y : Normal.y,
                     Invert ? -Normal.z : Normal.z);
    rci.GL->TessPolygon(p);
}
