#pragma once
// A document with one entity list drawn on the GL recorder, and simple projections for the
// pick and snap tests.

#include "cad/core/CADDocument.h"
#include "cad/core/CADEntityList.h"
#include "platform/scene/GLRecorder.h"
#include "platform/scene/GLRenderContext.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

// The document holds its defaults (layer "0", line types) as a host form's document does.
struct DefaultDocument : TCAD_Document {
    DefaultDocument() { Clear(true); }
};

class ShapesFixture : public ::testing::Test {
protected:
    DefaultDocument Doc;
    TCAD_EntityList List{&Doc, lkNormal};
    TGLRecorder GL;
    TRenderContextInfo Rci{&GL};

    void TearDown() override {
        EXPECT_EQ(GL.NonFinite, 0) << "a non-finite value reached GL:\n" << GL.Names();
    }

    // Draws one entity as its list does (colour, line width, polygon mode, then its commands).
    void Draw(TCAD_Entity* e) {
        GL.Clear();
        e->DoRender(Rci, true, true, 0);
    }

    // The records of one name, in order.
    std::vector<TGLRecord> All(const std::string& name) const { return GL.All(name); }

    // The primitives of one GL mode (vertex lists between Begin(mode) and End).
    std::vector<std::vector<std::vector<double>>> Primitives(GLenum mode) const {
        std::vector<std::vector<std::vector<double>>> out;
        for (int32_t n = 0; n < GL.Count("Begin"); ++n) {
            GLenum m = 0;
            const auto v = GL.Primitive(n, &m);
            if (m == mode) out.push_back(v);
        }
        return out;
    }

    // Normal3d records directly after Begin(mode).
    std::vector<std::vector<double>> NormalsOf(GLenum mode) const {
        std::vector<std::vector<double>> out;
        for (size_t i = 0; i + 1 < GL.Records.size(); ++i)
            if (GL.Records[i].Name == "Begin" && GL.Records[i].Args[0] == mode &&
                GL.Records[i + 1].Name == "Normal3d")
                out.push_back(GL.Records[i + 1].Args);
        return out;
    }

    // Seen from above: pixel = (200 + 10 x, 200 - 10 y).
    static TCAD_Projection Top() {
        TCAD_Projection p;
        p.WorldToScreen = [](const TPoint3D& q, const TMatrix4x4* m) {
            const TPoint3D w = m ? TransformPointAffine(*m, q) : q;
            return TPoint{static_cast<int32_t>(std::lround(200 + 10 * w.x)),
                          static_cast<int32_t>(std::lround(200 - 10 * w.y))};
        };
        return p;
    }
    // Seen from the front (looking along +y): pixel = (200 + 10 x, 200 - 10 z).
    static TCAD_Projection Side() {
        TCAD_Projection p;
        p.WorldToScreen = [](const TPoint3D& q, const TMatrix4x4* m) {
            const TPoint3D w = m ? TransformPointAffine(*m, q) : q;
            return TPoint{static_cast<int32_t>(std::lround(200 + 10 * w.x)),
                          static_cast<int32_t>(std::lround(200 - 10 * w.z))};
        };
        return p;
    }
    // The pixel of a world point in Top().
    static TPoint TopPixel(double x, double y) {
        return TPoint{static_cast<int32_t>(std::lround(200 + 10 * x)),
                      static_cast<int32_t>(std::lround(200 - 10 * y))};
    }
};

inline void ExpectPoint(const TPoint3D& got, const TPoint3D& want, double eps = 1e-9) {
    EXPECT_NEAR(got.x, want.x, eps);
    EXPECT_NEAR(got.y, want.y, eps);
    EXPECT_NEAR(got.z, want.z, eps);
}
