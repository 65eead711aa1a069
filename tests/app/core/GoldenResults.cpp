/*
 * Produces and compares golden result texts for a fixed table of fastenings. Each row is turned
 * into a project with a generated anchor layout. Every catalogue anchor is ticked as a candidate
 * and run through the calculation libraries, and the header, overview rows and per-candidate case
 * data are written as plain lines. CompareGoldenTexts later matches two such texts line by line,
 * with numeric words compared under tolerances. AnchorsOutsidePlate reuses the same project setup
 * to test the generated anchor centres against the plate outline. The text generation changes the
 * global UniFormatSettings and UniErrorsAsMessages while a TStoreSwitchesGuard is alive.
 */
#include "tests/app/core/GoldenResults.h"

#include "app/core/Berechne_mit_dlls.h"
#include "app/core/CalcCandidates.h"
#include "dataobjects/UniObject.h"
#include "platform/win/TextConvert.h"
#include "project/AnchorRecord.h"
#include "project/CalcExchangeTree.h"
#include "project/DatenformatDuebel.h"
#include "project/DatenformatErgebnis.h"
#include "project/Extini_nav.h"
#include "project/LayoutCodes.h"
#include "project/PlateOutline.h"
#include "project/ProjectDocument.h"
#include "project/ResultRows.h"
#include "tests/support/BuiltProgram.h"
#include "tests/support/CandidateFilters.h"
#include "tests/support/StoreSwitchesGuard.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace quelvo::app::golden {

namespace {

// The rows state forces in N and moments in Nmm, so 10 * kN is 10000 N and 1 * kNm is 1000000 Nmm.
constexpr double kN = 1000;     // N
constexpr double kNm = 1000000; // Nmm

// Component order is N, V_y, V_z, M_x, M_y, M_z. WriteHeader prints indices 0 to 5 under these
// names, and SetUpProject indexes the vectors by load component.
constexpr TGoldenLoadVector Loads(double n, double vy, double vz, double mx, double my, double mz) {
    return {n, vy, vz, mx, my, mz};
}
constexpr TGoldenLoadVector None = Loads(0, 0, 0, 0, 0, 0);
// Named flags make each table row read without looking up the field order.
constexpr bool Cracked = true, NonCracked = false;
constexpr bool CrackWidthLimited = true, CrackWidthNotLimited = false;
constexpr bool Characteristic = false, Design = true;

// Each row: name; plate (code, b_y, b_z, t); spacings (s_y1, s_y2, s_z1, s_z2); edges (left,
// right, bottom, top); concrete (h, class, cracked, crack width); layer (thickness, anchor
// bending); loads (input, permanent, variable, design).
const std::vector<TGoldenFastening> kFastenings = {
    {"square_four_cracked_tension_shear_moment",
     {6, 300, 300, 15},
     {200, 0, 200, 0},
     {NoEdge, NoEdge, NoEdge, NoEdge},
     {300, "C20/25", Cracked, CrackWidthLimited},
     {0, false},
     {Characteristic, Loads(10 * kN, 0, 0, 0, 0, 0), Loads(0, 5 * kN, 0, 0, 1 * kNm, 0), None}},
    {"pair_along_y_left_edge_non_cracked_shear_lever_arm",
     {2, 300, 150, 12},
     {180, 0, 0, 0},
     {120, NoEdge, NoEdge, NoEdge},
     {250, "C30/37", NonCracked, CrackWidthLimited},
     {10, true},
     {Characteristic, Loads(4 * kN, -6 * kN, 0, 0, 0, 0), Loads(0, -3 * kN, 0, 0, 0, 0), None}},
    {"circle_four_two_edges_compression_torsion",
     {23, 320, 320, 20},
     {160, 0, 160, 0},
     {NoEdge, 300, 150, NoEdge},
     {300, "C25/30", Cracked, CrackWidthLimited},
     {0, false},
     {Characteristic, Loads(-20 * kN, 0, 0, 0, 0, 0), Loads(0, 0, 8 * kN, 1.5 * kNm, 0, 0.5 * kNm), None}},
    {"six_two_columns_corner_cracked_moments",
     {7, 300, 420, 20},
     {200, 0, 150, 150},
     {150, NoEdge, 150, NoEdge},
     {400, "C35/45", Cracked, CrackWidthLimited},
     {0, false},
     {Characteristic, Loads(15 * kN, 0, 0, 0, 2 * kNm, 0), Loads(10 * kN, 0, 6 * kN, 0, 0, 3 * kNm), None}},
    {"octagon_three_in_row_bottom_edge_non_cracked_splitting",
     {56, 360, 200, 15},
     {120, 120, 0, 0},
     {NoEdge, NoEdge, 150, NoEdge},
     {200, "C40/50", NonCracked, CrackWidthNotLimited},
     {0, false},
     {Characteristic, Loads(20 * kN, 0, 0, 0, 0, 0), Loads(10 * kN, 0, 0, 0, 0, 0), None}},
    {"single_anchor_top_edge_cracked",
     {1, 150, 150, 10},
     {0, 0, 0, 0},
     {NoEdge, NoEdge, NoEdge, 100},
     {200, "C20/25", Cracked, CrackWidthLimited},
     {0, false},
     {Characteristic, Loads(3 * kN, 0, 0, 0, 0, 0), Loads(0, 2 * kN, 0, 0, 0, 0), None}},
    {"wide_hexagon_six_design_loads_non_cracked",
     {79, 400, 300, 25},
     {120, 120, 120, 0},
     {NoEdge, 200, NoEdge, 250},
     {350, "C50/60", NonCracked, CrackWidthLimited},
     {0, false},
     {Design, None, None, Loads(30 * kN, 10 * kN, -8 * kN, 2 * kNm, -3 * kNm, 1.5 * kNm)}},
    {"triangle_bottom_edge_cracked_shear_down",
     {14, 240, 240, 15},
     {160, 0, 140, 0},
     {NoEdge, NoEdge, 100, NoEdge},
     {250, "C30/37", Cracked, CrackWidthLimited},
     {0, false},
     {Characteristic, Loads(5 * kN, 0, -3 * kN, 0, 0, 0), Loads(0, 0, -2 * kN, 0, 0.5 * kNm, 0), None}},
};

// Texts by identifier: the file shows which text a row names, whatever the language.
std::u16string IdText(int32_t id) {
    // The text of an id is just "T" and its number, for example 42 becomes "T42". The ASCII
    // characters widen one to one into the UTF-16 string.
    const std::string s = "T" + std::to_string(id);
    return std::u16string(s.begin(), s.end());
}

// Half of what is left of a plate width after the spacings: the margins of the layout.
int32_t Margin(int32_t width, int32_t spacing1, int32_t spacing2) {
    // Integer division drops an odd remainder: 300 − 180 − 0 gives 60 per side, but 255 − 170
    // would give 42.
    return (width - spacing1 - spacing2) / 2;
}

// A NoEdge row clears the edge flag and stores TGeometrie::NoEdgeDistance. Any other value sets
// the flag and stores that distance.
void SetEdge(TGeometrie& g, int32_t distance, void (TGeometrie::*has)(bool),
             bool (TGeometrie::*set)(int32_t)) {
    (g.*has)(distance != NoEdge);
    (g.*set)(distance != NoEdge ? distance : TGeometrie::NoEdgeDistance);
}

// The project of the fastening, with its anchor layout generated.
void SetUpProject(TParameters& doc, const TGoldenFastening& f) {
    // Geometry, material and loads are set first, and the anchors are generated last from the
    // geometry as finally set. Both margins of a direction get the same value, so the layout sits
    // centred on the plate.
    const TGoldenPlate& plate = f.Plate;
    const TGoldenSpacings& s = f.Spacings;
    TGeometrie& g = *doc.Geometry;
    g.SetPlateType(static_cast<uint8_t>(plate.LayoutCode));
    g.SetPlateWidthY(plate.WidthY);
    g.SetPlateWidthZ(plate.WidthZ);
    g.SetPlateThickness(plate.Thickness);
    g.SetAnchorSpacingY1(s.Y1);
    g.SetAnchorSpacingY2(s.Y2);
    g.SetAnchorSpacingZ1(s.Z1);
    g.SetAnchorSpacingZ2(s.Z2);
    g.SetPlateMarginY1(Margin(plate.WidthY, s.Y1, s.Y2));
    g.SetPlateMarginY2(Margin(plate.WidthY, s.Y1, s.Y2));
    g.SetPlateMarginZ1(Margin(plate.WidthZ, s.Z1, s.Z2));
    g.SetPlateMarginZ2(Margin(plate.WidthZ, s.Z1, s.Z2));
    SetEdge(g, f.Edges.Left, &TGeometrie::SetHasEdgeLeft, &TGeometrie::SetEdgeDistanceLeft);
    SetEdge(g, f.Edges.Right, &TGeometrie::SetHasEdgeRight, &TGeometrie::SetEdgeDistanceRight);
    SetEdge(g, f.Edges.Bottom, &TGeometrie::SetHasEdgeBottom, &TGeometrie::SetEdgeDistanceBottom);
    SetEdge(g, f.Edges.Top, &TGeometrie::SetHasEdgeTop, &TGeometrie::SetEdgeDistanceTop);
    g.SetMemberThickness(f.Concrete.MemberThickness);
    g.SetLayerThickness(f.Layer.Thickness);
    g.SetConsiderAnchorBending(f.Layer.ConsiderAnchorBending);

    TMaterial& m = *doc.Material;
    m.SetCrackedConcrete(f.Concrete.Cracked);
    m.SetConcreteClass(f.Concrete.Class);
    m.SetCrackWidthLimited(f.Concrete.CrackWidthLimited);

    // Only the load set matching the input kind is written. The other set keeps whatever the fresh
    // project holds.
    doc.SetDesignLoads(f.Loads.DesignInput);
    TBelastung& loads = *doc.Loads;
    for (uint8_t c = lcN; c <= lcMz; ++c) {
        const auto component = static_cast<TLoadComponent>(c);
        if (f.Loads.DesignInput) {
            loads.Object()->SetDouble(f.Loads.Design[c], TBelastung::DesignId(component));
        } else {
            loads.Object()->SetDouble(f.Loads.Permanent[c], TBelastung::PermanentId(component));
            loads.Object()->SetDouble(f.Loads.Variable[c], TBelastung::VariableId(component));
        }
    }
    // Max values are refreshed before the layout is generated from the finished geometry.
    doc.UpdateMaxValues();
    GenerateAnchorLayout(g, *doc.AnchorList);
}

// Nine significant digits; magnitudes below 1e-9 (rounding residue of a zero) and a negative
// zero are written as 0, so that the text does not change with the last bits of a zero.
std::string Number(double v) {
    // Values below 1e-9 in magnitude, including a negative zero, print as "0". Everything else
    // gets nine significant digits, so 1e-12 becomes "0" and 2.0 / 3 becomes "0.666666667".
    if (std::isfinite(v) && std::fabs(v) < 1e-9) return "0";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.9g", v);
    return buffer;
}

std::string Utf8(const std::u16string& text) {
    return ProjectText::WideToUtf8(text);
}

// A result name paired with the TErgebnis getter that reads it.
struct TNamedResult {
    const char* Name;
    double (TErgebnis::*Get)() const;
};
// WriteCase writes the utilisations in this array's order, so reordering or adding an entry
// changes every golden text.
const TNamedResult kUtilisations[] = {
    {"SteelTensionUtilisation", &TErgebnis::GetSteelTensionUtilisation},
    {"PullOutUtilisation", &TErgebnis::GetPullOutUtilisation},
    {"ConeUtilisation", &TErgebnis::GetConeUtilisation},
    {"SplittingUtilisation", &TErgebnis::GetSplittingUtilisation},
    {"SteelShearUtilisation", &TErgebnis::GetSteelShearUtilisation},
    {"LeverArmShearUtilisation", &TErgebnis::GetLeverArmShearUtilisation},
    {"PryOutUtilisation", &TErgebnis::GetPryOutUtilisation},
    {"EdgeFailureUtilisation", &TErgebnis::GetEdgeFailureUtilisation},
    {"InteractionUtilisation", &TErgebnis::GetInteractionUtilisation},
    {"TensionUtilisation", &TErgebnis::GetTensionUtilisation},
    {"ShearUtilisation", &TErgebnis::GetShearUtilisation},
    {"MaxUtilisation", &TErgebnis::GetMaxUtilisation},
};

// Echoes the fastening's inputs so that a difference can be traced to its row. Only the load sets
// that are actually used are printed.
void WriteHeader(std::ostream& out, const TGoldenFastening& f) {
    const TGoldenPlate& p = f.Plate;
    const TGoldenConcrete& c = f.Concrete;
    out << "fastening " << f.Name << "\n";
    out << "  plate code " << p.LayoutCode << " by " << p.WidthY << " bz " << p.WidthZ << " t "
        << Number(p.Thickness) << "\n";
    out << "  spacings sy1 " << f.Spacings.Y1 << " sy2 " << f.Spacings.Y2 << " sz1 " << f.Spacings.Z1
        << " sz2 " << f.Spacings.Z2 << "\n";
    out << "  edges left " << f.Edges.Left << " right " << f.Edges.Right << " bottom " << f.Edges.Bottom
        << " top " << f.Edges.Top << " (0: none)\n";
    out << "  concrete " << c.Class << (c.Cracked ? " cracked" : " non-cracked") << " h " << c.MemberThickness
        << (c.CrackWidthLimited ? " crack-width-limited" : " crack-width-not-limited") << "\n";
    out << "  layer " << f.Layer.Thickness
        << (f.Layer.ConsiderAnchorBending ? " anchor-bending" : " no-anchor-bending") << "\n";
    // Prints one load vector on a single line, with each component passed through Number.
    const auto loads = [&](const char* name, const TGoldenLoadVector& v) {
        out << "  " << name << " N " << Number(v[0]) << " Vy " << Number(v[1]) << " Vz " << Number(v[2])
            << " Mx " << Number(v[3]) << " My " << Number(v[4]) << " Mz " << Number(v[5]) << "\n";
    };
    if (f.Loads.DesignInput) {
        loads("design", f.Loads.Design);
    } else {
        loads("permanent", f.Loads.Permanent);
        loads("variable", f.Loads.Variable);
    }
}

// The case the project now holds: the utilisations, the error mark, the forces of each anchor
// in each load combination.
void WriteCase(std::ostream& out, const TParameters& doc) {
    const TErgebnis& r = *doc.Results;
    for (const TNamedResult& u : kUtilisations) out << "  " << u.Name << " " << Number((r.*u.Get)()) << "\n";
    out << "  ErrorTextId " << r.GetErrorTextId() << "\n";
    const TDuebelList& anchors = *doc.AnchorList;
    for (int32_t i = 0; i < anchors.WrapperCount(); ++i) {
        const TPrivateDuebel& a = *anchors.GetAnchor(i);
        TPoint2D p;
        a.GetPosition(p);
        out << "  anchor " << a.GetNumber() << " at " << Number(p.x) << " " << Number(p.y) << "\n";
        // One line per load combination, from 0 up to DuebelLoadCombinations − 1, holding tension,
        // resultant shear and both shear components.
        for (uint8_t k = 0; k < DuebelLoadCombinations; ++k)
            out << "    k" << int(k) << " N " << Number(a.GetTension(k)) << " V " << Number(a.GetShear(k))
                << " Vy " << Number(a.GetShearY(k)) << " Vz " << Number(a.GetShearZ(k)) << "\n";
    }
}

} // namespace

const std::vector<TGoldenFastening>& GoldenFastenings() {
    return kFastenings;
}

// Steps: load the sample catalogue, set up the project, tick every shown anchor, build the
// candidate results, calculate through the libraries under sharedFolder/DLL/, then write the text.
// On any failure, run.Error is set and run.Text stays empty.
TGoldenRun CalculateGoldenText(const TGoldenFastening& fastening, const std::string& sharedFolder) {
    TGoldenRun run;
    TStoreSwitchesGuard guard;
    const TBuiltProgram program;
    // Numbers formatted through UniFormatSettings use a point here.
    UniFormatSettings.DecimalSeparator = '.';
    // The catalogue is read with UniErrorsAsMessages off. The switch is set on afterwards
    // regardless of what it held before.
    UniErrorsAsMessages = false;
    TExNav nav(sharedFolder + "/data/", IdText);
    UniErrorsAsMessages = true;
    // An empty catalogue stops the run here rather than producing a text with no candidates.
    if (nav.Anchors().Count() == 0) {
        run.Error = "the sample catalogue under " + sharedFolder + "/data/ is missing or empty";
        return run;
    }

    TParameters doc;
    SetUpProject(doc, fastening);
    // Every record of the catalogue is a candidate: every steel, category and diameter shown.
    test::ShowEveryAnchor(*doc.ProjectData);
    test::TickShownAnchors(nav, doc);
    BuildCandidateResults(doc, nav);
    const TCalcRunOutcome outcome = CalcWithDlls(true, *doc.ResultList, {}, sharedFolder + "/DLL/");
    if (outcome.Result != 0) {
        run.Error = "the calculation run ended with " + std::to_string(outcome.Result);
        return run;
    }

    TRowTextSource texts;
    texts.Text = IdText;
    // The rows use the same "T<id>" texts as the catalogue, so the overview words stay
    // language-free.
    const std::vector<TOverviewRow> rows = BuildOverviewRows(doc, nav, &outcome, texts);

    std::ostringstream out;
    WriteHeader(out, fastening);
    out << "  candidates " << rows.size() << "\n";
    // Per candidate: three name texts and the result id, the overview text with its verdict, then
    // the precheck messages.
    for (const TOverviewRow& row : rows) {
        out << "\ncandidate " << Utf8(row.Texts[0]) << " | " << Utf8(row.Texts[1]) << " | "
            << Utf8(row.Texts[2]) << " | id " << row.Result->Id << "\n";
        out << "  overview " << Utf8(row.Texts[5]) << " | "
            << (row.Acceptable ? "acceptable" : "not acceptable") << " | " << Utf8(row.Texts[6]) << "\n";
        for (const std::u16string& message : row.Messages) out << "  precheck " << Utf8(message) << "\n";
        // A candidate without a case object, or whose case object has no children, gets no case
        // lines.
        TUniversalObject* caseObject = ResultCaseObject(*row.Result);
        if (caseObject != nullptr && caseObject->ChildList() != nullptr) {
            // Overwrites the project with the candidate's case. The doc is not used for project
            // input after this point.
            doc.AssignFrom(*caseObject->ChildList());
            WriteCase(out, doc);
        }
    }
    run.Text = out.str();
    return run;
}

// Returns the 1-based numbers of the generated anchors whose centre, rounded to whole units, the
// outline test with the given ring radius does not contain. It returns an empty vector when every
// anchor lies inside.
std::vector<int32_t> AnchorsOutsidePlate(const TGoldenFastening& fastening, double ringRadius) {
    TParameters doc;
    SetUpProject(doc, fastening);
    TPoint3DList outline;
    ProjectPlateOutline(*doc.Geometry, outline);
    const TOutlineRingTest inside(outline, ringRadius);
    std::vector<int32_t> outside;
    const TDuebelList& anchors = *doc.AnchorList;
    for (int32_t i = 0; i < anchors.WrapperCount(); ++i) {
        TPoint2D p;
        anchors.GetAnchor(i)->GetPosition(p);
        // std::lround rounds halves away from zero, so 149.5 becomes 150 and −149.5 becomes −150.
        const TPoint centre{static_cast<int32_t>(std::lround(p.x)), static_cast<int32_t>(std::lround(p.y))};
        if (!inside.Contains(centre)) outside.push_back(i + 1);
    }
    return outside;
}

// ---- comparison ------------------------------------------------------------------------------

namespace {

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // std::getline drops a final newline without adding an empty line, so a text with or without
    // one splits the same.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    // Splitting on any whitespace makes differences in spacing or alignment irrelevant.
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

bool AsNumber(const std::string& word, double& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    // The whole word must parse and be finite: "12.5" counts as a number, while "12a", "k0", "inf"
    // and "nan" fall back to exact text comparison.
    return end == word.c_str() + word.size() && std::isfinite(value);
}

bool WordsAgree(const std::string& a, const std::string& b) {
    double x = 0, y = 0;
    if (AsNumber(a, x) && AsNumber(b, y)) {
        const double difference = std::fabs(x - y);
        // A pair agrees within the absolute tolerance or within the relative tolerance of the
        // larger magnitude. The absolute bound covers values near zero, where a relative bound
        // would shrink to nothing.
        return difference <= AbsoluteTolerance ||
               difference <= RelativeTolerance * std::max(std::fabs(x), std::fabs(y));
    }
    return a == b;
}

bool LinesAgree(const std::string& a, const std::string& b) {
    const std::vector<std::string> x = Words(a);
    const std::vector<std::string> y = Words(b);
    // Lines with different word counts never agree, even if the common words match.
    if (x.size() != y.size()) return false;
    for (size_t i = 0; i < x.size(); ++i)
        if (!WordsAgree(x[i], y[i])) return false;
    return true;
}

bool StartsWith(const std::string& line, const char* prefix) {
    // rfind anchored at position 0 only tests the prefix and stops there.
    return line.rfind(prefix, 0) == 0;
}

} // namespace

// Compares line by line by index, with no realignment, so one inserted line reports every line
// after it. A line present on only one side is recorded against an empty string.
std::vector<TGoldenDifference> CompareGoldenTexts(const std::string& expected, const std::string& actual) {
    const std::vector<std::string> x = Lines(expected);
    const std::vector<std::string> y = Lines(actual);
    std::vector<TGoldenDifference> differences;
    std::string fastening, candidate;
    for (size_t i = 0; i < std::max(x.size(), y.size()); ++i) {
        // The context comes from the expected line where one exists, else from the actual line. It
        // is updated before the comparison, so a differing fastening or candidate line carries
        // itself as context.
        const std::string& context = i < x.size() ? x[i] : y[i];
        if (StartsWith(context, "fastening ")) fastening = context;
        if (StartsWith(context, "candidate ")) candidate = context;
        const std::string a = i < x.size() ? x[i] : std::string();
        const std::string b = i < y.size() ? y[i] : std::string();
        if (i < x.size() && i < y.size() && LinesAgree(a, b)) continue;
        // Line numbers start at 1.
        differences.push_back({static_cast<int32_t>(i + 1), fastening, candidate, a, b});
    }
    return differences;
}

} // namespace quelvo::app::golden
