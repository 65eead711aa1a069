#pragma once
// What the report-contents tests share: a project document with a selected catalogue record,
// a text source that answers "T<id>" (so an expected row names its text identifiers), the
// template with its tables, and readers that turn tables and memos into UTF-8 for comparison.

#include <gtest/gtest.h>

#include <QString>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "dataobjects/UniErrors.h"
#include "project/ProjectDocument.h"
#include "project/TextIds.h"
#include "report/FillReport.h"
#include "report/ReportFill.h"
#include "report/ReportTemplate.h"

using TRows = std::vector<std::vector<std::string>>;

inline std::string Utf8(const std::u16string& text) {
    return QString::fromStdU16String(text).toStdString();
}

// The rows a table prints: all but the spare row, or every row for a table without one.
inline TRows RowsOf(const TReportTable& table, bool spareRow = true) {
    TRows rows;
    const int n = spareRow ? table.RowCount - 1 : table.RowCount;
    for (int r = 0; r < n; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < table.ColCount; ++c) row.push_back(Utf8(table.Cell(c, r)));
        rows.push_back(row);
    }
    return rows;
}

inline std::string PrintRows(const TRows& rows) {
    std::string out;
    for (const auto& row : rows) {
        out += "  (";
        for (size_t c = 0; c < row.size(); ++c) out += (c ? " | " : "") + row[c];
        out += ")\n";
    }
    return out;
}

#define EXPECT_ROWS(table, ...)                                                                              \
    do {                                                                                                     \
        const TRows expectedRows_ = __VA_ARGS__;                                                             \
        const TRows actualRows_ = RowsOf(table);                                                             \
        EXPECT_EQ(actualRows_, expectedRows_) << "actual:\n" << PrintRows(actualRows_);                      \
    } while (0)

// Language texts "T<id>", with a few format texts of the language tables' form.
struct TFakeTexts {
    std::map<int32_t, std::u16string> Overrides = {
        {TextId::TheRequiredThicknessOfThe, u"required %d mm"},
        {TextId::TheChosenThicknessOfThe, u"chosen %d mm over %d mm"},
    };
    std::u16string operator()(int32_t id) const {
        const auto it = Overrides.find(id);
        if (it != Overrides.end()) return it->second;
        return u"T" + QString::number(id).toStdU16String();
    }
};

// "T<id>", the fake text of the text id Id, as a string constant: expected rows name their texts
// by the text table's names.
template <int32_t Id> struct TFakeTextOf {
    static constexpr int Digits = [] {
        int n = 1;
        for (int32_t v = Id; v >= 10; v /= 10) ++n;
        return n;
    }();
    static constexpr std::array<char, Digits + 2> Chars = [] {
        std::array<char, Digits + 2> chars{};
        chars[0] = 'T';
        int32_t v = Id;
        for (int i = Digits; i >= 1; --i, v /= 10)
            chars[static_cast<size_t>(i)] = static_cast<char>('0' + v % 10);
        return chars;
    }();
};
template <int32_t Id> inline constexpr const char* FakeText = TFakeTextOf<Id>::Chars.data();

// Keeps the store's locale and restores it.
struct TLocaleGuard {
    TUniFormatSettings Saved = UniFormatSettings;
    explicit TLocaleGuard(char decimalSeparator) { UniFormatSettings.DecimalSeparator = decimalSeparator; }
    ~TLocaleGuard() { UniFormatSettings = Saved; }
};

// A new project with a catalogue record selected and its results marked current, the template
// and its tables, and the context of the fillers.
struct TReportFixture : ::testing::Test {
    TFakeTexts FakeTexts;
    std::unique_ptr<TParameters> Doc;
    TUniversalList Catalogue;
    TUniversalObject* Rec = nullptr;
    TReportTables Tables;
    std::unique_ptr<TfrxReport> Report;
    TReportContext Ctx;
    TLocaleGuard Locale{'.'};

    void SetUp() override {
        Doc = std::make_unique<TParameters>([this](int32_t id) { return FakeTexts(id); });
        Doc->NewProject();
        Rec = Catalogue.Add(5001, 0, 0, "Anker");
        Rec->SetWideString(u"Bolt", 1);
        Rec->SetWideString(u"BZ", 2);
        Rec->SetWideString(u"M12", 3);
        Rec->SetWideString(u"ETA-00/0000", 76);
        Rec->SetDouble(12.0, 4);  // d
        Rec->SetDouble(70.0, 8);  // h_ef
        Rec->SetDouble(14.0, 9);  // d0
        Rec->SetDouble(85.0, 10); // h1
        Rec->SetLongInt(14, 12);  // d_f
        Report = CreateReportTemplate(Tables);
        Ctx.Project = Doc.get();
        Ctx.Record = Rec;
        Ctx.Texts = [this](int32_t id) { return FakeTexts(id); };
        Ctx.Report = Report.get();
        Ctx.Tables = &Tables;
        Doc->SelectedAnchor = Rec;
        Doc->SelectedCaseOk = true;
    }

    TfrxMemoView* Memo(const char* name) const {
        return Report->Find<TfrxMemoView>(QString::fromLatin1(name));
    }
    std::string MemoText(const char* name) const {
        TfrxMemoView* memo = Memo(name);
        EXPECT_NE(memo, nullptr) << name;
        return memo ? memo->Text.toStdString() : std::string("<missing>");
    }
    QColor MemoColor(const char* name) const {
        TfrxMemoView* memo = Memo(name);
        EXPECT_NE(memo, nullptr) << name;
        return memo ? memo->Font.Color : QColor();
    }
    bool Visible(const char* name) const {
        TfrxComponent* object = Report->FindObject(QString::fromLatin1(name));
        EXPECT_NE(object, nullptr) << name;
        return object && object->Visible;
    }
};
