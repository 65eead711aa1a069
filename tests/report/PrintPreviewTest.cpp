// The report window: toolbar, zoom, paging, Escape, printing to a PDF-output printer, the PDF
// export read back with pdfinfo and pdftotext, and the print options.

#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QWheelEvent>

#include "platform/report/ReportPrepared.h"
#include "platform/report/ReportPreview.h"
#include "project/ui/MyTntDialogs.h"
#include "report/PrintPreview.h"
#include "report/PrintPreviewOptions.h"
#include "tests/report/ReportTestSupport.h"

namespace {

class PrintPreviewTest : public TReportFixture {
protected:
    // A window whose report holds `rows` geometry rows (several pages), shown.
    std::unique_ptr<TFormPrintPreview> Open(int rows = 60) {
        // Replaces version, images folder and fill steps with fixed ones, so the only table
        // content is `rows` geometry rows.
        auto form = std::make_unique<TFormPrintPreview>(nullptr, project_.get());
        form->ProgramVersion = [] { return std::string("1.2.3.4"); };
        form->ImagesFolder = [] { return std::u16string(); };
        form->FillSteps = TReportFillSteps();
        form->FillSteps.Input = {[rows](TReportContext& c) {
            ResetTable(c.Tables->Geometry);
            for (int i = 0; i < rows; ++i)
                AddRow(c.Tables->Geometry, u"row " + QString::number(i + 1).toStdU16String(), u"1", u"mm");
        }};
        // Errors are collected in errors_ instead of shown, so tests can count and read them.
        form->ShowError = [this](const QString& m) { errors_ << m; };
        form->resize(900, 700);
        // Shown and events processed, since showing the window is what prepares the report.
        form->show();
        QApplication::processEvents();
        return form;
    }
    static QString PageText(TFormPrintPreview& form, int page) {
        // Converts the 1-based page number to the 0-based index of the prepared pages.
        return form.Report()->PreparedPages().Pages.at(static_cast<size_t>(page - 1)).PlainText();
    }
    void Press(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Sends only a key press, with no release, straight to the widget regardless of focus.
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w, &press);
    }
    QString Pdf(const char* name) const { return QPath(temp_) + "/" + name; }

    QStringList errors_;
};

// Toolbar layout as the widget names in order, with '|' standing for each separator.
TEST_F(PrintPreviewTest, ToolbarOrderNamesAndHints) {
    auto form = Open();
    QToolBar* tb = form->toolbarPrintPreviewMain;
    ASSERT_NE(tb, nullptr);
    QStringList order;
    for (QAction* a : tb->actions()) {
        QWidget* w = tb->widgetForAction(a);
        order << (a->isSeparator() ? QStringLiteral("|") : w->objectName());
    }
    EXPECT_EQ(order, (QStringList{"tbPrint", "tbExportPDF", "|", "tbZoomIn", "cbZoomPercentage", "tbZoomOut",
                                  "|", "tbFirstPage", "tbPriorPage", "edCurrentPage", "tbNextPage",
                                  "tbLastPage", "|", "tbShowProperties", "|", "tbClosePreview"}));
    // The button left of the zoom list zooms out, the one right of it zooms in.
    EXPECT_EQ(form->findChild<QToolButton*>("tbZoomIn")->defaultAction(), form->actZoomOut);
    EXPECT_EQ(form->findChild<QToolButton*>("tbZoomOut")->defaultAction(), form->actZoomIn);
    const std::pair<const char*, int32_t> hints[] = {
        {"actPrint", 50027},        {"actExportPDF", 60038}, {"actFirstPage", 70008},
        {"actPriorPage", 170015},   {"actNextPage", 150013}, {"actLastPage", 130004},
        {"actZoomIn", 230012},      {"actZoomOut", 230013},  {"actShowProperties", 50030},
        {"actClosePreview", 200003}};
    for (const auto& [name, id] : hints) {
        auto* a = form->findChild<QAction*>(name);
        ASSERT_NE(a, nullptr) << name;
        EXPECT_EQ(a->toolTip(), Q(Text(id))) << name;
        EXPECT_FALSE(a->icon().isNull()) << name;
    }
    // Icons must differ so that zooming in and zooming out can be told apart.
    EXPECT_NE(form->actZoomIn->icon().pixmap(16).toImage(), form->actZoomOut->icon().pixmap(16).toImage());
    EXPECT_EQ(form->windowTitle(), Q(Text(50029)));
    QComboBox* zoom = form->cbZoomPercentage;
    QStringList items;
    for (int i = 0; i < zoom->count(); ++i) items << zoom->itemText(i);
    // Index 3 is 100 %, and 4 and 5 are the whole-page and page-width modes, as ZoomSteps checks.
    EXPECT_EQ(items, (QStringList{"25 %", "50 %", "75 %", "100 %", Q(Text(80002)), Q(Text(200008))}));
    for (const char* name : {"panelToolbarMain", "imgQuelvoLogo", "panelMain", "frxPreview1", "StatusBar1"})
        EXPECT_NE(form->findChild<QWidget*>(name), nullptr) << name;
}

// The toolbar stays disabled while filling and is enabled after show; the preview opens at index
// 3, 100 %, on page 1, and the wait cursor is gone.
TEST_F(PrintPreviewTest, ShowPreparesAtHundredPercentOnPageOneAndEnablesTheToolbar) {
    TFormPrintPreview form(nullptr, project_.get());
    form.FillSteps = TReportFillSteps();
    EXPECT_FALSE(form.toolbarPrintPreviewMain->isEnabled());
    std::vector<bool> enabledWhileFilling;
    form.FillSteps.Input = {
        [&](TReportContext&) { enabledWhileFilling.push_back(form.toolbarPrintPreviewMain->isEnabled()); }};
    form.show();
    QApplication::processEvents();
    EXPECT_EQ(enabledWhileFilling, std::vector<bool>{false});
    EXPECT_TRUE(form.toolbarPrintPreviewMain->isEnabled());
    EXPECT_GE(form.Preview()->PageCount(), 1);
    EXPECT_EQ(form.Preview()->PageCount(), form.Report()->PreparedPageCount());
    EXPECT_EQ(form.cbZoomPercentage->currentIndex(), 3);
    EXPECT_DOUBLE_EQ(form.Preview()->Zoom(), 1.0);
    EXPECT_EQ(form.Preview()->PageNo(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Zoom moves in steps of 0.25 between 0.25 and 4.0: 0.5 out gives 0.25, 0.25 out stays, and 3.9 in
// is clamped to 4.0 instead of reaching 4.15.
TEST_F(PrintPreviewTest, ZoomSteps) {
    auto form = Open();
    TfrxPreview* preview = form->Preview();
    struct TRow {
        double From;
        bool In;
        double Expected;
    };
    for (const TRow& row : {TRow{1.0, true, 1.25}, TRow{1.0, false, 0.75}, TRow{0.25, false, 0.25},
                            TRow{0.5, false, 0.25}, TRow{4.0, true, 4.0}, TRow{3.9, true, 4.0}}) {
        preview->SetZoom(row.From);
        (row.In ? form->actZoomIn : form->actZoomOut)->trigger();
        EXPECT_DOUBLE_EQ(preview->Zoom(), row.Expected) << row.From << (row.In ? " +" : " -");
    }
    // The zoom buttons add to the factor in force, also after a zoom mode was chosen.
    form->cbZoomPercentage->setCurrentIndex(4);
    // The change handler is called directly after the index is set.
    form->cbZoomPercentageChange();
    EXPECT_EQ(preview->ZoomMode(), TfrxZoomMode::WholePage);
    const double whole = preview->Zoom();
    form->findChild<QToolButton*>("tbZoomOut")->click(); // right of the list: zoom in
    EXPECT_DOUBLE_EQ(preview->Zoom(), whole + 0.25);
    // Any zoom step returns the mode to manual.
    EXPECT_EQ(preview->ZoomMode(), TfrxZoomMode::Manual);
    // The list's items.
    const double factors[] = {0.25, 0.5, 0.75, 1.0};
    for (int i = 0; i < 4; ++i) {
        form->cbZoomPercentage->setCurrentIndex(i);
        form->cbZoomPercentageChange();
        EXPECT_DOUBLE_EQ(preview->Zoom(), factors[i]);
    }
    form->cbZoomPercentage->setCurrentIndex(5);
    form->cbZoomPercentageChange();
    EXPECT_EQ(preview->ZoomMode(), TfrxZoomMode::PageWidth);
}

// Enter or Return in the page box jumps to the typed page; a page past the end goes to the last
// page, and the box then shows that number.
TEST_F(PrintPreviewTest, PageBoxAndPagingButtons) {
    auto form = Open();
    const int count = form->Preview()->PageCount();
    ASSERT_GE(count, 3);
    QLineEdit* box = form->edCurrentPage;
    EXPECT_EQ(box->text(), "1");
    // Enter jumps to the typed page.
    box->setFocus();
    box->setText("2");
    Press(box, Qt::Key_Return);
    EXPECT_EQ(form->Preview()->PageNo(), 2);
    box->setText("99");
    Press(box, Qt::Key_Enter);
    EXPECT_EQ(form->Preview()->PageNo(), count);
    EXPECT_EQ(box->text(), QString::number(count));
    // The buttons update the box.
    form->actFirstPage->trigger();
    EXPECT_EQ(box->text(), "1");
    form->actNextPage->trigger();
    EXPECT_EQ(box->text(), "2");
    form->actLastPage->trigger();
    EXPECT_EQ(box->text(), QString::number(count));
    form->actPriorPage->trigger();
    EXPECT_EQ(box->text(), QString::number(count - 1));
    form->actNextPage->trigger();
    form->actNextPage->trigger();
    EXPECT_EQ(box->text(), QString::number(count));
    // Scrolling the preview updates the box too.
    form->Preview()->SetPageNo(2);
    EXPECT_EQ(box->text(), "2");
}

// A wheel sent to the window itself, not the preview, scrolls down by one WheelStep for a delta of
// -120 and leaves the zoom unchanged.
TEST_F(PrintPreviewTest, WheelOverTheWindowScrollsThePreview) {
    auto form = Open();
    form->Preview()->SetZoom(1.0);
    QScrollBar* bar = form->Preview()->verticalScrollBar();
    const int before = bar->value();
    // A wheel turned over the window outside the preview (the events the controls leave to it).
    QWheelEvent e(QPointF(5, 5), form->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(form.get(), &e);
    EXPECT_EQ(bar->value(), before + TfrxPreview::WheelStep);
    EXPECT_DOUBLE_EQ(form->Preview()->Zoom(), 1.0);
}

// Escape in the preview and the close action both hide the window.
TEST_F(PrintPreviewTest, EscapeCloses) {
    auto form = Open();
    ASSERT_TRUE(form->isVisible());
    Press(form->Preview(), Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    auto other = Open();
    other->actClosePreview->trigger();
    EXPECT_FALSE(other->isVisible());
}

// Export asks through a PDF save dialog that prompts before overwriting; every exported page
// carries the preview's header and footer texts.
TEST_F(PrintPreviewTest, PdfExportMatchesThePreview) {
    auto form = Open();
    const int count = form->Preview()->PageCount();
    ASSERT_GE(count, 3);
    QString title;
    form->ExecSaveDialog = [&](TTntSaveDialog& d) {
        title = d.Title;
        EXPECT_EQ(d.DefaultExt, "pdf");
        EXPECT_EQ(d.Filter, "*.pdf|*.pdf");
        EXPECT_TRUE(d.Options.Contains(ofOverwritePrompt));
        d.SetFileName(Pdf("report.pdf"));
        return true;
    };
    form->actExportPDF->trigger();
    EXPECT_EQ(title, Q(Text(60038)));
    EXPECT_TRUE(errors_.isEmpty());
    EXPECT_EQ(PdfPageCount(Pdf("report.pdf")), count);
    for (int k = 1; k <= count; ++k) {
        const QString text = PdfPageText(Pdf("report.pdf"), k);
        // With start page 1 the shifted page number and the page index coincide, so page k reads k
        // (k/count).
        EXPECT_TRUE(text.contains(QStringLiteral("%1 %2 (%2/%3)").arg(Q(Text(200007))).arg(k).arg(count)))
            << k << text.toStdString();
        EXPECT_TRUE(text.contains(Q(Text(70003)) + ": name.rzq")) << k;
        EXPECT_TRUE(text.contains(Q(Text(230015)) + ": 1.2.3.4")) << k;
    }
    EXPECT_TRUE(PdfPageText(Pdf("report.pdf"), 1).contains(Q(Text(200038))));
    // pdfinfo must show the program name with the version, and the headline text as the title.
    const QString info = RunTool("pdfinfo", {Pdf("report.pdf")});
    EXPECT_TRUE(info.contains("Quelvo Helmquad 1.2.3.4")) << info.toStdString();
    EXPECT_TRUE(info.contains(QRegularExpression("Title:\\s+" + QRegularExpression::escape(Q(Text(200038))))))
        << info.toStdString();
}

// A cancelled dialog writes nothing and reports nothing; a path inside a missing folder gives one
// error naming the path and leaves no file.
TEST_F(PrintPreviewTest, CancelledOrFailedExport) {
    auto form = Open(2);
    form->ExecSaveDialog = [](TTntSaveDialog&) { return false; };
    form->actExportPDF->trigger();
    EXPECT_TRUE(errors_.isEmpty());
    form->ExecSaveDialog = [this](TTntSaveDialog& d) {
        d.SetFileName(Pdf("missing/report.pdf"));
        return true;
    };
    form->actExportPDF->trigger();
    ASSERT_EQ(errors_.size(), 1);
    EXPECT_TRUE(errors_[0].contains("missing/report.pdf")) << errors_[0].toStdString();
    EXPECT_FALSE(QFile::exists(Pdf("missing/report.pdf")));
}

// Start page 5 from the options shifts every printed page number by 4, while the page index, the
// total and the page count stay the same.
TEST_F(PrintPreviewTest, StartPageFromTheOptionsShiftsThePageNumbers) {
    auto form = Open();
    const int count = form->Preview()->PageCount();
    form->ExecOptionsDialog = [](TFormPrintPreviewOptions& d) {
        d.edStartPage->setValue(5);
        d.btnOk->click();
        return d.result();
    };
    // Called directly, so the dialog runs through ExecOptionsDialog.
    form->actShowPropertiesExecute();
    EXPECT_EQ(project_->ProjectData->GetReportStartPage(), 5);
    ASSERT_EQ(form->Preview()->PageCount(), count);
    // The report is prepared again after OK, so page 1 now reads 5 (1/count).
    EXPECT_TRUE(PageText(*form, 1).contains(QStringLiteral("%1 5 (1/%2)").arg(Q(Text(200007))).arg(count)));
    form->ExecSaveDialog = [this](TTntSaveDialog& d) {
        d.SetFileName(Pdf("start5.pdf"));
        return true;
    };
    form->actExportPDF->trigger();
    for (int k = 1; k <= count; ++k)
        EXPECT_TRUE(
            PdfPageText(Pdf("start5.pdf"), k)
                .contains(QStringLiteral("%1 %2 (%3/%4)").arg(Q(Text(200007))).arg(k + 4).arg(k).arg(count)))
            << k;
    // Cancel changes nothing.
    form->ExecOptionsDialog = [](TFormPrintPreviewOptions& d) {
        d.edStartPage->setValue(9);
        d.btnCancel->click();
        return d.result();
    };
    form->actShowPropertiesExecute();
    EXPECT_EQ(project_->ProjectData->GetReportStartPage(), 5);
    EXPECT_TRUE(PageText(*form, 1).contains(QStringLiteral("%1 5 (1/%2)").arg(Q(Text(200007))).arg(count)));
}

// With German selected before opening, the PDF's header and footer come from the German texts.
TEST_F(PrintPreviewTest, GermanRunShowsGermanTexts) {
    Select(kGerman);
    const QString german = Q(LanguageLoader->GetText(200007));
    auto form = Open();
    form->ExecSaveDialog = [this](TTntSaveDialog& d) {
        d.SetFileName(Pdf("de.pdf"));
        return true;
    };
    form->actExportPDF->trigger();
    const QString text = PdfPageText(Pdf("de.pdf"), 1);
    EXPECT_TRUE(text.contains(Q(LanguageLoader->GetText(200038)))) << text.toStdString();
    EXPECT_TRUE(text.contains(german + " 1 (1/")) << text.toStdString();
    EXPECT_TRUE(text.contains(Q(LanguageLoader->GetText(70003)) + ": name.rzq"));
    Select(kEnglish);
    // Confirms the loader really switched languages, so the German checks did not pass on
    // identical texts.
    EXPECT_NE(Q(LanguageLoader->GetText(200007)), german);
}

// ---- printing ----

class PrintPreviewPrintTest : public PrintPreviewTest {
protected:
    // Runs the print command with a dialog that answers OK (printing into a PDF file) or Cancel.
    bool Print(const char* file, bool ok, int from = 0, int to = 0, int copies = 1) {
        // Each call opens a fresh window and replaces form_.
        form_ = Open();
        form_->PrinterNames = [] { return QStringList{"Test printer"}; };
        bool asked = false;
        form_->ExecPrintDialog = [&, file, ok, from, to, copies](QPrinter& printer, int minPage,
                                                                 int maxPage) {
            asked = true;
            EXPECT_EQ(minPage, 1);
            EXPECT_EQ(maxPage, form_->Preview()->PageCount());
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(Pdf(file));
            printer.setCopyCount(copies);
            // A from value of 0 means all pages; otherwise only pages from..to are printed.
            if (from > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(from, to);
            }
            return ok;
        };
        form_->actPrint->trigger();
        // Reports whether the dialog was asked, not whether printing succeeded.
        return asked;
    }
    std::unique_ptr<TFormPrintPreview> form_;
};

// Range 2..2 prints one page whose footer still reads 2 of count; Cancel leaves no file and no
// error.
TEST_F(PrintPreviewPrintTest, AllPagesRangeAndCancel) {
    ASSERT_TRUE(Print("all.pdf", true));
    const int count = form_->Preview()->PageCount();
    EXPECT_EQ(PdfPageCount(Pdf("all.pdf")), count);
    ASSERT_TRUE(Print("range.pdf", true, 2, 2));
    EXPECT_EQ(PdfPageCount(Pdf("range.pdf")), 1);
    EXPECT_TRUE(PdfPageText(Pdf("range.pdf"), 1).contains(QStringLiteral("(2/%1)").arg(count)));
    ASSERT_TRUE(Print("cancel.pdf", false));
    EXPECT_FALSE(QFile::exists(Pdf("cancel.pdf")));
    EXPECT_TRUE(errors_.isEmpty());
}

// Print's messages speak the program's language: no printer installed (no print dialog then), and
// a report the printer could not print (its name as the system gives it).
TEST_F(PrintPreviewPrintTest, NoPrinterAndAFailedPrintAreSaidInTheProgramsLanguage) {
    const struct {
        int32_t language;
        const char* noPrinter;
        const char* notPrinted; // %1: the printer's name
    } rows[] = {
        {kEnglish, "No printer is installed.", "The report could not be printed on %1."},
        {kGerman, "Es ist kein Drucker installiert.",
         "Der Bericht konnte nicht auf dem Drucker %1 gedruckt werden."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.noPrinter);
        Select(row.language);
        errors_.clear();
        form_ = Open(2);
        // With no printer names the command reports once and never opens the dialog.
        form_->PrinterNames = [] { return QStringList(); };
        bool asked = false;
        // Assigns and returns true, so any call would be noticed.
        form_->ExecPrintDialog = [&](QPrinter&, int, int) { return asked = true; };
        form_->actPrint->trigger();
        EXPECT_FALSE(asked);
        ASSERT_EQ(errors_.size(), 1);
        EXPECT_EQ(errors_[0], QString::fromUtf8(row.noPrinter));

        // A printer whose output cannot be made (a file in a folder that is not there).
        errors_.clear();
        form_->PrinterNames = [] { return QStringList{"Test printer"}; };
        QString printer;
        form_->ExecPrintDialog = [&](QPrinter& p, int, int) {
            p.setOutputFormat(QPrinter::PdfFormat);
            p.setOutputFileName(Pdf("missing/report.pdf"));
            // Printer name taken as the dialog sees it, to match %1 in the message.
            printer = p.printerName();
            return true;
        };
        form_->actPrint->trigger();
        ASSERT_EQ(errors_.size(), 1);
        EXPECT_EQ(errors_[0], QString::fromUtf8(row.notPrinted).arg(printer));
        EXPECT_FALSE(QFile::exists(Pdf("missing/report.pdf")));
    }
}

// ---- the command ----

TEST_F(PrintPreviewTest, CommandShowsTheWindowSizedAsTheMainWindowAndRestoresTheCursor) {
    // Main window sized 1016 x 814, which the preview is expected to copy.
    QWidget main;
    main.resize(1016, 814);
    QSize shown;
    bool renderSet = true;
    // Runs when the modal window appears: records its size, whether OnRenderPicture is set, its
    // parent and the cursor, then closes it so the modal call can return.
    const auto modalAction = WhenModalShown([&](QWidget* w) {
        auto* form = qobject_cast<TFormPrintPreview*>(w);
        ASSERT_NE(form, nullptr);
        shown = form->size();
        renderSet = static_cast<bool>(form->OnRenderPicture);
        EXPECT_EQ(form->parentWidget(), &main);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        form->close();
    });
    ShowPrintPreview(&main, project_.get(), {},
                     [](TFormPrintPreview& f) { f.FillSteps = TReportFillSteps(); });
    EXPECT_EQ(shown, QSize(1016, 814));
    // Given the empty argument, the window gets no OnRenderPicture.
    EXPECT_FALSE(renderSet);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

} // namespace
