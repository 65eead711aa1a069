/*
 * Builds the two textures of the plate drawing from a linear congruential generator with a fixed
 * seed, and registers three materials in a material library. ConcreteGrainPicture and
 * EdgeSurfacePicture each start from their own seed, so every call returns the same picture.
 * FillPlateMaterials calls both and then sets shading, blending and texture scale on the materials
 * it gets back.
 */
#include "drawing/PlateMaterials.h"

#include "platform/scene/GLMaterials.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdint>

namespace {
// A small deterministic noise generator (the pictures are the same on every start).
uint32_t NextNoise(uint32_t& state) {
    // Unsigned arithmetic wraps modulo 2^32, and the shift drops the low 8 bits, so only the upper
    // 24 bits reach the callers' modulo.
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}
} // namespace

QImage ConcreteGrainPicture() {
    QImage img(512, 512, QImage::Format_ARGB32);
    uint32_t state = 20091u;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const int grain = static_cast<int>(NextNoise(state) % 37) - 18;
            // Adds 0, 4, 8, 12 or 16 per 32-pixel block. At x = 40, y = 70 the block is (1, 2), 7
            // + 26 = 33 and 33 % 5 = 3, so the cloud is 12. With grain in -18..18, v stays within
            // 172..224.
            const int cloud = (((x / 32) * 7 + (y / 32) * 13) % 5) * 4;
            const int v = std::clamp(190 + grain + cloud, 0, 255);
            // alpha from the luminance of the picture
            img.setPixel(x, y, qRgba(v, v, v - 6, v));
        }
    // Some darker pebbles.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 260; ++i) {
        // The state continues from the pixel loop, so any change there also moves every pebble.
        const int cx = static_cast<int>(NextNoise(state) % 512),
                  cy = static_cast<int>(NextNoise(state) % 512);
        const int r = 2 + static_cast<int>(NextNoise(state) % 6);
        const int v = 140 + static_cast<int>(NextNoise(state) % 40);
        p.setBrush(QColor(v, v, v - 4, v));
        p.drawEllipse(QPoint(cx, cy), r, r - 1);
    }
    return img;
}

QImage EdgeSurfacePicture() {
    QImage img(512, 512, QImage::Format_RGB32);
    uint32_t state = 4711u;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const int grain = static_cast<int>(NextNoise(state) % 25) - 12;
            // Each 24-pixel diagonal band starts with a stripe 3 pixels wide that is 35 darker.
            const int hatch = ((x + y) % 24) < 3 ? -35 : 0; // the hatching of a cut
            const int v = std::clamp(165 + grain + hatch, 0, 255);
            img.setPixel(x, y, qRgb(v, v - 4, v - 12));
        }
    return img;
}

void FillPlateMaterials(TGLMaterialLibrary& Library) {
    TGLLibMaterial* beton = Library.AddTextureMaterial("Beton", ConcreteGrainPicture());
    beton->Front.Shininess = 18;
    beton->Blending = TBlendingMode::Transparency;
    // Pairs with the alpha that ConcreteGrainPicture writes into each pixel.
    beton->AlphaMode = TTextureAlpha::FromImage;
    beton->TextureScaleS = beton->TextureScaleT = 0.001;
    TGLLibMaterial* kante = Library.AddTextureMaterial("Kante", EdgeSurfacePicture());
    kante->TextureScaleS = kante->TextureScaleT = 0.001;
    TGLLibMaterial* stahl = Library.Add("Stahl");
    stahl->Front.Ambient = {0, 0, 0, 1};
    stahl->Front.Diffuse = {0, 0.2549f, 0.4745f, 1};
    stahl->AlphaMode = TTextureAlpha::Default;
}
