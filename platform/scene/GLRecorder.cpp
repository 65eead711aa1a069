// The recording GL interface.
#include "platform/scene/GLRecorder.h"

#include <cmath>

// A record adds at most 1 to NonFinite, however many of its arguments are NaN or infinite. Records
// keep call order.
void TGLRecorder::Rec(const char* name, std::vector<double> args) {
    bool bad = false;
    for (double a : args)
        if (!std::isfinite(a)) bad = true;
    if (bad) ++NonFinite;
    Records.push_back({name, std::move(args)});
}

void TGLRecorder::Lightfv(GLenum l, GLenum p, const float* v) {
    // For example, a GL_POSITION call records the light, the parameter name and 4 values, 6
    // numbers in all.
    const int n = (p == GL_SPOT_DIRECTION) ? 3 : 4;
    std::vector<double> a{double(l), double(p)};
    for (int i = 0; i < n; ++i) a.push_back(v[i]);
    Rec("Lightfv", std::move(a));
}

void TGLRecorder::CallLists(int32_t n, const uint8_t* codes) {
    std::vector<double> a{double(n)};
    // codes must hold n bytes. An n of 0 or less records n alone.
    for (int32_t i = 0; i < n; ++i) a.push_back(codes[i]);
    Rec("CallLists", std::move(a));
}

void TGLRecorder::Quadric(const TGLQuadric& q) {
    Rec("Quadric", {double(q.Kind), q.A, q.B, q.C, q.Start, q.Sweep, double(q.Slices), double(q.Stacks),
                    double(q.DrawStyle), double(q.Normals), double(q.Orientation), double(q.Texture)});
}

void TGLRecorder::TessPolygon(const TGLTessPolygon& p) {
    // For example, one square contour without TexCoords records winding, the normal, 1, 4, twelve
    // coordinates and the Invert flag: 19 numbers.
    std::vector<double> a{double(p.Winding), p.NX, p.NY, p.NZ, double(p.Contours.size())};
    for (const auto& c : p.Contours) {
        a.push_back(double(c.size()));
        for (const auto& v : c) {
            a.insert(a.end(), {v.X, v.Y, v.Z});
            if (p.TexCoords) a.insert(a.end(), {v.S, v.T});
        }
    }
    a.push_back(p.Invert ? 1 : 0);
    Rec("TessPolygon", std::move(a));
}

uint32_t TGLRecorder::GenTexture() {
    Rec("GenTexture", {double(NextTexture)});
    // The record carries the name being handed out, which then advances, so the first texture is
    // 1.
    return NextTexture++;
}

// Reserves n consecutive names. NextList 1 with n 3 returns 1 and leaves NextList at 4.
uint32_t TGLRecorder::GenLists(int32_t n) {
    const uint32_t first = NextList;
    NextList += static_cast<uint32_t>(n);
    Rec("GenLists", {double(n), double(first)});
    return first;
}

void TGLRecorder::GetModelViewMatrix(float m[16]) {
    Rec("GetModelViewMatrix", {});
    for (int i = 0; i < 16; ++i) m[i] = ModelView[i];
}

float TGLRecorder::ReadDepth(int32_t x, int32_t y) {
    Rec("ReadDepth", {double(x), double(y)});
    return Depth;
}

// Not recorded; it only answers what the test set.
int32_t TGLRecorder::MaxTextureSize() {
    return MaxTexture;
}

bool TGLRecorder::HasOcclusionQuery() {
    return OcclusionQueries;
}

uint32_t TGLRecorder::GenQuery() {
    Rec("GenQuery", {double(NextQuery)});
    return NextQuery++;
}

uint32_t TGLRecorder::QuerySamplesPassed(uint32_t n) {
    Rec("QuerySamplesPassed", {double(n)});
    return SamplesPassed;
}

int32_t TGLRecorder::Count(const std::string& name) const {
    int32_t n = 0;
    for (const auto& r : Records)
        if (r.Name == name) ++n;
    return n;
}

int32_t TGLRecorder::Find(const std::string& name, int32_t from) const {
    for (int32_t i = from; i < static_cast<int32_t>(Records.size()); ++i)
        if (Records[i].Name == name) return i;
    return -1;
}

std::vector<TGLRecord> TGLRecorder::All(const std::string& name) const {
    std::vector<TGLRecord> out;
    for (const auto& r : Records)
        if (r.Name == name) out.push_back(r);
    return out;
}

// Counts every Begin from 0 and gathers Vertex3d arguments only after the n-th one, up to the
// first End that follows it. Other vertex calls are ignored. If no End follows, the vertices up to
// the last record are returned. mode is untouched when there is no n-th Begin.
std::vector<std::vector<double>> TGLRecorder::Primitive(int32_t n, GLenum* mode) const {
    std::vector<std::vector<double>> out;
    int32_t seen = -1;
    bool inside = false;
    for (const auto& r : Records) {
        if (r.Name == "Begin") {
            ++seen;
            if (seen == n) {
                inside = true;
                if (mode) *mode = static_cast<GLenum>(r.Args[0]);
            }
        } else if (r.Name == "End") {
            if (inside) return out;
        } else if (inside && r.Name == "Vertex3d") {
            out.push_back(r.Args);
        }
    }
    return out;
}

std::string TGLRecorder::Names() const {
    std::string s;
    for (const auto& r : Records) {
        if (!s.empty()) s += ' ';
        s += r.Name;
    }
    return s;
}
