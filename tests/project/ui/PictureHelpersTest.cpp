// Pictures fitted to their control's orientation, quarter turns, masked image lists and icons.

#include "tests/project/ui/UiTestSupport.h"

#include "platform/widgets/ImageList.h"
#include "project/ui/PictureHelpers.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QStyle>

#include <fstream>
#include <vector>

namespace {

// Tests for the picture helpers. LoadPictureFitted loads a file and gives it a quarter turn when
// its orientation differs from the box's. It fills transparent parts with a background colour
// given as 0x00BBGGRR, or keeps them transparent for -1. Test pictures are built in memory, mostly
// by TwoHalves, written into a temporary folder by PictureTest::Save and loaded back, so their
// position and colour can be checked after a turn. Other tests cover the in-place quarter turns,
// image controls, bitmap resources, fuchsia masking of image lists, and file icons.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);
const QRgb kGreen = qRgb(0, 255, 0);

// A JPEG keeps solid areas close to their colour; compare with a tolerance.
bool Near(QRgb a, QRgb b) {
    // Each channel may differ by up to 39, so a JPEG red of 230, 12, 5 still counts as red.
    return std::abs(qRed(a) - qRed(b)) < 40 && std::abs(qGreen(a) - qGreen(b)) < 40 &&
           std::abs(qBlue(a) - qBlue(b)) < 40;
}

// Two solid halves: side by side for a landscape picture, one above the other for a portrait.
QImage TwoHalves(int w, int h, QRgb first, QRgb second) {
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Splits across the longer side; a square is split top and bottom. In a 40 by 20
            // picture, x < 20 is the first colour.
            const bool inFirst = w > h ? x < w / 2 : y < h / 2;
            image.setPixel(x, y, inFirst ? first : second);
        }
    return image;
}

class PictureTest : public ::testing::Test {
protected:
    // Writes into the temporary folder; a failed save is only reported, and the later load then
    // fails.
    QString Save(const QImage& image, const char* name, const char* format) {
        const QString path = QString::fromStdString((temp_.Path() / name).string());
        EXPECT_TRUE(image.save(path, format)) << name;
        return path;
    }
    // Path of a file in the temporary folder, which need not exist.
    QString PathOf(const char* name) const { return QString::fromStdString((temp_.Path() / name).string()); }
    // Lives as long as the test, so saved files stay readable throughout it.
    TTempFolder temp_;
};

TEST(RotateBitmap, QuarterTurnsMovePixelsAndSwapTheSides) {
    // A B C
    // D E F
    const QRgb A = qRgb(1, 2, 3), B = qRgb(10, 20, 30), C = qRgb(40, 50, 60), D = qRgb(70, 80, 90),
               E = qRgb(100, 110, 120), F = qRgb(130, 140, 150);
    // Six distinct colours, so the expected grids show where each pixel ends up.
    QImage source(3, 2, QImage::Format_ARGB32);
    const QRgb grid[2][3] = {{A, B, C}, {D, E, F}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) source.setPixel(x, y, grid[y][x]);

    struct TRow {
        const char* Name;
        void (*Turn)(QImage&);
        // Indexed [y][x] in the turned 2 by 3 picture.
        QRgb Expected[3][2];
    };
    const std::vector<TRow> rows = {
        // Counter-clockwise: the right column becomes the top row.
        {"left", RotateBitmapLeft, {{C, F}, {B, E}, {A, D}}},
        // Clockwise: the left column, read upwards, becomes the top row.
        {"right", RotateBitmapRight, {{D, A}, {E, B}, {F, C}}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        // A fresh copy of the source for each row.
        QImage image = source;
        row.Turn(image);
        ASSERT_EQ(image.size(), QSize(2, 3));
        // An ARGB32 source still comes back as RGB888.
        EXPECT_EQ(image.format(), QImage::Format_RGB888) << "3 bytes per pixel";
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x) EXPECT_EQ(image.pixel(x, y), row.Expected[y][x]) << x << "," << y;
    }
}

// A palette picture becomes plain colours; a fully transparent green pixel comes back as opaque
// green.
TEST(RotateBitmap, PaletteAndAlphaPicturesAreTurnedAsRedGreenBlue) {
    QImage palette(2, 1, QImage::Format_Indexed8);
    palette.setColorTable({kRed, kBlue});
    palette.setPixel(0, 0, 0);
    palette.setPixel(1, 0, 1);
    RotateBitmapRight(palette);
    ASSERT_EQ(palette.size(), QSize(1, 2));
    EXPECT_EQ(palette.pixel(0, 0), kRed);
    EXPECT_EQ(palette.pixel(0, 1), kBlue);

    QImage alpha(1, 2, QImage::Format_ARGB32);
    alpha.setPixel(0, 0, qRgba(0, 255, 0, 0)); // transparent green
    alpha.setPixel(0, 1, kRed);
    RotateBitmapLeft(alpha);
    ASSERT_EQ(alpha.size(), QSize(2, 1));
    EXPECT_EQ(alpha.pixel(0, 0), kGreen) << "alpha is dropped, the colour stays";
    EXPECT_EQ(alpha.pixel(1, 0), kRed);
}

// The picture is only turned, never scaled. Landscape 40 by 20 in a 30 by 60 box turns clockwise
// to 20 by 40, with red at (10, 10) and blue at (10, 30). Square and zero-size boxes leave it
// unturned.
TEST_F(PictureTest, TurnsToTheOrientationOfTheBox) {
    const QString landscape = Save(TwoHalves(40, 20, kRed, kBlue), "landscape.jpg", "JPEG");
    const QString portrait = Save(TwoHalves(20, 40, kRed, kBlue), "portrait.jpg", "JPEG");
    struct TRow {
        const char* Name;
        QString File;
        int BoxWidth, BoxHeight;
        QSize Size;
        QPoint RedAt, BlueAt;
    };
    const std::vector<TRow> rows = {
        // Clockwise: the left (red) half comes to the top.
        {"landscape in portrait box", landscape, 30, 60, {20, 40}, {10, 10}, {10, 30}},
        {"landscape in landscape box", landscape, 60, 30, {40, 20}, {10, 10}, {30, 10}},
        {"landscape in square box", landscape, 50, 50, {40, 20}, {10, 10}, {30, 10}},
        {"landscape in box without area", landscape, 0, 0, {40, 20}, {10, 10}, {30, 10}},
        // Counter-clockwise: the top (red) half comes to the left.
        {"portrait in landscape box", portrait, 60, 30, {40, 20}, {10, 10}, {30, 10}},
        {"portrait in portrait box", portrait, 30, 60, {20, 40}, {10, 10}, {10, 30}},
    };
    for (const TRow& row : rows) {
        SCOPED_TRACE(row.Name);
        QImage picture;
        ASSERT_TRUE(LoadPictureFitted(row.File, picture, row.BoxWidth, row.BoxHeight, -1));
        ASSERT_EQ(picture.size(), row.Size);
        EXPECT_TRUE(Near(picture.pixel(row.RedAt), kRed));
        EXPECT_TRUE(Near(picture.pixel(row.BlueAt), kBlue));
    }
}

TEST_F(PictureTest, NoPictureFileLeavesThePictureUnchanged) {
    // A folder and a text file both named like JPEGs, plus a missing file: each returns false and
    // leaves the picture untouched.
    std::filesystem::create_directories(temp_.Path() / "folder.jpg");
    std::ofstream(temp_.Path() / "text.jpg") << "not a picture";
    QImage before(5, 5, QImage::Format_RGB32);
    before.fill(kGreen);
    for (const char* name : {"missing.jpg", "folder.jpg", "text.jpg"}) {
        SCOPED_TRACE(name);
        QImage picture = before;
        EXPECT_FALSE(LoadPictureFitted(PathOf(name), picture, 50, 50, 0xFFFFFF));
        EXPECT_EQ(picture, before);
    }
}

TEST_F(PictureTest, BackgroundShowsThroughTransparentParts) {
    QImage png(4, 2, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    for (int y = 0; y < 2; ++y)
        for (int x = 2; x < 4; ++x) png.setPixel(x, y, kGreen);
    const QString file = Save(png, "half.png", "PNG");

    QImage picture;
    // The left half is transparent; the 4 by 2 picture is not scaled to the 8 by 4 box.
    ASSERT_TRUE(LoadPictureFitted(file, picture, 8, 4, 0x0000FF)); // colour value 0x00BBGGRR: red
    EXPECT_EQ(picture.pixel(0, 0), kRed);
    EXPECT_EQ(picture.pixel(3, 1), kGreen);

    // The same QImage is reused; this second load replaces the first result.
    ASSERT_TRUE(LoadPictureFitted(file, picture, 8, 4, -1));
    EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << "without background the part stays transparent";
    EXPECT_EQ(picture.pixel(3, 1), kGreen);
}

// The bottom-left pixel is white, so every white pixel, including the top-left one, takes the blue
// background while the black pixel stays.
TEST_F(PictureTest, WindowsBitmapIsTransparentInItsBottomLeftColour) {
    QImage bmp(4, 2, QImage::Format_RGB32);
    bmp.fill(Qt::white);
    bmp.setPixel(3, 0, qRgb(0, 0, 0));
    const QString file = Save(bmp, "plate.bmp", "BMP");
    QImage picture;
    ASSERT_TRUE(LoadPictureFitted(file, picture, 8, 4, 0xFF0000)); // blue
    EXPECT_EQ(picture.pixel(0, 0), kBlue);
    EXPECT_EQ(picture.pixel(0, 1), kBlue);
    EXPECT_EQ(picture.pixel(3, 0), qRgb(0, 0, 0));
}

TEST_F(PictureTest, ImageControlShowsThePictureOrIsCleared) {
    const QString landscape = Save(TwoHalves(40, 20, kRed, kBlue), "landscape.jpg", "JPEG");
    QLabel label;
    // A portrait control, so the landscape file is turned to 20 by 40.
    label.resize(20, 60);
    ASSERT_TRUE(LoadImageFile(landscape, &label));
    EXPECT_EQ(label.pixmap().size(), QSize(20, 40)) << "turned for the portrait control";
    // A failed load clears the label's pixmap; a null control also returns false.
    EXPECT_FALSE(LoadImageFile(PathOf("missing.jpg"), &label));
    EXPECT_TRUE(label.pixmap().isNull());
    EXPECT_FALSE(LoadImageFile(landscape, nullptr));
}

TEST(BitmapResource, MissingResourceLeavesTheBitmapAsItWas) {
    QImage bitmap(3, 3, QImage::Format_RGB32);
    bitmap.fill(kGreen);
    const QImage before = bitmap;
    // An unknown name and an empty name both leave the bitmap as it was.
    LoadBitmapResource(QStringLiteral("no_such_bitmap"), bitmap);
    LoadBitmapResource(QString(), bitmap);
    EXPECT_EQ(bitmap, before);
}

TEST(MaskImageList, ImagesAreDrawnOverFuchsiaAndMaskedInPlace) {
    TImageList list(3, 1);
    QImage first(3, 1, QImage::Format_ARGB32);
    first.setPixel(0, 0, qRgba(0, 0, 0, 0));     // transparent
    first.setPixel(1, 0, kGreen);                // opaque
    first.setPixel(2, 0, qRgba(255, 0, 0, 128)); // half transparent red
    QImage second(3, 1, QImage::Format_ARGB32);
    second.fill(kBlue);
    second.setPixel(2, 0, qRgb(255, 0, 255)); // opaque fuchsia
    list.Add(first);
    list.Add(second);

    // Run once with Masked off and once with it on; the expectations below must hold after both
    // runs.
    for (bool masked : {false, true}) {
        list.Masked = masked;
        MaskImageList(&list);
        EXPECT_EQ(list.Masked, masked) << "the setting is restored";
    }
    ASSERT_EQ(list.Count(), 2);
    const QImage& a = list.Image(0);
    EXPECT_EQ(qAlpha(a.pixel(0, 0)), 0);
    EXPECT_EQ(a.pixel(1, 0), kGreen);
    // Half red over fuchsia: red 255, green 0, blue about half; opaque.
    EXPECT_EQ(qAlpha(a.pixel(2, 0)), 255);
    EXPECT_EQ(qRed(a.pixel(2, 0)), 255);
    EXPECT_NEAR(qBlue(a.pixel(2, 0)), 127, 2);
    const QImage& b = list.Image(1);
    EXPECT_EQ(b.pixel(0, 0), kBlue) << "the order stays";
    EXPECT_EQ(qAlpha(b.pixel(2, 0)), 0) << "fuchsia is the transparent colour";
    // A null list must be accepted without throwing.
    MaskImageList(nullptr);
}

TEST_F(PictureTest, FileIconOfAnExistingFileOrNoneForAnUnknownType) {
    // Only the extension and a PDF header; the content is never parsed here.
    std::ofstream(temp_.Path() / "Dummy.pdf") << "%PDF-1.4";
    const int size = QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);

    QImage icon;
    ASSERT_TRUE(GetFileIcon(PathOf("Dummy.pdf"), icon));
    EXPECT_EQ(icon.size(), QSize(size, size));

    QImage unchanged(2, 2, QImage::Format_RGB32);
    unchanged.fill(kGreen);
    const QImage before = unchanged;
    EXPECT_FALSE(GetFileIcon(PathOf("missing.qzxqzx"), unchanged));
    EXPECT_FALSE(GetFileIcon(PathOf("missing"), unchanged));
    // An empty extension, a bare dot, an unknown one, and "pdf" without its dot all return false.
    for (const char* ext : {"", ".", ".qzxqzx", "pdf"})
        EXPECT_FALSE(GetAssociatedIcon(QString::fromLatin1(ext), unchanged)) << ext;
    EXPECT_EQ(unchanged, before);

    // The list's image is replaced by the icon, with fuchsia transparent.
    TImageList list(size, size);
    QImage red(size, size, QImage::Format_ARGB32);
    red.fill(kRed);
    list.Add(red);
    list.Add(red);
    // An unknown type leaves the list's image as it was.
    SetImageFromFileIcon(PathOf("missing.qzxqzx"), &list, 1);
    EXPECT_EQ(list.Image(1), red.convertToFormat(QImage::Format_ARGB32));
    SetImageFromFileIcon(PathOf("Dummy.pdf"), &list, 1);
    EXPECT_EQ(list.Image(1), MaskedImage(icon, QColor::fromRgba(FuchsiaMaskRgb)));
    EXPECT_EQ(list.Image(0), red.convertToFormat(QImage::Format_ARGB32));
    // Index 2 is past the two images and throws std::out_of_range.
    EXPECT_THROW(SetImageFromFileIcon(PathOf("Dummy.pdf"), &list, 2), std::out_of_range);
}

} // namespace
