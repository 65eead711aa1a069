/*
 * Copies the project parameters into a flat TDrawingInputs snapshot. From that snapshot it derives
 * everything the plate drawing needs: concrete extents, dimension chain rows and their text
 * placement, load arrow base points, offsets and labels, and profile and slot outlines. It also
 * decides which loads can be shown, given the slotted-hole mask and the eccentricities. For a
 * changed parameter id it answers the redraw builders, hint text and click action.
 * ReadDrawingInputs is the only function here that reads the project; the rest work from the
 * snapshot or from ids alone.
 */
#include "drawing/DrawingRules.h"

#include "dataobjects/UniErrors.h"
#include "project/Datenformat.h"
#include "project/LayoutCodes.h"
#include "project/ParamIds.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Dereferences Geometry, AnchorList, ProjectData, Profile and Loads, so all five must be set.
// Anchors are copied in list order, and later code takes the first and last of them as the chain
// and edge reference points.
TDrawingInputs ReadDrawingInputs(const TParameters& project) {
    TDrawingInputs in;
    const TGeometrie& g = *project.Geometry;
    in.PlateType = g.GetPlateType();
    in.PlateWidthY = g.GetPlateWidthY();
    in.PlateWidthZ = g.GetPlateWidthZ();
    in.PlateThickness = g.GetPlateThickness();
    in.SpacingY1 = g.GetAnchorSpacingY1();
    in.SpacingY2 = g.GetAnchorSpacingY2();
    in.SpacingZ1 = g.GetAnchorSpacingZ1();
    in.SpacingZ2 = g.GetAnchorSpacingZ2();
    in.MarginY1 = g.GetPlateMarginY1();
    in.MarginY2 = g.GetPlateMarginY2();
    in.MarginZ1 = g.GetPlateMarginZ1();
    in.MarginZ2 = g.GetPlateMarginZ2();
    in.EdgeLeft = g.GetEdgeDistanceLeft();
    in.EdgeRight = g.GetEdgeDistanceRight();
    in.EdgeBottom = g.GetEdgeDistanceBottom();
    in.EdgeTop = g.GetEdgeDistanceTop();
    in.HasEdgeLeft = g.HasEdgeLeft();
    in.HasEdgeRight = g.HasEdgeRight();
    in.HasEdgeBottom = g.HasEdgeBottom();
    in.HasEdgeTop = g.HasEdgeTop();
    in.MemberThickness = g.GetMemberThickness();
    in.SlotMask = g.GetSlottedHoleMask();
    in.EccentricityY = g.GetProfileEccentricityY();
    in.EccentricityZ = g.GetProfileEccentricityZ();
    const int32_t n = project.AnchorList->GetAnchorCount();
    for (int32_t i = 0; i < n; ++i) {
        TPoint2D p;
        project.AnchorList->GetAnchor(i)->GetPosition(p);
        in.Anchors.push_back(p);
    }
    in.SymmetricLayout = project.ProjectData->GetSymmetricLayout();
    in.ShowLoads = project.ProjectData->GetShowLoads();
    in.ShowDimensions = project.ProjectData->GetShowDimensions();
    const TAnschlussprofil& p = *project.Profile;
    in.ProfileType = p.GetProfileType();
    in.ProfileLength = p.GetLength();
    in.ProfileWidth = p.GetWidth();
    in.ProfileThickness = p.GetThickness();
    in.ProfileNotRotated = p.GetNotRotated();
    const TBelastung& l = *project.Loads;
    in.DesignValuesEntered = l.GetDesignValuesEntered();
    in.GammaG = l.GetPermanentSafetyFactor();
    in.GammaQ = l.GetVariableSafetyFactor();
    const double design[6] = {l.GetDesignN(),  l.GetDesignVy(), l.GetDesignVz(),
                              l.GetDesignMx(), l.GetDesignMy(), l.GetDesignMz()};
    const double permanent[6] = {l.GetPermanentN(),  l.GetPermanentVy(), l.GetPermanentVz(),
                                 l.GetPermanentMx(), l.GetPermanentMy(), l.GetPermanentMz()};
    const double variable[6] = {l.GetVariableN(),  l.GetVariableVy(), l.GetVariableVz(),
                                l.GetVariableMx(), l.GetVariableMy(), l.GetVariableMz()};
    for (int c = 0; c < 6; ++c) {
        in.Design[c] = design[c];
        in.Permanent[c] = permanent[c];
        in.Variable[c] = variable[c];
        // The combined value is taken with second argument 0 for each of the six components, in
        // the order N, Vy, Vz, Mx, My, Mz, which every table below shares.
        in.Combined[c] = l.GetCombined(static_cast<TLoadComponent>(c), 0);
    }
    // LoadSigns is read at 1..18 and stored at 0..17. LoadSign reads it back at 6 * set +
    // component, so design, permanent and variable occupy six slots each.
    for (int k = 0; k < 18; ++k) in.Signs[k] = project.LoadSigns.Get(k + 1);
    return in;
}

int32_t RoundHalfEven(double v) {
    const double r = std::nearbyint(v); // the default rounding mode rounds halves to even
    // NaN and infinities give 0. Finite values are clamped into the int32 range before the cast,
    // so the cast never overflows. For example, 2.5 becomes 2 and 3.5 becomes 4.
    if (!std::isfinite(r)) return 0;
    return static_cast<int32_t>(std::clamp(r, -2147483648.0, 2147483647.0));
}

// Depth is at least 50 even without anchors; the four sides then keep their defaults. Each side is
// the edge distance measured from the first anchor (left, top) or the last anchor (right, bottom),
// capped at half the plate width plus 300. For example, EdgeLeft 500, a first anchor at x -100 and
// PlateWidthY 300 give min(600, 450), so Left is -450.
TConcreteExtents ConcreteExtents(const TDrawingInputs& in) {
    TConcreteExtents e;
    e.Depth = std::max(in.MemberThickness, 50.0);
    if (in.Anchors.empty()) return e;
    const TPoint2D& f = in.Anchors.front();
    const TPoint2D& l = in.Anchors.back();
    e.Left = RoundHalfEven(-std::min(in.EdgeLeft - f.x, in.PlateWidthY / 2 + 300));
    e.Right = RoundHalfEven(std::min(in.EdgeRight + l.x, in.PlateWidthY / 2 + 300));
    e.Top = RoundHalfEven(std::min(in.EdgeTop + f.y, in.PlateWidthZ / 2 + 300));
    e.Bottom = RoundHalfEven(-std::min(in.EdgeBottom - l.y, in.PlateWidthZ / 2 + 300));
    return e;
}

// For whole-number distances exactly one of ConcreteFaceVisible and ConcreteCutVisible holds, with
// the boundary between 1999 and 2000.
bool ConcreteFaceVisible(double c) {
    return c < 2000;
}
bool ConcreteCutVisible(double c) {
    return c > 1999;
}

// Corner k pairs edges in turn: left and top, top and right, right and bottom, bottom and left.
// The first edge of the pair must be at most 1998 and the second below 1999. Any other k is false.
bool ConcreteCornerVisible(const TDrawingInputs& in, int32_t k) {
    const double c1 = in.EdgeLeft, c2 = in.EdgeRight, c3 = in.EdgeBottom, c4 = in.EdgeTop;
    switch (k) {
    case 0:
        return c1 <= 1998 && c4 < 1999;
    case 1:
        return c4 <= 1998 && c2 < 1999;
    case 2:
        return c2 <= 1998 && c3 < 1999;
    case 3:
        return c3 <= 1998 && c1 < 1999;
    default:
        return false;
    }
}

// Builds the dimension chain rows in a fixed order, and a row is added only when its condition
// holds. Ext2 and Ext1 are the points the extension lines start from, and Start and End span the
// dimension line. Plate chains sit 65 outside the plate and edge-distance chains 140 outside.
// Values are rounded to the nearest integer, halves away from zero. Without anchors the first and
// last anchor both default to the origin.
std::vector<TChainRow> ChainTable(const TDrawingInputs& in) {
    const double by = in.PlateWidthY, bz = in.PlateWidthZ;
    const TPoint2D first = in.Anchors.empty() ? TPoint2D{} : in.Anchors.front();
    const TPoint2D last = in.Anchors.empty() ? TPoint2D{} : in.Anchors.back();
    const double xf = first.x, yf = first.y, xl = last.x, yl = last.y;
    // Half of the Z width is taken in integers after truncation; for example, bz 301.7 gives hb
    // 150. The Z margin rows are measured from there.
    const int32_t hb = static_cast<int32_t>(bz) / 2;
    const double ylow = -hb + in.MarginZ2, yhigh = hb - in.MarginZ1;
    const TConcreteExtents e = ConcreteExtents(in);
    const double sy1 = in.SpacingY1, sy2 = in.SpacingY2, sz1 = in.SpacingZ1, sz2 = in.SpacingZ2;
    const double syr1 = in.MarginY1, syr2 = in.MarginY2;
    const int32_t code = in.PlateType;
    auto P = [](double x, double y) { return TPoint3D{x, y, 1}; };
    auto I = [](double v) { return static_cast<int32_t>(std::lround(v)); };
    std::vector<TChainRow> rows;
    auto add = [&](const char* node, int32_t id, bool cond, TPoint3D ext2, TPoint3D ext1, TPoint3D start,
                   TPoint3D end, double value, bool textLeft = false, bool red = false) {
        if (!cond) return;
        TChainRow r;
        r.Node = node;
        r.Id = id;
        r.Ext2 = ext2;
        r.Ext1 = ext1;
        r.Start = start;
        r.End = end;
        r.Value = I(value);
        r.TextLeft = textLeft;
        r.RedText = red;
        rows.push_back(r);
    };
    // Plate types 20 to 29 and 40 to 79 skip the Z width row; the Y width row is drawn for every
    // type.
    const bool round = (code >= 20 && code <= 29) || (code >= 40 && code <= 79);
    add("katAnkerplatteBreite", ParamId::PlateWidthY, true, P(-by / 2, 0), P(by / 2, 0),
        P(-by / 2, -bz / 2 - 65), P(by / 2, -bz / 2 - 65), by);
    add("katAnkerplatteLaenge", ParamId::PlateWidthZ, !round, P(0, -bz / 2), P(0, bz / 2),
        P(-by / 2 - 65, -bz / 2), P(-by / 2 - 65, bz / 2), bz, true);
    add("kat_b1", ParamId::SpacingSy1, LayoutHasSpacing(SpacingAxisY1, code), P(-by / 2 + syr1, yf),
        P(-by / 2 + syr1 + sy1, yf), P(-by / 2 + syr1, bz / 2 + 65), P(-by / 2 + syr1 + sy1, bz / 2 + 65),
        sy1);
    add("kat_b2", ParamId::PlateMarginSyr1, true, P(-by / 2, 0), P(-by / 2 + syr1, yf),
        P(-by / 2, bz / 2 + 65), P(-by / 2 + syr1, bz / 2 + 65), syr1);
    add("kat_b3", ParamId::PlateMarginSyr2, true, P(by / 2 - syr2, yf), P(by / 2, 0),
        P(by / 2 - syr2, bz / 2 + 65), P(by / 2, bz / 2 + 65), syr2);
    add("kat_b4", ParamId::SpacingSy2, LayoutHasSpacing(SpacingAxisY2, code), P(-by / 2 + syr1 + sy1, yf),
        P(by / 2 - syr2, 0), P(-by / 2 + syr1 + sy1, bz / 2 + 65), P(by / 2 - syr2, bz / 2 + 65), sy2);
    add("kat_d1", ParamId::SpacingSz1, LayoutHasSpacing(SpacingAxisZ1, code), P(xl, ylow), P(xl, ylow + sz1),
        P(by / 2 + 65, ylow), P(by / 2 + 65, ylow + sz1), sz1);
    add("kat_d2", ParamId::PlateMarginSzr1, true, P(xl, yhigh), P(0, hb), P(by / 2 + 65, yhigh),
        P(by / 2 + 65, hb), in.MarginZ1);
    add("kat_d3", ParamId::PlateMarginSzr2, true, P(0, -hb), P(xl, ylow), P(by / 2 + 65, -hb),
        P(by / 2 + 65, ylow), in.MarginZ2);
    add("kat_d4", ParamId::SpacingSz2, LayoutHasSpacing(SpacingAxisZ2, code), P(xl, yhigh - sz2),
        P(xl, yhigh), P(by / 2 + 65, yhigh - sz2), P(by / 2 + 65, yhigh), sz2);
    // The four edge-distance rows run from the concrete extent to the first or last anchor, so
    // they share ConcreteExtents' caps.
    add("katRandabstandC1_links", ParamId::EdgeDimensionC1, in.HasEdgeLeft, P(e.Left, bz / 2 + 140),
        P(xf, yf), P(e.Left, bz / 2 + 140), P(xf, bz / 2 + 140), in.EdgeLeft);
    add("katRandabstandC2_rechts", ParamId::EdgeDimensionC2, in.HasEdgeRight, P(xl, yf),
        P(e.Right, bz / 2 + 140), P(xl, bz / 2 + 140), P(e.Right, bz / 2 + 140), in.EdgeRight);
    add("katRandabstandC3_unten", ParamId::EdgeDimensionC3, in.HasEdgeBottom, P(by / 2 + 140, e.Bottom),
        P(xl, yl), P(by / 2 + 140, e.Bottom), P(by / 2 + 140, yl), in.EdgeBottom);
    add("katRandabstandC4_oben", ParamId::EdgeDimensionC4, in.HasEdgeTop, P(xl, yf), P(by / 2 + 140, e.Top),
        P(by / 2 + 140, yf), P(by / 2 + 140, e.Top), in.EdgeTop);
    const double h = in.MemberThickness;
    // The thickness chain runs along z from -max(h, 50) up to 0, just inside the bottom concrete
    // extent. When the member thickness is 0, its text is flagged red while the chain still spans
    // the 50 drawn.
    const TPoint3D bottom{by / 2 + 65, e.Bottom - 1.0, -std::max(h, 50.0)};
    const TPoint3D top{by / 2 + 65, e.Bottom - 1.0, 0};
    add("katBauteildicke", ParamId::MemberThickness, true, bottom, top, bottom, top, h, false, h == 0);
    return rows;
}

// Text sits at the chain midpoint, pushed 20 outward. Chains in one z plane that run toward +x
// shift in +y with attachment 8; others shift left (attachment 6) or right (attachment 4)
// according to TextLeft. Chains that change z, such as the member thickness, shift diagonally with
// attachment 1. For example, Start (-150, -215, 1) and End (150, -215, 1) give position (0, -195,
// 1) with attachment 8.
TTextPlacement DimensionTextPlacement(const TPoint3D& Start, const TPoint3D& End, bool TextLeft) {
    TTextPlacement t;
    TPoint3D m{(Start.x + End.x) / 2, (Start.y + End.y) / 2, (Start.z + End.z) / 2};
    if (Start.z == End.z) {
        if (End.x > Start.x) {
            m.y += 20;
            t.Attachment = 8;
        } else if (TextLeft) {
            m.x -= 20;
            t.Attachment = 6;
        } else {
            m.x += 20;
            t.Attachment = 4;
        }
    } else {
        m.x += 20;
        m.y -= 20;
        t.Attachment = 1;
    }
    t.Position = m;
    return t;
}

// The tables are indexed by set (0 design, 1 permanent, 2 variable) and then by component in the
// order N, Vy, Vz, Mx, My, Mz.
const char* const LoadSetGroup[3] = {"Lastend", "Lasteng", "Lastenq"};
const char* const LoadSetPrefix[3] = {"katBemessungslasten", "katStaendigeLasten", "katVeraenderlicheLasten"};
const char* const LoadComponentName[3][6] = {{"Nd", "Vyd", "Vzd", "Mxd", "Myd", "Mzd"},
                                             {"Ng", "Vyg", "Vzg", "Mxg", "Myg", "Mzg"},
                                             {"Nq", "Vyq", "Vzq", "Mxq", "Myq", "Mzq"}};
const int16_t LoadSetColor[3] = {154, 154, 7};

// Expects the six text ids of each set to follow that set's N id contiguously; set must be 0 to 2.
int32_t LoadTextId(int32_t set, int32_t component) {
    static const int32_t base[3] = {ParamId::DesignN, ParamId::PermanentN, ParamId::VariableN};
    return base[set] + component;
}
int32_t LoadArrowId(int32_t set, int32_t component) {
    // All 18 arrow ids are contiguous from ArrowDesignN; for example, set 2, component 3 gives
    // ArrowDesignN + 15.
    return ParamId::ArrowDesignN + 6 * set + component;
}
int32_t LoadSign(const TDrawingInputs& in, int32_t set, int32_t component) {
    // A stored sign of 0 counts as positive.
    return in.Signs[6 * set + component] < 0 ? -1 : 1;
}
double LoadValue(const TDrawingInputs& in, int32_t set, int32_t component) {
    // The design set shows the combined value rather than the entered design value.
    return set == 0 ? in.Combined[component] : set == 1 ? in.Permanent[component] : in.Variable[component];
}

// N and Mx point along z, Vy and My along x, and Vz, Mz and any higher component along y.
TPoint3D LoadDirection(int32_t component, int32_t sign) {
    const double s = sign;
    switch (component) {
    case 0:
    case 3:
        return {0, 0, s};
    case 1:
    case 4:
        return {s, 0, 0};
    default:
        return {0, s, 0};
    }
}

// Only the design-set names (Nd to Mzd) are checked; every other name answers true. With a nonzero
// combined value the direction comes from gammaG * G + gammaQ * Q + design. For example, G -10, Q
// 0, design 0 and gammaG 1.35 give -13.5, which is false. Otherwise the stored sign decides.
bool LoadPointsPositive(const TDrawingInputs& in, const std::string& name) {
    for (int c = 0; c < 6; ++c) {
        if (name != LoadComponentName[0][c]) continue;
        if (in.Combined[c] != 0)
            return in.GammaG * in.Permanent[c] + in.GammaQ * in.Variable[c] + in.Design[c] > 0;
        return in.Signs[c] > 0;
    }
    return true;
}

// The name's last letter separates the sets by 40, so arrows of the same component do not overlap.
// Negative loads sit further out (for example tp + 330 instead of tp + 200) to leave room for the
// reversed arrow. For example, "Vyq" with by 300 gives (365, ez - 40, h). An empty name or an
// unknown prefix gives the origin.
TPoint3D LoadBasePoint(const TDrawingInputs& in, const std::string& name) {
    const double ey = in.EccentricityY, ez = in.EccentricityZ, by = in.PlateWidthY, bz = in.PlateWidthZ;
    const double tp = in.Tp(), h = in.LoadHeight();
    if (name.empty()) return {};
    const bool pos = LoadPointsPositive(in, name);
    const char last = name.back();
    if (name[0] == 'N') {
        const double x = last == 'g' ? ey - 40 : last == 'q' ? ey + 40 : ey;
        return {x, ez, pos ? tp + 200 : tp + 330};
    }
    if (name.rfind("Vy", 0) == 0) {
        const double y = last == 'g' ? ez + 40 : last == 'q' ? ez - 40 : ez;
        return {pos ? by / 2 + 215 : by / 2 + 345, y, h};
    }
    if (name.rfind("Vz", 0) == 0) {
        const double x = last == 'g' ? ey - 40 : last == 'q' ? ey + 40 : ey;
        return {x, pos ? bz / 2 + 215 : bz / 2 + 345, h};
    }
    if (name.rfind("Mx", 0) == 0) return {ey, ez, last == 'q' ? tp + 530 : tp + 450};
    if (name.rfind("My", 0) == 0) return {last == 'g' ? -by / 2 - 295 : -by / 2 - 215, ez, h};
    if (name.rfind("Mz", 0) == 0) return {ey, last == 'q' ? -bz / 2 - 295 : -bz / 2 - 215, h};
    return {};
}

TTextPlacement LoadTextOffset(int32_t set, int32_t component, int32_t sign) {
    // For the signs +1 and -1 that LoadSign produces, neg and low agree; they differ only for a
    // sign of 0.
    const bool neg = sign < 0, low = sign < 1;
    switch (component) {
    case 0:
        if (set == 1) return {{-30, 0, neg ? -130.0 : 0.0}, 6};
        return {{30, 0, neg ? -130.0 : 0.0}, 4};
    case 1:
        if (set == 0) return {{low ? -50.0 : 80.0, -30, 0}, 1};
        return {{low ? -50.0 : 80.0, 30, 0}, 7};
    case 2:
        if (set == 0) return {{-30, low ? -50.0 : 80.0, 0}, 6};
        if (set == 1) return {{-30, low ? -50.0 : 80.0, 0}, 9};
        return {{30, low ? -50.0 : 80.0, 0}, 7};
    case 3:
        return {{60, 30, 0}, 7};
    case 4:
        if (set == 0) return {{-30, 30, 0}, 9};
        if (set == 1) return {{22.5, -120, 0}, 9};
        return {{-22.5, -120, 0}, 7};
    default:
        // Mz text uses attachment 7 in the variable set and 4 otherwise.
        return {{90, 0, 0}, static_cast<uint8_t>(set == 2 ? 7 : 4)};
    }
}

bool LoadVisible(const TDrawingInputs& in, int32_t set, int32_t component) {
    // The design set is shown only when design values were entered, and the other two only when
    // they were not. Shear and torsion arrows also need the slot checks below, and torsion needs a
    // plate type above 1.
    const bool d = set == 0 ? in.DesignValuesEntered : !in.DesignValuesEntered;
    switch (component) {
    case 1:
        return d && AcceptsShearY(in);
    case 2:
        return d && AcceptsShearZ(in);
    case 3:
        return d && AcceptsTorsion(in) && in.PlateType > 1;
    default:
        return d;
    }
}

// Formats with three significant digits, taking the exponent from %.2e. It uses fixed notation
// when the exponent is below 3 and |v| is at least 1e-5, and otherwise mantissa, E, sign and three
// exponent digits. For example, 12.345 gives "12.3", 0.5 gives "0.5" and 1234.5 gives "1.23E+003".
std::string FormatGeneral3(double v, char decimalSeparator) {
    if (!std::isfinite(v)) return std::isnan(v) ? "NAN" : (v > 0 ? "INF" : "-INF");
    if (v == 0) return "0";
    const std::string s = UniFormat("%.2e", v);
    const size_t e = s.find('e');
    const int exp = std::atoi(s.c_str() + e + 1);
    std::string out;
    auto strip = [](std::string t) {
        // Zeros are stripped only after a decimal point, so "100" keeps its zeros.
        if (t.find('.') != std::string::npos) {
            while (!t.empty() && t.back() == '0') t.pop_back();
            if (!t.empty() && t.back() == '.') t.pop_back();
        }
        return t;
    };
    if (exp < 3 && std::fabs(v) >= 1e-5) {
        out = strip(UniFormat("%.*f", std::max(0, 2 - exp), v));
    } else {
        out = strip(s.substr(0, e)) + UniFormat("E%c%03d", exp < 0 ? '-' : '+', std::abs(exp));
    }
    for (char& c : out)
        if (c == '.') c = decimalSeparator;
    return out;
}

std::string LoadText(const std::string& name, double value, bool moment, char decimalSeparator) {
    // Shows the magnitude only, divided by 1000 for forces and by 1,000,000 for moments. For
    // example, a moment of 2500000 named "Mxd" gives "Mxd = 2.5 kNm".
    const double shown = std::fabs(value) / (moment ? 1000000.0 : 1000.0);
    return name + " = " + FormatGeneral3(shown, decimalSeparator) + (moment ? " kNm" : " kN");
}

namespace {
bool Bit(int32_t m, int k) {
    return ((m >> k) & 1) != 0;
}
bool AnyBits(int32_t m, std::initializer_list<int> bits) {
    for (int k : bits)
        if (Bit(m, k)) return true;
    return false;
}
bool Near(double a, double b) {
    // Positions count as equal within 0.01.
    return std::fabs(a - b) <= 0.01;
}
} // namespace

// Decides from the slotted-hole mask bits whether ez lies, within 0.01, on a z position built from
// margin and spacing. Unlisted plate types always accept. For example, type 1 with bz 300 and szr2
// 50 needs ez -100. A symmetric layout with ez 0 waives the position check in types 6 to 8, but
// types 7 still need equal z spacings.
bool AcceptsShearY(const TDrawingInputs& in) {
    const int32_t m = in.SlotMask;
    const double ez = in.EccentricityZ, bz = in.PlateWidthZ, szr2 = in.MarginZ2, sz1 = in.SpacingZ1;
    const bool symZero = in.SymmetricLayout && ez == 0;
    const bool all12Clear = (m & 0xFFF) == 0;
    switch (in.PlateType) {
    case 1:
        return Near(-bz / 2 + szr2, ez);
    case 2:
        if (!AnyBits(m, {0, 6}) || !AnyBits(m, {1, 7})) return true;
        return Near(-bz / 2 + szr2, ez);
    case 3:
        if (Bit(m, 0)) return Near(-bz / 2 + szr2, ez);
        if (!Bit(m, 1)) return true;
        return Near(-bz / 2 + szr2 + sz1, ez);
    case 6: {
        bool r = true;
        if ((m & 0x3FF) != 0 && !symZero) r = Near(-bz / 2 + szr2 + sz1 / 2, ez);
        if (Bit(m, 0) && Bit(m, 1) && Bit(m, 8)) r = r && !Bit(m, 9);
        if (Bit(m, 2) && Bit(m, 3) && Bit(m, 6)) return r && !Bit(m, 7);
        return r;
    }
    case 7:
        if (all12Clear || symZero) return in.SpacingZ1 == in.SpacingZ2;
        return Near(-bz / 2 + szr2 + sz1, ez) && in.SpacingZ1 == in.SpacingZ2;
    case 8:
        if (all12Clear || symZero) return true;
        return Near(-bz / 2 + szr2 + sz1 / 2, ez);
    default:
        return true;
    }
}

// Mirrors AcceptsShearZ onto the y axis with ey, the Y margin and the Y spacings. Here type 8 is
// the one that needs equal spacings.
bool AcceptsShearZ(const TDrawingInputs& in) {
    const int32_t m = in.SlotMask;
    const double ey = in.EccentricityY, by = in.PlateWidthY, syr1 = in.MarginY1, sy1 = in.SpacingY1;
    const bool symZero = in.SymmetricLayout && ey == 0;
    const bool all12Clear = (m & 0xFFF) == 0;
    switch (in.PlateType) {
    case 1:
        return Near(-by / 2 + syr1, ey);
    case 2:
        if (Bit(m, 6)) return Near(-by / 2 + syr1 + sy1, ey);
        if (!Bit(m, 7)) return true;
        return Near(-by / 2 + syr1, ey);
    case 3:
        if (!Bit(m, 0) && !Bit(m, 6)) return true;
        if (!Bit(m, 1) && !Bit(m, 7)) return true;
        return Near(-by / 2 + syr1, ey);
    case 6:
        if (!AnyBits(m, {0, 1, 2, 3, 6, 7, 8, 9})) return true;
        if (symZero) return true;
        return Near(-by / 2 + syr1 + sy1 / 2, ey);
    case 7:
        if (all12Clear || symZero) return true;
        return Near(-by / 2 + syr1 + sy1 / 2, ey);
    case 8:
        if (all12Clear || symZero) return in.SpacingY1 == in.SpacingY2;
        return Near(-by / 2 + syr1 + sy1, ey) && in.SpacingY1 == in.SpacingY2;
    default:
        return true;
    }
}

// Types 2 and 3 reject torsion only when both bit pairs {0, 6} and {1, 7} have a set bit. Types 6
// to 8 reject it for any set bit in their masks, and other types always accept.
bool AcceptsTorsion(const TDrawingInputs& in) {
    const int32_t m = in.SlotMask;
    switch (in.PlateType) {
    case 2:
    case 3:
        return !(AnyBits(m, {0, 6}) && AnyBits(m, {1, 7}));
    case 6:
        return !AnyBits(m, {0, 1, 2, 3, 6, 7, 8, 9});
    case 7:
    case 8:
        return (m & 0xFFF) == 0;
    default:
        return true;
    }
}

// Vertices are built centred on the origin, turned by 90 degrees ((x, y) to (-y, x)) unless
// ProfileNotRotated, and then shifted by the eccentricities. The hollow outline closes its outer
// loop before tracing the inner loop in the same list. The pipe outline is two origin points and
// is never turned, and any other shape gives an empty list.
std::vector<TPoint3D> ProfileOutline(const TDrawingInputs& in) {
    const double W = in.ProfileWidth, L = in.ProfileLength, s = in.ProfileThickness;
    const TAnschlussprofil::TShape shape = TAnschlussprofil::ShapeOf(in.ProfileType);
    std::vector<TPoint3D> p;
    if (shape == TAnschlussprofil::TShape::ISection) {
        p = {{-W / 2, L / 2, 0},
             {W / 2, L / 2, 0},
             {W / 2, L / 2 - s, 0},
             {0.5 * s, L / 2 - s, 0},
             {0.25 * s, L / 2 - 1.5 * s, 0},
             {0.25 * s, -L / 2 + 1.5 * s, 0},
             {0.5 * s, -L / 2 + s, 0},
             {W / 2, -L / 2 + s, 0},
             {W / 2, -L / 2, 0},
             {-W / 2, -L / 2, 0},
             {-W / 2, -L / 2 + s, 0},
             {-0.5 * s, -L / 2 + s, 0},
             {-0.25 * s, -L / 2 + 1.5 * s, 0},
             {-0.25 * s, L / 2 - 1.5 * s, 0},
             {-0.5 * s, L / 2 - s, 0},
             {-W / 2, L / 2 - s, 0}};
    } else if (shape == TAnschlussprofil::TShape::Bar) {
        p = {{-W / 2, L / 2, 0}, {W / 2, L / 2, 0}, {W / 2, -L / 2, 0}, {-W / 2, -L / 2, 0}};
    } else if (shape == TAnschlussprofil::TShape::Hollow) {
        p = {{-W / 2, L / 2, 0},        {W / 2, L / 2, 0},          {W / 2, -L / 2, 0},
             {-W / 2, -L / 2, 0},       {-W / 2, L / 2, 0},         {-W / 2 + s, L / 2 - s, 0},
             {W / 2 - s, L / 2 - s, 0}, {W / 2 - s, -L / 2 + s, 0}, {-W / 2 + s, -L / 2 + s, 0},
             {-W / 2 + s, L / 2 - s, 0}};
    } else if (shape == TAnschlussprofil::TShape::Pipe) {
        p = {{0, 0, 0}, {0, 0, 0}};
    }
    if (shape != TAnschlussprofil::TShape::Pipe && !in.ProfileNotRotated)
        for (TPoint3D& q : p) q = {-q.y, q.x, 0};
    if (in.EccentricityY != 0 || in.EccentricityZ != 0)
        for (TPoint3D& q : p) {
            q.x += in.EccentricityY;
            q.y += in.EccentricityZ;
        }
    return p;
}

// The slot is a 3D by D rectangle whose bulge of -1 on the right and left segments makes each end
// a clockwise half circle, giving 4D overall. It is turned by 90 degrees when AlongX is false, and
// only then moved to Centre.
void SlotOutline(bool AlongX, double D, const TPoint3D& Centre, std::vector<TPoint3D>& Vertices,
                 std::vector<double>& Bulges) {
    Vertices = {
        {-1.5 * D, 0.5 * D, 0}, {1.5 * D, 0.5 * D, 0}, {1.5 * D, -0.5 * D, 0}, {-1.5 * D, -0.5 * D, 0}};
    Bulges = {0, -1, 0, -1};
    for (TPoint3D& v : Vertices) {
        if (!AlongX) v = {-v.y, v.x, 0};
        v = {v.x + Centre.x, v.y + Centre.y, 0};
    }
}

// Relies on the ParamId ranges being contiguous. Each id maps to the head id of its group, and ids
// outside every group map to NothingToRedraw.
int32_t ParameterRedrawGroup(int32_t id) {
    auto in = [id](int32_t a, int32_t b) { return id >= a && id <= b; };
    if (id == ParamId::ConcreteMember || in(ParamId::EdgeDistances, ParamId::EdgeDistanceTop) ||
        id == ParamId::MemberThickness || in(ParamId::EdgeDimensionC1, ParamId::EdgeDimensionC4))
        return ParamId::ConcreteMember;
    if (id == ParamId::Anchors || id == ParamId::SlottedHoles || id == ParamId::CentreSpacings ||
        id == ParamId::AnchorArrangement || in(ParamId::SpacingSy1, ParamId::Reserved10055) ||
        id == ParamId::Reserved10058 || id == ParamId::Reserved10059 || id == ParamId::Reserved10062 ||
        id == ParamId::Reserved10063 || id == ParamId::AnchorArrangementWhole)
        return ParamId::AnchorArrangementWhole;
    if (in(ParamId::AnchorPlate, ParamId::PlateThickness) || id == ParamId::AnchorBending ||
        id == ParamId::PlateShape)
        return ParamId::AnchorPlate;
    if (in(ParamId::ConnectedProfile, ParamId::EccentricityZ)) return ParamId::ConnectedProfile;
    if (in(ParamId::Loads, ParamId::DesignMz) || in(ParamId::PermanentLoads, ParamId::ExternalLoads) ||
        in(ParamId::ArrowDesignN, ParamId::ArrowVariableMz))
        return ParamId::Loads;
    return ParamId::NothingToRedraw;
}

std::vector<TBuilder> RedrawBuilders(int32_t id) {
    using B = TBuilder;
    // An id of -1 rebuilds all eight builders.
    if (id == -1)
        return {B::Lights, B::Anchors, B::Profile, B::Loads, B::Chains, B::Axes, B::Concrete, B::Plate};
    switch (ParameterRedrawGroup(id)) {
    case ParamId::ConcreteMember:
        return {B::Chains, B::Concrete};
    case ParamId::AnchorPlate:
        // Plate and profile groups also rebuild loads, because load base points read the plate
        // widths and eccentricities.
        return {B::Anchors, B::Chains, B::Concrete, B::Plate, B::Profile, B::Loads};
    case ParamId::ConnectedProfile:
        return {B::Profile, B::Loads};
    case ParamId::Loads:
        return {B::Loads};
    case ParamId::AnchorArrangementWhole:
        return {B::Anchors, B::Chains, B::Concrete, B::Loads};
    default:
        return {};
    }
}

// With an empty Texts lookup, looked-up hints are empty apart from any " [mm]". Load ids show the
// component name, plus the set's factor for permanent and variable loads; for example,
// LoadArrowId(1, 2) with ',' gives "Vzg, gamma = 1,35". Other tags fall back to the node name,
// widened one byte per code unit, with " [mm]" when the node is in the chains.
std::u16string HintText(int32_t Tag, const std::string& NodeName, bool InChains, const TTextLookup& Texts,
                        char decimalSeparator) {
    auto T = [&](int32_t id) { return Texts ? Texts(id) : std::u16string(); };
    auto U = [](const std::string& s) { return std::u16string(s.begin(), s.end()); };
    const std::u16string mm = u" [mm]";
    switch (Tag) {
    case ParamId::EdgeDistanceLeft:
        return T(TextId::EdgeLeft);
    case ParamId::EdgeDistanceRight:
        return T(TextId::EdgeRight);
    case ParamId::EdgeDistanceBottom:
        return T(TextId::EdgeBottom);
    case ParamId::EdgeDistanceTop:
        return T(TextId::EdgeTop);
    case ParamId::Anchors:
        return T(TextId::Anchor);
    case ParamId::AnchorPlate:
        return T(TextId::TypOfAnchorPlate);
    case ParamId::PlateWidthY:
        return T(TextId::WidthOfAnchorPlateY) + mm;
    case ParamId::PlateWidthZ:
        return T(TextId::WidthOfAnchorPlateZ) + mm;
    case ParamId::ConnectedProfile:
        return T(TextId::ConnectedProfile);
    case ParamId::MemberThickness:
        return T(TextId::MemberThickness) + mm;
    case ParamId::SpacingSy1:
    case ParamId::SpacingSy2:
        return T(TextId::AnchorSpacingInDirectionY) + mm;
    case ParamId::PlateMarginSyr1:
    case ParamId::PlateMarginSyr2:
        return T(TextId::DistanceAnchorAnchorPlateIn) + mm;
    case ParamId::SpacingSz1:
    case ParamId::SpacingSz2:
        return T(TextId::AnchorSpacingInDirectionZ) + mm;
    case ParamId::PlateMarginSzr1:
    case ParamId::PlateMarginSzr2:
        return T(TextId::DistanceAnchorAnchorPlateInDirectionZ) + mm;
    case ParamId::EdgeDimensionC1:
        return T(TextId::EdgeDistanceLeft);
    case ParamId::EdgeDimensionC2:
        return T(TextId::EdgeDistanceRight);
    case ParamId::EdgeDimensionC3:
        return T(TextId::EdgeDistanceBottom);
    case ParamId::EdgeDimensionC4:
        return T(TextId::EdgeDistanceTop);
    default:
        break;
    }
    for (int set = 0; set < 3; ++set)
        for (int c = 0; c < 6; ++c)
            if (Tag == LoadTextId(set, c) || Tag == LoadArrowId(set, c)) {
                // The partial factor of the set, its separator that of the load labels.
                static const double gamma[3] = {0, 1.35, 1.50};
                std::string text = LoadComponentName[set][c];
                if (set > 0) {
                    std::string factor = UniFormat("%.2f", gamma[set]);
                    for (char& ch : factor)
                        if (ch == '.') ch = decimalSeparator;
                    text += ", gamma = " + factor;
                }
                return U(text);
            }
    return U(NodeName) + (InChains ? mm : std::u16string());
}

// Relies on contiguous ParamId ranges. Edge distances, plate widths, the member thickness through
// SpacingSz2 and the edge dimensions are edited in place; load texts open the load editor and
// arrows flip the load.
TClickAction ClickAction(int32_t id) {
    auto in = [id](int32_t a, int32_t b) { return id >= a && id <= b; };
    if (in(ParamId::EdgeDistanceLeft, ParamId::EdgeDistanceTop) || id == ParamId::PlateWidthY ||
        id == ParamId::PlateWidthZ || in(ParamId::MemberThickness, ParamId::SpacingSz2) ||
        in(ParamId::EdgeDimensionC1, ParamId::EdgeDimensionC4))
        return TClickAction::Edit;
    if (id == ParamId::Anchors) return TClickAction::SlottedHoleDialog;
    if (id == ParamId::AnchorPlate) return TClickAction::PlateShapeMenu;
    if (id == ParamId::ConnectedProfile) return TClickAction::ProfileDialog;
    if (in(ParamId::DesignN, ParamId::DesignMz) || in(ParamId::PermanentN, ParamId::PermanentMz) ||
        in(ParamId::VariableN, ParamId::VariableMz))
        return TClickAction::EditLoad;
    if (in(ParamId::ArrowDesignN, ParamId::ArrowVariableMz)) return TClickAction::FlipLoad;
    return TClickAction::None;
}
