#pragma once
// A combo box whose items are drawn by the control itself: the list items and the edit field
// both go through DrawItem, which a derived control or the OnDrawItem event replaces. Items have
// a fixed height.

#include <QComboBox>
#include <QStyle>

#include <functional>

class QPainter;

struct TOwnerDrawState {
    bool Selected = false;  // highlighted in the list
    bool Focused = false;   // the list's current item
    bool Disabled = false;  // the control is disabled
    bool ComboEdit = false; // drawn in the edit field, not in the list
};

class TOwnerDrawComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TOwnerDrawComboBox(QWidget* parent = nullptr);

    int ItemHeight() const { return itemHeight_; }
    void SetItemHeight(int Height);
    // The width of the drop-down list; never less than the control's width.
    int DropDownWidth() const;
    void SetDropDownWidth(int Width);

    // Draws one item (Index -1: no item). The base fills the rectangle and draws the text.
    virtual void DrawItem(QPainter& Painter, int Index, const QRect& Rect, const TOwnerDrawState& State);
    std::function<void(QPainter& Painter, int Index, const QRect& Rect, const TOwnerDrawState& State)>
        OnDrawItem;
    std::function<void()> OnCloseUp;
    std::function<void()> OnDropDown;

    void showPopup() override;
    void hidePopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int itemHeight_ = 16;
    int dropDownWidth_ = 0;
};
