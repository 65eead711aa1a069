#pragma once
// Filling the report template from the project: the header and footer, the article picture,
// the drawing pictures and the row counts and headlines, as plain functions of the project and
// the template, and FillReport, which runs them with the table fillers in the report's order.

#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "project/DatenformatBase.h"
#include "project/TextIds.h"
#include "report/ReportTemplate.h"

class TParameters;
class TUniversalObject;

// Renders the plate drawing into the target at about (width, height) report units.
using TRenderPictureEvent = std::function<void(int width, int height, QImage& target)>;

// The size in report units that RenderPictures asks OnRenderPicture for, of the template's two
// drawing pictures.
QSize DrawingPictureRequest();

// Everything a filler works on.
struct TReportContext {
    TParameters* Project = nullptr;           // not owned
    const TUniversalObject* Record = nullptr; // the selected catalogue anchor; null for none
    TViewTextSource Texts;                    // the language's texts; unset: empty texts
    TfrxReport* Report = nullptr;
    TReportTables* Tables = nullptr;
    // The article row for the plate's fixture thickness (step 1 of FillReport); null for none.
    const TUniversalObject* ArticleRow = nullptr;
    // Environment, replaceable in tests.
    std::string ProgramVersion;          // "major.minor.release.build", or empty
    std::u16string ImagesFolder;         // ".../Quelvo Shared/products/images/" (ends in '/'), or empty
    TRenderPictureEvent OnRenderPicture; // unset: the drawing pictures stay empty
    // The text printed in a drawing picture's frame where the drawing gives no picture.
    int32_t NoPictureText = TextId::DrawingNeedsOpenGL;

    std::u16string Text(int32_t id) const { return Texts ? Texts(id) : std::u16string(); }
};

// A table filler of the report contents.
using TReportFiller = std::function<void(TReportContext&)>;

// The table fillers, in the report's order: Input runs before the drawing pictures (project
// data, anchor and article data, geometry, loads), Results after them (anchor bending, anchor
// forces, the checks and summaries, notes, plate thickness). Listed in ReportFillSteps.cpp.
struct TReportFillSteps {
    std::vector<TReportFiller> Input;
    std::vector<TReportFiller> Results;
};
TReportFillSteps DefaultReportFillSteps();

// ---- the steps ----------------------------------------------------------------------------
// The article row for the fixture thickness ceil(plate thickness) + intermediate layer; null
// without a record or fitting row.
const TUniversalObject* FindReportArticleRow(const TReportContext& ctx);
// heaHeadline, heaPage, heaVersion, fooQuelvoAddress, fooFilename.
void FillHeaderFooter(TReportContext& ctx);
// The file-name part of a path (after the last '/').
std::u16string ReportFileNamePart(const std::u16string& path);
// The printed start page: the stored report start page, 1 for a value below 1.
int32_t ReportStartPage(TParameters& project);
// Loads the article row's picture into imgDuebelBild (fitted on white) when the catalogue
// names a file that lies in the picture folder (CatalogueFilePath); clears it otherwise.
void LoadArticlePicture(TReportContext& ctx);
// imgSystemBild and imgBelastungBild through OnRenderPicture (nothing when it is unset),
// switching the project's show-loads and show-dimensions flags and restoring them. Where it gives
// no picture (the drawing has no OpenGL) the memo in the picture's frame prints the note
// NoPictureText as text instead.
void RenderPictures(TReportContext& ctx);
// Row counts of the masters from their tables, the headlines and srProjektdaten's visibility.
void SetRowCountsAndHeadlines(TReportContext& ctx);

// All of it in order: the article row, header and footer, the Input fillers, the drawing
// pictures, the Results fillers, the article picture, the row counts and headlines.
void FillReport(TReportContext& ctx, const TReportFillSteps& steps);
