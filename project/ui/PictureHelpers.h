#pragma once
// Pictures and icons shared by the windows: product pictures fitted to the orientation of their
// control, the program's bitmap resources, masked image lists and the icons of files and file
// types. None of these functions keeps state.

#include <QImage>
#include <QString>

#include <cstdint>

class QLabel;
class TImageList;

// The colour that image lists treat as transparent.
inline constexpr QRgb FuchsiaMaskRgb = 0xFFFF00FFu;

// A colour value of the colour scheme (0x00BBGGRR) as an opaque colour.
QRgb RgbFromColorValue(int32_t color);

// Loads a picture file into Picture. False, with Picture unchanged, when no regular file exists
// at FileName or the file is not a readable picture. A Windows bitmap file is transparent where
// it has the colour of its bottom-left pixel. With Background 0 or more (0x00BBGGRR) the picture
// is painted over that colour. A portrait picture for a landscape box is turned a quarter turn
// counter-clockwise, a landscape picture for a portrait box clockwise; square pictures or boxes
// (and boxes without an area) are not turned.
bool LoadPictureFitted(const QString& FileName, QImage& Picture, int BoxWidth, int BoxHeight,
                       int32_t Background);
// LoadPictureFitted into the label's picture with the label's size and no background; a label
// whose picture cannot be loaded is cleared. Returns the same result (false for no label).
bool LoadImageFile(const QString& FileName, QLabel* Image);

// Quarter turns in place (counter-clockwise and clockwise): width and height swap, and the
// turned bitmap holds 3 bytes per pixel (red, green, blue; any alpha is dropped).
void RotateBitmapLeft(QImage& Bitmap);
void RotateBitmapRight(QImage& Bitmap);

// The program's bitmap resource Name (":/bitmaps/" + Name) into Bitmap; when it cannot be
// loaded Bitmap stays as it was.
void LoadBitmapResource(const QString& Name, QImage& Bitmap);

// Replaces every image of the list by itself drawn over fuchsia and masked with fuchsia as
// the transparent colour. Nothing for no list.
void MaskImageList(TImageList* ImageList);

// The small icon of an existing file, or else the icon of its extension's file type, drawn
// over fuchsia onto Bitmap (which takes the icon's size). False when there is none.
bool GetFileIcon(const QString& FileName, QImage& Bitmap);
// Replaces image Index of the list by the file's icon, masked with fuchsia, when there is one.
void SetImageFromFileIcon(const QString& FileName, TImageList* ImageList, int Index);
// The icon of the file type that an extension (with its dot) belongs to, drawn over fuchsia
// onto Bitmap. False when the extension names no known file type or the type has no icon.
bool GetAssociatedIcon(const QString& Extension, QImage& Bitmap);
