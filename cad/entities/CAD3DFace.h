#pragma once
// The 3D face (a quadrilateral of four corners, a triangle repeating one) and the solid (the
// same quadrilateral raised by a thickness into a closed prism: the concrete member).

#include "cad/core/CADEntityList.h"

// Draw flags of the face: front and back filled.
enum : uint32_t { ffFront = 1, ffBack = 2 };

class T3DFace_ : public TCAD_Entity {
public:
    T3DFace_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
             const TPoint3D& Corner1, const TPoint3D& Corner2, const TPoint3D& Corner3,
             const TPoint3D& Corner4, uint8_t EdgeFlags, int16_t Color, int32_t LayerId, int32_t LineTypeId,
             TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle);

    std::vector<TPoint3D> Corners; // always 4, in outline order
    uint8_t EdgeFlags;

    TPoint3D GetCorner(int Index) const { return Corners[static_cast<size_t>(Index)]; }
    // Index 0..3; stores a point that differs by more than 1e-10 and notifies.
    void SetCorner(int Index, const TPoint3D& P);
    void SetCorner1(const TPoint3D& P) { SetCorner(0, P); }
    void SetCorner2(const TPoint3D& P) { SetCorner(1, P); }
    void SetCorner3(const TPoint3D& P) { SetCorner(2, P); }
    void SetCorner4(const TPoint3D& P) { SetCorner(3, P); }
    // One filled quadrilateral A -> B -> D -> C as a triangle strip A, B, C, D.
    void DrawQuad(TRenderContextInfo& rci, const TPoint3D& A, const TPoint3D& B, const TPoint3D& C,
                  const TPoint3D& D);

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void CalcBounds() override;
    void AssignEntity(const TPersistent* Source) override;
    void Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) override;
    bool IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                      const TPoint& Corner2) override;
    bool ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) override;
    bool CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                     const TPoint& Corner2) override;
    void Translate(const TPoint3D& Offset) override;
    bool SnapIntersections(const TPoint& Cursor, int32_t FirstCandidate, TCAD_SnapState& State,
                           const TCAD_Projection& Projection) override;

protected:
    void DrawFace(TRenderContextInfo& rci);
    TPoint3D Raised(int Index) const;
};

class TSolid_ : public T3DFace_ {
public:
    TSolid_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
            const TPoint3D& Corner1, const TPoint3D& Corner2, const TPoint3D& Corner3,
            const TPoint3D& Corner4, double Thickness, int16_t Color, int32_t LayerId, int32_t LineTypeId,
            TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle);

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void CalcBounds() override;
    void AssignEntity(const TPersistent* Source) override;
    bool CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                     const TPoint& Corner2) override;
};

TCAD_Entity* Make3DFaceEntity(TCAD_EntityList* Owner);
TCAD_Entity* MakeSolidEntity(TCAD_EntityList* Owner);
