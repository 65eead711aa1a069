#pragma once
// Block attributes (a text with a named value, and its definition inside a block) and the
// block insert: a block of the document's block table drawn at an insertion point, scaled,
// rotated and repeated in a grid, followed by the insert's own attributes.

#include "cad/core/CADEntityList.h"
#include "cad/entities/CADBasicEntities.h"
#include "cad/entities/CADText.h"

class TCAD_Block;

class TAttrib_ : public TText_ {
public:
    // Angle in radians (stored in degrees in the point's rotation field).
    TAttrib_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
             double Thickness, double Angle, const TPoint3D& Position, const std::string& Text,
             const std::string& Text2, const TPoint3D& AlignmentPoint, double Height, double WidthFactor,
             double Oblique, uint8_t HorzJustification, uint8_t Attachment, uint8_t VertJustification,
             int16_t Color, int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
             const std::string& Handle, const std::string& Tag, uint8_t AttribFlags, uint8_t FieldLength);

    std::string Tag;
    uint8_t AttribFlags; // bit 0: invisible (never hit)
    uint8_t FieldLength;
    double InsertRotation = 0;

    bool IsInvisible() const { return (AttribFlags & 1) != 0; }
    void SetInsertRotation(double Value);
    // The running extremes of the text corners; without corners the bounds stay missing
    // (State bit 0).
    void CalcBounds() override;
    void AssignEntity(const TPersistent* Source) override;
};

class TAttdef_ : public TAttrib_ {
public:
    TAttdef_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
             double Thickness, double Angle, const TPoint3D& Position, const std::string& Text,
             const std::string& Text2, const TPoint3D& AlignmentPoint, double Height, double WidthFactor,
             double Oblique, uint8_t HorzJustification, uint8_t Attachment, uint8_t VertJustification,
             int16_t Color, int32_t LayerId, int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind,
             const std::string& Handle, const std::string& Tag, uint8_t AttribFlags, uint8_t FieldLength,
             const std::string& Prompt);

    std::string Prompt;
    void SetPrompt(const std::string& Value);
    void AssignEntity(const TPersistent* Source) override;
};

class TInsert_ : public TPoint_ {
public:
    TInsert_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
             double Rotation, const TPoint3D& Position, int16_t Color, int32_t LayerId, int32_t LineTypeId,
             TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle, const std::string& BlockName,
             const TPoint3D& Scale, double ColumnSpacing, double RowSpacing, uint8_t InsertFlag,
             uint8_t ColumnCount, uint8_t RowCount);
    ~TInsert_() override;

    std::string BlockName;
    TCAD_Block* Block = nullptr;
    TPoint3D Scale;
    double ColumnSpacing, RowSpacing;
    uint8_t InsertFlag;
    uint8_t ColumnCount, RowCount;
    std::unique_ptr<TCAD_EntityList> Attributes;

    TCAD_Block* ResolveBlock();
    // The attribute list, made on first need.
    TCAD_EntityList* AttributeList();
    void SetBlockName(const std::string& Value);
    void SetScale(const TPoint3D& Value);
    void SetColumnSpacing(double Value);
    void SetRowSpacing(double Value);
    void SetInsertFlag(uint8_t Value);
    void SetColumnCount(uint8_t Value);
    void SetRowCount(uint8_t Value);
    void SetRotation(double Value);

    void BuildList(TRenderContextInfo& rci, uint8_t Mode) override;
    void DoRender(TRenderContextInfo& rci, bool RenderSelf, bool RenderChildren, uint8_t Mode) override;
    void NotifyChange(TPersistent* Sender) override;
    void CalcBounds() override;
    void CalcMatrix() override;
    void AssignEntity(const TPersistent* Source) override;
    void Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) override;
    void SetOCS(const TPoint3D& Normal) override;
    bool IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                      const TPoint& Corner2) override;
    bool ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) override;
    bool CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1,
                     const TPoint& Corner2) override;
    void Translate(const TPoint3D& Offset) override;
    // Every candidate from FirstCandidate on is intersected with the block's entities, which
    // are taken through the insert's matrix for the time of the call.
    bool SnapIntersections(const TPoint& Cursor, int32_t FirstCandidate, TCAD_SnapState& State,
                           const TCAD_Projection& Projection) override;

    // Whether the block is being drawn right now (an insert inside its own block draws nothing).
    bool Drawing = false;

private:
    // The projection combined with the insert's matrix (and the owner's block matrix), with an
    // extra translation first.
    TCAD_Projection Combined(const TCAD_Projection& Projection, const TPoint3D& Shift, TMatrix4x4& Storage);
};

// For its lifetime the block's entities are taken through the insert's matrix and the insert
// counts as being drawn; both are reset at the end, also when an exception leaves.
class TInsertBlockPass {
public:
    TInsertBlockPass(TInsert_& Insert, TCAD_Block& Block);
    ~TInsertBlockPass();
    TInsertBlockPass(const TInsertBlockPass&) = delete;
    TInsertBlockPass& operator=(const TInsertBlockPass&) = delete;

private:
    TInsert_& Insert;
    TCAD_Block& Block;
};

TCAD_Entity* MakeAttribEntity(TCAD_EntityList* Owner);
TCAD_Entity* MakeAttdefEntity(TCAD_EntityList* Owner);
TCAD_Entity* MakeInsertEntity(TCAD_EntityList* Owner);
