/*
 * Shows the filled report in a modal preview window, with a toolbar for printing, PDF export,
 * zoom, page stepping and the report options. The constructor installs default hooks that a caller
 * may replace before the window shows: texts, fill steps, program version, picture folder, printer
 * list, the print, save and options dialogs, and the error display. The first show fills the
 * template through FillReport, prepares its pages and hands them to the preview control. The
 * toolbar stays disabled until the report signals the end of a document. An accepted options
 * dialog fills and prepares the whole report again. ShowPrintPreview builds and runs the window
 * and shows any std::exception as an error message.
 */
#include "report/PrintPreview.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <exception>

#include "platform/report/ReportPreview.h"
#include "platform/win/VersionInfo.h"
#include "project/Extini_nav.h"
#include "project/GetResources.h"
#include "project/Paths.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"
#include "project/ui/MyTntDialogs.h"
#include "report/PrintPreviewOptions.h"

namespace {

enum : int32_t {
    TextCaption = TextId::PrintPreview,
    TextPrint = TextId::Print,
    TextExportPdf = TextId::ExportAsPDF,
    TextFirst = TextId::FirstPage,
    TextPrior = TextId::PreviousPage,
    TextNext = TextId::NextPage,
    TextLast = TextId::LastPage,
    TextZoomIn = TextId::Increase,
    TextZoomOut = TextId::Decrease,
    TextProperties = TextId::PrintPreviewIsBeingProcessed,
    TextClose = TextId::Close,
    TextWholePage = TextId::WholePage,
    TextPageWidth = TextId::PageWidth,
    TextReportHeadline = TextId::QuelvoHelmquad,
};

// Image indexes of the actions.
enum : int {
    ImgZoomIn = 0,
    ImgZoomOut = 1,
    ImgPrior = 2,
    ImgNext = 3,
    ImgFirst = 4,
    ImgLast = 5,
    ImgPrint = 6,
    ImgProperties = 7,
    ImgClose = 8,
    ImgPdf = 9
};

QString QText(const std::u16string& s) {
    return QString::fromStdU16String(s);
}

// A colour value of the scheme: plain values are $00BBGGRR, the others are system colours
// (button face and window text from the application's palette).
QColor SchemeColor(int32_t value) {
    // A value with a zero top byte is read as 0x00BBGGRR: 0x00336699 gives red 0x99, green 0x66
    // and blue 0x33. Any value with a nonzero top byte other than ColorWindowText falls back to
    // the palette's button colour.
    const auto v = static_cast<uint32_t>(value);
    if ((v & 0xFF000000u) == 0)
        return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                      static_cast<int>((v >> 16) & 0xFF));
    if (value == ColorWindowText) return QApplication::palette().color(QPalette::WindowText);
    return QApplication::palette().color(QPalette::Button);
}

// Neutral 16 x 16 button images, drawn in code, in the order of the image indexes.
QIcon ButtonImage(int index) {
    // Premultiplied ARGB filled transparent, so only the strokes show over the toolbar's gradient.
    QImage img(16, 16, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink(40, 60, 90);
    p.setPen(QPen(ink, 1.6));
    // A filled triangle 6 wide and 10 high starting at x: with right set it points right with its
    // tip at x + 6; otherwise it points left with its tip at x.
    auto triangle = [&](bool right, double x) {
        QPainterPath path;
        if (right) {
            path.moveTo(x, 3);
            path.lineTo(x + 6, 8);
            path.lineTo(x, 13);
        } else {
            path.moveTo(x + 6, 3);
            path.lineTo(x, 8);
            path.lineTo(x + 6, 13);
        }
        path.closeSubpath();
        p.fillPath(path, ink);
    };
    switch (index) {
    case ImgZoomIn:
    case ImgZoomOut:
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
        p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
        // Both zoom images share the magnifier and the horizontal stroke; only zoom-in adds the
        // vertical stroke that makes a plus.
        if (index == ImgZoomIn) p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
        break;
    case ImgPrior:
        triangle(false, 5);
        break;
    case ImgNext:
        triangle(true, 5);
        break;
    case ImgFirst:
        // First page is a bar at the left before a left-pointing triangle; last page mirrors this
        // with the bar at the right.
        p.drawLine(QPointF(3.5, 3), QPointF(3.5, 13));
        triangle(false, 6);
        break;
    case ImgLast:
        p.drawLine(QPointF(12.5, 3), QPointF(12.5, 13));
        triangle(true, 4);
        break;
    case ImgPrint:
        p.drawRect(QRectF(1.5, 6.5, 13, 6));
        p.drawRect(QRectF(4.5, 1.5, 7, 5));
        // The white fill hides the printer body's outline behind the paper before the paper's own
        // outline is drawn.
        p.fillRect(QRectF(4.5, 10.5, 7, 4), Qt::white);
        p.drawRect(QRectF(4.5, 10.5, 7, 4));
        break;
    case ImgProperties:
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        for (double y : {5.0, 8.0, 11.0}) p.drawLine(QPointF(4.5, y), QPointF(11.5, y));
        break;
    case ImgClose:
        p.drawLine(QPointF(3.5, 3.5), QPointF(12.5, 12.5));
        p.drawLine(QPointF(12.5, 3.5), QPointF(3.5, 12.5));
        break;
    // Covers ImgPdf and any index not listed above.
    default: { // the PDF page
        p.drawRect(QRectF(2.5, 1.5, 11, 13));
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(6);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(170, 20, 20));
        p.drawText(QRectF(2, 4, 12, 8), Qt::AlignCenter, QStringLiteral("PDF"));
        break;
    }
    }
    p.end();
    return QIcon(QPixmap::fromImage(img));
}

// A neutral logo: a blue-grey bar with light lettering-like stripes.
QPixmap NeutralLogo(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    // For the 138 x 39 logo, the bar spans 130 x 27 from (4, 6), and the stripe spans 114 x 4 from
    // (12, 17).
    p.fillRect(QRect(4, 6, w - 8, h - 12), QColor(70, 95, 130));
    p.fillRect(QRect(12, h / 2 - 2, w - 24, 4), QColor(200, 210, 225));
    p.end();
    return QPixmap::fromImage(img);
}

std::string DefaultProgramVersion() {
    const QString program = QCoreApplication::applicationFilePath();
    // An empty executable path gives an empty version, which PdfInfo then leaves out of the
    // creator field.
    return program.isEmpty() ? std::string() : Win::GetFileVersionString(program.toStdString());
}

std::u16string DefaultImagesFolder() {
    const auto common = GetCommonFilesFolder();
    // Without a common files folder the result is empty, and LoadArticlePicture then leaves the
    // article picture empty.
    return common ? *common + u"Quelvo Shared/products/images/" : std::u16string();
}

} // namespace

TFormPrintPreview::TFormPrintPreview(QWidget* owner, TParameters* project)
    : QDialog(owner), project_(project) {
    setObjectName("FormPrintPreview");
    // Texts come from the loaded language when there is one, otherwise from the project; with
    // neither they stay unset.
    if (LanguageLoader) {
        TGetResources* loader = LanguageLoader.get();
        Texts = [loader](int32_t id) { return loader->GetText(id); };
    } else if (project_) {
        Texts = project_->Texts;
    }
    FillSteps = DefaultReportFillSteps();
    ProgramVersion = DefaultProgramVersion;
    ImagesFolder = DefaultImagesFolder;
    PrinterNames = [] { return QPrinterInfo::availablePrinterNames(); };
    // The print dialog allows page ranges but not printing to a file, and it opens with the full
    // range minPage..maxPage selected.
    ExecPrintDialog = [this](QPrinter& printer, int minPage, int maxPage) {
        QPrintDialog dialog(&printer, this);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
        dialog.setMinMax(minPage, maxPage);
        dialog.setFromTo(minPage, maxPage);
        return dialog.exec() == QDialog::Accepted;
    };
    ExecSaveDialog = [](TTntSaveDialog& dialog) { return dialog.Execute(); };
    ExecOptionsDialog = [](TFormPrintPreviewOptions& dialog) { return dialog.exec(); };
    ShowError = [](const QString& message) { LocalizedMessageDlg(message, mtError, {mbOK}, 0); };

    report_ = CreateReportTemplate(tables_);
    // The toolbar is disabled while the report engine builds a document and enabled again at the
    // end; the end handler is the only code here that enables it. Both handlers run only during
    // report generation, after BuildControls has created the toolbar.
    report_->OnBeginDoc = [this] { toolbarPrintPreviewMain->setEnabled(false); };
    report_->OnEndDoc = [this] { toolbarPrintPreviewMain->setEnabled(true); };

    // Must run before ApplyTexts and ApplyColors, which use the actions, zoom list and toolbar
    // panel that BuildControls creates.
    BuildControls();
    ApplyTexts();
    if (project_ && project_->Colors) ApplyColors(*project_->Colors);
}

TFormPrintPreview::~TFormPrintPreview() {
    // Detaches the preview from the report's prepared pages before the form's members are torn
    // down.
    if (frxPreview1) frxPreview1->SetPreparedReport(nullptr);
    project_ = nullptr;
}

void TFormPrintPreview::BuildControls() {
    resize(792, 573);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(8);
    setFont(f);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    panelToolbarMain = new QWidget(this);
    panelToolbarMain->setObjectName("panelToolbarMain");
    panelToolbarMain->setFixedHeight(41);
    panelToolbarMain->setAutoFillBackground(true);
    auto* top = new QHBoxLayout(panelToolbarMain);
    top->setContentsMargins(0, 0, 0, 0);
    toolbarPrintPreviewMain = new QToolBar(panelToolbarMain);
    toolbarPrintPreviewMain->setObjectName("toolbarPrintPreviewMain");
    toolbarPrintPreviewMain->setIconSize(QSize(16, 16));
    // Starts disabled, so nothing can be printed, exported or zoomed before the report has
    // finished a document.
    toolbarPrintPreviewMain->setEnabled(false);
    top->addWidget(toolbarPrintPreviewMain, 1);
    auto* logoPanel = new QWidget(panelToolbarMain);
    logoPanel->setFixedSize(138, 39);
    imgQuelvoLogo = new QLabel(logoPanel);
    imgQuelvoLogo->setObjectName("imgQuelvoLogo");
    imgQuelvoLogo->setGeometry(0, 0, 138, 39);
    imgQuelvoLogo->setScaledContents(true);
    imgQuelvoLogo->setPixmap(NeutralLogo(138, 39));
    top->addWidget(logoPanel);
    layout->addWidget(panelToolbarMain);

    panelMain = new QWidget(this);
    panelMain->setObjectName("panelMain");
    auto* mainLayout = new QVBoxLayout(panelMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    frxPreview1 = new TfrxPreview(panelMain);
    frxPreview1->setObjectName("frxPreview1");
    // Set before edCurrentPage exists, which is why frxPreview1PageChanged checks that pointer.
    frxPreview1->OnPageChanged = [this](int page) { frxPreview1PageChanged(page); };
    mainLayout->addWidget(frxPreview1);
    layout->addWidget(panelMain, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    // Creates each action as a child of the form, with its drawn image, and routes its triggered
    // signal to the given member handler.
    auto action = [this](QAction*& a, const char* name, int image, void (TFormPrintPreview::*handler)()) {
        a = new QAction(this);
        a->setObjectName(name);
        a->setIcon(ButtonImage(image));
        connect(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    action(actPrint, "actPrint", ImgPrint, &TFormPrintPreview::actPrintExecute);
    action(actExportPDF, "actExportPDF", ImgPdf, &TFormPrintPreview::actExportPDFExecute);
    action(actZoomIn, "actZoomIn", ImgZoomIn, &TFormPrintPreview::actZoomInExecute);
    action(actZoomOut, "actZoomOut", ImgZoomOut, &TFormPrintPreview::actZoomOutExecute);
    action(actFirstPage, "actFirstPage", ImgFirst, &TFormPrintPreview::actFirstPageExecute);
    action(actPriorPage, "actPriorPage", ImgPrior, &TFormPrintPreview::actPriorPageExecute);
    action(actNextPage, "actNextPage", ImgNext, &TFormPrintPreview::actNextPageExecute);
    action(actLastPage, "actLastPage", ImgLast, &TFormPrintPreview::actLastPageExecute);
    action(actShowProperties, "actShowProperties", ImgProperties,
           &TFormPrintPreview::actShowPropertiesExecute);
    action(actClosePreview, "actClosePreview", ImgClose, &TFormPrintPreview::actClosePreviewExecute);

    QToolBar* tb = toolbarPrintPreviewMain;
    auto button = [tb](QAction* a, const char* name) {
        tb->addAction(a);
        // Names the button widget the toolbar creates for the action, so the button can be found
        // by name.
        tb->widgetForAction(a)->setObjectName(name);
    };
    button(actPrint, "tbPrint");
    button(actExportPDF, "tbExportPDF");
    tb->addSeparator();
    // The button left of the zoom list zooms out, the one right of it zooms in.
    button(actZoomOut, "tbZoomIn");
    cbZoomPercentage = new QComboBox(tb);
    cbZoomPercentage->setObjectName("cbZoomPercentage");
    cbZoomPercentage->setFixedWidth(73);
    cbZoomPercentage->setEditable(false);
    tb->addWidget(cbZoomPercentage);
    button(actZoomIn, "tbZoomOut");
    tb->addSeparator();
    button(actFirstPage, "tbFirstPage");
    button(actPriorPage, "tbPriorPage");
    // The page box takes up to six digits.
    constexpr int kMaxPageNumber = 999'999;
    edCurrentPage = new QLineEdit(tb);
    edCurrentPage->setObjectName("edCurrentPage");
    edCurrentPage->setFixedWidth(43);
    edCurrentPage->setValidator(new QIntValidator(1, kMaxPageNumber, edCurrentPage));
    edCurrentPage->setText(QStringLiteral("1"));
    // The form filters this box's events so that a typed page is committed on focus loss and on
    // Enter (see eventFilter).
    edCurrentPage->installEventFilter(this);
    tb->addWidget(edCurrentPage);
    button(actNextPage, "tbNextPage");
    button(actLastPage, "tbLastPage");
    tb->addSeparator();
    button(actShowProperties, "tbShowProperties");
    tb->addSeparator();
    button(actClosePreview, "tbClosePreview");

    // activated fires only on a user's choice, not on setCurrentIndex, so PrepareAndShow calls
    // cbZoomPercentageChange itself.
    connect(cbZoomPercentage, qOverload<int>(&QComboBox::activated), this,
            [this] { cbZoomPercentageChange(); });
}

void TFormPrintPreview::ApplyTexts() {
    setWindowTitle(QText(Text(TextCaption)));
    const std::pair<QAction*, int32_t> hints[] = {
        {actPrint, TextPrint},       {actExportPDF, TextExportPdf}, {actFirstPage, TextFirst},
        {actPriorPage, TextPrior},   {actNextPage, TextNext},       {actLastPage, TextLast},
        {actZoomIn, TextZoomIn},     {actZoomOut, TextZoomOut},     {actShowProperties, TextProperties},
        {actClosePreview, TextClose}};
    for (const auto& [a, id] : hints) {
        a->setText(QText(Text(id)));
        a->setToolTip(QText(Text(id)));
    }
    // Cleared first, so repeated calls do not add duplicate entries. The item order (25, 50, 75,
    // 100 %, whole page, page width) is the index order that cbZoomPercentageChange decodes.
    cbZoomPercentage->clear();
    cbZoomPercentage->addItems({QStringLiteral("25 %"), QStringLiteral("50 %"), QStringLiteral("75 %"),
                                QStringLiteral("100 %"), QText(Text(TextWholePage)),
                                QText(Text(TextPageWidth))});
}

void TFormPrintPreview::ApplyColors(const TColorParameter& colors) {
    QPalette p = palette();
    p.setColor(QPalette::Window, SchemeColor(colors.GetColor(ColorBackground)));
    setPalette(p);
    QPalette panel = panelToolbarMain->palette();
    // The panel behind the toolbar and logo takes the gradient's end colour, so the area to the
    // right of the toolbar continues it.
    panel.setColor(QPalette::Window, SchemeColor(colors.GetColor(ColorToolbarEnd)));
    panelToolbarMain->setPalette(panel);
    // A horizontal gradient from the start colour at the left to the end colour at the right, with
    // the hot-track colour behind a hovered button.
    toolbarPrintPreviewMain->setStyleSheet(
        QStringLiteral(
            "QToolBar#toolbarPrintPreviewMain { border: none; background: qlineargradient(x1:0, y1:0, "
            "x2:1, y2:0, stop:0 %1, stop:1 %2); } QToolBar#toolbarPrintPreviewMain QToolButton:hover "
            "{ background: %3; }")
            .arg(SchemeColor(colors.GetColor(ColorToolbarStart)).name(),
                 SchemeColor(colors.GetColor(ColorToolbarEnd)).name(),
                 SchemeColor(colors.GetColor(ColorHotTrack)).name()));
}

// ---- showing ------------------------------------------------------------------------------------

void TFormPrintPreview::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show fills and prepares the report; later shows keep the pages already
    // prepared.
    if (shown_) return;
    shown_ = true;
    PrepareAndShow();
}

void TFormPrintPreview::FillReport() {
    TReportContext ctx;
    ctx.Project = project_;
    ctx.Record = project_ ? project_->SelectedAnchor : nullptr;
    ctx.Texts = Texts;
    ctx.Report = report_.get();
    ctx.Tables = &tables_;
    ctx.ProgramVersion = ProgramVersion ? ProgramVersion() : std::string();
    ctx.ImagesFolder = ImagesFolder ? ImagesFolder() : std::u16string();
    ctx.NoPictureText = NoPictureText;
    // Without the form's OnRenderPicture, the context's callback stays unset and RenderPictures
    // leaves both drawing pictures alone.
    if (OnRenderPicture) {
        ctx.OnRenderPicture = [this](int w, int h, QImage& target) {
            // The member buffer is reset before each rendering, so a callback that leaves it
            // untouched yields a null image, and the frame then shows the no-picture note.
            pictureBuffer_ = QImage();
            OnRenderPicture(w, h, pictureBuffer_);
            target = pictureBuffer_;
        };
    }
    ::FillReport(ctx, FillSteps);
}

void TFormPrintPreview::PrepareAndShow() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct TCursorGuard {
        // Restores the cursor on every way out of PrepareAndShow, including an exception from
        // filling or preparing.
        ~TCursorGuard() { QApplication::restoreOverrideCursor(); }
    } guard;
    toolbarPrintPreviewMain->setEnabled(false);
    // Detached before filling, so the preview never shows pages while PrepareReport rebuilds them.
    frxPreview1->SetPreparedReport(nullptr);
    FillReport();
    report_->PrepareReport();
    frxPreview1->SetPreparedReport(&report_->PreparedPages());
    // Index 3 is 100 %; it is applied by calling the handler, because setting the index raises no
    // activated signal.
    cbZoomPercentage->setCurrentIndex(3);
    cbZoomPercentageChange();
    frxPreview1->setFocus();
}

// ---- toolbar ------------------------------------------------------------------------------------

void TFormPrintPreview::actPrintExecute() {
    const int count = report_->PreparedPageCount();
    // With no prepared pages there is nothing to print, and no dialog opens.
    if (count == 0) return;
    // An unset PrinterNames hook skips this check; an empty printer list shows the no-printer
    // error instead of the dialog.
    if (PrinterNames && PrinterNames().isEmpty()) {
        ShowError(QText(Text(TextId::NoPrinterInstalled)));
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // The dialog offers pages 1..count; a cancelled dialog or a missing hook ends without
    // printing.
    if (!ExecPrintDialog || !ExecPrintDialog(printer, 1, count)) return;
    // Redraws the form at once, where the dialog covered it, before the blocking print call.
    repaint();
    TfrxPrintOptions options;
    options.Copies = printer.copyCount();
    options.Collate = printer.collateCopies();
    // From and to are set only when the user chose a page range; otherwise the options keep their
    // defaults.
    if (printer.printRange() == QPrinter::PageRange) {
        options.FromPage = printer.fromPage();
        options.ToPage = printer.toPage();
    }
    if (!PrintPreparedReport(report_->PreparedPages(), printer, options)) {
        const std::u16string text = Text(TextId::ReportNotPrinted);
        std::u16string message;
        // Fills the printer name into the message text; when formatting fails, the unformatted
        // text is shown.
        ShowError(QText(WideFormat(text, {TFormatArg::Of(printer.printerName().toStdU16String())}, message)
                            ? message
                            : text));
    }
}

TfrxPdfInfo TFormPrintPreview::PdfInfo() const {
    const std::string version = ProgramVersion ? ProgramVersion() : std::string();
    const QString program = QStringLiteral("Quelvo Helmquad");
    TfrxPdfInfo info;
    info.Title = QText(Text(TextReportHeadline));
    info.Author = program;
    info.Subject = program + QStringLiteral(" calculation report");
    // The creator field carries the program name, followed by the version when one is known.
    info.Creator =
        version.empty() ? program : program + QStringLiteral(" ") + QString::fromStdString(version);
    return info;
}

void TFormPrintPreview::actExportPDFExecute() {
    TTntSaveDialog dialog(this);
    dialog.Title = QText(Text(TextExportPdf));
    dialog.DefaultExt = QStringLiteral("pdf");
    dialog.Filter = QStringLiteral("*.pdf|*.pdf");
    // The dialog asks before overwriting and requires an existing folder.
    dialog.Options = TOpenOptions{ofOverwritePrompt, ofHideReadOnly, ofPathMustExist, ofEnableSizing};
    if (!ExecSaveDialog || !ExecSaveDialog(dialog)) return;
    repaint();
    QString error;
    // On failure the export puts its message into error, which is shown as it is.
    if (!ExportPreparedReportPdf(report_->PreparedPages(), dialog.FileName(), PdfInfo(), &error))
        ShowError(error);
}

void TFormPrintPreview::actFirstPageExecute() {
    frxPreview1->First();
    // Writes back whatever page the preview ends on, so the box stays in step even when the page
    // does not change; the other three page steps do the same.
    edCurrentPage->setText(QString::number(frxPreview1->PageNo()));
}

void TFormPrintPreview::actPriorPageExecute() {
    frxPreview1->Prior();
    edCurrentPage->setText(QString::number(frxPreview1->PageNo()));
}

void TFormPrintPreview::actNextPageExecute() {
    frxPreview1->Next();
    edCurrentPage->setText(QString::number(frxPreview1->PageNo()));
}

void TFormPrintPreview::actLastPageExecute() {
    frxPreview1->Last();
    edCurrentPage->setText(QString::number(frxPreview1->PageNo()));
}

void TFormPrintPreview::actZoomInExecute() {
    // Adds ZoomStep to the current factor; zoom-out subtracts it. No limit is applied here.
    frxPreview1->SetZoom(frxPreview1->Zoom() + ZoomStep);
}

void TFormPrintPreview::actZoomOutExecute() {
    frxPreview1->SetZoom(frxPreview1->Zoom() - ZoomStep);
}

void TFormPrintPreview::cbZoomPercentageChange() {
    const int index = cbZoomPercentage->currentIndex();
    // Indexes 0..3 map to 0.25 * (index + 1), so index 1 gives 0.5 and index 3 gives 1.0. Indexes
    // 4 and 5 switch to the whole-page and page-width modes, and -1 (an empty list) changes
    // nothing.
    if (index >= 0 && index <= 3)
        frxPreview1->SetZoom(0.25 * (index + 1));
    else if (index == 4)
        frxPreview1->SetZoomMode(TfrxZoomMode::WholePage);
    else if (index == 5)
        frxPreview1->SetZoomMode(TfrxZoomMode::PageWidth);
    // Focus goes back to the preview so keys and the wheel act on the pages.
    frxPreview1->setFocus();
}

void TFormPrintPreview::edCurrentPageExit() {
    bool ok = false;
    // Text that is not a number, such as an empty box, leaves the page unchanged. The box is then
    // rewritten with the preview's actual page, which undoes any entry the preview did not take.
    const int value = edCurrentPage->text().toInt(&ok);
    if (ok && value != frxPreview1->PageNo()) frxPreview1->SetPageNo(value);
    edCurrentPage->setText(QString::number(frxPreview1->PageNo()));
}

void TFormPrintPreview::frxPreview1PageChanged(int page) {
    // The comparison avoids rewriting the box while it already shows the page.
    if (edCurrentPage && edCurrentPage->text().toInt() != page) edCurrentPage->setText(QString::number(page));
}

void TFormPrintPreview::actShowPropertiesExecute() {
    TFormPrintPreviewOptions dialog(this, project_, Texts);
    // Accepted options fill and prepare the whole report again; a cancelled dialog or a missing
    // hook keeps the current pages.
    if (ExecOptionsDialog && ExecOptionsDialog(dialog) == QDialog::Accepted) PrepareAndShow();
}

void TFormPrintPreview::actClosePreviewExecute() {
    close();
}

// ---- keys -----------------------------------------------------------------------------------------

void TFormPrintPreview::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFormPrintPreview::wheelEvent(QWheelEvent* event) {
    const QPoint d = event->angleDelta();
    // Uses the vertical wheel delta, and the horizontal one only when there is no vertical
    // movement; the Ctrl state is passed along.
    frxPreview1->MouseWheelScroll(d.y() != 0 ? d.y() : d.x(),
                                  event->modifiers().testFlag(Qt::ControlModifier));
    // Accepted so the wheel event does not travel on to parent widgets.
    event->accept();
}

bool TFormPrintPreview::eventFilter(QObject* watched, QEvent* event) {
    if (watched == edCurrentPage) {
        // Leaving the box commits the typed page.
        if (event->type() == QEvent::FocusOut) edCurrentPageExit();
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                edCurrentPageExit();
                frxPreview1->setFocus();
                // Enter commits the page, returns focus to the preview, and is consumed so the key
                // goes no further to the dialog.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- the command --------------------------------------------------------------------------------

void ShowPrintPreview(QWidget* mainWindow, TParameters* project, TRenderPictureEvent onRenderPicture,
                      const std::function<void(TFormPrintPreview&)>& prepare) {
    // The hourglass stands while the window is made; the window shows its own while it fills.
    bool waiting = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The waiting flag makes restore safe to call more than once: only the first call pops the
    // override cursor.
    auto restore = [&waiting] {
        if (waiting) QApplication::restoreOverrideCursor();
        waiting = false;
    };
    try {
        TFormPrintPreview form(mainWindow, project);
        // The preview opens at the main window's size.
        if (mainWindow) form.resize(mainWindow->width(), mainWindow->height());
        form.OnRenderPicture = std::move(onRenderPicture);
        // The prepare callback can replace the form's hooks before the window shows.
        if (prepare) prepare(form);
        // Restored before exec, since the window sets its own wait cursor while it fills.
        restore();
        form.exec();
    } catch (const std::exception& e) {
        restore();
        LocalizedMessageDlg(QString::fromUtf8(e.what()), mtError, {mbOK}, 0);
    }
    // After a normal run or a handled exception this call does nothing, because restore has
    // already run.
    restore();
}
