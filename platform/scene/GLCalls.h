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

#include "platform/scene/GLCallTable.h"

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

// The interface's methods, from the call table: pure, ignored (the return type's zero) or with a
// body of the interface's own (below).
#define QUELVO_GL_DEFAULT_Pure(Ret, Args) = 0;
#define QUELVO_GL_DEFAULT_Ignored(Ret, Args)                                                                 \
    {                                                                                                        \
        TGLCalls::Ignore Args;                                                                               \
        return Ret();                                                                                        \
    }
#define QUELVO_GL_DEFAULT_Own(Ret, Args) ;
#define QUELVO_GL_INTERFACE(Ret, Method, Params, Args, Region, Default, Real, Record)                        \
    virtual Ret Method Params QUELVO_GL_DEFAULT_##Default(Ret, Args)

class TGLCalls {
public:
    virtual ~TGLCalls() = default;

    // Every call of the table (GLCallTable.h). The defaults keep an interface without the optional
    // ones working: the rectangle as a quadrilateral, the others ignored, an identity matrix and the
    // far depth read back, no occlusion queries.
    QUELVO_GL_CALLS(QUELVO_GL_INTERFACE)

    // Contexts: the share group of the current context (nullptr when none). A recorder answers
    // its own address, so a list handle made on it can always be freed on it.
    virtual const void* CurrentGroup() const = 0;

protected:
    // The stacks, reached through TGLPush (and by an interface passing calls on to another,
    // through TGLPassThrough).
    friend class TGLPush;
    friend class TGLPassThrough;
    QUELVO_GL_STACK_CALLS(QUELVO_GL_INTERFACE)

    template <class... T> static void Ignore(const T&...) {}
};

#undef QUELVO_GL_INTERFACE
#undef QUELVO_GL_DEFAULT_Pure
#undef QUELVO_GL_DEFAULT_Ignored
#undef QUELVO_GL_DEFAULT_Own

inline void TGLCalls::Rectd(double x1, double y1, double x2, double y2) {
    Begin(GL_QUADS);
    Vertex3d(x1, y1, 0);
    Vertex3d(x2, y1, 0);
    Vertex3d(x2, y2, 0);
    Vertex3d(x1, y2, 0);
    End();
}
inline void TGLCalls::GetModelViewMatrix(float m[16]) {
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}
inline float TGLCalls::ReadDepth(int32_t, int32_t) {
    return 1.0f;
}
inline int32_t TGLCalls::MaxTextureSize() {
    return 1024;
}
inline uint32_t TGLCalls::QuerySamplesPassed(uint32_t) {
    return 1;
}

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
