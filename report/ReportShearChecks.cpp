/*
 * Fills the shear part of a report's detailed check section: the steel-shear and pry-out tables,
 * four concrete edge tables with their sum, and the verdict box. FillShearChecks runs these in
 * that order on one TReportContext. Results come from the project's TErgebnis and anchor values
 * from the context's record. Output is table rows added through AddRow, plus named memos and
 * visibility flags. The four edge blocks share one loop driven by kEdges, where member-function
 * pointers let each edge read its own getters. ComposeInteractionLine turns the stored
 * utilisations into the printed interaction formula, choosing one of two power forms or the linear
 * form.
 */
#include "report/ReportShearChecks.h"

#include <cmath>

#include "project/AnchorRecord.h"
#include "project/TextIds.h"
#include "report/ReportCheckRows.h"
#include "report/ReportObjectNames.h"

namespace {

// Whether two values agree within a relative 1e-9.
bool Matches(double a, double b) {
    // Relative tolerance scaled by the larger magnitude, so two zeros match (0 <= 0). Example: 100
    // and 100.00000000005 differ by 5e-11, below 1e-9 × 100 = 1e-7, so they match.
    return std::fabs(a - b) <= 1e-9 * std::max(std::fabs(a), std::fabs(b));
}

// Per edge c1 to c4: template names, label text, distance getter, shear and result block.
struct TEdge {
    const char* Header;
    const char* Master;
    const char* Headline;
    int32_t Label;
    // Compared against ten times the embedment depth to decide whether the edge block is shown at
    // all.
    int32_t (TGeometrie::*Distance)() const;
    double (TErgebnis::*Shear)() const;
    double (TErgebnis::*VRkc)() const;
    double (TErgebnis::*VRkc0)() const;
    double (TErgebnis::*AcV)() const;
    double (TErgebnis::*AcV0)() const;
    double (TErgebnis::*PsiS)() const;
    double (TErgebnis::*PsiH)() const;
    double (TErgebnis::*PsiAlpha)() const;
    double (TErgebnis::*PsiEc)() const;
};

// Token pasting builds every name from N, so N = 3 yields headerBetonkantenbruch_c3 and
// GetEdge3VSd through GetEdge3PsiEcV. Every per-edge getter must therefore follow the GetEdgeN…
// pattern.
#define QUELVO_REPORT_EDGE(N, Label, Distance)                                                               \
    TEdge {                                                                                                  \
        ReportObject::headerBetonkantenbruch_c##N, ReportObject::masterBetonkantenbruch_c##N,                \
            ReportObject::headlineBetonkantenbruch_c##N, Label, &TGeometrie::Distance,                       \
            &TErgebnis::GetEdge##N##VSd, &TErgebnis::GetEdge##N##VRkc, &TErgebnis::GetEdge##N##VRkc0,        \
            &TErgebnis::GetEdge##N##AcV, &TErgebnis::GetEdge##N##AcV0, &TErgebnis::GetEdge##N##PsiSV,        \
            &TErgebnis::GetEdge##N##PsiHV, &TErgebnis::GetEdge##N##PsiAlphaV, &TErgebnis::GetEdge##N##PsiEcV \
    }

// Order c1, c2, c3, c4 must match the order of the tables array in FillEdgeChecks, because both
// are indexed by the same k.
const TEdge kEdges[4] = {
    QUELVO_REPORT_EDGE(1, TextId::EdgeLeft, GetEdgeDistanceLeft),
    QUELVO_REPORT_EDGE(2, TextId::EdgeRight, GetEdgeDistanceRight),
    QUELVO_REPORT_EDGE(3, TextId::EdgeBottom, GetEdgeDistanceBottom),
    QUELVO_REPORT_EDGE(4, TextId::EdgeTop, GetEdgeDistanceTop),
};

#undef QUELVO_REPORT_EDGE

} // namespace

// Nothing is filled when ReportCanFill refuses. Otherwise the sections fill in report order, and
// the verdict box comes last.
void FillShearChecks(TReportContext& ctx) {
    if (!ReportCanFill(ctx)) return;
    FillSteelShearCheck(ctx, ctx.Tables->SteelShear);
    FillPryoutCheck(ctx, ctx.Tables->Pryout);
    FillEdgeChecks(ctx);
    FillVerdictBox(ctx);
}

void FillSteelShearCheck(TReportContext& ctx, TReportTable& table) {
    // Only this check tests for a missing project. StartCheck below may still stop the fill, for
    // instance when it declines to start the table.
    if (ctx.Project == nullptr) return;
    const TGeometrie& g = *ctx.Project->Geometry;
    const int32_t leverArm = g.GetLeverArm();
    // The headline text depends on the lever arm: any nonzero lever arm selects the lever-arm
    // variant and the longer row list below.
    if (!StartCheck(ctx, table, ReportObject::headlineStahlversagenQuerlast,
                    leverArm != 0 ? TextId::TotalCapacityDueToSteelFailureShearLeverArm
                                  : TextId::TotalCapacityDueToSteelFailureShear))
        return;
    const TUniversalObject* rec = ctx.Record;
    const TErgebnis& r = *ctx.Project->Results;
    const std::u16string acting = ctx.Text(RemarkActing), approval = ctx.Text(RemarkApproval);
    auto eq = [&](const char16_t* suffix) { return EquationRemark(ctx, suffix); };
    // Shear values from the results are divided by 1000 before printing in kN, e.g. 2500 prints as
    // 2.5.
    AddRow(table, u"V<sup>h</sup> <sub>Sd</sub>", CheckValue(r.GetMaxAnchorShear() / 1000.0, CheckUnitKn),
           acting);
    if (leverArm != 0) {
        const double gamma = GetAnchorLeverArmPartialFactor(rec);
        // With clamping, the length is the lever arm itself. Otherwise half the drill diameter is
        // added, e.g. lever arm 20 and drill diameter 12 give 20 + 6 = 26 mm.
        const double length = g.GetClamped() ? leverArm : leverArm + 0.5 * GetAnchorDrillDiameter(rec);
        AddRow(table, u"M<sup>0</sup> <sub>Rk,s</sub>", CheckValue(GetAnchorBendingResistance(rec), u" Nm"),
               approval);
        AddRow(table, u"M<sub>Rk,s</sub>", CheckValue(r.GetLeverArmMRks(), u" Nm"), eq(u"  (5.5a)"));
        AddRow(table, u"α<sub>m</sub>", CheckValue(g.GetRestraintFactor()), eq(u"  4.2.2.3"));
        AddRow(table, u"l", CheckValue(length, u" mm"), eq(u"  (4.2)"));
        AddRow(table, u"V<sub>Rk,s</sub>", u"= (alpha<sub>m</sub>  × M<sub>Rk,s</sub>) / l");
        // An empty label continues the formula row above with its computed value.
        AddRow(table, {}, CheckValue(r.GetLeverArmVRks(), CheckUnitKn), approval);
        AddRow(table, u"γ<sub>Ms</sub>", CheckValue(gamma), approval);
        AddRow(table, u"V<sub>Rd,s</sub>", u"= V<sub>Rk,s</sub> / γ<sub>Ms</sub>", approval);
        AddRow(table, u"V<sub>Rd,s</sub>", CheckValue(r.GetLeverArmVRks() / gamma, CheckUnitKn), approval);
        AddRow(table, u"β<sub>V</sub>", u"= V<sup>h</sup> <sub>Sd</sub> / V<sub>Rd,s</sub>");
        AddRow(table, {}, CheckPercent(r.GetLeverArmShearUtilisation()), ctx.Text(RemarkShear));
        // Returning here keeps the plain steel-shear rows below out of the lever-arm table.
        return;
    }
    // Without a lever arm, the characteristic resistance and partial factor come straight from the
    // anchor record, and the design value is their quotient.
    const double vrks = GetAnchorSteelShearResistance(rec), gamma = GetAnchorSteelShearPartialFactor(rec);
    AddRow(table, u"V<sub>Rk,s</sub>", CheckValue(vrks, CheckUnitKn), approval);
    AddRow(table, u"γ<sub>Ms</sub>", CheckValue(gamma), approval);
    AddRow(table, u"V<sub>Rd,s</sub>", u"= V<sub>Rk,s</sub> / γ<sub>Ms</sub>", approval);
    AddRow(table, u"V<sub>Rd,s</sub>", CheckValue(vrks / gamma, CheckUnitKn), approval);
    AddRow(table, u"β<sub>V</sub>", u"= V<sup>h</sup> <sub>Sd</sub> / V<sub>Rd,s</sub>");
    AddRow(table, {}, CheckPercent(r.GetSteelShearUtilisation()), ctx.Text(RemarkShear));
}

void FillPryoutCheck(TReportContext& ctx, TReportTable& table) {
    if (!StartCheck(ctx, table, ReportObject::headlinePryout, TextId::TotalCapacityDueToPryout)) return;
    const TUniversalObject* rec = ctx.Record;
    const TErgebnis& r = *ctx.Project->Results;
    const std::u16string acting = ctx.Text(RemarkActing), approval = ctx.Text(RemarkApproval);
    auto eq = [&](const char16_t* suffix) { return EquationRemark(ctx, suffix); };
    const double gamma = GetAnchorPryoutPartialFactor(rec);
    // The acting-force symbol shows h for a single anchor and g for a group.
    AddRow(table, r.GetPryoutSingleAnchor() ? u"V<sup>h</sup> <sub>Sd</sub>" : u"V<sup>g</sup> <sub>Sd</sub>",
           CheckValue(r.GetPryoutVSd() / 1000.0, CheckUnitKn), acting);
    AddRow(table, u"k", CheckValue(GetAnchorPryoutFactor(rec)), approval);
    AddRow(table, u"N<sup>0</sup> <sub>Rk,c</sub>", CheckValue(r.GetPryoutNRkc0(), CheckUnitKn), approval);
    AddRow(table, u"A<sub>c,N</sub>", CheckValue(r.GetPryoutAcN(), CheckUnitCm2), eq(u"  5.2.2.4b"));
    AddRow(table, u"A<sup>0</sup> <sub>c,N</sub>", CheckValue(r.GetPryoutAcN0(), CheckUnitCm2),
           eq(u"  (5.2b)"));
    AddRow(table, u"ψ<sub>s,N</sub>", CheckValue(r.GetPryoutPsiSN()), eq(u"  (5.2c)"));
    AddRow(table, u"ψ<sub>re,N</sub>", CheckValue(r.GetConePsiReN()), eq(u"  (5.2d)"));
    AddRow(table, u"ψ<sub>ucr,N</sub>", CheckValue(r.GetConePsiUcrN()), eq(u"  (5.2g)"));
    AddRow(table, u"ψ<sub>c</sub>", CheckValue(ctx.Project->Material->GetConePsiC()), approval);
    AddRow(table, u"N<sub>Rk,c</sub>", CheckValue(r.GetPryoutNRkc(), CheckUnitKn), eq(u"  5.2.2.4"));
    AddRow(table, u"V<sub>Rk,cp</sub>", u"= k  × N<sub>Rk,c</sub>");
    AddRow(table, {}, CheckValue(r.GetPryoutVRkcp(), CheckUnitKn), eq(u"  (5.6)"));
    AddRow(table, u"γ<sub>Mc</sub>", CheckValue(gamma), approval);
    AddRow(table, u"V<sub>Rd,cp</sub>", u"= V<sub>Rk,cp</sub> / γ<sub>Mc</sub>", approval);
    AddRow(table, u"V<sub>Rd,cp</sub>", CheckValue(r.GetPryoutVRkcp() / gamma, CheckUnitKn), approval);
    AddRow(table, u"β<sub>V</sub>", u"= V<sup>g</sup> <sub>Sd</sub> / V<sub>Rd,cp</sub>");
    AddRow(table, {}, CheckPercent(r.GetPryOutUtilisation()), ctx.Text(RemarkShear));
}

bool FillEdgeChecks(TReportContext& ctx) {
    if (!ReportCanFill(ctx)) return false;
    TReportTable* tables[4] = {&ctx.Tables->EdgeC1, &ctx.Tables->EdgeC2, &ctx.Tables->EdgeC3,
                               &ctx.Tables->EdgeC4};
    const TUniversalObject* rec = ctx.Record;
    const TErgebnis& r = *ctx.Project->Results;
    const TGeometrie& g = *ctx.Project->Geometry;
    const std::u16string acting = ctx.Text(RemarkActing), approval = ctx.Text(RemarkApproval);
    auto eq = [&](const char16_t* suffix) { return EquationRemark(ctx, suffix); };
    // Edges at or beyond this distance are not checked, e.g. an embedment depth of 80 gives a
    // limit of 800.
    const double farDistance = 10.0 * GetAnchorEmbedmentDepth(rec);
    const double gamma = GetAnchorEdgePartialFactor(rec);
    bool anyShown = false;
    for (size_t k = 0; k < 4; ++k) {
        const TEdge& e = kEdges[k];
        TReportTable& table = *tables[k];
        const double shear = (r.*e.Shear)();
        // A block shows only with printable results, an edge nearer than the limit, and a shear
        // that is not essentially zero. A NaN shear fails the ≤ test and so counts as nonzero.
        const bool shown =
            ReportResultsPrintable(ctx) && (g.*e.Distance)() < farDistance && !(std::fabs(shear) <= 1e-12);
        // Reset and visibility run for every edge before the skip, so a hidden block is also left
        // without stale rows.
        ResetTableColumns(table, 3);
        SetReportVisible(ctx, e.Header, shown);
        SetReportVisible(ctx, e.Master, shown);
        if (!shown) continue;
        anyShown = true;
        // Headline text is the shared concrete-edge caption followed by this edge's side label.
        SetReportMemo(ctx, e.Headline,
                      ctx.Text(TextId::TotalCapacityDueToConcreteEdgeFailure) + u" " + ctx.Text(e.Label));
        const double vrkc = (r.*e.VRkc)();
        AddRow(table, u"V<sup>g</sup> <sub>Sd</sub>", CheckValue(shear / 1000.0, CheckUnitKn), acting);
        AddRow(table, u"V<sup>0</sup> <sub>Rk,c</sub>", CheckValue((r.*e.VRkc0)() / 1000.0, CheckUnitKn),
               eq(u"  (5.7a)"));
        AddRow(table, u"A<sub>c,V</sub>", CheckValue((r.*e.AcV)(), CheckUnitCm2), eq(u"  5.2.3.4b"));
        AddRow(table, u"A<sup>0</sup> <sub>c,V</sub>", CheckValue((r.*e.AcV0)(), CheckUnitCm2),
               eq(u"  (5.7b)"));
        AddRow(table, u"ψ<sub>s,V</sub>", CheckValue((r.*e.PsiS)()), eq(u"  (5.7c)"));
        AddRow(table, u"ψ<sub>h,V</sub>", CheckValue((r.*e.PsiH)()), eq(u"  (5.7d)"));
        AddRow(table, u"ψ<sub>α,V</sub>", CheckValue((r.*e.PsiAlpha)()), eq(u"  (5.7e)"));
        AddRow(table, u"ψ<sub>ec,V</sub>", CheckValue((r.*e.PsiEc)()), eq(u"  (5.7f)"));
        AddRow(table, u"ψ<sub>ucr,V</sub>", CheckValue(r.GetEdgePsiUcrV()), eq(u"  5.2.3.4g"));
        AddRow(table, u"V<sub>Rk,c</sub>",
               u"= V<sup>0</sup> <sub>Rk,c</sub> × (A<sub>c,V</sub> / A<sup>0</sup> <sub>c,V</sub>) × "
               u"ψ<sub>s,V</sub> × ψ<sub>h,V</sub> × ψ<sub>a,V</sub> × ψ<sub>ec,V</sub> × ψ<sub>ucr,V</sub>");
        AddRow(table, {}, CheckValue(vrkc / 1000.0, CheckUnitKn), eq(u"  (5.7)"));
        AddRow(table, u"γ<sub>Mc</sub>", CheckValue(gamma), approval);
        AddRow(table, u"V<sub>Rd,c</sub>", u"= V<sub>Rk,c</sub> / γ<sub>Mc</sub>", approval);
        // Same result as (vrkc / 1000) / γ: vrkc 12000 with γ 1.5 prints 8.0 kN.
        AddRow(table, u"V<sub>Rd,c</sub>", CheckValue(vrkc * 0.001 / gamma, CheckUnitKn), approval);
    }

    // The sum header and band follow whether any single edge block was shown.
    SetReportVisible(ctx, ReportObject::headlineBetonkantenbruch, anyShown);
    SetReportVisible(ctx, ReportObject::masterBetonkantenbruchSumme, anyShown);
    if (anyShown) {
        const double u = r.GetEdgeFailureUtilisation();
        SetReportMemo(ctx, ReportObject::headlineBetonkantenbruch,
                      ctx.Text(TextId::TotalCapacityDueToConcreteEdgeFailure));
        SetReportMemo(ctx, ReportObject::textBetonkantenbruchSummeBezeichnung, u"β<sub>V</sub>");
        SetReportMemo(ctx, ReportObject::textBetonkantenbruchSummeWert,
                      u" = V<sup>g</sup> <sub>Sd</sub> / V<sub>Rd,c</sub>\r\n = " +
                          (std::isfinite(u) ? ReportFixed(u, 2) + u" %" : std::u16string(NotANumberText)));
        SetReportMemo(ctx, ReportObject::textBetonkantenbruchSummeAnmerkung, u"\r\n" + ctx.Text(RemarkShear));
    }
    return anyShown;
}

void FillVerdictBox(TReportContext& ctx) {
    if (!ReportCanFill(ctx)) return;
    const TErgebnis& r = *ctx.Project->Results;
    SetReportMemo(ctx, ReportObject::textNachweiseZusammenfassung,
                  ctx.Text(TextId::TotalCapacityDueToInteraction));
    // The verdict text is set whether or not results are printable.
    SetVerdict(ctx, ReportObject::textDuebelZulaessigJaNein);
    std::u16string line;
    if (ReportResultsPrintable(ctx)) {
        const double betaN = r.GetTensionUtilisation(), betaV = r.GetShearUtilisation();
        // Utilisations arrive in percent and print as fractions, e.g. 85 prints 0.85, followed by
        // <= 1 or > 1 according to UtilisationPasses.
        auto beta = [](const char16_t* symbol, double percent) {
            return symbol + ReportFixed(percent / 100.0, 2) +
                   (UtilisationPasses(percent) ? u" <= 1" : u" > 1");
        };
        SetReportMemo(ctx, ReportObject::memoNachweiseZusammenfassung1, beta(u"β<sub>n</sub> = ", betaN));
        SetReportMemo(ctx, ReportObject::memoNachweiseZusammenfassung2, beta(u"β<sub>v</sub> = ", betaV));
        line = ComposeInteractionLine(betaN, betaV, r.GetInteractionUtilisation(),
                                      r.GetSteelTensionUtilisation(), r.GetSteelShearUtilisation(),
                                      r.GetLeverArmShearUtilisation());
    } else {
        // Without printable results both beta lines are emptied and line stays empty, which hides
        // the third memo below.
        SetReportMemo(ctx, ReportObject::memoNachweiseZusammenfassung1, {});
        SetReportMemo(ctx, ReportObject::memoNachweiseZusammenfassung2, {});
    }
    // The third memo shows only when ComposeInteractionLine produced text.
    SetReportVisible(ctx, ReportObject::memoNachweiseZusammenfassung3, !line.empty());
    if (!line.empty()) SetReportMemo(ctx, ReportObject::memoNachweiseZusammenfassung3, line);
}

std::u16string ComposeInteractionLine(double betaN, double betaV, double interaction, double steelTension,
                                      double steelShear, double leverArmShear) {
    // The comparison sign depends only on the stored interaction value, whichever form is printed.
    const std::u16string sign = UtilisationPasses(interaction) ? u"<=" : u">";
    // No line for zero, negative, NaN or infinite beta values; each negated test also catches NaN.
    if (!(betaN > 0.0) || !(betaV > 0.0) || !std::isfinite(betaN) || !std::isfinite(betaV)) return {};
    auto power = [&](double alpha) {
        const std::u16string a = ReportFixed(alpha, 1);
        return u"(β<sub>n</sub>)<sup>α</sup> + (β<sub>v</sub>)<sup>α</sup> = " +
               ReportFixed(betaN / 100.0, 2) + u"<sup>" + a + u"</sup> + " + ReportFixed(betaV / 100.0, 2) +
               u"<sup>" + a + u"</sup> = " + ReportFixed(interaction / 100.0, 2) + u" " + sign + u" 1";
    };
    // Exact equality means steel failure governs both tension and shear, either plain or with
    // lever arm. That case takes exponent 2.0 and skips the other forms.
    if (betaN == steelTension && (betaV == steelShear || betaV == leverArmShear)) return power(2.0);
    // The calculation stores the smaller of the power rule and the linear rule, computed as
    // below. The power form prints when the stored value is the power rule's (within a relative
    // 1e-9, so a value that differs in its last bits still counts); otherwise the linear form.
    const double n = betaN * 0.01, v = betaV * 0.01;
    const double powerRule = (std::pow(n, 1.5) + std::pow(v, 1.5)) * 100.0;
    // Example: betaN 60 and betaV 50 give 0.6^1.5 + 0.5^1.5 ≈ 0.4648 + 0.3536, so powerRule ≈
    // 81.83. A stored 81.83 prints the 1.5 form.
    if (Matches(interaction, powerRule)) return power(1.5);
    // Linear form: betaN 60 and betaV 50 print 0.60 + 0.50 = 1.10, compared against the fixed
    // bound 1.2.
    return u"β<sub>n</sub> + β<sub>v</sub> = " + ReportFixed(betaN / 100.0, 2) + u" + " +
           ReportFixed(betaV / 100.0, 2) + u" = " + ReportFixed(betaN / 100.0 + betaV / 100.0, 2) + u" " +
           sign + u" " + ReportFixed(1.2, 1);
}
