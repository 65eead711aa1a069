/*
 * Fills the report's descriptive and result tables from the project document's views and the
 * selected anchor's catalogue record. Each Fill function returns early when ReportCanFill rejects
 * the context. Otherwise it resets its table to a fixed column count and appends rows with AddRow
 * or AddRowCells; several also set template memos or a memo font colour. Labels come from ctx.Text
 * by identifier and values go through the Report formatting helpers. Local helpers group labelled
 * text blocks, test a layout number against a set, and turn newtons into kN or kNm magnitudes.
 */
#include "report/ReportInputTables.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "platform/win/TextConvert.h"
#include "project/AnchorRecord.h"
#include "project/Ankerplattenmaterial.h"
#include "project/TextIds.h"
#include "project/ui/LinkHelpers.h"
#include "report/ReportObjectNames.h"

namespace {

const std::u16string kMm = u"mm";

// A labelled project text: (text identifier of the label, value).
struct TLabelled {
    // Text identifier resolved through ctx.Text when the row is written.
    int32_t Label;
    // An empty value drops this row from its block.
    std::u16string Value;
};

// Writes a block of labelled texts: nothing when all are empty; otherwise one row per non-empty
// text, the category in the first row, then an empty row. extra may append rows before it.
template <class TExtra>
void AddTextBlock(TReportContext& ctx, TReportTable& table, int32_t category,
                  std::initializer_list<TLabelled> rows, TExtra extra) {
    // The all-empty test runs first so that a block with no values writes no category row, no rows
    // from extra and no trailing blank row; an empty owner name, for example, leaves no
    // Constructor block at all.
    if (std::all_of(rows.begin(), rows.end(), [](const TLabelled& r) { return r.Value.empty(); })) return;
    // first attaches the category to the first row actually written: with an empty Designation and
    // a non-empty OrderNumber, the ConstructionProject label stands beside OrderNumber.
    bool first = true;
    for (const TLabelled& r : rows) {
        if (r.Value.empty()) continue;
        AddRow(table, first ? ctx.Text(category) : std::u16string(), ctx.Text(r.Label), r.Value);
        first = false;
    }
    // extra only runs when at least one value was written, so the author block's date row
    // disappears when all author texts are empty, whatever the date mode.
    extra();
    // Blank row separating this block from the next.
    AddRow(table);
}

// Linear search of a short literal set, used for plate layout numbers.
bool IsOneOf(int value, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), value) != set.end();
}

// Intended: loads print as magnitudes (-5 kN as 5), because their senses show in the drawn load arrows.
std::u16string Kn(double newton) {
    // Worked example: -5000 N gives fabs 5000, divided by 1000 is 5 kN, formatted by ReportFixed
    // with three decimals.
    return ReportFixed(std::fabs(newton) / 1000.0, 3);
}

// N·mm to kN·m divides by 10^6: -2,500,000 N·mm gives 2.5 kNm, with three decimals.
std::u16string Knm(double newtonMillimetre) {
    return ReportFixed(std::fabs(newtonMillimetre) / 1000000.0, 3);
}

using TLoadGetter = double (TBelastung::*)() const;
// Characteristic load getters in the component order N, V_y, V_z, M_x, M_y, M_z.
constexpr TLoadGetter kPermanent[] = {&TBelastung::GetPermanentN,  &TBelastung::GetPermanentVy,
                                      &TBelastung::GetPermanentVz, &TBelastung::GetPermanentMx,
                                      &TBelastung::GetPermanentMy, &TBelastung::GetPermanentMz};
// Both getter arrays are indexed by the TLoadComponent values 0 to 5 that FillLoads passes, so
// their order must match the order in which FillLoads writes the symbols.
constexpr TLoadGetter kVariable[] = {&TBelastung::GetVariableN,  &TBelastung::GetVariableVy,
                                     &TBelastung::GetVariableVz, &TBelastung::GetVariableMx,
                                     &TBelastung::GetVariableMy, &TBelastung::GetVariableMz};

} // namespace

// Builds the grade table from texts on each call; an id absent from the table yields an empty
// string.
std::u16string PlateSteelGradeName(uint8_t gradeId, const TViewTextSource& texts) {
    const TAnkerplattenmaterial grades(texts);
    const TAnkerplattenmaterialItem* grade = grades.GetById(gradeId);
    return grade ? grade->Name : std::u16string();
}

// The clamp keeps the result in int32_t: a layer thickness at INT32_MAX plus a 10 mm plate yields
// INT32_MAX rather than wrapping negative.
int32_t ReportFixtureThickness(const TGeometrie& geometry) {
    // Summed wide: a damaged file's layer may be near the end of the range.
    return static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{ReportCeil(geometry.GetPlateThickness())} + geometry.GetLayerThickness(),
                            std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// ---- project data -------------------------------------------------------------------------------

void FillProjectData(TReportContext& ctx) {
    // A rejected context returns before the reset, so the table keeps whatever it held before.
    if (!ReportCanFill(ctx)) return;
    TReportTable& table = ctx.Tables->ProjectData;
    const TProjektParameter& p = *ctx.Project->ProjectData;
    // Three columns, matching AddTextBlock's cells: category, label, value.
    ResetTableColumns(table, 3);
    // Leading blank row above the first block.
    AddRow(table);
    AddTextBlock(ctx, table, TextId::ConstructionProject,
                 {{TextId::Designation, p.GetProjectDesignation()},
                  {TextId::OrderNumber, p.GetProjectOrderNumber()},
                  {TextId::Address, p.GetProjectAddress()},
                  {TextId::ConstructionStage, p.GetConstructionStage()}},
                 [] {});
    // Single-value block: only the owner name, and nothing at all when it is empty.
    AddTextBlock(ctx, table, TextId::Constructor, {{TextId::Name, p.GetOwnerName()}}, [] {});
    AddTextBlock(ctx, table, TextId::Engineer,
                 {{TextId::Company, p.GetClientCompany()},
                  {TextId::Address, p.GetClientAddress()},
                  {TextId::Telephone, p.GetClientPhone()},
                  {TextId::Fax, p.GetClientFax()},
                  {TextId::Email, p.GetClientEmail()}},
                 [] {});
    AddTextBlock(ctx, table, TextId::Author,
                 {{TextId::Company, p.GetAuthorCompany()},
                  {TextId::Address, p.GetAuthorAddress()},
                  {TextId::Processor, p.GetAuthorEngineer()},
                  {TextId::Telephone, p.GetAuthorPhone()},
                  {TextId::Fax, p.GetAuthorFax()},
                  {TextId::Email, p.GetAuthorEmail()}},
                 [&] {
                     // Only the today and project date modes add a date row, and both print the
                     // project date through ReportDate; any other mode adds none.
                     const int32_t mode = p.GetReportDateMode();
                     if (mode == ReportDateToday || mode == ReportDateProject)
                         AddRow(table, {}, ctx.Text(TextId::Date), ReportDate(p.GetProjectDate()));
                 });
    // The memo receives the remarks even when they are empty; the table only gets the Comments
    // caption and a spacer, never the remark text itself.
    const std::u16string remarks = p.GetRemarks();
    SetReportMemo(ctx, ReportObject::projBemerkungen, remarks);
    if (!remarks.empty()) {
        AddRow(table, ctx.Text(TextId::Comments));
        AddRow(table);
    }
}

// ---- anchor data and articles --------------------------------------------------------------

void FillAnchorData(TReportContext& ctx) {
    if (!ReportCanFill(ctx)) return;
    TReportTable& table = ctx.Tables->AnchorData;
    // The article table's captions are memo texts set before the record check, so they appear even
    // when no anchor record is selected.
    SetReportMemo(ctx, ReportObject::artArtikelnummer, ctx.Text(TextId::ArtNo));
    SetReportMemo(ctx, ReportObject::artLangname, ctx.Text(TextId::Designation));
    SetReportMemo(ctx, ReportObject::artDuebellaenge, ctx.Text(TextId::Length));
    // The t_fix caption is a literal with an HTML subscript, not a language text.
    SetReportMemo(ctx, ReportObject::artTFix, u"t<sub>fix</sub>");
    SetReportMemo(ctx, ReportObject::artVE, ctx.Text(TextId::PackingUnits));

    ResetTableColumns(table, 3);
    const TUniversalObject* rec = ctx.Record;
    // Without a record the table stays reset to three columns with no rows.
    if (rec == nullptr) return;
    AddRow(table, ctx.Text(TextId::EuropeanTechnicalApproval), GetAnchorApproval(rec));
    AddRow(table, ctx.Text(TextId::Diameter), ReportGeneral(GetAnchorDiameter(rec)), kMm);
    const int32_t steelText = AnchorSteelTextId(rec);
    // A zero steel text id still writes the Material row, with an empty value.
    AddRow(table, ctx.Text(TextId::Material), steelText != 0 ? ctx.Text(steelText) : std::u16string());
    AddRow(table, ctx.Text(TextId::EffectiveAnchorageDepth) + u", h<sub>ef</sub>",
           ReportGeneral(GetAnchorEmbedmentDepth(rec)), kMm);
    AddRow(table, ctx.Text(TextId::NominalDrillBitDiameter) + u", d<sub>0</sub>",
           ReportGeneral(GetAnchorDrillDiameter(rec)), kMm);
    AddRow(table, ctx.Text(TextId::DrillHoleDepth) + u", h<sub>1</sub>",
           ReportGeneral(GetAnchorDrillHoleDepth(rec)), kMm);
    // The h_nom row appears only when the value's magnitude exceeds 1e-6, so a zero in the record
    // skips it.
    const double nominal = GetAnchorNominalEmbedment(rec);
    if (std::fabs(nominal) > 1e-6)
        AddRow(table, ctx.Text(TextId::AnchorLengthInConcrete) + u", h<sub>nom</sub>", ReportGeneral(nominal),
               kMm);
    // Each torque row is written only for a positive value; both use the T_inst symbol and differ
    // in their label.
    const int32_t torque = GetAnchorInstallationTorque(rec);
    if (torque > 0)
        AddRow(table, ctx.Text(TextId::InstallationTorque) + u", T<sub>inst</sub>", ReportGeneral(torque),
               u"Nm");
    const int32_t recommended = GetAnchorRecommendedTorque(rec);
    if (recommended > 0)
        AddRow(table, ctx.Text(TextId::RecommendedInstallationTorque) + u", T<sub>inst</sub>",
               ReportGeneral(recommended), u"Nm");
}

void FillArticleData(TReportContext& ctx) {
    if (!ReportCanFill(ctx)) return;
    TReportTable& table = ctx.Tables->ArticleData;
    ResetTableColumns(table, 5);
    const TUniversalObject* group = GetRegionArticles(ctx.Record, ctx.Project->ProjectData->GetRegion());
    // A missing group or child list leaves the five-column table empty.
    if (group == nullptr || group->ChildList() == nullptr) return;
    // Computed once and compared against every article's limit.
    const int32_t tfix = ReportFixtureThickness(*ctx.Project->Geometry);
    const TUniversalList& rows = *group->ChildList();
    for (int32_t i = 0; i < rows.Count(); ++i) {
        const TUniversalObject* row = rows.Items(i);
        const int32_t maxFixture = GetArticleMaxFixtureThickness(row);
        // Example with tfix 20: an article limited to 15 mm is skipped, while 20 or 25 is listed;
        // ArticleNoFixtureLimit marks an article with no limit, which is always listed.
        if (maxFixture != ArticleNoFixtureLimit && maxFixture < tfix) continue;
        // Five cells: number, designation, length in mm, maximum fixture thickness or " - " when
        // unlimited, and packing unit with the Piece text.
        AddRowCells(table, {GetArticleNumber(row), GetArticleDesignation(row),
                            ReportInteger(GetArticleLength(row)) + u" mm",
                            maxFixture == ArticleNoFixtureLimit ? u" - " : ReportInteger(maxFixture) + u" mm",
                            ReportInteger(GetArticlePackingUnit(row)) + u" " + ctx.Text(TextId::Piece)});
    }
}

// ---- geometry -----------------------------------------------------------------------------------

void FillGeometry(TReportContext& ctx) {
    if (!ReportCanFill(ctx)) return;
    TReportTable& table = ctx.Tables->Geometry;
    const TGeometrie& g = *ctx.Project->Geometry;
    const TMaterial& m = *ctx.Project->Material;
    // The plate type selects which anchor spacing rows are printed below.
    const int layout = g.GetPlateType();
    // Takes int64_t so that both ReportCeil results and the int32 getters pass unchanged into
    // ReportInteger.
    auto mm = [&](int32_t label, int64_t value) {
        AddRow(table, ctx.Text(label), ReportInteger(value), kMm);
    };

    ResetTableColumns(table, 3);
    AddRow(table, Bold(ctx.Text(TextId::AnchorPlateDimensions)));
    mm(TextId::Width, g.GetPlateWidthY());
    mm(TextId::Length, g.GetPlateWidthZ());
    // Worked cases: layout 8 prints sy1, sy2 and sz1; layout 7 prints sy1, sz1 and sz2; layout 1
    // matches no set and prints only the margins.
    if (IsOneOf(layout, {2, 4, 6, 7, 8})) mm(TextId::AnchorSpacingSy1, g.GetAnchorSpacingY1());
    // The margin rows are printed for every layout.
    mm(TextId::AnchorSpacingSyr1, g.GetPlateMarginY1());
    mm(TextId::AnchorSpacingSyr2, g.GetPlateMarginY2());
    if (IsOneOf(layout, {4, 8})) mm(TextId::AnchorSpacingSy2, g.GetAnchorSpacingY2());
    if (IsOneOf(layout, {3, 5, 6, 7, 8})) mm(TextId::AnchorSpacingSz1, g.GetAnchorSpacingZ1());
    mm(TextId::AnchorSpacingSzr1, g.GetPlateMarginZ1());
    mm(TextId::AnchorSpacingSzr2, g.GetPlateMarginZ2());
    if (IsOneOf(layout, {5, 7})) mm(TextId::AnchorSpacingSz2, g.GetAnchorSpacingZ2());
    // Same ReportCeil value as the first term of ReportFixtureThickness, so this row and the
    // article filter agree.
    mm(TextId::FixtureThickness, ReportCeil(g.GetPlateThickness()));
    mm(TextId::ThicknessOfNonLoadBearing, g.GetLayerThickness());
    // The value cell is empty when the grade id is not in the table.
    AddRow(table, ctx.Text(TextId::Material), PlateSteelGradeName(m.GetPlateMaterial(), ctx.Texts));
    // Both branches print the same d_f; only the caption and the comparison sign (≤ or >) follow
    // GetClearanceHoleOk.
    const int32_t df = GetAnchorClearanceHoleDiameter(ctx.Record);
    if (g.GetClearanceHoleOk())
        AddRow(table, ctx.Text(TextId::ClearanceHoleDiameterMetStatement) + u": d<sub>f</sub> " + u"≤",
               ReportInteger(df), kMm);
    else
        AddRow(table, ctx.Text(TextId::ClearanceHoleDiameterNotMet) + u": d<sub>f</sub> >", ReportInteger(df),
               kMm);

    // Local table of the four edges so that the test and the printing below use one list.
    const struct {
        int32_t Label;
        int32_t Distance;
    } edges[] = {{TextId::EdgeLeft, g.GetEdgeDistanceLeft()},
                 {TextId::EdgeRight, g.GetEdgeDistanceRight()},
                 {TextId::EdgeBottom, g.GetEdgeDistanceBottom()},
                 {TextId::EdgeTop, g.GetEdgeDistanceTop()}};
    // A distance below TGeometrie::NoEdgeDistance counts as relevant. The heading and its blank
    // row appear only if at least one edge counts; relevant edges then print in the order left,
    // right, bottom, top.
    if (std::any_of(std::begin(edges), std::end(edges),
                    [](const auto& e) { return e.Distance < TGeometrie::NoEdgeDistance; })) {
        AddRow(table);
        AddRow(table, Bold(ctx.Text(TextId::RelevantEdgeDistances)));
        for (const auto& e : edges)
            if (e.Distance < TGeometrie::NoEdgeDistance) mm(e.Label, e.Distance);
    }

    AddRow(table);
    AddRow(table, Bold(ctx.Text(TextId::Eccentricity)));
    // The eccentricity symbols are literals, not language texts.
    AddRow(table, u"ey", ReportInteger(g.GetProfileEccentricityY()), kMm);
    AddRow(table, u"ez", ReportInteger(g.GetProfileEccentricityZ()), kMm);
    AddRow(table);
    mm(TextId::MemberThickness, g.GetMemberThickness());
    // The concrete class is stored as ANSI text and converted for the wide table.
    AddRow(table, ctx.Text(TextId::BuildingMaterialClass), ProjectText::AnsiToWide(m.GetConcreteClass()));
    AddRow(table, ctx.Text(m.GetCrackedConcrete() ? TextId::CrackedConreteTensionZone
                                                  : TextId::NonCrackedConcreteVerifiedCompression));
    // Edge reinforcement codes 1 to 3 each add one line; any other value adds none.
    switch (m.GetEdgeReinforcement()) {
    case 1:
        AddRow(table, ctx.Text(TextId::WithoutEdgeReinforcement));
        break;
    case 2:
        AddRow(table, ctx.Text(TextId::StraightEdgeReinforcement));
        break;
    case 3:
        AddRow(table, ctx.Text(TextId::CloselySpacedStirrups));
        break;
    default:
        break;
    }
    // One bar-spacing line is always printed, close or normal.
    AddRow(table, ctx.Text(m.GetDenseReinforcement() ? TextId::CloseSpacingBetweenBarsOf
                                                     : TextId::NormalSpacingBetweenBarsOf));
}

// ---- loads ----------------------------------------------------------------------------------------

void FillLoads(TReportContext& ctx) {
    if (!ReportCanFill(ctx)) return;
    TReportTable& table = ctx.Tables->Loads;
    const TBelastung& l = *ctx.Project->Loads;
    ResetTableColumns(table, 3);
    // Symbols of the six components; the suffix names the load kind (d, g or q).
    auto components = [&](const std::u16string& kind, auto value) {
        // The N symbol already ends in "<sub>" while V and M carry their axis letter first, so the
        // kind suffix yields "N<sub>d</sub>" and "V<sub>yd</sub>".
        const char16_t* forces[] = {u"N<sub>", u"V<sub>y", u"V<sub>z"};
        const char16_t* moments[] = {u"M<sub>x", u"M<sub>y", u"M<sub>z"};
        // Indices 0 to 2 are forces printed in kN, and 3 to 5 are moments printed in kNm; value
        // receives the same index cast to TLoadComponent.
        for (int c = 0; c < 3; ++c)
            AddRow(table, forces[c] + kind + u"</sub>", Kn(value(static_cast<TLoadComponent>(c))), u"kN");
        for (int c = 0; c < 3; ++c)
            AddRow(table, moments[c] + kind + u"</sub>", Knm(value(static_cast<TLoadComponent>(c + 3))),
                   u"kNm");
    };
    // When design values are entered, only the design section is written, from GetCombined with 0
    // as second argument, and the characteristic sections are skipped.
    if (l.GetDesignValuesEntered()) {
        AddRow(table, Bold(ctx.Text(TextId::DesignValues)));
        components(u"d", [&](TLoadComponent c) { return l.GetCombined(c, 0); });
        return;
    }
    AddRow(table, Bold(ctx.Text(TextId::ExternalLoads)));
    AddRow(table, Italic(ctx.Text(TextId::DeadLoad)));
    // Calls the member getter for component c through the pointer table.
    components(u"g", [&](TLoadComponent c) { return (l.*kPermanent[c])(); });
    AddRow(table, Italic(ctx.Text(TextId::LifeLoad)));
    components(u"q", [&](TLoadComponent c) { return (l.*kVariable[c])(); });
}

// ---- anchor bending ---------------------------------------------------------------------------

void FillAnchorBending(TReportContext& ctx) {
    if (!ReportCanFill(ctx)) return;
    TReportTable& table = ctx.Tables->AnchorBending;
    const TGeometrie& g = *ctx.Project->Geometry;
    ResetTableColumns(table, 3);
    // A zero lever arm prints the four requirement lines in place of the lever arm derivation.
    if (g.GetLeverArm() == 0) {
        AddRow(table, ctx.Text(TextId::TheFollowingRequirementsAreMet) + u":");
        AddRow(table, ctx.Text(TextId::FixtureMadeOfMetal));
        AddRow(table, ctx.Text(TextId::FixtureRestsFullyAgainstThe));
        AddRow(table, ctx.Text(TextId::FixtureRestsFullyAgainstAnchor));
        return;
    }
    // Same rounded thickness as the geometry table's fixture thickness row.
    const int32_t t = ReportCeil(g.GetPlateThickness());
    const int32_t layer = g.GetLayerThickness();
    const std::u16string alpha = u"= " + ReportFixed(g.GetRestraintFactor(), 1);
    // The factor of the formulas, with the decimal separator of the values beside it.
    const std::u16string half = ReportFixed(0.5, 1);
    AddRow(table, ctx.Text(TextId::ShearLoadWithLeverArm) + u":");
    AddRow(table);
    AddRow(table, ctx.Text(TextId::ThicknessOfFixture) + u", h", u"= " + ReportInteger(t) + u" mm");
    AddRow(table, ctx.Text(TextId::ThicknessOfIntermediateLayer) + u", d<sub>z</sub>",
           u"= " + ReportInteger(layer) + u" mm");
    // Substituted formula shared by both branches: layer 5 and t 15 give "= 5 mm + 0.5 × 15 mm ";
    // the unclamped branch appends the d0 term after its trailing space.
    const std::u16string sum =
        u"= " + ReportInteger(layer) + u" mm + " + half + u" " + u"×" + u" " + ReportInteger(t) + u" mm ";
    // Clamped case: f = d_z + 0.5·h, e.g. 5 + 0.5·15 = 12.5 mm.
    if (g.GetClamped()) {
        AddRow(table, ctx.Text(TextId::Clamping), ctx.Text(TextId::Yes));
        AddRow(table, u"α<sub>M</sub>", alpha);
        AddRow(table, u"f", u"= d<sub>z</sub> + " + half + u" × h ");
        AddRow(table, {}, sum);
        AddRow(table, {}, u"= " + ReportGeneral(layer + 0.5 * t) + u" mm");
        return;
    }
    // The unclamped case adds half the drill bit diameter from the record: with d0 = 12, f = 5 +
    // 7.5 + 6 = 18.5 mm.
    const double d0 = GetAnchorDrillDiameter(ctx.Record);
    AddRow(table, ctx.Text(TextId::Clamping), ctx.Text(TextId::No));
    AddRow(table, u"α<sub>M</sub>", alpha);
    AddRow(table, u"f",
           u"= d<sub>z</sub> + " + half + u" × h + " + half + u" × " +
               ctx.Text(TextId::NominalDrillBitDiameter));
    AddRow(table, {}, sum + u"+ " + half + u" " + u"×" + u" " + ReportGeneral(d0) + u" mm");
    // Computed in double from the integer thicknesses, so the half millimetres survive.
    AddRow(table, {}, u"= " + ReportGeneral(layer + 0.5 * t + 0.5 * d0) + u" mm");
}

// ---- anchor forces ------------------------------------------------------------------------------

void FillAnchorForces(TReportContext& ctx) {
    if (!ReportCanFill(ctx)) return;
    TReportTable& table = ctx.Tables->AnchorForces;
    const std::u16string anchor = ctx.Text(TextId::Anchor);
    // The captions are set before the printable check, so they show even when no rows follow.
    SetReportMemo(ctx, ReportObject::skrDuebelNummer, anchor + u"-" + ctx.Text(TextId::Nr));
    SetReportMemo(ctx, ReportObject::skrResN, ctx.Text(TextId::ResN));
    SetReportMemo(ctx, ReportObject::skrResV, ctx.Text(TextId::ResV));
    SetReportMemo(ctx, ReportObject::skrResM, ctx.Text(TextId::ResM));

    ResetTableColumns(table, 4);
    // Rows are written only when ReportResultsPrintable accepts the context.
    if (ReportResultsPrintable(ctx)) {
        const TDuebelList& anchors = *ctx.Project->AnchorList;
        // The loop stops at the first null anchor, and no later anchor is printed.
        for (int32_t i = 0; i < anchors.GetAnchorCount(); ++i) {
            const TPrivateDuebel* a = anchors.GetAnchor(i);
            if (a == nullptr) break;
            // Anchors are numbered from 1, and each of the three values goes through Kn.
            AddRowCells(table, {anchor + u" " + ReportInteger(i + 1), Kn(a->GetMaxTension()) + u" kN",
                                Kn(a->GetMaxShear()) + u" kN", Kn(a->GetMaxMoment()) + u" Nm"});
        }
    }
    // This table has no spare row: its band prints every row it holds.
    table.RowCount -= 1;
}

// ---- notes --------------------------------------------------------------------------------------

void FillNotes(TReportContext& ctx) {
    if (!ReportCanFill(ctx)) return;
    TReportTable& table = ctx.Tables->Notes;
    const TBelastung& l = *ctx.Project->Loads;
    const TGeometrie& g = *ctx.Project->Geometry;
    ResetTableColumns(table, 2);
    constexpr double kTensionNoteLimit = 10.0e3; // N: above 10 kN the reinforcement note is printed
    // The note appears for cracked concrete or when either tension figure exceeds 10 kN. Signed
    // values are compared, and the characteristic parts are summed: 6 kN plus 5 kN gives 11 kN and
    // prints the note, although neither part does alone.
    if (ctx.Project->Material->GetCrackedConcrete() || l.GetDesignN() > kTensionNoteLimit ||
        l.GetPermanentN() + l.GetVariableN() > kTensionNoteLimit) {
        AddRowCells(table, {ctx.Text(TextId::NoteTheReinforcementRequiredTo), {}});
        // Blank two-cell row after the note.
        AddRowCells(table, {{}, {}});
    }
    // A listed note shows one dash: the bullet column's, unless the text brings its own.
    auto bulleted = [&](int32_t text) {
        const std::u16string note = ctx.Text(text);
        // An empty or all-space note has no first character, so it gets the column's dash.
        const size_t first = note.find_first_not_of(u' ');
        const bool ownDash = first != std::u16string::npos && note[first] == u'-';
        // Example: "  - text" leaves the dash cell empty, and "text" gets "-".
        AddRowCells(table, {ownDash ? std::u16string() : u"-", note});
    };
    // Heading rows put their text in the first column and leave the second empty.
    AddRowCells(table, {ctx.Text(TextId::InformationRegardingCalculation), {}});
    AddRowCells(table, {ctx.Text(TextId::TheFollowingDocumentsAreReferenced), {}});
    bulleted(TextId::ETAApproval);
    AddRowCells(table, {ctx.Text(TextId::TheFollowingAssumptionsAreMade), {}});
    bulleted(TextId::TheSelectedBuildingMaterialClass);
    bulleted(TextId::AllOfTheAnchorsIn);
    bulleted(TextId::TheAnchorPlateRemainsEven);
    AddRowCells(table, {ctx.Text(TextId::TheVerificationOfTheLocal), {}});
    AddRowCells(table, {ctx.Text(TextId::TheDesignIsBasedOn), {}});

    // An edge at NoEdgeDistance takes part in the minimum too; only a smaller real edge lowers it.
    const int32_t smallestEdge = std::min({g.GetEdgeDistanceLeft(), g.GetEdgeDistanceRight(),
                                           g.GetEdgeDistanceBottom(), g.GetEdgeDistanceTop()});
    // The baseplate note needs the strict edge rule off, layout 4, 5, 7 or 8, and an edge below
    // ten times h_ef; with h_ef 80 the limit is 800 mm, so a 600 mm edge qualifies.
    if (!ctx.Project->Settings->GetStrictEdgeRule() && IsOneOf(g.GetPlateType(), {4, 5, 7, 8}) &&
        smallestEdge < 10.0 * GetAnchorEmbedmentDepth(ctx.Record)) {
        AddRowCells(table, {{}, {}});
        AddRowCells(table, {ctx.Text(TextId::TheUseOfBaseplatesWith), {}});
    }
}

// ---- plate thickness ------------------------------------------------------------------------

void FillPlateThickness(TReportContext& ctx) {
    if (!ReportCanFill(ctx)) return;
    TReportTable& table = ctx.Tables->PlateThickness;
    // One column, reset even when no rows follow.
    ResetTableColumns(table, 1);
    // Results not printable: the table stays empty and the memo colour is left unchanged.
    if (!ReportResultsPrintable(ctx)) return;
    // With no connecting profile, the missing-information text is printed in black instead of a
    // comparison.
    if (ctx.Project->Profile->GetProfileType() == TAnschlussprofil::NoProfile) {
        AddRowCells(table, {ctx.Text(TextId::BecauseOfTheMissingInformation)});
        SetReportMemoColor(ctx, ReportObject::TextDickeAP, ReportBlack);
        return;
    }
    const double required = ctx.Project->Results->GetRequiredPlateThickness();
    const int32_t t = ReportCeil(ctx.Project->Geometry->GetPlateThickness());
    // A required thickness that is not a number is never met.
    if (!std::isfinite(required) || t < ReportCeil(required)) {
        std::u16string text = ctx.Text(TextId::TheRequiredThicknessOfThe);
        // The integer placeholder is filled only for a finite requirement; otherwise the text
        // stays unformatted.
        if (std::isfinite(required)) text = FormatTextWithIntegers(text, {ReportCeil(required)});
        AddRowCells(table, {text});
        AddRowCells(table, {ctx.Text(TextId::TheCalculationOfTheRequired)});
        SetReportMemoColor(ctx, ReportObject::TextDickeAP, ReportRed);
        return;
    }
    // Fills the chosen thickness and the rounded requirement into the text, in that order, and
    // colours it green.
    AddRowCells(table, {FormatTextWithIntegers(ctx.Text(TextId::TheChosenThicknessOfThe),
                                               {t, ReportCeil(required)})});
    SetReportMemoColor(ctx, ReportObject::TextDickeAP, ReportGreen);
}
