#pragma once
// The scene's GL call table, written once: the interface TGLCalls (GLCalls.h), the real calls on
// the current context with the region around each (GLReal.cpp), the recorder (GLRecorder.h) and
// the tests that go through every call are all made from these rows, so that a call added here is
// in each of them.
//
// A row is X(Ret, Method, Params, Args, Region, Default, Real, Record):
//   Ret, Method, Params  the interface's method (Params with names, Args the same names as a call).
//   Region   the driver's function that the region around the call names (GLDriverCall.h).
//            Whose fault it is follows these names too: GLDriverThreads reads them, and a
//            preloaded library that defines one of them is an interposer of the driver's calls,
//            its code the driver's (GLDriverThreads.h); a row added or renamed changes that.
//   Default  what an interface that does not implement the call does:
//              Pure     nothing: every interface implements it;
//              Ignored  ignores the call (answers the return type's zero);
//              Own      TGLCalls's own body (GLCalls.h).
//   Real     Gl: the real call is Region called with Args, inside its region; Own: TGLReal's own
//            body (GLReal.cpp), which stands in a region of Region's name.
//   Record   what TGLRecorder records, named Method:
//              Values    every argument as a number (a pointer's values left out);
//              Values4   the same, a pointer's first 4 values in its place;
//              Values16  the same, 16 values (a matrix);
//              Own       the recorder's own body (GLRecorder.cpp).
//
// The rows are in the order of the interface; the matrix and attribute stacks (QUELVO_GL_STACK_CALLS)
// are reached only through TGLPush and TGLPassThrough.

// clang-format off
#define QUELVO_GL_CALLS(X)                                                                                   \
    /* Matrices. */                                                                                          \
    X(void, MatrixMode, (GLenum mode), (mode), glMatrixMode, Pure, Gl, Values)                               \
    X(void, LoadIdentity, (), (), glLoadIdentity, Pure, Gl, Values)                                          \
    X(void, LoadMatrixd, (const double m[16]), (m), glLoadMatrixd, Pure, Gl, Values16)                       \
    X(void, MultMatrixd, (const double m[16]), (m), glMultMatrixd, Pure, Gl, Values16)                       \
    X(void, MultMatrixf, (const float m[16]), (m), glMultMatrixf, Pure, Gl, Values16)                        \
    X(void, Translated, (double x, double y, double z), (x, y, z), glTranslated, Pure, Gl, Values)           \
    X(void, Rotated, (double angle, double x, double y, double z), (angle, x, y, z), glRotated, Pure, Gl,    \
      Values)                                                                                                \
    X(void, Scaled, (double x, double y, double z), (x, y, z), glScaled, Pure, Gl, Values)                   \
    /* State. */                                                                                             \
    X(void, Enable, (GLenum cap), (cap), glEnable, Pure, Gl, Values)                                         \
    X(void, Disable, (GLenum cap), (cap), glDisable, Pure, Gl, Values)                                       \
    X(void, LineWidth, (float w), (w), glLineWidth, Pure, Gl, Values)                                        \
    X(void, PointSize, (float s), (s), glPointSize, Pure, Gl, Values)                                        \
    X(void, PolygonMode, (GLenum face, GLenum mode), (face, mode), glPolygonMode, Pure, Gl, Values)          \
    X(void, BlendFunc, (GLenum s, GLenum d), (s, d), glBlendFunc, Pure, Gl, Values)                          \
    X(void, AlphaFunc, (GLenum func, float ref), (func, ref), glAlphaFunc, Pure, Gl, Values)                 \
    X(void, DepthMask, (bool on), (on), glDepthMask, Pure, Gl, Values)                                       \
    X(void, DepthFunc, (GLenum func), (func), glDepthFunc, Pure, Gl, Values)                                 \
    X(void, ShadeModel, (GLenum mode), (mode), glShadeModel, Pure, Gl, Values)                               \
    X(void, CullFace, (GLenum face), (face), glCullFace, Pure, Gl, Values)                                   \
    X(void, FrontFace, (GLenum dir), (dir), glFrontFace, Pure, Gl, Values)                                   \
    X(void, ColorMask, (bool r, bool g, bool b, bool a), (r, g, b, a), glColorMask, Pure, Gl, Values)        \
    X(void, StencilFunc, (GLenum func, int32_t ref, uint32_t mask), (func, ref, mask), glStencilFunc, Pure,  \
      Gl, Values)                                                                                            \
    X(void, StencilOp, (GLenum fail, GLenum zfail, GLenum zpass), (fail, zfail, zpass), glStencilOp, Pure,   \
      Gl, Values)                                                                                            \
    X(void, ClearColor, (float r, float g, float b, float a), (r, g, b, a), glClearColor, Pure, Gl, Values)  \
    X(void, ClearStencil, (int32_t s), (s), glClearStencil, Pure, Gl, Values)                                \
    X(void, Clear, (GLbitfield mask), (mask), glClear, Pure, Gl, Values)                                     \
    X(void, Viewport, (int32_t x, int32_t y, int32_t w, int32_t h), (x, y, w, h), glViewport, Pure, Gl,      \
      Values)                                                                                                \
    /* The colour logic operation (enabled with GL_COLOR_LOGIC_OP). */                                       \
    X(void, LogicOp, (GLenum op), (op), glLogicOp, Ignored, Gl, Values)                                      \
    /* Immediate mode. */                                                                                    \
    X(void, Begin, (GLenum mode), (mode), glBegin, Pure, Gl, Values)                                         \
    X(void, End, (), (), glEnd, Pure, Gl, Values)                                                            \
    X(void, Vertex3d, (double x, double y, double z), (x, y, z), glVertex3d, Pure, Gl, Values)               \
    X(void, Normal3d, (double x, double y, double z), (x, y, z), glNormal3d, Pure, Gl, Values)               \
    X(void, Color4f, (float r, float g, float b, float a), (r, g, b, a), glColor4f, Pure, Gl, Values)        \
    X(void, TexCoord2d, (double s, double t), (s, t), glTexCoord2d, Pure, Gl, Values)                        \
    /* Materials and lights: 4 values (a light's 3 for a direction). */                                      \
    X(void, Materialfv, (GLenum face, GLenum pname, const float* v), (face, pname, v), glMaterialfv, Pure,   \
      Gl, Values4)                                                                                           \
    X(void, Materialf, (GLenum face, GLenum pname, float v), (face, pname, v), glMaterialf, Pure, Gl,        \
      Values)                                                                                                \
    X(void, Lightfv, (GLenum light, GLenum pname, const float* v), (light, pname, v), glLightfv, Pure, Gl,   \
      Own)                                                                                                   \
    X(void, Lightf, (GLenum light, GLenum pname, float v), (light, pname, v), glLightf, Pure, Gl, Values)    \
    X(void, LightModelfv, (GLenum pname, const float* v), (pname, v), glLightModelfv, Pure, Gl, Values4)     \
    X(void, LightModeli, (GLenum pname, int32_t v), (pname, v), glLightModeli, Pure, Gl, Values)             \
    /* Textures (an image: RGBA bytes, rows bottom first; a plane: 4 values). */                             \
    X(uint32_t, GenTexture, (), (), glGenTextures, Pure, Own, Own)                                           \
    X(void, DeleteTexture, (uint32_t name), (name), glDeleteTextures, Pure, Own, Values)                     \
    X(void, BindTexture, (GLenum target, uint32_t name), (target, name), glBindTexture, Pure, Gl, Values)    \
    X(void, TexImage2D, (int32_t width, int32_t height, const uint8_t* rgba), (width, height, rgba),         \
      glTexImage2D, Pure, Own, Values)                                                                       \
    X(void, TexParameteri, (GLenum target, GLenum pname, int32_t v), (target, pname, v), glTexParameteri,    \
      Pure, Gl, Values)                                                                                      \
    X(void, TexEnvi, (GLenum pname, int32_t v), (pname, v), glTexEnvi, Pure, Own, Values)                    \
    X(void, TexGeni, (GLenum coord, GLenum pname, int32_t v), (coord, pname, v), glTexGeni, Pure, Gl,        \
      Values)                                                                                                \
    X(void, TexGenfv, (GLenum coord, GLenum pname, const float* v), (coord, pname, v), glTexGenfv, Pure,     \
      Gl, Values4)                                                                                           \
    /* Display lists (CallLists: GL_UNSIGNED_BYTE codes). */                                                 \
    X(uint32_t, GenLists, (int32_t n), (n), glGenLists, Pure, Gl, Own)                                       \
    X(void, DeleteLists, (uint32_t name, int32_t n), (name, n), glDeleteLists, Pure, Gl, Values)             \
    X(void, NewList, (uint32_t name, GLenum mode), (name, mode), glNewList, Pure, Gl, Values)                \
    X(void, EndList, (), (), glEndList, Pure, Gl, Values)                                                    \
    X(void, CallList, (uint32_t name), (name), glCallList, Pure, Gl, Values)                                 \
    X(void, ListBase, (uint32_t base), (base), glListBase, Pure, Gl, Values)                                 \
    X(void, CallLists, (int32_t n, const uint8_t* codes), (n, codes), glCallLists, Pure, Own, Own)           \
    /* GLU. */                                                                                               \
    X(void, Quadric, (const TGLQuadric& q), (q), gluQuadric, Pure, Own, Own)                                 \
    X(void, TessPolygon, (const TGLTessPolygon& p), (p), gluTessPolygon, Pure, Own, Own)                     \
    /* Clipping, read-backs and occlusion queries (viewports, shadow planes, lens flares). */                \
    X(void, Rectd, (double x1, double y1, double x2, double y2), (x1, y1, x2, y2), glRectd, Own, Gl, Values) \
    X(void, Scissor, (int32_t x, int32_t y, int32_t w, int32_t h), (x, y, w, h), glScissor, Ignored, Gl,     \
      Values)                                                                                                \
    X(void, PolygonOffset, (float factor, float units), (factor, units), glPolygonOffset, Ignored, Gl,       \
      Values)                                                                                                \
    X(void, LoadMatrixf, (const float m[16]), (m), glLoadMatrixf, Ignored, Gl, Values16)                     \
    /* The current model-view matrix (GL order). */                                                          \
    X(void, GetModelViewMatrix, (float m[16]), (m), glGetFloatv, Own, Own, Own)                              \
    /* The depth buffer's value (0..1) at a window pixel (y up). */                                          \
    X(float, ReadDepth, (int32_t x, int32_t y), (x, y), glReadPixels, Own, Own, Own)                         \
    /* Copies the frame buffer's w x h pixels from (x, y) into the bound 2D texture as RGBA. */              \
    X(void, CopyTexImage2D, (int32_t x, int32_t y, int32_t w, int32_t h), (x, y, w, h), glCopyTexImage2D,    \
      Ignored, Own, Values)                                                                                  \
    X(int32_t, MaxTextureSize, (), (), glGetIntegerv, Own, Own, Own)                                         \
    /* Occlusion queries (samples passed): available on the current context? */                              \
    X(bool, HasOcclusionQuery, (), (), glGetProcAddress, Ignored, Own, Own)                                  \
    X(uint32_t, GenQuery, (), (), glGenQueries, Ignored, Own, Own)                                           \
    X(void, DeleteQuery, (uint32_t name), (name), glDeleteQueries, Ignored, Own, Values)                     \
    X(void, BeginOcclusionQuery, (uint32_t name), (name), glBeginQuery, Ignored, Own, Values)                \
    X(void, EndOcclusionQuery, (), (), glEndQuery, Ignored, Own, Values)                                     \
    /* The samples that passed in the query's last run (waits for the result). */                            \
    X(uint32_t, QuerySamplesPassed, (uint32_t name), (name), glGetQueryObjectuiv, Own, Own, Own)

#define QUELVO_GL_STACK_CALLS(X)                                                                             \
    X(void, PushMatrix, (), (), glPushMatrix, Pure, Gl, Values)                                              \
    X(void, PopMatrix, (), (), glPopMatrix, Pure, Gl, Values)                                                \
    X(void, PushAttrib, (GLbitfield mask), (mask), glPushAttrib, Pure, Gl, Values)                           \
    X(void, PopAttrib, (), (), glPopAttrib, Pure, Gl, Values)
// clang-format on
