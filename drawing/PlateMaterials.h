#pragma once
// The materials of the plate drawing: "Beton" (a concrete grain, partly transparent),
// "Kante" (the cut surface of a member that continues) and "Stahl" (the blue plate steel).
// The two pictures are generated, 512 x 512 pixels each.

class TGLMaterialLibrary;
class QImage;

QImage ConcreteGrainPicture();
QImage EdgeSurfacePicture();
void FillPlateMaterials(TGLMaterialLibrary& Library);
