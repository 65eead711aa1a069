#include "report/FillReport.h"

#include <cmath>

#include "project/AnchorRecord.h"
#include "project/ProjectDocument.h"
#include "project/ui/PictureHelpers.h"

namespace {

// Text identifiers of the header, footer and headlines.
enum : int32_t {
    TextReportHeadline = 200038,
    TextPage = 200007,
    TextVersion = 230015,
    TextAddress = 200012,
    TextFile = 70003,
    TextProjectData = 170022,
    TextArticles = 230011,
    TextGeometry = 80003,
    TextLoads = 30014,
    TextBending = 50035,
    TextForces = 200004,
    TextForcesUnit = 30025,
    TextChecks = 30028,
    TextPlateThickness = 50019,
    TextNotes = 20028,
};

std::u16string ToU16(const std::string& utf8) {
    return QString::fromUtf8(utf8).toStdU16String();
}

// Rows of a table that print (the spare row is never printed).
int RowsToPrint(const TReportTable& table) {
    return std::max(0, table.RowCount - 1);
}

// Restores the project's show-loads and show-dimensions flags when it goes out of scope.
class TDrawingFlagsGuard {
public:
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
    const double thickness = ctx.Project->Geometry->GetPlateThickness();
    const double tfix = std::ceil(thickness) + ctx.Project->Geometry->GetLayerThickness();
    if (!std::isfinite(tfix) || std::fabs(tfix) > 1e9) return nullptr;
    return FindArticleForFixtureThickness(ctx.Record, static_cast<int32_t>(tfix));
}

std::u16string ReportFileNamePart(const std::u16string& path) {
    const size_t slash = path.rfind(u'/');
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

int32_t ReportStartPage(TParameters& project) {
    return std::max<int32_t>(1, project.ProjectData->GetReportStartPage());
}

void FillHeaderFooter(TReportContext& ctx) {
    if (!ctx.Report || !ctx.Project) return;
    TfrxReport& r = *ctx.Report;
    SetMemoText(r, "heaHeadline", ctx.Text(TextReportHeadline));
    const int32_t offset = ReportStartPage(*ctx.Project) - 1;
    SetMemoText(r, "heaPage",
                ctx.Text(TextPage) + u" [" + QString::number(offset).toStdU16String() +
                    u" + <PAGE#>] ([PAGE#]/[TOTALPAGES])");
    SetMemoText(r, "heaVersion", ctx.Text(TextVersion) + u": " + ToU16(ctx.ProgramVersion));
    SetMemoText(r, "fooQuelvoAddress", ctx.Text(TextAddress));
    SetMemoText(r, "fooFilename",
                ctx.Text(TextFile) + u": " + ReportFileNamePart(ToU16(ctx.Project->FileName)));
}

bool IsPlainPictureName(const std::u16string& name) {
    return !name.empty() && name.find(u'/') == std::u16string::npos &&
           name.find(u'\\') == std::u16string::npos && name.find(u"..") == std::u16string::npos;
}

void LoadArticlePicture(TReportContext& ctx) {
    if (!ctx.Report) return;
    auto* view = ctx.Report->Find<TfrxPictureView>("imgDuebelBild");
    if (!view) return;
    view->Picture = QImage();
    if (!ctx.ArticleRow || ctx.ImagesFolder.empty()) return;
    const std::u16string name = GetArticlePicture(ctx.ArticleRow);
    if (!IsPlainPictureName(name)) return;
    const QString path = QString::fromStdU16String(ctx.ImagesFolder + name);
    QImage picture;
    if (LoadPictureFitted(path, picture, static_cast<int>(std::lround(view->Width)),
                          static_cast<int>(std::lround(view->Height)), 0x00FFFFFF))
        view->Picture = picture;
}

void RenderPictures(TReportContext& ctx) {
    if (!ctx.Report || !ctx.Project || !ctx.OnRenderPicture) return;
    struct TView {
        const char* Name;
        bool Loads;
        bool Dimensions;
    };
    for (const TView& v : {TView{"imgSystemBild", false, true}, TView{"imgBelastungBild", true, false}}) {
        auto* view = ctx.Report->Find<TfrxPictureView>(QString::fromLatin1(v.Name));
        if (!view) continue;
        TProjektParameter& data = *ctx.Project->ProjectData;
        TDrawingFlagsGuard guard(data);
        data.SetShowLoads(v.Loads);
        data.SetShowDimensions(v.Dimensions);
        QImage buffer;
        ctx.OnRenderPicture(static_cast<int>(std::lround(view->Width)),
                            static_cast<int>(std::lround(view->Height)), buffer);
        view->Picture = buffer;
    }
}

void SetRowCountsAndHeadlines(TReportContext& ctx) {
    if (!ctx.Report || !ctx.Tables || !ctx.Project) return;
    TfrxReport& r = *ctx.Report;
    TReportTables& t = *ctx.Tables;
    SetBandRowCount(r, "masterProjektdaten", RowsToPrint(t.ProjectData));
    SetMemoText(r, "headlineProjektdaten", ctx.Text(TextProjectData));
    SetObjectVisible(r, "srProjektdaten",
                     ctx.Project->ProjectData->GetPrintProjectData() && RowsToPrint(t.ProjectData) >= 2);
    SetBandRowCount(r, "masterDuebelDaten", RowsToPrint(t.AnchorData));
    LoadArticlePicture(ctx);
    SetMemoText(r, "headlineDuebelDaten",
                GetAnchorName(ctx.Record) + u" " + GetAnchorType(ctx.Record) + u" " +
                    GetAnchorSizeText(ctx.Record));
    SetBandRowCount(r, "masterArtikeldaten", RowsToPrint(t.ArticleData));
    SetMemoText(r, "headlineArtikeldaten", ctx.Text(TextArticles) + u":");
    SetBandRowCount(r, "masterGeometrie", RowsToPrint(t.Geometry));
    SetMemoText(r, "headlineGeometrie", ctx.Text(TextGeometry));
    SetBandRowCount(r, "masterBelastung", RowsToPrint(t.Loads));
    SetMemoText(r, "headlineBelastung", ctx.Text(TextLoads));
    SetBandRowCount(r, "masterDuebelBiegung", RowsToPrint(t.AnchorBending));
    SetMemoText(r, "headlineDuebelBiegung", ctx.Text(TextBending));
    SetBandRowCount(r, "masterSchnittkraefte", std::max(0, t.AnchorForces.RowCount));
    SetMemoText(r, "headlineSchnittkraefte", ctx.Text(TextForces) + u" (" + ctx.Text(TextForcesUnit) + u")");
    SetMemoText(r, "headlineNachweise", ctx.Text(TextChecks));
    SetMemoText(r, "headlineNachweiseShort", ctx.Text(TextChecks));
    SetMemoText(r, "headlineDickeAP", ctx.Text(TextPlateThickness));
    const std::pair<const char*, const TReportTable*> checks[] = {
        {"masterStahlversagen", &t.SteelTension},
        {"masterHerausziehen", &t.Pullout},
        {"masterBetonausbruch", &t.Cone},
        {"masterSpalten", &t.Splitting},
        {"masterStahlversagenQuerlast", &t.SteelShear},
        {"masterPryout", &t.Pryout},
        {"masterBetonkantenbruch_c1", &t.EdgeC1},
        {"masterBetonkantenbruch_c2", &t.EdgeC2},
        {"masterBetonkantenbruch_c3", &t.EdgeC3},
        {"masterBetonkantenbruch_c4", &t.EdgeC4},
    };
    for (const auto& [name, table] : checks)
        SetBandRowCount(r, QString::fromLatin1(name), RowsToPrint(*table));
    SetMemoText(r, "headlineAnmerkungen", ctx.Text(TextNotes));
    SetBandRowCount(r, "masterAnmerkungen", RowsToPrint(t.Notes));
    SetBandRowCount(r, "masterDickeAP", RowsToPrint(t.PlateThickness));
}

void FillReport(TReportContext& ctx, const TReportFillSteps& steps) {
    ctx.ArticleRow = FindReportArticleRow(ctx);
    FillHeaderFooter(ctx);
    for (const TReportFiller& fill : steps.Input)
        if (fill) fill(ctx);
    RenderPictures(ctx);
    for (const TReportFiller& fill : steps.Results)
        if (fill) fill(ctx);
    SetRowCountsAndHeadlines(ctx);
}
