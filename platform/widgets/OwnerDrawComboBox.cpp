/*
 * Sends all item drawing through DrawItem: the list rows go through the private delegate, and the
 * closed control's edit field goes through paintEvent. DrawItem hands the work to OnDrawItem when
 * it is set. The delegate gives every row the height ItemHeight, and showPopup applies the
 * drop-down width each time the list opens.
 */
#include "platform/widgets/OwnerDrawComboBox.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QStyledItemDelegate>

namespace {

class TOwnerDrawDelegate : public QStyledItemDelegate {
public:
    // The delegate is parented to the combo box, so it is deleted with it and combo_ stays valid
    // for the delegate's whole life.
    explicit TOwnerDrawDelegate(TOwnerDrawComboBox* combo) : QStyledItemDelegate(combo), combo_(combo) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        TOwnerDrawState state;
        state.Selected = option.state & QStyle::State_Selected;
        state.Focused = option.state & QStyle::State_HasFocus;
        state.Disabled = !combo_->isEnabled();
        // Saving and restoring the painter keeps pen, brush or clip changes made by DrawItem or
        // OnDrawItem from carrying over to the next row.
        painter->save();
        combo_->DrawItem(*painter, index.row(), option.rect, state);
        painter->restore();
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(combo_->ItemHeight());
        return size;
    }

private:
    TOwnerDrawComboBox* combo_;
};

} // namespace

TOwnerDrawComboBox::TOwnerDrawComboBox(QWidget* parent) : QComboBox(parent) {
    setItemDelegate(new TOwnerDrawDelegate(this));
}

void TOwnerDrawComboBox::SetItemHeight(int Height) {
    // Zero or a negative height falls back to the default of 16. The update call repaints the edit
    // field at the new height.
    itemHeight_ = Height > 0 ? Height : 16;
    update();
}

int TOwnerDrawComboBox::DropDownWidth() const {
    return std::max(dropDownWidth_, width());
}

void TOwnerDrawComboBox::SetDropDownWidth(int Width) {
    // Closes an open list first so it is not left showing the old width; hidePopup fires OnCloseUp
    // in that case.
    if (view()->isVisible()) hidePopup();
    dropDownWidth_ = Width;
    view()->setMinimumWidth(DropDownWidth());
}

void TOwnerDrawComboBox::DrawItem(QPainter& Painter, int Index, const QRect& Rect,
                                  const TOwnerDrawState& State) {
    if (OnDrawItem) {
        OnDrawItem(Painter, Index, Rect, State);
        return;
    }
    const QPalette& pal = palette();
    Painter.fillRect(Rect, State.Selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
    if (Index < 0) return;
    Painter.setPen(State.Disabled   ? pal.color(QPalette::Dark)
                   : State.Selected ? pal.color(QPalette::HighlightedText)
                                    : pal.color(QPalette::Text));
    Painter.drawText(Rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, itemText(Index));
}

void TOwnerDrawComboBox::showPopup() {
    if (OnDropDown) OnDropDown();
    view()->setMinimumWidth(DropDownWidth());
    QComboBox::showPopup();
}

void TOwnerDrawComboBox::hidePopup() {
    // Read before the base call hides the view, so OnCloseUp fires only when the list was really
    // open.
    const bool wasOpen = view()->isVisible();
    QComboBox::hidePopup();
    if (wasOpen && OnCloseUp) OnCloseUp();
}

void TOwnerDrawComboBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Clearing the text and icon makes the style draw only the frame and the button; the current
    // item is then drawn by DrawItem, clipped to the edit field.
    option.currentText.clear();
    option.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    TOwnerDrawState state;
    state.ComboEdit = true;
    state.Disabled = !isEnabled();
    state.Focused = hasFocus();
    state.Selected = false;
    painter.save();
    painter.setClipRect(field);
    DrawItem(painter, currentIndex(), field, state);
    painter.restore();
}
