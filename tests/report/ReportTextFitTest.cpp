// Long values and captions filled into the report template print whole: the anchor data, the
// approval reference and the article captions in English and German, laid out into pages.

#include "platform/report/ReportPrepared.h"
#include "project/TextIds.h"
#include "report/ReportInputTables.h"
#include "tests/platform/report/PrintedText.h"
#include "tests/report/ReportContentsSupport.h"

namespace {

struct TTextCase {
    const char* Name;
    std::u16string ApprovalLabel; // the approval's caption
    std::u16string Approval;      // catalogue id 76
    std::u16string Steel;         // the record's steel text
    std::u16string PackingUnits;  // the packing units' caption
};

const TTextCase kTextCases[] = {
    {"English", u"European Technical Approval", u"ETA-99/0101 (sample data)", u"galvanized steel 8.8",
     u"Packing units"},
    {"German", u"Europäische Technische Zulassung", u"ETA-99/0101 (sample data)",
     u"galvanisch verzinkter Stahl 8.8", u"Verpackungseinheiten"},
    {"GermanLongDesignation", u"Europäische Technische Zulassung",
     u"ETA-99/0101 (Beispieldaten, nicht gültig)", u"nichtrostender Stahl A4-70", u"Verpackungseinheiten"},
};

void PrintTo(const TTextCase& c, std::ostream* os) {
    *os << c.Name;
}

class ReportTextFitTest : public TReportFixture, public ::testing::WithParamInterface<TTextCase> {};

// The laid-out item that prints this text (tags removed); null when none does.
const TfrxPreparedItem* ItemPrinting(const TfrxPreparedReport& prepared, const QString& name,
                                     const std::u16string& text, const TfrxPreparedPage** page) {
    for (const TfrxPreparedPage& p : prepared.Pages)
        for (const TfrxPreparedItem& item : p.Items)
            if (item.Name == name && item.PlainText == QString::fromStdU16String(text)) {
                *page = &p;
                return &item;
            }
    return nullptr;
}

TEST_P(ReportTextFitTest, LongValuesAndCaptionsPrintWholeBesideTheirNeighbours) {
    const TTextCase& c = GetParam();
    FakeTexts.Overrides[TextId::EuropeanTechnicalApproval] = c.ApprovalLabel;
    FakeTexts.Overrides[TextId::GalvanizedSteel58] = c.Steel;
    FakeTexts.Overrides[TextId::PackingUnits] = c.PackingUnits;
    Rec->SetBoolean(true, 60); // galvanized 5.8
    Rec->SetWideString(c.Approval, 76);
    TReportFillSteps steps;
    steps.Input = {FillAnchorData, [](TReportContext& ctx) {
                       ResetTable(ctx.Tables->ArticleData);
                       AddRowCells(ctx.Tables->ArticleData,
                                   {u"SBA-Z-M8-10", u"SBA M8x75/10 Z", u"75 mm", u"10 mm", u"100 Stück"});
                   }};
    FillReport(Ctx, steps);
    ASSERT_TRUE(Report->PrepareReport());
    const TfrxPreparedReport& prepared = Report->PreparedPages();
    const double printableRight = prepared.Pages.at(0).PaperSize.width() - 10 * frxMm;

    struct TProbe {
        const char* Memo;
        std::u16string Text;
    };
    for (const TProbe& probe : {TProbe{"dueBezeichnung", c.ApprovalLabel}, TProbe{"dueWert", c.Approval},
                                TProbe{"dueWert", c.Steel}, TProbe{"artVE", c.PackingUnits}}) {
        SCOPED_TRACE(std::string(probe.Memo) + ": " + Utf8(probe.Text));
        const TfrxPreparedPage* page = nullptr;
        const TfrxPreparedItem* item = ItemPrinting(prepared, probe.Memo, probe.Text, &page);
        ASSERT_NE(item, nullptr);
        // The whole text is laid out, and every line lies inside the box.
        EXPECT_EQ(PrintedCharacters(*item).toStdString(),
                  QString::fromStdU16String(probe.Text).remove(u' ').toStdString());
        EXPECT_EQ(LinesOutsideTheBox(*item).join(" | ").toStdString(), "");
        EXPECT_LE(item->Rect.right(), printableRight + 0.01);
        // Its box stands clear of everything else printed beside, above or below it.
        for (const TfrxPreparedItem& other : page->Items) {
            if (&other == item || other.Kind == TfrxPreparedItem::ikRect) continue;
            const QRectF area = PrintedArea(other).adjusted(-0.1, -0.1, 0.1, 0.1);
            EXPECT_FALSE(item->Rect.intersects(area))
                << "over " << other.Name.toStdString() << " (" << other.PlainText.toStdString() << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, ReportTextFitTest, ::testing::ValuesIn(kTextCases),
                         [](const ::testing::TestParamInfo<TTextCase>& info) {
                             return std::string(info.param.Name);
                         });

} // namespace
