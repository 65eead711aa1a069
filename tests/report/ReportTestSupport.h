#pragma once
// Helpers of the report window tests: a project document over the language loader, and
// reading back PDF files with the poppler tools.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

#include "project/ProjectDocument.h"
#include "tests/project/ui/UiTestSupport.h"

// The language loader (English) and a new project whose texts come from it, saved under the
// name "name.rzq" in the temporary folder.
class TReportFixture : public TLanguageFixture {
protected:
    void SetUp() override {
        TLanguageFixture::SetUp();
        if (HasFatalFailure()) return;
        TGetResources* loader = LanguageLoader.get();
        project_ = std::make_unique<TParameters>([loader](int32_t id) { return loader->GetText(id); });
        project_->NewProject();
        project_->FileName = (temp_.Path() / "name.rzq").string();
    }
    void TearDown() override {
        project_.reset();
        TLanguageFixture::TearDown();
    }
    std::u16string Text(int32_t id) const { return LanguageLoader->GetText(id); }

    std::unique_ptr<TParameters> project_;
};

// Runs a poppler tool on a file and answers its standard output ("" when it fails).
inline QString RunTool(const QString& tool, const QStringList& args) {
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The page count pdfinfo reports; -1 when it cannot read the file.
inline int PdfPageCount(const QString& file) {
    const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
    for (const QString& line : info.split(u'\n'))
        if (line.startsWith(QLatin1String("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

// The text of page n (1-based) as pdftotext gives it.
inline QString PdfPageText(const QString& file, int n) {
    return RunTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"), QString::number(n),
                    QStringLiteral("-layout"), file, QStringLiteral("-")});
}
