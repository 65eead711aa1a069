#pragma once
// The scene graph's material library: named materials with front and back colours, blending,
// an optional texture picture with its scale, and the alpha mode.

#include "platform/scene/GLRenderContext.h"

#include <QImage>
#include <QString>

#include <memory>
#include <string>
#include <vector>

enum class TBlendingMode : uint8_t { Opaque = 0, Transparency = 1, Additive = 2 };
enum class TTextureAlpha : uint8_t { Default, None, FromImage, Opaque };

class TGLLibMaterial {
public:
    std::string Name;
    TGLMaterialColors Front, Back;
    TBlendingMode Blending = TBlendingMode::Opaque;
    QImage Texture;             // null: no texture
    double TextureScaleS = 1.0; // texture coordinates are multiplied by the scale
    double TextureScaleT = 1.0;
    TTextureAlpha AlphaMode = TTextureAlpha::Default;

    bool HasTexture() const { return !Texture.isNull(); }
    // Sets blending, the material colours of both faces and binds the texture (uploaded once
    // per share group).
    void Apply(TRenderContextInfo& rci);
    void UnApply(TRenderContextInfo& rci);
    void Assign(const TGLLibMaterial& source);

private:
    uint32_t FTextureName = 0;
    const void* FTextureGroup = nullptr;
};

class TGLMaterialLibrary {
public:
    std::vector<std::unique_ptr<TGLLibMaterial>> Materials;

    TGLLibMaterial* Add(const std::string& name);
    TGLLibMaterial* LibMaterialByName(const std::string& name) const;
    // A material of that name showing the picture (white colours so the texture shows as is).
    TGLLibMaterial* AddTextureMaterial(const std::string& name, const QImage& picture);
    void Assign(const TGLMaterialLibrary& source);
    void Clear() { Materials.clear(); }
};
