// The entity base.
#include "cad/core/CADEntities.h"

#include "cad/core/CADDocument.h"
#include "cad/core/CADEntityList.h"
#include "cad/core/NuvResXPlorer.h"
#include "geometry/CADUtilitiesGL.h"
#include "platform/scene/DevicePixels.h"
#include "platform/scene/GLMaterials.h"
#include "platform/win/ScopeExit.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

// A LineTypeScale of 0 is stored as 1.0. Every other argument is stored as given before the colour
// is resolved through SetColor below.
TCAD_Entity::TCAD_Entity(uint8_t LineWeight, double LineTypeScale, bool Visible, const TPoint3D& Extrusion,
                         int16_t Color, int32_t LayerId, int32_t LineTypeId, double Thickness,
                         TCAD_EntityList* Owner, uint8_t Kind, const std::string& Handle)
    : Kind(Kind), Owner(Owner), LayerId(LayerId), LineTypeId(LineTypeId),
      LineTypeScale(LineTypeScale == 0 ? 1.0 : LineTypeScale), Visible(Visible), LineWeight(LineWeight),
      Handle(Handle), Extrusion(Extrusion), Thickness(Thickness) {
    ObjectStyle |= osDirect;
    // The palette entry of the colour (the stored value differs from the new one only when the
    // colour is not 0, so set it directly first).
    this->Color = static_cast<int16_t>(Color + 1);
    // SetColor acquires the palette entry only when the owner list has a document. With no owner
    // the value is still stored, but ColorEntry stays null. Its StructureChanged and DoModified
    // calls also run here, during construction.
    SetColor(Color);
}

TCAD_Entity::~TCAD_Entity() {
    // The palette is found again through Owner's document, so the entry is released only while the
    // entity still reaches that document.
    if (ColorEntry)
        if (TNuvCADColors* p = Palette()) p->Release(ColorEntry);
    ColorEntry = nullptr;
    LineTypeCache.reset();
    Material = nullptr;
    OCS.reset();
}

TCAD_Document* TCAD_Entity::Document() const {
    return Owner ? Owner->Document : nullptr;
}

TNuvCADColors* TCAD_Entity::Palette() const {
    TCAD_Document* d = Document();
    return d ? d->GetPalette() : nullptr;
}

int32_t TCAD_Entity::SnapModes() const {
    TCAD_Document* d = Document();
    return d ? d->Globals->GetSnapModes() : 0;
}

void TCAD_Entity::BuildList(TRenderContextInfo&, uint8_t) {}

void TCAD_Entity::DoRender(TRenderContextInfo& rci, bool RenderSelf, bool RenderChildren, uint8_t Mode) {
    if (!(DrawFlags & dfKeepColor)) ApplyColor(rci);
    {
        // TGLPush saves GL_LINE_BIT, so the line width set next is restored when this block ends,
        // even if rendering throws.
        const TGLPush lineWidth(*rci.GL, GL_LINE_BIT);
        ApplyLineWidth(rci, Mode);
        rci.GL->PolygonMode(GL_FRONT_AND_BACK, GetPolygonMode());
        TGLNuvSceneObject::DoRender(rci, RenderSelf, RenderChildren, Mode);
    }
    // With materials ignored (a shadow pass) nothing was applied, so the caller's blending stays.
    if (rci.IgnoreMaterials) return;
    // This undoes what ApplyColor set: the material is unapplied, and blending and alpha testing
    // are turned off. The next entity then starts from an opaque state.
    if (Material) Material->UnApply(rci);
    rci.Cache.Disable(GL_BLEND);
    rci.Cache.Disable(GL_ALPHA_TEST);
}

void TCAD_Entity::NotifyChange(TPersistent* Sender) {
    // Changes to face properties (material colours) keep the line-type cache and do not fire
    // OnChange. Every sender still marks bounds and matrix dirty. OnChange is the hook the owner
    // list wires to its EntityChanged.
    if (!dynamic_cast<TGLNuvFaceProperties*>(Sender)) {
        LineTypeCache.reset();
        if (OnChange) OnChange(Sender);
    }
    State |= esBoundsDirty | esMatrixDirty;
    StructureChanged();
    TGLNuvSceneObject::NotifyChange(Sender);
}

GLenum TCAD_Entity::GetPolygonMode() {
    TCAD_Document* d = Document();
    // Without a document the mode is fill; a document fill mode of 0 gives wireframe.
    const int16_t fill = d ? d->Globals->GetFillMode() : 1;
    return fill != 0 ? GL_FILL : GL_LINE;
}

void TCAD_Entity::CalcMatrix() {
    OCS.reset();
    // These kinds always take the world Z axis. Because SetOCS also writes Extrusion (except for
    // lines), their Extrusion is reset to Z and their OCS stays the identity.
    if (Kind == ekPoint || Kind == ekSpline || Kind == ekLeader)
        SetOCS(ZAxis3D);
    else
        SetOCS(Extrusion);
}

void TCAD_Entity::ApplyEntry(TRenderContextInfo& rci, TNuvCADColor* Entry, bool ForceUnlit) {
    if (!Entry) return;
    // A lit entity uses the entry's own front and back materials. Otherwise only the emission
    // carries the colour.
    if (IsLighted() && !ForceUnlit) {
        Entry->FrontFace->Apply(rci, GL_FRONT);
        Entry->BackFace->Apply(rci, GL_BACK);
        return;
    }
    TGLMaterialColors f;
    const auto& fe = Entry->FrontFace;
    f.Emission = fe->Emission->Color;
    // Ambient, diffuse and specular become black but keep the front alphas, so an unlit colour
    // keeps its transparency. The back face is fully opaque.
    f.Ambient = {0, 0, 0, fe->Ambient->Alpha()};
    f.Diffuse = {0, 0, 0, fe->Diffuse->Alpha()};
    f.Specular = {0, 0, 0, fe->Specular->Alpha()};
    f.Shininess = fe->Shininess;
    rci.Cache.SetMaterialColors(GL_FRONT, f);
    TGLMaterialColors b;
    b.Emission = Entry->BackFace->Emission->Color;
    b.Ambient = b.Diffuse = b.Specular = {0, 0, 0, 1};
    b.Shininess = Entry->BackFace->Shininess;
    rci.Cache.SetMaterialColors(GL_BACK, b);
}

// Resolves which colour to draw. Color 256 takes the layer's colour, or 7 when the layer is not
// found. Color 0 takes the owner's BlockColor inside a block list, and otherwise the mode's
// fallback. Any other colour, or an own (-2) result, uses the entity's Material or ColorEntry.
// Example: SelectionDrawMode 1, DrawState 0, Color 0, a non-block list gives 7, drawn from palette
// entry 7 with lighting.
void TCAD_Entity::ApplyColor(TRenderContextInfo& rci) {
    if (rci.IgnoreMaterials) return;
    TCAD_Document* doc = Document();
    const int32_t H = doc ? doc->Fang->SelectionDrawMode : 0;
    const uint8_t D = Owner ? Owner->DrawState : 0;
    const bool block = Owner && Owner->ListKind == lkBlock;
    auto layerColor = [&]() -> int32_t {
        if (doc) {
            const int32_t i = doc->Layers->IndexOfId(LayerId);
            if (i >= 0) return doc->Layers->GetItem(i)->Color;
        }
        return 7;
    };
    const int32_t own = -2;
    int32_t C = own;
    bool unlit = false;
    auto byColor = [&](int32_t byBlockElse) {
        if (Color == 256) return layerColor();
        if (Color == 0) return block ? (Owner ? Owner->BlockColor : own) : byBlockElse;
        return own;
    };
    // H is nonzero only when a document exists, so the highlight branches that read doc->Fang
    // always have a document.
    switch (H) {
    case 0:
        C = byColor(own);
        break;
    case 1:
        if (D == 0)
            C = byColor(7);
        else if (D == 1)
            C = doc->Fang->HighlightColor, unlit = true;
        else
            C = doc->Fang->SecondHighlightColor, unlit = true;
        break;
    case 3:
        if (D == 0 || D == 2)
            C = byColor(own);
        else if (D == 1)
            C = doc->Fang->HighlightColor, unlit = true;
        else
            C = own;
        break;
    default:
        C = own;
        break;
    }
    // For an own colour, a material takes precedence over the entity's palette entry.
    if (C == own) {
        if (Material)
            Material->Apply(rci);
        else
            ApplyEntry(rci, ColorEntry, false);
        return;
    }
    TNuvCADColors* pal = Palette();
    if (!pal) return;
    TNuvCADColor* e = pal->Acquire(C);
    {
        // The temporarily acquired entry is released on every exit from this block.
        const TScopeExit release([&] { pal->Release(e); });
        if (Material) {
            if (!rci.IgnoreBlendingRequests) {
                switch (Material->Blending) {
                case TBlendingMode::Opaque:
                    rci.Cache.Disable(GL_BLEND);
                    rci.Cache.Disable(GL_ALPHA_TEST);
                    break;
                case TBlendingMode::Transparency:
                    rci.Cache.Enable(GL_BLEND);
                    rci.Cache.Enable(GL_ALPHA_TEST);
                    rci.GL->BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                    break;
                case TBlendingMode::Additive:
                    rci.Cache.Enable(GL_BLEND);
                    rci.Cache.Enable(GL_ALPHA_TEST);
                    rci.GL->BlendFunc(GL_SRC_ALPHA, GL_ONE);
                    break;
                }
            }
            // The material's front alphas are written into the acquired palette entry, so a layer,
            // block or highlight colour keeps the material's transparency.
            e->FrontFace->Ambient->Color[3] = Material->Front.Ambient[3];
            e->FrontFace->Diffuse->Color[3] = Material->Front.Diffuse[3];
            e->FrontFace->Specular->Color[3] = Material->Front.Specular[3];
            e->FrontFace->Emission->Color[3] = Material->Front.Emission[3];
        }
        ApplyEntry(rci, e, unlit);
    }
}

void TCAD_Entity::ApplyLineWidth(TRenderContextInfo& rci, uint8_t Mode) {
    // The owner list adds its highlight and selection bonuses. An entity without an owner uses its
    // bare LineWeight.
    const uint8_t w = Owner ? Owner->LineWidthFor(this, Mode) : LineWeight;
    // The weight is in logical pixels: as thick on a screen of a higher device pixel ratio.
    rci.GL->LineWidth(DeviceLineWidth(w, rci.DevicePixelRatio));
}

// Draws one wall from edge A-B up to its copy raised by Thickness along local z. Example:
// A=(0,0,0), B=(1,0,0), Thickness 2 gives cross (1,0,0)×(0,0,2)=(0,-2,0), so the normal is
// (0,-1,0). A Thickness of 0 makes the cross product zero, so nothing is drawn.
void TCAD_Entity::DrawExtrudedEdge(TRenderContextInfo& rci, const TPoint3D& A0, const TPoint3D& B0,
                                   bool TwoSided) {
    TPoint3D A = A0, B = B0;
    TPoint3D A1{A.x, A.y, A.z + Thickness}, B1{B.x, B.y, B.z + Thickness};
    const TPoint3D c = VecCross(VecSub3D(B, A), VecSub3D(A1, A));
    if (VecLength(c) == 0 || !IsFinitePoint(c)) return; // no wall without a normal
    TPoint3D n = VecNormalize(c);
    if (!IsFinitePoint(n)) return;
    // With Thickness -2 the cross product is (0,2,0). Swapping the bottom and top points and
    // negating the normal gives (0,-1,0) again, so the wall faces the same way whatever the sign.
    if (Thickness < 0) {
        std::swap(A, A1);
        std::swap(B, B1);
        n = VecNegate(n);
    }
    // Textures are generated only for filled polygons with a named material. The eye-linear S and
    // T planes are the OCS X and Y axes of the wall normal, so the texture lies flat on the wall.
    const bool tex = !MaterialName.empty() && GetPolygonMode() == GL_FILL;
    if (tex) {
        const TPoint3D ax = OcsToWcsPoint(n, XAxis3D), ay = OcsToWcsPoint(n, YAxis3D);
        const float ps[4] = {float(ax.x), float(ax.y), float(ax.z), 0};
        const float pt[4] = {float(ay.x), float(ay.y), float(ay.z), 0};
        rci.GL->TexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
        rci.GL->TexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
        rci.GL->TexGenfv(GL_S, GL_EYE_PLANE, ps);
        rci.GL->TexGenfv(GL_T, GL_EYE_PLANE, pt);
        rci.GL->Enable(GL_TEXTURE_GEN_S);
        rci.GL->Enable(GL_TEXTURE_GEN_T);
    }
    rci.GL->Begin(GL_TRIANGLE_STRIP);
    rci.GL->Normal3d(n.x, n.y, n.z);
    // The strip order A, B, A1, B1 forms the wall's two triangles. The two-sided pass reverses the
    // winding and the normal for the back.
    for (const TPoint3D& p : {A, B, A1, B1}) rci.GL->Vertex3d(p.x, p.y, p.z);
    rci.GL->End();
    if (TwoSided) {
        rci.GL->Begin(GL_TRIANGLE_STRIP);
        rci.GL->Normal3d(-n.x, -n.y, -n.z);
        for (const TPoint3D& p : {B, A, B1, A1}) rci.GL->Vertex3d(p.x, p.y, p.z);
        rci.GL->End();
    }
    if (tex) {
        rci.GL->Disable(GL_TEXTURE_GEN_S);
        rci.GL->Disable(GL_TEXTURE_GEN_T);
    }
}

void TCAD_Entity::AssignEntity(const TPersistent* Source) {
    auto* s = dynamic_cast<const TCAD_Entity*>(Source);
    // A source that is not an entity only goes through the base class Assign.
    if (!s) {
        TGLNuvSceneObject::Assign(Source);
        return;
    }
    LineTypeScale = s->LineTypeScale;
    Visible = s->Visible;
    // The palette entry is swapped only when the colours differ. Without a palette just the index
    // is copied. This method copies neither Handle, LineWeight, DrawFlags, Kind nor Owner.
    if (s->Color != Color) {
        if (TNuvCADColors* p = Palette()) {
            if (ColorEntry) p->Release(ColorEntry);
            ColorEntry = p->Acquire(s->Color);
        }
        Color = s->Color;
    }
    LayerId = s->LayerId;
    LineTypeId = s->LineTypeId;
    Extrusion = s->Extrusion;
    MaterialName = s->MaterialName;
    Thickness = s->Thickness;
    TGLNuvSceneObject::Assign(Source);
    // One NotifyChange at the end covers all copied fields, marking bounds and matrix dirty and
    // reaching the owner list.
    NotifyChange(this);
}

void TCAD_Entity::DoModified() {
    if (OnModified) OnModified(this);
}

void TCAD_Entity::SetOCS(const TPoint3D& N) {
    // SetOCS always leaves OCS allocated, reset to the identity before any axis is built.
    if (!OCS) OCS = std::make_unique<TMatrix4x4>();
    *OCS = IdentityMatrix4x4;
    // Lines keep the identity and leave their Extrusion unchanged.
    if (Kind == ekLine) return;
    Extrusion = N;
    if (PointsEqual3D(N, ZAxis3D, kCoincidenceEps)) return;
    // This is the DXF arbitrary-axis rule. A normal close to world Z (both |x| and |y| below the
    // limit) takes Y×N as its X axis; any other normal takes Z×N.
    TPoint3D ax = (std::fabs(N.x) >= kArbitraryAxisLimit || std::fabs(N.y) >= kArbitraryAxisLimit)
                      ? VecCross(ZAxis3D, N)
                      : VecCross(YAxis3D, N);
    ax = VecNormalize(ax);
    const TPoint3D ay = VecNormalize(VecCross(N, ax));
    if (!IsFinitePoint(ax) || !IsFinitePoint(ay)) return; // a zero normal keeps the identity
    *OCS = MakeBasisMatrix(ax, ay, N);
}

bool TCAD_Entity::ContainsPoint(const TPoint&, const TCAD_Projection&) {
    return false;
}

void TCAD_Entity::Translate(const TPoint3D&) {
    NotifyChange(this);
}

bool TCAD_Entity::SnapIntersections(const TPoint&, int32_t, TCAD_SnapState&, const TCAD_Projection&) {
    return false;
}

void TCAD_Entity::SetColor(int16_t Value) {
    // This comparison is why the constructor first stores Color+1.
    if (Value == Color) return;
    TNuvCADColors* p = Palette();
    // Without a palette the previous ColorEntry is kept while Color changes.
    if (p) {
        if (ColorEntry) p->Release(ColorEntry);
        ColorEntry = p->Acquire(Value);
    }
    Color = Value;
    StructureChanged();
    DoModified();
}

// Each generated setter returns early on an equal value. Otherwise it stores the value, marks
// bounds and matrix dirty through NotifyChange, then fires OnModified.
#define QUELVO_SETTER(Name, Field, Type)                                                                     \
    void TCAD_Entity::Name(Type Value) {                                                                     \
        if (Field == Value) return;                                                                          \
        Field = Value;                                                                                       \
        NotifyChange(this);                                                                                  \
        DoModified();                                                                                        \
    }
QUELVO_SETTER(SetHandle, Handle, const std::string&)
QUELVO_SETTER(SetVisible, Visible, bool)
QUELVO_SETTER(SetThickness, Thickness, double)
QUELVO_SETTER(SetDrawFlags, DrawFlags, uint32_t)
QUELVO_SETTER(SetLayerId, LayerId, int32_t)
QUELVO_SETTER(SetLineTypeId, LineTypeId, int32_t)
QUELVO_SETTER(SetLineWeight, LineWeight, uint8_t)
#undef QUELVO_SETTER

void TCAD_Entity::SetHighlighted(bool Value) {
    // There is no equality check, so setting the same value still notifies and marks the entity
    // modified.
    if (Value)
        DrawFlags |= dfHighlighted;
    else
        DrawFlags &= ~dfHighlighted;
    NotifyChange(this);
    DoModified();
}

void TCAD_Entity::SetExtrusion(const TPoint3D& Value) {
    // The comparison uses the raw value but the stored value is normalised. With Extrusion
    // (0,0,1), passing (0,0,2) is not equal, stores (0,0,1) again, and still notifies.
    if (PointsEqual3D(Extrusion, Value, kCoincidenceEps)) return;
    const TPoint3D n = VecNormalize(Value);
    if (!IsFinitePoint(n)) return; // a zero direction has no plane
    Extrusion = n;
    SetOCS(Extrusion);
    NotifyChange(this);
    DoModified();
}

void TCAD_Entity::SetLighted(bool Value) {
    // The state bit is inverted: a set esUnlit means unlit. This setter fires no OnModified.
    if (Value)
        State &= static_cast<uint8_t>(~esUnlit);
    else
        State |= esUnlit;
    NotifyChange(this);
}

QImage LoadMaterialPicture(const std::string& Name) {
    QImage img;
    if (Name.empty()) return img;
    const QString file = QString::fromLocal8Bit(Name.c_str());
    // An existing file wins even when it fails to load. That case returns a null picture without
    // trying the program's resources.
    if (QFileInfo(file).isFile()) {
        img.load(file);
        return img;
    }
    // The program's own resources.
    const std::string program = TNuvResourceReader::ProgramFile();
    TNuvResourceReader reader;
    reader.Open(program);
    const TNuvResource* r = reader.GetResourceList()->Find(Name);
    if (!r) return img;
    // Only bitmap and raw-data resources are loaded; a resource of any other type gives a null
    // picture.
    if (r->TypeIndex == ResourceTypeIndex(kResourceBitmap)) {
        img.load(QString::fromStdString(TNuvResourceReader::ResourcePath(program, kResourceBitmap, Name)));
    } else if (r->TypeIndex == ResourceTypeIndex(kResourceRawData)) {
        QFile stream(
            QString::fromStdString(TNuvResourceReader::ResourcePath(program, kResourceRawData, Name)));
        if (stream.open(QIODevice::ReadOnly)) img.loadFromData(stream.readAll());
    }
    return img;
}

void TCAD_Entity::SetMaterialName(const std::string& Name) {
    // The name is stored even without a material library. Without a document, Material and
    // MaterialLibrary keep their previous values.
    MaterialName = Name;
    TCAD_Document* d = Document();
    TGLMaterialLibrary* lib = d ? d->GetMaterialLibrary() : nullptr;
    if (lib) {
        TGLLibMaterial* m = lib->LibMaterialByName(Name);
        if (!m) {
            const QImage img = LoadMaterialPicture(Name);
            // When neither the library nor a picture has the name, Material becomes null and the
            // entity is drawn with its palette colour.
            if (!img.isNull()) lib->AddTextureMaterial(Name, img);
            m = lib->LibMaterialByName(Name);
        }
        MaterialLibrary = lib;
        Material = m;
    }
    DoModified();
}

bool TCAD_Entity::IsOnVisibleLayer() const {
    TCAD_Document* d = Document();
    return d ? d->Layers->IsLayerOn(LayerId) : true;
}

const TMatrix4x4* TCAD_Entity::GetMatrix() {
    // A rebuilt matrix marks the bounds dirty, because WidenBounds stores points already taken
    // through this matrix.
    if (State & esMatrixDirty) {
        CalcMatrix();
        State &= static_cast<uint8_t>(~esMatrixDirty);
        State |= esBoundsDirty;
    }
    return OCS.get();
}

void TCAD_Entity::ResetBounds() {
    // The extremes are inverted so that the first WidenBounds sets both corners.
    BoundsMax = {-2147483647.0, -2147483647.0, -2147483647.0};
    BoundsMin = {2147483647.0, 2147483647.0, 2147483647.0};
}

// Max and Min are only widened, never reset, so the caller sets their starting values. Hidden
// entities and entities on layers that are off contribute nothing.
bool TCAD_Entity::GetBounds(TPoint3D& Max, TPoint3D& Min) {
    if (!IsOnVisibleLayer() || !Visible) return false;
    GetMatrix();
    // Inserts recalculate on every call, whatever the dirty bit says.
    if ((State & esBoundsDirty) || Kind == ekInsert) {
        ResetBounds();
        CalcBounds();
    }
    // The dirty bit is cleared only by the kind's CalcBounds. While it stays set, the caller's
    // bounds are left untouched and false is returned.
    if (State & esBoundsDirty) return false;
    VecMax3D(Max, BoundsMax);
    VecMin3D(Min, BoundsMin);
    return true;
}

void TCAD_Entity::WidenBounds(const TPoint3D& P) {
    const TMatrix4x4* m = GetMatrix();
    const TPoint3D w = m ? TransformPointAffine(*m, P) : P;
    // Points that come out NaN or infinite are skipped, so they never widen the box.
    if (!IsFinitePoint(w)) return;
    VecMax3D(BoundsMax, w);
    VecMin3D(BoundsMin, w);
}

bool TCAD_Entity::OfferSnapPoint(const TPoint& ScreenPoint, const TPoint& Cursor, TCAD_SnapState& S,
                                 int32_t Mode, const TPoint3D& WorldPoint) {
    // Uses the squared pixel distance, so an offset of (3,4) gives 25. Only a strictly nearer
    // point replaces the current one, so ties keep the earlier point and NaN never wins. The first
    // offer beats the initial 1e300.
    const double d = SqrDistanceTPoint(ScreenPoint, Cursor);
    if (!(d < S.Distance)) return false;
    S.Distance = d;
    S.Mode = Mode;
    S.Point = WorldPoint;
    return true;
}

TPoint TCAD_Entity::Project(const TCAD_Projection& Projection, const TPoint3D& P) {
    // Without a projector the result is a default TPoint.
    if (!Projection.WorldToScreen) return {};
    return Projection.WorldToScreen(P, MatMul4x4Opt(GetMatrix(), Projection.Transform));
}
