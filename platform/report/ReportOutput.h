#pragma once
// Printing prepared pages through a QPrinter and exporting them as a PDF file.

#include <QString>

class QIODevice;
class QPrinter;
class TfrxPreparedReport;

struct TfrxPrintOptions {
    int FromPage = 0; // 0: all pages
    int ToPage = 0;
    int Copies = 1;
    bool Collate = true;
};

// Prints the pages (all, or FromPage ... ToPage clamped to the report) on the printer, page
// after page at the paper's own size. Copies the printer cannot make itself are printed again
// (collated: the whole range per copy; else each page per copy). False when the printer
// cannot be started or the range holds no page.
bool PrintPreparedReport(const TfrxPreparedReport& report, QPrinter& printer,
                         const TfrxPrintOptions& options);

struct TfrxPdfInfo {
    QString Title;
    QString Author;
    QString Subject;
    QString Creator;
};

// Writes the pages as a PDF document (A4, 300 dpi, text kept as text) into the device.
bool WritePreparedReportPdf(const TfrxPreparedReport& report, QIODevice& device, const TfrxPdfInfo& info);
// Writes the PDF into memory, then into a temporary file beside fileName that is renamed to it,
// so that a failed export leaves no partial file. False with the reason in *error.
bool ExportPreparedReportPdf(const TfrxPreparedReport& report, const QString& fileName,
                             const TfrxPdfInfo& info, QString* error);
