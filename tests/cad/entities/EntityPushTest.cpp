// Every entity changes the model-view matrix only inside a push of its own (TGLPush), so that
// what it applies for itself never reaches the entities drawn after it: drawn on a recorder that
// follows the matrix stack, no entity kind moves the matrix at the depth it was given, and each
// leaves the stack as it found it.
#include "tests/cad/entities/ShapesTestSupport.h"

#include <functional>
#include <memory>
#include <set>

namespace {

// A recorder that follows the model-view stack and notes every matrix change made outside a push.
class TStackWatch : public TGLRecorder {
public:
    int32_t Depth = 0;
    int32_t Changes = 0;            // model-view changes seen, inside a push or not
    std::vector<std::string> Loose; // model-view changes made at the depth the drawing was given

    void MatrixMode(GLenum mode) override {
        FMode = mode;
        TGLRecorder::MatrixMode(mode);
    }
    void PushMatrix() override {
        if (FMode == GL_MODELVIEW) ++Depth;
        TGLRecorder::PushMatrix();
    }
    void PopMatrix() override {
        if (FMode == GL_MODELVIEW) --Depth;
        TGLRecorder::PopMatrix();
    }
    void LoadIdentity() override {
        Change("LoadIdentity");
        TGLRecorder::LoadIdentity();
    }
    void LoadMatrixd(const double m[16]) override {
        Change("LoadMatrixd");
        TGLRecorder::LoadMatrixd(m);
    }
    void LoadMatrixf(const float m[16]) override {
        Change("LoadMatrixf");
        TGLRecorder::LoadMatrixf(m);
    }
    void MultMatrixd(const double m[16]) override {
        Change("MultMatrixd");
        TGLRecorder::MultMatrixd(m);
    }
    void MultMatrixf(const float m[16]) override {
        Change("MultMatrixf");
        TGLRecorder::MultMatrixf(m);
    }
    void Translated(double x, double y, double z) override {
        Change("Translated");
        TGLRecorder::Translated(x, y, z);
    }
    void Rotated(double a, double x, double y, double z) override {
        Change("Rotated");
        TGLRecorder::Rotated(a, x, y, z);
    }
    void Scaled(double x, double y, double z) override {
        Change("Scaled");
        TGLRecorder::Scaled(x, y, z);
    }

private:
    GLenum FMode = GL_MODELVIEW;
    void Change(const char* name) {
        if (FMode != GL_MODELVIEW) return;
        ++Changes;
        if (Depth <= 0) Loose.push_back(name);
    }
};

class EntityPushTest : public ShapesFixture {
protected:
    TStackWatch Watch;
    TRenderContextInfo WatchRci{&Watch};

    // Draws the entity as its list does; answers the model-view changes it made.
    int32_t DrawWatched(TCAD_Entity* e) {
        Watch.Clear();
        Watch.Depth = 0;
        Watch.Changes = 0;
        Watch.Loose.clear();
        e->DoRender(WatchRci, true, true, 0);
        EXPECT_EQ(Watch.Depth, 0) << "the matrix stack was not left as found:\n" << Watch.Names();
        EXPECT_TRUE(Watch.Loose.empty()) << "the matrix was changed outside a push:\n" << Watch.Names();
        return Watch.Changes;
    }
};

// A tilted extrusion gives each entity a matrix of its own, which it must apply inside its push.
const TPoint3D kTilted{0.0, -0.6, 0.8};

TEST_F(EntityPushTest, EveryEntityAppliesItsMatrixInsideAPushOfItsOwn) {
    struct Row {
        const char* what;
        std::function<TCAD_Entity*(TCAD_EntityList&)> make;
    };
    const Row rows[] = {
        {"point",
         [](TCAD_EntityList& l) {
             return l.AddPoint(false, kTilted, 1.0, 0, 30, {1, 2, 3});
         }},
        {"line",
         [](TCAD_EntityList& l) {
             return l.AddLine(1, false, 1.0, kTilted, 2, {0, 0, 0}, {5, 1, 0});
         }},
        {"circle",
         [](TCAD_EntityList& l) {
             return l.AddCircle(1, false, 1.0, kTilted, 2, 0, {1, 2, 3}, 5);
         }},
        {"polyline",
         [](TCAD_EntityList& l) {
             return l.AddLWPolyline(1, false, 1.0, kTilted, 2, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}},
                                    {0.5, 0, 0}, 1, 0, 1.0);
         }},
        {"solid",
         [](TCAD_EntityList& l) {
             return l.AddSolid(1, false, 1.0, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, kTilted, 2);
         }},
        {"arrow",
         [](TCAD_EntityList& l) {
             return l.AddArrow(1, false, 1.0, kTilted, 16, 5, 15, 50, 100, {0, 1, 2});
         }},
        {"round arrow",
         [](TCAD_EntityList& l) {
             return l.AddRoundArrow(1, false, 1.0, kTilted, 12, 0, 180, 50, 2, 7, 50, {1, 0, 0});
         }},
        {"text",
         [](TCAD_EntityList& l) {
             return l.AddText(1, false, 1.0, kTilted, 0, 30, {1, 2, 0}, "Ab", "", {0, 0, 0}, 2.5, 1, 0, 0, 0,
                              0);
         }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        TCAD_Entity* e = r.make(List);
        ASSERT_NE(e, nullptr);
        // Each of these applies a matrix of its own: the check above had something to see.
        EXPECT_GT(DrawWatched(e), 0) << Watch.Names();
    }
}

// Every kind the factory makes, with its defaults: none leaves a matrix change behind.
TEST_F(EntityPushTest, NoKindOfTheFactoryLeavesAMatrixChangeBehind) {
    int32_t kinds = 0;
    for (int kind = 0; kind < 256; ++kind) {
        if (FindEntityMaker(uint8_t(kind)) == nullptr) continue;
        SCOPED_TRACE(kind);
        TCAD_Entity* e = List.CreateEntity(uint8_t(kind));
        ASSERT_NE(e, nullptr);
        e->SetExtrusion(kTilted);
        DrawWatched(e);
        ++kinds;
    }
    EXPECT_GT(kinds, 20);
}

} // namespace
