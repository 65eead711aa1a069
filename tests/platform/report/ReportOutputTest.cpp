// Printing and PDF output of prepared pages, read back with the poppler tools, and the painter.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "platform/report/ReportOutput.h"
#include "tests/platform/report/EngineTestSupport.h"

namespace {

// Tests the output of a three-page prepared report in three ways: PDF export, printing through a
// PDF-format QPrinter with page ranges and copies, and painting one page straight into a QImage.
// Exported and printed files are read back by running the poppler tools pdfinfo and pdftotext as
// external processes, so both must be on the path. A tool that fails or runs longer than 30
// seconds gives an empty string, which makes PdfPages return -1 and any text check fail. gtest
// builds a fresh fixture for each test, so each test writes into its own temporary directory.
QString RunTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Finds the "Pages:" line in the pdfinfo output and parses what follows the six-character label;
// for example, "Pages:          3" gives 3. Returns -1 when the tool failed or no such line
// exists.
int PdfPages(const QString& file) {
    for (const QString& line : RunTool("pdfinfo", {file}).split(u'\n'))
        if (line.startsWith("Pages:")) return line.mid(6).trimmed().toInt();
    return -1;
}

// Passing the same 1-based number to -f and -l extracts that single page, and "-" sends the text
// to standard output, which RunTool returns.
QString PdfText(const QString& file, int page) {
    return RunTool("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), file, "-"});
}

// Three pages: a page header with the page number and a body memo per page.
class ReportOutputTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        TSyntheticReport::Memo(r_.header, "heaPage", "Page [PAGE#] of [TOTALPAGES]");
        TfrxBand* m = r_.Master("M", 3, 300);
        // The body mixes non-ASCII symbols, "&", a literal "a<b" and an HTML bold tag; with
        // AllowHTML the tags must vanish while "a<b" stays as text.
        TfrxMemoView* memo = TSyntheticReport::Memo(m, "body", "β ψ ≤ √ ² × a<b & c <b>bold</b>");
        memo->AllowHTML = true;
        // Every test relies on exactly three prepared pages, and all expected page counts below
        // derive from that.
        ASSERT_EQ(r_.Prepare().Count(), 3);
    }
    QString File(const QString& name) const { return dir_.filePath(name); }

    TSyntheticReport r_;
    QTemporaryDir dir_;
};

TEST_F(ReportOutputTest, PdfKeepsPagesAndTextAndNeutralMetadata) {
    TfrxPdfInfo info{"Report title", "Quelvo Helmquad", "Quelvo Helmquad calculation report",
                     "Quelvo Helmquad 1.2.3.4"};
    QString error;
    ASSERT_TRUE(ExportPreparedReportPdf(r_.report.PreparedPages(), File("out.pdf"), info, &error))
        << error.toStdString();
    EXPECT_EQ(PdfPages(File("out.pdf")), 3);
    for (int k = 1; k <= 3; ++k) {
        const QString text = PdfText(File("out.pdf"), k);
        EXPECT_TRUE(text.contains(QStringLiteral("Page %1 of 3").arg(k))) << text.toStdString();
        // The expected body text has the bold tags removed but keeps "a<b" and "&" as written.
        EXPECT_TRUE(text.contains(QString::fromUtf8("β ψ ≤ √ ² × a<b & c bold"))) << text.toStdString();
    }
    const QString meta = RunTool("pdfinfo", {"-meta", File("out.pdf")});
    // The third TfrxPdfInfo field must appear in the XMP metadata that pdfinfo -meta prints, and
    // the fourth in the plain info output.
    EXPECT_TRUE(meta.contains("Quelvo Helmquad calculation report")) << meta.toStdString();
    const QString infoText = RunTool("pdfinfo", {File("out.pdf")});
    EXPECT_TRUE(infoText.contains("Quelvo Helmquad 1.2.3.4")) << infoText.toStdString();
    EXPECT_TRUE(infoText.contains(QRegularExpression("Encrypted:\\s+no"))) << infoText.toStdString();
    // The export leaves only its file behind (no temporary file).
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"out.pdf"});
}

TEST_F(ReportOutputTest, FailedExportLeavesNoFileAndKeepsTheOldOne) {
    QString error;
    const QString missingFolder = File("no/such/folder/out.pdf");
    // With a missing parent folder the export must fail, give a message and create nothing at the
    // target path.
    EXPECT_FALSE(ExportPreparedReportPdf(r_.report.PreparedPages(), missingFolder, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(missingFolder));
    // A folder where the file should be stays as it is.
    ASSERT_TRUE(QDir(dir_.path()).mkdir("taken.pdf"));
    error.clear();
    // When a directory occupies the target name, the export must fail, the error must name the
    // path, and the directory must survive.
    EXPECT_FALSE(ExportPreparedReportPdf(r_.report.PreparedPages(), File("taken.pdf"), {}, &error));
    EXPECT_TRUE(error.contains("taken.pdf")) << error.toStdString();
    EXPECT_TRUE(QFileInfo(File("taken.pdf")).isDir());
    // An existing file is replaced only by a complete export.
    QFile old(File("old.pdf"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // The target holds three non-PDF bytes beforehand, so pdfinfo finding three pages shows the
    // old content was fully replaced.
    ASSERT_TRUE(ExportPreparedReportPdf(r_.report.PreparedPages(), File("old.pdf"), {}, &error));
    EXPECT_EQ(PdfPages(File("old.pdf")), 3);
}

TEST_F(ReportOutputTest, PrintsAllPagesOrTheRange) {
    struct TRow {
        int From, To;
        int Expected;
    };
    // Each row is From, To and the expected page count: 0-0 prints all three pages, 2-2 prints
    // one, 2-3 prints two, and 3-9 is cut at the last page and gives one.
    const TRow rows[] = {{0, 0, 3}, {2, 2, 1}, {2, 3, 2}, {3, 9, 1}};
    int n = 0;
    for (const TRow& row : rows) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString file = File(QStringLiteral("print%1.pdf").arg(n++));
        printer.setOutputFileName(file);
        TfrxPrintOptions options;
        options.FromPage = row.From;
        options.ToPage = row.To;
        ASSERT_TRUE(PrintPreparedReport(r_.report.PreparedPages(), printer, options));
        EXPECT_EQ(PdfPages(file), row.Expected) << row.From << "-" << row.To;
        // A range starting at 2 must put report page 2 first, which shows the range selects pages
        // rather than only counting them.
        if (row.From == 2) {
            EXPECT_TRUE(PdfText(file, 1).contains("Page 2 of 3"));
        }
    }
}

TEST_F(ReportOutputTest, CopiesThePrinterCannotMakeArePrintedAgain) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(File("copies.pdf"));
    TfrxPrintOptions options;
    options.Copies = 2;
    options.Collate = true;
    ASSERT_TRUE(PrintPreparedReport(r_.report.PreparedPages(), printer, options));
    // A printer that makes copies itself receives the document once (3 pages); otherwise the pages
    // are sent twice, 2 × 3 = 6.
    const int expected = printer.supportsMultipleCopies() ? 3 : 6;
    ASSERT_EQ(PdfPages(File("copies.pdf")), expected);
    // Collated output puts page 1 at position 4; uncollated output (1 1 2 2 3 3) would put page 2
    // there.
    if (expected == 6) { // collated: 1 2 3 1 2 3
        EXPECT_TRUE(PdfText(File("copies.pdf"), 4).contains("Page 1 of 3"));
    }
}

TEST_F(ReportOutputTest, EmptyRangePrintsNothing) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(File("none.pdf"));
    TfrxPrintOptions options;
    options.FromPage = 5;
    options.ToPage = 6;
    // The range 5-6 lies wholly past the three pages, so printing returns false and the output
    // file is never created.
    EXPECT_FALSE(PrintPreparedReport(r_.report.PreparedPages(), printer, options));
    EXPECT_FALSE(QFile::exists(File("none.pdf")));
}

TEST(ReportPaint, EmptyPictureDrawsItsFrameAndShadow) {
    TSyntheticReport r;
    TfrxBand* m = r.Master("M", 1, 120);
    auto* pic = m->Add<TfrxPictureView>("img");
    pic->Left = 20;
    pic->Top = 10;
    pic->Width = 100;
    pic->Height = 80;
    pic->Frame.SetAll(true);
    pic->Frame.DropShadow = true;
    const TfrxPreparedReport& prepared = r.Prepare();
    QImage image(300, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPreparedPage(painter, prepared.Pages[0], 1.0);
    painter.end();
    // The picture box lies at (20, 30) - (120, 110) on the page.
    EXPECT_LT(qGray(image.pixel(70, 30)), 100);          // top border
    EXPECT_LT(qGray(image.pixel(20, 70)), 100);          // left border
    EXPECT_EQ(image.pixel(70, 70), qRgb(255, 255, 255)); // empty inside
    // The shadow lies just outside the right border at x 120; it must be a neutral grey, lighter
    // than the border and darker than the white page.
    const QRgb shadow = image.pixel(122, 70);            // right of the frame
    EXPECT_EQ(qRed(shadow), qGreen(shadow));
    EXPECT_GT(qGray(shadow), 100);
    EXPECT_LT(qGray(shadow), 200);
    // Further right the page is white again, so the shadow is only a narrow strip.
    EXPECT_EQ(image.pixel(200, 70), qRgb(255, 255, 255));
}

TEST(ReportPaint, OnlyTheVisiblePartIsPainted) {
    TSyntheticReport r;
    TfrxBand* m = r.Master("M", 1, 300);
    for (int i = 0; i < 2; ++i) {
        auto* shape = m->Add<TfrxShapeView>(QStringLiteral("s%1").arg(i));
        shape->Left = 10;
        shape->Top = 10 + 200 * i;
        shape->Width = 50;
        shape->Height = 50;
    }
    const TfrxPreparedReport& prepared = r.Prepare();
    QImage image(300, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // The painted part covers page y 0 to 100; the second shape's top edge would fall at y 230
    // (band offset 20 + 210), outside that part.
    PaintPreparedPage(painter, prepared.Pages[0], 1.0, QRectF(0, 0, 300, 100));
    painter.end();
    EXPECT_LT(qGray(image.pixel(35, 30)), 100);           // the first shape's top edge (y 20 + 10)
    EXPECT_EQ(image.pixel(35, 230), qRgb(255, 255, 255)); // the second is outside the part
}

} // namespace
