#include "anchorforces/AnchorForces.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <utility>

namespace sk {

namespace {

using TVec3 = std::array<double, 3>;
using TMat3 = std::array<std::array<double, 3>, 3>;

// Below this a force (N) counts as no load.
constexpr double ForceTolerance = 1e-9;
// Shear lines closer than this (mm) to the shear centroid count as passing through it.
constexpr double AxisTolerance = 0.01;
// Polar moments below this (mm²) mean that all shear-taking anchors sit in one point.
constexpr double PolarTolerance = 1e-6;
// Torsion moments below this (Nmm) count as none.
constexpr double TorsionTolerance = 1e-6;

// sum += factor * v
void AddScaled(TVec3& sum, double factor, const TVec3& v) {
    sum[0] += factor * v[0];
    sum[1] += factor * v[1];
    sum[2] += factor * v[2];
}

// sum += m
void Add(TMat3& sum, const TMat3& m) {
    for (int i = 0; i < 3; ++i) {
        sum[i][0] += m[i][0];
        sum[i][1] += m[i][1];
        sum[i][2] += m[i][2];
    }
}

// Whether a and b hold the same numbers to the last bit.
bool SameBits(const TVec3& a, const TVec3& b) {
    return std::memcmp(a.data(), b.data(), sizeof(TVec3)) == 0;
}

double MaxAbs(const TVec3& v) {
    return std::max({std::fabs(v[0]), std::fabs(v[1]), std::fabs(v[2])});
}

// Solves m x = r for a symmetric positive (semi-)definite 3x3 matrix by Gaussian elimination
// with partial pivoting; false when the matrix is singular.
bool Solve3(TMat3 m, TVec3 r, TVec3& x) {
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
        int pivot = c;
        for (int i = c + 1; i < 3; ++i)
            if (std::fabs(m[i][c]) > std::fabs(m[pivot][c])) pivot = i;
        if (!(std::fabs(m[pivot][c]) > 0.0)) return false;
        if (pivot != c) {
            std::swap(m[c], m[pivot]);
            std::swap(r[c], r[pivot]);
        }
        // The eliminated column below the pivot is never read again and is left as it is.
        for (int i = c + 1; i < 3; ++i) {
            const double f = m[i][c] / m[c][c];
            for (int j = c + 1; j < 3; ++j) m[i][j] -= f * m[c][j];
            r[i] -= f * r[c];
        }
    }
#pragma GCC unroll 3
    for (int c = 2; c >= 0; --c) {
        double s = r[c];
        for (int j = c + 1; j < 3; ++j) s -= m[c][j] * x[j];
        x[c] = s / m[c][c];
    }
    return std::isfinite(x[0]) && std::isfinite(x[1]) && std::isfinite(x[2]);
}

// A polygon in storage kept from one use to the next: the first count points of points.
struct TPointBuffer {
    std::vector<TPlatePoint> points;
    size_t count = 0;
    std::span<const TPlatePoint> Polygon() const { return {points.data(), count}; }
};

// The part of a counter-clockwise polygon where c0 + cy*y + cz*z <= 0, into out (its old
// points dropped, its storage kept: a point and a cut at most for each point of the polygon).
void ClipHalfPlaneInto(std::span<const TPlatePoint> polygon, double c0, double cy, double cz,
                       TPointBuffer& out) {
    const size_t n = polygon.size();
    if (out.points.size() < 2 * n) out.points.resize(2 * n);
    TPlatePoint* const first = out.points.data();
    TPlatePoint* next = first;
    // The edge (p, q) with the values fp, fq at its ends: p when inside, the cut when it crosses.
    const auto edge = [&next](const TPlatePoint& p, const TPlatePoint& q, double fp, double fq) {
        if (fp <= 0.0) *next++ = p;
        if ((fp < 0.0 && fq > 0.0) || (fp > 0.0 && fq < 0.0)) {
            const double t = fp / (fp - fq);
            *next++ = {p.y + t * (q.y - p.y), p.z + t * (q.z - p.z)};
        }
    };
    if (n > 0) {
        // The value at each point is formed once and carried to the next edge.
        const double fFirst = c0 + cy * polygon[0].y + cz * polygon[0].z;
        double fp = fFirst;
        for (size_t i = 0; i + 1 < n; ++i) {
            const TPlatePoint& q = polygon[i + 1];
            const double fq = c0 + cy * q.y + cz * q.z;
            edge(polygon[i], q, fp, fq);
            fp = fq;
        }
        edge(polygon[n - 1], polygon[0], fp, fFirst);
    }
    out.count = size_t(next - first);
}

// Exact area integrals of a counter-clockwise polygon.
TAreaMoments MomentsOf(std::span<const TPlatePoint> polygon) {
    TAreaMoments m;
    const size_t n = polygon.size();
    if (n < 3) return m;
    for (size_t i = 0; i < n; ++i) {
        const TPlatePoint& q = polygon[i + 1 < n ? i + 1 : 0];
        const double y0 = polygon[i].y, z0 = polygon[i].z;
        const double y1 = q.y, z1 = q.z;
        const double c = y0 * z1 - y1 * z0;
        m.area += c;
        m.sy += (y0 + y1) * c;
        m.sz += (z0 + z1) * c;
        m.syy += (y0 * y0 + y0 * y1 + y1 * y1) * c;
        m.szz += (z0 * z0 + z0 * z1 + z1 * z1) * c;
        m.syz += (y0 * z1 + 2.0 * y0 * z0 + 2.0 * y1 * z1 + y1 * z0) * c;
    }
    m.area /= 2.0;
    m.sy /= 6.0;
    m.sz /= 6.0;
    m.syy /= 12.0;
    m.szz /= 12.0;
    m.syz /= 24.0;
    return m;
}

TMat3 MomentMatrix(const TAreaMoments& m) {
    return {{{m.area, m.sy, m.sz}, {m.sy, m.syy, m.syz}, {m.sz, m.syz, m.szz}}};
}

// The elastic support problem in scaled coordinates (lengths divided by a reference length,
// so that the three unknowns of the strain plane are of one order).
class TBearingProblem {
public:
    TBearingProblem(const TPlateModel& model, double scale) : FScale(scale) {
        FOutline = NormalizedOutline(model.outline);
        for (auto& p : FOutline) p = {p.y / scale, p.z / scale};
        FAnchorStiffness = model.anchorStiffness;
        FAnchors.reserve(model.anchors.size());
        for (const auto& a : model.anchors) {
            TSpring& spring = FAnchors.emplace_back();
            spring.g = {1.0, a.y / scale, a.z / scale};
            for (int i = 0; i < 3; ++i) {
                spring.absG[i] = std::fabs(spring.g[i]);
                for (int j = 0; j < 3; ++j) spring.kgg[i][j] = FAnchorStiffness * spring.g[i] * spring.g[j];
            }
        }
        FBedStiffness = model.bedStiffness * scale * scale;
        FStartMatrix = BondedMatrix();
    }

    // Gradient of the energy at the plane p (load vector f subtracted), its Hessian, and per
    // component the size of the terms that make up the gradient (for the convergence test).
    // round: what rounding of the plane's values at the anchors and the zone can leave in each
    // gradient component (large where a steep plane is nearly 0 at the anchors).
    struct TState {
        TVec3 grad{};
        TMat3 hess{};
        TVec3 size{};
        TVec3 round{};
        double zoneAbsW = 0.0; // integral of |w| over the compression zone
    };

    TState Evaluate(const TVec3& p, const TVec3& f) {
        TState s;
        const double planeSize = std::fabs(p[0]) + std::fabs(p[1]) + std::fabs(p[2]);
        const double roundPerG = FAnchorStiffness * planeSize;
        for (const auto& a : FAnchors) {
            const double w = p[0] + p[1] * a.g[1] + p[2] * a.g[2];
            if (w <= 0.0) continue;
            const double force = FAnchorStiffness * w;
            AddScaled(s.grad, force, a.g);
            AddScaled(s.size, force, a.absG);
            AddScaled(s.round, roundPerG, a.absG);
            Add(s.hess, a.kgg);
        }
        const TZone zone = Zone(p);
        s.zoneAbsW = zone.absW;
        for (int i = 0; i < 3; ++i) {
            s.grad[i] += FBedStiffness * zone.wg[i] - f[i];
            s.size[i] += FBedStiffness * zone.absW + std::fabs(f[i]);
            s.round[i] += FBedStiffness * zone.area * planeSize;
            for (int j = 0; j < 3; ++j) s.hess[i][j] += FBedStiffness * zone.gg[i][j];
        }
        return s;
    }

    // The gradient of Evaluate alone (the same sums, without the Hessian and the sizes).
    TVec3 Gradient(const TVec3& p, const TVec3& f) {
        TVec3 grad{};
        for (const auto& a : FAnchors) {
            const double w = p[0] + p[1] * a.g[1] + p[2] * a.g[2];
            if (w <= 0.0) continue;
            const double force = FAnchorStiffness * w;
            AddScaled(grad, force, a.g);
        }
        const TZone zone = ZoneIntegrals<false>(p);
        for (int i = 0; i < 3; ++i) grad[i] += FBedStiffness * zone.wg[i] - f[i];
        return grad;
    }

    // The integrals over the compression zone (w <= 0) of w g and g g^T, g = (1, y, z), and of
    // |w|. They are summed over a fan of triangles from the zone's vertex values of w (all of
    // one sign), never formed as differences of the zone's area moments, so a zone a fraction
    // of a millimetre deep under a plane with large coefficients keeps its precision.
    struct TZone {
        TVec3 wg{};
        TMat3 gg{};
        double absW = 0.0;
        double area = 0.0;
    };
    TZone Zone(const TVec3& p) { return ZoneIntegrals<true>(p); }

    // The zone's integrals of the plane p, formed once for each plane in a row. WithAll false:
    // only wg is certain to be formed (gg, absW and area may be left 0).
    template <bool WithAll> const TZone& ZoneIntegrals(const TVec3& p) {
        if (!FZoneValid || !SameBits(p, FZonePlane)) {
            ClipHalfPlaneInto(FOutline, p[0], p[1], p[2], FZone);
            FZonePlane = p;
            FZoneValid = true;
            FZoneIntegrals = Integrate<WithAll>(p);
            FZoneHasAll = WithAll;
        } else if (WithAll && !FZoneHasAll) {
            FZoneIntegrals = Integrate<true>(p);
            FZoneHasAll = true;
        }
        return FZoneIntegrals;
    }

    // The integrals over FZone, the zone of the plane p.
    template <bool WithAll> TZone Integrate(const TVec3& p) const {
        TZone z;
        const size_t n = FZone.count;
        if (n < 3) return z;
        const TPlatePoint* const zone = FZone.points.data();
        auto wAt = [&](const TPlatePoint& q) { return std::min(0.0, p[0] + p[1] * q.y + p[2] * q.z); };
        // The fan of triangles (o, b, c) from the zone's first point; each point's w formed once.
        const TPlatePoint& o = zone[0];
        const double wo = wAt(o);
        double wb = wAt(zone[1]);
        for (size_t k = 1; k + 1 < n; ++k) {
            const double wc = wAt(zone[k + 1]);
            AddTriangle<WithAll>(z, o, zone[k], zone[k + 1], {wo, wb, wc});
            wb = wc;
        }
        if constexpr (WithAll)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < i; ++j) z.gg[i][j] = z.gg[j][i];
        return z;
    }

    // Adds the triangle (o, b, c) with the values w at its corners to the zone's integrals; gg
    // in its upper triangle only.
    template <bool WithAll>
    static void AddTriangle(TZone& z, const TPlatePoint& o, const TPlatePoint& b, const TPlatePoint& c,
                            const TVec3& w) {
        const double area = 0.5 * ((b.y - o.y) * (c.z - o.z) - (c.y - o.y) * (b.z - o.z));
        if (!(area > 0.0)) return;
        const TVec3 g0{1.0, o.y, o.z}, g1{1.0, b.y, b.z}, g2{1.0, c.y, c.z};
        const double sumW = w[0] + w[1] + w[2];
        const TVec3 sumG{g0[0] + g1[0] + g2[0], g0[1] + g1[1] + g2[1], g0[2] + g1[2] + g2[2]};
        // Over a triangle, the integral of the product of two linear functions is
        // area / 12 * (sum of the vertex products + product of the vertex sums).
        const double weight = area / 12.0;
        auto wTimesG = [&](int i) { return w[0] * g0[i] + w[1] * g1[i] + w[2] * g2[i] + sumW * sumG[i]; };
        z.wg[0] += weight * wTimesG(0);
        z.wg[1] += weight * wTimesG(1);
        z.wg[2] += weight * wTimesG(2);
        if constexpr (WithAll) {
            z.absW -= area / 3.0 * sumW;
            z.area += area;
            // The terms of gg are symmetric in i and j to the last bit (each product
            // commutes): the upper triangle is summed, ZoneIntegrals copies the lower one.
            auto gTimesG = [&](int i, int j) {
                return g0[i] * g0[j] + g1[i] * g1[j] + g2[i] * g2[j] + sumG[i] * sumG[j];
            };
            z.gg[0][0] += weight * gTimesG(0, 0);
            z.gg[0][1] += weight * gTimesG(0, 1);
            z.gg[0][2] += weight * gTimesG(0, 2);
            z.gg[1][1] += weight * gTimesG(1, 1);
            z.gg[1][2] += weight * gTimesG(1, 2);
            z.gg[2][2] += weight * gTimesG(2, 2);
        }
    }

    // The plane of the bonded problem (anchors and bed taking both signs): the start.
    TVec3 Start(const TVec3& f) const {
        TVec3 p{};
        if (!Solve3(FStartMatrix, f, p)) p = {0.0, 0.0, 0.0};
        return p;
    }

    // The resultant of the bed pressure under the plane p (the bed's part of the gradient).
    TVec3 BedResultant(const TVec3& p) {
        const TZone& zone = ZoneIntegrals<false>(p);
        return {FBedStiffness * zone.wg[0], FBedStiffness * zone.wg[1], FBedStiffness * zone.wg[2]};
    }
    // g = (1, y, z) of anchor i in scaled coordinates.
    const TVec3& AnchorVector(size_t i) const { return FAnchors[i].g; }

    double OutlineArea() const { return MomentsOf(FOutline).area; }
    double Scale() const { return FScale; }
    double BedStiffness() const { return FBedStiffness; }
    const TOutline& Outline() const { return FOutline; }

    // A small multiple of the unit matrix keeps the steps finite where the supports leave
    // a rigid-body motion free (one anchor, anchors in a row).
    void Regularize(TMat3& h) const {
        double trace = h[0][0] + h[1][1] + h[2][2];
        if (!(trace > 0.0)) trace = FAnchorStiffness * double(FAnchors.size()) + FBedStiffness;
        if (!(trace > 0.0)) trace = 1.0;
        for (int i = 0; i < 3; ++i) h[i][i] += 1e-12 * trace;
    }

private:
    // The regularized stiffness matrix of the bonded problem; the loads alone vary the start.
    TMat3 BondedMatrix() const {
        TMat3 h{};
        for (const auto& a : FAnchors)
            for (int i = 0; i < 3; ++i)
                for (int j = 0; j < 3; ++j) h[i][j] += a.kgg[i][j];
        const TMat3 m = MomentMatrix(MomentsOf(FOutline));
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) h[i][j] += FBedStiffness * m[i][j];
        Regularize(h);
        return h;
    }

    double FScale;
    TOutline FOutline;
    // The compression zone of the plane FZonePlane and its integrals when FZoneValid (all of
    // them when FZoneHasAll), the zone's storage reused: the line search often ends on the
    // plane that the next step evaluates.
    TPointBuffer FZone;
    TVec3 FZonePlane{};
    bool FZoneValid = false;
    TZone FZoneIntegrals;
    bool FZoneHasAll = false;
    // An anchor in scaled coordinates: g = (1, y, z), |g| and anchorStiffness * g g^T.
    struct TSpring {
        TVec3 g{};
        TVec3 absG{};
        TMat3 kgg{};
    };
    std::vector<TSpring> FAnchors;
    double FAnchorStiffness = 0.0;
    double FBedStiffness = 0.0;
    TMat3 FStartMatrix{};
};

// Why the tension problem of a model cannot be solved at all; None when it can.
TFailure TensionFailureOf(const TPlateModel& model) {
    if (model.anchors.empty()) return TFailure::NoAnchors;
    if (!(model.anchorStiffness > 0.0) || !(model.bedStiffness > 0.0)) return TFailure::NoStiffness;
    return TFailure::None;
}

// The reference length of the scaled problem: the largest coordinate of the outline and the
// anchors, at least 1 mm.
double ScaleOf(const TPlateModel& model) {
    double scale = 1.0;
    for (const auto& p : model.outline) scale = std::max({scale, std::fabs(p.y), std::fabs(p.z)});
    for (const auto& a : model.anchors) scale = std::max({scale, std::fabs(a.y), std::fabs(a.z)});
    return scale;
}

double Dot(const TVec3& a, const TVec3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

TVec3 Cross(const TVec3& a, const TVec3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

double Norm(const TVec3& v) {
    return std::sqrt(Dot(v, v));
}

// Which resultants (N and the moments about the origin, in the scaled form of the bearing
// problem) the tension-only anchors and the compression-only bed under the outline can carry
// with finite strains: the sum of a combination of anchor pulls and a bed pressure resultant
// inside the outline's hull. An anchor strictly inside the hull lets them carry any resultant.
// Otherwise the rigid-body motions that lift no anchor and press nowhere on the concrete form a
// cone; a resultant that does work on none of them is carried, one that does positive work on
// one cannot be carried, and one on the limit between carries only if the anchors carry it
// alone (the bed would have to press a mere edge or corner: unbounded strains).
class TCarriedResultants {
public:
    TCarriedResultants(const TPlateModel& model, double scale) {
        for (const auto& a : model.anchors) FAnchors.push_back({1.0, a.y / scale, a.z / scale});
        const std::vector<TPlatePoint> hull = Hull(model.outline, scale);
        for (const auto& g : FAnchors)
            if (hull.size() >= 3 && StrictlyInside(hull, g[1], g[2])) {
                FEvery = true;
                return;
            }
        if (hull.size() < 3) return; // no bed area: the anchors carry alone
        FBed = true;
        // Rigid-body motions d with g.d <= 0 for every anchor and g.d >= 0 at every corner of the
        // hull: the cone's edges are cuts of two of these limits.
        std::vector<TVec3> limits = FAnchors;
        for (const auto& v : hull) limits.push_back({-1.0, -v.y, -v.z});
        for (size_t i = 0; i < limits.size(); ++i)
            for (size_t j = i + 1; j < limits.size(); ++j) {
                TVec3 d = Cross(limits[i], limits[j]);
                const double length = Norm(d);
                if (!(length > Tolerance * Norm(limits[i]) * Norm(limits[j]))) continue;
                for (double sense : {1.0, -1.0}) {
                    const TVec3 edge{sense * d[0] / length, sense * d[1] / length, sense * d[2] / length};
                    bool inCone = true;
                    for (const auto& h : limits) inCone = inCone && Dot(h, edge) <= Tolerance * Norm(h);
                    if (inCone) FFreeMotions.push_back(edge);
                }
            }
    }

    bool Carries(const TVec3& f) const {
        if (FEvery) return true;
        const double size = Norm(f);
        if (!(size > 0.0)) return true;
        if (FBed) {
            bool inside = true;
            for (const auto& d : FFreeMotions) inside = inside && Dot(f, d) < -ResultantTolerance * size;
            if (inside) return true;
        }
        return AnchorsCarry(f, ResultantTolerance * size);
    }

private:
    // Below this (relative to the scaled lengths) a distance counts as none.
    static constexpr double Tolerance = 1e-12;
    // Resultants this close (relative to their size) to what the supports can carry count as
    // on the limit.
    static constexpr double ResultantTolerance = 1e-9;

    // Convex hull of the outline in scaled coordinates, counter-clockwise, without collinear points.
    static std::vector<TPlatePoint> Hull(const TOutline& outline, double scale) {
        std::vector<TPlatePoint> points;
        for (const auto& p : outline) points.push_back({p.y / scale, p.z / scale});
        std::sort(points.begin(), points.end(), [](const TPlatePoint& a, const TPlatePoint& b) {
            return a.y < b.y || (a.y == b.y && a.z < b.z);
        });
        if (points.size() < 3) return {};
        const auto turn = [](const TPlatePoint& o, const TPlatePoint& a, const TPlatePoint& b) {
            return (a.y - o.y) * (b.z - o.z) - (a.z - o.z) * (b.y - o.y);
        };
        std::vector<TPlatePoint> hull(2 * points.size());
        size_t k = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            while (k >= 2 && turn(hull[k - 2], hull[k - 1], points[i]) <= 0.0) --k;
            hull[k++] = points[i];
        }
        for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
            while (k >= lower && turn(hull[k - 2], hull[k - 1], points[i]) <= 0.0) --k;
            hull[k++] = points[i];
        }
        hull.resize(k - 1);
        return hull;
    }

    static bool StrictlyInside(const std::vector<TPlatePoint>& hull, double y, double z) {
        for (size_t i = 0; i < hull.size(); ++i) {
            const TPlatePoint& p = hull[i];
            const TPlatePoint& q = hull[i + 1 < hull.size() ? i + 1 : 0];
            const double dy = q.y - p.y, dz = q.z - p.z;
            if (!(dy * (z - p.z) - dz * (y - p.y) > Tolerance * std::hypot(dy, dz))) return false;
        }
        return true;
    }

    // Whether f is a combination of anchor pulls (within tol): of at most three of them with
    // linearly independent vectors when it is one at all.
    bool AnchorsCarry(const TVec3& f, double tol) const {
        const size_t n = FAnchors.size();
        const auto near = [&](const TVec3& sum) {
            return Norm({f[0] - sum[0], f[1] - sum[1], f[2] - sum[2]}) <= tol;
        };
        for (size_t i = 0; i < n; ++i) {
            const TVec3& a = FAnchors[i];
            const double c = Dot(f, a) / Dot(a, a);
            if (c >= 0.0 && near({c * a[0], c * a[1], c * a[2]})) return true;
        }
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j) {
                const TVec3 &a = FAnchors[i], &b = FAnchors[j];
                const double aa = Dot(a, a), ab = Dot(a, b), bb = Dot(b, b);
                const double det = aa * bb - ab * ab;
                if (!(det > Tolerance * aa * bb)) continue;
                const double fa = Dot(f, a), fb = Dot(f, b);
                const double ca = (fa * bb - fb * ab) / det, cb = (fb * aa - fa * ab) / det;
                if (ca >= 0.0 && cb >= 0.0 &&
                    near({ca * a[0] + cb * b[0], ca * a[1] + cb * b[1], ca * a[2] + cb * b[2]}))
                    return true;
            }
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j)
                for (size_t k = j + 1; k < n; ++k) {
                    const TVec3 &a = FAnchors[i], &b = FAnchors[j], &c = FAnchors[k];
                    const TMat3 m{{{a[0], b[0], c[0]}, {a[1], b[1], c[1]}, {a[2], b[2], c[2]}}};
                    TVec3 x{};
                    if (!Solve3(m, f, x) || x[0] < 0.0 || x[1] < 0.0 || x[2] < 0.0) continue;
                    TVec3 sum{};
                    AddScaled(sum, x[0], a);
                    AddScaled(sum, x[1], b);
                    AddScaled(sum, x[2], c);
                    if (near(sum)) return true;
                }
        return false;
    }

    std::vector<TVec3> FAnchors;     // g = (1, y, z) of each anchor
    bool FEvery = false;             // an anchor strictly inside the hull: every resultant
    bool FBed = false;               // the hull has an area: the bed carries too
    std::vector<TVec3> FFreeMotions; // edges of the cone of motions that no support resists
};

// The anchor tensions of a model with anchors and stiffnesses (TensionFailureOf None), one load
// combination after the other over one scaled bearing problem.
// Narrows [lo, hi], where the directional derivative slope falls at lo (loSlope) and rises at hi
// (hiSlope), around its root by regula falsi (Illinois variant; halving while the ends' slopes do
// not enclose a root) and answers the narrowed ends.
template <class F>
std::pair<double, double> NarrowToRoot(F&& slope, double lo, double hi, double loSlope, double hiSlope) {
    int side = 0;
    for (int k = 0; k < 100 && hi - lo > 1e-15 * hi; ++k) {
        const double m = loSlope < 0.0 && hiSlope > 0.0 ? lo + (hi - lo) * (-loSlope) / (hiSlope - loSlope)
                                                        : 0.5 * (lo + hi);
        const double sm = slope(m);
        if (sm == 0.0) return {m, m};
        if (sm < 0.0) {
            lo = m, loSlope = sm;
            if (side == -1) hiSlope *= 0.5;
            side = -1;
        } else {
            hi = m, hiSlope = sm;
            if (side == 1) loSlope *= 0.5;
            side = 1;
        }
    }
    return {lo, hi};
}

class TTensionSolver {
public:
    explicit TTensionSolver(const TPlateModel& model)
        : FModel(model), FScale(ScaleOf(model)), FProblem(model, FScale), FCarried(model, FScale) {}

    // The tensions of one load combination into result (its vector's storage kept).
    void Solve(const TLoads& loads, TTensionResult& result) {
        const size_t n = FModel.anchors.size();
        Clear(result, TFailure::None);

        // Moments about the plate origin: the forces act at the profile's axis.
        const double myOrigin = loads.My + FModel.loadPoint.z * loads.N;
        const double mzOrigin = loads.Mz - FModel.loadPoint.y * loads.N;
        const TVec3 f{loads.N, -mzOrigin / FScale, myOrigin / FScale};
        if (!FCarried.Carries(f)) {
            Clear(result, TFailure::Equilibrium);
            return;
        }
        // The unbalanced force the solution may leave: what rounding of the anchor and bed forces
        // leaves in the gradient, but never more than a small fraction of the loads (a runaway
        // plane leaves rounding as large as the loads and more).
        const double unbalanced = UnbalancedFraction * MaxAbs(f);
        // Newton's method on the convex energy of the plate, with an exact line search along each
        // step on the directional derivative (monotone in the step length), so that no difference
        // of large energies decides a step. It converges for any positive stiffnesses; a plane that
        // runs away means the loads cannot be carried.
        TVec3 p = FProblem.Start(f);
        bool converged = false;
        bool runaway = false;
        TBearingProblem::TState s;
        for (int iteration = 0; iteration < 200 && !converged && !runaway; ++iteration) {
            s = FProblem.Evaluate(p, f);
            converged = true;
            for (int i = 0; i < 3; ++i)
                if (!(std::fabs(s.grad[i]) <=
                      std::min(1e-10 * s.size[i] + 1e-13 * s.round[i], unbalanced) + 1e-300))
                    converged = false;
            if (converged) break;
            TVec3 step{};
            if (!Solve3(s.hess, {-s.grad[0], -s.grad[1], -s.grad[2]}, step)) {
                FProblem.Regularize(s.hess);
                if (!Solve3(s.hess, {-s.grad[0], -s.grad[1], -s.grad[2]}, step))
                    step = {-s.grad[0], -s.grad[1], -s.grad[2]};
            }
            const double slope0 = s.grad[0] * step[0] + s.grad[1] * step[1] + s.grad[2] * step[2];
            if (!(slope0 < 0.0)) {
                step = {-s.grad[0], -s.grad[1], -s.grad[2]};
                if (!(slope0 == slope0)) break;
            }
            const double start = s.grad[0] * step[0] + s.grad[1] * step[1] + s.grad[2] * step[2];
            // The directional derivative of the energy along the step at length t.
            const auto slopeOf = [&](double t) {
                const TVec3 q{p[0] + t * step[0], p[1] + t * step[1], p[2] + t * step[2]};
                const TVec3 grad = FProblem.Gradient(q, f);
                return grad[0] * step[0] + grad[1] * step[1] + grad[2] * step[2];
            };
            // The step length: the full step while the energy still falls at its end; else the root
            // of the directional derivative between 0 and 1 (regula falsi, Illinois variant); a
            // derivative still falling after many doublings means the plane runs away.
            double t = 1.0;
            double hiSlope = slopeOf(t);
            if (hiSlope < 0.0) {
                for (int k = 0; k < 200 && hiSlope < 0.0 && std::isfinite(hiSlope); ++k) {
                    if (!(MaxAbs({p[0] + t * step[0], p[1] + t * step[1], p[2] + t * step[2]}) < 1e150)) {
                        runaway = true;
                        break;
                    }
                    if (hiSlope > 0.5 * start) break; // the energy flattens: take this length
                    t *= 2.0;
                    hiSlope = slopeOf(t);
                }
                if (runaway) break;
                if (hiSlope > 0.0) t = NarrowToRoot(slopeOf, t / 2.0, t, slopeOf(t / 2.0), hiSlope).first;
            } else if (hiSlope > 0.0) {
                const auto [lo, hi] = NarrowToRoot(slopeOf, 0.0, 1.0, start, hiSlope);
                t = lo > 0.0 ? lo : hi;
            }
            if (!(t > 0.0)) break;
            const TVec3 next{p[0] + t * step[0], p[1] + t * step[1], p[2] + t * step[2]};
            if (!std::isfinite(next[0]) || !std::isfinite(next[1]) || !std::isfinite(next[2]) ||
                !(MaxAbs(next) < 1e150)) {
                runaway = true;
                break;
            }
            if (next == p) break; // no progress at all
            p = next;
        }
        if (!converged) {
            Clear(result, TFailure::Equilibrium);
            return;
        }

        result.plane = {p[0], p[1] / FScale, p[2] / FScale};
        for (size_t i = 0; i < n; ++i)
            result.tension[i] = FModel.anchorStiffness *
                                std::max(0.0, result.plane.At(FModel.anchors[i].y, FModel.anchors[i].z));
        // The last evaluation was at p: its zone is the zone of the solution.
        result.compression = FProblem.BedStiffness() * s.zoneAbsW;
        // The forces as returned must balance the loads.
        TVec3 residual = FProblem.BedResultant(p);
        for (size_t i = 0; i < n; ++i) AddScaled(residual, result.tension[i], FProblem.AnchorVector(i));
        for (int i = 0; i < 3; ++i)
            if (!(std::fabs(residual[i] - f[i]) <= BalanceFraction * MaxAbs(f) + 1e-300)) {
                Clear(result, TFailure::Equilibrium);
                return;
            }
    }

private:
    // The result without plane and forces (each anchor's tension 0).
    void Clear(TTensionResult& result, TFailure failure) const {
        result.failure = failure;
        result.plane = {};
        result.compression = 0.0;
        result.tension.assign(FModel.anchors.size(), 0.0);
    }

    // The unbalanced force that a converged plane may leave, and that the returned forces may
    // leave, as a fraction of the largest load component.
    static constexpr double UnbalancedFraction = 1e-5;
    static constexpr double BalanceFraction = 1e-4;

    const TPlateModel& FModel;
    double FScale;
    TBearingProblem FProblem;
    TCarriedResultants FCarried;
};

// The bending of the plate at the faces of the profile, for one solved load combination after
// the other: the normalized outline and the plate widths along the faces are formed once.
class TPlateBending {
public:
    explicit TPlateBending(const TPlateModel& model)
        : FModel(model), FActive(model.hasProfile && model.yieldStrength > 0.0) {
        if (!FActive) return;
        FOutline = NormalizedOutline(model.outline);
        FFaces = {{{true, model.profile.yMax, 1.0, 0.0},
                   {true, model.profile.yMin, -1.0, 0.0},
                   {false, model.profile.zMax, 1.0, 0.0},
                   {false, model.profile.zMin, -1.0, 0.0}}};
        for (auto& face : FFaces) face.width = ChordLength(FOutline, face.constantY, face.c);
    }

    // Required plate thickness (mm) of a solved combination; 0 without profile.
    double Required(const TTensionResult& tension) {
        if (!FActive || tension.failure != TFailure::None) return 0.0;
        const TStrainPlane& w = tension.plane;
        ClipHalfPlaneInto(FOutline, w.w0, w.a, w.b, FPressed);
        double required = 0.0;
        for (const auto& face : FFaces) {
            const double width = face.width;
            if (!(width > 1e-9)) continue;
            // Anchors beyond the face pull the cantilever towards the concrete.
            double moment = 0.0;
            for (size_t i = 0; i < FModel.anchors.size() && i < tension.tension.size(); ++i) {
                const double across = face.constantY ? FModel.anchors[i].y : FModel.anchors[i].z;
                const double lever = face.sense * (across - face.c);
                if (lever > 0.0) moment += tension.tension[i] * lever;
            }
            // The bed pressure beyond the face pushes it the other way:
            // integral of E_c * (-w) * lever over the pressed part beyond the face.
            if (face.constantY)
                ClipHalfPlaneInto(FPressed.Polygon(), face.sense * face.c, -face.sense, 0.0, FBeyond);
            else
                ClipHalfPlaneInto(FPressed.Polygon(), face.sense * face.c, 0.0, -face.sense, FBeyond);
            const TAreaMoments m = MomentsOf(FBeyond.Polygon());
            double integral; // integral of w * (coordinate - c)
            if (face.constantY)
                integral = w.w0 * (m.sy - face.c * m.area) + w.a * (m.syy - face.c * m.sy) +
                           w.b * (m.syz - face.c * m.sz);
            else
                integral = w.w0 * (m.sz - face.c * m.area) + w.a * (m.syz - face.c * m.sy) +
                           w.b * (m.szz - face.c * m.sz);
            const double bedMoment = -FModel.bedStiffness * face.sense * integral;
            moment -= bedMoment;
            // Elastic section of the plate along the face: W = b t² / 6, sigma = M / W <= f_y.
            required =
                std::max(required, std::sqrt(6.0 * std::fabs(moment) / (width * FModel.yieldStrength)));
        }
        return required;
    }

private:
    struct TFace {
        bool constantY; // the face is a line y = c (else z = c)
        double c;
        double sense; // +1: the cantilever lies on the side of larger coordinates
        double width; // length of the plate's section along the face
    };
    const TPlateModel& FModel;
    bool FActive; // a profile and a plate steel with a yield strength
    TOutline FOutline;
    TPointBuffer FPressed; // the pressed part of the outline
    TPointBuffer FBeyond;  // its part beyond one face
    std::array<TFace, 4> FFaces{};
};

} // namespace

double TAnchorForce::Shear() const {
    return std::hypot(shearY + torsionY, shearZ + torsionZ);
}

bool SlottedAlongY(int32_t mask, int number) {
    return number >= 1 && number <= 6 && ((static_cast<uint32_t>(mask) >> (number - 1)) & 1u) != 0;
}

bool SlottedAlongZ(int32_t mask, int number) {
    return number >= 1 && number <= 6 && ((static_cast<uint32_t>(mask) >> (number + 5)) & 1u) != 0;
}

TOutline NormalizedOutline(const TOutline& outline) {
    TOutline out;
    out.reserve(outline.size());
    for (const auto& p : outline)
        if (out.empty() || p.y != out.back().y || p.z != out.back().z) out.push_back(p);
    while (out.size() > 1 && out.front().y == out.back().y && out.front().z == out.back().z) out.pop_back();
    double twiceArea = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const auto& p = out[i];
        const auto& q = out[(i + 1) % out.size()];
        twiceArea += p.y * q.z - q.y * p.z;
    }
    if (twiceArea < 0.0) std::reverse(out.begin(), out.end());
    return out;
}

TOutline ClipHalfPlane(const TOutline& polygon, double c0, double cy, double cz) {
    TPointBuffer out;
    ClipHalfPlaneInto(polygon, c0, cy, cz, out);
    const std::span<const TPlatePoint> part = out.Polygon();
    return TOutline(part.begin(), part.end());
}

TAreaMoments PolygonMoments(const TOutline& polygon) {
    return MomentsOf(polygon);
}

double ChordLength(const TOutline& polygon, bool lineOfConstantY, double c) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i) {
        const auto& p = polygon[i];
        const auto& q = polygon[(i + 1) % n];
        const double across0 = lineOfConstantY ? p.y : p.z, along0 = lineOfConstantY ? p.z : p.y;
        const double across1 = lineOfConstantY ? q.y : q.z, along1 = lineOfConstantY ? q.z : q.y;
        const double d0 = across0 - c, d1 = across1 - c;
        if (d0 == 0.0) {
            lo = std::min(lo, along0);
            hi = std::max(hi, along0);
        }
        if ((d0 < 0.0 && d1 > 0.0) || (d0 > 0.0 && d1 < 0.0)) {
            const double along = along0 + d0 / (d0 - d1) * (along1 - along0);
            lo = std::min(lo, along);
            hi = std::max(hi, along);
        }
    }
    return hi > lo ? hi - lo : 0.0;
}

TTensionResult SolveTension(const TPlateModel& model, const TLoads& loads) {
    TTensionResult result;
    result.failure = TensionFailureOf(model);
    if (result.failure == TFailure::None) TTensionSolver(model).Solve(loads, result);
    return result;
}

TShearResult SolveShear(const TPlateModel& model, const TLoads& loads) {
    TShearResult result;
    const size_t n = model.anchors.size();
    if (n == 0) {
        result.failure = TFailure::NoAnchors;
        return result;
    }
    result.forces.assign(n, TAnchorForce{});

    // Anchors that take shear in y and in z, and the centroid of the shear: its y from the
    // anchors taking z, its z from the anchors taking y.
    int countY = 0, countZ = 0;
    double sumZofY = 0.0, sumYofZ = 0.0;
    for (const auto& a : model.anchors) {
        if (!a.slotY) {
            ++countY;
            sumZofY += a.z;
        }
        if (!a.slotZ) {
            ++countZ;
            sumYofZ += a.y;
        }
    }
    const bool loadY = std::fabs(loads.Vy) > ForceTolerance;
    const bool loadZ = std::fabs(loads.Vz) > ForceTolerance;
    if (loadY && countY == 0) {
        result.failure = TFailure::ShearY;
        return result;
    }
    if (loadZ && countZ == 0) {
        result.failure = TFailure::ShearZ;
        return result;
    }
    const double cy = countZ > 0 ? sumYofZ / countZ : 0.0;
    const double cz = countY > 0 ? sumZofY / countY : 0.0;

    // Torsion about the centroid: M_x plus the moment of the shear forces acting at the
    // profile's axis.
    double ey = model.loadPoint.y - cy;
    double ez = model.loadPoint.z - cz;
    if (std::fabs(ey) <= AxisTolerance) ey = 0.0;
    if (std::fabs(ez) <= AxisTolerance) ez = 0.0;
    const double torsion = loads.Mx + (loadZ ? ey * loads.Vz : 0.0) - (loadY ? ez * loads.Vy : 0.0);

    double polar = 0.0;
    for (const auto& a : model.anchors) {
        if (!a.slotZ) polar += (a.y - cy) * (a.y - cy);
        if (!a.slotY) polar += (a.z - cz) * (a.z - cz);
    }
    const bool hasTorsion = std::fabs(torsion) > TorsionTolerance;
    if (hasTorsion && polar <= PolarTolerance) {
        result.failure = TFailure::Torsion;
        return result;
    }

    for (size_t i = 0; i < n; ++i) {
        const auto& a = model.anchors[i];
        auto& f = result.forces[i];
        if (!a.slotY && loadY) f.shearY = loads.Vy / countY;
        if (!a.slotZ && loadZ) f.shearZ = loads.Vz / countZ;
        if (hasTorsion) {
            if (!a.slotY) f.torsionY = -torsion * (a.z - cz) / polar;
            if (!a.slotZ) f.torsionZ = torsion * (a.y - cy) / polar;
        }
    }
    return result;
}

double RequiredPlateThickness(const TPlateModel& model, const TTensionResult& tension) {
    return TPlateBending(model).Required(tension);
}

TCombinationResult CalculateCombination(const TPlateModel& model, const TLoads& loads) {
    return TCombinationSolver(model).Calculate(loads);
}

struct TCombinationSolver::TParts {
    explicit TParts(const TPlateModel& m) : model(m), tensionFailure(TensionFailureOf(m)), bending(m) {
        modelFinite = std::isfinite(m.loadPoint.y) && std::isfinite(m.loadPoint.z);
        for (const auto& a : m.anchors) modelFinite = modelFinite && std::isfinite(a.y) && std::isfinite(a.z);
        for (const auto& p : m.outline) modelFinite = modelFinite && std::isfinite(p.y) && std::isfinite(p.z);
        if (modelFinite && tensionFailure == TFailure::None) tension.emplace(m);
    }
    const TPlateModel& model;
    bool modelFinite = true;               // load point, anchors and outline finite
    TFailure tensionFailure;               // why no tension problem can be solved (None: it can)
    std::optional<TTensionSolver> tension; // when modelFinite and tensionFailure None
    TTensionResult tensionResult;          // of the last combination, its storage reused
    TPlateBending bending;
};

TCombinationSolver::TCombinationSolver(const TPlateModel& model) : FParts(std::make_unique<TParts>(model)) {}

TCombinationSolver::~TCombinationSolver() = default;

TCombinationResult TCombinationSolver::Calculate(const TLoads& loads) {
    TParts& parts = *FParts;
    TCombinationResult result;
    const bool finite = std::isfinite(loads.N) && std::isfinite(loads.Vy) && std::isfinite(loads.Vz) &&
                        std::isfinite(loads.Mx) && std::isfinite(loads.My) && std::isfinite(loads.Mz) &&
                        parts.modelFinite;
    if (!finite) {
        result.failure = TFailure::InvalidInput;
        return result;
    }
    if (parts.tensionFailure != TFailure::None) {
        result.failure = parts.tensionFailure;
        return result;
    }
    TTensionResult& tension = parts.tensionResult;
    parts.tension->Solve(loads, tension);
    if (tension.failure != TFailure::None) {
        result.failure = tension.failure;
        return result;
    }
    TShearResult shear = SolveShear(parts.model, loads);
    if (shear.failure != TFailure::None) {
        result.failure = shear.failure;
        return result;
    }
    result.forces = std::move(shear.forces);
    for (size_t i = 0; i < result.forces.size(); ++i) result.forces[i].tension = tension.tension[i];
    result.requiredThickness = parts.bending.Required(tension);
    return result;
}

} // namespace sk
