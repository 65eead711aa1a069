#pragma once
// What the tests of both calculation libraries share: the caller's memory stream as the
// program hands it to calc, the exchange tree serialized and read back, and the case group
// of the tree with its load cases and case objects.

#include "calc/QuelvoCalc.h"

#include "dataobjects/UniObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace quelvo::calc::test {

// The caller's memory stream as the program hands it over.
struct TTestStream {
    std::vector<uint8_t> Bytes;
    int64_t WriteCalls = 0;
    // Simulated failure: the next call appends half of what it is given, the one after
    // that writes nothing and answers 0; later calls work again.
    bool FailNextWrite = false;
    bool FailingWrite = false;
    // Partial transfers: at most this many bytes per read or write call (0: all that is asked).
    int64_t MaxRead = 0;
    int64_t MaxWrite = 0;
    // A size claimed by GetSize instead of the bytes held (-1: the true size).
    int64_t ClaimedSize = -1;
    // The largest count one read call asked for.
    int64_t LargestReadAsked = 0;
    TStreamRef Ref{this, &GetSize, &ReadAt, &Clear, &Write};

    TTestStream() = default;
    explicit TTestStream(std::vector<uint8_t> bytes) : Bytes(std::move(bytes)) {}
    TTestStream(const TTestStream&) = delete;
    TTestStream& operator=(const TTestStream&) = delete;

private:
    static int64_t GetSize(void* stream) {
        auto* s = static_cast<TTestStream*>(stream);
        return s->ClaimedSize >= 0 ? s->ClaimedSize : static_cast<int64_t>(s->Bytes.size());
    }
    static int64_t ReadAt(void* stream, int64_t position, void* buffer, int64_t count) {
        auto* s = static_cast<TTestStream*>(stream);
        auto& bytes = s->Bytes;
        s->LargestReadAsked = std::max(s->LargestReadAsked, count);
        if (s->MaxRead > 0) count = std::min(count, s->MaxRead);
        if (position < 0 || count < 0 || position >= static_cast<int64_t>(bytes.size())) return 0;
        const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(bytes.size()) - position);
        std::memcpy(buffer, bytes.data() + position, static_cast<size_t>(n));
        return n;
    }
    static void Clear(void* stream) { static_cast<TTestStream*>(stream)->Bytes.clear(); }
    static int64_t Write(void* stream, const void* buffer, int64_t count) {
        auto* s = static_cast<TTestStream*>(stream);
        ++s->WriteCalls;
        const auto* p = static_cast<const uint8_t*>(buffer);
        if (s->FailNextWrite) {
            s->FailNextWrite = false;
            s->FailingWrite = true;
            s->Bytes.insert(s->Bytes.end(), p, p + count / 2);
            return count / 2;
        }
        if (s->FailingWrite) {
            s->FailingWrite = false;
            return 0;
        }
        if (s->MaxWrite > 0) count = std::min(count, s->MaxWrite);
        s->Bytes.insert(s->Bytes.end(), p, p + count);
        return count;
    }
};

// Calls a library's calc on the bytes through a test stream; answers its result and leaves
// the stream's bytes after the call in place.
inline int32_t CallCalc(TCalcFunction function, std::vector<uint8_t>& bytes) {
    TTestStream stream(bytes);
    TStreamRef* ref = &stream.Ref;
    const int32_t result = function(&ref);
    bytes = stream.Bytes;
    return result;
}

inline std::vector<uint8_t> SaveTree(TUniversalList& tree) {
    TMemoryStream stream;
    EXPECT_TRUE(tree.SaveToStream(stream, false, std::string(), 15));
    const TStreamBytes& bytes = stream.Bytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

inline std::unique_ptr<TUniversalList> LoadTree(const std::vector<uint8_t>& bytes) {
    auto tree = std::make_unique<TUniversalList>(nullptr);
    TMemoryStream stream(bytes);
    EXPECT_TRUE(tree->LoadFromStream(stream, std::string(), false));
    return tree;
}

// Adds the case group (key 2) to the tree: one load case per entry, each holding one case
// object per element, whose list fill(list, element) writes.
template <class TCase, class TFill>
void AddCaseGroup(TUniversalList& tree, const std::vector<std::vector<TCase>>& loadCases, TFill fill) {
    TUniversalObject* group = tree.Add(-3, 0, 2, "Lastfaelle ");
    int32_t nextId = -4;
    for (size_t i = 0; i < loadCases.size(); ++i) {
        TUniversalObject* loadCase =
            group->Children()->Add(nextId--, 0, 0, "Lastfall " + std::to_string(i + 1));
        for (size_t j = 0; j < loadCases[i].size(); ++j) {
            TUniversalObject* caseObject =
                loadCase->Children()->Add(nextId--, 0, 0, "Params " + std::to_string(j));
            fill(*caseObject->Children(), loadCases[i][j]);
        }
    }
}

// The boundary checks both libraries share, on a tree the library calculates: a stream that
// moves 7 bytes per read and 5 per write gives the same answer as one that moves everything;
// a write that fails half-way puts the caller's bytes back through the same loop; a false size
// claim costs nothing (above the limit nothing is read, below it the reads stay small).
inline void ExpectBoundaryTransfers(TCalcFunction function, const std::vector<uint8_t>& input) {
    ASSERT_NE(function, nullptr);
    std::vector<uint8_t> expected = input;
    ASSERT_EQ(CallCalc(function, expected), 0);
    ASSERT_NE(expected, input);
    {
        TTestStream stream(input);
        stream.MaxRead = 7;
        stream.MaxWrite = 5;
        TStreamRef* ref = &stream.Ref;
        EXPECT_EQ(function(&ref), 0);
        EXPECT_EQ(stream.Bytes, expected);
        EXPECT_GE(stream.WriteCalls, static_cast<int64_t>(expected.size() / 5));
    }
    {
        TTestStream stream(input);
        stream.MaxWrite = 5;
        stream.FailNextWrite = true;
        TStreamRef* ref = &stream.Ref;
        EXPECT_EQ(function(&ref), -1);
        EXPECT_EQ(stream.Bytes, input);
    }
    for (const int64_t claim : {int64_t(2) << 30, int64_t(200) << 20}) {
        SCOPED_TRACE(claim);
        TTestStream stream(input);
        stream.ClaimedSize = claim;
        TStreamRef* ref = &stream.Ref;
        EXPECT_EQ(function(&ref), -1);
        EXPECT_EQ(stream.Bytes, input);
        EXPECT_EQ(stream.WriteCalls, 0);
        EXPECT_LE(stream.LargestReadAsked, 65536);
    }
}

// The case list of load case i, case object j of a tree (nullptr when absent).
inline TUniversalList* CaseList(TUniversalList& tree, int32_t loadCase, int32_t caseObject) {
    TUniversalObject* group = tree.FindByKey(2, true);
    if (group == nullptr || group->ChildList() == nullptr || loadCase >= group->ChildList()->Count())
        return nullptr;
    TUniversalObject* lc = group->ChildList()->Items(loadCase);
    if (lc->ChildList() == nullptr || caseObject >= lc->ChildList()->Count()) return nullptr;
    return lc->ChildList()->Items(caseObject)->ChildList();
}

} // namespace quelvo::calc::test
