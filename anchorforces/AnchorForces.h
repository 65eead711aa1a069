#pragma once
// Anchor forces of a rigid anchor plate: the mechanics of the anchor-force library, as plain
// functions over plain structs (no store, no views).
//
// Coordinates and senses (used everywhere in this library):
// - Plate coordinates: origin at the plate centre, y along the plate width b_y to the right,
//   z along b_z to the top (the anchor positions 550/551 and the plate outline use them).
// - Load axes: x is the plate normal pointing away from the concrete; (x, y, z) is a
//   right-handed system. Forces are positive along their axis, moments are right-handed
//   vectors along their axis (the load arrows of the plate drawing point the same way).
// - N > 0 pulls the plate off the concrete (tension). M_y > 0 lifts the top edge (z > 0),
//   M_z > 0 lifts the left edge (y < 0), M_x > 0 turns the plate counter-clockwise seen
//   from the profile side (from +y towards +z).
// - N, V_y and V_z act at the connection profile's axis (e_y, e_z) on the plate; the moments
//   are taken about that point.
// - Anchor tension is positive and never negative; the shear components of an anchor are
//   the share of the load it carries (same sense as the load).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sk {

struct TPlatePoint {
    double y = 0.0;
    double z = 0.0;
};

using TOutline = std::vector<TPlatePoint>;

struct TAnchorPoint {
    double y = 0.0;
    double z = 0.0;
    bool slotY = false; // hole slotted along y: the anchor takes no shear in y
    bool slotZ = false; // hole slotted along z: the anchor takes no shear in z
};

// The six load components of one load combination: forces in N, moments in Nmm.
struct TLoads {
    double N = 0.0;
    double Vy = 0.0;
    double Vz = 0.0;
    double Mx = 0.0;
    double My = 0.0;
    double Mz = 0.0;
};

// Rectangle that the connection profile covers on the plate (plate coordinates).
struct TFootprint {
    double yMin = 0.0;
    double yMax = 0.0;
    double zMin = 0.0;
    double zMax = 0.0;
};

// One fastening as the mechanics sees it.
struct TPlateModel {
    TOutline outline;                  // plate outline (closed or not; either orientation)
    std::vector<TAnchorPoint> anchors; // in anchor-number order
    double anchorStiffness = 0.0;      // E_s * A_s of one anchor (N)
    double bedStiffness = 0.0;         // E_c of the concrete under the plate (N/mm²)
    TPlatePoint loadPoint;             // (e_y, e_z): where the forces act
    bool hasProfile = false;           // a connection profile is chosen
    TFootprint profile;                // its footprint when hasProfile
    double yieldStrength = 235.0;      // plate steel f_y (N/mm²)
};

// Why a combination cannot be calculated.
enum class TFailure {
    None,
    NoAnchors,    // the anchor list is empty
    NoStiffness,  // anchors or concrete without stiffness (diameter or moduli missing)
    ShearY,       // a shear in y and no anchor that takes shear in y
    ShearZ,       // a shear in z and no anchor that takes shear in z
    Torsion,      // a torsion moment that the anchors cannot take
    Equilibrium,  // N, M_y, M_z cannot be carried by the anchors and the concrete
    InvalidInput, // a load or a position that is not a finite number
};

struct TAnchorForce {
    double tension = 0.0;  // N
    double shearY = 0.0;   // from V_y
    double shearZ = 0.0;   // from V_z
    double torsionY = 0.0; // from the torsion moment, y component
    double torsionZ = 0.0; // from the torsion moment, z component
    // Magnitude of the whole shear (shear and torsion parts together).
    double Shear() const;
};

// Strain plane of the plate under N, M_y, M_z: w(y, z) = w0 + a*y + b*z, positive where
// the plate lifts off. Anchor tension = anchorStiffness * max(0, w); bed pressure =
// bedStiffness * max(0, -w).
struct TStrainPlane {
    double w0 = 0.0;
    double a = 0.0;
    double b = 0.0;
    double At(double y, double z) const { return w0 + a * y + b * z; }
};

struct TTensionResult {
    TFailure failure = TFailure::None;
    TStrainPlane plane;
    std::vector<double> tension; // per anchor, >= 0
    double compression = 0.0;    // resultant of the bed pressure (N, >= 0)
};

struct TShearResult {
    TFailure failure = TFailure::None;
    std::vector<TAnchorForce> forces; // tension left 0
};

struct TCombinationResult {
    TFailure failure = TFailure::None;
    std::vector<TAnchorForce> forces;
    double requiredThickness = 0.0; // mm
};

// Slotted-hole bits (geometry 119) of anchor number n (from 1): bit n - 1 slots the hole
// along y, bit n + 5 along z; anchors numbered above 6 have no bits.
bool SlottedAlongY(int32_t mask, int number);
bool SlottedAlongZ(int32_t mask, int number);

// ---- polygon helpers over plate coordinates ----

// Area integrals of a polygon: area, first moments (y, z) and second moments (yy, yz, zz).
struct TAreaMoments {
    double area = 0.0;
    double sy = 0.0;
    double sz = 0.0;
    double syy = 0.0;
    double syz = 0.0;
    double szz = 0.0;
};

// Drops a closing point equal to the first and turns the polygon counter-clockwise.
TOutline NormalizedOutline(const TOutline& outline);
// The part of a counter-clockwise polygon where c0 + cy*y + cz*z <= 0 (convex clip of one
// half plane; the outlines of the plate shapes are convex).
TOutline ClipHalfPlane(const TOutline& polygon, double c0, double cy, double cz);
// Exact area integrals of a counter-clockwise polygon.
TAreaMoments PolygonMoments(const TOutline& polygon);
// Length of the section of a convex polygon along the line y = c (alongY false: z = c).
double ChordLength(const TOutline& polygon, bool lineOfConstantY, double c);

// ---- the mechanics ----

// Anchor tensions and bed pressure under N, M_y, M_z (elastic: anchors as tension-only
// springs, the concrete under the outline as a compression-only bed, rigid plate).
TTensionResult SolveTension(const TPlateModel& model, const TLoads& loads);

// Anchor shears from V_y, V_z and the torsion about the centroid of the shear-taking anchors
// (the shear's eccentricity against that centroid included).
TShearResult SolveShear(const TPlateModel& model, const TLoads& loads);

// Required plate thickness (mm) from the bending of the plate at the faces of the profile
// under the anchor tensions and the bed pressure of a solved combination; 0 without profile.
double RequiredPlateThickness(const TPlateModel& model, const TTensionResult& tension);

// Everything of one load combination.
TCombinationResult CalculateCombination(const TPlateModel& model, const TLoads& loads);

// Everything of one load combination after the other for one model, each exactly as
// CalculateCombination gives it: what depends on the model alone (the scaled bearing problem
// and its start matrix, the plate widths at the profile faces) is formed once, and the scratch
// buffers are kept from one combination to the next. The model must outlive the solver.
class TCombinationSolver {
public:
    explicit TCombinationSolver(const TPlateModel& model);
    ~TCombinationSolver();
    TCombinationSolver(const TCombinationSolver&) = delete;
    TCombinationSolver& operator=(const TCombinationSolver&) = delete;

    TCombinationResult Calculate(const TLoads& loads);

private:
    struct TParts;
    std::unique_ptr<TParts> FParts;
};

} // namespace sk
