/*
 * Exercises the resource reader and its list. It maps numeric resource types to type indices and
 * lists a loaded module's resources and the running program's own by name. It loads material
 * pictures from a file or from those resources, and returns an empty list for anything that is not
 * a module. Names are matched exactly, so a differently cased name finds nothing.
 */
#include "cad/core/CADEntities.h"
#include "cad/core/NuvResXPlorer.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cstdio>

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
    // The running program is opened by its own file, and the test expects its three resources
    // without loading a module.
    reader.Open(TNuvResourceReader::ProgramFile());
    TNuvResourceList* list = reader.GetResourceList();
    ASSERT_EQ(list->Count(), 3);
    struct Row {
        const char* name;
        uint8_t index;
    } rows[] = {{"Stone", 1}, {"Granite", 1}, {"Slate", 9}};
    for (const Row& r : rows) {
        TNuvResource* found = list->Find(r.name);
        ASSERT_NE(found, nullptr) << r.name;
        EXPECT_EQ(found->TypeIndex, r.index) << r.name;
    }
    // Unlike the loaded module's, the running program's resource file is expected to be on disk.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(
        TNuvResourceReader::ResourcePath(TNuvResourceReader::ProgramFile(), 2, "Stone"))));
}

// A material name that names no library material is looked up as a file, then among the running
// program's own resources: a bitmap resource and a raw-data resource holding a picture file.
TEST(ResourceLister, MaterialPicturesFromFilesAndResources) {
    // A 4 x 3 red PNG in the test's temporary directory, looked up by its full path.
    const std::string file = std::string(::testing::TempDir()) + "quelvo_material.png";
    QImage red(4, 3, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(file)));
    struct Row {
        std::string name;
        int width, height; // 0: no picture
        QRgb first;        // the top-left pixel
    } rows[] = {
        {file, 4, 3, qRgb(255, 0, 0)},
        {"Granite", 2, 2, qRgb(200, 0, 0)},
        {"Slate", 3, 1, qRgb(10, 20, 30)},
        {"granite", 0, 0, 0}, // names are compared exactly
        {"Stone", 0, 0, 0},   // a bitmap resource that holds no picture
        {"Marble", 0, 0, 0},
        {"", 0, 0, 0},
    };
    for (const Row& r : rows) {
        const QImage img = LoadMaterialPicture(r.name);
        if (r.width == 0) {
            EXPECT_TRUE(img.isNull()) << r.name;
            continue;
        }
        ASSERT_FALSE(img.isNull()) << r.name;
        EXPECT_EQ(img.width(), r.width) << r.name;
        EXPECT_EQ(img.height(), r.height) << r.name;
        // Only the low 24 bits are compared, so the alpha byte makes no difference.
        EXPECT_EQ(img.pixel(0, 0) & 0xFFFFFF, r.first & 0xFFFFFF) << r.name;
    }
    // Deletes the temporary picture so it does not stay behind between runs.
    std::remove(file.c_str());
}

TEST(ResourceLister, NonModulesGiveAnEmptyList) {
    TNuvResourceReader reader;
    reader.Open(ADVRES_MODULE);
    ASSERT_GT(reader.GetResourceList()->Count(), 0);
    // Reopening the same reader on a directory, a missing file or an empty name replaces its
    // earlier non-empty list with an empty one.
    for (const char* file : {QUELVO_FIXTURES, "/nonexistent/file.so", ""}) {
        reader.Open(file);
        EXPECT_EQ(reader.GetResourceList()->Count(), 0) << file;
    }
    TNuvResourceList list;
    // A null entry is refused with -1 and is not counted.
    EXPECT_EQ(list.Add(nullptr), -1);
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
