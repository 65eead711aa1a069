// The owner-drawn combo box: items and the edit field go through DrawItem.

#include "platform/widgets/OwnerDrawComboBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(OwnerDrawComboBox, TheEditFieldIsDrawnByTheControl) {
    TOwnerDrawComboBox combo;
    combo.resize(202, 22);
    combo.addItem("one");
    combo.addItem("two");
    combo.setCurrentIndex(1);
    std::vector<std::pair<int, bool>> drawn;
    // Each call is recorded in order as its index and whether it draws the edit field; the green
    // fill lets the grabbed image show that the callback's painting is what appears on screen.
    combo.OnDrawItem = [&](QPainter& p, int index, const QRect& r, const TOwnerDrawState& state) {
        drawn.emplace_back(index, state.ComboEdit);
        p.fillRect(r, QColor(10, 200, 30));
    };
    const QImage shot = combo.grab().toImage();
    ASSERT_FALSE(drawn.empty());
    // Grabbing paints the whole control, so the last call drawn is the edit field showing the
    // current item, index 1.
    EXPECT_EQ(drawn.back(), std::make_pair(1, true));
    EXPECT_EQ(shot.pixelColor(10, 11), QColor(10, 200, 30));
}

TEST(OwnerDrawComboBox, DropDownWidthIsAtLeastTheControlsWidth) {
    TOwnerDrawComboBox combo;
    combo.resize(202, 22);
    // A width of 150, narrower than the 202 control, is raised to 202, while 300 is kept as asked.
    combo.SetDropDownWidth(150);
    EXPECT_EQ(combo.DropDownWidth(), 202);
    combo.SetDropDownWidth(300);
    EXPECT_EQ(combo.DropDownWidth(), 300);
    combo.SetItemHeight(20);
    EXPECT_EQ(combo.ItemHeight(), 20);
    // The item height must reach the view's delegate as well, so each row in the list is 20 high.
    EXPECT_EQ(
        combo.view()->itemDelegate()->sizeHint(QStyleOptionViewItem(), combo.model()->index(0, 0)).height(),
        20);
}

} // namespace
