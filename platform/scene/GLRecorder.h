#pragma once
// A TGLCalls that records every call with its numeric arguments, for tests of drawing
// sequences. Each record also knows whether any of its arguments was not finite.

#include "platform/scene/GLCalls.h"

#include <string>
#include <type_traits>
#include <vector>

struct TGLRecord {
    std::string Name; // the call's name without the gl/glu prefix: "Begin", "Vertex3d", "Quadric" ...
    std::vector<double> Args;
    bool operator==(const TGLRecord&) const = default;
};

// The recorder's methods, from the call table: the arguments recorded as numbers, or the
// recorder's own body (GLRecorder.cpp).
#define QUELVO_GL_RECORD_Values(Method, Args)                                                                \
    { Rec(#Method, Values<0> Args); }
#define QUELVO_GL_RECORD_Values4(Method, Args)                                                               \
    { Rec(#Method, Values<4> Args); }
#define QUELVO_GL_RECORD_Values16(Method, Args)                                                              \
    { Rec(#Method, Values<16> Args); }
#define QUELVO_GL_RECORD_Own(Method, Args) ;
#define QUELVO_GL_RECORDER(Ret, Method, Params, Args, Region, Default, Real, Record)                         \
    Ret Method Params override QUELVO_GL_RECORD_##Record(Method, Args)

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

    // Each call of the table records itself under the method's name with its arguments
    // (GLCallTable.h); those below record in their own way. The stacks are recorded too.
    QUELVO_GL_CALLS(QUELVO_GL_RECORDER)
    QUELVO_GL_STACK_CALLS(QUELVO_GL_RECORDER)
    const void* CurrentGroup() const override { return this; }

    // Lightfv: light, name and 4 values (3 for GL_SPOT_DIRECTION). CallLists: n and the codes.
    // GenTexture, GenLists (n and the first name), GenQuery: the name made, counted from 1.
    // Quadric's args: kind, A, B, C, Start, Sweep, Slices, Stacks, DrawStyle, Normals, Orientation,
    // Texture.
    // TessPolygon's: winding, normal x, y, z, contour count, then per contour its vertex count and
    // the vertices (x, y, z, and s, t when TexCoords), last 1 when Invert.
    // Clipping, read-backs and queries; what the read-backs answer is set by the test (the size
    // and whether there are queries are asked unrecorded).
    float ModelView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float Depth = 1.0f;
    bool OcclusionQueries = false;
    uint32_t SamplesPassed = 1;
    uint32_t NextQuery = 1;
    int32_t MaxTexture = 1024;

private:
    void Rec(const char* name, std::vector<double> args);
    // Every argument as a number; a pointer gives its first N values (none when N is 0).
    template <int N, class... T> static std::vector<double> Values(const T&... args) {
        std::vector<double> out;
        (Append<N>(out, args), ...);
        return out;
    }
    template <int N, class T> static void Append(std::vector<double>& out, const T& arg) {
        if constexpr (std::is_pointer_v<T>)
            for (int i = 0; i < N; ++i) out.push_back(static_cast<double>(arg[i]));
        else
            out.push_back(static_cast<double>(arg));
    }
};

#undef QUELVO_GL_RECORDER
#undef QUELVO_GL_RECORD_Values
#undef QUELVO_GL_RECORD_Values4
#undef QUELVO_GL_RECORD_Values16
#undef QUELVO_GL_RECORD_Own
