#pragma once
// The report window: fills the report template from the project when it is first shown (and
// again after the print options change), shows the prepared pages in the preview, prints them
// and exports them as PDF.

#include <QDialog>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

#include "platform/report/ReportOutput.h"
#include "report/FillReport.h"
#include "report/ReportTemplate.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QStatusBar;
class QToolBar;
class QWidget;
class TColorParameter;
class TFormPrintPreviewOptions;
class TParameters;
class TTntSaveDialog;
class TfrxPreview;

class TFormPrintPreview : public QDialog {
    Q_OBJECT
public:
    // The zoom step of the zoom buttons.
    static constexpr double ZoomStep = 0.25;

    TFormPrintPreview(QWidget* owner, TParameters* project);
    ~TFormPrintPreview() override;

    // Renders the plate drawing for the report's two drawing pictures; unset: they stay empty.
    TRenderPictureEvent OnRenderPicture;
    // The text in a drawing picture's frame where the drawing gives no picture.
    int32_t NoPictureText = TextId::DrawingNeedsOpenGL;

    // ---- environment (replaceable in tests) ----
    TViewTextSource Texts;                        // the language's texts
    TReportFillSteps FillSteps;                   // DefaultReportFillSteps()
    std::function<std::string()> ProgramVersion;  // the program file's version text
    std::function<std::u16string()> ImagesFolder; // ".../Quelvo Shared/products/images/"
    std::function<QStringList()> PrinterNames;    // the installed printers
    // Shows the print dialog for the printer with the page bounds; true on OK.
    std::function<bool(QPrinter& printer, int minPage, int maxPage)> ExecPrintDialog;
    // Shows the save dialog; true when a file was chosen.
    std::function<bool(TTntSaveDialog& dialog)> ExecSaveDialog;
    // Shows the print options dialog; its result (QDialog::Accepted on OK).
    std::function<int(TFormPrintPreviewOptions& dialog)> ExecOptionsDialog;
    // Shows an error box.
    std::function<void(const QString& message)> ShowError;

    // ---- the parts ----
    TfrxReport* Report() const { return report_.get(); }
    TReportTables& Tables() { return tables_; }
    TfrxPreview* Preview() const { return frxPreview1; }
    QImage& PictureBuffer() { return pictureBuffer_; }

    // ---- handlers ----
    void FillReport();
    // Fills, prepares and shows the report (as on the first show).
    void PrepareAndShow();
    void actPrintExecute();
    void actExportPDFExecute();
    void actFirstPageExecute();
    void actPriorPageExecute();
    void actNextPageExecute();
    void actLastPageExecute();
    void actZoomInExecute();
    void actZoomOutExecute();
    void actShowPropertiesExecute();
    void actClosePreviewExecute();
    void cbZoomPercentageChange();
    void edCurrentPageExit();
    void frxPreview1PageChanged(int page);

    // Controls, named as their objects.
    QWidget* panelToolbarMain = nullptr;
    QToolBar* toolbarPrintPreviewMain = nullptr;
    QLabel* imgQuelvoLogo = nullptr;
    QWidget* panelMain = nullptr;
    TfrxPreview* frxPreview1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QComboBox* cbZoomPercentage = nullptr;
    QLineEdit* edCurrentPage = nullptr;
    QAction* actPrint = nullptr;
    QAction* actExportPDF = nullptr;
    QAction* actZoomIn = nullptr;
    QAction* actZoomOut = nullptr;
    QAction* actFirstPage = nullptr;
    QAction* actPriorPage = nullptr;
    QAction* actNextPage = nullptr;
    QAction* actLastPage = nullptr;
    QAction* actShowProperties = nullptr;
    QAction* actClosePreview = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // A wheel turned over the window scrolls the preview (horizontally with Ctrl), never zooms.
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildControls();
    void ApplyTexts();
    void ApplyColors(const TColorParameter& colors);
    TfrxPdfInfo PdfInfo() const;
    std::u16string Text(int32_t id) const { return Texts ? Texts(id) : std::u16string(); }

    TParameters* project_; // not owned
    TReportTables tables_;
    std::unique_ptr<TfrxReport> report_;
    QImage pictureBuffer_;
    bool shown_ = false;
};

// The print-preview command of the main window: hourglass cursor, the report window owned by
// the main window for the project, sized as the main window, with the drawing callback; shown
// modally and freed; the cursor is restored also after a failure, and a failure goes to the
// error box. `prepare` (may be empty) is called on the window before it is shown (colours).
void ShowPrintPreview(QWidget* mainWindow, TParameters* project, TRenderPictureEvent onRenderPicture,
                      const std::function<void(TFormPrintPreview&)>& prepare = {});
