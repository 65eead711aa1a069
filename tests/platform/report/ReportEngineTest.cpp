// The report engine: lookup by name, pagination rules, page expressions, the memo markup and the
// user data sets, on small synthetic templates whose body runs from 20 to 380 units.

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>

#include <functional>

#include "platform/report/ReportText.h"
#include "tests/platform/report/EngineTestSupport.h"
#include "tests/platform/report/PrintedText.h"

namespace {

// ---- pagination ---------------------------------------------------------------------------

struct TPaginationCase {
    const char* Rule;
    std::function<void(TSyntheticReport&)> Build;
    std::vector<TPlaced> Expected;
};

// Adds a one-row master named "A" that uses up body space, so the band under test starts lower.
// For example, a filler of 300 ends at 320 and leaves 60 units above the body bottom at 380.
TfrxBand* Filler(TSyntheticReport& r, double height) {
    return r.Master("A", 1, height);
}

// Worked numbers for the first case: eight rows of 50 start at 20, 70, …, 320. Row 6 ends at 370,
// inside the body. Row 7 would end at 420, past 380, so it opens page 2 at the body top 20.
std::vector<TPaginationCase> PaginationCases() {
    return {
        {"a band that does not fit starts a new page",
         [](TSyntheticReport& r) { r.Master("M", 8, 50); },
         {{1, "M", 0, 20},
          {1, "M", 1, 70},
          {1, "M", 2, 120},
          {1, "M", 3, 170},
          {1, "M", 4, 220},
          {1, "M", 5, 270},
          {1, "M", 6, 320},
          {2, "M", 7, 20}}},
        {"keep together moves the rows with their header to an empty page",
         [](TSyntheticReport& r) {
             // The filler ends at 220. The header of 30 plus four rows of 40 needs 190 units and
             // would end at 410. Keep together therefore moves BH and all four rows to page 2: BH
             // at 20, and rows at 50, 90, 130 and 170.
             Filler(r, 200);
             TfrxBand* b = r.Master("B", 4, 40);
             b->KeepTogether = true;
             b->KeepHeader = true;
             r.HeaderOf(b, "BH", 30);
         },
         {{1, "A", 0, 20},
          {2, "BH", 0, 20},
          {2, "B", 0, 50},
          {2, "B", 1, 90},
          {2, "B", 2, 130},
          {2, "B", 3, 170}}},
        {"keep together taller than a page flows on",
         [](TSyntheticReport& r) {
             // Ten rows of 40 need 400 units, more than the 360 of a whole body, so keeping them
             // together cannot work. The rows fill page 1 from 220 until 380 (220, 260, 300, 340)
             // and continue on page 2.
             Filler(r, 200);
             r.Master("B", 10, 40)->KeepTogether = true;
         },
         {{1, "A", 0, 20},
          {1, "B", 0, 220},
          {1, "B", 1, 260},
          {1, "B", 2, 300},
          {1, "B", 3, 340},
          {2, "B", 4, 20},
          {2, "B", 5, 60},
          {2, "B", 6, 100},
          {2, "B", 7, 140},
          {2, "B", 8, 180},
          {2, "B", 9, 220}}},
        {"keep header never leaves the header alone at the page end",
         [](TSyntheticReport& r) {
             // The filler ends at 320. The header of 40 would end at 360, but the first row of 30
             // would then end at 390. Keep header therefore carries BH to page 2 rather than
             // leaving it alone on page 1.
             Filler(r, 300);
             TfrxBand* b = r.Master("B", 2, 30);
             b->KeepHeader = true;
             r.HeaderOf(b, "BH", 40);
         },
         {{1, "A", 0, 20}, {2, "BH", 0, 20}, {2, "B", 0, 60}, {2, "B", 1, 90}}},
        {"without keep header the header may stay behind",
         [](TSyntheticReport& r) {
             // This is the same layout as the case before, but without keep header. BH stays at
             // 320 on page 1, and both rows go to page 2 at 20 and 50.
             Filler(r, 300);
             r.HeaderOf(r.Master("B", 2, 30), "BH", 40);
         },
         {{1, "A", 0, 20}, {1, "BH", 0, 320}, {2, "B", 0, 20}, {2, "B", 1, 50}}},
        {"a band kept with the next band moves with it",
         [](TSyntheticReport& r) {
             // A ends at 320. C1 would fit, ending at 360, but C2 would end at 390. Because C1 is
             // kept with the next band, C1 moves to page 2 together with C2: C1 at 20, C2 at 60.
             TfrxBand* a = Filler(r, 300);
             TfrxBand* c1 = r.page->AddBand("C1", TfrxBandKind::Child, 40);
             TfrxBand* c2 = r.page->AddBand("C2", TfrxBandKind::Child, 30);
             c1->KeepWithNext = true;
             a->Child = c1;
             c1->Child = c2;
         },
         {{1, "A", 0, 20}, {2, "C1", 0, 20}, {2, "C2", 0, 60}}},
        {"a header printed again on a new page repeats above the continued rows",
         [](TSyntheticReport& r) { r.HeaderOf(r.Master("B", 8, 50), "BH", 30)->ReprintOnNewPage = true; },
         {{1, "BH", 0, 20},
          {1, "B", 0, 50},
          {1, "B", 1, 100},
          {1, "B", 2, 150},
          {1, "B", 3, 200},
          {1, "B", 4, 250},
          {1, "B", 5, 300},
          {2, "BH", 0, 20},
          {2, "B", 6, 50},
          {2, "B", 7, 100}}},
        {"a master with no rows prints neither header nor footer",
         [](TSyntheticReport& r) {
             // With zero rows, neither the header BH nor the footer BF is placed, so the next
             // master C starts at the body top.
             TfrxBand* b = r.Master("B", 0, 30);
             r.HeaderOf(b, "BH", 40);
             b->Footer = r.page->AddBand("BF", TfrxBandKind::Footer, 10);
             r.Master("C", 1, 10);
         },
         {{1, "C", 0, 20}}},
        {"a hidden master prints nothing, not even its header",
         [](TSyntheticReport& r) {
             TfrxBand* b = r.Master("B", 2, 30);
             r.HeaderOf(b, "BH", 40);
             // Hiding the master also suppresses its header, so only C appears, at 20.
             b->Visible = false;
             r.Master("C", 1, 10);
         },
         {{1, "C", 0, 20}}},
        {"the child chain follows each row, the footer the last",
         [](TSyntheticReport& r) {
             // Each row of 20 is followed by its child K of 10: M0 at 20, K at 40, M1 at 50, K at
             // 70. The footer MF comes once after the last child, at 80.
             TfrxBand* m = r.Master("M", 2, 20);
             m->Child = r.page->AddBand("K", TfrxBandKind::Child, 10);
             m->Footer = r.page->AddBand("MF", TfrxBandKind::Footer, 5);
         },
         {{1, "M", 0, 20}, {1, "K", 0, 40}, {1, "M", 1, 50}, {1, "K", 1, 70}, {1, "MF", 0, 80}}},
        {"a subreport prints its page in place, its page header once above its first band",
         [](TSyntheticReport& r) {
             TfrxBand* md = r.Master("MD", 1, 20);
             TfrxBand* cb = r.page->AddBand("CB", TfrxBandKind::Child, 20);
             md->Child = cb;
             // The second argument marks this page as one printed through a subreport. The
             // expected tops trace it: CB at 40, then SPH of 25 at 40, then SM rows of 15 at 65
             // and 80. CB appears again at 95, which is 80 + 15.
             TfrxReportPage* sub = r.report.AddPage("Sub", true);
             sub->AddBand("SPH", TfrxBandKind::PageHeader, 25);
             r.Master("SM", 2, 15, sub);
             auto* s = cb->Add<TfrxSubreport>("sr");
             s->Page = sub;
             s->Width = 100;
             s->Height = 16;
         },
         {{1, "MD", 0, 20},
          {1, "CB", 0, 40},
          {1, "SPH", 0, 40},
          {1, "SM", 0, 65},
          {1, "SM", 1, 80},
          {1, "CB", 0, 95}}},
    };
}

// Each case builds a fresh report, so no band or setting leaks from one rule into the next.
TEST(ReportEngine, PaginationRulesPlaceEveryBand) {
    for (const TPaginationCase& c : PaginationCases()) {
        SCOPED_TRACE(c.Rule);
        TSyntheticReport r;
        c.Build(r);
        const TfrxPreparedReport& prepared = r.Prepare();
        // The comparison goes through TPlaced::operator==, which allows tops to differ by less
        // than 0.05.
        EXPECT_EQ(BodyBands(prepared), c.Expected);
        // The page header on top and the footer at the bottom of every page.
        for (const TfrxPreparedPage& page : prepared.Pages) {
            // Front and back are read below, so at least two bands must exist. A failing ASSERT
            // here returns from the whole test and skips the remaining cases.
            ASSERT_GE(page.Bands.size(), 2u);
            EXPECT_EQ(page.Bands.front().Name, "PH");
            EXPECT_DOUBLE_EQ(page.Bands.front().Top, 0);
            EXPECT_EQ(page.Bands.back().Name, "PF");
            // The footer sits at 380 because the page is 400 high and the footer is 20 high.
            EXPECT_NEAR(page.Bands.back().Top, 380, 0.01);
        }
    }
}

TEST(ReportEngine, RepeatedHeaderIsMarked) {
    TSyntheticReport r;
    // Header BH ends at 50, and rows of 50 fill 50 to 350. Row 6 would end at 400, so it goes to
    // page 2 below a reprinted BH.
    r.HeaderOf(r.Master("B", 8, 50), "BH", 30)->ReprintOnNewPage = true;
    const TfrxPreparedReport& prepared = r.Prepare();
    ASSERT_EQ(prepared.Count(), 2);
    // Index 1 is the first band after the page header PH, which is BH on both pages. Only the
    // page-2 copy carries the Reprinted flag.
    EXPECT_FALSE(prepared.Pages[0].Bands[1].Reprinted);
    EXPECT_EQ(prepared.Pages[1].Bands[1].Name, "BH");
    EXPECT_TRUE(prepared.Pages[1].Bands[1].Reprinted);
}

// A memo of n numbered lines, one per paragraph.
QString Lines(int n) {
    QStringList lines;
    // The lines are joined with CRLF, which ParseMemoText turns into separate paragraphs, giving
    // one block per numbered line.
    for (int i = 1; i <= n; ++i) lines << QStringLiteral("line %1").arg(i);
    return lines.join(QStringLiteral("\r\n"));
}

// The lines of a (possibly split) memo that show on the pages, in order.
QStringList ShownLines(const TfrxPreparedReport& prepared, const QString& name) {
    // This works per text block rather than per layout line, which suits the memos from Lines,
    // whose paragraphs are short. A block counts only if its vertical centre lies strictly inside
    // the part's clip window, so each line is counted on the one part that shows it.
    QStringList shown;
    for (const TfrxPreparedPage& page : prepared.Pages)
        for (const TfrxPreparedItem* item : ItemsNamed(page, name)) {
            for (QTextBlock b = item->Document->begin(); b.isValid(); b = b.next()) {
                const QRectF br = item->Document->documentLayout()->blockBoundingRect(b);
                const double mid = br.center().y();
                // Both bounds are strict, so a block whose centre falls exactly on ClipTop or on
                // the window's end is not counted.
                if (mid > item->ClipTop && mid < item->ClipTop + item->ClipHeight) shown << b.text();
            }
        }
    return shown;
}

TEST(ReportEngine, BandThatMaySplitBreaksBetweenTextLines) {
    TSyntheticReport r;
    Filler(r, 300);
    // S starts at 320 under the 300 filler, leaving 60 units. Ten 13 px lines need more than that,
    // and AllowSplit lets the band break between lines instead of moving whole.
    TfrxBand* s = r.Master("S", 1, 16);
    s->Stretched = true;
    s->AllowSplit = true;
    TSyntheticReport::Memo(s, "text", Lines(10))->StretchMode = TfrxMemoView::smActualHeight;
    const TfrxPreparedReport& prepared = r.Prepare();
    ASSERT_EQ(prepared.Count(), 2);
    // The first part starts below the filler and ends within the body; the rest continues on
    // page 2 at the top of the body.
    const auto bands = BodyBands(prepared);
    ASSERT_EQ(bands.size(), 3u);
    // bands[0] is the filler A. The first part of S stays at 320, and the second part resumes at
    // the page-2 body top.
    EXPECT_EQ(bands[1], (TPlaced{1, "S", 0, 320}));
    EXPECT_EQ(bands[2], (TPlaced{2, "S", 0, 20}));
    // Pages[1].Bands[1] is the band right after the page header, that is, the continued part of S.
    EXPECT_TRUE(prepared.Pages[1].Bands[1].Continued);
    // Index 2 on page 1 is S, after PH and the filler A.
    const TfrxPreparedBand& first = prepared.Pages[0].Bands[2];
    EXPECT_LE(first.Top + first.Height, 380.01);
    // Every line shows exactly once, in order.
    EXPECT_EQ(ShownLines(prepared, "text"), Lines(10).split(QStringLiteral("\r\n")));
    // This confirms that part of the memo prints on page 1, so the band was really split and not
    // just moved.
    EXPECT_GT(ItemsNamed(prepared.Pages[0], "text").size(), 0u);
}

TEST(ReportEngine, BandThatMayNotSplitMovesWhole) {
    TSyntheticReport r;
    Filler(r, 300);
    // There is no AllowSplit here, so the whole stretched band moves to page 2 at 20. Only A and S
    // are body bands.
    TfrxBand* s = r.Master("S", 1, 16);
    s->Stretched = true;
    TSyntheticReport::Memo(s, "text", Lines(10))->StretchMode = TfrxMemoView::smActualHeight;
    const auto bands = BodyBands(r.Prepare());
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_EQ(bands[1], (TPlaced{2, "S", 0, 20}));
}

TEST(ReportEngine, BandTallerThanAPageIsSplitAnywayAndLosesNoLine) {
    TSyntheticReport r;
    // Sixty lines cannot fit one body of 360 units, so the band is split even without AllowSplit.
    // Three or more pages are expected.
    TfrxBand* s = r.Master("S", 1, 16);
    s->Stretched = true; // no AllowSplit
    TSyntheticReport::Memo(s, "text", Lines(60))->StretchMode = TfrxMemoView::smActualHeight;
    const TfrxPreparedReport& prepared = r.Prepare();
    EXPECT_GE(prepared.Count(), 3);
    EXPECT_EQ(ShownLines(prepared, "text"), Lines(60).split(QStringLiteral("\r\n")));
    for (const TfrxPreparedPage& page : prepared.Pages)
        for (const TfrxPreparedBand& b : page.Bands) {
            if (b.Name == "S") {
                // Each part of S ends no lower than the body bottom at 380, within 0.01.
                EXPECT_LE(b.Top + b.Height, 380.01);
            }
        }
}

TEST(ReportEngine, StretchBandGrowsToItsTallestMemoAndOthersKeepTheirHeight) {
    // Both settings are checked on otherwise equal reports. Only the stretched band should push N
    // down to the memo's bottom.
    for (bool stretched : {true, false}) {
        TSyntheticReport r;
        TfrxBand* s = r.Master("S", 1, 20);
        s->Stretched = stretched;
        TfrxMemoView* m = TSyntheticReport::Memo(s, "text", Lines(4));
        m->StretchMode = TfrxMemoView::smActualHeight;
        // The memo starts at 22, which is the band top 20 plus 2. With four lines of more than 13
        // each, it ends beyond 74.
        m->Top = 2;
        r.Master("N", 1, 10);
        const TfrxPreparedReport& prepared = r.Prepare();
        const TfrxPreparedItem* item = ItemsNamed(prepared.Pages[0], "text").at(0);
        const double memoBottom = item->Rect.bottom();
        EXPECT_GT(item->Rect.height(), 4 * 13.0); // four lines of 13 px text grow the memo
        const auto bands = BodyBands(prepared);
        // When the band is not stretched, N starts at 40, which is 20 plus the band's template
        // height of 20, whatever the memo's height.
        EXPECT_NEAR(bands[1].Top, stretched ? memoBottom : 40.0, 0.01);
    }
}

TEST(ReportEngine, SideBySideSubreportsStandBesideTheFlow) {
    TSyntheticReport r;
    TfrxBand* md = r.Master("MD", 1, 20);
    TfrxBand* cb = r.page->AddBand("CB", TfrxBandKind::Child, 40);
    md->Child = cb;
    TfrxReportPage* data = r.report.AddPage("Data", true);
    // Rows of 17 placed from CB's top at 40 land at 40, 57 and 74, which bands[2] through bands[4]
    // check.
    r.Master("Rows", 3, 17, data);
    TfrxReportPage* pic = r.report.AddPage("Pic", true);
    TfrxBand* pm = r.Master("PicRow", 1, 216, pic);
    auto* image = pm->Add<TfrxPictureView>("img");
    image->Left = 4;
    image->Top = 4;
    image->Width = 96;
    image->Height = 208;
    auto* s1 = cb->Add<TfrxSubreport>("srData");
    s1->Page = data;
    s1->Width = 150;
    s1->Height = 16;
    auto* s2 = cb->Add<TfrxSubreport>("srPic");
    s2->Page = pic;
    // srPic stands to the right of srData (which spans 0 to 150) and 20 below CB's top.
    s2->Left = 160;
    s2->Top = 20;
    s2->Width = 80;
    s2->Height = 16;
    r.Master("After", 1, 10);
    const TfrxPreparedReport& prepared = r.Prepare();
    ASSERT_EQ(prepared.Count(), 1);
    // The picture stands 20 below the band's top (40), right of the rows.
    const TfrxPreparedItem* item = ItemsNamed(prepared.Pages[0], "img").at(0);
    // The picture's top is CB's top 40, plus the subreport's Top of 20, plus the picture's own Top
    // of 4, giving 64. Its left is 160 + 4 = 164.
    EXPECT_NEAR(item->Rect.top(), 40 + 20 + 4, 0.01);
    EXPECT_NEAR(item->Rect.left(), 160 + 4, 0.01);
    // The rows flow from the band's top; the next band starts below the picture block.
    const auto bands = BodyBands(prepared);
    EXPECT_EQ(bands[2], (TPlaced{1, "Rows", 0, 40}));
    EXPECT_EQ(bands[4], (TPlaced{1, "Rows", 2, 74}));
    const TPlaced after = bands.back();
    EXPECT_EQ(after.Name, "After");
    // 40 + 20 + 216 = 276 is where the picture block ends. The remaining 24 is CB's height of 40
    // minus the subreport's height of 16, so After is expected at 300.
    EXPECT_NEAR(after.Top, 40 + 20 + 216 + (40 - 16), 0.01);
}

TEST(ReportEngine, MemoGrowsInWidthWhenSetAndKeepsItsClippingFlag) {
    TSyntheticReport r;
    TfrxBand* m = r.Master("M", 1, 20);
    const QString longText = QStringLiteral("a long line of text that is much wider than its box");
    // All three memos are 40 wide and hold the same long text. Their tops of 0, 20 and 40 keep
    // them apart vertically.
    TfrxMemoView* grows = TSyntheticReport::Memo(m, "grows", longText, 40);
    grows->AutoWidth = true;
    // AutoWidth without word wrap makes the memo widen until the whole text fits on one line.
    grows->WordWrap = false;
    TfrxMemoView* clipped = TSyntheticReport::Memo(m, "clipped", longText, 40);
    clipped->Top = 20;
    TfrxMemoView* free = TSyntheticReport::Memo(m, "free", longText, 40);
    free->Top = 40;
    free->Clipped = false;
    const TfrxPreparedPage& page = r.Prepare().Pages[0];
    const TfrxPreparedItem* g = ItemsNamed(page, "grows").at(0);
    EXPECT_GT(g->Rect.width(), 200); // the whole line fits
    EXPECT_EQ(g->Document->begin().layout()->lineCount(), 1);
    const TfrxPreparedItem* c = ItemsNamed(page, "clipped").at(0);
    EXPECT_DOUBLE_EQ(c->Rect.width(), 40);
    // Without AutoWidth, the memo keeps its template width of 40 and wraps into several lines.
    EXPECT_GT(c->Document->begin().layout()->lineCount(), 1);
    // Clipped is not set on this memo, so the test relies on a new memo being clipped by default.
    EXPECT_TRUE(c->Clipped);
    EXPECT_TRUE(LinesOutsideTheBox(*c).isEmpty()); // its box holds every wrapped line
    EXPECT_FALSE(ItemsNamed(page, "free").at(0)->Clipped);
}

// A text that does not fit its box wraps and its band grows, or its box takes the width of a word
// that cannot wrap where its neighbours leave room; what lies below a growing text moves down.
struct TFitCase {
    // Used with SCOPED_TRACE so that a failure names the rule it broke.
    const char* Rule;
    std::function<void(TfrxBand*)> Build; // into band "M" (20 high, not stretched), the text memo "text"
    // This is true when the prepared text must be more than 0.01 wider than the template memo.
    // Taller is the same test for height.
    bool Wider;
    bool Taller;
    // This optional extra check runs on the prepared page after the common checks.
    std::function<void(const TfrxPreparedPage&)> Check = {};
};

std::vector<TFitCase> FitCases() {
    using M = TSyntheticReport;
    return {
        {"text that fits keeps the box of the template",
         [](TfrxBand* b) { M::Memo(b, "text", "short", 100); }, false, false},
        {"text wider than its box wraps between words and grows the band that does not stretch",
         [](TfrxBand* b) { M::Memo(b, "text", "galvanized steel 8.8 of the sample", 80); }, false, true},
        {"a word wider than its box takes its width where the band leaves room",
         [](TfrxBand* b) { M::Memo(b, "text", "Verpackungseinheiten", 60); }, true, false},
        {"a right-aligned word grows to the left, up to what its neighbour prints",
         [](TfrxBand* b) {
             // The label's box spans 10 to 110, but it prints only the glyphs of "ab". PrintedArea
             // for an unframed text is the union of its glyph boxes, so the right-aligned word may
             // grow left past 110 and up to that glyph edge, keeping its right edge at 120 + 60 =
             // 180.
             M::Memo(b, "label", "ab", 100);
             TfrxMemoView* t = M::Memo(b, "text", "Verpackungseinheiten", 60);
             t->Left = 120;
             t->HAlign = TfrxHAlign::Right;
         },
         true, false,
         [](const TfrxPreparedPage& page) {
             const TfrxPreparedItem* t = ItemsNamed(page, "text").at(0);
             EXPECT_NEAR(t->Rect.right(), 180, 0.01);
             EXPECT_GE(t->Rect.left(), PrintedArea(*ItemsNamed(page, "label").at(0)).right() - 0.01);
         }},
        {"a centred word near the page edge stays on the page",
         [](TfrxBand* b) {
             // The box spans 245 to 295. A centred word that grows on both sides would pass the
             // page edge at 300, so the check only requires its right edge to stay at or before
             // 300.
             TfrxMemoView* t = M::Memo(b, "text", "Verpackungseinheiten", 50);
             t->Left = 245;
             t->HAlign = TfrxHAlign::Center;
         },
         true, false,
         [](const TfrxPreparedPage& page) {
             EXPECT_LE(ItemsNamed(page, "text").at(0)->Rect.right(), 300.01);
         }},
        {"a word without room beside it breaks inside and grows in height",
         [](TfrxBand* b) {
             // The word's box spans 10 to 70, and the neighbour starts at 70. With no room beside
             // it, the word breaks inside itself and the box grows only in height.
             M::Memo(b, "text", "Verpackungseinheiten", 60);
             TfrxMemoView* n = M::Memo(b, "neighbour", "Stück", 100);
             n->Left = 70;
         },
         false, true},
        {"what lies below a growing text moves down and a frame around both stretches",
         [](TfrxBand* b) {
             // In the template, the text runs from 2 to 18, the rule sits at 20, "below" runs from
             // 22 to 38, and the frame ends at 42. The growing text must keep the gaps of 2 and 4
             // below it, and the frame must keep its 4 below "below".
             b->Height = 44;
             auto* frame = b->Add<TfrxShapeView>("frame");
             frame->Left = 5;
             frame->Width = 290;
             frame->Height = 42;
             M::Memo(b, "text", "several words that wrap into more lines than the box holds", 60)->Top = 2;
             auto* rule = b->Add<TfrxLineView>("rule");
             rule->Left = 10;
             rule->Top = 20;
             rule->Width = 280;
             M::Memo(b, "below", "below", 100)->Top = 22;
         },
         false, true,
         [](const TfrxPreparedPage& page) {
             const double textBottom = ItemsNamed(page, "text").at(0)->Rect.bottom();
             const TfrxPreparedItem* rule = ItemsNamed(page, "rule").at(0);
             const TfrxPreparedItem* below = ItemsNamed(page, "below").at(0);
             EXPECT_NEAR(rule->Rect.top(), textBottom + 2, 0.01); // 2 below the text as in the template
             EXPECT_NEAR(below->Rect.top(), textBottom + 4, 0.01);
             EXPECT_NEAR(ItemsNamed(page, "frame").at(0)->Rect.bottom(), below->Rect.bottom() + 4, 0.01);
         }},
    };
}

TEST(ReportEngine, TextThatDoesNotFitItsBoxWrapsOrWidensAndIsNeverCut) {
    for (const TFitCase& c : FitCases()) {
        SCOPED_TRACE(c.Rule);
        TSyntheticReport r;
        TfrxBand* m = r.Master("M", 1, 20);
        c.Build(m);
        // N follows M, so its top shows where everything M printed ends.
        r.Master("N", 1, 10);
        const TfrxReportPage& tpl = *r.page;
        // The template memo is read before preparation, so the prepared box can be compared with
        // the width and height the template gave it.
        const auto* memo = dynamic_cast<const TfrxMemoView*>(tpl.FindObject("text"));
        ASSERT_NE(memo, nullptr);
        const TfrxPreparedReport& prepared = r.Prepare();
        ASSERT_EQ(prepared.Count(), 1);
        const TfrxPreparedPage& page = prepared.Pages[0];
        const TfrxPreparedItem* text = ItemsNamed(page, "text").at(0);

        EXPECT_EQ(text->Rect.width() > memo->Width + 0.01, c.Wider) << text->Rect.width();
        EXPECT_EQ(text->Rect.height() > memo->Height + 0.01, c.Taller) << text->Rect.height();
        // Every text prints whole, inside its box, and over nothing else.
        std::vector<const TfrxPreparedItem*> printed;
        for (const TfrxPreparedItem& item : page.Items) {
            // Rectangle items are skipped because the frame encloses its texts, which the overlap
            // check would otherwise report.
            if (item.Kind == TfrxPreparedItem::ikRect) continue; // the frame encloses its texts
            if (item.Kind == TfrxPreparedItem::ikText) {
                // Every wrapped line of every text must lie inside its box, widened by the 0.5
                // tolerance of LinesOutsideTheBox.
                EXPECT_EQ(LinesOutsideTheBox(item).join(" | ").toStdString(), "") << item.Name.toStdString();
                // Blanks are removed on both sides because wrapping may drop or keep a blank at a
                // line break. Every other character must show exactly once.
                EXPECT_EQ(PrintedCharacters(item), QString(item.PlainText).remove(u' '))
                    << item.Name.toStdString();
            }
            printed.push_back(&item);
        }
        // This compares each pair of items once. The areas are widened by 0.1 on each side, so two
        // items closer than 0.2 also count as printed over one another.
        for (size_t i = 0; i < printed.size(); ++i)
            for (size_t j = i + 1; j < printed.size(); ++j) {
                const QRectF a = PrintedArea(*printed[i]).adjusted(-0.1, -0.1, 0.1, 0.1);
                const QRectF b = PrintedArea(*printed[j]).adjusted(-0.1, -0.1, 0.1, 0.1);
                EXPECT_FALSE(a.intersects(b))
                    << printed[i]->Name.toStdString() << " over " << printed[j]->Name.toStdString();
            }
        // The next band starts below everything of the band.
        const auto bands = BodyBands(prepared);
        ASSERT_EQ(bands.size(), 2u);
        // The start is M's template height, read after Build, which changes it to 44 in the frame
        // case. Any item whose top lies between the body top and N raises it.
        double bottom = TSyntheticReport::BodyTop + m->Height;
        for (const TfrxPreparedItem& item : page.Items)
            if (item.Rect.top() >= TSyntheticReport::BodyTop && item.Rect.top() < bands[1].Top)
                bottom = std::max(bottom, item.Rect.normalized().bottom());
        EXPECT_NEAR(bands[1].Top, bottom, 0.01);
        if (c.Check) c.Check(page);
    }
}

// ---- names --------------------------------------------------------------------------------

TEST(ReportEngine, ObjectsAreFoundByNameWithoutRegardToCase) {
    TSyntheticReport r;
    TfrxBand* m = r.Master("masterDaten", 1, 20);
    TfrxMemoView* memo = TSyntheticReport::Memo(m, "heaPage", "x");
    // Names match without regard to case, so both spellings find the same memo.
    EXPECT_EQ(r.report.FindObject("HEAPAGE"), memo);
    EXPECT_EQ(r.report.FindObject("heapage"), memo);
    EXPECT_EQ(r.report.Find<TfrxBand>("MASTERDATEN"), m);
    // Find<T> also filters by type, so a band whose name matches is not returned as a memo.
    EXPECT_EQ(r.report.Find<TfrxMemoView>("masterDaten"), nullptr); // a band is no memo
    EXPECT_EQ(r.report.FindObject("noSuchObject"), nullptr);
    EXPECT_EQ(r.report.FindObject(QString()), nullptr);
    // A data set is registered under two names, and either one finds it without regard to case.
    r.report.AddDataSet("dsGemotrieDaten", "dsGeometrieDaten", {"Wert"});
    EXPECT_NE(r.report.FindDataSet("DSGEOMETRIEDATEN"), nullptr);
    EXPECT_NE(r.report.FindDataSet("dsGemotrieDaten"), nullptr);
    EXPECT_EQ(r.report.FindDataSet("dsNone"), nullptr);
}

TEST(ReportEngine, HiddenObjectsPrintNothing) {
    TSyntheticReport r;
    TfrxBand* m = r.Master("M", 1, 20);
    TSyntheticReport::Memo(m, "shown", "a");
    // A hidden memo produces no prepared item at all.
    TSyntheticReport::Memo(m, "hidden", "b")->Visible = false;
    const TfrxPreparedPage& page = r.Prepare().Pages[0];
    EXPECT_EQ(ItemsNamed(page, "shown").size(), 1u);
    EXPECT_TRUE(ItemsNamed(page, "hidden").empty());
}

// ---- page expressions ---------------------------------------------------------------------

TEST(ReportEngine, PageExpressions) {
    struct TRow {
        const char* Text;
        int Page, Total;
        const char* Expected;
    };
    // Only the bracketed forms the engine knows are replaced. "[%]", an unclosed "[" and "[PAGE]"
    // stay literal. Arithmetic and blanks inside brackets are allowed, so "[ 12+<PAGE#> ]" on page
    // 1 gives 13, and "[4 + <PAGE#>]" on page 2 gives 6.
    const TRow rows[] = {
        {"[PAGE#]", 3, 7, "3"},
        {"[TOTALPAGES]", 3, 7, "7"},
        {"Page [0 + <PAGE#>] ([PAGE#]/[TOTALPAGES])", 1, 2, "Page 1 (1/2)"},
        {"Page [4 + <PAGE#>] ([PAGE#]/[TOTALPAGES])", 2, 2, "Page 6 (2/2)"},
        {"[ 12+<PAGE#> ]", 1, 1, "13"},
        {"[%]", 1, 1, "[%]"},
        {"a [b] c [", 1, 1, "a [b] c ["},
        {"[PAGE]", 1, 1, "[PAGE]"},
    };
    for (const TRow& row : rows)
        EXPECT_EQ(EvaluatePageExpressions(QString::fromUtf8(row.Text), row.Page, row.Total),
                  QString::fromUtf8(row.Expected))
            << row.Text;
}

TEST(ReportEngine, PageHeaderShowsPageNumberWithOffset) {
    for (int offset : {0, 4}) {
        TSyntheticReport r;
        TSyntheticReport::Memo(r.header, "heaPage",
                               QStringLiteral("Page [%1 + <PAGE#>] ([PAGE#]/[TOTALPAGES])").arg(offset));
        // Two rows of 300 cannot share a body of 360, so each row gets its own page and the header
        // prints twice.
        r.Master("M", 2, 300);
        const TfrxPreparedReport& prepared = r.Prepare();
        ASSERT_EQ(prepared.Count(), 2);
        // The page-1 header already shows 2 as the total, so TOTALPAGES is the final page count,
        // not the count at the time that page was placed.
        for (int k = 1; k <= 2; ++k)
            EXPECT_EQ(ItemsNamed(prepared.Pages[static_cast<size_t>(k - 1)], "heaPage").at(0)->PlainText,
                      QStringLiteral("Page %1 (%2/2)").arg(k + offset).arg(k));
    }
}

TEST(ReportEngine, MemoWithoutExpressionsPrintsBracketsAsTheyStand) {
    TSyntheticReport r;
    TfrxMemoView* m = TSyntheticReport::Memo(r.Master("M", 1, 20), "unit", "[PAGE#] [%]");
    // With expressions switched off, the page expressions and brackets print verbatim.
    m->AllowExpressions = false;
    EXPECT_EQ(ItemsNamed(r.Prepare().Pages[0], "unit").at(0)->PlainText, "[PAGE#] [%]");
}

TEST(ReportEngine, NoticesAtBeginAndEndOfTheDocument) {
    TSyntheticReport r;
    r.Master("M", 1, 20);
    std::vector<std::string> calls;
    r.report.OnBeginDoc = [&] { calls.push_back("begin " + std::to_string(r.report.PreparedPageCount())); };
    r.report.OnEndDoc = [&] { calls.push_back("end " + std::to_string(r.report.PreparedPageCount())); };
    r.Prepare();
    // Each notice fires exactly once. The begin notice sees no prepared pages, and the end notice
    // sees the single page of one row.
    EXPECT_EQ(calls, (std::vector<std::string>{"begin 0", "end 1"}));
}

// ---- markup -------------------------------------------------------------------------------

TEST(ReportEngine, HtmlMemoKnowsOnlyItsTagsAndPrintsEverythingElseLiterally) {
    struct TRow {
        const char* Text;
        const char* Plain;
    };
    // Only the b, sub, sup, u and i tags take effect. Other tags such as p and script, entities
    // such as &amp;, lone < and > signs, and non-ASCII symbols all print as written.
    const TRow rows[] = {
        {"a<b & c", "a<b & c"},
        {"<b>N</b><sub>Rk,s</sub> = 5", "NRk,s = 5"},
        {"x<sup>2</sup> <u>www</u> <i>i</i>", "x2 www i"},
        {"<p>&amp;</p> <script>", "<p>&amp;</p> <script>"},
        {"1 < 2 > 0", "1 < 2 > 0"},
        {"β ψ ≤ √ ² ×", "β ψ ≤ √ ² ×"},
    };
    for (const TRow& row : rows) {
        TSyntheticReport r;
        TfrxMemoView* m = TSyntheticReport::Memo(r.Master("M", 1, 20), "html", QString::fromUtf8(row.Text));
        m->AllowHTML = true;
        EXPECT_EQ(ItemsNamed(r.Prepare().Pages[0], "html").at(0)->PlainText, QString::fromUtf8(row.Plain))
            << row.Text;
    }
}

TEST(ReportEngine, TagsSwitchTheStyleOfTheirRuns) {
    const auto paragraphs =
        ParseMemoText(QStringLiteral("<b>a</b>b<sub>c</sub><sup>d</sup><u>e</u><i>f</i>"), true);
    ASSERT_EQ(paragraphs.size(), 1u);
    const auto& runs = paragraphs[0];
    // There is one run per styled or plain stretch, so six letters give six runs.
    ASSERT_EQ(runs.size(), 6u);
    EXPECT_TRUE(runs[0].Bold);
    EXPECT_FALSE(runs[1].Bold);
    // A subscript is shifted by -1 and a superscript by +1.
    EXPECT_EQ(runs[2].VerticalShift, -1);
    EXPECT_EQ(runs[3].VerticalShift, 1);
    EXPECT_TRUE(runs[4].Underline);
    EXPECT_TRUE(runs[5].Italic);
    // Without HTML the tags are text.
    const auto plain = ParseMemoText(QStringLiteral("<b>a</b>"), false);
    ASSERT_EQ(plain[0].size(), 1u);
    EXPECT_EQ(plain[0][0].Text, "<b>a</b>");
}

TEST(ReportEngine, LineBreaksStartNewParagraphs) {
    // CRLF, LF and a lone CR each end a paragraph, in any mix, so both strings give three
    // paragraphs.
    for (const char* text : {"a\r\nb\nc", "a\rb\r\nc"}) {
        const auto paragraphs = ParseMemoText(QString::fromUtf8(text), false);
        ASSERT_EQ(paragraphs.size(), 3u) << text;
        EXPECT_EQ(paragraphs[2][0].Text, "c");
    }
}

// ---- data sets ----------------------------------------------------------------------------

TEST(ReportEngine, DataSetCallbackAnswersEveryRow) {
    TSyntheticReport r;
    TfrxUserDataSet* ds = r.report.AddDataSet("dsTest", "dsTestUser", {"Bezeichnung", "Wert"});
    std::vector<std::pair<QString, int>> calls;
    // Only "Wert" gets a value. For "Bezeichnung" the value is left as it comes, which the check
    // below expects to be empty.
    ds->OnGetValue = [&](const QString& field, int row, QString& value) {
        calls.emplace_back(field, row);
        if (field == "Wert") value = QStringLiteral("v%1").arg(row);
    };
    TfrxBand* m = r.Master("M", 3, 20);
    m->DataSet = ds;
    // With a data field set, the field's value replaces the memo's template text "ignored".
    TfrxMemoView* label = TSyntheticReport::Memo(m, "label", "ignored", 100);
    label->DataSetName = "dsTestUser";
    label->DataField = "Bezeichnung";
    TfrxMemoView* value = TSyntheticReport::Memo(m, "value", "ignored", 100);
    value->Left = 150;
    value->DataSetName = "dsTestUser";
    value->DataField = "Wert";
    const TfrxPreparedReport& prepared = r.Prepare();
    // Two passes, each asking both fields of rows 0, 1 and 2.
    const std::vector<std::pair<QString, int>> pass{
        {"Bezeichnung", 0}, {"Wert", 0}, {"Bezeichnung", 1}, {"Wert", 1}, {"Bezeichnung", 2}, {"Wert", 2}};
    std::vector<std::pair<QString, int>> expected = pass;
    expected.insert(expected.end(), pass.begin(), pass.end());
    // Calls go row by row and, within a row, in the order the memos were added. The whole sequence
    // occurs twice.
    EXPECT_EQ(calls, expected);
    const auto values = ItemsNamed(prepared.Pages[0], "value");
    ASSERT_EQ(values.size(), 3u);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(values[static_cast<size_t>(row)]->PlainText, QStringLiteral("v%1").arg(row));
        // The label's template text does not print, because its field was answered with nothing.
        EXPECT_EQ(ItemsNamed(prepared.Pages[0], "label")[static_cast<size_t>(row)]->PlainText, QString());
    }
}

} // namespace

// A command-line switch in a wrapped text ("--no-opengl") is never broken at its hyphens, which
// would leave "--" or "--no-" at a line's end: at every width the line that holds it holds it
// whole, and the text is as it was written, only its lines differ.
TEST(ReportText, ASwitchIsNeverBrokenAtItsHyphens) {
    const QString text = QStringLiteral(
        "The drawing and the report's pictures are not shown: OpenGL was switched off for this start "
        "with --no-opengl. Everything else works as usual.");
    // The memo stands alone, outside any report, and only its 13 px font is set.
    TfrxMemoView memo(QStringLiteral("note"));
    memo.Font.SizePx = 13;
    int wrappedWidths = 0;
    // From a width that holds the switch (a narrower line breaks it anywhere, as any word).
    for (int width = 100; width <= 700; width += 3) {
        SCOPED_TRACE(width);
        const TfrxTextLayout layout = LayoutMemoText(memo, text, width);
        const QTextBlock block = layout.Document->begin();
        QString lines;
        bool whole = false;
        for (int l = 0; l < block.layout()->lineCount(); ++l) {
            const QTextLine line = block.layout()->lineAt(l);
            const QString shown = block.text().mid(line.textStart(), line.textLength());
            // The switch counts as whole only if a single layout line contains all of
            // "--no-opengl".
            whole = whole || shown.contains(QStringLiteral("--no-opengl"));
            lines += shown;
        }
        EXPECT_TRUE(whole);
        if (block.layout()->lineCount() > 1) ++wrappedWidths;
        // Line separators are removed before the joined lines are compared, so the comparison
        // shows that no character is lost or added at the breaks.
        EXPECT_EQ(lines.remove(QChar::LineSeparator), text);
        EXPECT_EQ(layout.PlainText, text);
    }
    // More than 100 of the 201 widths must wrap, so most checks cover real line breaks rather than
    // single-line layouts.
    EXPECT_GT(wrappedWidths, 100);
}
