// The fill steps of the report window as plain functions of the project and the template:
// header and footer, start page, article picture, drawing pictures, row counts and headlines.

#include <QDir>
#include <QFile>
#include <QImage>

#include <stdexcept>

#include "project/AnchorRecord.h"
#include "project/TextIds.h"
#include "project/ui/LinkHelpers.h"
#include "report/FillReport.h"
#include "tests/report/ReportTestSupport.h"

namespace {

// Fixture that builds a report template over tables_ and points ctx_ at the project, that
// template, the tables and the language loader, so each test can call one fill step and read back
// the named views.
class FillReportTest : public TReportFixture {
protected:
    void SetUp() override {
        TReportFixture::SetUp();
        // Returns early when the base setup already failed fatally, so nothing below runs on a
        // half-built fixture.
        if (HasFatalFailure()) return;
        report_ = CreateReportTemplate(tables_);
        ctx_.Project = project_.get();
        TGetResources* loader = LanguageLoader.get();
        // The lambda captures the raw loader pointer, so ctx_.Texts works only while
        // LanguageLoader still holds that same object.
        ctx_.Texts = [loader](int32_t id) { return loader->GetText(id); };
        ctx_.Report = report_.get();
        ctx_.Tables = &tables_;
        // Fixed version string that the header expectations read back after the version label.
        ctx_.ProgramVersion = "1.2.3.4";
    }
    // Dereferences Find's result without a check, so the name must exist in the template.
    QString MemoText(const char* name) const { return report_->Find<TfrxMemoView>(name)->Text; }
    // Converts a loaded text to QString so expectations can be built by concatenation with Qt
    // strings.
    QString T(int32_t id) const { return QString::fromStdU16String(Text(id)); }

    // A catalogue record with one article row (maximum fixture thickness 20) naming a picture.
    TUniversalObject* Record(const std::u16string& picture) {
        // Fields 1 to 3 are the three parts that SetRowCountsAndHeadlines joins with single
        // spaces, as RowCountsComeFromTheTables checks with "Bolt BZ M12".
        TUniversalObject* rec = catalogue_.Add(5001, 0, 0, "Anker");
        rec->SetWideString(u"Bolt", 1);
        rec->SetWideString(u"BZ", 2);
        rec->SetWideString(u"M12", 3);
        TUniversalObject* region = rec->Children()->Add(10, 0, 1, "Region 1");
        // Article rows hang under a list keyed RegionArticlesKey inside the record's first region.
        TUniversalObject* articles = region->Children()->Add(100, 0, RegionArticlesKey, "Artikel");
        TUniversalObject* row = articles->Children()->Add(200, 0, 0, "Artikel");
        row->SetWideString(u"111", 1);
        // Field 7 carries the picture file name that LoadArticlePicture looks up; field 4 below is
        // the largest fixture thickness the row fits.
        row->SetWideString(picture, 7);
        row->SetLongInt(20, 4);
        return rec;
    }

    // Table data the template's bands are sized from; tests fill it with AddRow and ResetTable.
    TReportTables tables_;
    // Template the fill steps write into; owned here, while ctx_.Report only points at it.
    std::unique_ptr<TfrxReport> report_;
    TReportContext ctx_;
    // Holds the records Record builds; ctx_.Record points into it and is reassigned after each
    // Clear in the picture test.
    TUniversalList catalogue_;
};

// With start page 1 the page memo holds offset 0, so printed and report page numbers match; the
// footer shows the fixture's project file name.rzq.
TEST_F(FillReportTest, HeaderAndFooter) {
    project_->ProjectData->SetReportStartPage(1);
    FillHeaderFooter(ctx_);
    EXPECT_EQ(MemoText("heaHeadline"), T(200038));
    // Guards against an empty text, which would make the equality above pass trivially.
    EXPECT_FALSE(T(200038).isEmpty());
    // The page memo is an expression: offset plus page number, then page and total pages in
    // brackets, filled in when the report is prepared.
    EXPECT_EQ(MemoText("heaPage"), T(200007) + " [0 + <PAGE#>] ([PAGE#]/[TOTALPAGES])");
    EXPECT_EQ(MemoText("heaVersion"), T(230015) + ": 1.2.3.4");
    EXPECT_EQ(MemoText("fooQuelvoAddress"), T(200012));
    EXPECT_EQ(MemoText("fooFilename"), T(70003) + ": name.rzq");
}

// Offset is the stored start page minus one, clamped at zero: 5 gives 4, 12 gives 11, while 0 and
// -3 both give 0, just as 1 does.
TEST_F(FillReportTest, StartPageGivesThePageOffsetAndNeverLessThanOne) {
    struct TRow {
        int32_t Stored;
        const char* Offset;
    };
    for (const TRow& row : {TRow{1, "0"}, TRow{5, "4"}, TRow{12, "11"}, TRow{0, "0"}, TRow{-3, "0"}}) {
        project_->ProjectData->SetReportStartPage(row.Stored);
        // Refills the same template for each row, so FillHeaderFooter must replace the memo text
        // rather than append to it.
        FillHeaderFooter(ctx_);
        EXPECT_EQ(MemoText("heaPage"), T(200007) + " [" + row.Offset + " + <PAGE#>] ([PAGE#]/[TOTALPAGES])")
            << row.Stored;
    }
}

// Shown name is everything after the last '/': a trailing slash leaves it empty, while backslashes
// and colons stay part of the name.
TEST_F(FillReportTest, FileNameIsThePartAfterTheLastSlash) {
    struct TRow {
        const char* Path;
        const char* Shown;
    };
    for (const TRow& row : {TRow{"/home/a/b/plate.rzq", "plate.rzq"}, TRow{"plate.rzq", "plate.rzq"},
                            TRow{"", ""}, TRow{"/dir/", ""}, TRow{"/x/a\\b:c.rzq", "a\\b:c.rzq"}}) {
        project_->FileName = row.Path;
        FillHeaderFooter(ctx_);
        EXPECT_EQ(MemoText("fooFilename"), T(70003) + ": " + row.Shown) << row.Path;
    }
    // An empty version still writes the label and separator, leaving only the value empty.
    ctx_.ProgramVersion.clear();
    FillHeaderFooter(ctx_);
    EXPECT_EQ(MemoText("heaVersion"), T(230015) + ": ");
}

// A plain name is non-empty and has no '/', no '\\' and no '..' anywhere, so even x..y.png is
// refused, while spaces are allowed.
TEST_F(FillReportTest, OnlyPlainPictureNamesAreLoaded) { // the rule the main window uses too
    struct TRow {
        const char16_t* Name;
        bool Plain;
    };
    const TRow rows[] = {{u"pic.jpg", true},     {u"a b.png", true},      {u"", false},
                         {u"../pic.jpg", false}, {u"sub/pic.jpg", false}, {u"/etc/passwd", false},
                         {u"a\\b.jpg", false},   {u"..", false},          {u"x..y.png", false}};
    for (const TRow& row : rows)
        EXPECT_EQ(IsPlainFileName(row.Name), row.Plain) << QString::fromStdU16String(row.Name).toStdString();
}

// Pictures load only from ImagesFolder: a name leading out, a missing file, an empty name and a
// link whose target lies outside all leave the view empty, while a link to a file inside still
// loads.
TEST_F(FillReportTest, ArticlePictureIsLoadedFromTheImagesFolderOnly) {
    const QDir images(QPath(temp_) + "/images");
    ASSERT_TRUE(QDir().mkpath(images.path()));
    // Portrait 40 x 80, so the expectation below can check that it keeps its size unrotated.
    QImage picture(40, 80, QImage::Format_RGB32); // portrait, as the view
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(images.filePath("pic.png")));
    ASSERT_TRUE(picture.save(QPath(temp_) + "/outside.png"));
    // Folder path handed to the context with its trailing slash.
    ctx_.ImagesFolder = (images.path() + "/").toStdU16String();
    struct TRow {
        const char16_t* Name;
        bool Loaded;
    };
    // Links in the folder: one to a picture beside it, one leading out of the folder.
    ASSERT_TRUE(QFile::link(images.filePath("pic.png"), images.filePath("inside.png")));
    // leaves.png sits inside the folder but points outside it, so a check on the name alone would
    // accept it.
    ASSERT_TRUE(QFile::link(QPath(temp_) + "/outside.png", images.filePath("leaves.png")));
    for (const TRow& row :
         {TRow{u"pic.png", true}, TRow{u"../outside.png", false}, TRow{u"missing.png", false},
          TRow{u"", false}, TRow{u"inside.png", true}, TRow{u"leaves.png", false}}) {
        // A fresh catalogue for each row, so Record adds the only record and FindReportArticleRow
        // sees one article row.
        catalogue_.Clear();
        ctx_.Record = Record(row.Name);
        ctx_.ArticleRow = FindReportArticleRow(ctx_);
        ASSERT_NE(ctx_.ArticleRow, nullptr);
        auto* view = report_->Find<TfrxPictureView>("imgDuebelBild");
        // Seeded with a stale picture, so a failed load is seen to clear the view rather than just
        // leave it untouched.
        view->Picture = QImage(3, 3, QImage::Format_RGB32); // an earlier picture
        LoadArticlePicture(ctx_);
        EXPECT_EQ(!view->Picture.isNull(), row.Loaded) << QString::fromStdU16String(row.Name).toStdString();
        if (row.Loaded) {
            EXPECT_EQ(view->Picture.size(), QSize(40, 80)); // fits the 96 x 208 view without turning
            EXPECT_EQ(view->Picture.pixelColor(20, 40), QColor(Qt::red));
        }
    }
}

TEST_F(FillReportTest, NoFittingArticleRowGivesNoPicture) {
    ctx_.ImagesFolder = (QPath(temp_) + "/").toStdU16String();
    ctx_.Record = Record(u"pic.png");
    // Fixture thickness ceil(20.5) + 0 = 21 exceeds the only row's maximum 20.
    project_->Geometry->SetPlateThickness(20.5);
    EXPECT_EQ(FindReportArticleRow(ctx_), nullptr);
    // 19.2 rounds up to 20, equal to the row's maximum, so the bound is inclusive.
    project_->Geometry->SetPlateThickness(19.2);
    project_->Geometry->SetLayerThickness(0);
    EXPECT_NE(FindReportArticleRow(ctx_), nullptr); // ceil(19.2) = 20
    project_->Geometry->SetLayerThickness(1);
    EXPECT_EQ(FindReportArticleRow(ctx_), nullptr); // 20 + 1
    // With a null ArticleRow, LoadArticlePicture leaves the view without a picture.
    ctx_.ArticleRow = nullptr;
    LoadArticlePicture(ctx_);
    EXPECT_TRUE(report_->Find<TfrxPictureView>("imgDuebelBild")->Picture.isNull());
    // A null Record yields no row instead of being dereferenced.
    ctx_.Record = nullptr;
    EXPECT_EQ(FindReportArticleRow(ctx_), nullptr);
}

// RenderPictures calls OnRenderPicture twice, system picture then load picture, switching
// ShowLoads and ShowDimensions for each call and putting the stored values back afterwards.
TEST_F(FillReportTest, DrawingPicturesSwitchTheDrawingFlagsAndRestoreThem) {
    project_->ProjectData->SetShowLoads(true);
    project_->ProjectData->SetShowDimensions(false);
    struct TCall {
        int W, H;
        bool Loads, Dimensions;
    };
    std::vector<TCall> calls;
    // Records the flags in force during each call and fills the target blue for the first call and
    // green for the second, so the views show which picture they received.
    ctx_.OnRenderPicture = [&](int w, int h, QImage& target) {
        calls.push_back(
            {w, h, project_->ProjectData->GetShowLoads(), project_->ProjectData->GetShowDimensions()});
        target = QImage(w, h, QImage::Format_RGB32);
        target.fill(calls.size() == 1 ? Qt::blue : Qt::green);
    };
    RenderPictures(ctx_);
    ASSERT_EQ(calls.size(), 2u);
    // 565.1 x 453.5 rounds to 565 x 454; the system picture without loads, the load picture
    // without dimensions.
    EXPECT_EQ(calls[0].W, 565);
    EXPECT_EQ(calls[0].H, 454);
    EXPECT_FALSE(calls[0].Loads);
    EXPECT_TRUE(calls[0].Dimensions);
    EXPECT_TRUE(calls[1].Loads);
    EXPECT_FALSE(calls[1].Dimensions);
    EXPECT_EQ(report_->Find<TfrxPictureView>("imgSystemBild")->Picture.pixelColor(1, 1), QColor(Qt::blue));
    EXPECT_EQ(report_->Find<TfrxPictureView>("imgBelastungBild")->Picture.pixelColor(1, 1),
              QColor(Qt::green));
    // Restored to the values set before the call, not to fixed defaults.
    EXPECT_TRUE(project_->ProjectData->GetShowLoads());
    EXPECT_FALSE(project_->ProjectData->GetShowDimensions());
}

TEST_F(FillReportTest, DrawingFlagsAreRestoredAfterAFailureAndNothingHappensWithoutCallback) {
    project_->ProjectData->SetShowLoads(true);
    project_->ProjectData->SetShowDimensions(true);
    ctx_.OnRenderPicture = [](int, int, QImage&) { throw std::runtime_error("render failed"); };
    // The exception passes out of RenderPictures, yet the flags below are back as they were, so
    // the restore also happens while unwinding.
    EXPECT_THROW(RenderPictures(ctx_), std::runtime_error);
    EXPECT_TRUE(project_->ProjectData->GetShowLoads());
    EXPECT_TRUE(project_->ProjectData->GetShowDimensions());
    // Without a callback nothing is drawn and the system view stays empty.
    ctx_.OnRenderPicture = nullptr;
    RenderPictures(ctx_);
    EXPECT_TRUE(report_->Find<TfrxPictureView>("imgSystemBild")->Picture.isNull());
}

// Where the drawing gives no picture (no OpenGL), the memo in each picture's frame prints the note
// the context names (why OpenGL is off) as text; where it gives pictures, the memos stay hidden.
TEST_F(FillReportTest, WithoutPicturesTheNoteIsPrintedAsTextInTheirFrames) {
    struct TRow {
        bool Pictures;
        int32_t Note;
    };
    // Each row pairs whether the callback yields an image with the note text id that must then
    // appear verbatim in the memos.
    for (const TRow r :
         {TRow{false, TextId::DrawingNeedsOpenGL}, TRow{true, TextId::DrawingNeedsOpenGL},
          TRow{false, TextId::DrawingSwitchedOff}, TRow{false, TextId::DrawingDriverEndedStart}}) {
        SCOPED_TRACE(::testing::Message() << r.Pictures << " " << r.Note);
        // NoPictureText selects which text id fills the memos.
        ctx_.NoPictureText = r.Note;
        const std::u16string note = ctx_.Text(r.Note);
        ASSERT_FALSE(note.empty());
        // With Pictures false the callback leaves target as handed in, and the views are still
        // expected null even after a row that drew pictures.
        ctx_.OnRenderPicture = [&](int w, int h, QImage& target) {
            if (r.Pictures) target = QImage(w, h, QImage::Format_RGB32);
        };
        RenderPictures(ctx_);
        for (auto [picture, memo] : {std::pair{"imgSystemBild", "memoSystemBildHinweis"},
                                     std::pair{"imgBelastungBild", "memoBelastungBildHinweis"}}) {
            SCOPED_TRACE(memo);
            EXPECT_EQ(report_->Find<TfrxPictureView>(picture)->Picture.isNull(), !r.Pictures);
            const auto* m = report_->Find<TfrxMemoView>(memo);
            ASSERT_NE(m, nullptr);
            // Memo is visible exactly when its picture is missing, and its text is empty
            // otherwise.
            EXPECT_EQ(m->Visible, !r.Pictures);
            EXPECT_EQ(m->Text, r.Pictures ? QString() : QString::fromStdU16String(note));
        }
    }
}

// Each master band's row count follows its table: AnchorForces set directly to 4 keeps 4, while
// the reset Notes table and the untouched pryout table give 0.
TEST_F(FillReportTest, RowCountsComeFromTheTables) {
    AddRow(tables_.Geometry, u"a");
    AddRow(tables_.Geometry, u"b");
    AddRow(tables_.Cone, u"c");
    tables_.AnchorForces.RowCount = 4; // no spare row
    ResetTable(tables_.Notes);
    SetRowCountsAndHeadlines(ctx_);
    EXPECT_EQ(report_->Find<TfrxBand>("masterGeometrie")->RowCount, 2);
    EXPECT_EQ(report_->Find<TfrxBand>("masterBetonausbruch")->RowCount, 1);
    EXPECT_EQ(report_->Find<TfrxBand>("masterSchnittkraefte")->RowCount, 4);
    EXPECT_EQ(report_->Find<TfrxBand>("masterAnmerkungen")->RowCount, 0);
    EXPECT_EQ(report_->Find<TfrxBand>("masterPryout")->RowCount, 0);
    EXPECT_EQ(MemoText("headlineGeometrie"), T(80003));
    // The article-data headline ends with a colon; the section-force headline puts its second text
    // in parentheses.
    EXPECT_EQ(MemoText("headlineArtikeldaten"), T(230011) + ":");
    EXPECT_EQ(MemoText("headlineSchnittkraefte"), T(200004) + " (" + T(30025) + ")");
    EXPECT_EQ(MemoText("headlineNachweise"), T(30028));
    EXPECT_EQ(MemoText("headlineNachweiseShort"), T(30028));
    EXPECT_EQ(MemoText("headlineAnmerkungen"), T(20028));
    // Once a record is set, the anchor-data headline is filled from its fields 1 to 3.
    ctx_.Record = Record(u"");
    SetRowCountsAndHeadlines(ctx_);
    EXPECT_EQ(MemoText("headlineDuebelDaten"), "Bolt BZ M12");
}

// Project-data subreport shows only with the print switch on and at least two rows: one row counts
// as empty, and with the switch off even five rows stay hidden.
TEST_F(FillReportTest, ProjectDataBlockNeedsTheSwitchAndTwoRows) {
    struct TRow {
        bool Print;
        int Rows;
        bool Visible;
    };
    for (const TRow& row :
         {TRow{true, 2, true}, TRow{true, 1, false}, TRow{true, 0, false}, TRow{false, 5, false}}) {
        // Reset before refilling, so rows don't accumulate from one row of the table to the next.
        ResetTable(tables_.ProjectData);
        for (int i = 0; i < row.Rows; ++i) AddRow(tables_.ProjectData, u"x");
        project_->ProjectData->SetPrintProjectData(row.Print);
        SetRowCountsAndHeadlines(ctx_);
        EXPECT_EQ(report_->Find<TfrxSubreport>("srProjektdaten")->Visible, row.Visible)
            << row.Print << row.Rows;
    }
}

// FillReport runs the header first, then the Input steps, the two picture renders and the Results
// steps, and sets row counts last, so rows added by any step are counted.
TEST_F(FillReportTest, FillReportRunsTheStepsInOrder) {
    std::vector<std::string> order;
    TReportFillSteps steps;
    steps.Input = {[&](TReportContext& c) {
        order.push_back("input");
        EXPECT_EQ(c.Report->Find<TfrxMemoView>("heaHeadline")->Text, T(200038)); // header first
        // Added during Input, so the final count of 1 shows that counts are taken after all steps.
        AddRow(c.Tables->Loads, u"load");
    }};
    steps.Results = {[&](TReportContext& c) {
        order.push_back("results");
        // Still 0 here, which shows counts are set only after the Results steps.
        EXPECT_EQ(c.Report->Find<TfrxBand>("masterBelastung")->RowCount, 0); // counts come last
    }};
    ctx_.OnRenderPicture = [&](int, int, QImage&) { order.push_back("picture"); };
    FillReport(ctx_, steps);
    EXPECT_EQ(order, (std::vector<std::string>{"input", "picture", "picture", "results"}));
    EXPECT_EQ(report_->Find<TfrxBand>("masterBelastung")->RowCount, 1);
}

} // namespace
