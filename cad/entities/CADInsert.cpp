/*
 * Attribute, attribute definition and block insert entities. An insert finds its block by name in
 * the document's block table and caches it. Its matrix combines scale, rotation, position, the
 * block's matrix and the extrusion basis. Drawing, bounds and hit tests walk the block's entities
 * through that matrix, some over a grid of columns and rows, and then the insert's own attributes.
 * The Drawing flag, set while the block is walked, stops an insert reached again through its own
 * block from recursing. TInsertBlockPass sets it together with the block list's matrix for
 * snapping.
 */
#include "cad/entities/CADInsert.h"

#include "cad/core/CADDocument.h"
#include "cad/core/CADTables.h"
#include "cad/entities/CADShapeHelpers.h"
#include "platform/win/ScopeExit.h"

#include <cmath>

using namespace CADShape;

// ---------------------------------------------------------------------------------- attributes

TAttrib_::TAttrib_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                   double Thickness, double Angle, const TPoint3D& Position, const std::string& Text,
                   const std::string& Text2, const TPoint3D& AlignmentPoint, double Height,
                   double WidthFactor, double Oblique, uint8_t HorzJustification, uint8_t Attachment,
                   uint8_t VertJustification, int16_t Color, int32_t LayerId, int32_t LineTypeId,
                   TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle, const std::string& Tag,
                   uint8_t AttribFlags, uint8_t FieldLength)
    : TText_(LineWeight, LineTypeScale, Visible, Extrusion, Thickness, Angle, Position, Text, Text2,
             AlignmentPoint, Height, WidthFactor, Oblique, HorzJustification, Attachment, VertJustification,
             Color, LayerId, LineTypeId, Owner, Kind, Handle),
      Tag(Tag), AttribFlags(AttribFlags), FieldLength(FieldLength) {
    // The angle is stored multiplied by 180/π, so π/2 becomes 90.
    this->Angle = Angle * 180.0 / static_cast<double>(kPi);
}

// An equal value returns early, with no change notification and no modified mark.
void TAttrib_::SetInsertRotation(double Value) {
    if (Value == InsertRotation) return;
    InsertRotation = Value;
    NotifyChange(this);
    DoModified();
}

// Bounds come only from the precomputed corners, and each corner widens the box.
void TAttrib_::CalcBounds() {
    if (Corners.empty()) return; // bounds missing: State bit 0 stays set
    for (const TPoint3D& c : Corners) {
        VecMax3D(BoundsMax, c);
        VecMin3D(BoundsMin, c);
    }
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

// Base fields are copied first, then the attribute fields only when the source is an attribute.
void TAttrib_::AssignEntity(const TPersistent* Source) {
    TText_::AssignEntity(Source);
    if (auto* s = dynamic_cast<const TAttrib_*>(Source)) {
        Tag = s->Tag;
        AttribFlags = s->AttribFlags;
        FieldLength = s->FieldLength;
        InsertRotation = s->InsertRotation;
    }
}

TAttdef_::TAttdef_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                   double Thickness, double Angle, const TPoint3D& Position, const std::string& Text,
                   const std::string& Text2, const TPoint3D& AlignmentPoint, double Height,
                   double WidthFactor, double Oblique, uint8_t HorzJustification, uint8_t Attachment,
                   uint8_t VertJustification, int16_t Color, int32_t LayerId, int32_t LineTypeId,
                   TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle, const std::string& Tag,
                   uint8_t AttribFlags, uint8_t FieldLength, const std::string& Prompt)
    : TAttrib_(LineWeight, LineTypeScale, Visible, Extrusion, Thickness, Angle, Position, Text, Text2,
               AlignmentPoint, Height, WidthFactor, Oblique, HorzJustification, Attachment, VertJustification,
               Color, LayerId, LineTypeId, Owner, Kind, Handle, Tag, AttribFlags, FieldLength) {
    SetPrompt(Prompt);
}

// Same pattern as the other setters: an unchanged value does nothing, and a change notifies and
// marks the entity modified.
void TAttdef_::SetPrompt(const std::string& Value) {
    if (Value == Prompt) return;
    Prompt = Value;
    NotifyChange(this);
    DoModified();
}

void TAttdef_::AssignEntity(const TPersistent* Source) {
    TAttrib_::AssignEntity(Source);
    if (auto* s = dynamic_cast<const TAttdef_*>(Source)) SetPrompt(s->Prompt);
}

// -------------------------------------------------------------------------------------- insert

TInsert_::TInsert_(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                   double Rotation, const TPoint3D& Position, int16_t Color, int32_t LayerId,
                   int32_t LineTypeId, TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle,
                   const std::string& BlockName, const TPoint3D& Scale, double ColumnSpacing,
                   double RowSpacing, uint8_t InsertFlag, uint8_t ColumnCount, uint8_t RowCount)
    : TPoint_(LineWeight, LineTypeScale, Visible, Extrusion, 0, Rotation, Position, Color, LayerId,
              LineTypeId, Owner, Kind, Handle),
      BlockName(BlockName), Scale(Scale), ColumnSpacing(ColumnSpacing), RowSpacing(RowSpacing),
      InsertFlag(InsertFlag), ColumnCount(ColumnCount), RowCount(RowCount) {}

TInsert_::~TInsert_() = default;

// A cached block is returned as is. Otherwise the table is searched in order for a SecondName
// equal to BlockName, and the first match is cached and marks bounds and matrix dirty so both are
// recomputed with it. With no match, nullptr is returned and the search runs again on the next
// call.
TCAD_Block* TInsert_::ResolveBlock() {
    if (Block) return Block;
    TCAD_Document* d = Document();
    if (!d || !d->Blocks) return nullptr;
    for (const auto& b : d->Blocks->Items)
        if (b->SecondName == BlockName) {
            Block = b.get();
            State |= esBoundsDirty | esMatrixDirty;
            break;
        }
    return Block;
}

// Created on first use with the owner's document and the block list kind.
TCAD_EntityList* TInsert_::AttributeList() {
    if (!Attributes)
        Attributes = std::make_unique<TCAD_EntityList>(Owner ? Owner->Document : nullptr, lkBlock);
    return Attributes.get();
}

// Each generated setter returns early on an equal value and otherwise assigns, notifies and marks
// the entity modified.
#define QUELVO_INSERT_SETTER(Name, Field, Type)                                                              \
    void TInsert_::Name(Type Value) {                                                                        \
        if (Field == Value) return;                                                                          \
        Field = Value;                                                                                       \
        NotifyChange(this);                                                                                  \
        DoModified();                                                                                        \
    }
QUELVO_INSERT_SETTER(SetColumnSpacing, ColumnSpacing, double)
QUELVO_INSERT_SETTER(SetRowSpacing, RowSpacing, double)
QUELVO_INSERT_SETTER(SetInsertFlag, InsertFlag, uint8_t)
QUELVO_INSERT_SETTER(SetColumnCount, ColumnCount, uint8_t)
QUELVO_INSERT_SETTER(SetRowCount, RowCount, uint8_t)
#undef QUELVO_INSERT_SETTER

void TInsert_::SetBlockName(const std::string& Value) {
    if (Value == BlockName) return;
    BlockName = Value;
    // Clearing the cache makes the next ResolveBlock look up the new name.
    Block = nullptr;
    NotifyChange(this);
    DoModified();
}

void TInsert_::SetScale(const TPoint3D& Value) {
    // Differences below kCoincidenceEps in every coordinate count as no change.
    if (PointsEqual3D(Value, Scale, kCoincidenceEps)) return;
    Scale = Value;
    NotifyChange(this);
    DoModified();
}

// No equality test and no DoModified here: only the angle and a change notification.
void TInsert_::SetRotation(double Value) {
    Angle = Value;
    NotifyChange(nullptr);
}

// Rebuilds the matrix from the normal; OCS is created at identity on first use.
void TInsert_::SetOCS(const TPoint3D& Normal) {
    Extrusion = Normal;
    if (!OCS) OCS = std::make_unique<TMatrix4x4>(IdentityMatrix4x4);
    // Arbitrary-axis rule.
    const TPoint3D axis =
        (std::fabs(Normal.x) >= kArbitraryAxisLimit || std::fabs(Normal.y) >= kArbitraryAxisLimit) ? ZAxis3D
                                                                                                   : YAxis3D;
    // Basis axes are normalised, with a fallback to the world X or Y axis when a cross product has
    // no length.
    TPoint3D X = VecCross(axis, Normal);
    const double lx = VecLength(X);
    X = lx > 0 ? VecScale(X, 1 / lx) : XAxis3D;
    TPoint3D Y = VecCross(Normal, X);
    const double ly = VecLength(Y);
    Y = ly > 0 ? VecScale(Y, 1 / ly) : YAxis3D;
    // The pieces are composed as scale, then rotation by -Angle about Z, then translation to
    // Position, then the block's matrix when resolved, then the basis.
    TMatrix4x4 m = MatMul4x4(MakeScaling(Scale), MakeRotationZ(std::cos(-Angle), std::sin(-Angle)));
    m = MatMul4x4(m, MakeTranslation(Position));
    if (TCAD_Block* b = ResolveBlock()) m = MatMul4x4(m, b->GetMatrix());
    *OCS = MatMul4x4(m, MakeBasisMatrix(X, Y, Normal));
}

// Drops the old matrix and rebuilds it from the current extrusion.
void TInsert_::CalcMatrix() {
    OCS.reset();
    SetOCS(Extrusion);
}

// With a block resolved, each block entity's display list is destroyed so the block is rebuilt at
// the next draw.
void TInsert_::NotifyChange(TPersistent* Sender) {
    TCAD_Entity::NotifyChange(Sender);
    if (Block)
        for (const auto& e : Block->Entities->Items) e->DestroyList();
}

// The insert has no display list of its own; DoRender draws through the block.
void TInsert_::BuildList(TRenderContextInfo&, uint8_t) {}

void TInsert_::DoRender(TRenderContextInfo& rci, bool RenderSelf, bool RenderChildren, uint8_t Mode) {
    TCAD_Entity::DoRender(rci, RenderSelf, RenderChildren, Mode);
    TGLCalls& gl = *rci.GL;
    {
        const TGLPush matrix(gl);
        MultMatrix(rci, GetMatrix());
        TCAD_Block* b = ResolveBlock();
        // An insert reached again while its block is drawn (the block holds it, directly or through
        // other inserts) draws nothing more.
        if (b && !BlockName.empty() && !Drawing) {
            int16_t color = Color;
            // Color 256 takes the color of the layer with this LayerId. When no layer is found,
            // 256 is kept.
            if (Color == 256) {
                TCAD_Document* d = Document();
                if (d && d->Layers) {
                    const int32_t i = d->Layers->IndexOfId(LayerId);
                    if (TCAD_Layer* l = d->Layers->GetItem(i)) color = l->Color;
                }
            }
            // Block color and draw state are set before each render, because the block's entities
            // are shared by every insert of it.
            b->Entities->SetBlockColor(color);
            if (Owner) b->Entities->SetDrawState(Owner->DrawState);
            Drawing = true;
            // Drawing is cleared when this scope ends, including an exit by exception.
            const TScopeExit drawn([&] { Drawing = false; });
            // One render per grid cell, shifted in the insert's own space: 2 columns at spacing 10
            // draw at x 0 and x 10. A zero count draws nothing.
            for (int c = 0; c < ColumnCount; ++c)
                for (int r = 0; r < RowCount; ++r) {
                    const TGLPush cellMatrix(gl);
                    gl.Translated(c * ColumnSpacing, r * RowSpacing, 0);
                    b->Render(rci, Mode);
                }
        }
    }
    // Attributes are drawn after the matrix is popped, in their own coordinates. Each one on a
    // visible layer first takes the insert's rotation.
    if (Attributes) {
        Attributes->SetBlockColor(Color);
        if (Owner) Attributes->SetDrawState(Owner->DrawState);
        for (const auto& e : Attributes->Items) {
            if (!e->IsOnVisibleLayer()) continue;
            if (auto* a = dynamic_cast<TAttrib_*>(e.get())) a->SetInsertRotation(Angle);
            RenderSceneObject(e.get(), rci, Mode);
        }
    }
}

// Attributes widen the bounds first. The block's bounds are read with Drawing set so recursion
// stops, and when already drawing or unbounded the dirty bit is set.
void TInsert_::CalcBounds() {
    const TMatrix4x4* pm = GetMatrix();
    const TMatrix4x4 m = pm ? *pm : IdentityMatrix4x4;
    if (Attributes)
        for (const auto& e : Attributes->Items) {
            TPoint3D mx{-2147483647.0, -2147483647.0, -2147483647.0},
                mn{2147483647.0, 2147483647.0, 2147483647.0};
            if (!e->GetBounds(mx, mn)) continue;
            VecMax3D(BoundsMax, mx);
            VecMin3D(BoundsMin, mn);
            State &= static_cast<uint8_t>(~esBoundsDirty);
        }
    TCAD_Block* b = ResolveBlock();
    if (!b) {
        State |= esBoundsDirty;
        return;
    }
    TPoint3D mx{-2147483647.0, -2147483647.0, -2147483647.0}, mn{2147483647.0, 2147483647.0, 2147483647.0};
    bool bounded = false;
    if (!Drawing) {
        Drawing = true;
        bounded = b->Entities->GetBounds(mx, mn);
        Drawing = false;
    }
    if (!bounded) {
        State |= esBoundsDirty;
        return;
    }
    auto widen = [&](const TMatrix4x4& t) {
        for (const TPoint3D& p : TransformedBoxCorners(mx, mn, t)) {
            VecMax3D(BoundsMax, p);
            VecMin3D(BoundsMin, p);
        }
    };
    // The block's box corners are transformed by the insert matrix. For a grid, the box is added
    // again at the far cell, for example 3 columns at spacing 10 with scale x 2 move it 40 in x.
    widen(m);
    if (ColumnCount > 1 || RowCount > 1) {
        TMatrix4x4 moved = m;
        moved.m[3][0] += (ColumnCount - 1) * ColumnSpacing * Scale.x;
        moved.m[3][1] += (RowCount - 1) * RowSpacing * Scale.y;
        widen(moved);
    }
    State &= static_cast<uint8_t>(~esBoundsDirty);
}

// Setters copy each field and notify for every one that differs. Attributes are replaced only when
// the source has some. The block cache is taken from the source after SetBlockName has cleared it.
void TInsert_::AssignEntity(const TPersistent* Source) {
    TPoint_::AssignEntity(Source);
    if (auto* s = dynamic_cast<const TInsert_*>(Source)) {
        SetBlockName(s->BlockName);
        SetScale(s->Scale);
        SetColumnSpacing(s->ColumnSpacing);
        SetRowSpacing(s->RowSpacing);
        SetInsertFlag(s->InsertFlag);
        SetColumnCount(s->ColumnCount);
        SetRowCount(s->RowCount);
        if (s->Attributes && s->Attributes->Count() > 0) {
            Attributes = std::make_unique<TCAD_EntityList>(Owner ? Owner->Document : nullptr, lkBlock);
            Attributes->AddCopies(s->Attributes.get());
        }
        Block = s->Block;
    }
    NotifyChange(this);
}

// Storage becomes translation by Shift, then the insert matrix, the owning block list's matrix
// when the owner is a block list, and the projection's transform. The returned projection points
// into Storage, so Storage must outlive it.
TCAD_Projection TInsert_::Combined(const TCAD_Projection& Projection, const TPoint3D& Shift,
                                   TMatrix4x4& Storage) {
    const TMatrix4x4* pm = GetMatrix();
    Storage = MatMul4x4(MakeTranslation(Shift), pm ? *pm : IdentityMatrix4x4);
    if (Owner && Owner->ListKind == lkBlock) Storage = MatMul4x4(Storage, Owner->BlockMatrix);
    if (Projection.Transform) Storage = MatMul4x4(Storage, *Projection.Transform);
    TCAD_Projection p = Projection;
    p.Transform = &Storage;
    return p;
}

// Snap mode bit 64 offers the insertion point, the local origin, with mode 64. Block entities are
// then snapped only for the first grid cell, inside a block pass.
void TInsert_::Snap(const TPoint& Cursor, const TCAD_Projection& Projection, TCAD_SnapState& State) {
    TPoint c1, c2;
    ApertureSquare(Cursor, c1, c2);
    if (CrossesRect(Projection, c1, c2)) State.Candidates.push_back(this);
    if (SnapModes() & 64) OfferLocalPoint(*this, Projection, Cursor, State, 64, Origin3D);
    TCAD_Block* b = ResolveBlock();
    if (!b || Drawing) return;
    TMatrix4x4 storage;
    const TCAD_Projection p = Combined(Projection, Origin3D, storage);
    TInsertBlockPass pass(*this, *b);
    for (const auto& e : b->Entities->Items) e->Snap(Cursor, p, State);
}

// With no block, or while already drawing, this returns true. Attribute definitions are skipped,
// and only the first grid cell is tested.
bool TInsert_::IsInsideRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    TCAD_Block* b = ResolveBlock();
    if (!b || Drawing) return true;
    TMatrix4x4 storage;
    const TCAD_Projection p = Combined(Projection, Origin3D, storage);
    Drawing = true;
    bool inside = true;
    for (const auto& e : b->Entities->Items)
        if (e->Kind != ekAttdef && !e->IsInsideRect(p, Corner1, Corner2)) {
            inside = false;
            break;
        }
    Drawing = false;
    return inside;
}

// Block entities are tested through the combined projection. Visible attributes are then tested
// with the plain projection.
bool TInsert_::ContainsPoint(const TPoint& Point, const TCAD_Projection& Projection) {
    TCAD_Block* b = ResolveBlock();
    if (!BlockName.empty() && b && !Drawing) {
        TMatrix4x4 storage;
        const TCAD_Projection p = Combined(Projection, Origin3D, storage);
        Drawing = true;
        bool hit = false;
        for (const auto& e : b->Entities->Items)
            if (e->ContainsPoint(Point, p)) {
                hit = true;
                break;
            }
        Drawing = false;
        if (hit) return true;
    }
    if (Attributes)
        for (const auto& e : Attributes->Items) {
            auto* a = dynamic_cast<TAttrib_*>(e.get());
            if (a && !a->IsInvisible() && a->ContainsPoint(Point, Projection)) return true;
        }
    return false;
}

// Every grid cell is tested with its own shift, and the test stops at the first hit.
bool TInsert_::CrossesRect(const TCAD_Projection& Projection, const TPoint& Corner1, const TPoint& Corner2) {
    TCAD_Block* b = ResolveBlock();
    if (b && !Drawing) {
        Drawing = true;
        bool hit = false;
        for (int c = 0; c < ColumnCount && !hit; ++c)
            for (int r = 0; r < RowCount && !hit; ++r) {
                TMatrix4x4 storage;
                const TCAD_Projection p =
                    Combined(Projection, {c * ColumnSpacing, r * RowSpacing, 0}, storage);
                for (const auto& e : b->Entities->Items)
                    if (e->CrossesRect(p, Corner1, Corner2)) {
                        hit = true;
                        break;
                    }
            }
        Drawing = false;
        if (hit) return true;
    }
    if (Attributes)
        for (const auto& e : Attributes->Items) {
            auto* a = dynamic_cast<TAttrib_*>(e.get());
            if (a && !a->IsInvisible() && a->CrossesRect(Projection, Corner1, Corner2)) return true;
        }
    return false;
}

void TInsert_::Translate(const TPoint3D& Offset) {
    // With a Z extrusion the offset is added directly. Otherwise Position goes to world
    // coordinates, takes the offset and goes back, so Offset is always in world units.
    if (PointsEqual3D(Extrusion, ZAxis3D, kCoincidenceEps)) {
        Position = VecAdd3D(Position, Offset);
    } else {
        const TPoint3D w = VecAdd3D(OcsToWcsPoint(Extrusion, Position), Offset);
        Position = WcsToOcsPoint(Extrusion, w);
    }
    OCS.reset();
    SetOCS(Extrusion);
    if (Attributes)
        for (const auto& e : Attributes->Items) e->Translate(Offset);
    NotifyChange(nullptr);
}

// Block entities are intersected while the pass holds the block list's matrix.
bool TInsert_::SnapIntersections(const TPoint& Cursor, int32_t FirstCandidate, TCAD_SnapState& State,
                                 const TCAD_Projection& Projection) {
    TCAD_Block* b = ResolveBlock();
    if (!b || Drawing || b->Entities->Count() == 0) return false;
    TInsertBlockPass pass(*this, *b);
    bool accepted = false;
    // The candidate meets the block's entities as its own candidates; the best point so far
    // competes, and an accepted one is taken over with the candidate as the snapped entity.
    TCAD_SnapState inner;
    for (const auto& e : b->Entities->Items) inner.Candidates.push_back(e.get());
    const int32_t n = static_cast<int32_t>(State.Candidates.size());
    // A negative FirstCandidate starts at 0.
    for (int32_t i = FirstCandidate < 0 ? 0 : FirstCandidate; i < n; ++i) {
        TCAD_Entity* c = State.Candidates[static_cast<size_t>(i)];
        if (!c || c == this) continue;
        // Seeding the inner state with the best point so far means only a nearer point is taken.
        inner.Point = State.Point;
        inner.Mode = State.Mode;
        inner.Distance = State.Distance;
        inner.Entity = nullptr;
        c->SnapIntersections(Cursor, 0, inner, Projection);
        if (inner.Entity && inner.Distance < State.Distance) {
            State.Point = inner.Point;
            State.Mode = inner.Mode;
            State.Distance = inner.Distance;
            State.Entity = inner.Entity;
            accepted = true;
        }
    }
    return accepted;
}

// Sets the block list's matrix to the insert's, or identity, and sets Drawing. The destructor
// clears Drawing and sets identity rather than the previous matrix.
TInsertBlockPass::TInsertBlockPass(TInsert_& Insert, TCAD_Block& Block) : Insert(Insert), Block(Block) {
    const TMatrix4x4* m = Insert.GetMatrix();
    Block.Entities->BlockMatrix = m ? *m : IdentityMatrix4x4;
    Insert.Drawing = true;
}

TInsertBlockPass::~TInsertBlockPass() {
    Insert.Drawing = false;
    Block.Entities->BlockMatrix = IdentityMatrix4x4;
}

// ------------------------------------------------------------------------------------- factory

TCAD_Entity* MakeAttribEntity(TCAD_EntityList* Owner) {
    // Default attribute: height 1, width factor 1, empty text and tag.
    return new TAttrib_(1, 1.0, true, ZAxis3D, 0, 0, Origin3D, "", "", Origin3D, 1, 1, 0, 0, 0, 0, 0, 0, 0,
                        Owner, ekAttrib, "", "", 0, 0);
}

TCAD_Entity* MakeAttdefEntity(TCAD_EntityList* Owner) {
    return new TAttdef_(1, 1.0, true, ZAxis3D, 0, 0, Origin3D, "", "", Origin3D, 1, 1, 0, 0, 0, 0, 0, 0, 0,
                        Owner, ekAttdef, "", "", 0, 0, "");
}

TCAD_Entity* MakeInsertEntity(TCAD_EntityList* Owner) {
    // Default insert: scale 1, 1, 1 with one column and one row, so it draws once.
    return new TInsert_(1, 1.0, true, ZAxis3D, 0, Origin3D, 0, 0, 0, Owner, ekInsert, "", "", {1, 1, 1}, 0, 0,
                        0, 1, 1);
}
