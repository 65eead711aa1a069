// The picture combo box: records kept with the items, pictures, text position, drop-down width
// and the disabled flat look.

#include "app/widgets/WidePicCombo.h"
#include "platform/widgets/ImageList.h"
#include "tests/support/ShownText.h"

#include <QApplication>
#include <QEnterEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Each test gets a 202×22 combo on its own parent widget, with an image list of 42 red 16×16
// pictures. Any index from 0 to 41 therefore names a picture, and a red pixel shows where a
// picture was drawn.
class PicCombo : public ::testing::Test {
protected:
    void SetUp() override {
        QImage red(16, 16, QImage::Format_ARGB32);
        red.fill(QColor(255, 0, 0));
        for (int i = 0; i < 42; ++i) images.Add(red);
        combo = new TWideImgComboBox(&parent);
        combo->resize(202, 22);
        combo->SetImages(&images);
    }
    // Paints one item through the combo's own DrawItem into a black 202×16 image. Disabled follows
    // the control, so a disabled combo takes its disabled drawing path; edit chooses the
    // edit-field look.
    QImage DrawItem(int index, bool edit) {
        QImage image(202, 16, QImage::Format_ARGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        TOwnerDrawState state;
        state.ComboEdit = edit;
        state.Disabled = !combo->isEnabled();
        combo->DrawItem(painter, index, QRect(0, 0, 202, 16), state);
        return image;
    }
    QWidget parent;
    TImageList images{16, 16};
    TWideImgComboBox* combo = nullptr;
};

TEST_F(PicCombo, AnItemWithoutPictureKeepsThePictureSlot) {
    const int index = combo->AddItem(QStringLiteral("All"), QVariant(0.0), -1, 0, -1);
    EXPECT_EQ(combo->ItemImageIndex(index), -1);
    EXPECT_EQ(combo->ItemSelectedImageIndex(index), -1);
    const QImage drawn = DrawItem(index, false);
    // Pixel (8, 8) is the middle of the 16-pixel picture slot at the left edge.
    EXPECT_NE(drawn.pixelColor(8, 8), QColor(255, 0, 0)); // no picture
    EXPECT_EQ(drawn.pixelColor(8, 8), combo->palette().color(QPalette::Base));
    // With no picture, the text still starts after the 16-pixel slot plus a 4-pixel gap, at 20.
    EXPECT_EQ(combo->TextRect(index, QRect(0, 0, 202, 16), false).left(), 16 + 4);
    combo->SetItemImages(index, 0, -1, 2);
    // An indent of 2 shifts the text by 2 × 8 pixels, to 36.
    EXPECT_EQ(combo->TextRect(index, QRect(0, 0, 202, 16), false).left(), 2 * 8 + 16 + 4);
    // The picture starts 2 pixels after the 16-pixel indent, so its middle column is 16 + 2 + 8 =
    // 26.
    EXPECT_EQ(DrawItem(index, false).pixelColor(2 * 8 + 2 + 8, 8), QColor(255, 0, 0));
}

TEST_F(PicCombo, SetItemImagesWithoutSelectedImageUsesTheImage) {
    combo->AddItem(QStringLiteral("8 mm"), QVariant(8.0), -1);
    combo->SetItemImages(0, 41, -1, 0);
    EXPECT_EQ(combo->ItemImageIndex(0), 41);
    EXPECT_EQ(combo->ItemSelectedImageIndex(0), 41);
    EXPECT_EQ(combo->ItemIndent(0), 0);
    combo->SetItemImages(0, 41, 3, 1);
    EXPECT_EQ(combo->ItemSelectedImageIndex(0), 3);
    EXPECT_EQ(combo->ItemIndent(0), 1);
}

TEST_F(PicCombo, DropDownWidthIsNeverBelowTheControlsWidth) {
    // 150 is below the control's width of 202, so the width is raised to 202.
    combo->SetDropDownWidth(150);
    EXPECT_EQ(combo->DropDownWidth(), 202);
}

TEST_F(PicCombo, RecordsFollowTheItems) {
    for (int i = 0; i < 5; ++i) combo->AddItem(QString::number(i), QVariant(), i);
    // Item i carries image i. Inserting at 1 moves the old item 1 (image 1) to index 2, and
    // removing index 1 brings it back.
    combo->InsertItem(1, QStringLiteral("filter"), QVariant(-1.0), 7);
    EXPECT_EQ(combo->RecordCount(), 6);
    EXPECT_EQ(combo->ItemImageIndex(1), 7);
    EXPECT_EQ(combo->ItemImageIndex(2), 1);
    combo->removeItem(1);
    EXPECT_EQ(combo->ItemImageIndex(1), 1);
    // After clear, new items must start a fresh record list whose length matches count().
    combo->clear();
    EXPECT_EQ(combo->RecordCount(), 0);
    for (int i = 0; i < 3; ++i) combo->AddItem(QString::number(i), QVariant(), -1);
    EXPECT_EQ(combo->RecordCount(), 3);
    EXPECT_EQ(combo->count(), 3);
}

// The tooltip of an item the control cuts shows its text (a catalogue's name) as it is.
TEST_F(PicCombo, TheTooltipOfACutItemShowsItsTextAsItIs) {
    // The text holds markup and an unclosed comment opener. ShownText must give it back character
    // for character, not rendered.
    const QString name = QStringLiteral("<b>HEA 100</b> <font color=\"red\">rolled section</font><!--");
    combo->Tooltip = true;
    combo->AddItem(name, QVariant(), -1);
    combo->setCurrentIndex(0);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(combo, &enter);
    EXPECT_EQ(ShownText(combo->toolTip()), name);
}

TEST_F(PicCombo, ADisabledFlatControlShowsButtonShadowTextOnItsParentsColour) {
    QPalette parentPalette = parent.palette();
    parentPalette.setColor(QPalette::Window, QColor(10, 120, 30));
    parent.setPalette(parentPalette);
    // A bold 14-pixel font gives the glyphs enough pixels for the shadow colour to be found among
    // them.
    QFont big = combo->font();
    big.setPixelSize(14);
    big.setBold(true);
    combo->setFont(big);
    combo->AddItem(QStringLiteral("MMMM"), QVariant(), -1);
    combo->setCurrentIndex(0);
    ASSERT_TRUE(combo->Flat());
    combo->setEnabled(false);
    EXPECT_EQ(combo->palette().color(QPalette::Base), QColor(10, 120, 30));
    const QImage drawn = DrawItem(0, true);
    const QRect text = combo->TextRect(0, QRect(0, 0, 202, 16), true);
    const QColor shadow = combo->palette().color(QPalette::Dark);
    bool textInShadow = false;
    // Any single pixel in the text rectangle that has the Dark colour counts as shadowed text.
    for (int x = text.left(); x <= text.right() && !textInShadow; ++x)
        for (int y = 0; y < 16 && !textInShadow; ++y) textInShadow = drawn.pixelColor(x, y) == shadow;
    EXPECT_TRUE(textInShadow);
    // Three pixels right of the text rectangle only the background shows, in the parent's green.
    EXPECT_EQ(drawn.pixelColor(text.right() + 3, 8), QColor(10, 120, 30));
    combo->setEnabled(true);
    EXPECT_NE(combo->palette().color(QPalette::Base), QColor(10, 120, 30)); // restored
}

} // namespace
