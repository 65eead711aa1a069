#pragma once
// Memo text: the page expressions, the small set of HTML tags and the laid-out text document.

#include <QString>

#include <memory>
#include <vector>

#include "platform/report/ReportObjects.h"

class QTextDocument;

// Replaces "[PAGE#]", "[TOTALPAGES]" and "[n + <PAGE#>]" (n an integer); any other bracketed
// text stays as it stands.
QString EvaluatePageExpressions(const QString& text, int page, int totalPages);

// One run of text with its style.
struct TfrxTextRun {
    QString Text;
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    int VerticalShift = 0; // -1 subscript, +1 superscript
};
// Paragraphs of runs: CR LF, LF or CR start a new paragraph. With html the tags <b> <i> <u>
// <sub> <sup> and their closing tags switch the style; every other character prints as it is.
std::vector<std::vector<TfrxTextRun>> ParseMemoText(const QString& text, bool html);

// A laid-out memo text.
struct TfrxTextLayout {
    std::shared_ptr<QTextDocument> Document;
    double Width = 0;      // the layout width (without gaps)
    double Height = 0;     // the height of all lines
    double IdealWidth = 0; // the width of the longest line
    // The width of the longest line when lines break only between words: more than Width when
    // a word is wider than the layout width and had to be broken inside (else at most Width).
    double WordWidth = 0;
    std::vector<double> LineBottoms; // in document units, ascending
    QString PlainText;
};
// Lays the text out in the memo's font and alignment for a box width (the gaps are taken off).
TfrxTextLayout LayoutMemoText(const TfrxMemoView& memo, const QString& text, double boxWidth);
