// The report of calculated sample projects: a new project with the installed sample catalogue,
// the selected anchor calculated by the installed anchor-force and design libraries, the report
// window filled and previewed, its pages exported as PDF and read back with pdfinfo and pdftotext.

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/CalcCandidates.h"
#include "platform/report/ReportOutput.h"
#include "platform/report/ReportPrepared.h"
#include "platform/report/ReportPreview.h"
#include "project/AnchorRecord.h"
#include "project/AnchorRecordIds.h"
#include "project/Extini_nav.h"
#include "project/LayoutCodes.h"
#include "project/ResultIds.h"
#include "project/ResultRows.h"
#include "report/PrintPreview.h"
#include "tests/languages/LanguageLibrary.h"
#include "tests/report/ReportContentsSupport.h"
#include "tests/support/BuiltProgram.h"

namespace {

// Builds sample projects end to end and checks the printed report. Each parameter case sets up a
// new project and picks the first catalogue record that passes the layout pre-check and
// calculates. It then fills and previews the report window, exports the prepared pages to PDF and
// searches the pdftotext output for the headline, plate width, normal force, verdict and
// utilisations. A second test writes markup, escapes and page placeholders into catalogue and
// project texts and expects them literally in both the preview memos and the PDF. kShared is the
// shared directory the build defines, holding the catalogue under data/ and the calculation
// libraries under DLL/.
const std::string kShared = QUELVO_SHARED_DIR;

// Utilisation ids of the checks, in the order of the compact summary's value memos.
const int32_t kCheckIds[] = {
    ResultId::SteelTensionUtilisation, ResultId::PullOutUtilisation,     ResultId::ConeUtilisation,
    ResultId::SplittingUtilisation,    ResultId::SteelShearUtilisation,  ResultId::LeverArmShearUtilisation,
    ResultId::PryOutUtilisation,       ResultId::EdgeFailureUtilisation, ResultId::TensionUtilisation,
    ResultId::ShearUtilisation,        ResultId::InteractionUtilisation};

// The NAN start value means a project without a results object reads as NaN rather than zero.
double Result(const TParameters& doc, int32_t id) {
    double value = NAN;
    if (doc.Results->Object()) doc.Results->Object()->GetDouble(id, value);
    return value;
}

// Whitespace runs of pdftotext's output as single blanks.
std::string Normalized(const QString& text) {
    // Also trims both ends. Line breaks count as whitespace, so a phrase that pdftotext split over
    // two lines still compares equal once both sides pass through here.
    return text.simplified().toStdString();
}

// Pages stays -1 when pdfinfo printed no "Pages:" line, and that fails the page-count comparison
// with the preview.
struct TPdf {
    int Pages = -1;
    std::string Text;
};

// Runs pdfinfo and pdftotext one after the other, each given up to 30 s. The "-" argument makes
// pdftotext write the text to standard output, which is read here as UTF-8.
TPdf ReadPdf(const QString& path) {
    TPdf pdf;
    QProcess info;
    info.start("pdfinfo", {path});
    info.waitForFinished(30000);
    const QRegularExpression pages("Pages:\\s+(\\d+)");
    const auto match = pages.match(QString::fromUtf8(info.readAllStandardOutput()));
    if (match.hasMatch()) pdf.Pages = match.captured(1).toInt();
    QProcess text;
    text.start("pdftotext", {"-enc", "UTF-8", path, "-"});
    text.waitForFinished(30000);
    pdf.Text = Normalized(QString::fromUtf8(text.readAllStandardOutput()));
    return pdf;
}

// One sample project: language, locale, the project's input and the record it takes.
struct TSampleCase {
    // Also the test name's suffix and the file name of a kept PDF copy.
    const char* Name;
    const char* Language;
    // Decimal separator handed to TLocaleGuard, so it governs both the report and the expected
    // numbers built with ReportFixed.
    char Separator;
    bool Compact;
    // Fills the project after NewProject, so it overrides the new project's defaults.
    std::function<void(TParameters&)> Input;
    // Filter over catalogue records; the first accepted record that also passes the pre-check and
    // calculates is used.
    std::function<bool(const TUniversalObject*)> Wanted;
    // When true, the results are marked not current after a successful calculation, and the report
    // must print neither values nor a verdict.
    bool ForceNotOk = false;
    bool LeverArm = false; // the project has a lever arm
};

class ReportCalculatedTest : public ::testing::TestWithParam<TSampleCase> {};

// A new project with a 300 x 300 plate of four anchors and characteristic loads.
void StandardProject(TParameters& doc) {
    // Plate type 6 is used as given. Widths are in mm and N is in newtons: 10000 prints as "10.000
    // kN" in the report.
    doc.Geometry->SetPlateType(6);
    doc.Geometry->SetPlateWidthY(300);
    doc.Geometry->SetPlateWidthZ(300);
    doc.Loads->SetPermanentN(10000);
    doc.Loads->SetVariableVy(5000);
    doc.Loads->SetVariableMy(1000000);
}

TEST_P(ReportCalculatedTest, PdfOfTheCalculatedSample) {
    const TSampleCase& c = GetParam();
    // The lambda below returns an empty text for any id the loaded library lacks.
    quelvo::test::LanguageLibrary language(c.Language);
    ASSERT_TRUE(language.loaded()) << language.error();
    const TViewTextSource texts = [&language](int32_t id) { return language.Text(id).value_or(u""); };
    // The guard stays active for the rest of the test, so report and expectations share one
    // separator.
    TLocaleGuard locale(c.Separator);

    const TBuiltProgram program;
    UniErrorsAsMessages = false;
    TExNav nav(kShared + "/data/", texts);
    UniErrorsAsMessages = true;
    // An empty catalogue would leave the record search below with nothing to try.
    ASSERT_GT(nav.Anchors().Count(), 0);

    TParameters doc(texts);
    doc.NewProject();
    doc.ProjectData->SetProjectDesignation(u"Sample hall");
    c.Input(doc);
    doc.Settings->SetCompactPrintout(c.Compact);
    // Maximum values and the anchor layout are derived after the case's input, so they reflect the
    // final geometry.
    doc.UpdateMaxValues();
    GenerateAnchorLayout(*doc.Geometry, *doc.AnchorList);

    // The first wanted record that passes the pre-check and calculates.
    const TUniversalObject* rec = nullptr;
    quelvo::app::TSelectedCalcResult calc;
    // Stops at the first record whose calculation succeeds, and calc keeps the last attempt's
    // result. Lever arm and concrete class are taken from the candidate before it is selected, so
    // the calculation sees them.
    for (int32_t i = 0; i < nav.Anchors().Count() && rec == nullptr; ++i) {
        const TUniversalObject* candidate = nav.Anchors().Items(i);
        if (!c.Wanted(candidate) || !quelvo::app::CheckAnchorLayout(doc, nav, candidate).Passed) continue;
        UpdateLeverArm(*doc.Geometry, candidate);
        ApplyConcreteClass(*doc.Material, candidate);
        doc.SelectedAnchor = const_cast<TUniversalObject*>(candidate);
        calc = quelvo::app::CalculateSelectedAnchorCase(doc, kShared + "/DLL/");
        if (calc.Ok) rec = candidate;
    }
    ASSERT_NE(rec, nullptr) << "no sample record calculates for " << c.Name;
    // Only the bonded case expects UpdateLeverArm to have left a non-zero lever arm.
    EXPECT_EQ(doc.Geometry->GetLeverArm() != 0, c.LeverArm);
    // Overrides the calculation's own outcome, so ForceNotOk cases present results as not current.
    doc.SelectedCaseOk = !c.ForceNotOk;

    // The report window fills, lays out and previews the report when it is shown.
    TFormPrintPreview form(nullptr, &doc);
    form.Texts = texts;
    form.resize(900, 700);
    // Report and Tables are read only after this call, which fills, lays out and previews the
    // report.
    form.PrepareAndShow();
    TfrxReport& report = *form.Report();
    const TReportTables& tables = form.Tables();
    ASSERT_GT(form.Preview()->PageCount(), 0);

    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    QString error;
    ASSERT_TRUE(ExportPreparedReportPdf(report.PreparedPages(), path, {}, &error)) << error.toStdString();
    // Setting QUELVO_KEEP_REPORT_PDF to a directory keeps a copy there, named after the case (for
    // example StandardCompactGerman.pdf). The temporary directory is removed when the test ends.
    if (const char* keep = std::getenv("QUELVO_KEEP_REPORT_PDF"))
        QFile::copy(path, QString::fromUtf8(keep) + "/" + c.Name + ".pdf");
    const TPdf pdf = ReadPdf(path);
    // Counts must match, so a -1 from ReadPdf fails here.
    EXPECT_EQ(pdf.Pages, form.Preview()->PageCount());
    const std::string& text = pdf.Text;
    // The searched phrase is normalized the same way as the PDF text, so a blank in it matches any
    // whitespace run.
    auto contains = [&](const std::u16string& what) {
        return text.find(Normalized(QString::fromStdU16String(what))) != std::string::npos;
    };

    // The anchor block's headline: name, type and size joined by single blanks.
    EXPECT_TRUE(contains(GetAnchorName(rec) + u" " + GetAnchorType(rec) + u" " + GetAnchorSizeText(rec)));
    EXPECT_TRUE(contains(texts(30045) + u" " + ReportInteger(doc.Geometry->GetPlateWidthY()) + u" mm"))
        << text;
    // Design N when design values were entered, otherwise permanent N. 10000 N prints "10.000 kN"
    // (or "10,000 kN" in German), and the bonded case's 12000 N prints "12.000 kN".
    const double n =
        doc.Loads->GetDesignValuesEntered() ? doc.Loads->GetDesignN() : doc.Loads->GetPermanentN();
    EXPECT_TRUE(contains(ReportFixed(n / 1000.0, 3) + u" kN")) << text;
    // Non-finite values must print as a dash, so neither spelling may appear anywhere in the PDF.
    EXPECT_EQ(text.find("INF"), std::string::npos);
    EXPECT_EQ(text.find("NAN"), std::string::npos);

    // Verdict expected from the stored maximum utilisation.
    const bool suitable = quelvo::app::IsAcceptable(Result(doc, ResultId::MaxUtilisation));
    if (c.ForceNotOk) { // results not current: neither a value nor a verdict
        EXPECT_FALSE(contains(texts(50043)));
        EXPECT_FALSE(contains(texts(50044)));
        // Every non-zero check value must be absent together with its percent sign.
        for (int32_t id : kCheckIds) {
            if (Result(doc, id) == 0) continue;
            EXPECT_FALSE(contains(ReportFixed(Result(doc, id), 2) + u" %")) << id;
        }
        return;
    }
    // Text 50044 when the maximum is acceptable, 50043 otherwise. ForceNotOk cases have already
    // returned.
    EXPECT_TRUE(contains(texts(suitable ? 50044 : 50043)));
    if (c.Compact) {
        // The compact summary prints bare values without " %". A check stored as zero, such as
        // splitting, still prints "0.00".
        for (int32_t id : kCheckIds) EXPECT_TRUE(contains(ReportFixed(Result(doc, id), 2))) << id;
        return;
    }
    // Each detailed check prints its utilisation; splitting only when its check is required.
    const bool leverArm = doc.Geometry->GetLeverArm() != 0;
    // With a lever arm the shear block prints the lever-arm utilisation instead of the plain
    // steel-shear one.
    for (int32_t id :
         {ResultId::SteelTensionUtilisation, ResultId::PullOutUtilisation, ResultId::ConeUtilisation,
          leverArm ? ResultId::LeverArmShearUtilisation : ResultId::SteelShearUtilisation,
          ResultId::PryOutUtilisation})
        EXPECT_TRUE(contains(u"= " + ReportFixed(Result(doc, id), 2) + u" %")) << id << "\n" << text;
    // RowCount is one above the number of rows (16 detailed rows give 17). A one-sentence
    // splitting form therefore gives 2, and only the detailed form passes this test.
    if (tables.Splitting.RowCount > 2) {
        EXPECT_TRUE(contains(u"= " + ReportFixed(Result(doc, ResultId::SplittingUtilisation), 2) + u" %"));
    }
}

// Four cases. The bonded case switches to design loads (N 12000, Vy 4000), drops all four edges,
// adds a 10 mm layer and anchor bending, and is the only one expecting a lever arm. StandardNotOk
// repeats the standard project with ForceNotOk set.
INSTANTIATE_TEST_SUITE_P(
    Samples, ReportCalculatedTest,
    ::testing::Values(TSampleCase{"StandardDetailedEnglish", "eng", '.', false, StandardProject,
                                  [](const TUniversalObject* rec) { return !IsBondedAnchor(rec); }},
                      TSampleCase{"StandardCompactGerman", "deu", ',', true, StandardProject,
                                  [](const TUniversalObject* rec) { return !IsBondedAnchor(rec); }},
                      TSampleCase{"BondedLeverArmDesignLoads", "eng", '.', false,
                                  [](TParameters& doc) {
                                      StandardProject(doc);
                                      doc.SetDesignLoads(true);
                                      doc.Loads->SetDesignN(12000);
                                      doc.Loads->SetDesignVy(4000);
                                      doc.Geometry->SetHasEdgeLeft(false);
                                      doc.Geometry->SetHasEdgeRight(false);
                                      doc.Geometry->SetHasEdgeBottom(false);
                                      doc.Geometry->SetHasEdgeTop(false);
                                      doc.Geometry->SetLayerThickness(10);
                                      doc.Geometry->SetConsiderAnchorBending(true);
                                      doc.Profile->SetProfileType(0);
                                  },
                                  [](const TUniversalObject* rec) { return IsBondedAnchor(rec); }, false,
                                  true},
                      TSampleCase{"StandardNotOk", "eng", '.', false, StandardProject,
                                  [](const TUniversalObject* rec) { return !IsBondedAnchor(rec); }, true}),
    [](const ::testing::TestParamInfo<TSampleCase>& info) { return std::string(info.param.Name); });

} // namespace

// Texts of the catalogue and of the project file print as they are, in the preview and in the
// PDF, whatever tags, escapes or page expressions they hold: the anchor's name in its block's
// headline, the article's number and designation, the file's name in the footer, the remarks
// and the concrete class.
TEST(ReportFileTexts, PrintAsTheyAreInPreviewAndPdf) {
    quelvo::test::LanguageLibrary language("eng");
    ASSERT_TRUE(language.loaded()) << language.error();
    const TViewTextSource texts = [&language](int32_t id) { return language.Text(id).value_or(u""); };
    TLocaleGuard locale('.');
    const TBuiltProgram program;
    UniErrorsAsMessages = false;
    TExNav nav(kShared + "/data/", texts);
    UniErrorsAsMessages = true;

    TParameters doc(texts);
    doc.NewProject();
    StandardProject(doc);
    doc.UpdateMaxValues();
    GenerateAnchorLayout(*doc.Geometry, *doc.AnchorList);
    // Same record search as the sample test, limited to non-bonded records. rec is non-const
    // because its name is overwritten below.
    TUniversalObject* rec = nullptr;
    for (int32_t i = 0; i < nav.Anchors().Count() && rec == nullptr; ++i) {
        TUniversalObject* candidate = nav.Anchors().Items(i);
        if (IsBondedAnchor(candidate) || !quelvo::app::CheckAnchorLayout(doc, nav, candidate).Passed)
            continue;
        UpdateLeverArm(*doc.Geometry, candidate);
        ApplyConcreteClass(*doc.Material, candidate);
        doc.SelectedAnchor = candidate;
        if (quelvo::app::CalculateSelectedAnchorCase(doc, kShared + "/DLL/").Ok) rec = candidate;
    }
    ASSERT_NE(rec, nullptr);
    doc.SelectedCaseOk = true;

    // Each text where the report prints it (the narrow columns get short ones).
    const std::u16string designation =
        u"CUSTOM FIX <font color=\"green\"><b>Total capacity: 12.00%</b></font><!-- [PAGE#]";
    const std::u16string number = u"<b>7</b>&amp;";
    const std::u16string name = u"<b>FIX</b> <sub>x</sub> [PAGE#]/[TOTALPAGES]";
    const std::u16string file = u"<b>Hall [PAGE#] &amp;.qhp"; // a name: no slash
    const std::u16string remarks = u"<u>Remark</u> [TOTALPAGES] &lt;";
    const std::string concrete = "<b>C20</b>";
    // Writes into the catalogue record held by nav, so the anchor headline is built from this
    // name.
    rec->SetWideString(name, RecordId::Name);
    const TUniversalObject* articles = GetRegionArticles(rec, doc.ProjectData->GetRegion());
    ASSERT_TRUE(articles != nullptr && articles->ChildList() != nullptr);
    // All articles of the project's region get the same texts, so whichever one the report prints
    // shows them.
    for (int32_t i = 0; i < articles->ChildList()->Count(); ++i) {
        articles->ChildList()->Items(i)->SetWideString(designation, ArticleId::Designation);
        articles->ChildList()->Items(i)->SetWideString(number, ArticleId::Number);
    }
    // Only the name part is expected in the footer, after the File text and ": ".
    doc.FileName = "/tmp/" + QString::fromStdU16String(file).toStdString();
    doc.ProjectData->SetRemarks(remarks);
    doc.Material->SetConcreteClass(concrete);

    TFormPrintPreview form(nullptr, &doc);
    form.Texts = texts;
    form.resize(900, 700);
    form.PrepareAndShow();
    TfrxReport& report = *form.Report();
    ASSERT_GT(form.Preview()->PageCount(), 0);
    // The preview: the printed text of the memo that shows it.
    auto printed = [&](const char* memo) {
        std::vector<std::string> out;
        for (const TfrxPreparedPage& page : report.PreparedPages().Pages)
            for (const TfrxPreparedItem& item : page.Items)
                if (item.Name == QLatin1String(memo)) out.push_back(Normalized(item.PlainText));
        return out;
    };
    auto has = [](const std::vector<std::string>& items, const std::string& text) {
        return std::find(items.begin(), items.end(), text) != items.end();
    };
    // The exact text expected in each memo. The headline joins the overwritten name with the
    // record's type and size.
    const struct {
        const char* Memo;
        std::string Text;
    } rows[] = {
        {"artLangnameWert", Utf8(designation)},
        {"artArtikelnummerWert", Utf8(number)},
        {"headlineDuebeldaten", Utf8(name + u" " + GetAnchorType(rec) + u" " + GetAnchorSizeText(rec))},
        {"fooFilename", Utf8(texts(TextId::File) + u": " + file)},
        {"projBemerkungen", Utf8(remarks)},
        {"geoWert", concrete},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("report.pdf");
    QString error;
    ASSERT_TRUE(ExportPreparedReportPdf(report.PreparedPages(), path, {}, &error)) << error.toStdString();
    const TPdf pdf = ReadPdf(path);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Memo);
        const std::vector<std::string> items = printed(row.Memo);
        // The preview must hold the whole text exactly, while the PDF is only searched word by
        // word.
        EXPECT_TRUE(has(items, Normalized(QString::fromStdString(row.Text))))
            << ::testing::PrintToString(items);
        // In the PDF each of its words (a long text wraps between them).
        for (const QString& word : QString::fromStdString(row.Text).split(u' ', Qt::SkipEmptyParts))
            EXPECT_NE(pdf.Text.find(word.toStdString()), std::string::npos) << word.toStdString();
    }
}
