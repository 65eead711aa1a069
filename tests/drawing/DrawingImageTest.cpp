// The plate drawing compared with its reference pictures (tests/fixtures/drawing, made by
// drawing_reference_maker), and the tolerant comparison itself.

#include "tests/drawing/DrawingReferences.h"

#include "project/ProjectDocument.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <gtest/gtest.h>

namespace {

QImage Filled(int w, int h, QRgb colour) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

} // namespace

// A comparison fails when more than 1 % of the pixels differ by more than 16 in a channel.
TEST(DrawingImageCompare, ToleranceTable) {
    struct Row {
        const char* name;
        int changed;   // pixels of the 100 x 100 picture changed (of 10000)
        int offset;    // added to the changed pixels' green channel
        int differing; // pixels counted as differing
        bool passed;
    };
    const Row rows[] = {
        {"equal", 0, 0, 0, true},
        {"all pixels off by 16", 10000, 16, 0, true},
        {"100 pixels off by 17: 1 %", 100, 17, 100, true},
        {"101 pixels off by 17", 101, 17, 101, false},
        {"half the picture off by 200", 5000, 200, 5000, false},
    };
    const QImage reference = Filled(100, 100, qRgb(100, 100, 100));
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        QImage actual = reference;
        for (int i = 0; i < r.changed; ++i) actual.setPixel(i % 100, i / 100, qRgb(100, 100 + r.offset, 100));
        const TImageComparison c = CompareImages(actual, reference);
        EXPECT_TRUE(c.SameSize);
        EXPECT_EQ(c.Total, 10000);
        EXPECT_EQ(c.Differing, r.differing);
        EXPECT_EQ(c.Passed, r.passed);
        if (r.differing > 0) {
            EXPECT_EQ(c.Difference.pixel(0, 0), qRgb(255, 0, 0));
            EXPECT_EQ(c.Difference.pixel(99, 99), qRgb(0, 0, 0));
        }
    }
    // A channel that goes down counts alike.
    QImage darker = reference;
    darker.setPixel(5, 5, qRgb(100, 100, 83));
    EXPECT_EQ(CompareImages(darker, reference, 16, 0.0).Differing, 1);
    EXPECT_FALSE(CompareImages(darker, reference, 16, 0.0).Passed);
    // Another size or no picture at all never passes.
    EXPECT_FALSE(CompareImages(Filled(100, 99, qRgb(100, 100, 100)), reference).Passed);
    EXPECT_FALSE(CompareImages(QImage(), reference).Passed);
}

// Each scene looks like its reference. A failing scene leaves <name>_actual.png and
// <name>_difference.png in the test's working folder.
TEST(DrawingImages, ScenesMatchTheirReferences) {
    ASSERT_FALSE(ReferenceScenes().empty());
    for (const TReferenceScene& scene : ReferenceScenes()) {
        SCOPED_TRACE(scene.Name);
        const QString file = ReferenceFile(scene.Name);
        QImage reference;
        ASSERT_TRUE(reference.load(file)) << file.toStdString();
        TReferenceRenderer renderer;
        const QImage actual = renderer.Render(scene);
        if (scene.ReportPicture)
            EXPECT_EQ(actual.size(), QSize(3 * ReferenceReportWidth, 3 * ReferenceReportHeight));
        else
            EXPECT_EQ(actual.size(), QSize(ReferenceViewWidth, ReferenceViewHeight));
        const TImageComparison c = CompareImages(actual, reference);
        if (!c.Passed) {
            const QString stem = QDir::currentPath() + "/" + QString::fromStdString(scene.Name);
            actual.save(stem + "_actual.png");
            if (!c.Difference.isNull()) c.Difference.save(stem + "_difference.png");
            ADD_FAILURE() << c.Differing << " of " << c.Total << " pixels differ (size "
                          << (c.SameSize ? "equal" : "differs") << "); see " << stem.toStdString()
                          << "_actual.png";
        }
    }
}

// A drawing that lost a group no longer matches: the comparison sees the missing dimensions.
TEST(DrawingImages, AMissingGroupIsSeen) {
    const TReferenceScene& sample = ReferenceScenes().front();
    QImage reference;
    ASSERT_TRUE(reference.load(ReferenceFile(sample.Name)));
    TReferenceScene withoutDimensions = sample;
    withoutDimensions.Setup = [&sample](TParameters& p) {
        sample.Setup(p);
        p.ProjectData->SetShowDimensions(false);
    };
    TReferenceRenderer renderer;
    EXPECT_FALSE(CompareImages(renderer.Render(withoutDimensions), reference).Passed);
}
