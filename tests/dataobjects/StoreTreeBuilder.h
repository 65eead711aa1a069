/*
 * Builds inputs for the store's load and save tests in two ways. TBytes appends fixed-width values
 * and length-prefixed strings to a byte vector, and its helpers lay out a file header, a list
 * head, an object head and property records, so a test can hand-craft a stream of a chosen version
 * field by field. BuildEveryKindTree fills a TUniversalList through the store's own API instead:
 * long and short properties of nearly every kind from 0 to 31, table rows, multi-lists, an extra
 * property, a child object and a second top-level object. BytesOf and SavedBytes turn a list saved
 * to a memory stream into a plain vector for byte comparisons.
 */
#pragma once
// Test trees of the store: one that uses every property kind, and hand-made streams.

#include <cstring>
#include <string>
#include <vector>

#include "dataobjects/UniObject.h"

// Little-endian byte builder for hand-made streams.
class TBytes {
public:
    // Each writer appends exactly 1, 2, 4 or 8 bytes and returns *this so calls chain:
    // U8(1).I32(0) appends five bytes.
    TBytes& U8(uint8_t v) { return Raw(&v, 1); }
    TBytes& I16(int16_t v) { return Raw(&v, 2); }
    TBytes& I32(int32_t v) { return Raw(&v, 4); }
    TBytes& F64(double v) { return Raw(&v, 8); }
    // A string is a 4-byte signed length followed by its bytes with no terminator, so Str("ab")
    // appends 02 00 00 00 61 62, and an empty string appends only the four zero bytes.
    TBytes& Str(const std::string& s) {
        I32(int32_t(s.size()));
        return Raw(s.data(), s.size());
    }
    // Every other writer goes through here, appending n bytes starting at p to the end of Data.
    TBytes& Raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        Data.insert(Data.end(), b, b + n);
        return *this;
    }
    // The file header without password.
    TBytes& Header(int16_t version) { return U8(1).I32(0x4EF4AD45).U8(0).I32(0).I16(version); }
    // The list block's fixed part (after marker 1) with the object count.
    TBytes& ListHead(int32_t count) { return U8(1).F64(36526.0).I16(0).U8(0).I32(0).I32(count); }
    // An object block's fixed fields for the given version (marker 3 included).
    TBytes& ObjectHead(int16_t version, int32_t id, const std::string& name) {
        // The id is written twice, around a zero byte; field widths then depend on the version, so
        // a name of n bytes gives 43 + n bytes at version 2, 47 + n at 3 to 8, 51 + n at 9 to 14
        // and 54 + n from 15 on.
        U8(3).Str(name).I32(id).U8(0).I32(id);
        if (version >= 3) I32(0);
        if (version >= 9) I32(0);
        I16(0).I16(0).F64(36526.0).I16(0).I32(0).I32(0);
        // From version 15 the value 8 takes four bytes instead of one, which is the last width
        // change in the object head.
        if (version >= 15)
            I32(8);
        else
            U8(8);
        return I32(0).U8(0).U8(0);
    }
    // The common part of a property record from Id on, for a version between 4 and 10.
    TBytes& PropertyBaseV4to10(int32_t id, uint8_t attributeFlags) {
        // Always 17 bytes: a 4-byte id, the fixed 9, a zero byte, an 8-byte date value, a zero
        // word and one byte of attribute flags.
        return I32(id).U8(9).U8(0).F64(36526.0).I16(0).U8(attributeFlags);
    }
    // The long-form fields after the base part for versions 4 to 10, up to marker 8.
    TBytes& LongTailV4to10(const std::string& name) { return I16(0).Str(name).I32(0).I32(0).U8(8); }

    // Everything appended so far, in order; tests copy or read it directly.
    std::vector<uint8_t> Data;
};

// A tree that uses every property kind in both forms, with nested objects.
inline void BuildEveryKindTree(TUniversalList& list) {
    list.Date = 45000.5;
    list.StoredWord = -3;
    list.StoredByte = 7;
    list.SetHeaderInt(99);
    TUniversalObject* root = list.Add(101, 0, 101, "Geometrie \xE4");
    root->StoredInt1 = 1;
    root->StoredInt2 = 2;
    root->StoredInt3 = 3;
    root->StoredByte = 4;
    root->StoredWord1 = 5;
    root->StoredWord2 = -6;
    root->StoredWord3 = 7;
    root->Date = 44000.25;
    root->SetRights(0x101);
    root->SetChecked(true);
    root->SetStateBit9(true);

    TPropertyList& longs = *root->LongProps();
    // kind is uint8_t and the bound 31 is inclusive; skipping 24 to 26 leaves 29 long properties
    // with ids 1000 + kind, so id 1014 is kind 14. DefInt4 = -kind is computed as int, giving 0
    // down to -31, and RightsBit cycles through 0 to 8.
    for (uint8_t kind = 0; kind <= 31; ++kind) {
        if (kind >= 24 && kind <= 26) continue;
        TPropertyObject* p = longs.AddNew(1000 + kind, "lang " + std::to_string(kind), kind);
        p->DefInt1 = kind;
        p->DefInt4 = -kind;
        p->Timestamp = 40000 + kind;
        p->RightsBit = kind % 9;
    }
    // The text starts with the bytes 0x80 and 0xFF, which are not valid UTF-8, so the save and
    // load are exercised with raw non-ASCII bytes.
    static_cast<TPr_Text*>(longs.FindById(1000))->SetValue(std::string("\x80\xFF raw", 6));
    static_cast<TPr_CharN*>(longs.FindById(1003))->SetValue("zwanzig Zeichen und mehr");
    // Date, byte, double and, further down, cardinal properties get a value strictly inside their
    // limits.
    static_cast<TPr_Date*>(longs.FindById(1008))->SetValueAndLimits(45000, 40000, 50000);
    static_cast<TPr_Byte*>(longs.FindById(1010))->SetValueAndLimits(3, 1, 200);
    static_cast<TPr_SmallInt*>(longs.FindById(1011))->SetValue(-300);
    static_cast<TPr_LongInt*>(longs.FindById(1012))->SetValue(123456);
    static_cast<TPr_Single*>(longs.FindById(1013))->SetAsReal(0.1);
    static_cast<TPr_Double*>(longs.FindById(1014))->SetValueAndLimits(2.5, -10, 10);
    static_cast<TPr_Money*>(longs.FindById(1015))->SetAsReal(12.3456);
    static_cast<TPr_Boolean*>(longs.FindById(1016))->SetValue(true);
    auto* link = static_cast<TPr_Link*>(longs.FindById(1017));
    link->SetValue("ziel.pdf");
    link->LinkType = 5;
    link->LinkId2 = 77;
    TUniPicture other{{'G', 'I', 'F', '8', '9', 'a'}, 10};
    static_cast<TPr_Image*>(longs.FindById(1018))->SetPicture(&other);
    auto* table = static_cast<TPr_Table*>(longs.FindById(1019));
    table->Columns().AddNew(1, "Spalte 1", pkDouble);
    table->Columns().AddNew(2, "Spalte 2", pkText);
    table->IntegerList1.Add(4);
    table->IntegerList2.Add(5);
    table->IntegerList2.Add(6);
    table->SetOption3(false);
    auto* choose = static_cast<TPr_Choose*>(longs.FindById(1020));
    choose->ChooseInt = 12;
    choose->Items.Add(3);
    choose->Items.Add(1);
    TMemoryStream bytes(std::vector<uint8_t>{0, 1, 2, 3, 254});
    static_cast<TPr_Stream*>(longs.FindById(1021))->SetStream(&bytes);
    auto* error = static_cast<TPr_Error*>(longs.FindById(999));
    error->ErrInt1 = 1;
    error->ErrText1 = "eins";
    error->ErrText2 = "zwei";
    error->ErrText3 = "drei";
    auto* graphic = static_cast<TPr_GraphicLink*>(longs.FindById(1023));
    graphic->Fields = {1, 2, 3, 4, 5, 6, 7};
    graphic->Items.Add(9);
    static_cast<TPr_DateTime*>(longs.FindById(1027))->Mode = 3;
    static_cast<TPr_Condition*>(longs.FindById(1028))->CondInt = 44;
    // 4000000000 is above INT32_MAX, so the cardinal has to keep its full unsigned range; the
    // upper limit is UINT32_MAX.
    static_cast<TPr_Cardinal*>(longs.FindById(1029))->SetValueAndLimits(4000000000u, 0, 4294967295u);
    auto* multi = static_cast<TPr_MultiList*>(longs.FindById(1030));
    multi->Objects()->Add(5, 0, 5, "im Multi")->SetDouble(1.5, 1);
    multi->Doubles()->Add(2.5);
    multi->IntegerDoubles()->Add(1, 0.5);
    static_cast<TPr_WideString*>(longs.FindById(1031))->SetValue(u"Stütze ∅");
    longs.FindById(1014)->SetAttribute(1, 1, 5, 42);

    TPropertyList_Short& shorts = *root->ShortProps();
    // Short properties also skip kind 22, leaving 28, and each takes its kind as id, so below
    // FindById(18) is the image, 19 the table, 20 the choice and 30 the multi-list.
    for (uint8_t kind = 0; kind <= 31; ++kind) {
        if (kind == 22 || (kind >= 24 && kind <= 26)) continue;
        TPropertyObject_Short* p = shorts.AddNew(nullptr, kind);
        p->SetId(kind);
        p->StoredWord = kind;
    }
    // The second argument is an id; each one used here (14, 0, 31, 27, 16, 21) is a short property
    // just added with that id.
    root->SetDouble(-0.125, 14);
    root->SetText("kurz", 0);
    root->SetWideString(u"Ankerplatte", 31);
    root->SetDateTime(45123.5, 27);
    root->SetBoolean(true, 16);
    // The same memory stream fills both the long property 1021 and this short one.
    root->SetStream(&bytes, 21);
    TUniPicture jpeg{{0xFF, 0xD8, 0xFF, 0xE0}, 3};
    static_cast<TPr_Image_Short*>(shorts.FindById(18))->SetPicture(&jpeg);
    auto* rows = static_cast<TPr_Table_Short*>(shorts.FindById(19));
    // Two rows: the first holds one long-integer cell with id 1 and value 8, the second has no
    // cells but StoredWord 3.
    TRowPropertyList_Short* row = rows->AddRow(true);
    row->AddNew(nullptr, pkLongInt)->SetId(1);
    static_cast<TPr_LongInt_Short*>(row->Items(0))->SetValue(8);
    rows->AddRow(true)->StoredWord = 3;
    static_cast<TPr_Choose_Short*>(shorts.FindById(20))->Items.Add(2);
    auto* shortMulti = static_cast<TPr_MultiList_Short*>(shorts.FindById(30));
    shortMulti->Integers()->Add(8);
    TIntegerList pair;
    pair.Add(1);
    pair.Add(2);
    shortMulti->Integers2D(2)->Add(&pair);
    TDoubleList one;
    one.Add(0.25);
    shortMulti->Doubles2D(1)->Add(&one);
    shorts.FindById(14)->SetAttribute(2, 5);

    // One extra property, a byte with id 77.
    root->CreateExtraProps()->AddNew(nullptr, pkByte)->SetId(77);
    // One child under the root, with its own empty child list, and a second top-level object after
    // the root, so the list holds two objects and the tree is two levels deep.
    TUniversalObject* child = root->Children()->Add(1, 0, 106, "Anker 1");
    child->SetDouble(550.0, 550);
    child->Children(); // an existing but empty child list
    list.Add(-2, 1, 105, "Ankerliste")->SetLongInt(7, 7);
}

// The contents of a memory stream as a plain byte vector.
inline std::vector<uint8_t> BytesOf(const TMemoryStream& s) {
    // Copies into a vector so tests can compare the stream with byte literals through EXPECT_EQ.
    const TStreamBytes& bytes = s.Bytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

// The bytes of a list saved to a memory stream.
inline std::vector<uint8_t> SavedBytes(TUniversalList& list, bool compress, int32_t version) {
    // Saved with an empty password; compress and version go straight to SaveToStream.
    TMemoryStream s;
    list.SaveToStream(s, compress, "", version);
    return BytesOf(s);
}
