#pragma once
// The entity list: owns the entities of one object node, block record or line-pattern
// expansion; creates entities by kind code (the factory), gives added entities their handles,
// draws them, widens bounds, offers snap points, and adds the common kinds with the
// document's current colour, layer and line type.
//
// The list knows the kinds only by their codes: the entity kinds (cad/entities) enter their
// makers in the factory's table and define the constructors of the common kinds below, so a
// program that calls those links the entity kinds.

#include "cad/core/CADEntities.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

class TUniversalCADObject;
class TLight_;

// List kinds.
enum : uint8_t { lkNormal = 0, lkBlock = 1, lkLinePattern = 2, lkHatchLines = 3 };

class TCAD_EntityList : public TPersistent {
public:
    TCAD_EntityList(TCAD_Document* Document, uint8_t ListKind);
    ~TCAD_EntityList() override;

    int32_t UpdateCount = 0;
    TCAD_Document* Document;
    uint8_t DrawState = 3;
    uint8_t ListKind;
    int32_t BlockColor = 0;
    std::function<void(TPersistent*)> OnChange;
    TUniversalCADObject* OwnerNode = nullptr;
    std::function<void(TPersistent*)> OnListChanged;
    TMatrix4x4 BlockMatrix = IdentityMatrix4x4;
    std::vector<std::unique_ptr<TCAD_Entity>> Items;

    void Clear();
    int32_t Count() const { return static_cast<int32_t>(Items.size()); }
    TCAD_Entity* GetItem(int32_t Index) const;
    int32_t IndexOf(const TCAD_Entity* Entity) const;
    // Takes ownership; gives an entity without handle the document's next handle.
    int32_t Add(TCAD_Entity* Entity);
    int32_t Delete(TCAD_Entity* Entity, bool FreeIt);
    // The factory: an entity of the kind code with the factory defaults, added; nil (nothing
    // added) for a code outside the kind table and for a light.
    TCAD_Entity* CreateEntity(uint8_t Kind);
    TCAD_Entity* AddCopy(const TCAD_Entity* Source);
    void AddCopies(const TCAD_EntityList* Source);
    void Assign(const TPersistent* Source) override;

    void Render(TRenderContextInfo& rci, uint8_t DrawState, uint8_t Mode);
    bool GetBounds(TPoint3D& Max, TPoint3D& Min);
    void SnapAll(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State);
    void TranslateAll(const TPoint3D& Offset);
    TCAD_Entity* FindByHandle(const std::string& Handle) const;
    uint8_t LineWidthFor(const TCAD_Entity* Entity, uint8_t Mode) const;
    TCAD_LType* ResolveLineType(const TCAD_Entity* Entity) const;

    void SetOwnerNode(TUniversalCADObject* Node) { OwnerNode = Node; }
    void SetDrawState(uint8_t Value) { DrawState = Value; }
    void SetBlockColor(int32_t Value) { BlockColor = Value; }
    int32_t GetBlockColor() const { return BlockColor; }

    void EntityChanged(TPersistent* Sender);
    void Changed(TPersistent* Sender);
    void ListChanged(TPersistent* Sender);
    void NotifyEntitiesChanged(const TCAD_EntityList* Source);
    void FreeLineTypeCaches();
    void GetCurrentDefaults(int16_t& Color, int32_t& LayerId, int32_t& LineTypeId, std::string& Handle);

    void BeginUpdate() { ++UpdateCount; }
    void EndUpdate() { --UpdateCount; }
    void BeginRead() {}
    void EndRead() {}

    // ---- constructors of the common kinds (current colour, layer and line type) ----
    // Each is defined with its kind in the entity library.
    TCAD_Entity* AddPoint(bool Hidden, const TPoint3D& Extrusion, double LineTypeScale, double Thickness,
                          double Angle, const TPoint3D& Position);
    TCAD_Entity* AddLine(uint8_t LineWeight, bool Hidden, double LineTypeScale, const TPoint3D& Extrusion,
                         double Thickness, const TPoint3D& StartPoint, const TPoint3D& EndPoint);
    TLight_* AddLight(uint8_t LineWeight, bool Hidden, double LineTypeScale, const TPoint3D& Position,
                      bool Shining, float LinearAttenuation, float QuadraticAttenuation, float SpotCutOff,
                      float SpotExponent, float ConstantAttenuation, TColor Specular, TColor Diffuse,
                      TColor Ambient, uint8_t LightStyle, const TPoint3D& SpotDirection);
    TCAD_Entity* AddCircle(uint8_t LineWeight, bool Hidden, double LineTypeScale, const TPoint3D& Extrusion,
                           double Thickness, double InnerRadius, const TPoint3D& Center, double Radius);
    TCAD_Entity* AddLWPolyline(uint8_t LineWeight, bool Hidden, double LineTypeScale,
                               const TPoint3D& Extrusion, double Thickness,
                               const std::vector<TPoint3D>& Vertices, const std::vector<double>& Bulges,
                               uint8_t Flags, double Elevation, double ConstantWidth);
    TCAD_Entity* AddSolid(uint8_t LineWeight, bool Hidden, double LineTypeScale, const TPoint3D& Corner1,
                          const TPoint3D& Corner2, const TPoint3D& Corner3, const TPoint3D& Corner4,
                          const TPoint3D& Extrusion, double Thickness);
    TCAD_Entity* AddArrow(uint8_t LineWeight, bool Hidden, double LineTypeScale, const TPoint3D& Extrusion,
                          int32_t Slices, double ShaftRadius, double HeadRadius, double HeadLength,
                          double ShaftLength, const TPoint3D& Position);
    TCAD_Entity* AddRoundArrow(uint8_t LineWeight, bool Hidden, double LineTypeScale,
                               const TPoint3D& Extrusion, int32_t Segments, double StartAngle,
                               double EndAngle, double ArcRadius, double TubeRadius, double HeadRadius,
                               double HeadLength, const TPoint3D& Position);
    // ---- text constructors (defined with the text entities); an empty text adds nothing ----
    TCAD_Entity* AddText(uint8_t LineWeight, bool Hidden, double LineTypeScale, const TPoint3D& Extrusion,
                         double Thickness, double Angle, const TPoint3D& Position, const std::string& Text,
                         const std::string& Text2, const TPoint3D& AlignmentPoint, double Height,
                         double WidthFactor, double Oblique, uint8_t HorzJustification, uint8_t Attachment,
                         uint8_t VertJustification);
    // Angle in degrees; AlignmentPoint (the X direction) at the origin keeps Angle.
    TCAD_Entity* AddMText(uint8_t LineWeight, bool Hidden, double LineTypeScale, const TPoint3D& Extrusion,
                          double Angle, const TPoint3D& Position, const std::string& Text, double RectWidth,
                          double RectHeight, double LineSpacingFactor, const TPoint3D& AlignmentPoint,
                          double Height, uint8_t Attachment, uint8_t LineSpacingStyle);
};

// The factory's table: one maker per kind code that makes an entity of that kind with the
// factory defaults for the owner list (not yet added). Each kind's source file defines its
// maker; the entity kinds' EntityFactory.cpp lists them and enters them when it is linked.
using TEntityMaker = TCAD_Entity* (*)(TCAD_EntityList* Owner);
struct TEntityKindEntry {
    uint8_t Kind;
    TEntityMaker Make;
};
// Enters the makers of the entries in the table; a later entry for a kind code replaces the
// earlier one.
void RegisterEntityKinds(std::span<const TEntityKindEntry> Kinds);
// The maker of a kind code, nullptr when the factory does not know it.
TEntityMaker FindEntityMaker(uint8_t Kind);
