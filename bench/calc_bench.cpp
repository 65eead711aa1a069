// One calc call of the design library on a four-anchor case, including reading the tree
// from the caller's stream and writing the calculated tree back.

#include "calc/QuelvoCalc.h"

#include "dataobjects/UniObject.h"
#include "project/Datenformat.h"
#include "project/DatenformatDuebel.h"
#include "project/DatenformatErgebnis.h"

#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// In-memory stream that the calc call reads its input tree from and writes its result tree to,
// through the callbacks below.
struct TBenchStream {
    std::vector<uint8_t> Bytes;
};

int64_t GetSize(void* s) {
    return static_cast<int64_t>(static_cast<TBenchStream*>(s)->Bytes.size());
}
// Reads at most count bytes from position and returns how many it copied: a position outside the
// data gives 0, and with 10 bytes, position 8 and count 5 it copies 2.
int64_t ReadAt(void* s, int64_t position, void* buffer, int64_t count) {
    auto& bytes = static_cast<TBenchStream*>(s)->Bytes;
    if (position < 0 || position >= static_cast<int64_t>(bytes.size())) return 0;
    const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(bytes.size()) - position);
    std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(n));
    return n;
}
void Clear(void* s) {
    static_cast<TBenchStream*>(s)->Bytes.clear();
}
// Appends at the end whatever the last read position was, so a result is only written on its own
// after Clear has emptied the bytes.
int64_t Write(void* s, const void* buffer, int64_t count) {
    auto& bytes = static_cast<TBenchStream*>(s)->Bytes;
    const auto* p = static_cast<const uint8_t*>(buffer);
    bytes.insert(bytes.end(), p, p + count);
    return count;
}

// A four-anchor case with edges, loads in every direction and a full catalogue record.
std::vector<uint8_t> FourAnchorTree() {
    TUniversalList tree(nullptr);
    TUniversalObject* anchorObject = tree.Add(-2, 0, 1, "DuebelObject 1");
    TUniversalObject* rec = anchorObject->Children()->Add(1, 0, 0, "record");
    rec->SetWideString(u"QUELVO FAZ", 1);
    rec->SetWideString(u"M12", 2);
    // Catalogue values of the record as (property id, value) pairs, each stored with SetDouble
    // under its id.
    const std::pair<int32_t, double> values[] = {
        {8, 80},    {9, 12},   {25, 60},  {26, 1.5}, {27, 16},  {28, 25},  {29, 240},  {30, 120},
        {31, 30},   {34, 1.5}, {38, 240}, {39, 120}, {40, 1.5}, {41, 30},  {42, 1.25}, {43, 105},
        {44, 1.25}, {45, 2},   {46, 1.5}, {47, 80},  {48, 12},  {49, 1.5}, {50, 1.5},
    };
    for (const auto& [id, value] : values) rec->SetDouble(value, id);
    TUniversalObject* group = tree.Add(-3, 0, 2, "Lastfaelle ");
    TUniversalObject* loadCase = group->Children()->Add(-4, 0, 0, "Lastfall 1");
    // The parameter list that the geometry, material, loads, anchors and results objects below all
    // write into.
    TUniversalList* c = loadCase->Children()->Add(-5, 0, 0, "Params 0")->Children();

    TGeometrie geometry(c);
    geometry.Reset();
    geometry.SetPlateType(6);
    geometry.SetAnchorSpacingY1(150);
    geometry.SetAnchorSpacingZ1(150);
    geometry.SetEdgeFlags(15);
    for (int32_t id : {114, 115, 116, 117}) geometry.Object()->SetLongInt(200, id);
    geometry.SetMemberThickness(250);
    geometry.SetLeverArm(10);
    geometry.SetRestraintFactor(1);
    TMaterial material(c);
    material.Reset();
    material.SetCrackWidthLimited(false);
    TBelastung loads(c);
    loads.Reset();
    loads.SetDesignVy(6000);
    loads.SetDesignVz(-4000);
    loads.SetDesignMx(1.5e6);
    TDuebelList anchors(c);
    anchors.Reset();
    // Four anchors on a square with 150 spacing, centred on the plate origin.
    const double y[4] = {-75, 75, -75, 75}, z[4] = {75, 75, -75, -75};
    for (int i = 0; i < 4; ++i) {
        anchors.AddAnchor(TPoint2D{y[i], z[i]});
        TPrivateDuebel* a = anchors.GetAnchor(i);
        a->SetTension(0, 4000 + 1000 * i);
        a->SetShearY(0, 1500);
        a->SetShearZ(0, -1000);
        // Torsion shear perpendicular to the anchor's position vector: anchor 0 at (-75, 75) gets
        // (-1500, -1500).
        a->SetTorsionShearY(0, -z[i] * 20);
        a->SetTorsionShearZ(0, y[i] * 20);
        a->SetShear(0, 2500);
    }
    TErgebnis results(c);
    results.Reset();
    TMemoryStream stream;
    // Saved uncompressed, so the calc call gets the same bytes as in every iteration.
    tree.SaveToStream(stream, false, std::string(), 15);
    const TStreamBytes& bytes = stream.Bytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

void BM_CalcFourAnchors(benchmark::State& state) {
    const std::string path = std::string(QUELVO_SHARED_DIR) + "/DLL/Quelvo_EURO.so";
    // RTLD_NOW resolves every symbol at load, so a library with unresolved dependencies fails here
    // and the benchmark is skipped.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        state.SkipWithError("Quelvo_EURO.so cannot be loaded");
        return;
    }
    auto function = reinterpret_cast<TCalcFunction>(dlsym(handle, "calc"));
    if (function == nullptr) {
        state.SkipWithError("Quelvo_EURO.so has no calc export");
        dlclose(handle);
        return;
    }
    const std::vector<uint8_t> input = FourAnchorTree();
    TBenchStream stream;
    // Passes the stream together with its size, read, clear and write callbacks to the library.
    TStreamRef ref{&stream, &GetSize, &ReadAt, &Clear, &Write};
    for (auto _ : state) {
        // Restores the input tree, because the previous call may have replaced the bytes with its
        // result through Clear and Write.
        stream.Bytes = input;
        TStreamRef* p = &ref;
        // The function takes the address of a pointer to the reference; any nonzero return ends
        // the run as an error.
        if (function(&p) != 0) {
            state.SkipWithError("calc failed");
            break;
        }
        benchmark::DoNotOptimize(stream.Bytes.data());
    }
    // Closed only after the loop, since function points into the loaded library.
    dlclose(handle);
}
BENCHMARK(BM_CalcFourAnchors);

} // namespace

BENCHMARK_MAIN();
