// The table fillers of the report contents, in the report's order. Each entry is a
// TReportFiller: a function of the report context that resets and fills its tables and sets
// memo texts, font colours and visibility in the template.
#include "FillReport.h"

TReportFillSteps DefaultReportFillSteps() {
    TReportFillSteps steps;
    // Before the drawing pictures: project data, anchor and article data, geometry, loads.
    // After them: anchor bending, anchor forces, the checks and summaries, notes, plate thickness.
    return steps;
}
