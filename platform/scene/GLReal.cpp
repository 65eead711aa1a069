// The GL call interface on the current OpenGL context.
#include "platform/scene/GLCalls.h"

#include "platform/scene/GLDriverCall.h"

#include <GL/glu.h>
#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>

#include <cmath>

namespace {

// GLU's tessellator calls these back inside its region: the program's code runs outside it, and
// its calls into the driver stand in regions of their own.
void TessBegin(GLenum mode) {
    // TessBegin, TessEnd and TessVertex are the callbacks that TessPolygon registers with the
    // tessellator. Each opens its own driver region, so the immediate-mode calls they make are
    // counted apart from kRegionTessPolygon.
    const TGLOutsideDriver outside;
    QUELVO_GL_CALL("glBegin");
    glBegin(mode);
}
void TessEnd() {
    const TGLOutsideDriver outside;
    QUELVO_GL_CALL("glEnd");
    glEnd();
}
void TessVertex(void* data, void* polygon) {
    const TGLOutsideDriver outside;
    // data is either the vertex address that TessPolygon passed to gluTessVertex, or a vertex that
    // CombineKeep allocated where contours cross.
    const auto* v = static_cast<const TGLTessVertex*>(data);
    // polygon is the pointer given to gluTessBeginPolygon, so TexCoords is read from the polygon
    // being drawn. When it is false, only positions are sent.
    if (static_cast<const TGLTessPolygon*>(polygon)->TexCoords) {
        QUELVO_GL_CALL("glTexCoord2d");
        glTexCoord2d(v->S, v->T);
    }
    QUELVO_GL_CALL("glVertex3d");
    glVertex3d(v->X, v->Y, v->Z);
}
// The occlusion-query entry points of the current context (OpenGL 1.5 or ARB_occlusion_query),
// looked up once per context; null when the context has none.
constexpr GLenum kSamplesPassed = 0x8914; // GL_SAMPLES_PASSED
constexpr GLenum kQueryResult = 0x8866;   // GL_QUERY_RESULT
// Function pointers from getProcAddress. Any entry stays null when neither its core name nor its
// ARB name resolves.
struct TQueryFunctions {
    void (*Gen)(GLsizei, GLuint*) = nullptr;
    void (*Delete)(GLsizei, const GLuint*) = nullptr;
    void (*Begin)(GLenum, GLuint) = nullptr;
    void (*End)(GLenum) = nullptr;
    void (*GetObjectuiv)(GLuint, GLenum, GLuint*) = nullptr;
};
// Per thread, remembers the last current context and looks the entry points up again only when a
// different context is current. Each one tries the core name first and the ARB name second. The
// table counts only when all five resolved, so callers never get a partial set.
const TQueryFunctions* Queries() {
    static thread_local const QOpenGLContext* known = nullptr;
    static thread_local TQueryFunctions f;
    static thread_local bool ok = false;
    QOpenGLContext* c = QOpenGLContext::currentContext();
    // With no current context there are no queries, and the remembered context is left as it was.
    if (!c) return nullptr;
    if (c != known) {
        known = c;
        auto get = [c](const char* a, const char* b) {
            QFunctionPointer p = c->getProcAddress(a);
            return p ? p : c->getProcAddress(b);
        };
        f.Gen = reinterpret_cast<decltype(f.Gen)>(get("glGenQueries", "glGenQueriesARB"));
        f.Delete = reinterpret_cast<decltype(f.Delete)>(get("glDeleteQueries", "glDeleteQueriesARB"));
        f.Begin = reinterpret_cast<decltype(f.Begin)>(get("glBeginQuery", "glBeginQueryARB"));
        f.End = reinterpret_cast<decltype(f.End)>(get("glEndQuery", "glEndQueryARB"));
        f.GetObjectuiv =
            reinterpret_cast<decltype(f.GetObjectuiv)>(get("glGetQueryObjectuiv", "glGetQueryObjectuivARB"));
        ok = f.Gen && f.Delete && f.Begin && f.End && f.GetObjectuiv;
    }
    return ok ? &f : nullptr;
}

// The region names of the calls TGLReal makes in a body of its own: kRegionGenTexture ...
#define QUELVO_GL_REGION_Gl(Method, Region)
// Only rows marked Own get a name constant: a GenTexture row yields kRegionGenTexture, holding its
// Region column as a string. Gl rows expand to nothing.
#define QUELVO_GL_REGION_Own(Method, Region) constexpr const char kRegion##Method[] = #Region;
#define QUELVO_GL_REGION(Ret, Method, Params, Args, Region, Default, Real, Record)                           \
    QUELVO_GL_REGION_##Real(Method, Region)
QUELVO_GL_CALLS(QUELVO_GL_REGION)
#undef QUELVO_GL_REGION

// Each call of the table: the driver's function in its region, or a body of TGLReal's own.
#define QUELVO_GL_REAL_Gl(Ret, Method, Params, Args, Region)                                                 \
    Ret Method Params override {                                                                             \
        QUELVO_GL_CALL(#Region);                                                                             \
        return Region Args;                                                                                  \
    }
#define QUELVO_GL_REAL_Own(Ret, Method, Params, Args, Region) Ret Method Params override;
#define QUELVO_GL_REAL(Ret, Method, Params, Args, Region, Default, Real, Record)                             \
    QUELVO_GL_REAL_##Real(Ret, Method, Params, Args, Region)

class TGLReal final : public TGLCalls {
public:
    // A Gl row becomes an inline body that opens the region named by its Region column and
    // forwards Args to the driver function of that name. Own rows are only declared here and
    // defined further down.
    QUELVO_GL_CALLS(QUELVO_GL_REAL)
    const void* CurrentGroup() const override {
        QOpenGLContext* c = QOpenGLContext::currentContext();
        return c ? static_cast<const void*>(c->shareGroup()) : nullptr;
    }

protected:
    QUELVO_GL_STACK_CALLS(QUELVO_GL_REAL)

private:
    // Points at the vertex list of the TessPolygon call in progress, so the static CombineKeep can
    // hand over what it allocates. It is null outside that call.
    static inline std::vector<TGLTessVertex*>* FCombined = nullptr;
    // Called where contours cross or vertices merge. GLU gives the position, and the texture
    // coordinates are the weighted sum of the non-null neighbours. For example, weights 0.5 and
    // 0.5 on vertices with S 0 and 1 give S 0.5.
    static void CombineKeep(GLdouble coords[3], void* data[4], GLfloat weight[4], void** out, void*) {
        const TGLOutsideDriver outside;
        auto* v = new TGLTessVertex{coords[0], coords[1], coords[2], 0, 0};
        for (int i = 0; i < 4; ++i)
            if (data[i]) {
                v->S += weight[i] * static_cast<TGLTessVertex*>(data[i])->S;
                v->T += weight[i] * static_cast<TGLTessVertex*>(data[i])->T;
            }
        // The new vertex must outlive the tessellator's use of it, so it is kept here and deleted
        // only after gluDeleteTess.
        if (FCombined) FCombined->push_back(v);
        *out = v;
    }
};

#undef QUELVO_GL_REAL
#undef QUELVO_GL_REAL_Gl
#undef QUELVO_GL_REAL_Own
#undef QUELVO_GL_REGION_Gl
#undef QUELVO_GL_REGION_Own

uint32_t TGLReal::GenTexture() {
    QUELVO_GL_CALL(kRegionGenTexture);
    GLuint n = 0;
    glGenTextures(1, &n);
    return n;
}
void TGLReal::DeleteTexture(uint32_t n) {
    QUELVO_GL_CALL(kRegionDeleteTexture);
    glDeleteTextures(1, &n);
}
void TGLReal::TexImage2D(int32_t w, int32_t h, const uint8_t* rgba) {
    QUELVO_GL_CALL(kRegionTexImage2D);
    // Leaves the unpack alignment at 1 for later uploads. rgba is read as w*h four-byte pixels,
    // row after row.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}
void TGLReal::TexEnvi(GLenum p, int32_t v) {
    QUELVO_GL_CALL(kRegionTexEnvi);
    glTexEnvi(GL_TEXTURE_ENV, p, v);
}
void TGLReal::CallLists(int32_t n, const uint8_t* codes) {
    QUELVO_GL_CALL(kRegionCallLists);
    // Each code byte names a list, offset by the current list base.
    glCallLists(n, GL_UNSIGNED_BYTE, codes);
}

// A fresh GLU quadric is made for each call, configured from q and deleted at the end, so no
// quadric settings carry over from one draw to the next. If GLU cannot make one, nothing is drawn.
void TGLReal::Quadric(const TGLQuadric& q) {
    QUELVO_GL_CALL(kRegionQuadric);
    GLUquadric* quad = gluNewQuadric();
    if (!quad) return;
    gluQuadricDrawStyle(quad, q.DrawStyle);
    gluQuadricNormals(quad, q.Normals);
    gluQuadricOrientation(quad, q.Orientation);
    gluQuadricTexture(quad, q.Texture ? GL_TRUE : GL_FALSE);
    // A, B and C depend on Kind: for a cylinder they are base radius, top radius and height; for
    // the disks they are inner and outer radius; for a sphere only A, the radius, is used. A Kind
    // not listed draws nothing.
    switch (q.Kind) {
    case TGLQuadric::Cylinder:
        gluCylinder(quad, q.A, q.B, q.C, q.Slices, q.Stacks);
        break;
    case TGLQuadric::Disk:
        gluDisk(quad, q.A, q.B, q.Slices, q.Stacks);
        break;
    case TGLQuadric::PartialDisk:
        gluPartialDisk(quad, q.A, q.B, q.Slices, q.Stacks, q.Start, q.Sweep);
        break;
    case TGLQuadric::Sphere:
        gluSphere(quad, q.A, q.Slices, q.Stacks);
        break;
    }
    gluDeleteQuadric(quad);
}

void TGLReal::TessPolygon(const TGLTessPolygon& p) {
    // GLU's tessellator faults on a non-finite vertex or normal: such a polygon is not drawn.
    if (!std::isfinite(p.NX) || !std::isfinite(p.NY) || !std::isfinite(p.NZ)) return;
    // A single non-finite coordinate in any contour drops the whole polygon before GLU sees it.
    for (const auto& contour : p.Contours)
        for (const auto& v : contour)
            if (!std::isfinite(v.X) || !std::isfinite(v.Y) || !std::isfinite(v.Z)) return;
    // Owns every vertex CombineKeep makes during this call, and is freed below even when
    // gluNewTess fails.
    std::vector<TGLTessVertex*> combined;
    FCombined = &combined;
    {
        QUELVO_GL_CALL(kRegionTessPolygon);
        if (GLUtesselator* tess = gluNewTess()) {
            gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<void (*)()>(&TessBegin));
            gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<void (*)()>(&TessEnd));
            gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void (*)()>(&TessVertex));
            // The _DATA forms are used so the callbacks also receive the polygon pointer;
            // TessVertex needs it to read TexCoords.
            gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void (*)()>(&CombineKeep));
            gluTessProperty(tess, GLU_TESS_WINDING_RULE, p.Winding);
            gluTessProperty(tess, GLU_TESS_BOUNDARY_ONLY, p.BoundaryOnly ? GL_TRUE : GL_FALSE);
            // The tessellator winds its triangles counter-clockwise about the normal it is
            // given, whatever the order of the vertices: the reversed winding comes from the
            // opposite normal.
            const double sign = p.Invert ? -1.0 : 1.0;
            gluTessNormal(tess, sign * p.NX, sign * p.NY, sign * p.NZ);
            // Passing the polygon as polygon data is what lets TessVertex see p.TexCoords.
            gluTessBeginPolygon(tess, const_cast<TGLTessPolygon*>(&p));
            for (const auto& contour : p.Contours) {
                gluTessBeginContour(tess);
                for (const auto& v : contour) {
                    GLdouble c[3] = {v.X, v.Y, v.Z};
                    // The vertex's own address becomes the data that GLU hands back to TessVertex
                    // and to CombineKeep.
                    gluTessVertex(tess, c, const_cast<TGLTessVertex*>(&v));
                }
                gluTessEndContour(tess);
            }
            // Triangulation and all the callbacks run inside this call.
            gluTessEndPolygon(tess);
            gluDeleteTess(tess);
        }
    }
    // The combined vertices are deleted only now, after the tessellator is gone.
    for (auto* v : combined) delete v;
    FCombined = nullptr;
}

void TGLReal::GetModelViewMatrix(float m[16]) {
    QUELVO_GL_CALL(kRegionGetModelViewMatrix);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
}
float TGLReal::ReadDepth(int32_t x, int32_t y) {
    QUELVO_GL_CALL(kRegionReadDepth);
    // 1.0, the far end of the depth range, is returned if the read writes nothing.
    GLfloat d = 1.0f;
    glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
    return d;
}
void TGLReal::CopyTexImage2D(int32_t x, int32_t y, int32_t w, int32_t h) {
    QUELVO_GL_CALL(kRegionCopyTexImage2D);
    GLint sampleBuffers = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
    QOpenGLContext* c = QOpenGLContext::currentContext();
    // A plain copy is used when the buffer is not multisampled, when there is no Qt context, or
    // when the size is empty.
    if (sampleBuffers <= 0 || !c || w <= 0 || h <= 0) {
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, x, y, w, h, 0);
        return;
    }
    // A multisampled frame buffer cannot be copied from: its pixels are resolved into a
    // single-sampled one first, and copied from there.
    // The frame buffer read from is the one bound, whichever it is (the context's own
    // surface has none of the view's pixels).
    GLint texture = 0, readBuffer = 0, drawBuffer = 0;
    // These bindings are saved so that the caller's texture and both framebuffer bindings can be
    // put back after the resolve.
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBuffer);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBuffer);
    // A single-sampled w by h target, released when the method returns.
    QOpenGLFramebufferObject resolved(w, h);
    QOpenGLExtraFunctions* f = c->extraFunctions();
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBuffer));
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.handle());
    // Copies the rectangle at x, y to the target's origin at the same size. For example, x 10, y
    // 20, w 100, h 50 reads 10..110 by 20..70 and writes 0..100 by 0..50.
    f->glBlitFramebuffer(x, y, x + w, y + h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved.handle());
    // The texture bound on entry is bound again, so the copy lands in the caller's texture
    // whatever creating the target left bound.
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
    // Reads from 0, 0, because the resolve moved the rectangle to the target's origin.
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, w, h, 0);
    f->glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBuffer));
    f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBuffer));
}
int32_t TGLReal::MaxTextureSize() {
    QUELVO_GL_CALL(kRegionMaxTextureSize);
    GLint n = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &n);
    // Falls back to 64, the smallest maximum OpenGL allows.
    return n > 0 ? n : 64;
}
bool TGLReal::HasOcclusionQuery() {
    QUELVO_GL_CALL(kRegionHasOcclusionQuery);
    return Queries() != nullptr;
}
uint32_t TGLReal::GenQuery() {
    QUELVO_GL_CALL(kRegionGenQuery);
    GLuint n = 0;
    // Without query support this returns 0, which names no query object.
    if (const TQueryFunctions* q = Queries()) q->Gen(1, &n);
    return n;
}
void TGLReal::DeleteQuery(uint32_t n) {
    QUELVO_GL_CALL(kRegionDeleteQuery);
    if (const TQueryFunctions* q = Queries()) q->Delete(1, &n);
}
void TGLReal::BeginOcclusionQuery(uint32_t n) {
    QUELVO_GL_CALL(kRegionBeginOcclusionQuery);
    if (const TQueryFunctions* q = Queries()) q->Begin(kSamplesPassed, n);
}
void TGLReal::EndOcclusionQuery() {
    QUELVO_GL_CALL(kRegionEndOcclusionQuery);
    if (const TQueryFunctions* q = Queries()) q->End(kSamplesPassed);
}
uint32_t TGLReal::QuerySamplesPassed(uint32_t n) {
    QUELVO_GL_CALL(kRegionQuerySamplesPassed);
    // Without query support this answers 1 sample passed. Reading GL_QUERY_RESULT waits until the
    // result is available.
    GLuint r = 1;
    if (const TQueryFunctions* q = Queries()) q->GetObjectuiv(n, kQueryResult, &r);
    return r;
}

} // namespace

// A single TGLReal, made on first use. The query table it relies on is kept per thread inside
// Queries.
TGLCalls& RealGL() {
    static TGLReal real;
    return real;
}
