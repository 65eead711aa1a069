#pragma once
// A list of equally sized small images (menu, tree and status-bar icons), drawn by index.
// A masked image keeps its pixels of the mask colour transparent.

#include <QColor>
#include <QIcon>
#include <QImage>

#include <vector>

class QPainter;

class TImageList {
public:
    explicit TImageList(int width = 16, int height = 16);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Count() const { return static_cast<int>(images_.size()); }
    // Whether images are added with a mask; a flag of the list that callers switch and restore.
    bool Masked = false;

    // The image at an index (32 bits per pixel with alpha); an index outside the list raises
    // std::out_of_range, as every indexed call below does.
    const QImage& Image(int index) const;
    QIcon Icon(int index) const;

    int Add(const QImage& image);
    int AddMasked(const QImage& image, const QColor& maskColor);
    // Inserts before index; index == Count() appends.
    void Insert(int index, const QImage& image);
    void InsertMasked(int index, const QImage& image, const QColor& maskColor);
    void Replace(int index, const QImage& image);
    void ReplaceMasked(int index, const QImage& image, const QColor& maskColor);
    void Delete(int index);
    void Clear() { images_.clear(); }
    void Draw(QPainter& painter, int x, int y, int index) const;

private:
    void CheckIndex(int index, bool allowEnd) const;
    std::vector<QImage> images_;
    int width_;
    int height_;
};

// The image with every opaque pixel of the mask colour made fully transparent.
QImage MaskedImage(const QImage& image, const QColor& maskColor);
