#pragma once
// The hatch: a region bounded by boundary paths (small entity lists of edges), filled solidly
// through the polygon tessellator or with a pattern of parallel line families that are clipped
// to the region and turned into line and point entities of the hatch's own pattern list.

#include "cad/core/CADEntityList.h"
#include "cad/entities/CADBasicEntities.h"

#include <memory>
#include <string>
#include <vector>

// Path-type flags of a boundary path.
enum : int32_t { hpExternal = 1, hpPolyline = 2, hpOutermost = 16 };

// One line family of a pattern.
struct THatchpatterndata {
    double Angle = 0; // radians
    double BaseX = 0, BaseY = 0;
    double OffsetX = 0, OffsetY = 0;
    int16_t DashCount = 0;
    std::vector<double> Dashes; // > 0 dash, < 0 gap, 0 dot
};
using THatchPatternDataArray = std::vector<THatchpatterndata>;

class THatch_ : public TPoint_ {
public:
    THatch_(uint8_t LineWeight, double LineTypeScale, bool Visible, uint8_t Solid, const TPoint3D& Elevation,
            double Angle, const std::string& PatternName, const TPoint3D& Extrusion, int16_t Color,
            int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
            const std::string& Handle);
    ~THatch_() override;

    std::vector<std::unique_ptr<TCAD_EntityList>> BoundaryPaths;
    std::vector<int32_t> PathTypeFlags; // one per path
    std::string PatternName;
    std::vector<TPointList> BoundaryPolygons;
    uint8_t Reserved[24] = {};
    uint8_t SolidFill;
    uint8_t Flag2 = 0;
    uint8_t IslandStyle = 0; // 0 normal, 1 outer, 2 ignore
    uint8_t Flags3[3] = {};
    TPointList SeedPoints;
    THatchPatternDataArray PatternLines;
    std::unique_ptr<std::vector<std::string>> Strings;
    std::unique_ptr<TCAD_EntityList> PatternEntities;

    // A new, empty boundary path with the path-type flags.
    TCAD_EntityList* AddPath(int32_t Flags);
    void BuildBoundaryPolygons();
    void GeneratePattern();
    // The polygon the pattern is clipped to (by the island style).
    TPointList ClipPolygon() const;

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
};

TCAD_Entity* MakeHatchEntity(TCAD_EntityList* Owner);
