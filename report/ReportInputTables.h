#pragma once
// The report's descriptive blocks: project data, anchor data and articles, geometry, loads,
// anchor bending, anchor forces, notes and the required plate thickness. Each filler empties its
// table of the context and writes its rows; some also set memo texts or a font colour of the
// template.
//
// Values come from the project document's views and the selected anchor's catalogue record;
// labels are language texts by identifier; symbols, units and HTML tags are literals.

#include <cstdint>
#include <string>

#include "report/ReportFill.h"

class TGeometrie;

// Name of the plate steel grade with the given id from the grade table (1 S235, 2 S355,
// 3 A4-S235, 4 A4-S355); the first grade for an id not in the table.
std::u16string PlateSteelGradeName(uint8_t gradeId, const TViewTextSource& texts);

// Fixture thickness of the articles: the plate thickness rounded up plus the layer thickness.
int32_t ReportFixtureThickness(const TGeometrie& geometry);

// Project data (Kategorie, Bezeichnung, Wert); the remarks go into memo projBemerkungen.
void FillProjectData(TReportContext& ctx);
// Anchor data (label, value, unit) of the selected record, and the article captions. No
// record: no rows.
void FillAnchorData(TReportContext& ctx);
// Article rows of the project's region that take the fixture thickness (five columns).
void FillArticleData(TReportContext& ctx);
// Geometry, edges, eccentricity and concrete member (label, value, unit).
void FillGeometry(TReportContext& ctx);
// Loads in design or characteristic form, as magnitudes in kN and kNm.
void FillLoads(TReportContext& ctx);
// Anchor bending: the lever arm's derivation, or the four lines why none applies.
void FillAnchorBending(TReportContext& ctx);
// One row per anchor with its design forces (four columns, no spare row) and the captions.
// Results not current: no rows.
void FillAnchorForces(TReportContext& ctx);
// The notes (dash column, text column).
void FillNotes(TReportContext& ctx);
// Required against chosen plate thickness (one column) with the font colour of TextDickeAP.
// Results not current: no rows.
void FillPlateThickness(TReportContext& ctx);
