/*
 * Builds the report template in code and provides small operations that fill it later.
 * BuildReportTemplate registers one user data set per DataSetRows entry, each reading cells from
 * the TReportTable at the same index of TReportTables::ByIndex, so both lists must keep the same
 * order. It then adds a main page and thirteen further pages, lays out each page's bands and
 * memos, and builds the main page last. The main page's chain of child bands embeds those pages by
 * name. The functions at the end find objects by name to set row counts, text, colour and
 * visibility, and they append rows to tables.
 */
#include "report/ReportTemplate.h"

#include <cmath>
#include <tuple>

// ---- tables -------------------------------------------------------------------------------
std::u16string TReportTable::Cell(int col, int row) const {
    // Rows may differ in length. Any position outside the stored cells, including negative
    // indices, reads as an empty string.
    if (row < 0 || col < 0 || row >= static_cast<int>(cells_.size())) return {};
    const auto& r = cells_[static_cast<size_t>(row)];
    if (col >= static_cast<int>(r.size())) return {};
    return r[static_cast<size_t>(col)];
}

// Negative indices are ignored. Otherwise rows and the target row grow as needed, and RowCount and
// ColCount are raised to cover the written cell but never lowered.
void TReportTable::SetCell(int col, int row, const std::u16string& text) {
    if (row < 0 || col < 0) return;
    if (row >= static_cast<int>(cells_.size())) cells_.resize(static_cast<size_t>(row) + 1);
    auto& r = cells_[static_cast<size_t>(row)];
    if (col >= static_cast<int>(r.size())) r.resize(static_cast<size_t>(col) + 1);
    r[static_cast<size_t>(col)] = text;
    if (row >= RowCount) RowCount = row + 1;
    if (col >= ColCount) ColCount = col + 1;
}

TReportTable* TReportTables::ByIndex(int k) {
    // Position k here must match entry k of DataSetRows, because BuildReportTemplate binds data
    // set k to ByIndex(k). Both lists hold nineteen entries in the same order.
    TReportTable* all[Count] = {&ProjectData,   &AnchorData,   &ArticleData,  &Geometry,      &Loads,
                                &AnchorBending, &AnchorForces, &SteelTension, &Pullout,       &Cone,
                                &Splitting,     &SteelShear,   &Pryout,       &EdgeC1,        &EdgeC2,
                                &EdgeC3,        &EdgeC4,       &Notes,        &PlateThickness};
    // Indices outside 0 to Count − 1 give nullptr.
    return k >= 0 && k < Count ? all[k] : nullptr;
}

namespace {

// Name is the data set's name and UserName is the name bands use to find it through FindDataSet.
// Fields lists the column names whose positions become the table's column indices.
struct TDataSetRow {
    const char* Name;
    const char* UserName;
    QStringList Fields;
};

// The three columns of every check table, matching the three cells written by AddRow.
const QStringList CheckFields{"Bezeichnung", "Wert", "Anmerkung"};
const QStringList LabelValueUnit{"Bezeichnung", "Wert", "Einheit"};

// Built once on first use and kept for the program's lifetime, so the references handed out stay
// valid.
const std::vector<TDataSetRow>& DataSetRows() {
    static const std::vector<TDataSetRow> rows{
        {"dsProjektdaten", "dsProjektdaten", {"Kategorie", "Bezeichnung", "Wert"}},
        {"dsDuebelDaten", "dsDuebelDaten", LabelValueUnit},
        {"dsArtikelDaten", "dsArtikelDaten", {"Artikelnummer", "Langname", "Laenge", "tfix", "VE"}},
        {"dsGemotrieDaten", "dsGeometrieDaten", LabelValueUnit},
        {"dsBelastungsDaten", "dsBelastungsDaten", LabelValueUnit},
        {"dsDuebelBiegungDaten", "dsDuebelBiegungDaten", LabelValueUnit},
        {"dsSchnittkraefte", "dsSchnittkraefte", {"Duebelnummer", "ResN", "ResV", "ResM"}},
        {"dsStahlversagen", "dsStahlversagen", CheckFields},
        {"dsHerausziehen", "dsHerausziehen", CheckFields},
        {"dsBetonausbruch", "dsBetonausbruch", CheckFields},
        {"dsSpalten", "dsSpalten", CheckFields},
        {"dsStahlversagenQuerlast", "dsStahlversagenQuerlast", CheckFields},
        {"dsPryout", "dsPryout", CheckFields},
        {"dsBetonkantenbruch_c1", "dsBetonkantenbruch_c1", CheckFields},
        {"dsBetonkantenbruch_c2", "dsBetonkantenbruch_c2", CheckFields},
        {"dsBetonkantenbruch_c3", "dsBetonkantenbruch_c3", CheckFields},
        {"dsBetonkantenbruch_c4", "dsBetonkantenbruch_c4", CheckFields},
        {"dsAnmerkungen", "dsAnmerkungen", {"AnmerkungAnstrich", "Anmerkung"}},
        {"dsDickeAP", "dsDickeAP", {"Text"}},
    };
    return rows;
}

// ---- building helpers ---------------------------------------------------------------------
TfrxMemoView* Memo(TfrxComponent* band, const char* name, double x, double y, double w, double h, double px,
                   bool bold = false, TfrxHAlign align = TfrxHAlign::Left) {
    // Every layout helper adds its object to a band under a Latin-1 name, which is the name the
    // Set… operations later look up.
    auto* m = band->Add<TfrxMemoView>(QString::fromLatin1(name));
    m->Left = x;
    m->Top = y;
    m->Width = w;
    m->Height = h;
    m->Font.SizePx = px;
    m->Font.Bold = bold;
    m->HAlign = align;
    return m;
}

// A data memo of a row band: as high as the row, growing with its text in a stretch band.
TfrxMemoView* DataMemo(TfrxBand* band, const char* name, double x, double w, const char* dataSet,
                       const char* field, bool html = false, TfrxHAlign align = TfrxHAlign::Left) {
    // Top 0 and one unit less than the band's height. Stretching is enabled only in stretched
    // bands, so fixed bands keep fixed rows.
    TfrxMemoView* m = Memo(band, name, x, 0, w, band->Height - 1, 13, false, align);
    m->DataSetName = QString::fromLatin1(dataSet);
    m->DataField = QString::fromLatin1(field);
    m->AllowHTML = html;
    if (band->Stretched) m->StretchMode = TfrxMemoView::smActualHeight;
    return m;
}

// The headline of a block: 19 px bold at x 32, y 12.
TfrxMemoView* Headline(TfrxBand* band, const char* name, double w = 676, double px = 19) {
    // Defaults to full width and size 19. Callers pass a narrower width or smaller font where a
    // column layout sits beside it.
    TfrxMemoView* m = Memo(band, name, 32, 12, w, 28, px, true);
    if (band->Stretched) m->StretchMode = TfrxMemoView::smActualHeight;
    return m;
}

TfrxBand* Band(TfrxReportPage* page, const char* name, TfrxBandKind kind, double height,
               bool stretch = false) {
    TfrxBand* b = page->AddBand(QString::fromLatin1(name), kind, height);
    b->Stretched = stretch;
    return b;
}

// A master with its data set (by user name) and optional header.
TfrxBand* Master(TfrxReport& report, TfrxReportPage* page, const char* name, double height,
                 const char* dataSet, bool stretch = false) {
    TfrxBand* b = Band(page, name, TfrxBandKind::MasterData, height, stretch);
    // A null data set name leaves the band without a data set.
    if (dataSet) b->DataSet = report.FindDataSet(QString::fromLatin1(dataSet));
    return b;
}

TfrxBand* OneRowMaster(TfrxReportPage* page, const char* name, double height, bool stretch = false) {
    TfrxBand* b = Band(page, name, TfrxBandKind::MasterData, height, stretch);
    // A fixed row count of 1 makes the band print once without a data set.
    b->RowCount = 1;
    return b;
}

TfrxBand* HeaderOf(TfrxBand* master, TfrxReportPage* page, const char* name, double height,
                   bool stretch = false) {
    TfrxBand* h = Band(page, name, TfrxBandKind::Header, height, stretch);
    // Links the header to the master so it prints with that master's rows.
    master->Header = h;
    return h;
}

TfrxSubreport* Sub(TfrxBand* band, const char* name, TfrxReportPage* page, double x, double y, double w,
                   double h) {
    auto* s = band->Add<TfrxSubreport>(QString::fromLatin1(name));
    s->Left = x;
    s->Top = y;
    s->Width = w;
    s->Height = h;
    // The subreport prints the given page inside this band. A null page comes through unchanged
    // when the name lookup in BuildMainPage fails.
    s->Page = page;
    return s;
}

TfrxLineView* HLine(TfrxBand* band, const char* name, double x, double y, double length) {
    auto* l = band->Add<TfrxLineView>(QString::fromLatin1(name));
    l->Left = x;
    l->Top = y;
    l->Width = length;
    return l;
}

TfrxPictureView* Picture(TfrxBand* band, const char* name, double x, double y, double w, double h) {
    auto* p = band->Add<TfrxPictureView>(QString::fromLatin1(name));
    p->Left = x;
    p->Top = y;
    p->Width = w;
    p->Height = h;
    return p;
}

// A neutral stand-in picture: a grey-blue rounded sign with a light border.
QImage NeutralPicture(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(255, 255, 255));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // max(1, w − 1) keeps the divisor at least 1, so a one-pixel-wide image does not
            // divide by zero.
            const double t = static_cast<double>(x) / std::max(1, w - 1);
            if (y > h / 5 && y < h - h / 5 && x > w / 10 && x < w - w / 10)
                img.setPixel(x, y, QColor(static_cast<int>(90 + 60 * t), 110, 140).rgb());
        }
    return img;
}

// ---- the pages ----------------------------------------------------------------------------
void BuildMainPage(TfrxReport& report, TfrxReportPage* main, const std::vector<TfrxReportPage*>& sub) {
    // Linear search of the extra pages by name. It returns nullptr when no page has that name.
    auto page = [&](const char* name) {
        for (TfrxReportPage* p : sub)
            if (p->Name == QLatin1String(name)) return p;
        return static_cast<TfrxReportPage*>(nullptr);
    };
    Band(main, "ReportTitle1", TfrxBandKind::ReportTitle, 22.7);

    TfrxBand* header = Band(main, "PageHeader1", TfrxBandKind::PageHeader, 99.6);
    TfrxPictureView* logo = Picture(header, "imgHeaderLogo", 564, 4, 150, 39);
    logo->Picture = NeutralPicture(150, 39);
    Memo(header, "heaPage", 486.5, 52, 227.6, 16, 13, false, TfrxHAlign::Right);
    Memo(header, "heaHeadline", 32, 4, 184, 44, 16, true);
    Memo(header, "heaVersion", 32, 52, 152, 16, 11);
    HLine(header, "Line2", 32, 76, 684);
    TfrxPictureView* pic1 = Picture(header, "Picture1", 291, 4, 143.6, 64.3);
    pic1->Center = true;
    pic1->HighQuality = true;
    pic1->Picture = NeutralPicture(144, 64);

    // One-row master that carries the chain of child bands below. Each child prints one embedded
    // page in list order.
    TfrxBand* master = OneRowMaster(main, "MasterData1", 20, true);

    struct TChildRow {
        const char* Band;
        double Height;
        bool Stretch;
        const char* Sub;
        const char* Page;
        double W, H;
    };
    // Each row names a child band, its height and stretch flag, and the subreport placed at its
    // top left with the page it prints.
    const TChildRow children[] = {
        {"childProjektdaten", 24, true, "srProjektdaten", "Page10", 716, 16},
        {"childDuebeldaten", 40, true, "srDuebelDaten", "Page2", 484, 16},
        {"childArtikeldaten", 36, true, "srArtikeldaten", "Page12", 716, 16},
        {"childGeometrieBelastung", 24, false, "srGeometrieBelastung", "Page3", 716, 16},
        {"childDuebelBiegung", 24, true, "srDuebelBiegung", "Page11", 716, 16},
        {"childSchnittkraefte", 24, true, "srSchnittkraefte", "Page7", 716, 16},
        {"childNachweise", 24, false, "srNachweise", "Page8", 716, 16},
        {"ChildNachweise_Short", 22.7, false, "srNachweiseShort", "Page14", 715.8, 18.9},
        {"childDickeAP", 22.7, true, "srDickeAP", "Page13", 714.3, 18.9},
        {"childAnmerkungen", 24, false, "srAnmerkungen", "Page9", 716, 16},
    };
    TfrxBand* previous = master;
    for (const TChildRow& c : children) {
        TfrxBand* child = Band(main, c.Band, TfrxBandKind::Child, c.Height, c.Stretch);
        Sub(child, c.Sub, page(c.Page), 0, 0, c.W, c.H);
        // Linking each child to the previous one makes the sections print in array order after
        // MasterData1.
        previous->Child = child;
        previous = child;
    }
    // The anchor picture stands beside the anchor data.
    auto* duebelBand = report.Find<TfrxBand>("childDuebeldaten");
    // Placed at x 500, just right of the 484-wide anchor data subreport in the same band. The band
    // was created by the loop above, so the lookup by name finds it.
    Sub(duebelBand, "srDuebelBild", page("Page4"), 500, 20, 80, 16);

    TfrxBand* footer = Band(main, "PageFooter1", TfrxBandKind::PageFooter, 96);
    HLine(footer, "Line3", 32, 4, 684);
    // The project file's name prints as it is.
    Memo(footer, "fooFilename", 18.9, 12.1, 680.3, 22.7, 11, false, TfrxHAlign::Right)->AllowExpressions =
        false;
    TfrxMemoView* address = Memo(footer, "fooQuelvoAddress", 265, 12, 188, 72, 13, false, TfrxHAlign::Center);
    address->AllowHTML = true;
    // The address may be HTML and lets its band grow to the largest height needed.
    address->StretchMode = TfrxMemoView::smMaxHeight;
}

void BuildProjectData(TfrxReport& report, TfrxReportPage* p) {
    TfrxBand* m = Master(report, p, "masterProjektdaten", 45, "dsProjektdaten", true);
    // KeepHeader keeps the header together with the first data row.
    m->KeepHeader = true;
    Headline(HeaderOf(m, p, "headerProjektdaten", 44, true), "headlineProjektdaten");
    TfrxMemoView* cat = DataMemo(m, "projKategorie", 32, 172, "dsProjektdaten", "Kategorie");
    cat->Font.SizePx = 16;
    cat->Font.Bold = true;
    // The category memo may print beyond its bounds.
    cat->Clipped = false;
    DataMemo(m, "projBezeichnung", 212, 146, "dsProjektdaten", "Bezeichnung", false, TfrxHAlign::Right)
        ->Font.Bold = true;
    DataMemo(m, "projWert", 368, 338, "dsProjektdaten", "Wert");
    TfrxBand* f = Band(p, "footerProjektdatenBemerkungen", TfrxBandKind::Footer, 24, true);
    // The remarks footer may split across pages, since its text stretches to any length.
    f->AllowSplit = true;
    m->Footer = f;
    TfrxMemoView* remarks = Memo(f, "projBemerkungen", 56, 0, 650, 20, 13);
    remarks->StretchMode = TfrxMemoView::smActualHeight;
    remarks->AllowExpressions = false; // the engineer's remarks print as they are
}

void BuildAnchorData(TfrxReport& report, TfrxReportPage* p) {
    TfrxBand* m = Master(report, p, "masterDuebelDaten", 17, "dsDuebelDaten");
    m->KeepHeader = true;
    m->KeepTogether = true;
    // The catalogue's name of the anchor prints as it is.
    Headline(HeaderOf(m, p, "headerDuebelDaten", 44), "headlineDuebeldaten")->AllowExpressions = false;
    DataMemo(m, "dueBezeichnung", 32, 256, "dsDuebelDaten", "Bezeichnung", true);
    DataMemo(m, "dueWert", 296, 82, "dsDuebelDaten", "Wert", false, TfrxHAlign::Right);
    DataMemo(m, "dueEinheit", 380, 54, "dsDuebelDaten", "Einheit");
    // Fixed memo with zero width at the right edge of the value columns.
    Memo(m, "Memo1", 484, 0, 0, 16, 13);
}

void BuildAnchorPicture(TfrxReportPage* p) {
    TfrxBand* m = OneRowMaster(p, "masterDuebelBild", 216);
    // Picture at y 4 with height 208 ends at 212, inside the 216-high band.
    Picture(m, "imgDuebelBild", 4, 4, 96, 208)->Center = true;
}

void BuildArticles(TfrxReport& report, TfrxReportPage* p) {
    TfrxBand* m = Master(report, p, "masterArtikelDaten", 17, "dsArtikelDaten");
    m->KeepHeader = true;
    m->KeepTogether = true;
    TfrxBand* h = HeaderOf(m, p, "headerArtikelDaten", 72);
    Headline(h, "headlineArtikeldaten", 669.5, 16);
    struct TCol {
        const char* Caption;
        const char* Value;
        const char* Field;
        double X, W;
    };
    const TCol cols[] = {{"artArtikelnummer", "artArtikelnummerWert", "Artikelnummer", 40, 98.3},
                         {"artLangname", "artLangnameWert", "Langname", 144, 283.5},
                         {"artDuebellaenge", "artDuebellaengeWert", "Laenge", 430.9, 74},
                         {"artTFix", "artTFixWert", "tfix", 512.1, 74},
                         {"artVE", "artVEWert", "VE", 593.4, 117.2}};
    bool first = true;
    for (const TCol& c : cols) {
        // Only the first column is left-aligned; the rest are centred. Caption and value share the
        // column's x and width.
        const TfrxHAlign align = first ? TfrxHAlign::Left : TfrxHAlign::Center;
        TfrxMemoView* cap = Memo(h, c.Caption, c.X, 48, c.W, 18, 13, true, align);
        // Only the tfix caption interprets HTML.
        cap->AllowHTML = QLatin1String(c.Caption) == QLatin1String("artTFix");
        DataMemo(m, c.Value, c.X, c.W, "dsArtikelDaten", c.Field, false, align); // the catalogue's texts
        first = false;
    }
    HLine(h, "Line4", 32, 68, 680.3);
    // Empty footer that adds space after the article list.
    m->Footer = Band(p, "footerArtikeldaten", TfrxBandKind::Footer, 28.3);
}

void BuildGeometryAndLoads(TfrxReportPage* p, TfrxReportPage* geo, TfrxReportPage* loads) {
    TfrxBand* m = OneRowMaster(p, "masterGeometrieBelastung", 13.2, true);
    m->AllowSplit = true;
    TfrxBand* c1 = Band(p, "ChildGeometrie", TfrxBandKind::Child, 24, true);
    Sub(c1, "srGeometrie", geo, 0, 0, 716, 16);
    TfrxBand* c2 = Band(p, "ChildSystembild", TfrxBandKind::Child, 483.8);
    TfrxBand* c3 = Band(p, "ChildBelastung", TfrxBandKind::Child, 24, true);
    Sub(c3, "srBelastung", loads, 0, 0, 716, 16);
    TfrxBand* c4 = Band(p, "ChildBelastungBild", TfrxBandKind::Child, 483.8);
    // Both picture bands get the same framed, centred picture and a hidden note memo. The
    // structured binding unpacks band, picture name and note name from each tuple.
    for (auto [band, name, note] : {std::tuple{c2, "imgSystemBild", "memoSystemBildHinweis"},
                                    std::tuple{c4, "imgBelastungBild", "memoBelastungBildHinweis"}}) {
        TfrxPictureView* pic =
            Picture(band, name, 76.5, 16.2, ReportDrawingPictureWidth, ReportDrawingPictureHeight);
        pic->Center = true;
        pic->Frame.SetAll(true);
        pic->Frame.DropShadow = true;
        // The note printed as text inside the picture's frame where the drawing gives no picture.
        TfrxMemoView* m =
            Memo(band, note, 76.5 + ReportDrawingPictureWidth / 10, 16.2, ReportDrawingPictureWidth * 0.8,
                 ReportDrawingPictureHeight, 13, false, TfrxHAlign::Center);
        m->VAlign = TfrxVAlign::Center;
        m->AllowExpressions = false;
        // Hidden by default and shown only where the drawing gives no picture.
        m->Visible = false;
    }
    // Chain: geometry subreport, system picture, loads subreport, loads picture.
    m->Child = c1;
    c1->Child = c2;
    c2->Child = c3;
    c3->Child = c4;
}

void BuildValueBlock(TfrxReport& report, TfrxReportPage* p, const char* header, const char* headline,
                     const char* master, const char* ds, const char* prefix, double labelW, double unitW,
                     bool allHtml) {
    TfrxBand* m = Master(report, p, master, 20, ds, true);
    TfrxBand* h = HeaderOf(m, p, header, 44);
    // The header repeats on every page the block spans.
    h->ReprintOnNewPage = true;
    Headline(h, headline);
    const QByteArray pre(prefix);
    // Object names are the prefix plus the field, e.g. prefix geo gives geoBezeichnung, geoWert
    // and geoEinheit.
    TfrxMemoView* label = DataMemo(m, (pre + "Bezeichnung").constData(), 32, labelW, ds, "Bezeichnung", true);
    // The values are numbers and names (the project file's concrete class): printed as they are.
    TfrxMemoView* value =
        DataMemo(m, (pre + "Wert").constData(), 295.9, 82, ds, "Wert", false, TfrxHAlign::Right);
    TfrxMemoView* unit = DataMemo(m, (pre + "Einheit").constData(), 379.8, unitW, ds, "Einheit", true);
    // Blocks that are not all HTML let the label overflow and align value and unit to the bottom,
    // so they line up with a wrapped label.
    if (!allHtml) {
        label->Clipped = false;
        value->VAlign = TfrxVAlign::Bottom;
        unit->VAlign = TfrxVAlign::Bottom;
    }
}

void BuildBending(TfrxReport& report, TfrxReportPage* p) {
    TfrxBand* m = Master(report, p, "masterDuebelBiegung", 20, "dsDuebelBiegungDaten", true);
    m->KeepHeader = true;
    m->KeepTogether = true;
    TfrxBand* h = HeaderOf(m, p, "headerDuebelBiegung", 44);
    // KeepWithNext keeps the header on the same page as the first row.
    h->KeepWithNext = true;
    Headline(h, "headlineDuebelBiegung");
    TfrxMemoView* label = DataMemo(m, "bieBezeichnung", 32, 260, "dsDuebelBiegungDaten", "Bezeichnung", true);
    // The label grows sideways instead of wrapping, and the value is neither wrapped nor clipped.
    label->AutoWidth = true;
    label->WordWrap = false;
    TfrxMemoView* value = DataMemo(m, "bieWert", 296, 86, "dsDuebelBiegungDaten", "Wert", true);
    value->Clipped = false;
    value->WordWrap = false;
}

void BuildForces(TfrxReport& report, TfrxReportPage* p) {
    TfrxBand* m = Master(report, p, "masterSchnittkraefte", 20, "dsSchnittkraefte");
    m->KeepHeader = true;
    m->KeepTogether = true;
    TfrxBand* h = HeaderOf(m, p, "headerSchnittkraefte", 72);
    Headline(h, "headlineSchnittkraefte");
    const char* captions[] = {"skrDuebelNummer", "skrResN", "skrResV", "skrResM"};
    const char* values[] = {"skrDuebenNummerWert", "skrResNWert", "skrResVWert", "skrResMWert"};
    const char* fields[] = {"Duebelnummer", "ResN", "ResV", "ResM"};
    const double xs[] = {32, 160, 284, 412};
    // Four columns at fixed x, each 92 wide. HTML captions sit in the header and HTML values in
    // the rows.
    for (int i = 0; i < 4; ++i) {
        Memo(h, captions[i], xs[i], 48, 92, 18, 13, true)->AllowHTML = true;
        DataMemo(m, values[i], xs[i], 92, "dsSchnittkraefte", fields[i], true);
    }
    HLine(h, "Line1", 32, 68, 508);
}

void BuildChecks(TfrxReport& report, TfrxReportPage* p) {
    // Zero-height one-row master that prints only the section header.
    TfrxBand* top = OneRowMaster(p, "masterNachweise", 0);
    top->KeepHeader = true;
    Headline(HeaderOf(top, p, "headerNachweise", 44), "headlineNachweise", 680);

    struct TCheck {
        const char* Name; // the middle of the object names
        double ValueX, ValueW;
        bool GrowWidth;
    };
    // ValueX and ValueW place the value column. GrowWidth lets the value memo widen, and only the
    // cone check sets it.
    const TCheck checks[] = {
        {"Stahlversagen", 77.5, 332, false},         {"Herausziehen", 77.5, 332, false},
        {"Betonausbruch", 77.5, 543.7, true},        {"Spalten", 77.5, 332, false},
        {"StahlversagenQuerlast", 77.5, 332, false}, {"Pryout", 77.5, 332, false},
        {"Betonkantenbruch_c1", 77.5, 566.3, false}, {"Betonkantenbruch_c2", 76, 570.1, false},
        {"Betonkantenbruch_c3", 77.5, 566.3, false}, {"Betonkantenbruch_c4", 77.5, 566.3, false}};
    for (const TCheck& c : checks) {
        const QByteArray name(c.Name);
        // Names are prefixes joined to the check name, e.g. Pryout gives dsPryout, masterPryout,
        // headerPryout, headlinePryout and textPryoutWert. The data set user names in DataSetRows
        // follow the same pattern.
        const QByteArray ds = "ds" + name;
        TfrxBand* m = Master(report, p, ("master" + name).constData(), 20, ds.constData(), true);
        m->KeepHeader = true;
        m->KeepTogether = true;
        TfrxBand* h = HeaderOf(m, p, ("header" + name).constData(), 32, true);
        Memo(h, ("headline" + name).constData(), 32, 8, 676, 20, 13, true)->StretchMode =
            TfrxMemoView::smActualHeight;
        TfrxMemoView* label = DataMemo(m, ("text" + name + "Bezeichnung").constData(), 32, 41.6,
                                       ds.constData(), "Bezeichnung", true);
        // The label keeps the row height while value and remark may stretch.
        label->StretchMode = TfrxMemoView::smDontStretch;
        TfrxMemoView* value = DataMemo(m, ("text" + name + "Wert").constData(), c.ValueX, c.ValueW,
                                       ds.constData(), "Wert", true);
        value->AutoWidth = c.GrowWidth;
        DataMemo(m, ("text" + name + "Anmerkung").constData(), 412, 296, ds.constData(), "Anmerkung");
    }

    // Fixed one-row sum band, filled through named memos rather than a data set.
    TfrxBand* sum = OneRowMaster(p, "masterBetonkantenbruchSumme", 20, true);
    TfrxBand* sumHeader = HeaderOf(sum, p, "Header1", 32, true);
    Memo(sumHeader, "headlineBetonkantenbruch", 32, 8, 676, 20, 13, true);
    Memo(sum, "textBetonkantenbruchSummeBezeichnung", 32, 0, 41.6, 19, 13)->AllowHTML = true;
    TfrxMemoView* sumValue = Memo(sum, "textBetonkantenbruchSummeWert", 77.5, 0, 332, 19, 13);
    sumValue->AllowHTML = true;
    sumValue->StretchMode = TfrxMemoView::smActualHeight;
    Memo(sum, "textBetonkantenbruchSummeAnmerkung", 412, 0, 296, 19, 13)->StretchMode =
        TfrxMemoView::smActualHeight;

    TfrxBand* verdict = OneRowMaster(p, "NachweiseZusammenfassung", 212);
    verdict->KeepTogether = true;
    HeaderOf(verdict, p, "headerNachweiseZusammenfassung", 13.1);
    // Frame from y 28.2 to 200.2 enclosing the caption, three summary lines and the verdict.
    auto* frame = verdict->Add<TfrxShapeView>("shapeRahmenNachweiseZusammenfassung");
    frame->Left = 32;
    frame->Top = 28.2;
    frame->Width = 676;
    frame->Height = 172;
    Memo(verdict, "textNachweiseZusammenfassung", 40, 36.2, 660, 17, 13);
    const char* lines[] = {"memoNachweiseZusammenfassung1", "memoNachweiseZusammenfassung2",
                           "memoNachweiseZusammenfassung3"};
    // Summary lines are spaced 28 apart, from 76.2 to 132.2. The verdict follows at 164.2 in bold
    // 16.
    const double ys[] = {76.2, 104.2, 132.2};
    for (int i = 0; i < 3; ++i) Memo(verdict, lines[i], 40, ys[i], 660, 17, 13)->AllowHTML = true;
    Memo(verdict, "textDuebelZulaessigJaNein", 40, 164.2, 660, 32, 16, true);
}

void BuildCompactChecks(TfrxReportPage* p) {
    TfrxBand* ph = Band(p, "PageHeader2", TfrxBandKind::PageHeader, 49.1);
    Headline(ph, "headlineNachweiseShort");
    TfrxBand* m = OneRowMaster(p, "MasterNachweise_Short", 438.4);

    struct TRow {
        const char* Label;
        // A null Value makes the row a section header that spans all columns.
        const char* Value; // null: a section header
        bool Bold;
        bool Closing;
        bool Grows;
    };
    const TRow rows[] = {
        {"MemoNachweisShortZugHeader", nullptr, true, false, false},
        {"MemoNachweisShortStahlversagen", "MemoNachweisShortAStahlversagen", false, false, false},
        {"MemoNachweisShortHerausziehen", "MemoNachweisShortAHerausziehen", false, false, false},
        {"MemoNachweisShortBetonausbruch", "MemoNachweisShortABetonausbruch", false, false, false},
        {"MemoNachweisShortSpalten", "MemoNachweisShortASpalten", false, false, false},
        {"MemoNachweisShortbetaN", "MemoNachweisShortAbetaN", true, true, false},
        {"MemoNachweisShortQuerHeader", nullptr, true, false, false},
        {"MemoNachweisShortQuerkraft", "MemoNachweisShortAQuerkraft", false, false, false},
        {"MemoNachweisShortQuerkraftH", "MemoNachweisShortAQuerkraftH", false, false, false},
        {"MemoNachweisShortPryout", "MemoNachweisShortAPryout", false, false, false},
        {"MemoNachweisShortBetonkantenbruch", "MemoNachweisShortABetonkantenbruch", false, false, false},
        {"MemoNachweisShortbetaV", "MemoNachweisShortAbetaV", true, true, false},
        {"MemoNachweisShortInteraktionHeader", nullptr, true, false, false},
        {"MemoNachweisShortbetaN1", "MemoNachweisShortAbetaN1", false, false, false},
        {"MemoNachweisShortbetaV1", "MemoNachweisShortAbetaV1", false, false, false},
        {"MemoNachweisShortInteraktion", "MemoNachweisShortAInteraktion", true, true, true},
    };
    // Headers advance y by 26.5 and rows by 22.7. Three headers and thirteen rows end at 20 + 79.5
    // + 295.1 = 394.6, inside the 438.4 band.
    double y = 20;
    for (const TRow& r : rows) {
        if (!r.Value) {
            TfrxMemoView* h = Memo(m, r.Label, 34, y, 657.6, 26.5, 13, true, TfrxHAlign::Center);
            h->VAlign = TfrxVAlign::Center;
            h->AllowHTML = true;
            h->Frame.SetAll(true);
            h->Frame.Width = 2;
            y += 26.5;
            continue;
        }
        TfrxMemoView* label = Memo(m, r.Label, 34, y, 506.5, 22.7, 13, r.Bold);
        label->GapX = 20;
        label->AllowHTML = true;
        label->VAlign = TfrxVAlign::Center;
        // The unit memo's name swaps ShortA for ShortU, e.g. MemoNachweisShortAPryout gives
        // MemoNachweisShortUPryout.
        const QByteArray unitName = QByteArray(r.Value).replace("ShortA", "ShortU");
        TfrxMemoView* unit =
            Memo(m, unitName.constData(), 540.5, y, 75.6, 22.7, 13, r.Bold, TfrxHAlign::Center);
        unit->Text = QStringLiteral("[%]");
        unit->AllowExpressions = false;
        unit->VAlign = TfrxVAlign::Center;
        TfrxMemoView* value = Memo(m, r.Value, 616.1, y, 75.6, 22.7, 13, r.Bold, TfrxHAlign::Center);
        value->AllowHTML = true;
        value->VAlign = TfrxVAlign::Center;
        for (TfrxMemoView* cell : {label, unit, value}) {
            cell->Frame.SetAll(true);
            // Closing rows get a frame of width 2 to set off totals. Rows marked Grows stretch all
            // three cells together.
            if (r.Closing) cell->Frame.Width = 2;
            if (r.Grows) cell->StretchMode = TfrxMemoView::smActualHeight;
        }
        y += 22.7;
    }
    TfrxBand* verdict = OneRowMaster(p, "MasterData2", 64.3);
    Memo(verdict, "textDuebelZulaessigJaNeinShort", 37.8, 15.1, 660, 32, 16, true);
}

void BuildPlateThickness(TfrxReport& report, TfrxReportPage* p) {
    TfrxBand* m = Master(report, p, "MasterDickeAP", 22.7, "dsDickeAP", true);
    Headline(HeaderOf(m, p, "HeaderDickeAP", 57.1), "headlineDickeAP");
    DataMemo(m, "TextDickeAP", 32.1, 676.5, "dsDickeAP", "Text", true);
}

void BuildNotes(TfrxReport& report, TfrxReportPage* p) {
    TfrxBand* m = Master(report, p, "masterAnmerkungen", 20, "dsAnmerkungen", true);
    m->KeepHeader = true;
    Headline(HeaderOf(m, p, "headerAnmerkungen", 44), "headlineAnmerkungen", 680);
    DataMemo(m, "textAnmerkungAnstrich", 32, 672, "dsAnmerkungen", "AnmerkungAnstrich", true);
    // The note text is indented 32 beyond its lead-in column.
    DataMemo(m, "textAnmerkung", 64, 640, "dsAnmerkungen", "Anmerkung", true);
}

} // namespace

QString ReportDataSetUserName(int k) {
    const auto& rows = DataSetRows();
    // Indices outside DataSetRows give an empty QString.
    return k >= 0 && k < static_cast<int>(rows.size())
               ? QString::fromLatin1(rows[static_cast<size_t>(k)].UserName)
               : QString();
}

void BuildReportTemplate(TfrxReport& report, TReportTables& tables) {
    // EngineDoublePass is set before any page or band is built.
    report.EngineDoublePass = true;
    const auto& rows = DataSetRows();
    for (size_t k = 0; k < rows.size(); ++k) {
        TfrxUserDataSet* ds = report.AddDataSet(QString::fromLatin1(rows[k].Name),
                                                QString::fromLatin1(rows[k].UserName), rows[k].Fields);
        TReportTable* table = tables.ByIndex(static_cast<int>(k));
        const QStringList fields = rows[k].Fields;
        // The callback captures the table pointer and a copy of the field list. The TReportTables
        // passed in must therefore outlive the report.
        ds->OnGetValue = [table, fields](const QString& field, int row, QString& value) {
            const int col = fields.indexOf(field); // exact comparison
            // An unknown field leaves value as the engine passed it.
            if (col < 0) return;
            value = QString::fromStdU16String(table->Cell(col, row));
        };
    }

    // Only the pages created with true go into sub, the list BuildMainPage searches by name.
    TfrxReportPage* main = report.AddPage("Page1", false);
    const char* names[] = {"Page10", "Page2", "Page4", "Page12", "Page3",  "Page5", "Page6",
                           "Page11", "Page7", "Page8", "Page14", "Page13", "Page9"};
    std::vector<TfrxReportPage*> sub;
    for (const char* n : names) sub.push_back(report.AddPage(QString::fromLatin1(n), true));
    auto page = [&](const char* n) { return report.Find<TfrxReportPage>(QString::fromLatin1(n)); };

    BuildProjectData(report, page("Page10"));
    BuildAnchorData(report, page("Page2"));
    BuildAnchorPicture(page("Page4"));
    BuildArticles(report, page("Page12"));
    // Page5 and Page6 are embedded by the geometry-and-loads page and filled by the two value
    // blocks below.
    BuildGeometryAndLoads(page("Page3"), page("Page5"), page("Page6"));
    BuildValueBlock(report, page("Page5"), "headerGeometrie", "headlineGeometrie", "masterGeometrie",
                    "dsGeometrieDaten", "geo", 260.9, 30, false);
    BuildValueBlock(report, page("Page6"), "headerBelastung", "headlineBelastung", "masterBelastung",
                    "dsBelastungsDaten", "bel", 260, 34, true);
    BuildBending(report, page("Page11"));
    BuildForces(report, page("Page7"));
    BuildChecks(report, page("Page8"));
    BuildCompactChecks(page("Page14"));
    BuildPlateThickness(report, page("Page13"));
    BuildNotes(report, page("Page9"));
    // Built last so every page it embeds already has its bands.
    BuildMainPage(report, main, sub);
}

std::unique_ptr<TfrxReport> CreateReportTemplate(TReportTables& tables) {
    // The caller owns the report. The data-set callbacks read from tables for as long as the
    // report lives.
    auto report = std::make_unique<TfrxReport>();
    BuildReportTemplate(*report, tables);
    return report;
}

// ---- operations ---------------------------------------------------------------------------
void SetBandRowCount(TfrxReport& report, const QString& name, int count) {
    auto* band = report.Find<TfrxBand>(name);
    // Only master data bands change. Unknown names and other band kinds are ignored, and negative
    // counts become 0.
    if (band && band->Kind == TfrxBandKind::MasterData) band->RowCount = std::max(0, count);
}

void SetMemoText(TfrxReport& report, const QString& name, const QString& text) {
    // An unknown memo name is ignored.
    if (auto* memo = report.Find<TfrxMemoView>(name)) memo->Text = text;
}

void SetMemoText(TfrxReport& report, const QString& name, const std::u16string& text) {
    SetMemoText(report, name, QString::fromStdU16String(text));
}

void SetMemoFontColor(TfrxReport& report, const QString& name, const QColor& color) {
    if (auto* memo = report.Find<TfrxMemoView>(name)) memo->Font.Color = color;
}

void SetObjectVisible(TfrxReport& report, const QString& name, bool visible) {
    // Finds any component, not only memos. An unknown name is ignored.
    if (TfrxComponent* obj = report.FindObject(name)) obj->Visible = visible;
}

void AddRow(TReportTable& table, const std::u16string& col0, const std::u16string& col1,
            const std::u16string& col2) {
    // RowCount stays one more than the rows written. After ResetTable it is 1, the first AddRow
    // writes row 0 and sets 2, and the next writes row 1 and sets 3.
    const int row = table.RowCount - 1;
    table.SetCell(0, row, col0);
    table.SetCell(1, row, col1);
    table.SetCell(2, row, col2);
    table.RowCount = row + 2;
}

void AddRowCells(TReportTable& table, const std::vector<std::u16string>& cells) {
    const int row = table.RowCount - 1;
    // Writes as many columns as cells given. Later columns of that row keep what they held.
    for (size_t c = 0; c < cells.size(); ++c) table.SetCell(static_cast<int>(c), row, cells[c]);
    table.RowCount = row + 2;
}

void ResetTable(TReportTable& table) {
    table.ClearCells();
    // RowCount 1 makes the next AddRow write row 0, and ColCount returns to the three check
    // columns.
    table.RowCount = 1;
    table.ColCount = 3;
}

std::u16string Bold(const std::u16string& text) {
    // The tags take effect only in memos with AllowHTML set.
    return u"<b>" + text + u"</b>";
}
std::u16string Italic(const std::u16string& text) {
    return u"<i>" + text + u"</i>";
}
