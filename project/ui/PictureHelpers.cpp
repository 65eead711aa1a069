/*
 * Loads picture files and fits them to a box, and builds file and file-type icons for masked image
 * lists. LoadPictureFitted reads a file with QImageReader and converts it to 32-bit ARGB. It then
 * keys a bitmap's transparent colour, paints the picture over an optional background and turns it
 * a quarter when its orientation disagrees with the box. The icon functions find an icon through
 * the file icon provider or the MIME database and draw it over fuchsia with DrawIcon, which the
 * image lists then use as the mask colour.
 */
#include "project/ui/PictureHelpers.h"

#include "platform/widgets/ImageList.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QIcon>
#include <QImageReader>
#include <QLabel>
#include <QMimeDatabase>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

// The low byte is red: 0x0000FF80 gives red 0x80, green 0xFF, blue 0; the high byte is ignored and
// the result is opaque.
QRgb RgbFromColorValue(int32_t color) {
    const auto c = static_cast<uint32_t>(color);
    return qRgb(static_cast<int>(c & 0xFFu), static_cast<int>((c >> 8) & 0xFFu),
                static_cast<int>((c >> 16) & 0xFFu));
}

namespace {

// A bitmap without an alpha channel is transparent where it has the colour of its bottom-left
// pixel.
void MakeBitmapTransparent(QImage& image) {
    if (image.isNull()) return;
    // The key is taken without alpha, and each matching pixel is set to the key itself, whose
    // alpha is 0. The image must be 32-bit, as ArgbCopy makes it, for the scan line to be read as
    // QRgb.
    const QRgb key = image.pixel(0, image.height() - 1) & 0x00FFFFFFu;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & 0x00FFFFFFu) == key) line[x] = key; // alpha 0
    }
}

// The pixels of a bitmap as 32-bit ARGB, whatever format it comes in (palettes too).
QImage ArgbCopy(const QImage& bitmap) {
    return bitmap.convertToFormat(QImage::Format_ARGB32);
}

// Turns a bitmap by a quarter into 24-bit RGB: pixel (x, y) of the turned picture is the
// source's pixel at from(w, h, y, x), w and h the source's width and height.
template <class TFrom> void TurnBitmap(QImage& Bitmap, TFrom from) {
    if (Bitmap.isNull()) return;
    const QImage source = ArgbCopy(Bitmap);
    const int w = source.width();
    const int h = source.height();
    // The turned image swaps the dimensions, so its w rows each hold h pixels.
    QImage turned(h, w, QImage::Format_RGB888);
    for (int y = 0; y < w; ++y) {
        uchar* out = turned.scanLine(y);
        for (int x = 0; x < h; ++x) {
            const QRgb p = source.pixel(from(w, h, y, x));
            out[3 * x] = static_cast<uchar>(qRed(p));
            out[3 * x + 1] = static_cast<uchar>(qGreen(p));
            out[3 * x + 2] = static_cast<uchar>(qBlue(p));
        }
    }
    Bitmap = turned;
}

int SmallIconSize() {
    const QStyle* style = QApplication::style();
    // Falls back to 16 pixels when the application has no style.
    return style ? style->pixelMetric(QStyle::PM_SmallIconSize) : 16;
}

// Draws an icon at the small icon size onto a bitmap of that size filled with fuchsia.
bool DrawIcon(const QIcon& icon, QImage& Bitmap) {
    if (icon.isNull()) return false;
    const int size = SmallIconSize();
    // The pixmap can come back smaller than asked, so the bitmap takes the pixmap's size rather
    // than the requested one.
    const QPixmap pixmap = icon.pixmap(size, size);
    if (pixmap.isNull()) return false;
    QImage bitmap(pixmap.size(), QImage::Format_ARGB32);
    // The fuchsia background is what the icon's transparent parts become, so that a fuchsia mask
    // hides them again.
    bitmap.fill(QColor::fromRgba(FuchsiaMaskRgb));
    QPainter painter(&bitmap);
    painter.drawPixmap(0, 0, pixmap);
    painter.end();
    Bitmap = bitmap;
    return true;
}

} // namespace

// With a 3×2 source, the turned picture is 2 wide and 3 tall, and its pixel (0,0) comes from
// source (2,0).
void RotateBitmapLeft(QImage& Bitmap) {
    // Counter-clockwise: the source's right column becomes the top row.
    TurnBitmap(Bitmap, [](int w, int, int y, int x) { return QPoint(w - 1 - y, x); });
}

// The turned pixel (0,0) comes from source (0, h-1), the bottom-left corner.
void RotateBitmapRight(QImage& Bitmap) {
    // Clockwise: the source's left column, read upwards, becomes the top row.
    TurnBitmap(Bitmap, [](int, int h, int y, int x) { return QPoint(y, h - 1 - x); });
}

bool LoadPictureFitted(const QString& FileName, QImage& Picture, int BoxWidth, int BoxHeight,
                       int32_t Background) {
    if (!QFileInfo(FileName).isFile()) return false;
    QImageReader reader(FileName);
    // Orientation stored in the file is not applied, so only the box decides whether the picture
    // is turned.
    reader.setAutoTransform(false);
    const QByteArray format = reader.format();
    const QImage loaded = reader.read();
    if (loaded.isNull()) return false;

    QImage bitmap = ArgbCopy(loaded);
    // Only BMP files without alpha are keyed; other formats keep their own transparency.
    if (format == "bmp" && !loaded.hasAlphaChannel()) MakeBitmapTransparent(bitmap);
    // A negative Background, such as the -1 from LoadImageFile, means no background is painted.
    if (Background >= 0) {
        QImage canvas(bitmap.size(), QImage::Format_ARGB32);
        canvas.fill(QColor::fromRgb(RgbFromColorValue(Background)));
        QPainter painter(&canvas);
        painter.drawImage(canvas.rect(), bitmap);
        painter.end();
        bitmap = canvas;
    }

    // A 300×400 picture (ratio 0.75) for a 200×100 box (ratio 2) is turned left. Any turn drops
    // alpha, because the turned bitmap is RGB888.
    if (BoxWidth > 0 && BoxHeight > 0 && bitmap.height() > 0) {
        const double pictureRatio = static_cast<double>(bitmap.width()) / bitmap.height();
        const double boxRatio = static_cast<double>(BoxWidth) / BoxHeight;
        if (pictureRatio < 1 && boxRatio > 1)
            RotateBitmapLeft(bitmap);
        else if (pictureRatio > 1 && boxRatio < 1)
            RotateBitmapRight(bitmap);
    }
    Picture = bitmap;
    return true;
}

bool LoadImageFile(const QString& FileName, QLabel* Image) {
    if (!Image) return false;
    QImage picture;
    const bool loaded = LoadPictureFitted(FileName, picture, Image->width(), Image->height(), -1);
    if (loaded)
        Image->setPixmap(QPixmap::fromImage(picture));
    else
        Image->clear();
    return loaded;
}

void LoadBitmapResource(const QString& Name, QImage& Bitmap) {
    QImage image;
    // An empty name or a failed load leaves Bitmap as it was.
    if (!Name.isEmpty() && image.load(QStringLiteral(":/bitmaps/") + Name)) Bitmap = image;
}

void MaskImageList(TImageList* ImageList) {
    if (!ImageList) return;
    // Masked is switched on for the rebuild and then restored, so the list keeps the setting the
    // caller gave it.
    const bool wasMasked = ImageList->Masked;
    ImageList->Masked = true;
    const QColor fuchsia = QColor::fromRgba(FuchsiaMaskRgb);
    for (int i = 0; i < ImageList->Count(); ++i) {
        QImage bitmap(ImageList->Width(), ImageList->Height(), QImage::Format_ARGB32);
        bitmap.fill(fuchsia);
        QPainter painter(&bitmap);
        ImageList->Draw(painter, 0, 0, i);
        painter.end();
        // Deleting and reinserting at the same index keeps the order and the count, so the loop
        // visits each image once.
        ImageList->Delete(i);
        ImageList->InsertMasked(i, bitmap, fuchsia);
    }
    ImageList->Masked = wasMasked;
}

bool GetAssociatedIcon(const QString& Extension, QImage& Bitmap) {
    // The extension needs a dot and at least one character after it, so "txt" or "." gives false.
    if (Extension.size() < 2 || !Extension.startsWith(QLatin1Char('.'))) return false;
    const QMimeDatabase db;
    // The type is matched by name alone: ".png" is looked up as "file.png", without reading any
    // content.
    const QList<QMimeType> types = db.mimeTypesForFileName(QStringLiteral("file") + Extension);
    if (types.isEmpty()) return false;
    const QMimeType& type = types.first();
    QIcon icon = QIcon::fromTheme(type.iconName());
    if (icon.isNull()) icon = QIcon::fromTheme(type.genericIconName());
    return DrawIcon(icon, Bitmap);
}

bool GetFileIcon(const QString& FileName, QImage& Bitmap) {
    const QFileInfo info(FileName);
    // An existing file gets the provider's icon for that file. Otherwise its suffix is used, and a
    // name without one yields an empty extension, which GetAssociatedIcon refuses.
    if (info.exists()) {
        const QFileIconProvider provider;
        return DrawIcon(provider.icon(info), Bitmap);
    }
    const QString suffix = info.suffix();
    return GetAssociatedIcon(suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix, Bitmap);
}

void SetImageFromFileIcon(const QString& FileName, TImageList* ImageList, int Index) {
    if (!ImageList) return;
    QImage bitmap;
    if (GetFileIcon(FileName, bitmap))
        ImageList->ReplaceMasked(Index, bitmap, QColor::fromRgba(FuchsiaMaskRgb));
}
