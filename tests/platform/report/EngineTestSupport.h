#pragma once
// A small synthetic report for the engine tests: one main page of 300 x 400 units without
// margins, a page header and a page footer of 20 each, so the body runs from 20 to 380.

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/report/ReportObjects.h"
#include "platform/report/ReportPrepared.h"

class TSyntheticReport {
public:
    static constexpr double PageHeight = 400;
    static constexpr double BodyTop = 20;
    static constexpr double BodyBottom = 380;

    TSyntheticReport() {
        page = report.AddPage("Main", false);
        page->PaperWidthMm = 300 / frxMm;
        page->PaperHeightMm = PageHeight / frxMm;
        page->LeftMarginMm = page->TopMarginMm = page->RightMarginMm = page->BottomMarginMm = 0;
        header = page->AddBand("PH", TfrxBandKind::PageHeader, 20);
        footer = page->AddBand("PF", TfrxBandKind::PageFooter, 20);
    }

    // A master band of the main page (or another page) with a row count and a height.
    TfrxBand* Master(const QString& name, int rows, double height, TfrxReportPage* on = nullptr) {
        TfrxBand* b = (on ? on : page)->AddBand(name, TfrxBandKind::MasterData, height);
        b->RowCount = rows;
        return b;
    }
    TfrxBand* HeaderOf(TfrxBand* master, const QString& name, double height, TfrxReportPage* on = nullptr) {
        TfrxBand* h = (on ? on : page)->AddBand(name, TfrxBandKind::Header, height);
        master->Header = h;
        return h;
    }
    // A memo of 13 px text over the band's width.
    static TfrxMemoView* Memo(TfrxBand* band, const QString& name, const QString& text, double width = 280) {
        auto* m = band->Add<TfrxMemoView>(name);
        m->Left = 10;
        m->Width = width;
        m->Height = 16;
        m->Text = text;
        return m;
    }

    const TfrxPreparedReport& Prepare() {
        EXPECT_TRUE(report.PrepareReport());
        return report.PreparedPages();
    }

    TfrxReport report;
    TfrxReportPage* page = nullptr;
    TfrxBand* header = nullptr;
    TfrxBand* footer = nullptr;
};

// One placed band: page (1-based), name, row, top.
struct TPlaced {
    int Page;
    std::string Name;
    int Row;
    double Top;
    bool operator==(const TPlaced& o) const {
        return Page == o.Page && Name == o.Name && Row == o.Row && std::abs(Top - o.Top) < 0.05;
    }
};

inline std::ostream& operator<<(std::ostream& os, const TPlaced& p) {
    return os << "{page " << p.Page << ", " << p.Name << " row " << p.Row << ", top " << p.Top << "}";
}

// The body bands of every page (page header and footer left out), in order.
inline std::vector<TPlaced> BodyBands(const TfrxPreparedReport& prepared) {
    std::vector<TPlaced> out;
    for (int p = 0; p < prepared.Count(); ++p)
        for (const TfrxPreparedBand& b : prepared.Pages[static_cast<size_t>(p)].Bands)
            if (b.Name != "PH" && b.Name != "PF") out.push_back({p + 1, b.Name.toStdString(), b.Row, b.Top});
    return out;
}

// The text items of a page with a name.
inline std::vector<const TfrxPreparedItem*> ItemsNamed(const TfrxPreparedPage& page, const QString& name) {
    std::vector<const TfrxPreparedItem*> out;
    for (const TfrxPreparedItem& item : page.Items)
        if (item.Name == name) out.push_back(&item);
    return out;
}
