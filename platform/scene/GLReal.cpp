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
    const auto* v = static_cast<const TGLTessVertex*>(data);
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
struct TQueryFunctions {
    void (*Gen)(GLsizei, GLuint*) = nullptr;
    void (*Delete)(GLsizei, const GLuint*) = nullptr;
    void (*Begin)(GLenum, GLuint) = nullptr;
    void (*End)(GLenum) = nullptr;
    void (*GetObjectuiv)(GLuint, GLenum, GLuint*) = nullptr;
};
const TQueryFunctions* Queries() {
    static thread_local const QOpenGLContext* known = nullptr;
    static thread_local TQueryFunctions f;
    static thread_local bool ok = false;
    QOpenGLContext* c = QOpenGLContext::currentContext();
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

class TGLReal final : public TGLCalls {
public:
    void MatrixMode(GLenum m) override {
        QUELVO_GL_CALL("glMatrixMode");
        glMatrixMode(m);
    }
    void PushMatrix() override {
        QUELVO_GL_CALL("glPushMatrix");
        glPushMatrix();
    }
    void PopMatrix() override {
        QUELVO_GL_CALL("glPopMatrix");
        glPopMatrix();
    }
    void LoadIdentity() override {
        QUELVO_GL_CALL("glLoadIdentity");
        glLoadIdentity();
    }
    void LoadMatrixd(const double m[16]) override {
        QUELVO_GL_CALL("glLoadMatrixd");
        glLoadMatrixd(m);
    }
    void MultMatrixd(const double m[16]) override {
        QUELVO_GL_CALL("glMultMatrixd");
        glMultMatrixd(m);
    }
    void MultMatrixf(const float m[16]) override {
        QUELVO_GL_CALL("glMultMatrixf");
        glMultMatrixf(m);
    }
    void Translated(double x, double y, double z) override {
        QUELVO_GL_CALL("glTranslated");
        glTranslated(x, y, z);
    }
    void Rotated(double a, double x, double y, double z) override {
        QUELVO_GL_CALL("glRotated");
        glRotated(a, x, y, z);
    }
    void Scaled(double x, double y, double z) override {
        QUELVO_GL_CALL("glScaled");
        glScaled(x, y, z);
    }
    void Enable(GLenum c) override {
        QUELVO_GL_CALL("glEnable");
        glEnable(c);
    }
    void Disable(GLenum c) override {
        QUELVO_GL_CALL("glDisable");
        glDisable(c);
    }
    void PushAttrib(GLbitfield m) override {
        QUELVO_GL_CALL("glPushAttrib");
        glPushAttrib(m);
    }
    void PopAttrib() override {
        QUELVO_GL_CALL("glPopAttrib");
        glPopAttrib();
    }
    void LineWidth(float w) override {
        QUELVO_GL_CALL("glLineWidth");
        glLineWidth(w);
    }
    void LogicOp(GLenum op) override {
        QUELVO_GL_CALL("glLogicOp");
        glLogicOp(op);
    }
    void PointSize(float s) override {
        QUELVO_GL_CALL("glPointSize");
        glPointSize(s);
    }
    void PolygonMode(GLenum f, GLenum m) override {
        QUELVO_GL_CALL("glPolygonMode");
        glPolygonMode(f, m);
    }
    void BlendFunc(GLenum s, GLenum d) override {
        QUELVO_GL_CALL("glBlendFunc");
        glBlendFunc(s, d);
    }
    void AlphaFunc(GLenum f, float r) override {
        QUELVO_GL_CALL("glAlphaFunc");
        glAlphaFunc(f, r);
    }
    void DepthMask(bool on) override {
        QUELVO_GL_CALL("glDepthMask");
        glDepthMask(on ? GL_TRUE : GL_FALSE);
    }
    void DepthFunc(GLenum f) override {
        QUELVO_GL_CALL("glDepthFunc");
        glDepthFunc(f);
    }
    void ShadeModel(GLenum m) override {
        QUELVO_GL_CALL("glShadeModel");
        glShadeModel(m);
    }
    void CullFace(GLenum f) override {
        QUELVO_GL_CALL("glCullFace");
        glCullFace(f);
    }
    void FrontFace(GLenum d) override {
        QUELVO_GL_CALL("glFrontFace");
        glFrontFace(d);
    }
    void ColorMask(bool r, bool g, bool b, bool a) override {
        QUELVO_GL_CALL("glColorMask");
        glColorMask(r, g, b, a);
    }
    void StencilFunc(GLenum f, int32_t r, uint32_t m) override {
        QUELVO_GL_CALL("glStencilFunc");
        glStencilFunc(f, r, m);
    }
    void StencilOp(GLenum a, GLenum b, GLenum c) override {
        QUELVO_GL_CALL("glStencilOp");
        glStencilOp(a, b, c);
    }
    void ClearColor(float r, float g, float b, float a) override {
        QUELVO_GL_CALL("glClearColor");
        glClearColor(r, g, b, a);
    }
    void ClearStencil(int32_t s) override {
        QUELVO_GL_CALL("glClearStencil");
        glClearStencil(s);
    }
    void Clear(GLbitfield m) override {
        QUELVO_GL_CALL("glClear");
        glClear(m);
    }
    void Viewport(int32_t x, int32_t y, int32_t w, int32_t h) override {
        QUELVO_GL_CALL("glViewport");
        glViewport(x, y, w, h);
    }
    void Begin(GLenum m) override {
        QUELVO_GL_CALL("glBegin");
        glBegin(m);
    }
    void End() override {
        QUELVO_GL_CALL("glEnd");
        glEnd();
    }
    void Vertex3d(double x, double y, double z) override {
        QUELVO_GL_CALL("glVertex3d");
        glVertex3d(x, y, z);
    }
    void Normal3d(double x, double y, double z) override {
        QUELVO_GL_CALL("glNormal3d");
        glNormal3d(x, y, z);
    }
    void Color4f(float r, float g, float b, float a) override {
        QUELVO_GL_CALL("glColor4f");
        glColor4f(r, g, b, a);
    }
    void TexCoord2d(double s, double t) override {
        QUELVO_GL_CALL("glTexCoord2d");
        glTexCoord2d(s, t);
    }
    void Materialfv(GLenum f, GLenum p, const float* v) override {
        QUELVO_GL_CALL("glMaterialfv");
        glMaterialfv(f, p, v);
    }
    void Materialf(GLenum f, GLenum p, float v) override {
        QUELVO_GL_CALL("glMaterialf");
        glMaterialf(f, p, v);
    }
    void Lightfv(GLenum l, GLenum p, const float* v) override {
        QUELVO_GL_CALL("glLightfv");
        glLightfv(l, p, v);
    }
    void Lightf(GLenum l, GLenum p, float v) override {
        QUELVO_GL_CALL("glLightf");
        glLightf(l, p, v);
    }
    void LightModelfv(GLenum p, const float* v) override {
        QUELVO_GL_CALL("glLightModelfv");
        glLightModelfv(p, v);
    }
    void LightModeli(GLenum p, int32_t v) override {
        QUELVO_GL_CALL("glLightModeli");
        glLightModeli(p, v);
    }
    uint32_t GenTexture() override {
        QUELVO_GL_CALL("glGenTextures");
        GLuint n = 0;
        glGenTextures(1, &n);
        return n;
    }
    void DeleteTexture(uint32_t n) override {
        QUELVO_GL_CALL("glDeleteTextures");
        glDeleteTextures(1, &n);
    }
    void BindTexture(GLenum t, uint32_t n) override {
        QUELVO_GL_CALL("glBindTexture");
        glBindTexture(t, n);
    }
    void TexImage2D(int32_t w, int32_t h, const uint8_t* rgba) override {
        QUELVO_GL_CALL("glTexImage2D");
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    }
    void TexParameteri(GLenum t, GLenum p, int32_t v) override {
        QUELVO_GL_CALL("glTexParameteri");
        glTexParameteri(t, p, v);
    }
    void TexEnvi(GLenum p, int32_t v) override {
        QUELVO_GL_CALL("glTexEnvi");
        glTexEnvi(GL_TEXTURE_ENV, p, v);
    }
    void TexGeni(GLenum c, GLenum p, int32_t v) override {
        QUELVO_GL_CALL("glTexGeni");
        glTexGeni(c, p, v);
    }
    void TexGenfv(GLenum c, GLenum p, const float* v) override {
        QUELVO_GL_CALL("glTexGenfv");
        glTexGenfv(c, p, v);
    }
    uint32_t GenLists(int32_t n) override {
        QUELVO_GL_CALL("glGenLists");
        return glGenLists(n);
    }
    void DeleteLists(uint32_t name, int32_t n) override {
        QUELVO_GL_CALL("glDeleteLists");
        glDeleteLists(name, n);
    }
    void NewList(uint32_t name, GLenum mode) override {
        QUELVO_GL_CALL("glNewList");
        glNewList(name, mode);
    }
    void EndList() override {
        QUELVO_GL_CALL("glEndList");
        glEndList();
    }
    void CallList(uint32_t name) override {
        QUELVO_GL_CALL("glCallList");
        glCallList(name);
    }
    void ListBase(uint32_t base) override {
        QUELVO_GL_CALL("glListBase");
        glListBase(base);
    }
    void CallLists(int32_t n, const uint8_t* codes) override {
        QUELVO_GL_CALL("glCallLists");
        glCallLists(n, GL_UNSIGNED_BYTE, codes);
    }

    void Quadric(const TGLQuadric& q) override {
        QUELVO_GL_CALL("gluQuadric");
        GLUquadric* quad = gluNewQuadric();
        if (!quad) return;
        gluQuadricDrawStyle(quad, q.DrawStyle);
        gluQuadricNormals(quad, q.Normals);
        gluQuadricOrientation(quad, q.Orientation);
        gluQuadricTexture(quad, q.Texture ? GL_TRUE : GL_FALSE);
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

    void TessPolygon(const TGLTessPolygon& p) override {
        // GLU's tessellator faults on a non-finite vertex or normal: such a polygon is not drawn.
        if (!std::isfinite(p.NX) || !std::isfinite(p.NY) || !std::isfinite(p.NZ)) return;
        for (const auto& contour : p.Contours)
            for (const auto& v : contour)
                if (!std::isfinite(v.X) || !std::isfinite(v.Y) || !std::isfinite(v.Z)) return;
        std::vector<TGLTessVertex*> combined;
        FCombined = &combined;
        {
            QUELVO_GL_CALL("gluTessPolygon");
            if (GLUtesselator* tess = gluNewTess()) {
                gluTessCallback(tess, GLU_TESS_BEGIN, reinterpret_cast<void (*)()>(&TessBegin));
                gluTessCallback(tess, GLU_TESS_END, reinterpret_cast<void (*)()>(&TessEnd));
                gluTessCallback(tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<void (*)()>(&TessVertex));
                gluTessCallback(tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<void (*)()>(&CombineKeep));
                gluTessProperty(tess, GLU_TESS_WINDING_RULE, p.Winding);
                gluTessProperty(tess, GLU_TESS_BOUNDARY_ONLY, p.BoundaryOnly ? GL_TRUE : GL_FALSE);
                // The tessellator winds its triangles counter-clockwise about the normal it is
                // given, whatever the order of the vertices: the reversed winding comes from the
                // opposite normal.
                const double sign = p.Invert ? -1.0 : 1.0;
                gluTessNormal(tess, sign * p.NX, sign * p.NY, sign * p.NZ);
                gluTessBeginPolygon(tess, const_cast<TGLTessPolygon*>(&p));
                for (const auto& contour : p.Contours) {
                    gluTessBeginContour(tess);
                    for (const auto& v : contour) {
                        GLdouble c[3] = {v.X, v.Y, v.Z};
                        gluTessVertex(tess, c, const_cast<TGLTessVertex*>(&v));
                    }
                    gluTessEndContour(tess);
                }
                gluTessEndPolygon(tess);
                gluDeleteTess(tess);
            }
        }
        for (auto* v : combined) delete v;
        FCombined = nullptr;
    }

    void Rectd(double x1, double y1, double x2, double y2) override {
        QUELVO_GL_CALL("glRectd");
        glRectd(x1, y1, x2, y2);
    }
    void Scissor(int32_t x, int32_t y, int32_t w, int32_t h) override {
        QUELVO_GL_CALL("glScissor");
        glScissor(x, y, w, h);
    }
    void PolygonOffset(float f, float u) override {
        QUELVO_GL_CALL("glPolygonOffset");
        glPolygonOffset(f, u);
    }
    void LoadMatrixf(const float m[16]) override {
        QUELVO_GL_CALL("glLoadMatrixf");
        glLoadMatrixf(m);
    }
    void GetModelViewMatrix(float m[16]) override {
        QUELVO_GL_CALL("glGetFloatv");
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
    }
    float ReadDepth(int32_t x, int32_t y) override {
        QUELVO_GL_CALL("glReadPixels");
        GLfloat d = 1.0f;
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
        return d;
    }
    void CopyTexImage2D(int32_t x, int32_t y, int32_t w, int32_t h) override {
        QUELVO_GL_CALL("glCopyTexImage2D");
        GLint sampleBuffers = 0;
        glGetIntegerv(GL_SAMPLE_BUFFERS, &sampleBuffers);
        QOpenGLContext* c = QOpenGLContext::currentContext();
        if (sampleBuffers <= 0 || !c || w <= 0 || h <= 0) {
            glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, x, y, w, h, 0);
            return;
        }
        // A multisampled frame buffer cannot be copied from: its pixels are resolved into a
        // single-sampled one first, and copied from there.
        // The frame buffer read from is the one bound, whichever it is (the context's own
        // surface has none of the view's pixels).
        GLint texture = 0, readBuffer = 0, drawBuffer = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readBuffer);
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawBuffer);
        QOpenGLFramebufferObject resolved(w, h);
        QOpenGLExtraFunctions* f = c->extraFunctions();
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBuffer));
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolved.handle());
        f->glBlitFramebuffer(x, y, x + w, y + h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, resolved.handle());
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(texture));
        glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, w, h, 0);
        f->glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readBuffer));
        f->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawBuffer));
    }
    int32_t MaxTextureSize() override {
        QUELVO_GL_CALL("glGetIntegerv");
        GLint n = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &n);
        return n > 0 ? n : 64;
    }
    bool HasOcclusionQuery() override {
        QUELVO_GL_CALL("glGetProcAddress");
        return Queries() != nullptr;
    }
    uint32_t GenQuery() override {
        QUELVO_GL_CALL("glGenQueries");
        GLuint n = 0;
        if (const TQueryFunctions* q = Queries()) q->Gen(1, &n);
        return n;
    }
    void DeleteQuery(uint32_t n) override {
        QUELVO_GL_CALL("glDeleteQueries");
        if (const TQueryFunctions* q = Queries()) q->Delete(1, &n);
    }
    void BeginOcclusionQuery(uint32_t n) override {
        QUELVO_GL_CALL("glBeginQuery");
        if (const TQueryFunctions* q = Queries()) q->Begin(kSamplesPassed, n);
    }
    void EndOcclusionQuery() override {
        QUELVO_GL_CALL("glEndQuery");
        if (const TQueryFunctions* q = Queries()) q->End(kSamplesPassed);
    }
    uint32_t QuerySamplesPassed(uint32_t n) override {
        QUELVO_GL_CALL("glGetQueryObjectuiv");
        GLuint r = 1;
        if (const TQueryFunctions* q = Queries()) q->GetObjectuiv(n, kQueryResult, &r);
        return r;
    }

    const void* CurrentGroup() const override {
        QOpenGLContext* c = QOpenGLContext::currentContext();
        return c ? static_cast<const void*>(c->shareGroup()) : nullptr;
    }

private:
    static inline std::vector<TGLTessVertex*>* FCombined = nullptr;
    static void CombineKeep(GLdouble coords[3], void* data[4], GLfloat weight[4], void** out, void*) {
        const TGLOutsideDriver outside;
        auto* v = new TGLTessVertex{coords[0], coords[1], coords[2], 0, 0};
        for (int i = 0; i < 4; ++i)
            if (data[i]) {
                v->S += weight[i] * static_cast<TGLTessVertex*>(data[i])->S;
                v->T += weight[i] * static_cast<TGLTessVertex*>(data[i])->T;
            }
        if (FCombined) FCombined->push_back(v);
        *out = v;
    }
};

} // namespace

TGLCalls& RealGL() {
    static TGLReal real;
    return real;
}
