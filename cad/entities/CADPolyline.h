#pragma once
// The 3D polyline (vertex objects with bulges and flags, plain or spline/curve-fitted with a
// frame of control points) and its two mesh kinds: the polygon mesh (an M x N wire net) and
// the polyface mesh (a vertex table and triangles indexing it).

#include "cad/core/CADEntityList.h"
#include "geometry/CADPointLists.h"

#include <array>

// Flags of the 3D polyline.
enum : int32_t { plClosed = 1, plCurveFit = 2, plSplineFit = 4, plClosedN = 32 };
// Vertex flag: frame control point of a fitted polyline.
inline constexpr int32_t kVertexFrameControl = 16;

class TPolyline_ : public TCAD_Entity {
public:
    TPolyline_(TCAD_EntityList* Owner, const std::string& Handle, int16_t Color, int32_t LayerId,
               int32_t LineTypeId, double LineTypeScale, bool Visible, int32_t Flags,
               const std::array<int32_t, 4>& Counts, const TVertexList* Vertices, double Thickness,
               const TPoint3D& ElevationPoint, const TPoint3D& Extrusion, uint8_t LineWeight, uint8_t Kind);
    ~TPolyline_() override;

    TPoint3D ElevationPoint;
    int32_t Flags;
    std::array<int32_t, 4> Counts;
    std::unique_ptr<TVertexList> VertexList;
    TPointList Outline;
    TPointList FramePoints;

    bool IsClosed() const { return (Flags & plClosed) != 0; }
    void RebuildOutline();
    // The curve points (the fitted vertices, or every vertex); FramePoints gets the frame.
    void BuildOutline(TPointList& Out);

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void NotifyChange(TPersistent* Sender) override;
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
    void DrawWallsAndCaps(TRenderContextInfo& rci);
};

class TPolygon_mesh_ : public TPolyline_ {
public:
    TPolygon_mesh_(TCAD_EntityList* Owner, const std::string& Handle, int16_t Color, int32_t LayerId,
                   int32_t LineTypeId, double LineTypeScale, bool Visible, int32_t Flags,
                   const std::array<int32_t, 4>& Counts, const TVertexList* Vertices, double Thickness,
                   const TPoint3D& ElevationPoint, const TPoint3D& Extrusion, uint8_t LineWeight,
                   uint8_t MCount, uint8_t NCount, uint8_t MDensity, uint8_t NDensity, uint8_t SurfaceType);

    uint8_t MCount, NCount, MDensity, NDensity, SurfaceType;

    // The grid drawn: (rows, vertices per row) by the surface type, cut to the rows and columns
    // the outline holds.
    void GridSize(int32_t& M, int32_t& N) const;

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void CalcBounds() override;
    void AssignEntity(const TPersistent* Source) override;
    bool CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                     const TPoint& Corner2) override;
};

struct TPolyfaceFace {
    int32_t V1 = 0, V2 = 0, V3 = 0, Flags = 0;
};

class TPolyface_mesh_ : public TPolyline_ {
public:
    TPolyface_mesh_(TCAD_EntityList* Owner, const std::string& Handle, int16_t Color, int32_t LayerId,
                    int32_t LineTypeId, double LineTypeScale, bool Visible, int32_t Flags,
                    const std::array<int32_t, 4>& Counts, const TVertexList* Vertices,
                    const TPoint3D& Extrusion, int32_t VertexCount, int32_t FaceCount, uint8_t LineWeight);

    int32_t VertexCount;
    int32_t FaceCount;
    std::vector<TPolyfaceFace> Faces;

    void BuildFaces();
    // The face's three outline points; false when an index lies outside 1 .. VertexCount.
    bool FacePoints(const TPolyfaceFace& F, TPoint3D& P, TPoint3D& Q, TPoint3D& R) const;

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void NotifyChange(TPersistent* Sender) override;
    void CalcBounds() override;
    void AssignEntity(const TPersistent* Source) override;
    bool IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                      const TPoint& Corner2) override;
    bool ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) override;
    bool CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                     const TPoint& Corner2) override;
};

TCAD_Entity* MakePolylineEntity(TCAD_EntityList* Owner);
TCAD_Entity* MakePolygonMeshEntity(TCAD_EntityList* Owner);
TCAD_Entity* MakePolyfaceMeshEntity(TCAD_EntityList* Owner);
