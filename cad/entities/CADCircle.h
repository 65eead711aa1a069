#pragma once
// The entities that draw with GLU quadrics: the quadric point (normal and orientation options)
// and the circle, which is also a filled disc or ring, a cylinder or a tube.

#include "cad/entities/CADBasicEntities.h"

// Normals: 0 flat, 1 smooth, 2 none. NormalDirection: 0 inside, 1 outside.
class TQuadricPoint_ : public TPoint_ {
public:
    TQuadricPoint_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                   double Thickness, double Angle, const TPoint3D& Position, int16_t Color, int32_t LayerId,
                   int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle);
    uint8_t Normals = 1;
    uint8_t NormalDirection = 1;

    void SetNormals(uint8_t Value);
    void SetNormalDirection(uint8_t Value);
    void ApplyQuadricOptions(TGLQuadric& Q, bool Textured) const;
    void SetOrientation(TGLQuadric& Q) const;
    void SetReversedOrientation(TGLQuadric& Q) const;
};

// Draw flags of the circle.
enum : uint32_t { cfFilled = 1, cfRing = 2 };

class TCircle_ : public TQuadricPoint_ {
public:
    TCircle_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
             double Thickness, double InnerRadius, const TPoint3D& Center, double Radius, int16_t Color,
             int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
             const std::string& Handle);

    double Radius;
    uint8_t Segments = 32;
    TPointList Outline; // kind 3: Segments + 1 points of Radius about the centre, closed

    double InnerRadius() const { return Angle; }
    void SetRadius(double Value);
    // Number of quadric stacks: the next integer at or above |Thickness| / (2 pi Radius), at least 1.
    int32_t Stacks() const;

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void NotifyChange(TPersistent* Sender) override;
    GLenum GetPolygonMode() override;
    void CalcBounds() override;
    // A textured wall between A and B: texture s from U to U + 1 / Segments, t from 0 to
    // |Thickness| / (2 pi Radius).
    void DrawExtrudedEdge(TRenderContextInfo& rci, const TPoint3D& A, const TPoint3D& B, bool TwoSided,
                          double U);
    using TCAD_Entity::DrawExtrudedEdge;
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
    void RebuildOutline();

private:
    void DrawTexturedWalls(TRenderContextInfo& rci, double WallRadius, int32_t Count);
};

TCAD_Entity* MakeCircleEntity(TCAD_EntityList* Owner);
