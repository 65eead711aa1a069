/*
 * Sends prepared pages to a printer or into a PDF. Both paths give the device a zero-margin layout
 * built from a page's paper size, open a QPainter on it and pass each page to PaintPreparedPage,
 * scaled by the device resolution divided by 96. The PDF export first writes the whole document
 * into memory and only then into a QSaveFile that is committed. A failure while making the PDF
 * therefore never touches the target file.
 */
#include "platform/report/ReportOutput.h"

#include <QBuffer>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>

#include "platform/report/ReportPrepared.h"

namespace {

QPageLayout PaperLayout(const TfrxPreparedPage& page) {
    // PaperSize is in report units; dividing by frxMm gives millimetres, e.g. 793.7 units becomes
    // 210 mm.
    const QSizeF mm(page.PaperSize.width() / frxMm, page.PaperSize.height() / frxMm);
    QPageSize size(mm, QPageSize::Millimeter, QString(), QPageSize::FuzzyOrientationMatch);
    // With zero margins, and with setFullPage for printers, the prepared page is painted from the
    // paper's own corner.
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

QString XmlEscaped(const QString& s) {
    // Escapes &, <, > and quotes, so metadata text cannot break the XMP markup.
    return s.toHtmlEscaped();
}

} // namespace

bool PrintPreparedReport(const TfrxPreparedReport& report, QPrinter& printer,
                         const TfrxPrintOptions& options) {
    const int count = report.Count();
    int from = 1;
    int to = count;
    // Example with 5 pages: FromPage 2 and ToPage 0 give pages 2 to 5; FromPage 4 and ToPage 9
    // give 4 to 5; FromPage 6 gives from > to, so the function returns false.
    if (options.FromPage > 0) {
        from = std::max(1, options.FromPage);
        to = std::min(count, options.ToPage > 0 ? options.ToPage : count);
    }
    // This check comes before Pages is indexed, so an empty report is never indexed.
    if (count == 0 || from > to) return false;
    printer.setFullPage(true);
    // The layout is set once, so the whole run uses the paper of the first printed page.
    printer.setPageLayout(PaperLayout(report.Pages[static_cast<size_t>(from - 1)]));
    printer.setCollateCopies(options.Collate);
    printer.setCopyCount(std::max(1, options.Copies));
    // Copies the printer does not make itself are printed here.
    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, options.Copies);
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // Report units are 1/96 inch, so a 600 dpi printer gives a scale of 6.25.
    const double scale = printer.resolution() / 96.0;
    bool first = true;
    auto printPage = [&](int n) {
        // newPage is called only between pages; calling it before the first would leave a blank
        // sheet.
        if (!first) printer.newPage();
        first = false;
        PaintPreparedPage(painter, report.Pages[static_cast<size_t>(n - 1)], scale);
    };
    // Collated copies repeat the range (1,2,1,2); uncollated copies repeat each page (1,1,2,2).
    if (options.Collate) {
        for (int c = 0; c < copies; ++c)
            for (int n = from; n <= to; ++n) printPage(n);
    } else {
        for (int n = from; n <= to; ++n)
            for (int c = 0; c < copies; ++c) printPage(n);
    }
    return painter.end();
}

bool WritePreparedReportPdf(const TfrxPreparedReport& report, QIODevice& device, const TfrxPdfInfo& info) {
    if (report.Count() == 0) return false;
    QPdfWriter writer(&device);
    // This resolution gives a scale of 3.125 below.
    writer.setResolution(300);
    writer.setPageLayout(PaperLayout(report.Pages.front()));
    writer.setTitle(info.Title);
    writer.setCreator(info.Creator);
    const QString xmp =
        QStringLiteral("<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>"
                       "<x:xmpmeta xmlns:x='adobe:ns:meta/'>"
                       "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
                       "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
                       "xmlns:xmp='http://ns.adobe.com/xap/1.0/'>"
                       "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>%1</rdf:li></rdf:Alt></dc:title>"
                       "<dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>"
                       "<dc:description><rdf:Alt><rdf:li xml:lang='x-default'>%3</rdf:li></rdf:Alt>"
                       "</dc:description>"
                       "<xmp:CreatorTool>%4</xmp:CreatorTool>"
                       "</rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>")
            .arg(XmlEscaped(info.Title), XmlEscaped(info.Author), XmlEscaped(info.Subject),
                 XmlEscaped(info.Creator));
    writer.setDocumentXmpMetadata(xmp.toUtf8());
    QPainter painter;
    if (!painter.begin(&writer)) return false;
    const double scale = writer.resolution() / 96.0;
    for (int n = 0; n < report.Count(); ++n) {
        const TfrxPreparedPage& page = report.Pages[static_cast<size_t>(n)];
        if (n > 0) {
            // The layout is set before newPage, so the new page takes its own paper size.
            writer.setPageLayout(PaperLayout(page));
            writer.newPage();
        }
        PaintPreparedPage(painter, page, scale);
    }
    return painter.end();
}

bool ExportPreparedReportPdf(const TfrxPreparedReport& report, const QString& fileName,
                             const TfrxPdfInfo& info, QString* error) {
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        return false;
    };
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (!WritePreparedReportPdf(report, buffer, info))
            return fail(QStringLiteral("The PDF document could not be made: ") + fileName);
    }
    QSaveFile file(fileName);
    // If no temporary file can be made, open fails instead of writing straight into fileName.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString() + QStringLiteral(": ") + fileName);
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        // Cancelling makes the partly written temporary file be discarded rather than committed.
        file.cancelWriting();
        return fail(why + QStringLiteral(": ") + fileName);
    }
    // commit replaces fileName with the temporary file; if it fails, the target is left as it was.
    if (!file.commit()) return fail(file.errorString() + QStringLiteral(": ") + fileName);
    return true;
}
