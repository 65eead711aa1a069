#include "NuvResXPlorer.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(ResourceLister, TypeTable) {
    struct Row {
        uint32_t type;
        uint8_t index;
    } rows[] = {{1, 0}, {2, 1}, {10, 9}, {12, 11}, {14, 12}, {22, 18}, {13, 21}, {0, 21}, {0x10002, 1}};
    for (const Row& r : rows) EXPECT_EQ(ResourceTypeIndex(r.type), r.index) << r.type;
    TNuvResource fresh;
    EXPECT_EQ(fresh.TypeIndex, 21);
    EXPECT_TRUE(fresh.Name.empty());
}

TEST(ResourceLister, LoadedModuleListsBitmapAndRawData) {
    TNuvResourceReader reader;
    reader.Open(ADVRES_MODULE);
    TNuvResourceList* list = reader.GetResourceList();
    ASSERT_EQ(list->Count(), 2);
    TNuvResource* bricks = list->Find("Bricks");
    ASSERT_NE(bricks, nullptr);
    EXPECT_EQ(bricks->TypeIndex, 1);
    TNuvResource* raw = list->Find("101");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(raw->TypeIndex, 9);
    EXPECT_EQ(list->IndexOf("bricks"), -1); // case-sensitive
    EXPECT_EQ(list->Find("BRICKS"), nullptr);
    // The module was unloaded again: its resources are gone.
    EXPECT_FALSE(
        QFile::exists(QString::fromStdString(TNuvResourceReader::ResourcePath(ADVRES_MODULE, 2, "Bricks"))));
}

TEST(ResourceLister, TheRunningProgramIsListedWithoutLoading) {
    TNuvResourceReader reader;
    reader.Open(TNuvResourceReader::ProgramFile());
    TNuvResourceList* list = reader.GetResourceList();
    ASSERT_EQ(list->Count(), 1);
    EXPECT_EQ(list->Items[0]->Name, "Stone");
    EXPECT_EQ(list->Items[0]->TypeIndex, 1);
    EXPECT_TRUE(QFile::exists(QString::fromStdString(
        TNuvResourceReader::ResourcePath(TNuvResourceReader::ProgramFile(), 2, "Stone"))));
}

TEST(ResourceLister, NonModulesGiveAnEmptyList) {
    TNuvResourceReader reader;
    reader.Open(ADVRES_MODULE);
    ASSERT_GT(reader.GetResourceList()->Count(), 0);
    for (const char* file : {QUELVO_FIXTURES, "/nonexistent/file.so", ""}) {
        reader.Open(file);
        EXPECT_EQ(reader.GetResourceList()->Count(), 0) << file;
    }
    TNuvResourceList list;
    EXPECT_EQ(list.Add(nullptr), -1);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
