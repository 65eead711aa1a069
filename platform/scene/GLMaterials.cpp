// The material library.
#include "platform/scene/GLMaterials.h"

// With IgnoreBlendingRequests set, blending and alpha test stay as the caller left them; colours
// and texture are still applied.
void TGLLibMaterial::Apply(TRenderContextInfo& rci) {
    auto& c = rci.Cache;
    if (!rci.IgnoreBlendingRequests) {
        switch (Blending) {
        case TBlendingMode::Opaque:
            c.Disable(GL_BLEND);
            c.Disable(GL_ALPHA_TEST);
            break;
        case TBlendingMode::Transparency:
            c.Enable(GL_BLEND);
            c.Enable(GL_ALPHA_TEST);
            rci.GL->BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            break;
        case TBlendingMode::Additive:
            c.Enable(GL_BLEND);
            c.Enable(GL_ALPHA_TEST);
            rci.GL->BlendFunc(GL_SRC_ALPHA, GL_ONE);
            break;
        }
    }
    c.SetMaterialColors(GL_FRONT, Front);
    c.SetMaterialColors(GL_BACK, Back);
    if (HasTexture()) {
        const void* group = rci.GL->CurrentGroup();
        // A texture name belongs to the share group it was made in, so the image is made and
        // uploaded again when none exists yet or the current group differs from the recorded one.
        if (FTextureName == 0 || FTextureGroup != group) {
            FTextureName = rci.GL->GenTexture();
            FTextureGroup = group;
            rci.GL->BindTexture(GL_TEXTURE_2D, FTextureName);
            // The image is converted to RGBA8888 to give TexImage2D that byte layout. mirrored()
            // flips the rows, since OpenGL's first row is the bottom one.
            const QImage img = Texture.convertToFormat(QImage::Format_RGBA8888).mirrored();
            rci.GL->TexImage2D(img.width(), img.height(), img.constBits());
            rci.GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            rci.GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            rci.GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
            rci.GL->TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
            // The bind above went round the cache, so the cache's record of bound textures is
            // reset before the cached bind below.
            c.ResetTextures();
        }
        c.Enable(GL_TEXTURE_2D);
        c.BindTexture(GL_TEXTURE_2D, FTextureName);
        rci.GL->TexEnvi(GL_TEXTURE_ENV_MODE, GL_MODULATE);
        rci.GL->MatrixMode(GL_TEXTURE);
        rci.GL->LoadIdentity();
        // The texture matrix scales coordinates: a scale of 2 repeats the image twice across the
        // surface, with GL_REPEAT wrapping.
        rci.GL->Scaled(TextureScaleS, TextureScaleT, 1);
        rci.GL->MatrixMode(GL_MODELVIEW);
    }
}

void TGLLibMaterial::UnApply(TRenderContextInfo& rci) {
    if (HasTexture()) {
        rci.GL->MatrixMode(GL_TEXTURE);
        rci.GL->LoadIdentity();
        rci.GL->MatrixMode(GL_MODELVIEW);
        rci.Cache.Disable(GL_TEXTURE_2D);
    }
    // Blending is switched off only where Apply switched it on: not opaque, and not ignored.
    if (Blending != TBlendingMode::Opaque && !rci.IgnoreBlendingRequests) {
        rci.Cache.Disable(GL_BLEND);
        rci.Cache.Disable(GL_ALPHA_TEST);
    }
}

// The texture name and group are not copied, so the copy makes its own texture on its first Apply.
void TGLLibMaterial::Assign(const TGLLibMaterial& s) {
    Name = s.Name;
    Front = s.Front;
    Back = s.Back;
    Blending = s.Blending;
    Texture = s.Texture;
    TextureScaleS = s.TextureScaleS;
    TextureScaleT = s.TextureScaleT;
    AlphaMode = s.AlphaMode;
}

TGLLibMaterial* TGLMaterialLibrary::Add(const std::string& name) {
    Materials.push_back(std::make_unique<TGLLibMaterial>());
    Materials.back()->Name = name;
    return Materials.back().get();
}

TGLLibMaterial* TGLMaterialLibrary::LibMaterialByName(const std::string& name) const {
    for (const auto& m : Materials)
        if (m->Name == name) return m.get();
    return nullptr;
}

TGLLibMaterial* TGLMaterialLibrary::AddTextureMaterial(const std::string& name, const QImage& picture) {
    TGLLibMaterial* m = Add(name);
    m->Texture = picture;
    // White colours let GL_MODULATE show the texture's colours unchanged.
    m->Front.Ambient = m->Front.Diffuse = {1, 1, 1, 1};
    m->Back = m->Front;
    return m;
}

void TGLMaterialLibrary::Assign(const TGLMaterialLibrary& source) {
    Materials.clear();
    // Duplicate names are kept in order, and LibMaterialByName answers the first of them.
    for (const auto& m : source.Materials) Add(m->Name)->Assign(*m);
}
