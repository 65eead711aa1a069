// The colour scheme applied to a virtual string tree.

#include "project/ui/TreeColors.h"

#include "platform/widgets/VirtualTrees.h"
#include "project/ColorParameters.h"

#include <QApplication>

#include <gtest/gtest.h>

TEST(TreeColors, ApplyTreeColorsTakesTheSchemeSlots) {
    QWidget window;
    TVirtualStringTree* tree = new TVirtualStringTree(&window);
    TQuelvoColors colors;
    // Scheme values hold red in the low byte, so 0x00102030 comes back as QColor(0x30, 0x20,
    // 0x10); each slot gets distinct bytes to show which tree colours it feeds.
    colors.SetColor(ColorBackground, 0x00102030);
    colors.SetColor(ColorTreeLines, 0x00405060);
    colors.SetColor(ColorTreeText, 0x00010203);
    colors.SetColor(ColorTreeHeader, 0x00AABBCC);
    colors.SetColor(ColorHotTrack, 0x00112233);
    ApplyTreeColors(colors, tree);
    const TVTColors& c = tree->Colors();
    EXPECT_EQ(c.Color, QColor(0x30, 0x20, 0x10));
    EXPECT_EQ(c.BorderColor, QColor(0x30, 0x20, 0x10));
    // The one tree-lines slot feeds the drop mark, tree lines and grid lines alike.
    EXPECT_EQ(c.DropMarkColor, QColor(0x60, 0x50, 0x40));
    EXPECT_EQ(c.TreeLineColor, QColor(0x60, 0x50, 0x40));
    EXPECT_EQ(c.GridLineColor, QColor(0x60, 0x50, 0x40));
    EXPECT_EQ(c.FontColor, QColor(0x03, 0x02, 0x01));
    EXPECT_EQ(c.HeaderColor, QColor(0xCC, 0xBB, 0xAA));
    EXPECT_EQ(c.HeaderHotColor, QColor(0x33, 0x22, 0x11));
    // The background also reaches the widget palette's Base role, not only the tree's own colour
    // set.
    EXPECT_EQ(tree->palette().color(QPalette::Base), QColor(0x30, 0x20, 0x10));
    // A system slot such as the button face resolves to the running application's palette, not to
    // a stored value.
    EXPECT_EQ(ColorFromSchemeValue(ColorBtnFace), QApplication::palette().color(QPalette::Button));
    ApplyTreeColors(colors, nullptr); // nothing for no tree
}
