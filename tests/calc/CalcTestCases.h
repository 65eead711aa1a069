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

// Four anchors 100 mm apart (layout 6) with an edge 80 mm from them on every side, under a
// tension with a moment about both axes: 9, 3 and 3 kN on anchors 1 to 3, none on anchor 4.
inline TCalcCase FourAnchorsInANarrowMember() {
    TCalcCase c =
        BaseCase(6, {Anchor(1, -50, 50), Anchor(2, 50, 50), Anchor(3, -50, -50), Anchor(4, 50, -50)});
    for (int edge = 0; edge < 4; ++edge) SetEdge(c, edge, 80);
    c.Anchors[0].Tension[0] = 9000;
    c.Anchors[1].Tension[0] = 3000;
    c.Anchors[2].Tension[0] = 3000;
    return c;
}

// A standard product whose cone values scale to almost nothing in a narrow member: h_ef = l_f =
// 20 mm, s_cr,N = 20 mm, c_cr,N = 10000 mm. Pull-out is far from decisive.
inline TCalcProduct ConeShrinkingProduct() {
    TCalcProduct p = BaseProduct();
    p.Hef = 20;
    p.Lf = 20;
    p.ConeSpacing = 20;
    p.ConeEdge = 10000;
    p.NRkpCracked = 40;
    return p;
}

// N_Rk,c of that product in that member (kN): four edges within c_cr,N, c_max = 80, so
// h' = s' = 20 x 80 / 10000 = 0.16 mm; N0 = 0.0072 sqrt(25) 0.16^1.5; A / A0 = 3 (three loaded
// squares apart); psi_s = 1; psi_re = 0.5 + 20 / 200 = 0.6 (dense reinforcement); e_N = 40 / 3 mm
// in y and z (resultant (-30, 30), centroid of anchors 1 to 3 (-50 / 3, 50 / 3)), so
// psi_ec = (1 / (1 + 2 (40 / 3) / 0.16))^2; cracked.
inline double ConeShrinkingResistance() {
    const double psiEc1 = 1.0 / (1.0 + 2.0 * (40.0 / 3.0) / 0.16);
    return 0.0072 * 5.0 * 0.064 * 3.0 * 1.0 * 0.6 * psiEc1 * psiEc1;
}

} // namespace quelvo::calc::test
