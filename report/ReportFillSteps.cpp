// The table fillers of the report contents, in the report's order. Each entry is a
// TReportFiller: a function of the report context that resets and fills its tables and sets
// memo texts, font colours and visibility in the template.
#include "report/FillReport.h"
#include "report/ReportInputTables.h"
#include "report/ReportTensionChecks.h"

TReportFillSteps DefaultReportFillSteps() {
    TReportFillSteps steps;
    // Before the drawing pictures: project data, anchor and article data, geometry, loads.
    steps.Input = {FillProjectData, FillAnchorData, FillArticleData, FillGeometry, FillLoads};
    // After them: anchor bending, anchor forces, the checks and summaries, notes, plate thickness.
    steps.Results = {FillAnchorBending, FillAnchorForces, FillChecks, FillNotes, FillPlateThickness};
    return steps;
}
