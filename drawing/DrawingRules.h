#pragma once
// The plate drawing's decisions that need no window: what the project's views say about the
// concrete block, the dimension chains, the load symbols, the acceptance of shear and torsion,
// the redraw groups and the hover hints. The builders of TGrafikanzeige turn these into
// entities; the tests read them as tables.

#include "geometry/CADGeometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TParameters;

// Everything the drawing reads of the project, in millimetres and newtons.
struct TDrawingInputs {
    int32_t PlateType = 0;
    double PlateWidthY = 0, PlateWidthZ = 0, PlateThickness = 1;
    double SpacingY1 = 0, SpacingY2 = 0, SpacingZ1 = 0, SpacingZ2 = 0;
    double MarginY1 = 0, MarginY2 = 0, MarginZ1 = 0, MarginZ2 = 0;
    double EdgeLeft = 2000, EdgeRight = 2000, EdgeBottom = 2000, EdgeTop = 2000; // c1..c4
    bool HasEdgeLeft = false, HasEdgeRight = false, HasEdgeBottom = false, HasEdgeTop = false;
    double MemberThickness = 0;
    int32_t SlotMask = 0;
    std::vector<TPoint2D> Anchors;
    double EccentricityY = 0, EccentricityZ = 0;
    bool SymmetricLayout = false;
    int32_t ProfileType = 0;
    double ProfileLength = 0, ProfileWidth = 0, ProfileThickness = 0;
    bool ProfileNotRotated = false;
    bool DesignValuesEntered = true;
    double Design[6] = {};    // entered design values N, Vy, Vz, Mx, My, Mz
    double Permanent[6] = {}; // characteristic permanent values
    double Variable[6] = {};  // characteristic variable values
    double Combined[6] = {};  // combined design values of combination 0
    double GammaG = 0, GammaQ = 0;
    int32_t Signs[18] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    bool ShowLoads = false, ShowDimensions = false;

    double Tp() const { return PlateThickness < 100 ? PlateThickness : 100; } // drawn plate thickness
    double LoadHeight() const { return Tp() + 100; }                          // h of the loads
};

TDrawingInputs ReadDrawingInputs(const TParameters& project);

// Rounds to the nearest integer, halves to even.
int32_t RoundHalfEven(double v);

// The concrete block under the plate.
struct TConcreteExtents {
    int32_t Left = 2000, Right = 2000, Top = 2000, Bottom = 2000; // x_l, x_r, y_t, y_b
    double Depth = 50;                                            // hc
};
TConcreteExtents ConcreteExtents(const TDrawingInputs& in);

// Visibility of the concrete: face of a side by its edge distance, corner line k (0..3).
bool ConcreteFaceVisible(double c);
bool ConcreteCutVisible(double c);
bool ConcreteCornerVisible(const TDrawingInputs& in, int32_t k);

// One drawn dimension of the chains.
struct TChainRow {
    std::string Node;
    int32_t Id = 0;
    bool RedText = false;
    bool TextLeft = false;
    TPoint3D Ext2, Ext1, Start, End;
    int32_t Value = 0;
};
// The chains whose condition holds, in drawing order. Without anchors the anchor coordinates
// are 0.
std::vector<TChainRow> ChainTable(const TDrawingInputs& in);

// Text placement of a dimension (midpoint moved, attachment).
struct TTextPlacement {
    TPoint3D Position;
    uint8_t Attachment = 1;
};
TTextPlacement DimensionTextPlacement(const TPoint3D& Start, const TPoint3D& End, bool TextLeft);

// Loads: set 0 design, 1 permanent, 2 variable; component 0..5 = N, Vy, Vz, Mx, My, Mz.
extern const char* const LoadSetGroup[3];
extern const char* const LoadSetPrefix[3];
extern const char* const LoadComponentName[3][6];
extern const int16_t LoadSetColor[3];
int32_t LoadTextId(int32_t set, int32_t component);
int32_t LoadArrowId(int32_t set, int32_t component);
int32_t LoadSign(const TDrawingInputs& in, int32_t set, int32_t component);
double LoadValue(const TDrawingInputs& in, int32_t set, int32_t component);
TPoint3D LoadDirection(int32_t component, int32_t sign);
bool LoadPointsPositive(const TDrawingInputs& in, const std::string& name);
TPoint3D LoadBasePoint(const TDrawingInputs& in, const std::string& name);
TTextPlacement LoadTextOffset(int32_t set, int32_t component, int32_t sign);
bool LoadVisible(const TDrawingInputs& in, int32_t set, int32_t component);
// "Nd = 12.5 kN": magnitude in kN or kNm, general format of 3 significant digits.
std::string LoadText(const std::string& name, double value, bool moment, char decimalSeparator = '.');
// General floating format, 3 significant digits, at least 3 exponent digits.
std::string FormatGeneral3(double v, char decimalSeparator = '.');

bool AcceptsShearY(const TDrawingInputs& in);
bool AcceptsShearZ(const TDrawingInputs& in);
bool AcceptsTorsion(const TDrawingInputs& in);

// Profile outline (z = 0) after turning and moving; the pipe gives its centre twice.
std::vector<TPoint3D> ProfileOutline(const TDrawingInputs& in);

// Slot outline of an anchor: four vertices and their bulges.
void SlotOutline(bool AlongX, double D, const TPoint3D& Centre, std::vector<TPoint3D>& Vertices,
                 std::vector<double>& Bulges);

// Redraw groups and the builders they run, in order.
enum class TBuilder : uint8_t { Lights, Anchors, Profile, Loads, Chains, Axes, Concrete, Plate };
int32_t ParameterRedrawGroup(int32_t ParamId);
std::vector<TBuilder> RedrawBuilders(int32_t ParamId); // -1: the full rebuild

// Hover hint of a node: by its tag, else its name (with " [mm]" in the chains' group). A load's
// partial factor is written with the decimal separator of the load labels (LoadText).
using TTextLookup = std::function<std::u16string(int32_t id)>;
std::u16string HintText(int32_t Tag, const std::string& NodeName, bool InChains, const TTextLookup& Texts,
                        char decimalSeparator = '.');

// What a click on a node's tag does.
enum class TClickAction : uint8_t {
    None,
    Edit,
    SlottedHoleDialog,
    PlateShapeMenu,
    ProfileDialog,
    EditLoad,
    FlipLoad
};
TClickAction ClickAction(int32_t Tag);
