/*
 * Provides two layers of combo box. The enhanced box tracks hover, focus and a pushed-button flag
 * to paint its own flat frame and drop-down button, and can size the popup to its widest item. The
 * image box keeps one record per item (picture, selected picture, indent) in step with the model's
 * top-level rows by listening to row insert, remove and reset signals. DrawItem paints each item
 * as indent, picture and text, and the flat paint uses it for the edit field.
 */
#include "app/widgets/WidePicCombo.h"

#include "platform/widgets/ImageList.h"
#include "platform/widgets/PlainText.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

// ---- enhanced combo box ------------------------------------------------------------------

TWideCustomEnhComboBox::TWideCustomEnhComboBox(QWidget* parent) : TOwnerDrawComboBox(parent) {
    setMouseTracking(true);
}

void TWideCustomEnhComboBox::SetFlat(bool On) {
    flat_ = On;
    update();
}

void TWideCustomEnhComboBox::SetAutoDropDownWidth(bool On) {
    autoDropDownWidth_ = On;
    // The two modes exclude each other: turning one on turns the other off, while turning one off
    // leaves the other unchanged.
    if (On) autoHorizontalScroll_ = false;
}

void TWideCustomEnhComboBox::SetAutoHorizontalScroll(bool On) {
    autoHorizontalScroll_ = On;
    if (On) autoDropDownWidth_ = false;
}

int TWideCustomEnhComboBox::ButtonWidth() const {
    // The button is one pixel wider than the style's scroll bar extent: 17 for an extent of 16.
    return style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this) + 1;
}

bool TWideCustomEnhComboBox::FrameActive() const {
    if (AlwaysShowBorder) return true;
    // The frame is active under hover or focus; unless ShowBorderWhenInactive is set, the
    // application must also have an active window.
    return (mouseInside_ || hasFocus()) &&
           (ShowBorderWhenInactive || QApplication::activeWindow() != nullptr);
}

int TWideCustomEnhComboBox::ItemWidth(int Index) const {
    // The text advance plus a 6-pixel margin; the image box overrides this to add the picture and
    // the indent.
    return fontMetrics().horizontalAdvance(itemText(Index)) + 6;
}

void TWideCustomEnhComboBox::showPopup() {
    if (autoDropDownWidth_ || autoHorizontalScroll_) {
        int widest = 0;
        for (int i = 0; i < count(); ++i) widest = std::max(widest, ItemWidth(i));
        // With a widest item of 120 and ButtonWidth 17, a list longer than maxVisibleItems gets
        // 120+17-1+8 = 144, which leaves room for the scroll bar; otherwise it gets 128. In
        // horizontal-scroll mode, 128 goes only to the horizontal extent.
        const int w = widest + 8;
        if (autoDropDownWidth_)
            SetDropDownWidth(count() > maxVisibleItems() ? widest + ButtonWidth() - 1 + 8 : w);
        else
            horizontalExtent_ = w;
    }
    // The width is stored before the base class opens the popup.
    TOwnerDrawComboBox::showPopup();
}

void TWideCustomEnhComboBox::hidePopup() {
    // Closing the list always releases the pushed look, even when ButtonStaysPushed is set.
    buttonPushed_ = false;
    TOwnerDrawComboBox::hidePopup();
    update();
}

void TWideCustomEnhComboBox::enterEvent(QEnterEvent* event) {
    mouseInside_ = true;
    if (Tooltip) {
        const int index = currentIndex();
        // The tip is set only when the current item is wider than the field left of the button;
        // otherwise it is cleared. This runs on every enter, so the tip never shows outdated text.
        setToolTip(index >= 0 && ItemWidth(index) > width() - ButtonWidth()
                       ? PlainToolTip(itemText(index), screen())
                       : QString());
    }
    update();
    TOwnerDrawComboBox::enterEvent(event);
}

void TWideCustomEnhComboBox::leaveEvent(QEvent* event) {
    mouseInside_ = false;
    update();
    TOwnerDrawComboBox::leaveEvent(event);
}

void TWideCustomEnhComboBox::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        // In an editable box only a press on the button counts, so with a width of 120 and a
        // button of 17 it needs x ≥ 103. In a non-editable box any left press pushes the button.
        buttonPushed_ = isEditable() ? event->position().x() >= width() - ButtonWidth() : true;
        update();
    }
    TOwnerDrawComboBox::mousePressEvent(event);
}

void TWideCustomEnhComboBox::mouseReleaseEvent(QMouseEvent* event) {
    // If the list is open after the release, the button stays pushed until hidePopup clears it.
    if (!ButtonStaysPushed && !view()->isVisible()) buttonPushed_ = false;
    update();
    TOwnerDrawComboBox::mouseReleaseEvent(event);
}

void TWideCustomEnhComboBox::focusInEvent(QFocusEvent* event) {
    // FrameActive depends on focus, so the frame is repainted on focus gain and again on focus
    // loss.
    update();
    TOwnerDrawComboBox::focusInEvent(event);
}

void TWideCustomEnhComboBox::focusOutEvent(QFocusEvent* event) {
    update();
    TOwnerDrawComboBox::focusOutEvent(event);
}

void TWideCustomEnhComboBox::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange && flat_) {
        // A disabled flat control takes its parent's colour; enabling restores its own.
        if (!isEnabled() && !savedColors_) {
            savedPalette_ = palette();
            savedColors_ = true;
            QPalette pal = palette();
            const QColor parentColor = parentWidget() ? parentWidget()->palette().color(QPalette::Window)
                                                      : pal.color(QPalette::Window);
            pal.setColor(QPalette::Base, parentColor);
            pal.setColor(QPalette::Button, parentColor);
            setPalette(pal);
        } else if (isEnabled() && savedColors_) {
            setPalette(savedPalette_);
            savedColors_ = false;
        }
    }
    TOwnerDrawComboBox::changeEvent(event);
}

void TWideCustomEnhComboBox::paintEvent(QPaintEvent* event) {
    if (!flat_) {
        TOwnerDrawComboBox::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QPalette& pal = palette();
    const QRect all = rect();
    painter.fillRect(all, pal.color(QPalette::Base));
    // The edit field is inset by 2 pixels on each side and leaves out the button's width.
    const QRect field = all.adjusted(2, 2, -2 - ButtonWidth(), -2);
    TOwnerDrawState state;
    state.ComboEdit = true;
    state.Disabled = !isEnabled();
    state.Focused = hasFocus();
    painter.save();
    // The clip keeps long item text from painting over the frame or the button.
    painter.setClipRect(field);
    DrawItem(painter, currentIndex(), field, state);
    painter.restore();
    // Frame: a sunken edge while active, button-face frames otherwise, then a window-colour frame.
    const QColor face = pal.color(QPalette::Button);
    painter.setBrush(Qt::NoBrush);
    if (FrameActive()) {
        // The active edge is dark on top and left and light on bottom and right.
        painter.setPen(pal.color(QPalette::Dark));
        painter.drawLine(all.topLeft(), all.topRight());
        painter.drawLine(all.topLeft(), all.bottomLeft());
        painter.setPen(pal.color(QPalette::Light));
        painter.drawLine(all.bottomLeft(), all.bottomRight());
        painter.drawLine(all.topRight(), all.bottomRight());
    } else {
        painter.setPen(face);
        painter.drawRect(all.adjusted(0, 0, -1, -1));
    }
    painter.setPen(face);
    painter.drawRect(all.adjusted(1, 1, -2, -2));
    // The button at the right edge.
    const QRect button(all.right() - 1 - ButtonWidth() + 1, all.top() + 2, ButtonWidth() - 1,
                       all.height() - 4);
    // With width 120 (right edge 119), ButtonWidth 17 and height 22, the button covers x 102–117
    // and y 2–19.
    painter.fillRect(button, face);
    if (FrameActive()) {
        // A pushed button swaps light and dark edges and moves the arrow one pixel down and right.
        painter.setPen(buttonPushed_ ? pal.color(QPalette::Dark) : pal.color(QPalette::Light));
        painter.drawLine(button.topLeft(), button.topRight());
        painter.drawLine(button.topLeft(), button.bottomLeft());
        painter.setPen(buttonPushed_ ? pal.color(QPalette::Light) : pal.color(QPalette::Dark));
        painter.drawLine(button.bottomLeft(), button.bottomRight());
        painter.drawLine(button.topRight(), button.bottomRight());
    }
    QStyleOption arrow;
    arrow.initFrom(this);
    arrow.rect = button.adjusted(3, 3, -3, -3).translated(buttonPushed_ ? 1 : 0, buttonPushed_ ? 1 : 0);
    style()->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, &painter, this);
}

// ---- image combo box ---------------------------------------------------------------------

TWideCustomImgComboBox::TWideCustomImgComboBox(QWidget* parent) : TWideCustomEnhComboBox(parent) {
    // Items are 16 pixels high until an image list sets its own height.
    SetItemHeight(16);
    connect(model(), &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& p, int first, int last) {
                // Only top-level rows (invalid parent) are combo items, so only they get records.
                if (!p.isValid()) RowsInserted(first, last);
            });
    connect(model(), &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex& p, int first, int last) {
                if (!p.isValid()) RowsRemoved(first, last);
            });
    connect(model(), &QAbstractItemModel::modelReset, this,
            [this] { records_.assign(static_cast<size_t>(count()), TEnhComboItem{}); });
}

void TWideCustomImgComboBox::RowsInserted(int First, int Last) {
    // The insert position is limited to the record count, so an insertion at or beyond the end
    // appends.
    records_.insert(records_.begin() + std::min<int>(First, RecordCount()),
                    static_cast<size_t>(Last - First + 1), TEnhComboItem{});
}

void TWideCustomImgComboBox::RowsRemoved(int First, int Last) {
    // Removals past the record count are ignored, and the end is cut back to the last record.
    if (First >= RecordCount()) return;
    records_.erase(records_.begin() + First, records_.begin() + std::min(Last + 1, RecordCount()));
}

void TWideCustomImgComboBox::SetImages(TImageList* Images) {
    images_ = Images;
    if (images_) SetItemHeight(images_->Height());
    update();
}

int TWideCustomImgComboBox::AddItem(const QString& Text, const QVariant& Object, int ImageIndex,
                                    uint8_t Indent, int SelectedImageIndex) {
    addItem(Text, Object);
    // addItem appends, so the new row is the last one; its record already exists, because the
    // rowsInserted handler ran during addItem.
    const int index = count() - 1;
    SetItemImages(index, ImageIndex, SelectedImageIndex, Indent);
    return index;
}

void TWideCustomImgComboBox::InsertItem(int Index, const QString& Text, const QVariant& Object,
                                        int ImageIndex, uint8_t Indent, int SelectedImageIndex) {
    insertItem(Index, Text, Object);
    // QComboBox appends for an index past the end and prepends for a negative one, so clamping
    // finds the row just inserted.
    const int index = std::clamp(Index, 0, count() - 1);
    SetItemImages(index, ImageIndex, SelectedImageIndex, Indent);
}

void TWideCustomImgComboBox::SetItemImages(int Index, int ImageIndex, int SelectedImageIndex,
                                           uint8_t Indent) {
    // Indexes without a record are ignored.
    if (Index < 0 || Index >= RecordCount()) return;
    TEnhComboItem& r = records_[static_cast<size_t>(Index)];
    r.ImageIndex = ImageIndex;
    r.SelectedImageIndex = SelectedImageIndex == -1 ? ImageIndex : SelectedImageIndex;
    r.Indent = Indent;
    update();
}

const TEnhComboItem* TWideCustomImgComboBox::Record(int Index) const {
    // Outside the record range this gives null, so the getters fall back to -1 for pictures and 0
    // for the indent.
    return Index >= 0 && Index < RecordCount() ? &records_[static_cast<size_t>(Index)] : nullptr;
}

int TWideCustomImgComboBox::ItemImageIndex(int Index) const {
    const TEnhComboItem* r = Record(Index);
    return r ? r->ImageIndex : -1;
}

int TWideCustomImgComboBox::ItemSelectedImageIndex(int Index) const {
    const TEnhComboItem* r = Record(Index);
    return r ? r->SelectedImageIndex : -1;
}

uint8_t TWideCustomImgComboBox::ItemIndent(int Index) const {
    const TEnhComboItem* r = Record(Index);
    return r ? r->Indent : 0;
}

int TWideCustomImgComboBox::ItemWidth(int Index) const {
    int width = fontMetrics().horizontalAdvance(itemText(Index));
    if (images_) width += images_->Width();
    // Text 50 wide, pictures 16 wide and indent 2 give 50 + 16 + 2×8 + 6 = 88.
    return width + ItemIndent(Index) * IndentWidth + 6;
}

QRect TWideCustomImgComboBox::TextRect(int Index, const QRect& Rect, bool InEdit) const {
    QRect r = Rect;
    // The edit field shows no indent; the list does.
    if (!InEdit) r.setLeft(r.left() + ItemIndent(Index) * IndentWidth);
    if (images_) r.setLeft(r.left() + images_->Width() + 4);
    const int textWidth = fontMetrics().horizontalAdvance(itemText(Index));
    // The text box is 4 pixels wider than the text but never extends past Rect: with Rect right
    // edge 99, left 30 and text 80 wide, the right edge stays 99.
    r.setRight(std::min(Rect.right(), r.left() + textWidth + 4));
    return r;
}

void TWideCustomImgComboBox::DrawItem(QPainter& Painter, int Index, const QRect& Rect,
                                      const TOwnerDrawState& State) {
    const QPalette& pal = palette();
    QColor brush = pal.color(QPalette::Base);
    QColor text = pal.color(QPalette::Text);
    if (State.Selected) {
        brush = pal.color(QPalette::Highlight);
        text = pal.color(QPalette::HighlightedText);
    }
    Painter.fillRect(Rect, brush);
    // With no current item, only the background is painted.
    if (Index < 0) {
        Painter.fillRect(Rect, brush);
        return;
    }
    // A set OnDrawItem replaces all item drawing after the background fill.
    if (OnDrawItem) {
        OnDrawItem(Painter, Index, Rect, State);
        return;
    }
    QRect r = Rect;
    if (!State.ComboEdit) r.setLeft(r.left() + ItemIndent(Index) * IndentWidth);
    if (images_) {
        const bool focused = State.Focused || State.Selected;
        // Focused or selected items use the selected picture.
        const int image = focused ? ItemSelectedImageIndex(Index) : ItemImageIndex(Index);
        // A picture index outside the list skips the picture, but the text is still drawn.
        if (image >= 0 && image < images_->Count()) {
            // save and restore confine the 40% disabled opacity and the highlight blend to the
            // picture.
            Painter.save();
            if (State.Disabled) Painter.setOpacity(0.4);
            images_->Draw(Painter, r.left() + 2, r.top(), image);
            if (focused && !State.ComboEdit) {
                // The focused picture is blended with the highlight colour.
                QColor blend = pal.color(QPalette::Highlight);
                // An alpha of 96 out of 255 tints the picture with the highlight at about 38%.
                blend.setAlpha(96);
                Painter.fillRect(QRect(r.left() + 2, r.top(), images_->Width(), images_->Height()), blend);
            }
            Painter.restore();
        }
    }
    const QRect textRect = TextRect(Index, Rect, State.ComboEdit);
    if (State.Disabled) {
        // A disabled item is drawn on the base colour, ignoring any selection colour.
        Painter.fillRect(textRect, pal.color(QPalette::Base));
        text = pal.color(QPalette::Dark); // the button-shadow colour
    } else {
        Painter.fillRect(textRect, brush);
    }
    Painter.setPen(text);
    Painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, itemText(Index));
    // The focus rectangle is drawn only in the list and surrounds just the text.
    if (State.Focused && !State.ComboEdit) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = textRect;
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &Painter, this);
    }
}
