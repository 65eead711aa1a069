#pragma once
// Helpers of the project-document, catalogue and colour-scheme tests: a temporary folder, a
// recorder of the store's messages, the English texts of the messages the tests read, and a
// comparison of two data-object trees.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "dataobjects/UniObject.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/StoreSwitchesGuard.h"

// Records what the store reports while alive, and restores the store's switches (through the
// one guard of the store's switches).
class TStoreMessages : private TStoreSwitchesGuard {
public:
    explicit TStoreMessages(bool errorsAsMessages = true) {
        UniErrorsAsMessages = errorsAsMessages;
        UniOnError = [this](const std::string& text, TUniMsgDlgType, TUniMsgDlgButtons, int32_t) {
            Texts.push_back(text);
            return 0;
        };
    }
    TStoreMessages(const TStoreMessages&) = delete;
    TStoreMessages& operator=(const TStoreMessages&) = delete;
    std::vector<std::string> Texts;
};

// The English texts of the identifiers the tests read.
inline std::u16string EnglishText(int32_t id) {
    static const std::map<int32_t, std::u16string> texts = {
        {20009, u"Distance of  screw from fixture edge < %d mm"},
        {20018, u"All"},
        {20023, u"Fixture thickness resp. thickness of non load-bearing layer too large"},
        {60017, u"Interspace installation with clamping not allowed."},
        {60018, u"The anchor is not approved for cracked concrete."},
        {60019, u"The anchor is not approved for non-cracked concrete."},
        {220003, u"unknown"},
        {220005, u"invalid spacing"},
        {220006, u"invalid spacing or edge distance"},
        {220007, u"invalid member thickness"},
        {220008, u"invalid edge distance"},
        {40001, u"C20/25"},
    };
    const auto it = texts.find(id);
    return it == texts.end() ? std::u16string() : it->second;
}

inline void WriteBytes(const std::string& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadBytes(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Expects two trees to hold the same objects (ids, levels, keys, names) with the same short
// properties (ids, kinds, values) and the same children, in the same order.
inline void ExpectSameTree(const TUniversalList& a, const TUniversalList& b,
                           const std::string& where = "list") {
    ASSERT_EQ(a.Count(), b.Count()) << where;
    for (int32_t i = 0; i < a.Count(); ++i) {
        const TUniversalObject* x = a.Items(i);
        const TUniversalObject* y = b.Items(i);
        const std::string at = where + "/" + x->Name + "#" + std::to_string(x->Id);
        EXPECT_EQ(x->Id, y->Id) << at;
        EXPECT_EQ(x->IdLevel, y->IdLevel) << at;
        EXPECT_EQ(x->Key, y->Key) << at;
        EXPECT_EQ(x->Name, y->Name) << at;
        const TPropertyList_Short* px = x->ShortPropList();
        const TPropertyList_Short* py = y->ShortPropList();
        ASSERT_EQ(px ? px->Count() : 0, py ? py->Count() : 0) << at;
        for (int32_t p = 0; px && p < px->Count(); ++p) {
            EXPECT_EQ(px->Items(p)->Id(), py->Items(p)->Id()) << at;
            EXPECT_EQ(px->Items(p)->Kind(), py->Items(p)->Kind()) << at;
            EXPECT_EQ(px->Items(p)->GetDisplayText(), py->Items(p)->GetDisplayText())
                << at << " property " << px->Items(p)->Id();
        }
        const TUniversalList* cx = x->ChildList();
        const TUniversalList* cy = y->ChildList();
        EXPECT_EQ(cx ? cx->Count() : 0, cy ? cy->Count() : 0) << at;
        if (cx && cy) ExpectSameTree(*cx, *cy, at);
    }
}
