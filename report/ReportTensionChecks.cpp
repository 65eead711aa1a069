/*
 * Fills the checks part of the calculation report. FillChecks reads the project's compact-printout
 * setting and shows exactly one of two subreports. The compact one gets a grid of labelled
 * utilisation memos. The detailed one gets the four tension checks below, each written as rows
 * into its own table, followed by the shear checks. Each detailed filler returns at once when
 * StartCheck returns false. Otherwise it adds rows of symbol, value or formula, and remark, and
 * closes with the utilisation pair from AddUtilisation. Utilisations and most intermediate values
 * come from the project's results; only the design resistances are divided out here.
 */
#include "report/ReportTensionChecks.h"

#include <cmath>

#include "project/AnchorRecord.h"
#include "project/TextIds.h"
#include "report/ReportCheckRows.h"
#include "report/ReportObjectNames.h"
#include "report/ReportShearChecks.h"

namespace {
// The crack width (mm) a reinforcement for the splitting forces limits.
constexpr double CrackWidthLimit = 0.3;
} // namespace

void FillChecks(TReportContext& ctx) {
    // When ReportCanFill fails, nothing is changed, not even which subreport is visible.
    if (!ReportCanFill(ctx)) return;
    const bool compact = ctx.Project->Settings->GetCompactPrintout();
    // The two calls pass opposite flags, so exactly one of the two subreports prints.
    SetReportVisible(ctx, ReportObject::srNachweise, !compact);
    SetReportVisible(ctx, ReportObject::srNachweiseShort, compact);
    if (compact) {
        // The compact path returns before the detailed fillers, so none of the detailed tension or
        // shear tables are written on this path.
        FillCompactSummary(ctx);
        return;
    }
    // The four tension tables are filled first, then FillShearChecks fills the shear tables.
    FillSteelTensionCheck(ctx, ctx.Tables->SteelTension);
    FillPulloutCheck(ctx, ctx.Tables->Pullout);
    FillConeCheck(ctx, ctx.Tables->Cone);
    FillSplittingCheck(ctx, ctx.Tables->Splitting);
    FillShearChecks(ctx);
}

// ---- compact summary --------------------------------------------------------------------------

void FillCompactSummary(TReportContext& ctx) {
    // FillCompactSummary checks the guard again because it can be called on its own, not only from
    // FillChecks. The Results pointer is dereferenced only after this guard.
    if (!ReportCanFill(ctx)) return;
    const TErgebnis& r = *ctx.Project->Results;
    SetReportMemo(ctx, ReportObject::MemoNachweisShortZugHeader, ctx.Text(TextId::TensionLoads));
    SetReportMemo(ctx, ReportObject::MemoNachweisShortQuerHeader, ctx.Text(TextId::ShearLoads));
    SetReportMemo(ctx, ReportObject::MemoNachweisShortInteraktionHeader,
                  ctx.Text(TextId::CombinedTensionAndShearLoads));
    // Each entry drives two memos: a label memo taking the text of the entry's text id, and a
    // value memo taking its utilisation. The tension and shear totals appear twice. They appear
    // once in their own blocks (betaN, betaV) and again in the betaN1 and betaV1 memos, next to
    // the interaction value.
    const struct {
        const char* Label;
        const char* Value;
        int32_t Text;
        double Percent;
    } rows[] = {
        {ReportObject::MemoNachweisShortStahlversagen, ReportObject::MemoNachweisShortAStahlversagen,
         TextId::TotalCapacityDueToSteel, r.GetSteelTensionUtilisation()},
        {ReportObject::MemoNachweisShortHerausziehen, ReportObject::MemoNachweisShortAHerausziehen,
         TextId::TotalCapacityDueToPullout, r.GetPullOutUtilisation()},
        {ReportObject::MemoNachweisShortBetonausbruch, ReportObject::MemoNachweisShortABetonausbruch,
         TextId::TotalCapacityDueToConcrete, r.GetConeUtilisation()},
        {ReportObject::MemoNachweisShortSpalten, ReportObject::MemoNachweisShortASpalten,
         TextId::TotalCapacityDueToSplitting, r.GetSplittingUtilisation()},
        {ReportObject::MemoNachweisShortbetaN, ReportObject::MemoNachweisShortAbetaN,
         TextId::TotalCapacityDueToTension, r.GetTensionUtilisation()},
        {ReportObject::MemoNachweisShortQuerkraft, ReportObject::MemoNachweisShortAQuerkraft,
         TextId::TotalCapacityDueToSteelFailureShear, r.GetSteelShearUtilisation()},
        {ReportObject::MemoNachweisShortQuerkraftH, ReportObject::MemoNachweisShortAQuerkraftH,
         TextId::TotalCapacityDueToSteelFailureShearLeverArm, r.GetLeverArmShearUtilisation()},
        {ReportObject::MemoNachweisShortPryout, ReportObject::MemoNachweisShortAPryout,
         TextId::TotalCapacityDueToPryout, r.GetPryOutUtilisation()},
        {ReportObject::MemoNachweisShortBetonkantenbruch, ReportObject::MemoNachweisShortABetonkantenbruch,
         TextId::TotalCapacityDueToConcreteEdgeFailure, r.GetEdgeFailureUtilisation()},
        {ReportObject::MemoNachweisShortbetaV, ReportObject::MemoNachweisShortAbetaV,
         TextId::TotalCapacityDueToShear, r.GetShearUtilisation()},
        {ReportObject::MemoNachweisShortbetaN1, ReportObject::MemoNachweisShortAbetaN1,
         TextId::TotalCapacityDueToTension, r.GetTensionUtilisation()},
        {ReportObject::MemoNachweisShortbetaV1, ReportObject::MemoNachweisShortAbetaV1,
         TextId::TotalCapacityDueToShear, r.GetShearUtilisation()},
        {ReportObject::MemoNachweisShortInteraktion, ReportObject::MemoNachweisShortAInteraktion,
         TextId::TotalCapacityDueToInteraction, r.GetInteractionUtilisation()},
    };
    // When results are not printable, the labels still print but every value memo is set to the
    // empty text. Otherwise each percent is printed with two decimals.
    const bool values = ReportResultsPrintable(ctx);
    for (const auto& row : rows) {
        SetReportMemo(ctx, row.Label, ctx.Text(row.Text));
        SetReportMemo(ctx, row.Value, values ? ReportFixed(row.Percent, 2) : std::u16string());
    }
    // The verdict memo of the compact subreport is set last, after all values are in place.
    SetVerdict(ctx, ReportObject::textDuebelZulaessigJaNeinShort);
}

// ---- detailed tension checks ----------------------------------------------------------------

namespace {

// The closing pair of every check: the utilisation formula and the utilisation.
void AddUtilisation(TReportContext& ctx, TReportTable& table, const char16_t* symbol, const char16_t* formula,
                    double percent, int32_t remark) {
    // The pair is two rows. The first holds the symbol and the formula. The second has an empty
    // symbol column, the percent in column 1 and the remark text in column 2.
    AddRow(table, symbol, formula);
    AddRow(table, {}, CheckPercent(percent), ctx.Text(remark));
}

} // namespace

void FillSteelTensionCheck(TReportContext& ctx, TReportTable& table) {
    // If StartCheck refuses, the function returns without adding any row.
    if (!StartCheck(ctx, table, ReportObject::headlineStahlversagen, TextId::TotalCapacityDueToSteel)) return;
    const TUniversalObject* rec = ctx.Record;
    const TErgebnis& r = *ctx.Project->Results;
    const std::u16string acting = ctx.Text(RemarkActing), approval = ctx.Text(RemarkApproval);
    // The characteristic resistance is printed in kN as it stands. The acting force in the next
    // row is divided by 1000 before it gets the same unit.
    const double nrks = GetSteelTensionResistance(rec), gamma = GetSteelTensionPartialFactor(rec);
    // The acting value is the largest single-anchor tension. For example, 12500 divided by 1000
    // prints as 12.5 with the kN unit.
    AddRow(table, u"N<sup>h</sup> <sub>Sd</sub>", CheckValue(r.GetMaxAnchorTension() / 1000.0, CheckUnitKn),
           acting);
    AddRow(table, u"N<sub>Rk,s</sub>", CheckValue(nrks, CheckUnitKn), approval);
    AddRow(table, u"γ<sub>Ms</sub>", CheckValue(gamma), approval);
    // A formula row is printed first, then a row with its evaluated value under the same symbol.
    AddRow(table, u"N<sub>Rd,s</sub>", u"= N<sub>Rk,s</sub> / γ<sub>Ms</sub>", approval);
    // The design value is computed here, not read from the results. For example, 30 / 1.5 gives 20
    // kN.
    AddRow(table, u"N<sub>Rd,s</sub>", CheckValue(nrks / gamma, CheckUnitKn), approval);
    // The utilisation comes from the results and is not recomputed from the rows above it.
    AddUtilisation(ctx, table, u"β<sub>N</sub>", u"= N<sup>h</sup> <sub>Sd</sub> / N<sub>Rd,s</sub>",
                   r.GetSteelTensionUtilisation(), RemarkTension);
}

void FillPulloutCheck(TReportContext& ctx, TReportTable& table) {
    if (!StartCheck(ctx, table, ReportObject::headlineHerausziehen, TextId::TotalCapacityDueToPullout))
        return;
    const TUniversalObject* rec = ctx.Record;
    const TErgebnis& r = *ctx.Project->Results;
    const std::u16string acting = ctx.Text(RemarkActing), approval = ctx.Text(RemarkApproval);
    // The pullout resistance is chosen from the loads, the material and the anchor record
    // together. The choice is made inside SelectPulloutResistance.
    const double nrkp = SelectPulloutResistance(*ctx.Project->Loads, *ctx.Project->Material, rec);
    const double gamma = GetPulloutPartialFactor(rec);
    const double psi = ctx.Project->Material->GetPulloutPsiC();
    AddRow(table, u"N<sup>h</sup> <sub>Sd</sub>", CheckValue(r.GetMaxAnchorTension() / 1000.0, CheckUnitKn),
           acting);
    AddRow(table, u"N<sub>Rk,p</sub>", CheckValue(nrkp, CheckUnitKn), approval);
    AddRow(table, u"γ<sub>Mp</sub>", CheckValue(gamma), approval);
    AddRow(table, u"ψ<sub>c</sub>", CheckValue(psi), approval);
    AddRow(table, u"N<sub>Rd,p</sub>", u"= N<sub>Rk,p</sub> × ψ<sub>c</sub> / γ<sub>Mp</sub>", approval);
    // The ψc factor from the material scales the resistance before the division. For example, 20 ×
    // 1.1 / 1.5 gives 14.67 kN.
    AddRow(table, u"N<sub>Rd,p</sub>", CheckValue(nrkp * psi / gamma, CheckUnitKn), approval);
    AddUtilisation(ctx, table, u"β<sub>N</sub>", u"= N<sup>h</sup> <sub>Sd</sub> / N<sub>Rd,p</sub>",
                   r.GetPullOutUtilisation(), RemarkTension);
}

void FillConeCheck(TReportContext& ctx, TReportTable& table) {
    if (!StartCheck(ctx, table, ReportObject::headlineBetonausbruch, TextId::TotalCapacityDueToConcrete))
        return;
    const TUniversalObject* rec = ctx.Record;
    const TErgebnis& r = *ctx.Project->Results;
    const std::u16string acting = ctx.Text(RemarkActing), approval = ctx.Text(RemarkApproval);
    auto eq = [&](const char16_t* suffix) { return EquationRemark(ctx, suffix); };
    const double gamma = GetAnchorConePartialFactor(rec);
    // The cone check uses the group tension, not the largest single-anchor tension.
    AddRow(table, u"N<sup>g</sup> <sub>Sd</sub>", CheckValue(r.GetGroupTension() / 1000.0, CheckUnitKn),
           acting);
    // For bonded anchors, the basic value prints with the approval remark only. For other anchors,
    // the formula 7.2 × √fck,cube × hef^1.5 is printed first, then the value with the (5.2a)
    // equation reference.
    if (IsBondedAnchor(rec)) {
        AddRow(table, u"N<sup>0</sup> <sub>Rk,c</sub>", CheckValue(r.GetConeNRkc0(), CheckUnitKn), approval);
    } else {
        AddRow(table, u"N<sup>0</sup> <sub>Rk,c</sub>",
               u"= " + ReportFixed(7.2, 1) + u" × √f<sub>ck,cube</sub> × h<sub>ef</sub> <sup>" +
                   ReportFixed(1.5, 1) + u"</sup>");
        AddRow(table, {}, CheckValue(r.GetConeNRkc0(), CheckUnitKn), eq(u"  (5.2a)"));
    }
    // The area and ψ rows are read from the results and carry their equation references as
    // remarks.
    AddRow(table, u"A<sub>c,N</sub>", CheckValue(r.GetConeAcN(), CheckUnitCm2), eq(u"  5.2.2.4b"));
    AddRow(table, u"A<sup>0</sup> <sub>c,N</sub>", CheckValue(r.GetConeAcN0(), CheckUnitCm2),
           eq(u"  (5.2b)"));
    AddRow(table, u"ψ<sub>s,N</sub>", CheckValue(r.GetConePsiSN()), eq(u"  (5.2c)"));
    AddRow(table, u"ψ<sub>re,N</sub>", CheckValue(r.GetConePsiReN()), eq(u"  (5.2d)"));
    AddRow(table, u"ψ<sub>ec,N</sub>", CheckValue(r.GetConePsiEcN()), eq(u"  (5.2e)"));
    AddRow(table, u"ψ<sub>ucr,N</sub>", CheckValue(r.GetConePsiUcrN()), eq(u"  (5.2g)"));
    AddRow(table, u"ψ<sub>c</sub>", CheckValue(ctx.Project->Material->GetConePsiC()), approval);
    // This formula row has no remark; the value row after it takes its number from the results.
    AddRow(table, u"N<sub>Rk,c</sub>",
           u"= N<sup>0</sup> <sub>Rk,c</sub> × (A<sub>c,N</sub> / A<sup>0</sup> <sub>c,N</sub>) × "
           u"ψ<sub>s,N</sub> × ψ<sub>re,N</sub> × ψ<sub>ec,N</sub> × ψ<sub>ucr,N</sub>× ψ<sub>c</sub>");
    AddRow(table, {}, CheckValue(r.GetConeNRkc(), CheckUnitKn), eq(u"  (5.2)"));
    AddRow(table, u"γ<sub>Mc</sub>", CheckValue(gamma), approval);
    AddRow(table, u"N<sub>Rd,c</sub>", u"= N<sub>Rk,c</sub> / γ<sub>Mc</sub>", approval);
    // The design value is divided here from the results' characteristic value by the cone partial
    // factor.
    AddRow(table, u"N<sub>Rd,c</sub>", CheckValue(r.GetConeNRkc() / gamma, CheckUnitKn), approval);
    AddUtilisation(ctx, table, u"β<sub>N</sub>", u"= N<sup>g</sup> <sub>Sd</sub> / N<sub>Rd,c</sub>",
                   r.GetConeUtilisation(), RemarkTension);
}

void FillSplittingCheck(TReportContext& ctx, TReportTable& table) {
    if (!StartCheck(ctx, table, ReportObject::headlineSpalten, TextId::TotalCapacityDueToSplitting)) return;
    const TUniversalObject* rec = ctx.Record;
    const TErgebnis& r = *ctx.Project->Results;
    const TGeometrie& g = *ctx.Project->Geometry;
    // When the crack width is limited by reinforcement, the table gets a single sentence row. No
    // calculation is printed, and the function returns.
    if (ctx.Project->Material->GetCrackWidthLimited()) {
        // The sentence names the crack width it limits: printed as the report's other numbers.
        AddRow(table, {},
               ReportTextWithNumber(ctx.Text(TextId::AReinforcementIsPresentThat), CrackWidthLimit, 1));
        return;
    }
    // The alternative pullout set in the loads selects the alternative splitting edge distance
    // from the anchor record.
    const double ccr = ctx.Project->Loads->GetAltPulloutSet() ? GetAnchorSplittingEdgeDistanceAlt(rec)
                                                              : GetAnchorSplittingEdgeDistance(rec);
    // The splitting check is dropped only when all four edge distances exceed 1.5 × ccr and the
    // member thickness exceeds twice the embedment depth. For example, with ccr = 200 the limit is
    // 300. Edges of 310 qualify, but an edge of exactly 300 does not, because the comparison is
    // strict.
    const double far = 1.5 * ccr;
    if (g.GetEdgeDistanceLeft() > far && g.GetEdgeDistanceRight() > far && g.GetEdgeDistanceBottom() > far &&
        g.GetEdgeDistanceTop() > far && g.GetMemberThickness() > 2.0 * GetAnchorEmbedmentDepth(rec)) {
        AddRow(table, {}, ctx.Text(TextId::SplittingVerificationNotRequired));
        return;
    }
    const std::u16string acting = ctx.Text(RemarkActing), approval = ctx.Text(RemarkApproval);
    auto eq = [&](const char16_t* suffix) { return EquationRemark(ctx, suffix); };
    const double gamma = GetAnchorSplittingPartialFactor(rec);
    // From here the rows follow the cone check but use the splitting results. The extra ψh,sp
    // factor is added, and the ψc row is left out.
    AddRow(table, u"N<sup>g</sup> <sub>Sd</sub>", CheckValue(r.GetGroupTension() / 1000.0, CheckUnitKn),
           acting);
    AddRow(table, u"N<sup>0</sup> <sub>Rk,c</sub>", CheckValue(r.GetSplitNRkc0(), CheckUnitKn),
           eq(u"  (5.2a)"));
    AddRow(table, u"A<sub>c,N</sub>", CheckValue(r.GetSplitAcN(), CheckUnitCm2), eq(u"  5.2.2.4b"));
    AddRow(table, u"A<sup>0</sup> <sub>c,N</sub>", CheckValue(r.GetSplitAcN0(), CheckUnitCm2),
           eq(u"  (5.2b)"));
    AddRow(table, u"ψ<sub>s,N</sub>", CheckValue(r.GetSplitPsiSN()), eq(u"  (5.2c)"));
    AddRow(table, u"ψ<sub>re,N</sub>", CheckValue(r.GetSplitPsiReN()), eq(u"  (5.2d)"));
    AddRow(table, u"ψ<sub>ec,N</sub>", CheckValue(r.GetSplitPsiEcN()), eq(u"  (5.2e)"));
    AddRow(table, u"ψ<sub>ucr,N</sub>", CheckValue(r.GetSplitPsiUcrN()), eq(u"  (5.2g)"));
    AddRow(table, u"ψ<sub>h,sp</sub>", CheckValue(r.GetSplitPsiHsp()), eq(u"  (5.3a)"));
    AddRow(table, u"N<sub>Rk,sp</sub>",
           u"= N<sup>0</sup> <sub>Rk,c</sub> × (A<sub>c,N</sub> / A<sup>0</sup> <sub>c,N</sub>) × "
           u"ψ<sub>s,N</sub> × ψ<sub>re,N</sub> × ψ<sub>ec,N</sub> × ψ<sub>ucr,N</sub> × ψ<sub>h,sp</sub>");
    AddRow(table, {}, CheckValue(r.GetSplitNRksp(), CheckUnitKn), eq(u"  (5.3)"));
    AddRow(table, u"γ<sub>Msp</sub>", CheckValue(gamma), approval);
    AddRow(table, u"N<sub>Rd,sp</sub>", u"= N<sub>Rk,sp</sub> / γ<sub>Msp</sub>", approval);
    // As with the cone, the design value is divided here from the results' characteristic value by
    // the splitting partial factor.
    AddRow(table, u"N<sub>Rd,sp</sub>", CheckValue(r.GetSplitNRksp() / gamma, CheckUnitKn), approval);
    AddUtilisation(ctx, table, u"β<sub>N</sub>", u"= N<sup>g</sup> <sub>Sd</sub> / N<sub>Rd,sp</sub>",
                   r.GetSplittingUtilisation(), RemarkTension);
}
