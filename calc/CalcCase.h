#pragma once
// Plain inputs of one calculation case and the result sink the design checks write into.
// The checks (calc_EUR) work on these structures only; CalcExport fills them from the
// case's data objects and writes the results back through the views.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace quelvo::calc {

// The refusal of what a case holds (its data, not the library or the stream); ends the whole
// calc call, which answers CalcInputInvalid.
class ECalcError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One anchor: its number, position and forces of the three load combinations (N).
struct TCalcAnchor {
    int32_t Number = 0;
    double Y = 0.0, Z = 0.0;                                           // 550, 551
    double Tension[3] = {0, 0, 0};                                     // 552 + 10k
    double Shear[3] = {0, 0, 0};                                       // 553 + 10k
    double ShearY[3] = {0, 0, 0}, ShearZ[3] = {0, 0, 0};               // 556, 557 + 10k
    double TorsionShearY[3] = {0, 0, 0}, TorsionShearZ[3] = {0, 0, 0}; // 558, 559 + 10k
};

// Design values of the load components the checks read, per combination (N, Nmm).
struct TCalcLoads {
    double Vy[3] = {0, 0, 0};
    double Vz[3] = {0, 0, 0};
    double Mx[3] = {0, 0, 0};
};

// Geometry as the view's getters give it (edge distances 2000 while the edge's bit is clear).
struct TCalcGeometry {
    int32_t LayoutCode = 1;       // 102
    int32_t SpacingY1 = 0;        // 105
    int32_t SpacingZ1 = 0;        // 106
    int32_t C1 = 2000;            // 114 left
    int32_t C2 = 2000;            // 115 right
    int32_t C3 = 2000;            // 116 bottom
    int32_t C4 = 2000;            // 117 top
    int32_t MemberThickness = 0;  // 118
    int32_t SlottedMask = 0;      // 119
    uint8_t EdgeFlags = 0;        // 120: bit 0 left, 1 right, 2 top, 3 bottom
    int32_t LeverArm = 0;         // 172
    double RestraintFactor = 0.0; // 173
    bool Clamped = false;         // 174
};

struct TCalcMaterial {
    double CubeStrength = 0.0;       // 203
    bool Cracked = false;            // 204
    bool DenseReinforcement = false; // 205
    double PulloutPsiC = 0.0;        // 207
    uint8_t EdgeReinforcement = 0;   // 209
    bool CrackWidthLimited = true;   // 212
    double ConePsiC = 0.0;           // 213
};

// The catalogue values of the anchor type the checks read (0 when absent).
struct TCalcProduct {
    std::u16string Name;        // 1
    std::u16string Type;        // 2
    double Hef = 0;             // 8
    double D0 = 0;              // 9
    double NRks = 0;            // 25
    double GammaMs = 0;         // 26
    double NRkpCracked = 0;     // 27
    double NRkpUncracked = 0;   // 28
    double SplitSpacing = 0;    // 29
    double SplitEdge = 0;       // 30
    double NRkpAlt = 0;         // 31 (also the bond resistance of the bonded families)
    double SplitSpacingAlt = 0; // 32
    double SplitEdgeAlt = 0;    // 33
    double GammaMp = 0;         // 34
    double ConeSpacing = 0;     // 38
    double ConeEdge = 0;        // 39
    double GammaMc = 0;         // 40
    double VRks = 0;            // 41
    double GammaMsV = 0;        // 42
    double M0Rks = 0;           // 43
    double GammaMsLever = 0;    // 44
    double Kcp = 0;             // 45
    double GammaMcp = 0;        // 46
    double Lf = 0;              // 47
    double DNom = 0;            // 48
    double GammaMcV = 0;        // 49
    double GammaMsp = 0;        // 50
};

// Everything a case's checks read, except the results.
struct TCalcCase {
    TCalcLoads Loads;
    TCalcGeometry Geometry;
    TCalcMaterial Material;
    std::vector<TCalcAnchor> Anchors;
};

// Where the checks keep their results: the result object 107 and the switch 40 of the loads.
class TCalcResultSink {
public:
    virtual ~TCalcResultSink() = default;
    virtual double GetResult(int32_t id) = 0;
    virtual void SetResult(int32_t id, double value) = 0;
    virtual void SetResultBool(int32_t id, bool value) = 0;
    virtual bool GetAltPulloutSet() = 0;
    virtual void SetAltPulloutSet(bool value) = 0;
};

// A sink in memory: missing results read 0; records what was written.
class TCalcResultMap : public TCalcResultSink {
public:
    std::map<int32_t, double> Values;
    std::map<int32_t, bool> Bools;
    bool AltPulloutSet = false;

    double GetResult(int32_t id) override {
        auto it = Values.find(id);
        return it == Values.end() ? 0.0 : it->second;
    }
    void SetResult(int32_t id, double value) override { Values[id] = value; }
    void SetResultBool(int32_t id, bool value) override { Bools[id] = value; }
    bool GetAltPulloutSet() override { return AltPulloutSet; }
    void SetAltPulloutSet(bool value) override { AltPulloutSet = value; }
    bool Has(int32_t id) const { return Values.count(id) != 0; }
};

} // namespace quelvo::calc
