#pragma once
// Builders of small calculation cases shared by the check tests and the library tests.

#include "calc/CalcCase.h"

#include <initializer_list>

namespace quelvo::calc::test {

// An anchor at (y, z) with the given number and no forces.
inline TCalcAnchor Anchor(int32_t number, double y, double z) {
    TCalcAnchor a;
    a.Number = number;
    a.Y = y;
    a.Z = z;
    return a;
}

// A case with no edges, an unbounded member of thickness h and cracked concrete.
inline TCalcCase BaseCase(int32_t layoutCode, std::initializer_list<TCalcAnchor> anchors, int32_t h = 300) {
    TCalcCase c;
    c.Geometry.LayoutCode = layoutCode;
    c.Geometry.MemberThickness = h;
    c.Anchors = anchors;
    c.Material.CubeStrength = 25.0;
    c.Material.Cracked = true;
    c.Material.DenseReinforcement = true;
    c.Material.PulloutPsiC = 1.0;
    c.Material.ConePsiC = 1.0;
    c.Material.EdgeReinforcement = 1;
    c.Material.CrackWidthLimited = true;
    return c;
}

// Sets edge c1..c4 (0..3) present at distance d.
inline void SetEdge(TCalcCase& c, int edge, int32_t d) {
    static constexpr int bits[4] = {0, 1, 3, 2};
    c.Geometry.EdgeFlags = static_cast<uint8_t>(c.Geometry.EdgeFlags | (1 << bits[edge]));
    int32_t* distances[4] = {&c.Geometry.C1, &c.Geometry.C2, &c.Geometry.C3, &c.Geometry.C4};
    *distances[edge] = d;
}

// A standard product with plausible values and round partial factors.
inline TCalcProduct BaseProduct() {
    TCalcProduct p;
    p.Name = u"QUELVO FAZ";
    p.Type = u"M12";
    p.Hef = 100;
    p.D0 = 12;
    p.NRks = 60;
    p.GammaMs = 1.5;
    p.NRkpCracked = 10;
    p.NRkpUncracked = 20;
    p.SplitSpacing = 400;
    p.SplitEdge = 200;
    p.GammaMp = 1.5;
    p.ConeSpacing = 300;
    p.ConeEdge = 150;
    p.GammaMc = 1.5;
    p.VRks = 30;
    p.GammaMsV = 1.25;
    p.M0Rks = 60;
    p.GammaMsLever = 1.25;
    p.Kcp = 2;
    p.GammaMcp = 1.5;
    p.Lf = 80;
    p.DNom = 12;
    p.GammaMcV = 1.5;
    p.GammaMsp = 1.5;
    return p;
}

} // namespace quelvo::calc::test
