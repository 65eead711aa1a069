#pragma once
// The entity base: what every drawing entity shares (kind code, owner list, colour index and
// palette entry, layer, line type, line weight, visibility, handle, extrusion and object
// coordinate system, thickness, draw flags, material, cached bounds) with the common half of
// drawing (colour, line width, polygon mode, material) and the virtual operations every kind
// implements.
//
// An entity is owned by exactly one TCAD_EntityList and drawn by it every frame through
// BuildList (ObjectStyle bit 0 stays set).

#include "cad/core/ACADColors.h"
#include "cad/core/GLNuvObjects.h"
#include "geometry/CADGeometry.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TCAD_Entity;
class TCAD_EntityList;
class TCAD_Document;
class TCAD_LType;
class TGLLibMaterial;
class TGLMaterialLibrary;
class QImage;

// Kind codes.
enum : uint8_t {
    ekPoint = 1,
    ekLine = 2,
    ekCircle = 3,
    ekArc = 4,
    ekText = 5,
    ekAttrib = 6,
    ekAttdef = 7,
    ekEllipse = 8,
    ekInsert = 9,
    ekLWPolyline = 12,
    ek3DFace = 13,
    ekSolid = 14,
    ekPolyfaceMesh = 15,
    ekPolygonMesh = 16,
    ekMText = 17,
    ekRay = 18,
    ekSpline = 19,
    ekHatch = 20,
    ekPolyline = 21,
    ekRoundArrow = 24,
    ekArrow = 25,
    ekLight = 26,
    ekViewport = 29,
    ekLeader = 31,
    ekPlane = 34,
    ekShadowPlane = 35,
};

// Draw flags shared by every kind.
enum : uint32_t { dfHighlighted = 0x200, dfKeepColor = 0x400 };
// State bits.
enum : uint8_t { esBoundsDirty = 1, esMatrixDirty = 2, esUnlit = 4 };

// The click and snap aperture of the tools, in pixels.
inline constexpr int32_t kSnapAperture = 10;

// How an entity projects its points: P goes to WorldToScreen(P, MatMul4x4Opt(GetMatrix,
// Transform)).
struct TCAD_Projection {
    std::function<TPoint(const TPoint3D&, const TMatrix4x4*)> WorldToScreen;
    const TMatrix4x4* Transform = nullptr;
    const TPoint3D* ReferencePoint = nullptr;
    int32_t Reserved = 0;
};

// The snap tool's record that the entities fill.
struct TCAD_SnapState {
    TPoint3D Point;
    int32_t Mode = 0;
    double Distance = 1e300;
    std::vector<TCAD_Entity*> Candidates;
    TCAD_Entity* Entity = nullptr;
};

class TCAD_Entity : public TGLNuvSceneObject {
public:
    TCAD_Entity(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                int16_t Color, int32_t LayerId, int32_t LineTypeId, double Thickness, TCAD_EntityList* Owner,
                uint8_t Kind, const std::string& Handle);
    ~TCAD_Entity() override;

    // ---- fields (read freely; change through the setters) ----
    uint8_t Kind;
    TCAD_EntityList* Owner;
    int16_t Color = 0;
    int32_t LayerId;
    int32_t LineTypeId;
    double LineTypeScale;
    bool Visible;
    uint8_t LineWeight;
    std::string Handle;
    std::function<void(TPersistent*)> OnChange;
    std::unique_ptr<TMatrix4x4> OCS;
    TPoint3D Extrusion;
    uint32_t DrawFlags = 0;
    std::unique_ptr<TCAD_EntityList> LineTypeCache;
    uint8_t State = esBoundsDirty | esMatrixDirty;
    TNuvCADColor* ColorEntry = nullptr;
    std::function<void(TPersistent*)> OnModified;
    double Thickness;
    std::string MaterialName;
    TGLMaterialLibrary* MaterialLibrary = nullptr;
    TGLLibMaterial* Material = nullptr;
    TPoint3D BoundsMax{-2147483647.0, -2147483647.0, -2147483647.0};
    TPoint3D BoundsMin{2147483647.0, 2147483647.0, 2147483647.0};

    // ---- scene-object protocol ----
    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void DoRender(TRenderContextInfo& rci, bool RenderSelf, bool RenderChildren, uint8_t Mode) override;
    void NotifyChange(TPersistent* Sender) override;

    // ---- the kinds' operations ----
    virtual GLenum GetPolygonMode();
    virtual void CalcBounds() = 0;
    virtual void CalcMatrix();
    virtual void ApplyColor(TRenderContextInfo& rci);
    virtual void ApplyLineWidth(TRenderContextInfo& rci, uint8_t Mode);
    // The wall between A-B and their copies raised by Thickness (in the entity's own
    // coordinates). A wall without a normal (A = B) is skipped.
    virtual void DrawExtrudedEdge(TRenderContextInfo& rci, const TPoint3D& A, const TPoint3D& B,
                                  bool TwoSided);
    virtual void AssignEntity(const TPersistent* Source);
    virtual void DoModified();
    virtual void Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) = 0;
    virtual void SetOCS(const TPoint3D& Normal);
    virtual bool IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                              const TPoint& Corner2) = 0;
    virtual bool ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection);
    virtual bool CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                             const TPoint& Corner2) = 0;
    virtual void Translate(const TPoint3D& Offset);
    virtual bool SnapIntersections(const TPoint& Cursor, int32_t FirstCandidate, TCAD_SnapState& State,
                                   const TCAD_Projection& Projection);

    // ---- setters (compare first; notify on change) ----
    void SetColor(int16_t Value);
    void SetHandle(const std::string& Value);
    void SetVisible(bool Value);
    void SetThickness(double Value);
    void SetDrawFlags(uint32_t Value);
    void SetHighlighted(bool Value);
    void SetExtrusion(const TPoint3D& Value);
    void SetLighted(bool Value);
    void SetMaterialName(const std::string& Name);
    void SetLayerId(int32_t Value);
    void SetLineTypeId(int32_t Value);
    void SetLineWeight(uint8_t Value);

    bool IsHighlighted() const { return (DrawFlags & dfHighlighted) != 0; }
    bool IsLighted() const { return (State & esUnlit) == 0; }
    bool IsOnVisibleLayer() const;
    // The object-to-world matrix, rebuilt after a change.
    const TMatrix4x4* GetMatrix();
    void ResetBounds();
    bool GetBounds(TPoint3D& Max, TPoint3D& Min);
    // Widens BoundsMax/BoundsMin by P taken through GetMatrix.
    void WidenBounds(const TPoint3D& P);
    bool OfferSnapPoint(const TPoint& ScreenPoint, const TPoint& Cursor, TCAD_SnapState& State, int32_t Mode,
                        const TPoint3D& WorldPoint);
    // Draws the entity through its line type's pattern; defined with the line-pattern expansion
    // in the entity library, whose kinds call it.
    void DrawLinePattern(TCAD_LType* LineType, TRenderContextInfo& rci, uint8_t Mode);
    // P projected to a pixel: WorldToScreen(P, MatMul4x4Opt(GetMatrix, Transform)).
    TPoint Project(const TCAD_Projection& Projection, const TPoint3D& P);

    // ---- helpers for the kinds ----
    TCAD_Document* Document() const;
    TNuvCADColors* Palette() const;
    // The active snap modes (the document's OSMODE; 0 without a document).
    int32_t SnapModes() const;

    void BeginRead() {}
    void EndRead() {}
    void BeginWrite() {}
    void EndWrite() {}

protected:
    // Applies a palette entry lit or unlit (colour resolution step 3).
    void ApplyEntry(TRenderContextInfo& rci, TNuvCADColor* Entry, bool ForceUnlit);
};

// The picture of a material name that names no library material: a picture file of that name,
// else a bitmap (type 2) or raw-data (type 10) resource of that name of the running program
// (names compared exactly). A null picture when the name is found nowhere.
QImage LoadMaterialPicture(const std::string& Name);

// Whether any component is NaN or infinite.
inline bool IsFinitePoint(const TPoint3D& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
