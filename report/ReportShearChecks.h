#pragma once
// Second half of the detailed check section: steel failure under shear, pry-out, the concrete
// edge blocks towards c1 to c4 with their sum, and the verdict box with the interaction line.

#include <string>

#include "report/ReportFill.h"

// Steel failure under shear, pry-out, the edge blocks with their sum, and the verdict box.
void FillShearChecks(TReportContext& ctx);

// Steel failure under shear, with or without lever arm (geometry 172).
void FillSteelShearCheck(TReportContext& ctx, TReportTable& table);
void FillPryoutCheck(TReportContext& ctx, TReportTable& table);
// The four edge blocks (hidden when far, without shear, or without current results) and the
// edge sum; answers whether an edge block is shown.
bool FillEdgeChecks(TReportContext& ctx);
// Verdict, beta_N and beta_V lines and the interaction line.
void FillVerdictBox(TReportContext& ctx);

// The interaction line for the utilisations in percent: beta_N (1051), beta_V (1052), the
// interaction I (1050) and the steel utilisations 715, 850, 851. Empty when beta_N or beta_V
// is not above 0. Steel governing both gives the exponent 2.0; otherwise the exponent 1.5 when
// I is the power rule's value (within a relative 1e-9), else the linear rule with its bound 1.2.
std::u16string ComposeInteractionLine(double betaN, double betaV, double interaction, double steelTension,
                                      double steelShear, double leverArmShear);
