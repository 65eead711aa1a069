// The kept memory of the pictures drawn off screen: a picture takes the memory an earlier one let
// go or one made ready, converts where it lies, and the same pixels come out as from the toolkit.
#include "platform/scene/PictureMemory.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

// Each test its own size: the blocks are the program's, shared by all tests.
QImage Taken(QSize size) {
    return PictureImage(size, QImage::Format_ARGB32_Premultiplied);
}

TEST(PictureMemory, APictureTakesTheBlockAnEarlierOneLetGoAndNeverOneInUse) {
    const QSize size(301, 7);
    QImage first = Taken(size);
    const uchar* const firstBits = first.constBits();
    QImage second = Taken(size);
    EXPECT_NE(second.constBits(), firstBits);
    const QImage copy = first; // a copy holds the block as well
    first = QImage();
    EXPECT_EQ(PictureMemoryCounts(size).Taken, 2);
    EXPECT_NE(Taken(size).constBits(), firstBits);
    const QImage stillCopied = Taken(size);
    EXPECT_NE(stillCopied.constBits(), firstBits);
}

TEST(PictureMemory, BlocksLetGoAreKeptUpToTheLimitAndReused) {
    const QSize size(97, 13);
    std::vector<QImage> images;
    std::vector<const uchar*> bits;
    for (int i = 0; i < kKeptPictureBlocks + 2; ++i) {
        images.push_back(Taken(size));
        bits.push_back(images.back().constBits());
    }
    images.clear();
    const TPictureMemoryCounts counts = PictureMemoryCounts(size);
    EXPECT_EQ(counts.Ready, kKeptPictureBlocks);
    EXPECT_EQ(counts.Taken, 0);
    // The next pictures take kept blocks: memory that has been written before.
    const QImage again = Taken(size);
    EXPECT_NE(std::find(bits.begin(), bits.end(), again.constBits()), bits.end());
    EXPECT_EQ(PictureMemoryCounts(size).Ready, kKeptPictureBlocks - 1);
    // A picture of another size let go: the memory kept is that of its size.
    Taken(QSize(5, 5));
    EXPECT_EQ(PictureMemoryCounts(size).Ready, 0);
    EXPECT_EQ(PictureMemoryCounts(size).Taken, 1);
    EXPECT_EQ(PictureMemoryCounts(QSize(5, 5)).Ready, 1);
}

// Writes the blocks made ready at once, on the calling thread.
void WriteNow(std::function<void()> work) {
    work();
}

TEST(PictureMemory, MadeReadyBlocksAreTheProcesssPagesAndTakenFirst) {
    const QSize size(640, 480);
    PreparePictureMemory(size, 2, WriteNow);
    PreparePictureMemory(size, 2, WriteNow); // there already: nothing more
    EXPECT_EQ(PictureMemoryCounts(size).Ready, 2);
    const QImage picture = Taken(size);
    EXPECT_EQ(PictureMemoryCounts(size).Ready, 1);
    EXPECT_EQ(PictureMemoryCounts(size).Taken, 1);
    // Every page of the picture is in memory before the picture writes one.
    const long page = sysconf(_SC_PAGESIZE);
    const auto first = reinterpret_cast<uintptr_t>(picture.constBits());
    const size_t length = static_cast<size_t>(picture.sizeInBytes());
    std::vector<unsigned char> resident((length + static_cast<size_t>(page) - 1) / static_cast<size_t>(page));
    ASSERT_EQ(mincore(reinterpret_cast<void*>(first), length, resident.data()), 0);
    for (size_t i = 0; i < resident.size(); ++i) ASSERT_TRUE(resident[i] & 1) << "page " << i;
}

TEST(PictureMemory, PreparingOnItsThreadCountsAsThere) {
    const QSize size(33, 21);
    PreparePictureMemory(size, 2);
    PreparePictureMemory(size, 2);
    const TPictureMemoryCounts counts = PictureMemoryCounts(size);
    EXPECT_EQ(counts.Ready + counts.Preparing, 2);
}

// A picture drawn while the blocks are still being written takes a block of its own, which the
// writer, ending after the picture was drawn, leaves alone.
TEST(PictureMemory, APictureNeverTakesABlockStillBeingMadeReady) {
    const QSize size(211, 17);
    std::function<void()> writing;
    PreparePictureMemory(size, 2, [&](std::function<void()> work) { writing = std::move(work); });
    ASSERT_TRUE(writing);
    ASSERT_EQ(PictureMemoryCounts(size).Preparing, 2);
    QImage picture = Taken(size);
    picture.fill(0x80402010u);
    TPictureMemoryCounts counts = PictureMemoryCounts(size);
    EXPECT_EQ(counts.Preparing, 2);
    EXPECT_EQ(counts.Taken, 1);
    writing();
    counts = PictureMemoryCounts(size);
    EXPECT_EQ(counts.Ready, 2);
    EXPECT_EQ(counts.Taken, 1);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            ASSERT_EQ(reinterpret_cast<const QRgb*>(picture.constScanLine(y))[x], 0x80402010u)
                << "pixel " << x << "," << y;
}

TEST(PictureMemory, OtherThan32BitImagesAreOrdinary) {
    const QSize size(64, 64);
    const QImage image = PictureImage(size, QImage::Format_RGB16);
    EXPECT_EQ(image.format(), QImage::Format_RGB16);
    EXPECT_EQ(image.size(), size);
    EXPECT_EQ(PictureMemoryCounts(size).Taken, 0);
}

// Premultiplied pixels, opaque and not, as a picture blended from transparent faces holds them.
void Fill(QImage& image) {
    const QRgb pixels[] = {0xff000000, 0xffffffff, 0x80402010, 0x7f7f7f7f,
                           0x00000000, 0x01010101, 0xc0a08060};
    int i = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x, ++i)
            reinterpret_cast<QRgb*>(image.scanLine(y))[x] = pixels[(i * 5 + y) % std::size(pixels)];
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
}

TEST(PictureMemory, ConvertedWhereItLiesAsTheToolkitConverts) {
    const QSize size(37, 29); // rows not a whole number of the conversion's bands
    QImage picture = Taken(size);
    Fill(picture);
    const QImage expected = picture.copy().convertToFormat(QImage::Format_RGB32);
    const uchar* const bits = picture.constBits();
    const QImage converted = PictureConverted(std::move(picture), QImage::Format_RGB32);
    EXPECT_EQ(converted.constBits(), bits);
    EXPECT_EQ(converted, expected);
    EXPECT_EQ(converted.dotsPerMeterX(), 11811);
    EXPECT_EQ(PictureMemoryCounts(size).Taken, 1); // the converted image holds the block
}

TEST(PictureMemory, ASharedOrOrdinaryImageIsConvertedIntoNewMemory) {
    const QSize size(41, 11);
    QImage picture = Taken(size);
    Fill(picture);
    const QImage shared = picture;
    const QImage expected = picture.convertToFormat(QImage::Format_RGB32);
    const QImage converted = PictureConverted(std::move(picture), QImage::Format_RGB32);
    EXPECT_NE(converted.constBits(), shared.constBits());
    EXPECT_EQ(converted, expected);
    EXPECT_EQ(shared.format(), QImage::Format_ARGB32_Premultiplied);

    QImage ordinary(size, QImage::Format_ARGB32_Premultiplied);
    Fill(ordinary);
    EXPECT_EQ(PictureConverted(QImage(ordinary), QImage::Format_RGB32), expected);
}

} // namespace
