// The report's input tables: project data, anchor data, articles, geometry, loads, anchor
// bending, anchor forces, notes and plate thickness, as rows of texts ("T<id>" for a language
// text).

#include <QTemporaryDir>

#include <algorithm>
#include <functional>

#include "project/AnchorRecord.h"
#include "project/TextIds.h"
#include "report/ReportInputTables.h"
#include "tests/languages/LanguageLibrary.h"
#include "tests/report/ReportContentsSupport.h"
#include "tests/support/ProcessLocale.h"

namespace {

// A blank three-column row. The project, geometry and loads tables print it between their blocks,
// and the project table also starts with one in every case, even when nothing is filled in.
const std::vector<std::string> E3 = {"", "", ""};

// One project-data scenario: the name shown in the trace, the setters applied to a fresh project,
// and the rows the table should then print without its spare row.
struct TProjectCase {
    const char* Name;
    std::function<void(TProjektParameter&)> Set;
    TRows Expected;
};

// Changes to the date settings here are undone at the end of the test, because the fixture's
// locale guard saves and restores the whole settings structure and not just the decimal separator.
TEST_F(TReportFixture, ProjectDataBlocksPrintOnlyWhatIsFilledIn) {
    UniFormatSettings.DateSeparator = '.';
    // With '.' as separator and this short format, the stored project date prints as "15.03.2023"
    // in the date rows below.
    UniFormatSettings.ShortDateFormat = "dd/mm/yyyy";
    // A block's category label appears only on its first row, and the block's later rows leave the
    // first column empty. A block ends with E3. A field that is not filled in prints no row, so
    // the label moves down to the first field that is set.
    const std::vector<TProjectCase> cases = {
        {"nothing", [](TProjektParameter&) {}, {E3}},
        {"designation and stage",
         [](TProjektParameter& p) {
             p.SetProjectDesignation(u"Hall 3");
             p.SetConstructionStage(u"Stage 2");
         },
         {E3,
          {FakeText<TextId::ConstructionProject>, FakeText<TextId::Designation>, "Hall 3"},
          {"", FakeText<TextId::ConstructionStage>, "Stage 2"},
          E3}},
        {"project block in its order",
         [](TProjektParameter& p) {
             // These fields are set as designation, address, order number, stage, yet the table
             // expects designation, order number, address, stage. The filler's fixed order decides
             // the printed order, not the order of the setters.
             p.SetProjectDesignation(u"D");
             p.SetProjectAddress(u"A");
             p.SetProjectOrderNumber(u"O");
             p.SetConstructionStage(u"S");
         },
         {E3,
          {FakeText<TextId::ConstructionProject>, FakeText<TextId::Designation>, "D"},
          {"", FakeText<TextId::OrderNumber>, "O"},
          {"", FakeText<TextId::Address>, "A"},
          {"", FakeText<TextId::ConstructionStage>, "S"},
          E3}},
        {"order number alone carries the category",
         [](TProjektParameter& p) { p.SetProjectOrderNumber(u"O"); },
         {E3, {FakeText<TextId::ConstructionProject>, FakeText<TextId::OrderNumber>, "O"}, E3}},
        {"owner",
         [](TProjektParameter& p) { p.SetOwnerName(u"City"); },
         {E3, {FakeText<TextId::Constructor>, FakeText<TextId::Name>, "City"}, E3}},
        {"client",
         [](TProjektParameter& p) {
             p.SetClientCompany(u"C");
             p.SetClientAddress(u"CA");
             p.SetClientPhone(u"1");
             p.SetClientFax(u"2");
             p.SetClientEmail(u"c@x");
         },
         {E3,
          {FakeText<TextId::Engineer>, FakeText<TextId::Company>, "C"},
          {"", FakeText<TextId::Address>, "CA"},
          {"", FakeText<TextId::Telephone>, "1"},
          {"", FakeText<TextId::Fax>, "2"},
          {"", FakeText<TextId::Email>, "c@x"},
          E3}},
        {"client e-mail alone",
         [](TProjektParameter& p) { p.SetClientEmail(u"c@x"); },
         {E3, {FakeText<TextId::Engineer>, FakeText<TextId::Email>, "c@x"}, E3}},
        {"author without date (2001)",
         [](TProjektParameter& p) {
             // With the date mode set to none, no date row follows, even with all six author
             // fields filled in.
             p.SetReportDateMode(ReportDateNone);
             p.SetAuthorCompany(u"AC");
             p.SetAuthorAddress(u"AA");
             p.SetAuthorEngineer(u"E");
             p.SetAuthorPhone(u"3");
             p.SetAuthorFax(u"4");
             p.SetAuthorEmail(u"a@x");
         },
         {E3,
          {FakeText<TextId::Author>, FakeText<TextId::Company>, "AC"},
          {"", FakeText<TextId::Address>, "AA"},
          {"", FakeText<TextId::Processor>, "E"},
          {"", FakeText<TextId::Telephone>, "3"},
          {"", FakeText<TextId::Fax>, "4"},
          {"", FakeText<TextId::Email>, "a@x"},
          E3}},
        {"author with today's mode prints the project date (2002)",
         [](TProjektParameter& p) {
             // The "today" mode still prints the stored project date, so the expected row does not
             // depend on the clock.
             p.SetReportDateMode(ReportDateToday);
             p.SetAuthorEngineer(u"E");
         },
         {E3,
          {FakeText<TextId::Author>, FakeText<TextId::Processor>, "E"},
          {"", FakeText<TextId::Date>, "15.03.2023"},
          E3}},
        {"author with the project's date (2003)",
         [](TProjektParameter& p) {
             // With only the fax filled in, the date row comes straight after it, and the block's
             // label sits on the fax row.
             p.SetReportDateMode(ReportDateProject);
             p.SetAuthorFax(u"4");
         },
         {E3,
          {FakeText<TextId::Author>, FakeText<TextId::Fax>, "4"},
          {"", FakeText<TextId::Date>, "15.03.2023"},
          E3}},
        {"no author block, no date",
         [](TProjektParameter& p) { p.SetReportDateMode(ReportDateProject); },
         {E3}},
        {"remarks",
         [](TProjektParameter& p) { p.SetRemarks(u"Note"); },
         {E3, {FakeText<TextId::Comments>, "", ""}, E3}},
        {"all blocks in order",
         [](TProjektParameter& p) {
             // Every block is set once here to show their order: project, owner, engineer, author,
             // remarks, each followed by a blank row.
             p.SetReportDateMode(ReportDateNone);
             p.SetProjectDesignation(u"D");
             p.SetOwnerName(u"W");
             p.SetClientCompany(u"C");
             p.SetAuthorCompany(u"AC");
             p.SetRemarks(u"R");
         },
         {E3,
          {FakeText<TextId::ConstructionProject>, FakeText<TextId::Designation>, "D"},
          E3,
          {FakeText<TextId::Constructor>, FakeText<TextId::Name>, "W"},
          E3,
          {FakeText<TextId::Engineer>, FakeText<TextId::Company>, "C"},
          E3,
          {FakeText<TextId::Author>, FakeText<TextId::Company>, "AC"},
          E3,
          {FakeText<TextId::Comments>, "", ""},
          E3}},
    };
    // Each case starts from a new project, so values set by one case cannot reach the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // NewProject replaces the project data, which is why `p` is taken again after it and not
        // kept across cases.
        Doc->NewProject();
        TProjektParameter& p = *Doc->ProjectData;
        // The author engineer is emptied before each case, so the author block appears only when
        // the case itself sets an author field, as the "nothing" and "no author block" cases
        // expect.
        p.SetAuthorEngineer(u"");
        p.SetProjectDate(45000.0); // 15 March 2023
        c.Set(p);
        // Writes the project rows into Tables.ProjectData and the remarks into the memo
        // projBemerkungen. The table shows only the Comments label for remarks, with empty cells.
        FillProjectData(Ctx);
        EXPECT_ROWS(Tables.ProjectData, c.Expected);
        // The memo repeats the remark text, and is empty when no remark was set.
        EXPECT_EQ(MemoText("projBemerkungen"), Utf8(p.GetRemarks()));
    }
}

// ---- anchor data and articles --------------------------------------------------------------

TEST_F(TReportFixture, AnchorDataListsTheRecordWithOptionalRows) {
    Rec->SetBoolean(true, 60); // galvanized 5.8: steel text 230019
    // The first fill uses only the fields set in SetUp. Labels join a language text with a symbol
    // ("T60001, h<sub>ef</sub>"). Whole millimetre values print without decimals, for example 12.0
    // prints as "12".
    FillAnchorData(Ctx);
    // No h_nom, torques absent (0): no optional rows.
    EXPECT_ROWS(Tables.AnchorData, {{FakeText<TextId::EuropeanTechnicalApproval>, "ETA-00/0000", ""},
                                    {FakeText<TextId::Diameter>, "12", "mm"},
                                    {FakeText<TextId::Material>, FakeText<TextId::GalvanizedSteel58>, ""},
                                    {"T60001, h<sub>ef</sub>", "70", "mm"},
                                    {"T30043, d<sub>0</sub>", "14", "mm"},
                                    {"T30044, h<sub>1</sub>", "85", "mm"}});
    // FillAnchorData also sets the captions of the article table's memos.
    EXPECT_EQ(MemoText("artArtikelnummer"), FakeText<TextId::ArtNo>);
    EXPECT_EQ(MemoText("artLangname"), FakeText<TextId::Designation>);
    EXPECT_EQ(MemoText("artDuebellaenge"), FakeText<TextId::Length>);
    EXPECT_EQ(MemoText("artTFix"), "t<sub>fix</sub>");
    EXPECT_EQ(MemoText("artVE"), FakeText<TextId::PackingUnits>);

    // Field 53 holds the value printed in the h_nom row. Field 11 is a torque, and field 56 at 0
    // adds no second torque row. The two optional rows follow the six base rows as rows 6 and 7,
    // and 80.5 keeps its decimal.
    Rec->SetDouble(80.5, 53);
    Rec->SetLongInt(60, 11);
    Rec->SetLongInt(0, 56);
    FillAnchorData(Ctx);
    const TRows rows = RowsOf(Tables.AnchorData);
    // Stops the test before indexing rows 6 and 7 if the count differs.
    ASSERT_EQ(rows.size(), 8u);
    EXPECT_EQ(rows[6], (std::vector<std::string>{"T90039, h<sub>nom</sub>", "80.5", "mm"}));
    EXPECT_EQ(rows[7], (std::vector<std::string>{"T20033, T<sub>inst</sub>", "60", "Nm"}));

    // A non-zero field 56 adds its own torque row. An h_nom this close to zero counts as absent,
    // so the torque row from field 11 moves up to row 6 and the count stays at 8.
    Rec->SetLongInt(50, 56);
    Rec->SetDouble(1e-7, 53); // zero within 1e-6
    FillAnchorData(Ctx);
    const TRows again = RowsOf(Tables.AnchorData);
    ASSERT_EQ(again.size(), 8u);
    EXPECT_EQ(again[6][0], "T20033, T<sub>inst</sub>");
    EXPECT_EQ(again[7], (std::vector<std::string>{"T20034, T<sub>inst</sub>", "50", "Nm"}));
}

// With no record, both tables print no rows. RowsOf drops the spare row and returns nothing for a
// row count of 0 or of 1, so "{}" holds in either case.
TEST_F(TReportFixture, AnchorDataWithoutSelectedAnchorIsEmpty) {
    Ctx.Record = nullptr;
    FillAnchorData(Ctx);
    FillArticleData(Ctx);
    EXPECT_ROWS(Tables.AnchorData, {});
    EXPECT_ROWS(Tables.ArticleData, {});
    EXPECT_EQ(MemoText("artVE"), FakeText<TextId::PackingUnits>); // the captions stay
}

// Article rows of region 1: maximum fixture thicknesses 14, 15, 1000 and 20.
void AddArticles(TUniversalObject* rec, int32_t region, std::initializer_list<int32_t> maxima) {
    // Builds the record's catalogue tree: a region group (key 900 + region, with the region as its
    // third argument) holding an article list under RegionArticlesKey. The list's rows get ids
    // 200, 201 and so on, in the order the maxima are given.
    TUniversalObject* group = rec->Children()->Add(900 + region, 0, region, "Region");
    TUniversalObject* articles = group->Children()->Add(100, 0, RegionArticlesKey, "Artikel");
    int32_t id = 200;
    for (int32_t maxFixture : maxima) {
        TUniversalObject* row = articles->Children()->Add(id, 0, 0, "Artikel");
        // The "<x>" suffix reappears unchanged in the expected rows, so the article number is
        // printed as it stands.
        row->SetWideString(u"A-" + QString::number(id).toStdU16String() + u"<x>", 1);
        row->SetWideString(u"Bolt " + QString::number(maxFixture).toStdU16String(), 8);
        // The length field runs 100, 101, 102… with the row, so each expected row can be matched
        // to its article.
        row->SetLongInt(100 + id - 200, 3);
        row->SetLongInt(maxFixture, 4);
        row->SetLongInt(50, 5);
        ++id;
    }
}

TEST_F(TReportFixture, ArticlesFromTheFixtureThicknessUp) {
    // Articles 200 to 203 get maximum fixture thicknesses 14, 15, 1000 and 20.
    AddArticles(Rec, 1, {14, 15, 1000, 20});
    Doc->Geometry->SetPlateThickness(12.2); // ceil 13
    Doc->Geometry->SetLayerThickness(2);    // Tfix 15
    // Article 200 (maximum 14, below Tfix 15) is dropped, and article 201 (maximum exactly 15) is
    // kept. Rows stay in catalogue order, so 1000 comes before 20. A maximum of 1000 prints " - ",
    // and the packing column joins the count of 50 with a language text.
    FillArticleData(Ctx);
    EXPECT_EQ(Tables.ArticleData.ColCount, 5);
    EXPECT_ROWS(Tables.ArticleData, {{"A-201<x>", "Bolt 15", "101 mm", "15 mm", "50 T200031"},
                                     {"A-202<x>", "Bolt 1000", "102 mm", " - ", "50 T200031"},
                                     {"A-203<x>", "Bolt 20", "103 mm", "20 mm", "50 T200031"}});

    // The record has no group for region 2, so the table is empty. Adding a region 2 group without
    // any articles leaves it empty as well.
    Doc->ProjectData->SetRegion(2); // a region the record lacks
    FillArticleData(Ctx);
    EXPECT_ROWS(Tables.ArticleData, {});
    AddArticles(Rec, 2, {});
    FillArticleData(Ctx);
    EXPECT_ROWS(Tables.ArticleData, {});
}

// ---- geometry -------------------------------------------------------------------------------

// The geometry rows from the thickness on, for a project whose edges are all unset.
TRows GeometryTail(const char* clearanceLabel, const char* reinforcementRow, const char* denseRow) {
    // The rows after the head, for the values set in GeometryEdgesClearanceAndConcrete: plate
    // thickness 12.01 prints as 13, so it is rounded up. Material 2 is S355, and the clearance row
    // shows the record's d_f of 14 (field 12). The member thickness of 300 is not set in that
    // test.
    TRows rows = {{FakeText<TextId::FixtureThickness>, "13", "mm"},
                  {FakeText<TextId::ThicknessOfNonLoadBearing>, "2", "mm"},
                  {FakeText<TextId::Material>, FakeText<TextId::S355>, ""},
                  {clearanceLabel, "14", "mm"},
                  E3,
                  {"<b>T60039</b>", "", ""},
                  {"ey", "5", "mm"},
                  {"ez", "-7", "mm"},
                  E3,
                  {FakeText<TextId::MemberThickness>, "300", "mm"},
                  {FakeText<TextId::BuildingMaterialClass>, "C25/30", ""},
                  {FakeText<TextId::CrackedConreteTensionZone>, "", ""}};
    // An empty label means the reinforcement setting prints no row. The dense-reinforcement row is
    // always the last.
    if (*reinforcementRow) rows.push_back({reinforcementRow, "", ""});
    rows.push_back({denseRow, "", ""});
    return rows;
}

// The plate type code alone decides which of the four anchor-spacing rows print. All four margins
// print for every code, and the rows are interleaved as sy1, syr1, syr2, sy2, sz1, szr1, szr2,
// sz2. Codes 1 and 9 print no spacing rows.
TEST_F(TReportFixture, GeometrySpacingRowsFollowTheLayoutCode) {
    TGeometrie& g = *Doc->Geometry;
    g.SetPlateWidthY(300);
    g.SetPlateWidthZ(250);
    g.SetAnchorSpacingY1(101);
    g.SetAnchorSpacingY2(102);
    g.SetAnchorSpacingZ1(103);
    g.SetAnchorSpacingZ2(104);
    g.SetPlateMarginY1(31);
    g.SetPlateMarginY2(32);
    g.SetPlateMarginZ1(33);
    g.SetPlateMarginZ2(34);
    const std::vector<std::string> sy1 = {FakeText<TextId::AnchorSpacingSy1>, "101", "mm"},
                                   sy2 = {FakeText<TextId::AnchorSpacingSy2>, "102", "mm"},
                                   sz1 = {FakeText<TextId::AnchorSpacingSz1>, "103", "mm"},
                                   sz2 = {FakeText<TextId::AnchorSpacingSz2>, "104", "mm"};
    // The spacing rows each code is expected to print.
    const struct {
        int Code;
        bool Sy1, Sy2, Sz1, Sz2;
    } cases[] = {
        {1, false, false, false, false}, {2, true, false, false, false}, {3, false, false, true, false},
        {4, true, true, false, false},   {5, false, false, true, true},  {6, true, false, true, false},
        {7, true, false, true, true},    {8, true, true, true, false},   {9, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Code);
        g.SetPlateType(static_cast<uint8_t>(c.Code));
        FillGeometry(Ctx);
        // Every code starts with the geometry title and the plate's width (Y) and length (Z).
        TRows expected = {{"<b>T20026</b>", "", ""},
                          {FakeText<TextId::Width>, "300", "mm"},
                          {FakeText<TextId::Length>, "250", "mm"}};
        if (c.Sy1) expected.push_back(sy1);
        expected.push_back({FakeText<TextId::AnchorSpacingSyr1>, "31", "mm"});
        expected.push_back({FakeText<TextId::AnchorSpacingSyr2>, "32", "mm"});
        if (c.Sy2) expected.push_back(sy2);
        if (c.Sz1) expected.push_back(sz1);
        expected.push_back({FakeText<TextId::AnchorSpacingSzr1>, "33", "mm"});
        expected.push_back({FakeText<TextId::AnchorSpacingSzr2>, "34", "mm"});
        if (c.Sz2) expected.push_back(sz2);
        const TRows rows = RowsOf(Tables.Geometry);
        // Checked before taking the prefix, so that begin() + size cannot run past the end of the
        // rows.
        ASSERT_GE(rows.size(), expected.size());
        // Only the leading rows are compared here. The rows from the thickness onward are the
        // subject of GeometryEdgesClearanceAndConcrete.
        EXPECT_EQ(TRows(rows.begin(), rows.begin() + static_cast<long>(expected.size())), expected)
            << PrintRows(rows);
    }
}

TEST_F(TReportFixture, GeometryEdgesClearanceAndConcrete) {
    TGeometrie& g = *Doc->Geometry;
    TMaterial& m = *Doc->Material;
    g.SetPlateType(1);
    g.SetPlateThickness(12.01);
    g.SetLayerThickness(2);
    g.SetProfileEccentricityY(5);
    g.SetProfileEccentricityZ(-7);
    m.SetPlateMaterial(2);
    m.SetConcreteClass("C25/30");
    m.SetEdgeReinforcement(0);
    m.SetDenseReinforcement(false);
    const size_t head = 7; // title, two widths, four margins
    // Reads the table again on each call, so every call sees the latest FillGeometry.
    auto tail = [&] {
        const TRows rows = RowsOf(Tables.Geometry);
        return TRows(rows.begin() + head, rows.end());
    };

    // Every edge off (each reads 2000) or set at exactly 2000: no edge rows.
    g.SetHasEdgeLeft(false);
    g.SetHasEdgeRight(false);
    g.SetHasEdgeTop(true);
    // A distance of exactly 2000 counts as no edge. The later block shows that 1999 already
    // prints.
    g.SetEdgeDistanceTop(2000);
    g.SetHasEdgeBottom(false);
    // When the clearance hole is met, the label is T50054 with "≤". When it is not met, the label
    // is T50055 with ">". The value is d_f in both cases.
    g.SetClearanceHoleOk(true);
    FillGeometry(Ctx);
    EXPECT_EQ(tail(),
              GeometryTail("T50054: d<sub>f</sub> ≤", "", FakeText<TextId::NormalSpacingBetweenBarsOf>));

    // Reinforcement 1 to 3 and dense reinforcement; the clearance hole not met.
    const char* reinforcement[] = {"", FakeText<TextId::WithoutEdgeReinforcement>,
                                   FakeText<TextId::StraightEdgeReinforcement>,
                                   FakeText<TextId::CloselySpacedStirrups>, ""};
    // Setting 4 indexes the fifth entry of the array, an empty label, so it prints no
    // reinforcement row, like setting 0. Dense reinforcement switches the last row to the
    // close-spacing text.
    for (uint8_t r = 1; r <= 4; ++r) {
        SCOPED_TRACE(r);
        m.SetEdgeReinforcement(r);
        m.SetDenseReinforcement(true);
        g.SetClearanceHoleOk(false);
        FillGeometry(Ctx);
        EXPECT_EQ(tail(), GeometryTail("T50055: d<sub>f</sub> >", reinforcement[r],
                                       FakeText<TextId::CloseSpacingBetweenBarsOf>));
    }

    // Edges below 2000 print in the order c1, c2, c3, c4 with their labels; uncracked concrete.
    m.SetEdgeReinforcement(0);
    m.SetDenseReinforcement(false);
    // Uncracked concrete replaces the cracked-tension-zone row with the non-cracked text.
    m.SetCrackedConcrete(false);
    // The right edge is still off from the first block. The other three edges are below 2000, so
    // an edge block with its title and a blank row goes between the clearance row's separator and
    // the eccentricity block, with bottom before top.
    g.SetHasEdgeLeft(true);
    g.SetEdgeDistanceLeft(150);
    g.SetHasEdgeTop(true);
    g.SetEdgeDistanceTop(1999);
    g.SetHasEdgeBottom(true);
    g.SetEdgeDistanceBottom(300);
    FillGeometry(Ctx);
    const TRows rows = tail();
    const TRows expected = {{FakeText<TextId::FixtureThickness>, "13", "mm"},
                            {FakeText<TextId::ThicknessOfNonLoadBearing>, "2", "mm"},
                            {FakeText<TextId::Material>, FakeText<TextId::S355>, ""},
                            {"T50055: d<sub>f</sub> >", "14", "mm"},
                            E3,
                            {"<b>T190012</b>", "", ""},
                            {FakeText<TextId::EdgeLeft>, "150", "mm"},
                            {FakeText<TextId::EdgeBottom>, "300", "mm"},
                            {FakeText<TextId::EdgeTop>, "1999", "mm"},
                            E3,
                            {"<b>T60039</b>", "", ""},
                            {"ey", "5", "mm"},
                            {"ez", "-7", "mm"},
                            E3,
                            {FakeText<TextId::MemberThickness>, "300", "mm"},
                            {FakeText<TextId::BuildingMaterialClass>, "C25/30", ""},
                            {FakeText<TextId::NonCrackedConcreteVerifiedCompression>, "", ""},
                            {FakeText<TextId::NormalSpacingBetweenBarsOf>, "", ""}};
    EXPECT_EQ(rows, expected) << PrintRows(rows);
}

// Grades 2, 3 and 4 have their own names. 0, 1 and the out-of-range 5 all print S235. This test
// uses its own text source without the fixture's format overrides.
TEST(ReportPlateSteel, GradeNamesWithTheFirstForUnknownIds) {
    const TViewTextSource texts = [](int32_t id) { return u"T" + QString::number(id).toStdU16String(); };
    const struct {
        uint8_t Id;
        const char* Name;
    } cases[] = {{0, FakeText<TextId::S235>},   {1, FakeText<TextId::S235>},   {2, FakeText<TextId::S355>},
                 {3, FakeText<TextId::A4S235>}, {4, FakeText<TextId::A4S355>}, {5, FakeText<TextId::S235>}};
    for (const auto& c : cases) EXPECT_EQ(Utf8(PlateSteelGradeName(c.Id, texts)), c.Name) << int(c.Id);
}

// ---- loads --------------------------------------------------------------------------------------

TEST_F(TReportFixture, LoadsPrintMagnitudesWithThreeDecimals) {
    // Characteristic loads. Forces print in kN (÷1000) and moments in kNm (÷1e6), as magnitudes
    // with three decimals: -5000 prints "5.000", -0.4 prints "0.000", -2500000 prints "2.500",
    // 1000 prints "0.001". Values left unset print "0.000".
    TBelastung& l = *Doc->Loads;
    Doc->SetDesignLoads(false);
    l.SetPermanentN(-5000);
    l.SetVariableN(5000);
    l.SetPermanentVy(1234.5);
    l.SetVariableVz(-0.4);
    l.SetPermanentMx(-2500000);
    l.SetVariableMz(1000);
    FillLoads(Ctx);
    // The permanent block (subscript g) and the variable block (subscript q) each print under
    // their own heading, below the loads title.
    EXPECT_ROWS(Tables.Loads, {{"<b>T20015</b>", "", ""},
                               {"<i>T200017</i>", "", ""},
                               {"N<sub>g</sub>", "5.000", "kN"},
                               {"V<sub>yg</sub>", "1.235", "kN"},
                               {"V<sub>zg</sub>", "0.000", "kN"},
                               {"M<sub>xg</sub>", "2.500", "kNm"},
                               {"M<sub>yg</sub>", "0.000", "kNm"},
                               {"M<sub>zg</sub>", "0.000", "kNm"},
                               {"<i>T230003</i>", "", ""},
                               {"N<sub>q</sub>", "5.000", "kN"},
                               {"V<sub>yq</sub>", "0.000", "kN"},
                               {"V<sub>zq</sub>", "0.000", "kN"},
                               {"M<sub>xq</sub>", "0.000", "kNm"},
                               {"M<sub>yq</sub>", "0.000", "kNm"},
                               {"M<sub>zq</sub>", "0.001", "kNm"}});

    // This guard restores the fixture's '.' settings when the test ends. Its separator applies to
    // every number below.
    TLocaleGuard german(',');
    // Design mode prints a single block under its own title, with subscript d and no sub-headings.
    Doc->SetDesignLoads(true);
    l.SetDesignN(-5000);
    l.SetDesignVy(250);
    l.SetDesignVz(-12345678);
    l.SetDesignMx(7500000);
    // -1 N is 0.001 kN, which prints "0,000" once rounded to three decimals.
    l.SetDesignMy(-1);
    l.SetDesignMz(0);
    FillLoads(Ctx);
    EXPECT_ROWS(Tables.Loads, {{"<b>T30025</b>", "", ""},
                               {"N<sub>d</sub>", "5,000", "kN"},
                               {"V<sub>yd</sub>", "0,250", "kN"},
                               {"V<sub>zd</sub>", "12345,680", "kN"}, // seven significant digits
                               {"M<sub>xd</sub>", "7,500", "kNm"},
                               {"M<sub>yd</sub>", "0,000", "kNm"},
                               {"M<sub>zd</sub>", "0,000", "kNm"}});
}

// ---- anchor bending ---------------------------------------------------------------------------

TEST_F(TReportFixture, AnchorBendingInItsThreeForms) {
    // Plate thickness 14.5 is used as 15 in every formula below.
    TGeometrie& g = *Doc->Geometry;
    g.SetPlateThickness(14.5); // ceil 15
    g.SetLayerThickness(5);
    g.SetRestraintFactor(2.0);

    // With no lever arm, the table prints the conditions under which bending is neglected, instead
    // of a formula.
    g.SetLeverArm(0);
    FillAnchorBending(Ctx);
    EXPECT_ROWS(Tables.AnchorBending, {{"T140003:", "", ""},
                                       {FakeText<TextId::FixtureMadeOfMetal>, "", ""},
                                       {FakeText<TextId::FixtureRestsFullyAgainstThe>, "", ""},
                                       {FakeText<TextId::FixtureRestsFullyAgainstAnchor>, "", ""}});

    // With a lever arm the formula is printed. With clamping, f = d_z + 0.5 × h = 5 + 7.5 = 12.5.
    // The last row is that sum, not the stored lever arm of 12. The factor prints with one
    // decimal, and the formula rows end in a space where the unclamped third term would go.
    g.SetLeverArm(12);
    g.SetClamped(true);
    FillAnchorBending(Ctx);
    EXPECT_ROWS(Tables.AnchorBending, {{"T180002:", "", ""},
                                       E3,
                                       {"T50018, h", "= 15 mm", ""},
                                       {"T50021, d<sub>z</sub>", "= 5 mm", ""},
                                       {FakeText<TextId::Clamping>, FakeText<TextId::Yes>, ""},
                                       {"α<sub>M</sub>", "= 2.0", ""},
                                       {"f", "= d<sub>z</sub> + 0.5 × h ", ""},
                                       {"", "= 5 mm + 0.5 × 15 mm ", ""},
                                       {"", "= 12.5 mm", ""}});

    // Without clamping, half the drill hole is added: d0 is 14 from record field 9, so 5 + 7.5 + 7
    // = 19.5.
    g.SetClamped(false);
    g.SetRestraintFactor(1.0);
    FillAnchorBending(Ctx);
    EXPECT_ROWS(Tables.AnchorBending, {{"T180002:", "", ""},
                                       E3,
                                       {"T50018, h", "= 15 mm", ""},
                                       {"T50021, d<sub>z</sub>", "= 5 mm", ""},
                                       {FakeText<TextId::Clamping>, FakeText<TextId::No>, ""},
                                       {"α<sub>M</sub>", "= 1.0", ""},
                                       {"f", "= d<sub>z</sub> + 0.5 × h + 0.5 × T30043", ""},
                                       {"", "= 5 mm + 0.5 × 15 mm + 0.5 × 14 mm", ""},
                                       {"", "= 19.5 mm", ""}});
}

// ---- anchor forces ------------------------------------------------------------------------------

TEST_F(TReportFixture, OneForceRowPerAnchorWithoutSpareRow) {
    // Three anchors in the list, so three rows. Only anchors 0 and 2 get forces.
    TDuebelList& anchors = *Doc->AnchorList;
    anchors.AddAnchor({-50, 0});
    anchors.AddAnchor({50, 0});
    anchors.AddAnchor({0, 60});
    // Anchor 1: the largest magnitudes of its three combinations, sign dropped.
    anchors.GetAnchor(0)->SetTension(0, 1000);
    anchors.GetAnchor(0)->SetTension(1, -2500);
    anchors.GetAnchor(0)->SetShear(2, 1234.56);
    anchors.GetAnchor(0)->SetMoment(0, -45000);
    anchors.GetAnchor(2)->SetTension(0, 7);
    FillAnchorForces(Ctx);
    // The force table has exactly one row per anchor and no spare row, so it is read with spareRow
    // false.
    EXPECT_EQ(Tables.AnchorForces.RowCount, 3);
    EXPECT_EQ(RowsOf(Tables.AnchorForces, false), (TRows{{"T50031 1", "2.500 kN", "1.235 kN", "45.000 Nm"},
                                                         {"T50031 2", "0.000 kN", "0.000 kN", "0.000 Nm"},
                                                         {"T50031 3", "0.007 kN", "0.000 kN", "0.000 Nm"}}));
    // The number column's caption joins two language texts with a hyphen.
    EXPECT_EQ(MemoText("skrDuebelNummer"), "T50031-T150015");
    EXPECT_EQ(MemoText("skrResN"), FakeText<TextId::ResN>);
    EXPECT_EQ(MemoText("skrResV"), FakeText<TextId::ResV>);
    EXPECT_EQ(MemoText("skrResM"), FakeText<TextId::ResM>);

    // When the outcome is not current, the force table has no rows at all.
    Doc->SelectedCaseOk = false;
    FillAnchorForces(Ctx);
    EXPECT_EQ(Tables.AnchorForces.RowCount, 0);
}

// ---- notes --------------------------------------------------------------------------------------

TRows StandardNotes() {
    // The notes every case prints, in two columns: headings with an empty second cell, and listed
    // items with the "-" bullet in the first cell.
    return {{FakeText<TextId::InformationRegardingCalculation>, ""},
            {FakeText<TextId::TheFollowingDocumentsAreReferenced>, ""},
            {"-", FakeText<TextId::ETAApproval>},
            {FakeText<TextId::TheFollowingAssumptionsAreMade>, ""},
            {"-", FakeText<TextId::TheSelectedBuildingMaterialClass>},
            {"-", FakeText<TextId::AllOfTheAnchorsIn>},
            {"-", FakeText<TextId::TheAnchorPlateRemainsEven>},
            {FakeText<TextId::TheVerificationOfTheLocal>, ""},
            {FakeText<TextId::TheDesignIsBasedOn>, ""}};
}

TEST_F(TReportFixture, NotesAboveTenKilonewtonsAndNearEdges) {
    TBelastung& l = *Doc->Loads;
    TGeometrie& g = *Doc->Geometry;
    Doc->Material->SetCrackedConcrete(false);
    g.SetPlateType(1);
    // The note and blank row that go in front of the standard notes when the concrete is cracked
    // or the tension exceeds 10 kN.
    const TRows first = {{FakeText<TextId::NoteTheReinforcementRequiredTo>, ""}, {"", ""}};
    auto withFirst = [&](TRows tail) {
        TRows rows = first;
        rows.insert(rows.end(), tail.begin(), tail.end());
        return rows;
    };
    const struct {
        const char* Name;
        bool Cracked;
        double DesignN, PermanentN, VariableN;
        bool Expected;
    } cases[] = {
        {"quiet", false, 0, 0, 0, false},
        {"design 10000", false, 10000, 0, 0, false},
        {"design 10000.1", false, 10000.1, 0, 0, true},
        {"characteristic 10000", false, 0, 6000, 4000, false},
        {"characteristic 10000.1", false, 0, 6000, 4000.1, true},
        {"cracked", true, 0, 0, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc->Material->SetCrackedConcrete(c.Cracked);
        l.SetDesignN(c.DesignN);
        l.SetPermanentN(c.PermanentN);
        l.SetVariableN(c.VariableN);
        FillNotes(Ctx);
        EXPECT_EQ(Tables.Notes.ColCount, 2);
        EXPECT_EQ(RowsOf(Tables.Notes), c.Expected ? withFirst(StandardNotes()) : StandardNotes());
    }

    // The edge note: layouts 4, 5, 7, 8 with the smallest edge below 10 h_ef (700), strict rule off.
    Doc->Material->SetCrackedConcrete(false);
    l.SetDesignN(0);
    l.SetPermanentN(0);
    l.SetVariableN(0);
    TRows withEdge = StandardNotes();
    withEdge.push_back({"", ""});
    withEdge.push_back({FakeText<TextId::TheUseOfBaseplatesWith>, ""});
    const struct {
        int Layout;
        int32_t Edge;
        bool Strict;
        bool Expected;
    } edges[] = {{4, 699, false, true},  {5, 699, false, true},  {7, 699, false, true},
                 {8, 699, false, true},  {8, 700, false, false}, {6, 100, false, false},
                 {1, 100, false, false}, {4, 100, true, false},  {4, 200, false, true}};
    for (const auto& c : edges) {
        SCOPED_TRACE(testing::Message() << "layout " << c.Layout << " edge " << c.Edge);
        g.SetPlateType(static_cast<uint8_t>(c.Layout));
        g.SetEdgeDistanceLeft(c.Edge);
        // The other three edges are kept at 1500, so the left edge is the smallest one.
        g.SetEdgeDistanceRight(1500);
        g.SetEdgeDistanceBottom(1500);
        g.SetEdgeDistanceTop(1500);
        // With the strict rule on, layout 4 at edge 100 gets no edge note. Layouts 1 and 6 get
        // none at any edge, and 700 is not below 10 h_ef.
        Doc->Settings->SetStrictEdgeRule(c.Strict);
        FillNotes(Ctx);
        EXPECT_EQ(RowsOf(Tables.Notes), c.Expected ? withEdge : StandardNotes());
    }
}

// A listed note shows one dash, whether its text brings its own (as the language tables' do) or
// not; the bullet column and the text print side by side.
TEST_F(TReportFixture, ListedNotesShowOneDashInEveryLanguage) {
    // Runs every language library and checks that no listed note prints a dash twice and that each
    // language lists four notes.
    for (const std::string& name : quelvo::test::AllLanguages()) {
        SCOPED_TRACE(name);
        quelvo::test::LanguageLibrary language(name);
        ASSERT_TRUE(language.loaded()) << language.error();
        // An id missing from the library gives an empty text instead of failing.
        Ctx.Texts = [&language](int32_t id) { return language.Text(id).value_or(u""); };
        FillNotes(Ctx);
        int listed = 0;
        for (const auto& row : RowsOf(Tables.Notes)) {
            // The two columns are joined with a space as they appear side by side. A row counts as
            // listed when its first non-blank character is '-', and the next non-blank character
            // must then be something else.
            const std::string printed = row[0] + " " + row[1];
            const size_t dash = printed.find_first_not_of(' ');
            if (dash == std::string::npos || printed[dash] != '-') continue;
            ++listed;
            EXPECT_NE(printed[printed.find_first_not_of(' ', dash + 1)], '-') << printed;
        }
        EXPECT_EQ(listed, 4);
    }
    // A dash after leading blanks is the text's own; a text without one gets the bullet column's.
    Ctx.Texts = [this](int32_t id) { return FakeTexts(id); };
    // The ETA text now starts with blanks and its own dash. It moves to the text column with an
    // empty bullet cell and is kept as it stands. A listed note without a dash, such as T90026,
    // keeps the "-" bullet.
    FakeTexts.Overrides[TextId::ETAApproval] = u"  -  approval";
    FillNotes(Ctx);
    const TRows rows = RowsOf(Tables.Notes);
    auto has = [&](const std::vector<std::string>& row) {
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    };
    EXPECT_TRUE(has({"", "  -  approval"})) << PrintRows(rows);
    EXPECT_TRUE(has({"-", "T90026"})) << PrintRows(rows);
}

// With a decimal comma the numbers of the anchor-bending formula take it like the values beside
// them.
TEST_F(TReportFixture, AnchorBendingFormulaNumbersTakeTheLocaleSeparator) {
    // Same plate and lever arm as AnchorBendingInItsThreeForms, so the same nine rows are
    // expected, with commas.
    TLocaleGuard german(',');
    TGeometrie& g = *Doc->Geometry;
    g.SetPlateThickness(14.5); // ceil 15
    g.SetLayerThickness(5);
    g.SetRestraintFactor(2.0);
    g.SetLeverArm(12);
    g.SetClamped(true);
    FillAnchorBending(Ctx);
    const TRows clamped = RowsOf(Tables.AnchorBending);
    ASSERT_EQ(clamped.size(), 9u);
    // The decimal comma appears in the factor, the formula's 0,5 and the result alike.
    EXPECT_EQ(clamped[5], (std::vector<std::string>{"α<sub>M</sub>", "= 2,0", ""}));
    EXPECT_EQ(clamped[6], (std::vector<std::string>{"f", "= d<sub>z</sub> + 0,5 × h ", ""}));
    EXPECT_EQ(clamped[7], (std::vector<std::string>{"", "= 5 mm + 0,5 × 15 mm ", ""}));
    EXPECT_EQ(clamped[8], (std::vector<std::string>{"", "= 12,5 mm", ""}));
    g.SetClamped(false);
    FillAnchorBending(Ctx);
    const TRows loose = RowsOf(Tables.AnchorBending);
    ASSERT_EQ(loose.size(), 9u);
    EXPECT_EQ(loose[6], (std::vector<std::string>{"f", "= d<sub>z</sub> + 0,5 × h + 0,5 × T30043", ""}));
    EXPECT_EQ(loose[7], (std::vector<std::string>{"", "= 5 mm + 0,5 × 15 mm + 0,5 × 14 mm", ""}));
    EXPECT_EQ(loose[8], (std::vector<std::string>{"", "= 19,5 mm", ""}));
}

// With the process in a German locale (as the program runs on a German system) whole numbers of
// the anchor data and the anchor-bending formula print whole, and a decimal takes the store's
// separator only.
TEST_F(TReportFixture, NumbersUnderAGermanProcessLocale) {
    // Switches the process, not only the store, to the German locale. If that locale is missing,
    // the test fails instead of being skipped.
    const TProcessLocale german(GermanLocale);
    ASSERT_TRUE(german.Active()) << GermanLocale << " is not installed (scripts/deps.sh generates it)";
    struct Row {
        const char* What;
        int32_t Id; // catalogue record field
        double Value;
        size_t Row; // anchor-data row
        const char* Printed;
    };
    // Each entry sets one record field and names the anchor-data row it appears in. Whole values
    // must print without decimals and without a locale's separators.
    const Row rows[] = {
        {"diameter 8", 4, 8, 1, "8"},      {"diameter 16", 4, 16, 1, "16"},   {"h_ef 80", 8, 80, 3, "80"},
        {"h_ef 125", 8, 125, 3, "125"},    {"drill hole 10", 9, 10, 4, "10"}, {"h_1 125", 10, 125, 5, "125"},
        {"torque 80 Nm", 11, 80, 6, "80"},
    };
    // The store's separator changes between passes, while the process locale stays German in both.
    for (const char separator : {'.', ','}) {
        const TLocaleGuard store(separator);
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.What) + " with " + separator);
            // Field 11, the torque, is stored as an integer. The other fields are stored as
            // doubles.
            if (r.Id == 11)
                Rec->SetLongInt(static_cast<int32_t>(r.Value), r.Id);
            else
                Rec->SetDouble(r.Value, r.Id);
            FillAnchorData(Ctx);
            const TRows printed = RowsOf(Tables.AnchorData);
            // Checked before indexing, since the torque row exists only while field 11 is
            // non-zero.
            ASSERT_GT(printed.size(), r.Row);
            EXPECT_EQ(printed[r.Row][1], r.Printed);
        }
        // Lever arm 10 mm + 0.5 × 6 mm + 0.5 × 10 mm = 18 mm (drill hole 10 from the table).
        TGeometrie& g = *Doc->Geometry;
        g.SetPlateThickness(6);
        g.SetLayerThickness(10);
        g.SetLeverArm(18);
        g.SetClamped(false);
        FillAnchorBending(Ctx);
        const TRows bending = RowsOf(Tables.AnchorBending);
        ASSERT_EQ(bending.size(), 9u);
        // The 0.5 of the formula takes the store's separator, whatever the process locale is.
        const std::string half = std::string("0") + separator + "5";
        EXPECT_EQ(bending[7][1], "= 10 mm + " + half + " × 6 mm + " + half + " × 10 mm");
        EXPECT_EQ(bending[8][1], "= 18 mm");
    }
}

// ---- plate thickness ----------------------------------------------------------------------------

TEST_F(TReportFixture, PlateThicknessAgainstTheRequiredOne) {
    // Plate thickness 14.2 is used as 15.
    Doc->Geometry->SetPlateThickness(14.2); // T = 15
    const struct {
        const char* Name;
        uint8_t Profile;
        double Required;
        TRows Expected;
        QColor Color;
    } cases[] = {
        {"too thin",
         1,
         15.01,
         {{"required 16 mm"}, {FakeText<TextId::TheCalculationOfTheRequired>}},
         ReportRed},
        {"exactly met", 3, 14.5, {{"chosen 15 mm over 15 mm"}}, ReportGreen},
        {"thicker", 13, 3.0, {{"chosen 15 mm over 3 mm"}}, ReportGreen},
        {"no profile", 0, 99.0, {{FakeText<TextId::BecauseOfTheMissingInformation>}}, ReportBlack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Doc->Profile->SetProfileType(c.Profile);
        Doc->Results->SetRequiredPlateThickness(c.Required);
        FillPlateThickness(Ctx);
        EXPECT_ROWS(Tables.PlateThickness, c.Expected);
        // The colour belongs to the memo TextDickeAP, not to the table rows.
        EXPECT_EQ(MemoColor("TextDickeAP"), c.Color);
    }
}

TEST_F(TReportFixture, PlateThicknessTextsWithUnmatchedPlaceholdersPrintAsTheyStand) {
    // These overrides replace the texts that the chosen and the required case print, as the
    // expectations below show. One gets a %s where a number goes, the other one %d too many.
    FakeTexts.Overrides[60043] = u"chosen %s mm";
    FakeTexts.Overrides[60020] = u"required %d mm and %d mm";
    // A 20 mm plate against required thicknesses of 10 and then 30 reaches the chosen case and
    // then the too-thin case.
    Doc->Geometry->SetPlateThickness(20);
    Doc->Profile->SetProfileType(1);
    Doc->Results->SetRequiredPlateThickness(10);
    FillPlateThickness(Ctx);
    EXPECT_ROWS(Tables.PlateThickness, {{"chosen %s mm"}});
    Doc->Results->SetRequiredPlateThickness(30);
    FillPlateThickness(Ctx);
    EXPECT_ROWS(Tables.PlateThickness,
                {{"required %d mm and %d mm"}, {FakeText<TextId::TheCalculationOfTheRequired>}});
}

// The first pass has a record but no current outcome. The second has the outcome marked current
// but no record. Either way the result tables stay empty while the input tables fill.
TEST_F(TReportFixture, ResultsNotCurrentLeaveTheResultTablesEmpty) {
    Doc->Profile->SetProfileType(1);
    Doc->Results->SetRequiredPlateThickness(10);
    Doc->AnchorList->AddAnchor({0, 0});
    for (bool selected : {true, false}) {
        SCOPED_TRACE(selected);
        Doc->SelectedCaseOk = selected ? false : true;
        Ctx.Record = selected ? Rec : nullptr;
        FillPlateThickness(Ctx);
        FillAnchorForces(Ctx);
        FillGeometry(Ctx);
        FillLoads(Ctx);
        EXPECT_ROWS(Tables.PlateThickness, {});
        EXPECT_EQ(Tables.AnchorForces.RowCount, 0);
        EXPECT_GT(Tables.Geometry.RowCount, 20); // the input blocks print as usual
        EXPECT_GT(Tables.Loads.RowCount, 6);
    }
}

} // namespace

namespace {

// The outcome the report reads is a run-time value of the project document: every change, a new
// project and an opened project clear it; it is never saved.
TEST(ReportResultsCurrent, EveryChangeNewAndOpenClearTheOutcome) {
    // Uses its own document, outside the fixture.
    TParameters doc;
    doc.NewProject();
    int changes = 0;
    doc.OnChange = [&](void*) { ++changes; };
    doc.SelectedCaseOk = true;
    // Marking the document unmodified leaves the outcome as it is and does not call OnChange, as
    // the count of 1 below shows.
    doc.SetModified(false);
    EXPECT_TRUE(doc.SelectedCaseOk);
    doc.SetModified(true);
    EXPECT_FALSE(doc.SelectedCaseOk);
    EXPECT_EQ(changes, 1);

    // The change handler recalculates: what it sets stays.
    doc.OnChange = [&](void*) { doc.SelectedCaseOk = true; };
    doc.SetModified(true);
    EXPECT_TRUE(doc.SelectedCaseOk);

    doc.NewProject();
    EXPECT_FALSE(doc.SelectedCaseOk);

    // The project file goes in a temporary directory that is removed at the end of the test.
    QTemporaryDir dir;
    const std::string file = dir.filePath("p.rzq").toStdString();
    doc.SelectedCaseOk = true;
    ASSERT_TRUE(doc.SaveProject(file));
    // Saving leaves the outcome as it is. Only loading clears it.
    EXPECT_TRUE(doc.SelectedCaseOk);
    ASSERT_TRUE(doc.LoadProject(file));
    EXPECT_FALSE(doc.SelectedCaseOk);
}

} // namespace
