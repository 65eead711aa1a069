// Entities whose drawing fails part-way, at every drawing call in turn (the GL recorder throws at
// the n-th primitive): the matrix and attribute stacks are left as they were found, and the
// model-view matrix is current again.
#include "cad/core/CADTables.h"
#include "cad/entities/CADArrows.h"
#include "cad/entities/CADCircle.h"
#include "cad/entities/CADHatch.h"
#include "cad/entities/CADInsert.h"
#include "cad/entities/CADLeader.h"
#include "cad/entities/CADLensFlare.h"
#include "cad/entities/CADPlane.h"
#include "platform/scene/SwallowedFailures.h"
#include "tests/cad/core/SceneBufferFixture.h"
#include "tests/support/WarningCapture.h"

#include <QString>

#include <functional>
#include <tuple>

namespace {

// Its own type, so the test's catch takes only the injected throw and any other exception still
// fails the test.
struct TInjectedFailure {};

// A recorder that throws at its FailAt-th primitive (Begin, quadric, tessellated polygon, list
// call or rectangle); FailAt 0 never throws and only counts them.
class TFailingGL : public TGLRecorder {
public:
    // The primitive number that throws. Numbering starts at 1, so 0 matches none.
    int32_t FailAt = 0;
    // Counts primitives since the last reset, including any drawn after the throw if the drawing
    // goes on.
    int32_t Primitives = 0;

    void Begin(GLenum mode) override {
        // The count is taken before forwarding, so the failing primitive is never recorded.
        Primitive();
        TGLRecorder::Begin(mode);
    }
    void Quadric(const TGLQuadric& q) override {
        Primitive();
        TGLRecorder::Quadric(q);
    }
    void TessPolygon(const TGLTessPolygon& p) override {
        Primitive();
        TGLRecorder::TessPolygon(p);
    }
    void CallList(uint32_t name) override {
        Primitive();
        TGLRecorder::CallList(name);
    }
    void CallLists(int32_t n, const uint8_t* codes) override {
        Primitive();
        TGLRecorder::CallLists(n, codes);
    }
    void Rectd(double x1, double y1, double x2, double y2) override {
        Primitive();
        TGLRecorder::Rectd(x1, y1, x2, y2);
    }

private:
    // The count is pre-incremented, so with FailAt 3 the first two calls pass and the third
    // throws.
    void Primitive() {
        if (++Primitives == FailAt) throw TInjectedFailure{};
    }
};

// Each builder adds one entity to the fixture's list and returns it, ready to render.
class FailingDrawingTest : public SceneBufferFixture {
protected:
    TLeader_* Leader(bool blockArrow) {
        if (blockArrow) {
            // Style 0's leader arrow names block "_DOT". The block is added with two lines, so
            // this leader draws its arrow from a block.
            Doc.DimStyles->GetItem(0)->SetWide("DIMLDRBLK", u"_DOT");
            auto b = std::make_unique<TCAD_Block>(&Doc, "_DOT");
            b->SecondName = "_DOT";
            b->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, {0, 0, 0}, {-1, 0.3, 0});
            b->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, {0, 0, 0}, {-1, -0.3, 0});
            Doc.Blocks->Items.push_back(std::move(b));
        }
        auto* l = new TLeader_(1, 1.0, true, ZAxis3D, 7, 0, 0, &List, ekLeader, "");
        List.Add(l);
        // Three vertices give two segments, and ArrowheadFlag 1 asks for the arrow.
        l->Vertices = {{0, 0, 0}, {10, 0, 0}, {15, 5, 0}};
        l->ArrowheadFlag = 1;
        // The leader names its style by the text of style 0's handle.
        l->DimStyleName = QString::fromStdU16String(Doc.DimStyles->GetItem(0)->Handle).toStdString();
        l->NotifyChange(l);
        return l;
    }
    THatch_* Hatch(uint8_t solid) {
        auto* h =
            new THatch_(1, 1.0, true, solid, Origin3D, 0, "ANSI31", ZAxis3D, 7, 0, 0, &List, ekHatch, "");
        List.Add(h);
        // The outer square from 0 to 10 carries hpExternal, and the inner square from 3 to 7 does
        // not. Each is closed by four lines, where (i + 1) % 4 joins the last corner back to the
        // first.
        for (const auto& [flags, a, b] :
             {std::tuple<int32_t, double, double>{hpExternal, 0, 10}, {0, 3, 7}}) {
            TCAD_EntityList* p = h->AddPath(flags);
            const TPoint3D c[4] = {{a, a, 0}, {b, a, 0}, {b, b, 0}, {a, b, 0}};
            for (int i = 0; i < 4; ++i) p->AddLine(1, false, 1.0, ZAxis3D, 0, c[i], c[(i + 1) % 4]);
        }
        THatchpatterndata family; // lines along x, 1 apart
        family.OffsetY = 1;
        h->PatternLines.push_back(family);
        h->NotifyChange(h);
        return h;
    }
    // A 20 by 10 plane of the given kind, added to the given list.
    template <class P> P* Plane(uint8_t kind, TCAD_EntityList* list) {
        auto* p = new P(1, 1.0, true, ZAxis3D, 0, 0, Origin3D, 7, 0, 0, list, kind, "");
        list->Add(p);
        p->Width = 20;
        p->Height = 10;
        p->NotifyChange(p);
        return p;
    }
    TShadowPlane_* ShadowPlane() {
        // The plane and one line at z 5 sit in a new group's list. The light pointing down -z from
        // (0, 0, 10) goes into the fixture's list.
        TCAD_EntityList* casters = Doc.CurrentGroup->Children->AddObject("Casters")->Entities.get();
        auto* p = Plane<TShadowPlane_>(ekShadowPlane, casters);
        p->ShadowLight =
            List.AddLight(1, false, 1.0, {0, 0, 10}, true, 0, 0, 180, 0, 1, 0, 0xFFFFFF, 0, 1, {0, 0, -1});
        casters->AddLine(1, false, 1.0, ZAxis3D, 0, {1, 0, 5}, {2, 0, 5});
        return p;
    }
    TInsert_* Insert() {
        // Block "B" holds a line and a circle, and the insert refers to it by name.
        auto b = std::make_unique<TCAD_Block>(&Doc, "B");
        b->SecondName = "B";
        b->Entities->AddLine(1, false, 1.0, ZAxis3D, 0, {0, 0, 0}, {1, 0, 0});
        b->Entities->AddCircle(1, false, 1.0, ZAxis3D, 2, 0.5, {0, 0, 0}, 1);
        Doc.Blocks->Items.push_back(std::move(b));
        auto* i = new TInsert_(1, 1.0, true, ZAxis3D, 0, Origin3D, 7, 0, 0, &List, ekInsert, "", "B",
                               {1, 1, 1}, 3, 3, 0, 2, 2);
        List.Add(i);
        return i;
    }
    TLensFlare_* LensFlare() {
        auto* f = static_cast<TLensFlare_*>(CreateEntityByClassName("TLensFlare_", &List));
        List.Add(f);
        f->SetPosition({10, 5, 0});
        // Not dynamic and on a fixed clock, so every render draws the same primitives. The
        // counting pass and the failing passes need that same sequence.
        f->Dynamic = false;
        f->Clock = [] { return 100.0; };
        return f;
    }
};

// For each kind, a first render with FailAt 0 counts the primitives. The entity is then rendered
// again, failing at each primitive in turn. After each pass, pushes must equal pops for the
// matrices and the attributes, and the last matrix mode set must be model-view.
TEST_F(FailingDrawingTest, EveryKindLeavesTheStacksAsItFoundThemWhereverItsDrawingFails) {
    const struct Row {
        const char* kind;
        std::function<TCAD_Entity*()> make;
    } rows[] = {
        {"leader with a filled arrow", [this] { return Leader(false); }},
        {"leader with a block arrow", [this] { return Leader(true); }},
        {"solid hatch", [this] { return Hatch(1); }},
        {"pattern hatch", [this] { return Hatch(0); }},
        {"plane", [this] { return Plane<TPlane_>(ekPlane, &List); }},
        {"shadow plane", [this] { return ShadowPlane(); }},
        {"insert", [this] { return Insert(); }},
        {"lens flare", [this] { return LensFlare(); }},
        {"tube",
         [this] {
             TCAD_Entity* c = List.AddCircle(1, false, 1.0, ZAxis3D, 2, 1, {0, 0, 0}, 3);
             c->SetDrawFlags(c->DrawFlags | cfRing);
             return c;
         }},
        {"arrow",
         [this] {
             return List.AddArrow(1, false, 1.0, ZAxis3D, 8, 0.5, 1, 2, 4, {0, 0, 0});
         }},
    };
    ForgetSwallowedFailures();
    const TWarningCapture quiet; // a caster's failure inside the shadow plane is logged
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        // Each entity is made once and rendered many times. Entities from earlier rows stay in the
        // list but are not rendered.
        TCAD_Entity* e = row.make();
        TFailingGL gl;
        TRenderContextInfo rci(&gl);
        // The context draws on the failing recorder but uses the fixture's buffer and viewport.
        rci.Buffer = Rci.Buffer;
        rci.ViewportWidth = Rci.ViewportWidth;
        rci.ViewportHeight = Rci.ViewportHeight;
        e->DoRender(rci, true, true, 0);
        const int32_t primitives = gl.Primitives;
        ASSERT_GT(primitives, 0);
        for (int32_t at = 1; at <= primitives; ++at) {
            SCOPED_TRACE("failing at primitive " + std::to_string(at));
            // Records, count and render cache are reset, so each pass starts as the counting pass
            // did.
            gl.Clear();
            gl.Primitives = 0;
            gl.FailAt = at;
            rci.Cache.Reset();
            try {
                e->DoRender(rci, true, true, 0);
            } catch (const TInjectedFailure&) {
            }
            // A failure caught inside the entity lets the drawing go on, so the count can pass the
            // failing number.
            EXPECT_GE(gl.Primitives, at);
            EXPECT_EQ(gl.Count("PushMatrix"), gl.Count("PopMatrix")) << gl.Names();
            EXPECT_EQ(gl.Count("PushAttrib"), gl.Count("PopAttrib")) << gl.Names();
            const auto modes = gl.All("MatrixMode");
            // Checked only when the drawing set a matrix mode at all.
            if (!modes.empty()) {
                EXPECT_EQ(modes.back().Args[0], GL_MODELVIEW);
            }
        }
    }
}

} // namespace
