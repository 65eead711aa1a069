#pragma once
// A plate-like scene in a CAD host form: a filled steel plate with thickness and four holes, an
// anchor cylinder, a concrete member of two textured solids, a force arrow and a curved arrow, a
// light and the load label "Nd = 12 kN". Shared by the GL test and the render benchmark.

#include "cad/core/Main.h"
#include "cad/entities/CAD3DFace.h"
#include "cad/entities/CADArrows.h"
#include "cad/entities/CADBasicEntities.h"
#include "cad/entities/CADCircle.h"
#include "cad/entities/CADLWPolyline.h"
#include "cad/entities/CADText.h"
#include "platform/scene/GLMaterials.h"

#include <QImage>

#include <string>

struct TPlateScene {
    TUniversalCADObject* Concrete = nullptr;
    TUniversalCADObject* Plate = nullptr;
    TUniversalCADObject* Hole = nullptr; // the first hole's node
    TUniversalCADObject* Anchor = nullptr;
    TUniversalCADObject* Loads = nullptr;
    TUniversalCADObject* Label = nullptr;
    TLWPolyline_* PlateBody = nullptr;
    TMText_* Text = nullptr;
    TLight_* Light = nullptr;
    TPoint3D HoleCentres[4] = {{-60, -45, 0}, {60, -45, 0}, {60, 45, 0}, {-60, 45, 0}};
    static constexpr double Thickness = 20;
    static constexpr double HoleRadius = 12;
    // The label's font prefix, as the plate drawing writes it.
    static constexpr const char* FontPrefix = "\\fArial|b0|i0|c0|p34;";
};

// A grey concrete picture with a coarse grain, 64 x 64.
inline QImage ConcretePicture() {
    QImage img(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const int v = 150 + ((x * 7 + y * 13) % 5) * 12 + (((x / 8) + (y / 8)) % 2) * 10;
            img.setPixelColor(x, y, QColor(v, v, v - 10));
        }
    return img;
}

// Builds the scene into the document of a set-up host form. Labels and Discs add further MTEXTs
// and filled circles beside the plate (for the render benchmark).
inline TPlateScene BuildPlateScene(TCAD_Document* Doc, int Labels = 0, int Discs = 0) {
    TPlateScene s;
    TGLLibMaterial* beton = Doc->View->MaterialLibrary->AddTextureMaterial("Beton", ConcretePicture());
    beton->TextureScaleS = beton->TextureScaleT = 0.01;
    TUniversalCADList* objects = Doc->CurrentGroup->Children.get();

    s.Concrete = objects->AddObject("Beton");
    s.Concrete->Pickable = false;
    Doc->CurrentColor = 8;
    const TPoint3D c[4] = {{-300, -250, 0}, {300, -250, 0}, {300, 250, 0}, {-300, 250, 0}};
    TCAD_Entity* top = s.Concrete->Entities->AddSolid(1, false, 1.0, c[0], c[1], c[2], c[3], ZAxis3D, -150);
    top->SetMaterialName("Beton");
    // The member's front face as a second solid on the front side: with extrusion (0, -1, 0) the
    // object point (x, y, z) is the world point (x, -z, y), so z = 250 is the plane y = -250.
    TCAD_Entity* front = s.Concrete->Entities->AddSolid(1, false, 1.0, {-300, -150, 250}, {300, -150, 250},
                                                        {300, 0, 250}, {-300, 0, 250}, {0, -1, 0}, 1.0);
    front->SetMaterialName("Beton");

    s.Plate = objects->AddObject("Platte");
    s.Plate->Tag = 103;
    Doc->CurrentColor = 5;
    s.PlateBody = static_cast<TLWPolyline_*>(s.Plate->Entities->AddLWPolyline(
        4, false, 1.0, ZAxis3D, TPlateScene::Thickness,
        {{-100, -80, 0}, {100, -80, 0}, {100, 80, 0}, {-100, 80, 0}}, {}, 1, 0, 1.0));
    s.PlateBody->SetDrawFlags(pfTopFilled | pfBottomFilled | pfWallFaces);

    Doc->CurrentColor = 30;
    for (int i = 0; i < 4; ++i) {
        TUniversalCADObject* hole = objects->AddObject("Loch " + std::to_string(i + 1));
        hole->Tag = 10011;
        if (i == 0) s.Hole = hole;
        const TPoint3D& h = s.HoleCentres[i];
        TCAD_Entity* disc = hole->Entities->AddCircle(
            1, false, 1.0, ZAxis3D, 0, 0, {h.x, h.y, TPlateScene::Thickness + 0.05}, TPlateScene::HoleRadius);
        disc->SetDrawFlags(cfFilled);
    }

    s.Anchor = objects->AddObject("Anker");
    Doc->CurrentColor = 251;
    TCAD_Entity* anchor = s.Anchor->Entities->AddCircle(1, false, 1.0, ZAxis3D, 120, 0,
                                                        {s.HoleCentres[0].x, s.HoleCentres[0].y, -100}, 8);
    anchor->SetDrawFlags(cfFilled);

    s.Loads = objects->AddObject("Lasten");
    Doc->CurrentColor = 1;
    s.Loads->Entities->AddArrow(1, false, 1.0, ZAxis3D, 16, 5, 15, 50, 100, {0, 0, TPlateScene::Thickness});
    Doc->CurrentColor = 3;
    // Centre (0, 0, 20) in the object coordinates of (1, 0, 0) is (0, 20, 0).
    s.Loads->Entities->AddRoundArrow(1, false, 1.0, XAxis3D, 32, 0, 180, 50, 2, 7, 50, {0, 20, 0});
    s.Light = s.Loads->Entities->AddLight(1, false, 1.0, {200, -400, 600}, true, 0, 0, 60, 0, 1,
                                          RGBColor(192, 192, 192), RGBColor(192, 192, 192), RGBColor(0, 0, 0),
                                          0, {-0.2, 0.4, -1});

    s.Label = objects->AddObject("Nd");
    s.Label->Tag = 22;
    Doc->CurrentColor = 7;
    s.Text = static_cast<TMText_*>(s.Label->Entities->AddMText(
        1, false, 1.0, ZAxis3D, 0, {420, 0, 0}, std::string(TPlateScene::FontPrefix) + "Nd = 12 kN", 1000, 1,
        1, Origin3D, 30, 7, 2));
    s.Text->SetLighted(false);

    if (Labels > 0 || Discs > 0) {
        TUniversalCADObject* extra = objects->AddObject("Extra");
        Doc->CurrentColor = 7;
        for (int i = 0; i < Labels; ++i) {
            TCAD_Entity* t = extra->Entities->AddMText(
                1, false, 1.0, ZAxis3D, 0, {-420.0, -240.0 + 25 * i, 0},
                std::string(TPlateScene::FontPrefix) + "b = " + std::to_string(100 + i) + " mm", 1000, 1, 1,
                Origin3D, 15, 7, 2);
            t->SetLighted(false);
        }
        Doc->CurrentColor = 30;
        for (int i = 0; i < Discs; ++i) {
            TCAD_Entity* d =
                extra->Entities->AddCircle(1, false, 1.0, ZAxis3D, 0, 0, {-250.0 + 50 * i, 200, 0.5}, 10);
            d->SetDrawFlags(cfFilled);
        }
    }
    return s;
}
