#pragma once
// The thin interface through which the CAD framework and its entities issue every OpenGL and
// GLU call. TGLReal passes the calls to the current OpenGL context; TGLRecorder (GLRecorder.h)
// records them, so drawing sequences can be checked without a display.
//
// A GLU quadric and a tessellated polygon are one call each, carrying all their parameters.
//
// The matrix and attribute stacks are pushed only through TGLPush (below), which pops what it
// pushed when its scope ends, also when an exception leaves it: no drawing code can leave a
// push behind.

#include <GL/gl.h>

#include <cstdint>
#include <vector>

// One GLU quadric draw.
struct TGLQuadric {
    enum TKind : uint8_t { Cylinder, Disk, PartialDisk, Sphere };
    TKind Kind = Disk;
    double A = 0, B = 0, C = 0;     // cylinder: base, top, height; disk: inner, outer; sphere: radius
    double Start = 0, Sweep = 0;    // partial disk angles in degrees
    int32_t Slices = 0, Stacks = 0; // stacks = loops for disks
    GLenum DrawStyle = 0x186AC;     // GLU_FILL
    GLenum Normals = 0x186A1;       // GLU_SMOOTH
    GLenum Orientation = 0x186B4;   // GLU_OUTSIDE
    bool Texture = false;
};

// One polygon handed to the GLU tessellator: one or more contours, a winding rule and an
// optional normal (all zero: the tessellator finds it). The triangles come out wound
// counter-clockwise about the normal, so the polygon's front face looks along it; Invert
// reverses that winding (the front face looks against the normal), so that the two copies of
// a cap drawn on one plane face away from each other.
struct TGLTessVertex {
    double X = 0, Y = 0, Z = 0;
    double S = 0, T = 0; // texture coordinates, issued when TexCoords is set
};
struct TGLTessPolygon {
    std::vector<std::vector<TGLTessVertex>> Contours;
    GLenum Winding = 0x186A0; // GLU_TESS_WINDING_ODD
    double NX = 0, NY = 0, NZ = 0;
    bool TexCoords = false;
    bool BoundaryOnly = false;
    bool Invert = false;
};

class TGLCalls {
public:
    virtual ~TGLCalls() = default;

    // Matrices.
    virtual void MatrixMode(GLenum mode) = 0;
    virtual void LoadIdentity() = 0;
    virtual void LoadMatrixd(const double m[16]) = 0;
    virtual void MultMatrixd(const double m[16]) = 0;
    virtual void MultMatrixf(const float m[16]) = 0;
    virtual void Translated(double x, double y, double z) = 0;
    virtual void Rotated(double angle, double x, double y, double z) = 0;
    virtual void Scaled(double x, double y, double z) = 0;

    // State.
    virtual void Enable(GLenum cap) = 0;
    virtual void Disable(GLenum cap) = 0;
    virtual void LineWidth(float w) = 0;
    virtual void PointSize(float s) = 0;
    virtual void PolygonMode(GLenum face, GLenum mode) = 0;
    virtual void BlendFunc(GLenum s, GLenum d) = 0;
    virtual void AlphaFunc(GLenum func, float ref) = 0;
    virtual void DepthMask(bool on) = 0;
    virtual void DepthFunc(GLenum func) = 0;
    virtual void ShadeModel(GLenum mode) = 0;
    virtual void CullFace(GLenum face) = 0;
    virtual void FrontFace(GLenum dir) = 0;
    virtual void ColorMask(bool r, bool g, bool b, bool a) = 0;
    virtual void StencilFunc(GLenum func, int32_t ref, uint32_t mask) = 0;
    virtual void StencilOp(GLenum fail, GLenum zfail, GLenum zpass) = 0;
    virtual void ClearColor(float r, float g, float b, float a) = 0;
    virtual void ClearStencil(int32_t s) = 0;
    virtual void Clear(GLbitfield mask) = 0;
    virtual void Viewport(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
    // The colour logic operation (enabled with GL_COLOR_LOGIC_OP); an interface without it
    // ignores the call.
    virtual void LogicOp(GLenum op) { (void)op; }

    // Immediate mode.
    virtual void Begin(GLenum mode) = 0;
    virtual void End() = 0;
    virtual void Vertex3d(double x, double y, double z) = 0;
    virtual void Normal3d(double x, double y, double z) = 0;
    virtual void Color4f(float r, float g, float b, float a) = 0;
    virtual void TexCoord2d(double s, double t) = 0;

    // Materials and lights.
    virtual void Materialfv(GLenum face, GLenum pname, const float* v) = 0; // 4 values
    virtual void Materialf(GLenum face, GLenum pname, float v) = 0;
    virtual void Lightfv(GLenum light, GLenum pname, const float* v) = 0; // 4 values (3 for a direction)
    virtual void Lightf(GLenum light, GLenum pname, float v) = 0;
    virtual void LightModelfv(GLenum pname, const float* v) = 0;
    virtual void LightModeli(GLenum pname, int32_t v) = 0;

    // Textures.
    virtual uint32_t GenTexture() = 0;
    virtual void DeleteTexture(uint32_t name) = 0;
    virtual void BindTexture(GLenum target, uint32_t name) = 0;
    // RGBA bytes, rows bottom first.
    virtual void TexImage2D(int32_t width, int32_t height, const uint8_t* rgba) = 0;
    virtual void TexParameteri(GLenum target, GLenum pname, int32_t v) = 0;
    virtual void TexEnvi(GLenum pname, int32_t v) = 0;
    virtual void TexGeni(GLenum coord, GLenum pname, int32_t v) = 0;
    virtual void TexGenfv(GLenum coord, GLenum pname, const float* v) = 0; // 4 values

    // Display lists.
    virtual uint32_t GenLists(int32_t n) = 0;
    virtual void DeleteLists(uint32_t name, int32_t n) = 0;
    virtual void NewList(uint32_t name, GLenum mode) = 0;
    virtual void EndList() = 0;
    virtual void CallList(uint32_t name) = 0;
    virtual void ListBase(uint32_t base) = 0;
    virtual void CallLists(int32_t n, const uint8_t* codes) = 0; // GL_UNSIGNED_BYTE codes

    // GLU.
    virtual void Quadric(const TGLQuadric& q) = 0;
    virtual void TessPolygon(const TGLTessPolygon& p) = 0;

    // Clipping, read-backs and occlusion queries (viewports, shadow planes, lens flares). The
    // defaults keep an interface without them working: the rectangle as a quadrilateral, the
    // others ignored, an identity matrix and the far depth read back, no occlusion queries.
    virtual void Rectd(double x1, double y1, double x2, double y2) {
        Begin(GL_QUADS);
        Vertex3d(x1, y1, 0);
        Vertex3d(x2, y1, 0);
        Vertex3d(x2, y2, 0);
        Vertex3d(x1, y2, 0);
        End();
    }
    virtual void Scissor(int32_t x, int32_t y, int32_t w, int32_t h) { (void)x, (void)y, (void)w, (void)h; }
    virtual void PolygonOffset(float factor, float units) { (void)factor, (void)units; }
    virtual void LoadMatrixf(const float m[16]) { (void)m; }
    // The current model-view matrix (GL order).
    virtual void GetModelViewMatrix(float m[16]) {
        for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
    }
    // The depth buffer's value (0..1) at a window pixel (y up).
    virtual float ReadDepth(int32_t x, int32_t y) {
        (void)x, (void)y;
        return 1.0f;
    }
    // Copies the frame buffer's w x h pixels from (x, y) into the bound 2D texture as RGBA.
    virtual void CopyTexImage2D(int32_t x, int32_t y, int32_t w, int32_t h) {
        (void)x, (void)y, (void)w, (void)h;
    }
    virtual int32_t MaxTextureSize() { return 1024; }
    // Occlusion queries (samples passed): available on the current context?
    virtual bool HasOcclusionQuery() { return false; }
    virtual uint32_t GenQuery() { return 0; }
    virtual void DeleteQuery(uint32_t name) { (void)name; }
    virtual void BeginOcclusionQuery(uint32_t name) { (void)name; }
    virtual void EndOcclusionQuery() {}
    // The samples that passed in the query's last run (waits for the result).
    virtual uint32_t QuerySamplesPassed(uint32_t name) {
        (void)name;
        return 1;
    }

    // Contexts: the share group of the current context (nullptr when none). A recorder answers
    // its own address, so a list handle made on it can always be freed on it.
    virtual const void* CurrentGroup() const = 0;

protected:
    // The stacks, reached through TGLPush (and by an interface passing calls on to another,
    // through TGLPassThrough).
    friend class TGLPush;
    friend class TGLPassThrough;
    virtual void PushMatrix() = 0;
    virtual void PopMatrix() = 0;
    virtual void PushAttrib(GLbitfield mask) = 0;
    virtual void PopAttrib() = 0;
};

// Selects the projection matrix's stack for a TGLPush.
struct TGLProjection {};
inline constexpr TGLProjection kGLProjection{};

// One push of a matrix or of attributes, popped when the scope ends (also when an exception
// leaves it):
//
//     const TGLPush matrix(gl);                      // the model-view matrix (current)
//     const TGLPush projection(gl, kGLProjection);   // made current; the model-view after the pop
//     const TGLPush enables(gl, GL_ENABLE_BIT);      // attributes
//
// A model-view push expects the model-view matrix to be current at both ends; a projection
// push leaves the projection current after the push and makes the model-view current after
// its pop.
class TGLPush {
public:
    explicit TGLPush(TGLCalls& gl) : FGL(gl), FKind(kModelView) { FGL.PushMatrix(); }
    TGLPush(TGLCalls& gl, TGLProjection) : FGL(gl), FKind(kProjection) {
        FGL.MatrixMode(GL_PROJECTION);
        FGL.PushMatrix();
    }
    TGLPush(TGLCalls& gl, GLbitfield attribMask) : FGL(gl), FKind(kAttributes) { FGL.PushAttrib(attribMask); }
    TGLPush(const TGLPush&) = delete;
    TGLPush& operator=(const TGLPush&) = delete;
    ~TGLPush() {
        switch (FKind) {
        case kModelView:
            FGL.PopMatrix();
            break;
        case kProjection:
            FGL.MatrixMode(GL_PROJECTION);
            FGL.PopMatrix();
            FGL.MatrixMode(GL_MODELVIEW);
            break;
        case kAttributes:
            FGL.PopAttrib();
            break;
        }
    }

private:
    enum TKind : uint8_t { kModelView, kProjection, kAttributes };
    TGLCalls& FGL;
    TKind FKind;
};

// Base of an interface that passes every call on to another (a capture for replaying): the one
// way besides TGLPush to reach another interface's stack calls, one call at a time.
class TGLPassThrough : public TGLCalls {
protected:
    static void PushMatrixOn(TGLCalls& gl) { gl.PushMatrix(); }
    static void PopMatrixOn(TGLCalls& gl) { gl.PopMatrix(); }
    static void PushAttribOn(TGLCalls& gl, GLbitfield mask) { gl.PushAttrib(mask); }
    static void PopAttribOn(TGLCalls& gl) { gl.PopAttrib(); }
};

// The process-wide interface on the current OpenGL context.
TGLCalls& RealGL();
