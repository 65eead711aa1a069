#pragma once
// The colour palette of the CAD view: one entry per colour index 0..256 with the materials of
// its front and back faces (the colour is the emission of both).

#include "cad/core/GLNuvObjects.h"

class TNuvCADColors;

class TNuvCADColor : public TGLNuvSceneObject {
public:
    TNuvCADColor(TNuvCADColors* Palette, bool CreatedOnDemand);
    bool CreatedOnDemand;
    int32_t UseCount = 0;
    TNuvCADColors* Palette;
    std::unique_ptr<TGLNuvFaceProperties> FrontFace, BackFace;
};

class TNuvCADColors : public TPersistent {
public:
    TNuvCADColors();
    ~TNuvCADColors() override;
    std::vector<std::unique_ptr<TNuvCADColor>> Items;
    std::unique_ptr<TNuvCADColor> Default; // black, for indices outside the list

    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    TNuvCADColor* Add(TColor Color, bool CreatedOnDemand);
    // The entry of Index (Default outside 0..Count-1), its use count raised.
    TNuvCADColor* Acquire(int32_t Index);
    // Lowers the use count; frees an entry made on demand when it drops to 0.
    void Release(TNuvCADColor* Entry);
};

// The Windows colour of colour index 0..256 (black outside).
TColor ACIColor(int32_t Index);
// Adds the 257 colours of the index table in order.
void LoadACIPalette(TNuvCADColors& Palette);
