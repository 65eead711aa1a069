#pragma once
// The picture combo box: an owner-drawn combo box whose items carry a picture of an image list
// and an indent, kept in one record per item parallel to the items. Three levels as the
// program's unit has them: the enhanced combo box (flat look, automatic drop-down width), the
// image combo box (records and drawing) and the published class.

#include "platform/widgets/OwnerDrawComboBox.h"

#include <QVariant>

#include <cstdint>
#include <memory>
#include <vector>

class TImageList;

// The record of one item.
struct TEnhComboItem {
    uint8_t Indent = 0;
    int ImageIndex = -1;         // picture of the unfocused item, -1: none
    int SelectedImageIndex = -1; // picture of the focused item
};

class TWideCustomEnhComboBox : public TOwnerDrawComboBox {
    Q_OBJECT
public:
    explicit TWideCustomEnhComboBox(QWidget* parent = nullptr);

    bool Flat() const { return flat_; }
    void SetFlat(bool On);
    bool Ctl3D() const { return !flat_; }
    bool AlwaysShowBorder = false;
    bool ShowBorderWhenInactive = false;
    bool ButtonStaysPushed = false;
    bool Tooltip = false;
    bool AutoDropDownWidth() const { return autoDropDownWidth_; }
    bool AutoHorizontalScroll() const { return autoHorizontalScroll_; }
    // Setting one of the two clears the other.
    void SetAutoDropDownWidth(bool On);
    void SetAutoHorizontalScroll(bool On);
    int HorizontalExtent() const { return horizontalExtent_; }
    void SetHorizontalExtent(int Extent) { horizontalExtent_ = Extent; }
    bool ExtendedInterface() const { return extendedInterface_; }
    void SetExtendedInterface(bool On) { extendedInterface_ = On; }
    int ButtonWidth() const;
    // Whether the frame is drawn active (sunken) now.
    bool FrameActive() const;
    bool ButtonPushed() const { return buttonPushed_; }

    // The width an item needs (text, picture slot, indent, margins).
    virtual int ItemWidth(int Index) const;

    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool flat_ = true;
    bool autoDropDownWidth_ = false;
    bool autoHorizontalScroll_ = false;
    int horizontalExtent_ = 0;
    bool extendedInterface_ = false;
    bool buttonPushed_ = false;
    bool mouseInside_ = false;
    bool savedColors_ = false;
    QPalette savedPalette_;
};

class TWideCustomImgComboBox : public TWideCustomEnhComboBox {
    Q_OBJECT
public:
    explicit TWideCustomImgComboBox(QWidget* parent = nullptr);

    TImageList* Images() const { return images_; }
    // Takes the list (not owned); the item height becomes the image height.
    void SetImages(TImageList* Images);
    static constexpr int IndentWidth = 8;

    int AddItem(const QString& Text, const QVariant& Object, int ImageIndex, uint8_t Indent = 0,
                int SelectedImageIndex = -1);
    void InsertItem(int Index, const QString& Text, const QVariant& Object, int ImageIndex,
                    uint8_t Indent = 0, int SelectedImageIndex = -1);
    // SelectedImageIndex -1: the same as ImageIndex.
    void SetItemImages(int Index, int ImageIndex, int SelectedImageIndex, uint8_t Indent);
    int ItemImageIndex(int Index) const;
    int ItemSelectedImageIndex(int Index) const;
    uint8_t ItemIndent(int Index) const;
    int RecordCount() const { return static_cast<int>(records_.size()); }

    int ItemWidth(int Index) const override;
    void DrawItem(QPainter& Painter, int Index, const QRect& Rect, const TOwnerDrawState& State) override;
    // Where the text of an item goes within Rect (after the indent and the picture slot).
    QRect TextRect(int Index, const QRect& Rect, bool InEdit) const;

private:
    void RowsInserted(int First, int Last);
    void RowsRemoved(int First, int Last);
    const TEnhComboItem* Record(int Index) const;

    TImageList* images_ = nullptr;
    std::vector<TEnhComboItem> records_;
};

class TWideImgComboBox : public TWideCustomImgComboBox {
    Q_OBJECT
public:
    explicit TWideImgComboBox(QWidget* parent = nullptr) : TWideCustomImgComboBox(parent) {}
};
