#pragma once
// The golden results of the calculation: a few fixed reference fastenings, each calculated for
// every candidate of the sample catalogue through the installed anchor-force and design
// libraries, written as readable text (the overview row, the utilisation of each check and the
// forces of each anchor), and the tolerant comparison of that text with the file kept under
// tests/fixtures/golden/. The test suite and the maker (MakeGoldenResults.cpp) share all of it,
// so a file is always made exactly as the test recomputes it.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quelvo::app::golden {

// Edge distances of a fastening that has no edge on that side.
constexpr int32_t NoEdge = 0;

// One reference fastening. Lengths in mm, forces in N, moments in Nmm.
struct TGoldenPlate {
    int32_t LayoutCode; // plate shape and anchor pattern
    int32_t WidthY, WidthZ;
    double Thickness;
};
struct TGoldenSpacings {
    int32_t Y1, Y2, Z1, Z2; // the anchors sit centred on the plate
};
struct TGoldenEdges {
    int32_t Left, Right, Bottom, Top; // NoEdge: no edge on that side
};
struct TGoldenConcrete {
    int32_t MemberThickness;
    const char* Class;
    bool Cracked;
    bool CrackWidthLimited; // false: the splitting check applies near edges or in thin members
};
struct TGoldenLayer {
    int32_t Thickness;          // intermediate layer under the plate
    bool ConsiderAnchorBending; // with a layer: shear with lever arm
};
// The loads in the order N, V_y, V_z, M_x, M_y, M_z (N > 0 is tension). Characteristic input
// takes Permanent and Variable; design input takes Design alone.
using TGoldenLoadVector = std::array<double, 6>;
struct TGoldenLoads {
    bool DesignInput;
    TGoldenLoadVector Permanent, Variable, Design;
};
struct TGoldenFastening {
    const char* Name; // file name without ".txt"
    TGoldenPlate Plate;
    TGoldenSpacings Spacings;
    TGoldenEdges Edges;
    TGoldenConcrete Concrete;
    TGoldenLayer Layer;
    TGoldenLoads Loads;
};

const std::vector<TGoldenFastening>& GoldenFastenings();

// The installation the results are calculated on: the build tree's "Quelvo Shared" folder.
struct TGoldenRun {
    std::string Text;  // the golden text of the fastening
    std::string Error; // why nothing could be calculated; empty on success
};
// Calculates the fastening for every candidate of the installation's sample catalogue with
// the installation's libraries and writes the golden text.
TGoldenRun CalculateGoldenText(const TGoldenFastening& fastening, const std::string& sharedFolder);

// The anchors of the fastening that do not lie inside its plate with a ring of the given
// radius around them (numbers from 1); empty when every anchor does.
std::vector<int32_t> AnchorsOutsidePlate(const TGoldenFastening& fastening, double ringRadius);

// ---- comparison ----
// Numbers agree within this relative tolerance of the larger magnitude, or this absolute one.
constexpr double RelativeTolerance = 1e-7;
constexpr double AbsoluteTolerance = 1e-6;

struct TGoldenDifference {
    int32_t Line = 0;      // line of the expected text (from 1)
    std::string Fastening; // the "fastening" line the difference lies under
    std::string Candidate; // the "candidate" line the difference lies under (empty before any)
    std::string Expected;  // the expected line (empty when the expected text has ended)
    std::string Actual;    // the recomputed line (empty when the recomputed text has ended)
};
// Compares two golden texts line by line: words that are numbers within the tolerances, all
// other words exactly. Answers every line that differs.
std::vector<TGoldenDifference> CompareGoldenTexts(const std::string& expected, const std::string& actual);

// How to write the files again, for the messages of the test and the maker.
inline constexpr char RegenerateCommand[] =
    "cmake --build build --target golden_results_maker && build/tests/golden_results_maker";

} // namespace quelvo::app::golden
