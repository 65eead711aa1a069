/*
 * Keeps the images in a vector, each converted to 32-bit ARGB as it comes in, so drawing and
 * masking always work on one pixel format. Every indexed call goes through CheckIndex, which
 * throws std::out_of_range before the vector is touched. The masked variants store MaskedImage's
 * result where the plain ones store a straight conversion.
 */
#include "platform/widgets/ImageList.h"

#include <QPainter>

#include <stdexcept>

TImageList::TImageList(int width, int height) : width_(width), height_(height) {}

// allowEnd lets Insert take Count() to append. On an empty list the limit for reads is -1, so
// every read index throws, while an insert at 0 is accepted.
void TImageList::CheckIndex(int index, bool allowEnd) const {
    const int limit = allowEnd ? Count() : Count() - 1;
    if (index < 0 || index > limit) throw std::out_of_range("Invalid image index");
}

const QImage& TImageList::Image(int index) const {
    CheckIndex(index, false);
    return images_[static_cast<size_t>(index)];
}

QIcon TImageList::Icon(int index) const {
    return QIcon(QPixmap::fromImage(Image(index)));
}

int TImageList::Add(const QImage& image) {
    images_.push_back(image.convertToFormat(QImage::Format_ARGB32));
    return Count() - 1;
}

int TImageList::AddMasked(const QImage& image, const QColor& maskColor) {
    images_.push_back(MaskedImage(image, maskColor));
    return Count() - 1;
}

void TImageList::Insert(int index, const QImage& image) {
    CheckIndex(index, true);
    images_.insert(images_.begin() + index, image.convertToFormat(QImage::Format_ARGB32));
}

void TImageList::InsertMasked(int index, const QImage& image, const QColor& maskColor) {
    CheckIndex(index, true);
    images_.insert(images_.begin() + index, MaskedImage(image, maskColor));
}

void TImageList::Replace(int index, const QImage& image) {
    CheckIndex(index, false);
    images_[static_cast<size_t>(index)] = image.convertToFormat(QImage::Format_ARGB32);
}

void TImageList::ReplaceMasked(int index, const QImage& image, const QColor& maskColor) {
    CheckIndex(index, false);
    images_[static_cast<size_t>(index)] = MaskedImage(image, maskColor);
}

void TImageList::Delete(int index) {
    CheckIndex(index, false);
    images_.erase(images_.begin() + index);
}

void TImageList::Draw(QPainter& painter, int x, int y, int index) const {
    painter.drawImage(x, y, Image(index));
}

QImage MaskedImage(const QImage& image, const QColor& maskColor) {
    QImage result = image.convertToFormat(QImage::Format_ARGB32);
    // Only the RGB bits take part in the comparison; the alpha test below is separate, so partly
    // transparent pixels of the mask colour are left as they are.
    const QRgb mask = maskColor.rgb() & 0x00FFFFFFu;
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            if (qAlpha(line[x]) == 255 && (line[x] & 0x00FFFFFFu) == mask) line[x] = 0;
    }
    return result;
}
