// The template built in code: its names, kinds, positions and flags, its data sets over the row
// tables, and the operations of the fillers.

#include <gtest/gtest.h>

#include "platform/report/ReportPrepared.h"
#include "report/ReportObjectNames.h"
#include "report/ReportTemplate.h"

namespace {

class ReportTemplateTest : public ::testing::Test {
protected:
    // Members are built in the order they are declared, so tables_ must stay above report_:
    // CreateReportTemplate receives tables_, and the data sets it builds read their cells from
    // these tables. Each test gets a fresh pair, and the report is destroyed before the tables it
    // reads.
    TReportTables tables_;
    std::unique_ptr<TfrxReport> report_ = CreateReportTemplate(tables_);
};

// The kinds a template object can be checked against. Page has no case of its own in IsKind and
// falls to its default branch.
enum TKind { Band, Memo, Picture, Line, Shape, Sub, Page };

// Each kind is tested with dynamic_cast, so an object of a class derived from the named view still
// counts as that kind. A null component casts to null and gives false for every kind.
bool IsKind(TfrxComponent* c, TKind kind) {
    switch (kind) {
    case Band:
        return dynamic_cast<TfrxBand*>(c) != nullptr;
    case Memo:
        return dynamic_cast<TfrxMemoView*>(c) != nullptr;
    case Picture:
        return dynamic_cast<TfrxPictureView*>(c) != nullptr;
    case Line:
        return dynamic_cast<TfrxLineView*>(c) != nullptr;
    case Shape:
        return dynamic_cast<TfrxShapeView*>(c) != nullptr;
    case Sub:
        return dynamic_cast<TfrxSubreport*>(c) != nullptr;
    default:
        return dynamic_cast<TfrxReportPage*>(c) != nullptr;
    }
}

// The fillers find the template's objects through the names table; a name there that the template
// lacks would be skipped without a word when the report is filled, so it fails here, and so does
// one spelt with other letter cases than the template's.
TEST_F(ReportTemplateTest, EveryNameTheFillersLookUpExistsAsSpelt) {
    // ReportObject::All is the names table the fillers look objects up by. Each entry must resolve
    // to an object in the template.
    for (const char* name : ReportObject::All) {
        SCOPED_TRACE(name);
        // SCOPED_TRACE above tags every failure inside this iteration with the name being checked.
        TfrxComponent* found = report_->FindObject(QString::fromLatin1(name));
        if (found == nullptr) {
            ADD_FAILURE() << "the template has no object named " << name;
            // The failure is non-fatal and the loop goes on, so one run reports every missing name
            // rather than only the first.
            continue;
        }
        // The lookup may have matched under other letter cases, so comparing Name exactly is what
        // catches a spelling that differs only in case.
        EXPECT_EQ(found->Name, QString::fromLatin1(name));
    }
}

// Only the listed names and their kinds are checked; objects in the template that are not listed
// are not a failure.
TEST_F(ReportTemplateTest, EveryNamedObjectExistsWithItsKind) {
    const std::pair<const char*, TKind> names[] = {
        {"Page1", Page},
        {"Page2", Page},
        {"Page3", Page},
        {"Page4", Page},
        {"Page5", Page},
        {"Page6", Page},
        {"Page7", Page},
        {"Page8", Page},
        {"Page9", Page},
        {"Page10", Page},
        {"Page11", Page},
        {"Page12", Page},
        {"Page13", Page},
        {"Page14", Page},
        {"ReportTitle1", Band},
        {"PageHeader1", Band},
        {"MasterData1", Band},
        {"PageFooter1", Band},
        {"imgHeaderLogo", Picture},
        {"heaPage", Memo},
        {"heaHeadline", Memo},
        {"heaVersion", Memo},
        {"Line2", Line},
        {"Picture1", Picture},
        {"Line3", Line},
        {"fooFilename", Memo},
        {"fooQuelvoAddress", Memo},
        {"srProjektdaten", Sub},
        {"srDuebelDaten", Sub},
        {"srDuebelBild", Sub},
        {"srArtikeldaten", Sub},
        {"srGeometrieBelastung", Sub},
        {"srDuebelBiegung", Sub},
        {"srSchnittkraefte", Sub},
        {"srNachweise", Sub},
        {"srNachweiseShort", Sub},
        {"srDickeAP", Sub},
        {"srAnmerkungen", Sub},
        {"srGeometrie", Sub},
        {"srBelastung", Sub},
        {"headerProjektdaten", Band},
        {"headlineProjektdaten", Memo},
        {"masterProjektdaten", Band},
        {"projKategorie", Memo},
        {"projBezeichnung", Memo},
        {"projWert", Memo},
        {"footerProjektdatenBemerkungen", Band},
        {"projBemerkungen", Memo},
        {"headerDuebelDaten", Band},
        {"headlineDuebelDaten", Memo},
        {"masterDuebelDaten", Band},
        {"dueBezeichnung", Memo},
        {"dueWert", Memo},
        {"dueEinheit", Memo},
        {"Memo1", Memo},
        {"masterDuebelBild", Band},
        {"imgDuebelBild", Picture},
        {"headerArtikelDaten", Band},
        {"headlineArtikeldaten", Memo},
        {"artArtikelnummer", Memo},
        {"artLangname", Memo},
        {"artDuebellaenge", Memo},
        {"artTFix", Memo},
        {"artVE", Memo},
        {"Line4", Line},
        {"masterArtikelDaten", Band},
        {"artArtikelnummerWert", Memo},
        {"artLangnameWert", Memo},
        {"artDuebellaengeWert", Memo},
        {"artTFixWert", Memo},
        {"artVEWert", Memo},
        {"footerArtikeldaten", Band},
        {"masterGeometrieBelastung", Band},
        {"ChildGeometrie", Band},
        {"ChildSystembild", Band},
        {"imgSystemBild", Picture},
        {"ChildBelastung", Band},
        {"ChildBelastungBild", Band},
        {"imgBelastungBild", Picture},
        {"headerGeometrie", Band},
        {"headlineGeometrie", Memo},
        {"masterGeometrie", Band},
        {"geoBezeichnung", Memo},
        {"geoWert", Memo},
        {"geoEinheit", Memo},
        {"headerBelastung", Band},
        {"headlineBelastung", Memo},
        {"masterBelastung", Band},
        {"belBezeichnung", Memo},
        {"belWert", Memo},
        {"belEinheit", Memo},
        {"headerDuebelBiegung", Band},
        {"headlineDuebelBiegung", Memo},
        {"masterDuebelBiegung", Band},
        {"bieBezeichnung", Memo},
        {"bieWert", Memo},
        {"headerSchnittkraefte", Band},
        {"headlineSchnittkraefte", Memo},
        {"skrDuebelNummer", Memo},
        {"skrResN", Memo},
        {"skrResV", Memo},
        {"skrResM", Memo},
        {"Line1", Line},
        {"masterSchnittkraefte", Band},
        {"skrDuebenNummerWert", Memo},
        {"skrResNWert", Memo},
        {"skrResVWert", Memo},
        {"skrResMWert", Memo},
        {"headerNachweise", Band},
        {"headlineNachweise", Memo},
        {"masterNachweise", Band},
        {"headerStahlversagen", Band},
        {"headlineStahlversagen", Memo},
        {"masterStahlversagen", Band},
        {"textStahlversagenBezeichnung", Memo},
        {"textStahlversagenWert", Memo},
        {"textStahlversagenAnmerkung", Memo},
        {"masterHerausziehen", Band},
        {"masterBetonausbruch", Band},
        {"masterSpalten", Band},
        {"masterStahlversagenQuerlast", Band},
        {"textPryoutWert", Memo},
        {"masterBetonkantenbruch_c1", Band},
        {"headerBetonkantenbruch_c4", Band},
        {"textBetonkantenbruch_c1Wert", Memo},
        {"Header1", Band},
        {"headlineBetonkantenbruch", Memo},
        {"masterBetonkantenbruchSumme", Band},
        {"textBetonkantenbruchSummeBezeichnung", Memo},
        {"textBetonkantenbruchSummeWert", Memo},
        {"textBetonkantenbruchSummeAnmerkung", Memo},
        {"headerNachweiseZusammenfassung", Band},
        {"NachweiseZusammenfassung", Band},
        {"shapeRahmenNachweiseZusammenfassung", Shape},
        {"textNachweiseZusammenfassung", Memo},
        {"memoNachweiseZusammenfassung1", Memo},
        {"memoNachweiseZusammenfassung2", Memo},
        {"memoNachweiseZusammenfassung3", Memo},
        {"textDuebelZulaessigJaNein", Memo},
        {"PageHeader2", Band},
        {"headlineNachweiseShort", Memo},
        {"MasterNachweise_Short", Band},
        {"MemoNachweisShortZugHeader", Memo},
        {"MemoNachweisShortAStahlversagen", Memo},
        {"MemoNachweisShortbetaN", Memo},
        {"MemoNachweisShortQuerHeader", Memo},
        {"MemoNachweisShortAQuerkraftH", Memo},
        {"MemoNachweisShortInteraktionHeader", Memo},
        {"MemoNachweisShortAbetaV1", Memo},
        {"MemoNachweisShortAInteraktion", Memo},
        {"MasterData2", Band},
        {"textDuebelZulaessigJaNeinShort", Memo},
        {"HeaderDickeAP", Band},
        {"headlineDickeAP", Memo},
        {"MasterDickeAP", Band},
        {"TextDickeAP", Memo},
        {"headerAnmerkungen", Band},
        {"headlineAnmerkungen", Memo},
        {"masterAnmerkungen", Band},
        {"textAnmerkungAnstrich", Memo},
        {"textAnmerkung", Memo},
    };
    // Each pair is unpacked into the name looked up and the kind it must have.
    for (const auto& [name, kind] : names) {
        TfrxComponent* c = report_->FindObject(QString::fromLatin1(name));
        // A missing name stops the test here, so the names listed after it go unchecked until it
        // is added.
        ASSERT_NE(c, nullptr) << name;
        EXPECT_TRUE(IsKind(c, kind)) << name;
    }
}

// Each row gives a memo's box (left, top, width, height), its font size in pixels, whether it is
// bold, and its horizontal alignment, all compared exactly.
TEST_F(ReportTemplateTest, PositionsSizesAndFontsAsLaidOut) {
    struct TRow {
        const char* Name;
        double X, Y, W, H, Px;
        bool Bold;
        TfrxHAlign Align;
    };
    const TRow rows[] = {
        {"heaPage", 486.5, 52, 227.6, 16, 13, false, TfrxHAlign::Right},
        {"heaHeadline", 32, 4, 184, 44, 16, true, TfrxHAlign::Left},
        {"heaVersion", 32, 52, 152, 16, 11, false, TfrxHAlign::Left},
        {"fooFilename", 18.9, 12.1, 680.3, 22.7, 11, false, TfrxHAlign::Right},
        {"fooQuelvoAddress", 265, 12, 188, 72, 13, false, TfrxHAlign::Center},
        {"textNachweiseZusammenfassung", 40, 36.2, 660, 17, 13, false, TfrxHAlign::Left},
        {"textDuebelZulaessigJaNein", 40, 164.2, 660, 32, 16, true, TfrxHAlign::Left},
        {"textDuebelZulaessigJaNeinShort", 37.8, 15.1, 660, 32, 16, true, TfrxHAlign::Left},
        {"artLangname", 144, 48, 283.5, 18, 13, true, TfrxHAlign::Center},
    };
    for (const TRow& row : rows) {
        // Find is asked for a memo view by name, and the assertion below stops the test on null
        // before any field is read.
        auto* m = report_->Find<TfrxMemoView>(row.Name);
        ASSERT_NE(m, nullptr) << row.Name;
        EXPECT_DOUBLE_EQ(m->Left, row.X) << row.Name;
        EXPECT_DOUBLE_EQ(m->Top, row.Y) << row.Name;
        EXPECT_DOUBLE_EQ(m->Width, row.W) << row.Name;
        EXPECT_DOUBLE_EQ(m->Height, row.H) << row.Name;
        EXPECT_DOUBLE_EQ(m->Font.SizePx, row.Px) << row.Name;
        EXPECT_EQ(m->Font.Bold, row.Bold) << row.Name;
        EXPECT_EQ(m->HAlign, row.Align) << row.Name;
    }
    // Both diagram pictures must share one box and a full frame with a drop shadow.
    for (const char* name : {"imgSystemBild", "imgBelastungBild"}) {
        auto* p = report_->Find<TfrxPictureView>(name);
        EXPECT_DOUBLE_EQ(p->Left, 76.5);
        EXPECT_DOUBLE_EQ(p->Top, 16.2);
        EXPECT_DOUBLE_EQ(p->Width, 565.1);
        EXPECT_DOUBLE_EQ(p->Height, 453.5);
        EXPECT_TRUE(p->Frame.Left && p->Frame.Top && p->Frame.Right && p->Frame.Bottom &&
                    p->Frame.DropShadow);
        EXPECT_TRUE(p->Picture.isNull()); // empty until the drawing renders it
    }
    // The subreport srDuebelBild is placed at left 500, top 20 in its parent.
    auto* side = report_->Find<TfrxSubreport>("srDuebelBild");
    EXPECT_DOUBLE_EQ(side->Left, 500);
    EXPECT_DOUBLE_EQ(side->Top, 20);
    // The address memo has AllowHTML set, so tags in its text are taken as markup.
    EXPECT_TRUE(report_->Find<TfrxMemoView>("fooQuelvoAddress")->AllowHTML);
    // The compact table's unit column prints its brackets as they stand.
    auto* unit = report_->Find<TfrxMemoView>("MemoNachweisShortUStahlversagen");
    // This name is not in the earlier names table, so its presence is asserted here before its
    // fields are read.
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->Text, "[%]");
    // With expressions turned off, the text "[%]" is not evaluated when printed.
    EXPECT_FALSE(unit->AllowExpressions);
}

TEST_F(ReportTemplateTest, PagesAndPagination) {
    // The report engine is set to lay the report out in two passes.
    EXPECT_TRUE(report_->EngineDoublePass);
    TfrxReportPage* main = report_->MainPage();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->Name, "Page1");
    // 210 by 297 mm is A4 portrait, with a 10 mm margin on every side. The text-fit test derives
    // the printable right edge from that 10 mm margin.
    EXPECT_DOUBLE_EQ(main->PaperWidthMm, 210);
    EXPECT_DOUBLE_EQ(main->PaperHeightMm, 297);
    for (double m : {main->LeftMarginMm, main->TopMarginMm, main->RightMarginMm, main->BottomMarginMm})
        EXPECT_DOUBLE_EQ(m, 10);
    struct TRow {
        const char* Band;
        bool Stretched, KeepTogether, KeepHeader, Reprint, KeepWithNext, Split;
    };
    // Columns follow TRow: Stretched, KeepTogether, KeepHeader, ReprintOnNewPage, KeepWithNext,
    // AllowSplit. A false entry asserts that the flag is off, not merely unchecked.
    const TRow rows[] = {
        {"masterProjektdaten", true, false, true, false, false, false},
        {"footerProjektdatenBemerkungen", true, false, false, false, false, true},
        {"masterDuebelDaten", false, true, true, false, false, false},
        {"masterArtikelDaten", false, true, true, false, false, false},
        {"masterGeometrieBelastung", true, false, false, false, false, true},
        {"headerGeometrie", false, false, false, true, false, false},
        {"headerBelastung", false, false, false, true, false, false},
        {"headerDuebelBiegung", false, false, false, false, true, false},
        {"masterDuebelBiegung", true, true, true, false, false, false},
        {"masterSchnittkraefte", false, true, true, false, false, false},
        {"masterStahlversagen", true, true, true, false, false, false},
        {"NachweiseZusammenfassung", false, true, false, false, false, false},
        {"masterAnmerkungen", true, false, true, false, false, false},
    };
    // Find<TfrxBand> must find each listed band, and the assertion stops on the first one it does
    // not find.
    for (const TRow& row : rows) {
        auto* b = report_->Find<TfrxBand>(row.Band);
        ASSERT_NE(b, nullptr) << row.Band;
        EXPECT_EQ(b->Stretched, row.Stretched) << row.Band;
        EXPECT_EQ(b->KeepTogether, row.KeepTogether) << row.Band;
        EXPECT_EQ(b->KeepHeader, row.KeepHeader) << row.Band;
        EXPECT_EQ(b->ReprintOnNewPage, row.Reprint) << row.Band;
        EXPECT_EQ(b->KeepWithNext, row.KeepWithNext) << row.Band;
        EXPECT_EQ(b->AllowSplit, row.Split) << row.Band;
    }
}

// The main data band heads a chain of child bands, one per block, in the order the blocks print.
TEST_F(ReportTemplateTest, ChildBandsChainTheBlocksInOrder) {
    const char* order[] = {"MasterData1",         "childProjektdaten",       "childDuebeldaten",
                           "childArtikeldaten",   "childGeometrieBelastung", "childDuebelBiegung",
                           "childSchnittkraefte", "childNachweise",          "ChildNachweise_Short",
                           "childDickeAP",        "childAnmerkungen"};
    // The walk follows the Child pointer from band to band. Each step must reach the next name in
    // the list.
    TfrxBand* b = report_->Find<TfrxBand>("MasterData1");
    for (const char* name : order) {
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->Name, name);
        b = b->Child;
    }
    // The chain must end after childAnmerkungen; any further child band would fail here.
    EXPECT_EQ(b, nullptr);
    // The page-3 chain is only checked for these five bands in this order. Whether the chain ends
    // after ChildBelastungBild is not tested.
    const char* page3[] = {"masterGeometrieBelastung", "ChildGeometrie", "ChildSystembild", "ChildBelastung",
                           "ChildBelastungBild"};
    // The walk restarts from masterGeometrieBelastung, reusing b.
    b = report_->Find<TfrxBand>("masterGeometrieBelastung");
    for (const char* name : page3) {
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->Name, name);
        b = b->Child;
    }
}

TEST_F(ReportTemplateTest, DataSetsReadTheirTables) {
    // There must be exactly 19 data sets. Index k below pairs the k-th user name, the k-th table
    // in tables_ and ReportDataSetUserName(k).
    ASSERT_EQ(report_->DataSets().size(), 19u);
    const char* userNames[] = {"dsProjektdaten",
                               "dsDuebelDaten",
                               "dsArtikelDaten",
                               "dsGeometrieDaten",
                               "dsBelastungsDaten",
                               "dsDuebelBiegungDaten",
                               "dsSchnittkraefte",
                               "dsStahlversagen",
                               "dsHerausziehen",
                               "dsBetonausbruch",
                               "dsSpalten",
                               "dsStahlversagenQuerlast",
                               "dsPryout",
                               "dsBetonkantenbruch_c1",
                               "dsBetonkantenbruch_c2",
                               "dsBetonkantenbruch_c3",
                               "dsBetonkantenbruch_c4",
                               "dsAnmerkungen",
                               "dsDickeAP"};
    for (int k = 0; k < 19; ++k) {
        const QString user = QString::fromLatin1(userNames[k]);
        // ReportDataSetUserName maps the index to the same user name the list gives.
        EXPECT_EQ(ReportDataSetUserName(k), user);
        TfrxUserDataSet* ds = report_->FindDataSet(user);
        ASSERT_NE(ds, nullptr) << userNames[k];
        // Each cell comes from the data set's own table: (field position, row).
        TReportTable* table = tables_.ByIndex(k);
        for (int col = 0; col < ds->Fields.size(); ++col)
            table->SetCell(col, 1, QStringLiteral("%1:%2").arg(k).arg(col).toStdU16String());
        for (int col = 0; col < ds->Fields.size(); ++col)
            EXPECT_EQ(ds->Value(ds->Fields[col], 1), QStringLiteral("%1:%2").arg(k).arg(col));
        EXPECT_EQ(ds->Value(ds->Fields[0], 7), QString()); // beyond the table
        // An unknown field name reads as an empty string, not as an error.
        EXPECT_EQ(ds->Value("NoSuchField", 1), QString());
        EXPECT_EQ(ds->Value(ds->Fields[0].toUpper(), 1), QString()); // field names compare exactly
    }
    // FindDataSet looks up by user name. The data set's own Name is spelt differently, so looking
    // it up by Name would not find it.
    EXPECT_EQ(report_->FindDataSet("dsGeometrieDaten")->Name, "dsGemotrieDaten");
    // Index 7 is dsStahlversagen in the list above, and index 2 is dsArtikelDaten. Their fields
    // are checked by name and order.
    EXPECT_EQ(report_->DataSets()[7]->Fields, (QStringList{"Bezeichnung", "Wert", "Anmerkung"}));
    EXPECT_EQ(report_->DataSets()[2]->Fields,
              (QStringList{"Artikelnummer", "Langname", "Laenge", "tfix", "VE"}));
}

TEST_F(ReportTemplateTest, FillerOperations) {
    TReportTable t;
    // A reset table holds one empty spare row of three columns.
    ResetTable(t);
    EXPECT_EQ(t.RowCount, 1);
    EXPECT_EQ(t.ColCount, 3);
    // AddRow fills the spare row and appends a new one. Cells it is not given stay empty, as the
    // row "d" shows. Cell takes (column, row): Cell(2, 0) is "c".
    AddRow(t, u"a", u"b", u"c");
    AddRow(t, u"d");
    EXPECT_EQ(t.RowCount, 3); // two rows and the spare row
    EXPECT_EQ(t.Cell(0, 0), u"a");
    EXPECT_EQ(t.Cell(2, 0), u"c");
    EXPECT_EQ(t.Cell(0, 1), u"d");
    EXPECT_EQ(t.Cell(1, 1), u"");
    EXPECT_EQ(t.Cell(0, 2), u"");
    // Five cells widen the table from three columns to five.
    AddRowCells(t, {u"1", u"2", u"3", u"4", u"5"});
    EXPECT_EQ(t.Cell(4, 2), u"5");
    EXPECT_EQ(t.ColCount, 5);
    // A reset empties the cells as well as the row count.
    ResetTable(t);
    EXPECT_EQ(t.Cell(0, 0), u"");
    // Bold and Italic wrap the text in HTML tags, which print as formatting in memos with
    // AllowHTML set.
    EXPECT_EQ(Bold(u"x"), u"<b>x</b>");
    EXPECT_EQ(Italic(u"x"), u"<i>x</i>");

    // The band is found regardless of letter case: "MASTERGEOMETRIE" reaches masterGeometrie.
    SetBandRowCount(*report_, "MASTERGEOMETRIE", 4);
    EXPECT_EQ(report_->Find<TfrxBand>("masterGeometrie")->RowCount, 4);
    SetBandRowCount(*report_, "headerGeometrie", 4); // not a master: unchanged
    // A header band keeps its row count of 0. Only master bands take the count.
    EXPECT_EQ(report_->Find<TfrxBand>("headerGeometrie")->RowCount, 0);
    // SetMemoText also ignores letter case in the name.
    SetMemoText(*report_, "HEAHEADLINE", std::u16string(u"Title"));
    EXPECT_EQ(report_->Find<TfrxMemoView>("heaHeadline")->Text, "Title");
    SetMemoFontColor(*report_, "TextDickeAP", Qt::red);
    EXPECT_EQ(report_->Find<TfrxMemoView>("TextDickeAP")->Font.Color, QColor(Qt::red));
    // SetObjectVisible finds the subreport from a lowercase name and hides it.
    SetObjectVisible(*report_, "srnachweise", false);
    EXPECT_FALSE(report_->Find<TfrxSubreport>("srNachweise")->Visible);
    // Missing names are skipped.
    SetMemoText(*report_, "noSuchMemo", std::u16string(u"x"));
    SetBandRowCount(*report_, "noSuchBand", 3);
    SetObjectVisible(*report_, "noSuchObject", false);
    // A name that resolves to a band, not a memo, is skipped like a missing one.
    SetMemoText(*report_, "masterGeometrie", std::u16string(u"x")); // a band is no memo
}

TEST_F(ReportTemplateTest, BlockPrintsItsRowsAndNoneHidesItsHeadline) {
    // Two rounds: one with two geometry rows, one with none.
    for (int rows : {2, 0}) {
        // Each round builds its own tables and template, so rows from the first round cannot leak
        // into the second.
        TReportTables tables;
        auto report = CreateReportTemplate(tables);
        for (int i = 0; i < rows; ++i)
            AddRow(tables.Geometry, u"label", QString::number(i).toStdU16String(), u"mm");
        // The table always keeps one spare row, so its row count is one more than the rows added.
        // Two rows give RowCount 3 and a band count of 2; none gives 1 and a band count of 0.
        SetBandRowCount(*report, "masterGeometrie", tables.Geometry.RowCount - 1);
        // PrepareReport lays the report out into prepared pages, and the test stops if it reports
        // failure.
        ASSERT_TRUE(report->PrepareReport());
        int headers = 0;
        std::vector<int> printed;
        QStringList values;
        for (const TfrxPreparedPage& page : report->PreparedPages().Pages) {
            for (const TfrxPreparedBand& b : page.Bands) {
                // Headers and master rows are counted by band name across all pages, so a page
                // break inside the block would still count.
                if (b.Name == "headerGeometrie") ++headers;
                // Each printed master band records the table row it printed.
                if (b.Name == "masterGeometrie") printed.push_back(b.Row);
            }
            for (const TfrxPreparedItem& item : page.Items)
                if (item.Name == "geoWert") values << item.PlainText;
        }
        // The headline band prints once when the block has rows and is left out entirely when it
        // has none.
        EXPECT_EQ(headers, rows > 0 ? 1 : 0);
        // Rows print in table order, 0 then 1, and their values match the numbers written into
        // column 1.
        EXPECT_EQ(printed, rows > 0 ? std::vector<int>({0, 1}) : std::vector<int>());
        EXPECT_EQ(values, rows > 0 ? QStringList({"0", "1"}) : QStringList());
    }
}

} // namespace
