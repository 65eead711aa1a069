#pragma once
// A TGLCalls that records every call with its numeric arguments, for tests of drawing
// sequences. Each record also knows whether any of its arguments was not finite.

#include "platform/scene/GLCalls.h"

#include <string>
#include <vector>

struct TGLRecord {
    std::string Name; // the call's name without the gl/glu prefix: "Begin", "Vertex3d", "Quadric" ...
    std::vector<double> Args;
    bool operator==(const TGLRecord&) const = default;
};

class TGLRecorder : public TGLCalls {
public:
    std::vector<TGLRecord> Records;
    int32_t NonFinite = 0; // number of records that carried a NaN or infinite argument
    uint32_t NextList = 1;
    uint32_t NextTexture = 1;

    void Clear() {
        Records.clear();
        NonFinite = 0;
    }
    // Number of records of that name.
    int32_t Count(const std::string& name) const;
    // Index of the first record of that name at or after from, -1 when none.
    int32_t Find(const std::string& name, int32_t from = 0) const;
    // The records of that name, in order.
    std::vector<TGLRecord> All(const std::string& name) const;
    // The vertices (Vertex3d arguments) between the n-th Begin (0-based) and its End.
    std::vector<std::vector<double>> Primitive(int32_t n, GLenum* mode = nullptr) const;
    // The record names in order, joined by spaces (for compact sequence checks).
    std::string Names() const;

    void MatrixMode(GLenum mode) override { Rec("MatrixMode", {double(mode)}); }
    void PushMatrix() override { Rec("PushMatrix", {}); }
    void PopMatrix() override { Rec("PopMatrix", {}); }
    void LoadIdentity() override { Rec("LoadIdentity", {}); }
    void LoadMatrixd(const double m[16]) override { Rec("LoadMatrixd", std::vector<double>(m, m + 16)); }
    void MultMatrixd(const double m[16]) override { Rec("MultMatrixd", std::vector<double>(m, m + 16)); }
    void MultMatrixf(const float m[16]) override { Rec("MultMatrixf", std::vector<double>(m, m + 16)); }
    void Translated(double x, double y, double z) override { Rec("Translated", {x, y, z}); }
    void Rotated(double a, double x, double y, double z) override { Rec("Rotated", {a, x, y, z}); }
    void Scaled(double x, double y, double z) override { Rec("Scaled", {x, y, z}); }
    void Enable(GLenum cap) override { Rec("Enable", {double(cap)}); }
    void Disable(GLenum cap) override { Rec("Disable", {double(cap)}); }
    void PushAttrib(GLbitfield mask) override { Rec("PushAttrib", {double(mask)}); }
    void PopAttrib() override { Rec("PopAttrib", {}); }
    void LineWidth(float w) override { Rec("LineWidth", {w}); }
    void LogicOp(GLenum op) override { Rec("LogicOp", {double(op)}); }
    void PointSize(float s) override { Rec("PointSize", {s}); }
    void PolygonMode(GLenum face, GLenum mode) override { Rec("PolygonMode", {double(face), double(mode)}); }
    void BlendFunc(GLenum s, GLenum d) override { Rec("BlendFunc", {double(s), double(d)}); }
    void AlphaFunc(GLenum f, float r) override { Rec("AlphaFunc", {double(f), r}); }
    void DepthMask(bool on) override { Rec("DepthMask", {double(on)}); }
    void DepthFunc(GLenum f) override { Rec("DepthFunc", {double(f)}); }
    void ShadeModel(GLenum m) override { Rec("ShadeModel", {double(m)}); }
    void CullFace(GLenum f) override { Rec("CullFace", {double(f)}); }
    void FrontFace(GLenum d) override { Rec("FrontFace", {double(d)}); }
    void ColorMask(bool r, bool g, bool b, bool a) override {
        Rec("ColorMask", {double(r), double(g), double(b), double(a)});
    }
    void StencilFunc(GLenum f, int32_t r, uint32_t m) override {
        Rec("StencilFunc", {double(f), double(r), double(m)});
    }
    void StencilOp(GLenum a, GLenum b, GLenum c) override {
        Rec("StencilOp", {double(a), double(b), double(c)});
    }
    void ClearColor(float r, float g, float b, float a) override { Rec("ClearColor", {r, g, b, a}); }
    void ClearStencil(int32_t s) override { Rec("ClearStencil", {double(s)}); }
    void Clear(GLbitfield mask) override { Rec("Clear", {double(mask)}); }
    void Viewport(int32_t x, int32_t y, int32_t w, int32_t h) override {
        Rec("Viewport", {double(x), double(y), double(w), double(h)});
    }
    void Begin(GLenum mode) override { Rec("Begin", {double(mode)}); }
    void End() override { Rec("End", {}); }
    void Vertex3d(double x, double y, double z) override { Rec("Vertex3d", {x, y, z}); }
    void Normal3d(double x, double y, double z) override { Rec("Normal3d", {x, y, z}); }
    void Color4f(float r, float g, float b, float a) override { Rec("Color4f", {r, g, b, a}); }
    void TexCoord2d(double s, double t) override { Rec("TexCoord2d", {s, t}); }
    void Materialfv(GLenum face, GLenum p, const float* v) override {
        Rec("Materialfv", {double(face), double(p), v[0], v[1], v[2], v[3]});
    }
    void Materialf(GLenum face, GLenum p, float v) override {
        Rec("Materialf", {double(face), double(p), v});
    }
    void Lightfv(GLenum l, GLenum p, const float* v) override;
    void Lightf(GLenum l, GLenum p, float v) override { Rec("Lightf", {double(l), double(p), v}); }
    void LightModelfv(GLenum p, const float* v) override {
        Rec("LightModelfv", {double(p), v[0], v[1], v[2], v[3]});
    }
    void LightModeli(GLenum p, int32_t v) override { Rec("LightModeli", {double(p), double(v)}); }
    uint32_t GenTexture() override {
        Rec("GenTexture", {double(NextTexture)});
        return NextTexture++;
    }
    void DeleteTexture(uint32_t n) override { Rec("DeleteTexture", {double(n)}); }
    void BindTexture(GLenum t, uint32_t n) override { Rec("BindTexture", {double(t), double(n)}); }
    void TexImage2D(int32_t w, int32_t h, const uint8_t*) override {
        Rec("TexImage2D", {double(w), double(h)});
    }
    void TexParameteri(GLenum t, GLenum p, int32_t v) override {
        Rec("TexParameteri", {double(t), double(p), double(v)});
    }
    void TexEnvi(GLenum p, int32_t v) override { Rec("TexEnvi", {double(p), double(v)}); }
    void TexGeni(GLenum c, GLenum p, int32_t v) override {
        Rec("TexGeni", {double(c), double(p), double(v)});
    }
    void TexGenfv(GLenum c, GLenum p, const float* v) override {
        Rec("TexGenfv", {double(c), double(p), v[0], v[1], v[2], v[3]});
    }
    uint32_t GenLists(int32_t n) override {
        const uint32_t first = NextList;
        NextList += static_cast<uint32_t>(n);
        Rec("GenLists", {double(n), double(first)});
        return first;
    }
    void DeleteLists(uint32_t name, int32_t n) override { Rec("DeleteLists", {double(name), double(n)}); }
    void NewList(uint32_t name, GLenum mode) override { Rec("NewList", {double(name), double(mode)}); }
    void EndList() override { Rec("EndList", {}); }
    void CallList(uint32_t name) override { Rec("CallList", {double(name)}); }
    void ListBase(uint32_t base) override { Rec("ListBase", {double(base)}); }
    void CallLists(int32_t n, const uint8_t* codes) override;
    // Args: kind, A, B, C, Start, Sweep, Slices, Stacks, DrawStyle, Normals, Orientation, Texture.
    void Quadric(const TGLQuadric& q) override;
    // Args: winding, normal x, y, z, contour count, then per contour its vertex count and the
    // vertices (x, y, z, and s, t when TexCoords), last 1 when Invert.
    void TessPolygon(const TGLTessPolygon& p) override;
    const void* CurrentGroup() const override { return this; }

    // Clipping, read-backs and queries; what the read-backs answer is set by the test.
    float ModelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float Depth = 1.0f;
    bool OcclusionQueries = false;
    uint32_t SamplesPassed = 1;
    uint32_t NextQuery = 1;
    void Rectd(double x1, double y1, double x2, double y2) override { Rec("Rectd", {x1, y1, x2, y2}); }
    void Scissor(int32_t x, int32_t y, int32_t w, int32_t h) override {
        Rec("Scissor", {double(x), double(y), double(w), double(h)});
    }
    void PolygonOffset(float f, float u) override { Rec("PolygonOffset", {f, u}); }
    void LoadMatrixf(const float m[16]) override { Rec("LoadMatrixf", std::vector<double>(m, m + 16)); }
    void GetModelViewMatrix(float m[16]) override {
        Rec("GetModelViewMatrix", {});
        for (int i = 0; i < 16; ++i) m[i] = ModelView[i];
    }
    float ReadDepth(int32_t x, int32_t y) override {
        Rec("ReadDepth", {double(x), double(y)});
        return Depth;
    }
    int32_t MaxTexture = 1024;
    void CopyTexImage2D(int32_t x, int32_t y, int32_t w, int32_t h) override {
        Rec("CopyTexImage2D", {double(x), double(y), double(w), double(h)});
    }
    int32_t MaxTextureSize() override { return MaxTexture; }
    bool HasOcclusionQuery() override { return OcclusionQueries; }
    uint32_t GenQuery() override {
        Rec("GenQuery", {double(NextQuery)});
        return NextQuery++;
    }
    void DeleteQuery(uint32_t n) override { Rec("DeleteQuery", {double(n)}); }
    void BeginOcclusionQuery(uint32_t n) override { Rec("BeginOcclusionQuery", {double(n)}); }
    void EndOcclusionQuery() override { Rec("EndOcclusionQuery", {}); }
    uint32_t QuerySamplesPassed(uint32_t n) override {
        Rec("QuerySamplesPassed", {double(n)});
        return SamplesPassed;
    }

private:
    void Rec(const char* name, std::vector<double> args);
};
