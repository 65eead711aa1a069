#pragma once
// Geometry basics of the CAD framework: point, vector and matrix types, the free functions on
// them, the drawing-extents class and its two zoom-scale rules.
//
// Conventions:
// - Coordinates are doubles; intermediate sums are formed in extended precision (long double)
//   and rounded to double when stored, unless a function says otherwise.
// - Points are row vectors transformed as p' = p * M. Rows 0..2 of a matrix are the images of
//   the X, Y and Z unit vectors, row 3 is the translation. C = A * B applies A first.
// - Angles in the XY plane run counter-clockwise from +X. Functions whose name ends in Deg take
//   degrees; arc parameters, PolarPointRad and NormalizeAngleRad use radians.
// - Two points coincide when every coordinate differs by at most kCoincidenceEps (1e-10).

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

using Extended = long double;

struct TPoint3D {
    double x = 0, y = 0, z = 0;
    bool operator==(const TPoint3D&) const = default;
};

struct TPoint2D {
    double x = 0, y = 0;
    bool operator==(const TPoint2D&) const = default;
};

struct TPoint4D {
    double x = 0, y = 0, z = 0, w = 0;
    bool operator==(const TPoint4D&) const = default;
};

// A 2D box: min corner (x1, y1), max corner (x2, y2).
struct TBox2D {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Integer pixel point.
struct TPoint {
    int32_t X = 0, Y = 0;
    bool operator==(const TPoint&) const = default;
};

// 4x4 transform, row-major: m[row][col].
struct TMatrix4x4 {
    double m[4][4] = {};
    bool operator==(const TMatrix4x4&) const = default;
};

using TPointList = std::vector<TPoint3D>;
using TPointList4D = std::vector<TPoint4D>;
using TBulgelist = std::vector<double>;
using TDoubleArray = std::vector<double>;

// Constants.
inline constexpr Extended kPi = 3.1415926535897932385L;
inline constexpr Extended kTwoPi = 6.283185307179586477L;
inline constexpr Extended kDegToRad = 0.017453292519943295769L;
inline constexpr double kCoincidenceEps = 1e-10;
inline constexpr double kArbitraryAxisLimit = 1.0 / 64.0;
inline constexpr double kZeroRangeEps = 1e-16;
inline constexpr double kZeroDistanceEps = 1e-12;

inline constexpr TPoint3D Origin3D{0, 0, 0};
inline constexpr TPoint3D XAxis3D{1, 0, 0};
inline constexpr TPoint3D YAxis3D{0, 1, 0};
inline constexpr TPoint3D ZAxis3D{0, 0, 1};
inline constexpr TMatrix4x4 IdentityMatrix4x4{{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

// The framework's shared constant texts (layer and text-style tables, model-space list).
inline constexpr std::string_view SNotEnoughMemory = "Not enought memory";
inline constexpr std::string_view SStandard = "Standard";
inline constexpr std::string_view SInvalidLayerName = "Invalid layer name";
inline constexpr std::string_view SModelSpace = "Modellbereich";

// Construction and copying.
TPoint MakeTPoint(int32_t X, int32_t Y);
TPoint2D MakePoint2D(double x, double y);
TPoint3D MakePoint3D(double x, double y, double z);
TPoint4D MakePoint4D(const TPoint3D& P, double w);
void CopyPoint3D(const TPoint3D& Source, TPoint3D& Destination);
void SwapPoints3D(TPoint3D& A, TPoint3D& B);
void SwapInt(int32_t& A, int32_t& B);

// Vector arithmetic.
TPoint3D VecAdd3D(const TPoint3D& A, const TPoint3D& B);
TPoint3D VecSub3D(const TPoint3D& A, const TPoint3D& B);
TPoint3D VecNegate(const TPoint3D& V);
TPoint3D VecScale(const TPoint3D& V, double s);
TPoint3D VecMultiply(const TPoint3D& V, double s);
TPoint3D Midpoint3D(const TPoint3D& A, const TPoint3D& B);
double DotProduct(const TPoint3D& A, const TPoint3D& B);
Extended DotProductExt(const TPoint3D& A, const TPoint3D& B);
TPoint3D VecCross(const TPoint3D& A, const TPoint3D& B);
// No zero check: a zero vector gives non-finite components.
TPoint3D VecNormalize(const TPoint3D& V);
double Length3(double x, double y, double z);
double VecLength(const TPoint3D& V);
Extended VecLengthExt(const TPoint3D& V);
double Hypot2D(double a, double b);
double Distance3D(const TPoint3D& A, const TPoint3D& B);
double Distance2D(const TPoint3D& A, const TPoint3D& B);
// True when every coordinate differs by at most Eps; Eps = 0 means 1e-16.
bool PointsEqual3D(const TPoint3D& A, const TPoint3D& B, double Eps);
bool PointsEqual2D(const TPoint2D& A, const TPoint2D& B);
// Running maximum / minimum, component by component.
void VecMax3D(TPoint3D& Acc, const TPoint3D& P);
void VecMin3D(TPoint3D& Acc, const TPoint3D& P);
TPoint3D PolarPoint(const TPoint3D& P, double Distance, double AngleDeg);
TPoint3D PolarPointRad(const TPoint3D& P, double Distance, double Angle);
// The angle brought into [0, 2*pi] (2*pi itself stays); infinities and NaN come back unchanged.
double NormalizeAngleRad(double a);

// Integer pixel points.
TPoint PointDiff(const TPoint& A, const TPoint& B);
double SqrDistanceTPoint(const TPoint& A, const TPoint& B);
void TPointMax(TPoint& Acc, const TPoint& P);
void TPointMin(TPoint& Acc, const TPoint& P);
void NormalizeRect(const TPoint& A, const TPoint& B, TPoint& TopLeft, TPoint& BottomRight);

// Angles and triangles.
// The angle ACB in degrees (0..180) by the law of cosines; 0 when A or B coincides with C.
double AngleAtVertex(const TPoint3D& A, const TPoint3D& B, const TPoint3D& C);
double CircumRadius(const TPoint3D& A, const TPoint3D& B, const TPoint3D& C);
// Direction of V in the XY plane in degrees, [0, 360).
double VectorAngleDeg(const TPoint3D& V);
// P turned counter-clockwise about Centre; the result's z is Centre's z.
TPoint3D RotatePointXY(const TPoint3D& Centre, const TPoint3D& P, double AngleDeg);
void RotatePointXY(const TPoint3D& Centre, const TPoint3D& P, TPoint3D& Out, double AngleDeg);
TPoint3D PerpendicularFoot(const TPoint3D& P, const TPoint3D& A, const TPoint3D& B);
double DistanceToLine(const TPoint3D& P, const TPoint3D& A, const TPoint3D& B);

// Matrices.
std::unique_ptr<TMatrix4x4> NewIdentityMatrix();
void FreeMatrix(std::unique_ptr<TMatrix4x4>& M);
TMatrix4x4 MakeTranslation(const TPoint3D& T);
TMatrix4x4 MakeScaling(const TPoint3D& S);
// Row-vector convention: MakeRotationZ(cos t, sin t) turns clockwise by t.
TMatrix4x4 MakeRotationZ(double c, double s);
TMatrix4x4 MakeRotationY(double c, double s);
TMatrix4x4 MakeBasisMatrix(const TPoint3D& X, const TPoint3D& Y, const TPoint3D& Z);
TMatrix4x4 MatMul4x4(const TMatrix4x4& A, const TMatrix4x4& B);
// A when B is null, B when A is null, otherwise A * B in one shared static matrix whose address
// is returned (the next call overwrites it).
const TMatrix4x4* MatMul4x4Opt(const TMatrix4x4* A, const TMatrix4x4* B);
// Homogeneous transform accumulated in single precision, divided by w.
TPoint3D TransformPoint4x4(const TPoint3D& P, const TMatrix4x4& M);
// P * M with rows 0..2 and the translation row, no division.
TPoint3D TransformPointAffine(const TMatrix4x4& M, const TPoint3D& P);
// Object coordinate system of extrusion direction N (arbitrary-axis rule) to world and back.
TPoint3D OcsToWcsPoint(const TPoint3D& N, const TPoint3D& P);
TPoint3D WcsToOcsPoint(const TPoint3D& N, const TPoint3D& P);
void WcsToOcsPointEx(const TPoint3D& N, const TPoint3D& P, TPoint3D& Point, TMatrix4x4& Inverse,
                     TMatrix4x4& Forward);
// The eight corners; corner i takes x from A when bit 0 of i is set, y for bit 1, z for bit 2.
TPointList BoxCorners(const TPoint3D& A, const TPoint3D& B);
TPointList TransformedBoxCorners(const TPoint3D& A, const TPoint3D& B, const TMatrix4x4& M);

// One axis range of the drawing extents.
class TCAD_ViewDimension {
public:
    Extended Min = 0;
    Extended Max = 0;

    void SetRange(Extended AMax, Extended AMin) {
        Max = AMax;
        Min = AMin;
    }
    void SetMax(Extended v) { Max = v; }
    void SetMin(Extended v) { Min = v; }
    void Assign(const TCAD_ViewDimension& Source) {
        Min = Source.Min;
        Max = Source.Max;
    }
};

// The extents box: one range per axis.
class TCAD_ViewDimensions {
public:
    TCAD_ViewDimension X;
    TCAD_ViewDimension Y;
    TCAD_ViewDimension Z;

    void SetExtents(Extended MaxX, Extended MaxY, Extended MaxZ, Extended MinX, Extended MinY, Extended MinZ);
    void Assign(const TCAD_ViewDimensions& Source);
};

// Corner i = (bit 0 ? X.Max : X.Min, bit 1 ? Y.Max : Y.Min, bit 2 ? Z.Max : Z.Min).
TPointList ExtentsCorners(const TCAD_ViewDimensions& E);
// The view's projection of a world point to a pixel.
using TToScreenFunc = std::function<void(const TPoint3D& World, const TMatrix4x4& M, TPoint& Pixel)>;
// Zoom factor that fits the extents into Width x Height pixels (1.0 without a projection).
double ExtentsFitScale(const TCAD_ViewDimensions& E, int32_t Width, int32_t Height, const TMatrix4x4& M,
                       const TToScreenFunc& ToScreen);
// Scene scale of an orthogonal camera for the extents.
double ExtentsSceneScale(const TCAD_ViewDimensions& E, double Width, double Height);

// The Windows version code (95 = 0 ... Vista = 7); -1 on this platform, as for an unknown system.
int32_t GetWindowsVersionCode();
// The code as stored by the library's initialisation.
extern const int32_t WindowsVersionCode;
