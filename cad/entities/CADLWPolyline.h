#pragma once
// The lightweight polyline: planar vertices with bulges in the object coordinate system of the
// extrusion, an elevation, an optional closing segment and an optional thickness that raises
// the figure into a prism (plate outlines, slotted holes, profile sections).

#include "cad/core/CADEntityList.h"
#include "cad/core/CADLineTypes.h"

// Draw flags of the planar kinds.
enum : uint32_t { pfTopFilled = 1, pfBottomFilled = 2, pfWallFaces = 4 };

class TLWPolyline_ : public TCAD_Entity {
public:
    // Bulges may be empty (all zero); a shorter list is padded with zeros.
    TLWPolyline_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                 double Thickness, const TPointList& Vertices, const TBulgelist& Bulges, int16_t Flags,
                 double Elevation, double ConstantWidth, int16_t Color, int32_t LayerId, int32_t LineTypeId,
                 TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle);

    int32_t Flags;
    double Elevation;
    double ConstantWidth;
    TPointList Vertices;
    std::unique_ptr<TDoubleList> StartWidths, EndWidths;
    TBulgelist Bulges;
    TPointList Outline; // the vertices with every bulged segment replaced by its arc points

    bool IsClosed() const { return (Flags & 1) != 0; }
    void SetElevation(double Value);
    void SetConstantWidth(double Value);
    void SetFlags(int32_t Value);
    void RebuildOutline();
    void BuildOutline(TPointList& Out) const;

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void NotifyChange(TPersistent* Sender) override;
    void CalcBounds() override;
    void CalcMatrix() override;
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

private:
    // Texture scale for tessellated caps: 1 with a material name (the material scales), else 0.
    double CapTexScale() const;
};

TCAD_Entity* MakeLWPolylineEntity(TCAD_EntityList* Owner);
