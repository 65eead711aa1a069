#pragma once
// The calculation report's template, built in code, its nineteen row tables and the operations
// the fillers use on both.
//
// How a filler fills a block:
// - It writes rows into its table of TReportTables: ResetTable (one empty spare row), then
//   AddRow per row; the rows to print are RowCount - 1 (the spare row is never printed). The
//   anchor-force table is the exception: it has no spare row (set RowCount yourself).
// - FillReport (FillReport.h) then sets each master band's row count from its table, so a block
//   with no rows prints neither its rows nor its header. A filler that needs it can set a count
//   itself: SetBandRowCount(report, "masterX", n).
// - The data sets are bound once by BuildReportTemplate: data set "dsX" answers (field, row)
//   with the cell (field's position in the data set's field list, row) of its table, so a memo
//   bound to field "Wert" of dsStahlversagen prints column 1 of TReportTables::SteelTension.
// - Memo texts, font colours and visibility are set by name (without regard to case); a name
//   the template lacks is skipped silently.
// - Texts may use the HTML tags <b> <i> <u> <sub> <sup> (Bold, Italic) in memos that allow HTML;
//   every other "<", ">" and "&" prints literally.

#include <QColor>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/ReportObjects.h"

// A grid of UTF-16 cells addressed (column, row) with a row and a column count. Reading a cell
// outside the grid gives the empty text; writing one grows the grid.
class TReportTable {
public:
    TReportTable() = default;
    TReportTable(int rows, int cols) : RowCount(rows), ColCount(cols) {}
    int RowCount = 1;
    int ColCount = 3;
    std::u16string Cell(int col, int row) const;
    void SetCell(int col, int row, const std::u16string& text);
    // Drops every cell (the counts stay).
    void ClearCells() { cells_.clear(); }

private:
    std::vector<std::vector<std::u16string>> cells_; // [row][col]
};

// The nineteen tables, one per data set, in the order of the data sets.
struct TReportTables {
    TReportTable ProjectData;        // dsProjektdaten: Kategorie, Bezeichnung, Wert
    TReportTable AnchorData;         // dsDuebelDaten: Bezeichnung, Wert, Einheit
    TReportTable ArticleData;        // dsArtikelDaten: Artikelnummer, Langname, Laenge, tfix, VE
    TReportTable Geometry;           // dsGemotrieDaten ("dsGeometrieDaten"): Bezeichnung, Wert, Einheit
    TReportTable Loads;              // dsBelastungsDaten: Bezeichnung, Wert, Einheit
    TReportTable AnchorBending;      // dsDuebelBiegungDaten: Bezeichnung, Wert, Einheit
    TReportTable AnchorForces{0, 4}; // dsSchnittkraefte: Duebelnummer, ResN, ResV, ResM (no spare row)
    TReportTable SteelTension;       // dsStahlversagen: Bezeichnung, Wert, Anmerkung
    TReportTable Pullout;            // dsHerausziehen
    TReportTable Cone;               // dsBetonausbruch
    TReportTable Splitting;          // dsSpalten
    TReportTable SteelShear;         // dsStahlversagenQuerlast
    TReportTable Pryout;             // dsPryout
    TReportTable EdgeC1;             // dsBetonkantenbruch_c1
    TReportTable EdgeC2;             // dsBetonkantenbruch_c2
    TReportTable EdgeC3;             // dsBetonkantenbruch_c3
    TReportTable EdgeC4;             // dsBetonkantenbruch_c4
    TReportTable Notes;              // dsAnmerkungen: AnmerkungAnstrich, Anmerkung
    TReportTable PlateThickness;     // dsDickeAP: Text

    static constexpr int Count = 19;
    // Table k (0..18) in the order above; null outside.
    TReportTable* ByIndex(int k);
};

// Builds the whole template into an empty report: the main page, the subreport pages, every
// band, memo, picture, line and shape with its name, position, size and flags, and the nineteen
// user data sets reading `tables` (which must outlive the report).
void BuildReportTemplate(TfrxReport& report, TReportTables& tables);
// A new report holding the template.
std::unique_ptr<TfrxReport> CreateReportTemplate(TReportTables& tables);

// The user name of data set k (0..18), in the order of TReportTables ("dsGeometrieDaten" for
// the geometry); its component name is the same except "dsGemotrieDaten".
QString ReportDataSetUserName(int k);
// The frame of the two drawing pictures imgSystemBild and imgBelastungBild (report units).
inline constexpr double ReportDrawingPictureWidth = 565.1;
inline constexpr double ReportDrawingPictureHeight = 453.5;

// ---- operations of the fillers ------------------------------------------------------------
// If the object is a master data band, sets its row count.
void SetBandRowCount(TfrxReport& report, const QString& name, int count);
// If the object is a memo, replaces its text.
void SetMemoText(TfrxReport& report, const QString& name, const std::u16string& text);
void SetMemoText(TfrxReport& report, const QString& name, const QString& text);
// If the object is a memo, sets its font colour.
void SetMemoFontColor(TfrxReport& report, const QString& name, const QColor& color);
// If the object exists, sets its visibility.
void SetObjectVisible(TfrxReport& report, const QString& name, bool visible);
// Writes the cells of the table's last row (RowCount - 1; missing texts empty), then grows the
// row count by one.
void AddRow(TReportTable& table, const std::u16string& col0 = std::u16string(),
            const std::u16string& col1 = std::u16string(), const std::u16string& col2 = std::u16string());
// The same for any number of columns (the article table has five).
void AddRowCells(TReportTable& table, const std::vector<std::u16string>& cells);
// Row count 1, column count 3, no cells.
void ResetTable(TReportTable& table);
std::u16string Bold(const std::u16string& text);   // "<b>" + text + "</b>"
std::u16string Italic(const std::u16string& text); // "<i>" + text + "</i>"
