// The block pool of the store's objects: freed blocks serve the next objects of their size, every
// size gets a block it can fill, and blocks freed on another thread are safe and serve their owner
// again.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "dataobjects/UniObject.h"
#include "dataobjects/UniPool.h"

TEST(UniPool, BlocksOfEverySizeHoldTheirBytesUntilFreed) {
    const std::size_t sizes[] = {1, 15, 16, 17, 100, 511, 512, 513, 4096};
    std::vector<void*> blocks;
    for (std::size_t size : sizes) {
        void* b = UniPoolAllocate(size);
        ASSERT_NE(b, nullptr);
        std::memset(b, int(size & 0xFF), size);
        blocks.push_back(b);
    }
    for (size_t i = 0; i < blocks.size(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(blocks[i]);
        EXPECT_EQ(bytes[0], sizes[i] & 0xFF);
        EXPECT_EQ(bytes[sizes[i] - 1], sizes[i] & 0xFF);
    }
    for (size_t i = 0; i < blocks.size(); ++i) UniPoolFree(blocks[i], sizes[i]);
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(UniPool, AFreedBlockServesTheNextRequestOfItsSize) {
    UniPoolTrim();
    void* a = UniPoolAllocate(100);
    UniPoolFree(a, 100);
    // 97 .. 104 bytes share one size step.
    EXPECT_EQ(UniPoolAllocate(104), a);
    UniPoolFree(a, 104);
    void* other = UniPoolAllocate(40);
    EXPECT_NE(other, a);
    UniPoolFree(other, 40);
    UniPoolTrim();
}
#endif

TEST(UniPool, TreesBuiltAndFreedOverAndOverKeepTheirValues) {
    for (int round = 0; round < 3; ++round) {
        TUniversalList list;
        for (int i = 0; i < 200; ++i) {
            TUniversalObject* o = list.Add(i, 0, i, "o");
            o->SetDouble(i * 0.5, 1);
            o->SetWideString(u"x", 2);
            o->Children()->Add(-i, 1, 0, "c")->SetLongInt(i, 3);
        }
        for (int i = 0; i < 200; ++i) {
            double d = -1;
            int32_t n = -1;
            ASSERT_NE(list.Items(i)->GetDouble(1, d), nullptr);
            EXPECT_EQ(d, i * 0.5);
            ASSERT_NE(list.Items(i)->ChildList()->Items(0)->GetLongInt(3, n), nullptr);
            EXPECT_EQ(n, i);
        }
    }
}

TEST(UniPool, ObjectsFreedOnAnotherThreadAreSafe) {
    auto* list = new TUniversalList();
    for (int i = 0; i < 100; ++i) list->Add(i, 0, 0, "o")->SetDouble(i, 1);
    std::thread([list] {
        delete list;
        TUniversalList again;
        for (int i = 0; i < 100; ++i) again.Add(i, 0, 0, "o")->SetDouble(i, 1);
        EXPECT_EQ(again.Count(), 100);
    }).join();
}

#if !defined(__SANITIZE_ADDRESS__)
TEST(UniPool, BlocksFreedOnAnotherThreadServeTheirOwnerAgain) {
    UniPoolTrim();
    constexpr int n = 5000;
    std::vector<void*> first;
    for (int i = 0; i < n; ++i) first.push_back(UniPoolAllocate(48));
    const std::set<void*> freedElsewhere(first.begin(), first.end());
    std::thread([&first] {
        for (void* b : first) UniPoolFree(b, 48);
    }).join();
    // Four times as many blocks again: the thread takes its chunks back before it has opened as
    // many new ones as it holds.
    std::vector<void*> again;
    int reused = 0;
    for (int i = 0; i < 4 * n; ++i) {
        again.push_back(UniPoolAllocate(48));
        reused += freedElsewhere.count(again.back()) ? 1 : 0;
    }
    EXPECT_GE(reused, n / 2);
    for (void* b : again) UniPoolFree(b, 48);
    UniPoolTrim();
}
#endif

// The first thread to take blocks keeps its state apart; when it ends first, its blocks are still
// freed safely elsewhere and the other threads go on with their own.
TEST(UniPool, TheFirstThreadMayEndBeforeTheOthers) {
    TUniversalList* made = nullptr;
    std::thread([&made] {
        made = new TUniversalList();
        for (int i = 0; i < 500; ++i) made->Add(i, 0, 0, "o")->SetDouble(i, 1);
    }).join();
    for (int round = 0; round < 2; ++round) {
        TUniversalList here;
        for (int i = 0; i < 500; ++i) here.Add(i, 0, 0, "h")->SetDouble(i * 2.0, 1);
        double d = 0;
        ASSERT_NE(here.Items(499)->GetDouble(1, d), nullptr);
        EXPECT_EQ(d, 998.0);
    }
    double d = 0;
    ASSERT_NE(made->Items(250)->GetDouble(1, d), nullptr);
    EXPECT_EQ(d, 250.0);
    delete made;
    std::thread([] {
        TUniversalList there;
        for (int i = 0; i < 100; ++i) there.Add(i, 0, 0, "t")->SetDouble(i, 1);
        EXPECT_EQ(there.Count(), 100);
    }).join();
}
