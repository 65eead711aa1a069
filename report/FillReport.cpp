/*
 * Fills a report template from the project before the report is prepared. FillReport finds the
 * article row for the plate's fixture thickness and writes the header and footer memos. It then
 * runs the Input fillers, renders the two drawing pictures through the context's callback, runs
 * the Results fillers, and finally sets every master band's row count and headline, loading the
 * article picture on the way. Each step reads and writes only through the TReportContext, and each
 * returns early when the report, project or tables it needs are missing. The drawing step changes
 * the project's show-loads and show-dimensions flags only while each picture renders.
 */
#include "report/FillReport.h"

#include <cmath>
#include <filesystem>
#include <optional>

#include "platform/win/WideText.h"
#include "project/AnchorRecord.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"
#include "project/ui/LinkHelpers.h"
#include "project/ui/PictureHelpers.h"
#include "report/ReportObjectNames.h"

namespace {

// Text identifiers of the header, footer and headlines.
enum : int32_t {
    TextReportHeadline = TextId::QuelvoHelmquad,
    TextPage = TextId::Page,
    TextVersion = TextId::Version,
    TextAddress = TextId::BQuelvoOyBAnkkurikuja,
    TextFile = TextId::File,
    TextProjectData = TextId::ProjectData,
    TextArticles = TextId::AvailableItems,
    TextGeometry = TextId::Geometry,
    TextLoads = TextId::Load,
    TextBending = TextId::AnchorBending,
    TextForces = TextId::DesignActionsHeading,
    TextForcesUnit = TextId::DesignValues,
    TextChecks = TextId::CalculationAccordingToTheCC,
    TextPlateThickness = TextId::ThicknessOfAnchorPlate,
    TextNotes = TextId::Annotations,
};

// Converts UTF-8 text, such as the program version or the project file name, to the UTF-16 that
// the report memos take.
std::u16string ToU16(const std::string& utf8) {
    return QString::fromUtf8(utf8).toStdU16String();
}

// Rows of a table that print (the spare row is never printed).
int RowsToPrint(const TReportTable& table) {
    // RowCount minus the spare row, never negative: a table with RowCount 5 prints 4 rows, and one
    // with 0 or 1 prints none.
    return std::max(0, table.RowCount - 1);
}

// Restores the project's show-loads and show-dimensions flags when it goes out of scope.
class TDrawingFlagsGuard {
public:
    // Captures both flags at construction. The destructor writes them back even when the rendering
    // in between throws, so a failed drawing cannot leave the project's view flags changed.
    explicit TDrawingFlagsGuard(TProjektParameter& data)
        : data_(data), loads_(data.GetShowLoads()), dimensions_(data.GetShowDimensions()) {}
    ~TDrawingFlagsGuard() {
        data_.SetShowLoads(loads_);
        data_.SetShowDimensions(dimensions_);
    }
    TDrawingFlagsGuard(const TDrawingFlagsGuard&) = delete;
    TDrawingFlagsGuard& operator=(const TDrawingFlagsGuard&) = delete;

private:
    TProjektParameter& data_;
    bool loads_;
    bool dimensions_;
};

} // namespace

const TUniversalObject* FindReportArticleRow(const TReportContext& ctx) {
    if (!ctx.Project || !ctx.Record) return nullptr;
    // The fixture thickness is the plate thickness rounded up plus the intermediate layer: a plate
    // of 11.2 with a layer of 3 gives ceil(11.2) + 3 = 15.
    const double thickness = ctx.Project->Geometry->GetPlateThickness();
    const double tfix = std::ceil(thickness) + ctx.Project->Geometry->GetLayerThickness();
    // Rejects NaN, infinities and magnitudes beyond 1e9 before the cast, because converting a
    // double outside int32_t's range is undefined; such input yields no article row.
    if (!std::isfinite(tfix) || std::fabs(tfix) > 1e9) return nullptr;
    return FindArticleForFixtureThickness(ctx.Record, static_cast<int32_t>(tfix));
}

std::u16string ReportFileNamePart(const std::u16string& path) {
    // Only '/' separates: "dir/sub/plan.prj" gives "plan.prj", a path without '/' comes back
    // whole, and a path ending in '/' gives an empty part.
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

int32_t ReportStartPage(TParameters& project) {
    return std::max<int32_t>(1, project.ProjectData->GetReportStartPage());
}

void FillHeaderFooter(TReportContext& ctx) {
    if (!ctx.Report || !ctx.Project) return;
    TfrxReport& r = *ctx.Report;
    SetMemoText(r, ReportObject::heaHeadline, ctx.Text(TextReportHeadline));
    // The page memo adds the stored start page minus one to the page number: a start page of 5
    // writes "[4 + <PAGE#>]", and the default start of 1 writes "[0 + <PAGE#>]". The bracketed
    // part after it keeps the plain page number and the total.
    const int32_t offset = ReportStartPage(*ctx.Project) - 1;
    SetMemoText(r, ReportObject::heaPage,
                ctx.Text(TextPage) + u" [" + QString::number(offset).toStdU16String() +
                    u" + <PAGE#>] ([PAGE#]/[TOTALPAGES])");
    SetMemoText(r, ReportObject::heaVersion, ctx.Text(TextVersion) + u": " + ToU16(ctx.ProgramVersion));
    SetMemoText(r, ReportObject::fooQuelvoAddress, ctx.Text(TextAddress));
    SetMemoText(r, ReportObject::fooFilename,
                ctx.Text(TextFile) + u": " + ReportFileNamePart(ToU16(ctx.Project->FileName)));
}

void LoadArticlePicture(TReportContext& ctx) {
    if (!ctx.Report) return;
    auto* view = ctx.Report->Find<TfrxPictureView>(ReportObject::imgDuebelBild);
    if (!view) return;
    // Cleared first, so a repeated fill (after the options dialog) never keeps an earlier
    // article's picture when the new article has none or its file fails to load.
    view->Picture = QImage();
    if (!ctx.ArticleRow || ctx.ImagesFolder.empty()) return;
    // The main window's rule for catalogue files: a plain name of a file that lies in the
    // picture folder, also after following links.
    const std::optional<std::filesystem::path> path =
        CatalogueFilePath(Win::PathFromWide(ctx.ImagesFolder), GetArticlePicture(ctx.ArticleRow));
    if (!path) return;
    QImage picture;
    // The picture is fitted to the view's rounded size on a white background; when loading fails
    // the view stays empty.
    if (LoadPictureFitted(QString::fromStdString(path->string()), picture,
                          static_cast<int>(std::lround(view->Width)),
                          static_cast<int>(std::lround(view->Height)), 0x00FFFFFF))
        view->Picture = picture;
}

namespace {
// The size in report units asked for a picture frame of width x height report units.
QSize PictureRequest(double width, double height) {
    // Rounds to the nearest unit: a 300.6 x 120.4 frame asks for 301 x 120.
    return QSize(static_cast<int>(std::lround(width)), static_cast<int>(std::lround(height)));
}
} // namespace

QSize DrawingPictureRequest() {
    // Uses the template's fixed sizes rather than the views, so a caller can know the request
    // without a report.
    return PictureRequest(ReportDrawingPictureWidth, ReportDrawingPictureHeight);
}

void RenderPictures(TReportContext& ctx) {
    if (!ctx.Report || !ctx.Project || !ctx.OnRenderPicture) return;
    struct TView {
        const char* Name;
        const char* Note; // the memo in its frame that holds the note where there is no picture
        bool Loads;
        bool Dimensions;
    };
    // The system drawing shows dimensions without loads; the load drawing shows loads without
    // dimensions.
    for (const TView& v :
         {TView{ReportObject::imgSystemBild, ReportObject::memoSystemBildHinweis, false, true},
          TView{ReportObject::imgBelastungBild, ReportObject::memoBelastungBildHinweis, true, false}}) {
        auto* view = ctx.Report->Find<TfrxPictureView>(QString::fromLatin1(v.Name));
        // A view missing from the template is skipped, and its note memo is left as it is.
        if (!view) continue;
        TProjektParameter& data = *ctx.Project->ProjectData;
        // Declared inside the loop so the flags are restored after each view; the second drawing
        // therefore starts from the project's own flags, not from the first view's settings.
        TDrawingFlagsGuard guard(data);
        data.SetShowLoads(v.Loads);
        data.SetShowDimensions(v.Dimensions);
        QImage buffer;
        const QSize request = PictureRequest(view->Width, view->Height);
        ctx.OnRenderPicture(request.width(), request.height(), buffer);
        view->Picture = buffer;
        // Without OpenGL the drawing gives no picture: the note is printed as text in its frame, so
        // that it is read (and found) like the report's other text.
        const QString note = QString::fromLatin1(v.Note);
        // A rendered picture clears and hides the note; a null one fills the note with the
        // NoPictureText text and shows it.
        SetMemoText(*ctx.Report, note, buffer.isNull() ? ctx.Text(ctx.NoPictureText) : std::u16string());
        SetObjectVisible(*ctx.Report, note, buffer.isNull());
    }
}

void SetRowCountsAndHeadlines(TReportContext& ctx) {
    if (!ctx.Report || !ctx.Tables || !ctx.Project) return;
    TfrxReport& r = *ctx.Report;
    TReportTables& t = *ctx.Tables;
    SetBandRowCount(r, ReportObject::masterProjektdaten, RowsToPrint(t.ProjectData));
    SetMemoText(r, ReportObject::headlineProjektdaten, ctx.Text(TextProjectData));
    // The project data section shows only when its printing is switched on and at least two rows
    // print.
    SetObjectVisible(r, ReportObject::srProjektdaten,
                     ctx.Project->ProjectData->GetPrintProjectData() && RowsToPrint(t.ProjectData) >= 2);
    SetBandRowCount(r, ReportObject::masterDuebelDaten, RowsToPrint(t.AnchorData));
    // Runs here, near the end of the fill, using the ctx.ArticleRow that FillReport set in its
    // first step.
    LoadArticlePicture(ctx);
    SetMemoText(r, ReportObject::headlineDuebeldaten,
                GetAnchorName(ctx.Record) + u" " + GetAnchorType(ctx.Record) + u" " +
                    GetAnchorSizeText(ctx.Record));
    SetBandRowCount(r, ReportObject::masterArtikelDaten, RowsToPrint(t.ArticleData));
    SetMemoText(r, ReportObject::headlineArtikeldaten, ctx.Text(TextArticles) + u":");
    SetBandRowCount(r, ReportObject::masterGeometrie, RowsToPrint(t.Geometry));
    SetMemoText(r, ReportObject::headlineGeometrie, ctx.Text(TextGeometry));
    SetBandRowCount(r, ReportObject::masterBelastung, RowsToPrint(t.Loads));
    SetMemoText(r, ReportObject::headlineBelastung, ctx.Text(TextLoads));
    SetBandRowCount(r, ReportObject::masterDuebelBiegung, RowsToPrint(t.AnchorBending));
    SetMemoText(r, ReportObject::headlineDuebelBiegung, ctx.Text(TextBending));
    // The anchor forces table has no spare row taken off: its full RowCount, clamped at zero, is
    // used.
    SetBandRowCount(r, ReportObject::masterSchnittkraefte, std::max(0, t.AnchorForces.RowCount));
    SetMemoText(r, ReportObject::headlineSchnittkraefte,
                ctx.Text(TextForces) + u" (" + ctx.Text(TextForcesUnit) + u")");
    SetMemoText(r, ReportObject::headlineNachweise, ctx.Text(TextChecks));
    SetMemoText(r, ReportObject::headlineNachweiseShort, ctx.Text(TextChecks));
    SetMemoText(r, ReportObject::headlineDickeAP, ctx.Text(TextPlateThickness));
    // Pairs each check's master band with its table; every one of them prints RowCount minus the
    // spare row.
    const std::pair<const char*, const TReportTable*> checks[] = {
        {ReportObject::masterStahlversagen, &t.SteelTension},
        {ReportObject::masterHerausziehen, &t.Pullout},
        {ReportObject::masterBetonausbruch, &t.Cone},
        {ReportObject::masterSpalten, &t.Splitting},
        {ReportObject::masterStahlversagenQuerlast, &t.SteelShear},
        {ReportObject::masterPryout, &t.Pryout},
        {ReportObject::masterBetonkantenbruch_c1, &t.EdgeC1},
        {ReportObject::masterBetonkantenbruch_c2, &t.EdgeC2},
        {ReportObject::masterBetonkantenbruch_c3, &t.EdgeC3},
        {ReportObject::masterBetonkantenbruch_c4, &t.EdgeC4},
    };
    for (const auto& [name, table] : checks)
        SetBandRowCount(r, QString::fromLatin1(name), RowsToPrint(*table));
    SetMemoText(r, ReportObject::headlineAnmerkungen, ctx.Text(TextNotes));
    SetBandRowCount(r, ReportObject::masterAnmerkungen, RowsToPrint(t.Notes));
    SetBandRowCount(r, ReportObject::MasterDickeAP, RowsToPrint(t.PlateThickness));
}

void FillReport(TReportContext& ctx, const TReportFillSteps& steps) {
    // Set first, because LoadArticlePicture and any filler that reads the context depend on it.
    ctx.ArticleRow = FindReportArticleRow(ctx);
    FillHeaderFooter(ctx);
    // Empty std::function fillers are skipped here and in the Results loop.
    for (const TReportFiller& fill : steps.Input)
        if (fill) fill(ctx);
    // Rendered after every Input filler and before any Results filler.
    RenderPictures(ctx);
    for (const TReportFiller& fill : steps.Results)
        if (fill) fill(ctx);
    SetRowCountsAndHeadlines(ctx);
}
