// The render context's state cache.
#include "platform/scene/GLRenderContext.h"

// After a reset every cap reads -1, the next material set for each face issues all five values,
// and the polygon modes and bound texture are unknown.
void TGLStateCache::Reset() {
    FStates.clear();
    FMaterialKnown[0] = FMaterialKnown[1] = false;
    FPolygonMode[0] = FPolygonMode[1] = -1;
    FTexture = -1;
}

void TGLStateCache::Enable(GLenum cap) {
    auto it = FStates.find(cap);
    // The driver call is skipped only when the cap is known to be on already. An unknown cap is
    // always issued.
    if (it != FStates.end() && it->second == 1) return;
    FStates[cap] = 1;
    // Without GL the cache still updates, so State reports what would have been set.
    if (GL) GL->Enable(cap);
}

void TGLStateCache::Disable(GLenum cap) {
    auto it = FStates.find(cap);
    if (it != FStates.end() && it->second == 0) return;
    FStates[cap] = 0;
    if (GL) GL->Disable(cap);
}

int32_t TGLStateCache::State(GLenum cap) const {
    auto it = FStates.find(cap);
    return it == FStates.end() ? -1 : it->second;
}

void TGLStateCache::SetMaterialColors(GLenum face, const TGLMaterialColors& c) {
    // Any face other than GL_BACK, GL_FRONT_AND_BACK included, is cached as the front.
    const int i = face == GL_BACK ? 1 : 0;
    TGLMaterialColors& known = FMaterial[i];
    // The first set of a face after it became unknown issues all five values. Later sets issue
    // only the values that differ.
    const bool all = !FMaterialKnown[i];
    if (GL) {
        if (all || known.Emission != c.Emission) GL->Materialfv(face, GL_EMISSION, c.Emission.data());
        if (all || known.Ambient != c.Ambient) GL->Materialfv(face, GL_AMBIENT, c.Ambient.data());
        if (all || known.Diffuse != c.Diffuse) GL->Materialfv(face, GL_DIFFUSE, c.Diffuse.data());
        if (all || known.Specular != c.Specular) GL->Materialfv(face, GL_SPECULAR, c.Specular.data());
        if (all || known.Shininess != c.Shininess) GL->Materialf(face, GL_SHININESS, c.Shininess);
    }
    known = c;
    FMaterialKnown[i] = true;
}

void TGLStateCache::SetPolygonMode(GLenum face, GLenum mode) {
    const int i = face == GL_BACK ? 1 : 0;
    if (FPolygonMode[i] == static_cast<int32_t>(mode)) return;
    FPolygonMode[i] = static_cast<int32_t>(mode);
    if (GL) GL->PolygonMode(face, mode);
}

void TGLStateCache::ResetPolygonModes() {
    FPolygonMode[0] = FPolygonMode[1] = -1;
}

void TGLStateCache::ResetMaterialColors() {
    const TGLMaterialColors defaults;
    // Marking both faces unknown first makes the two calls below issue every default.
    FMaterialKnown[0] = FMaterialKnown[1] = false;
    SetMaterialColors(GL_FRONT, defaults);
    SetMaterialColors(GL_BACK, defaults);
}

void TGLStateCache::ResetTextures() {
    FTexture = -1;
}

void TGLStateCache::BindTexture(GLenum target, uint32_t name) {
    // FTexture is 64-bit, so its unknown value -1 equals no 32-bit name. Binding name 0 after
    // ResetTextures is therefore still issued.
    if (FTexture == static_cast<int64_t>(name)) return;
    FTexture = name;
    if (GL) GL->BindTexture(target, name);
}
