// The obsolete property kinds 24 and 25: refused by default, passed over when the store is
// switched to skip them (as the design library reads trees).
#include <cstring>

#include "tests/dataobjects/StoreTestSupport.h"
#include "tests/dataobjects/StoreTreeBuilder.h"

namespace {

// The bytes one property writes for itself in version 16.
std::vector<uint8_t> RecordBytes(const TCustomPropertyObject* p) {
    TMemoryStream s;
    p->WriteToStream(s, 16);
    return BytesOf(s);
}

// Which obsolete records a test tree holds.
enum : unsigned { WithLong24 = 1, WithLong25 = 2, WithShort25 = 4, WithAll = 7 };

// A byte range of one obsolete record in a test stream and the read error of its list.
struct TObsoleteRecord {
    size_t Begin, End; // [Begin, End): from the item marker to the record's last byte
    size_t StringAt;   // offset of the record's trailing ANSI string's length
    bool Short;
};

// A version-16 tree of two objects, the first with a child, written by hand: the obsolete
// records from their layouts, the other properties as the store writes them.
struct TObsoleteTree {
    std::vector<uint8_t> Data;
    std::vector<TObsoleteRecord> Records;
};

TObsoleteTree BuildObsoleteTree(unsigned with) {
    // The properties the tree keeps, taken from a scratch object.
    TUniversalList scratch;
    TUniversalObject* o = scratch.Add(1, 0, 1, "scratch");
    auto* text = static_cast<TPr_Text*>(o->LongProps()->AddNew(2, "Text", pkText));
    text->SetValue("Wert");
    auto* real = static_cast<TPr_Double*>(o->LongProps()->AddNew(4, "Zahl", pkDouble));
    real->SetValue(2.5);
    const std::vector<uint8_t> textRecord = RecordBytes(text), realRecord = RecordBytes(real);
    const std::vector<uint8_t> shortInt = RecordBytes(o->SetLongInt(8, 5));
    const std::vector<uint8_t> shortText = RecordBytes(o->SetText("Kind", 6));
    const std::vector<uint8_t> shortReal = RecordBytes(o->SetDouble(-1.25, 7));

    TObsoleteTree tree;
    TBytes b;
    auto raw = [&](const std::vector<uint8_t>& bytes) { b.Raw(bytes.data(), bytes.size()); };
    // Long record of kind 24 or 25 up to marker 8, then int32, int32, ANSI string (and a byte
    // for kind 25).
    auto obsoleteLong = [&](uint8_t kind, int32_t id) {
        TObsoleteRecord r{b.Data.size(), 0, 0, false};
        b.U8(7).U8(kind).I32(id).U8(1).U8(0).F64(40000.0).I16(3).I32(0).U8(0);
        b.I16(0).Str("veraltet").I32(1).I32(2).I32(3).I32(4).U8(8);
        b.I32(11).I32(12);
        r.StringAt = b.Data.size();
        b.Str("alt");
        if (kind == pkMultiBit) b.U8(6); // the list's end marker, were it read as one
        r.End = b.Data.size();
        tree.Records.push_back(r);
    };
    // Short record of kind 25: the base part, an ANSI string, one byte.
    auto obsoleteShort = [&](int32_t id) {
        TObsoleteRecord r{b.Data.size(), 0, 0, true};
        b.U8(11).U8(pkMultiBit).I32(id).U8(1).U8(0).F64(40000.0).I16(3).I32(0).U8(0);
        r.StringAt = b.Data.size();
        b.Str("bits").U8(10); // the list's end marker, were it read as one
        r.End = b.Data.size();
        tree.Records.push_back(r);
    };

    b.Header(16).ListHead(2);
    b.ObjectHead(16, 7, "Platte");
    b.ListHead(1).ObjectHead(16, 9, "Kind");
    b.U8(9).I32(2);
    if (with & WithShort25) obsoleteShort(30);
    raw(shortText);
    b.U8(10).U8(4).U8(2);
    b.U8(5).I32(4);
    if (with & WithLong24) obsoleteLong(pkVexaUser, 1);
    raw(textRecord);
    if (with & WithLong25) obsoleteLong(pkMultiBit, 3);
    raw(realRecord);
    b.U8(6);
    b.U8(9).I32(2);
    if (with & WithShort25) obsoleteShort(31);
    raw(shortInt);
    b.U8(10).U8(4);
    b.ObjectHead(16, 8, "Anker").U8(9).I32(1);
    raw(shortReal);
    b.U8(10).U8(4);
    b.U8(2);
    tree.Data = std::move(b.Data);
    return tree;
}

// Loads bytes in exception mode; answers the store error's text ("" on success).
std::string LoadError(TUniversalList& list, const std::vector<uint8_t>& bytes) {
    TMemoryStream s(bytes);
    try {
        return list.LoadFromStream(s, "", false) ? "" : "failed without text";
    } catch (const EUniListError& e) {
        return e.what();
    }
}

std::vector<uint8_t> Resaved(TUniversalList& list) {
    TMemoryStream s;
    EXPECT_TRUE(list.SaveToStream(s, false, "", 16));
    return BytesOf(s);
}

} // namespace

TEST(StoreObsoleteKinds, RefusedByDefault) {
    EXPECT_FALSE(UniSkipObsoleteKinds);
}

TEST(StoreObsoleteKinds, PassedOverWhenSwitchedOn) {
    TStoreScope scope;
    scope.Messages(false);
    UniSkipObsoleteKinds = true;
    TUniversalList plain;
    ASSERT_EQ(LoadError(plain, BuildObsoleteTree(0).Data), "");
    const std::vector<uint8_t> expected = Resaved(plain);

    for (unsigned with :
         {unsigned(WithLong24), unsigned(WithLong25), unsigned(WithShort25), unsigned(WithAll)}) {
        SCOPED_TRACE(with);
        TUniversalList list;
        ASSERT_EQ(LoadError(list, BuildObsoleteTree(with).Data), "");
        ASSERT_EQ(list.Count(), 2);
        TUniversalObject* plate = list.FindById(7, 0);
        ASSERT_NE(plate, nullptr);
        ASSERT_EQ(plate->LongPropList()->Count(), 2);
        EXPECT_EQ(plate->FindLongProp(1), nullptr);
        EXPECT_EQ(plate->FindLongProp(3), nullptr);
        auto* text = dynamic_cast<TPr_Text*>(plate->FindLongProp(2));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetValue(), "Wert");
        EXPECT_EQ(text->Name, "Text");
        auto* real = dynamic_cast<TPr_Double*>(plate->FindLongProp(4));
        ASSERT_NE(real, nullptr);
        EXPECT_EQ(real->GetValue(), 2.5);
        ASSERT_EQ(plate->ShortPropList()->Count(), 1);
        int32_t number = 0;
        ASSERT_NE(plate->GetLongInt(5, number), nullptr);
        EXPECT_EQ(number, 8);
        ASSERT_NE(plate->ChildList(), nullptr);
        ASSERT_EQ(plate->ChildList()->Count(), 1);
        TUniversalObject* child = plate->ChildList()->Items(0);
        EXPECT_EQ(child->Name, "Kind");
        ASSERT_EQ(child->ShortPropList()->Count(), 1);
        std::string childText;
        ASSERT_NE(child->GetText(6, childText), nullptr);
        EXPECT_EQ(childText, "Kind");
        double anchor = 0;
        ASSERT_NE(list.FindById(8, 0), nullptr);
        ASSERT_NE(list.FindById(8, 0)->GetDouble(7, anchor), nullptr);
        EXPECT_EQ(anchor, -1.25);
        // Nothing else differs from the same tree without the obsolete records.
        EXPECT_EQ(Resaved(list), expected);
    }
}

TEST(StoreObsoleteKinds, OldVersionPassedOver) {
    TStoreScope scope;
    scope.Messages(false);
    TBytes b;
    b.Header(10).ListHead(1).ObjectHead(10, 7, "alt");
    b.U8(5).I32(3);
    b.U8(7).U8(24).PropertyBaseV4to10(1, 0).LongTailV4to10("weg").I32(1).I32(2).Str("vier");
    b.U8(7).U8(25).PropertyBaseV4to10(2, 0).LongTailV4to10("weg").I32(1).I32(2).Str("fünf").U8(6);
    b.U8(7).U8(0).PropertyBaseV4to10(3, 0).LongTailV4to10("Text").Str("Wert");
    b.U8(6);
    b.U8(9).I32(2);
    b.U8(11).U8(25).PropertyBaseV4to10(4, 0).Str("bits").U8(10);
    b.U8(11).U8(0).PropertyBaseV4to10(5, 0).Str("kurz");
    b.U8(10).U8(4).U8(2);

    TUniversalList list;
    EXPECT_EQ(LoadError(list, b.Data),
              "Beim Laden des Memory-Streams ist in einer Propertyliste ein Fehler aufgetreten.");
    EXPECT_EQ(list.Count(), 0);

    UniSkipObsoleteKinds = true;
    ASSERT_EQ(LoadError(list, b.Data), "");
    TUniversalObject* o = list.FindById(7, 0);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(o->LongPropList()->Count(), 1);
    auto* text = dynamic_cast<TPr_Text*>(o->FindLongProp(3));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->GetValue(), "Wert");
    ASSERT_EQ(o->ShortPropList()->Count(), 1);
    std::string value;
    ASSERT_NE(o->GetText(5, value), nullptr);
    EXPECT_EQ(value, "kurz");
}

TEST(StoreObsoleteKinds, RefusedWhenSwitchedOff) {
    const std::string longText = UniText::LongPropList;
    const std::string shortText = UniText::ShortPropList;
    struct Row {
        unsigned With;
        std::string Text;
    };
    // The child's short list is read before the object's long list.
    const std::vector<Row> rows = {
        {WithLong24, longText}, {WithLong25, longText}, {WithShort25, shortText}, {WithAll, shortText}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.With);
        TStoreScope scope;
        scope.Messages(false);
        UniSkipObsoleteKinds = false;
        TUniversalList list;
        list.Add(1, 0, 0, "vorher");
        EXPECT_EQ(LoadError(list, BuildObsoleteTree(row.With).Data), row.Text);
        EXPECT_EQ(list.Count(), 0);
        EXPECT_EQ(list.BusyState(), 0);
        // Message mode: the same text, once, with the loader's closing line.
        scope.Messages(true);
        TMemoryStream s(BuildObsoleteTree(row.With).Data);
        EXPECT_FALSE(list.LoadFromStream(s, "", false));
        ASSERT_EQ(scope.Reports.size(), 1u);
        EXPECT_EQ(scope.Reports[0].Text, row.Text + "\r\nDie Daten wurden nicht ordnungsgemäß geladen.");
        EXPECT_EQ(list.Count(), 0);
    }
}

TEST(StoreObsoleteKinds, DamagedRecordsStayErrors) {
    TStoreScope scope;
    scope.Messages(false);
    UniSkipObsoleteKinds = true;
    const TObsoleteTree tree = BuildObsoleteTree(WithAll);
    ASSERT_EQ(tree.Records.size(), 4u);
    for (const TObsoleteRecord& r : tree.Records) {
        SCOPED_TRACE(r.Begin);
        const std::string text = r.Short ? UniText::ShortPropList : UniText::LongPropList;
        // Cut anywhere inside the record (or right after it): the record's list refuses the load.
        for (size_t cut = r.Begin + 1; cut <= r.End; ++cut) {
            SCOPED_TRACE(cut);
            TUniversalList list;
            EXPECT_EQ(LoadError(list, std::vector<uint8_t>(tree.Data.begin(), tree.Data.begin() + long(cut))),
                      text);
            EXPECT_EQ(list.Count(), 0);
        }
        // The trailing string claims more bytes than the stream holds.
        for (int32_t length : {1000, 0x7FFFFFFF}) {
            auto bytes = tree.Data;
            std::memcpy(&bytes[r.StringAt], &length, 4);
            TUniversalList list;
            EXPECT_EQ(LoadError(list, bytes), text);
            EXPECT_EQ(list.Count(), 0);
        }
    }
    // Every shorter stream is refused; every int32 made huge either loads or is refused.
    for (size_t cut = 0; cut < tree.Data.size(); ++cut) {
        TUniversalList list;
        EXPECT_NE(LoadError(list, std::vector<uint8_t>(tree.Data.begin(), tree.Data.begin() + long(cut))), "")
            << cut;
        EXPECT_EQ(list.Count(), 0);
    }
    for (size_t at = 12; at + 4 <= tree.Data.size(); ++at) {
        for (int32_t value : {0x7FFFFFF0, -1}) {
            auto bytes = tree.Data;
            std::memcpy(&bytes[at], &value, 4);
            TUniversalList list;
            if (LoadError(list, bytes) != "") {
                EXPECT_EQ(list.Count(), 0) << at;
                continue;
            }
            TMemoryStream out;
            EXPECT_TRUE(list.SaveToStream(out, false, "", 16)) << at;
        }
    }
}
