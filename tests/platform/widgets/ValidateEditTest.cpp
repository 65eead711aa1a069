// The validating numeric edit: formats, the characters it takes and the clamping at the end.

#include "platform/widgets/ValidateEdit.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct TypingCase {
    const char* name;
    TValidateDisplayFormat format;
    bool checkMin;
    double minValue;
    QString typed;
    QString shown;
};

TEST(ValidateEdit, RefusesWhatCannotFormANumber) {
    const TypingCase cases[] = {
        {"digits", TValidateDisplayFormat::Integer, false, 0, "123", "123"},
        {"letters dropped", TValidateDisplayFormat::Integer, false, 0, "1a2b", "12"},
        {"minus without minimum", TValidateDisplayFormat::Integer, false, 0, "-12", "-12"},
        {"minus with negative minimum", TValidateDisplayFormat::Integer, true, -1000, "-5", "-5"},
        {"no minus with minimum 0", TValidateDisplayFormat::Integer, true, 0, "-5", "5"},
        {"minus only first", TValidateDisplayFormat::Integer, false, 0, "1-2", "12"},
        {"no separator in whole numbers", TValidateDisplayFormat::Integer, false, 0, "1,5", "15"},
        {"one separator in decimals", TValidateDisplayFormat::Float, false, 0, "1,5,2", "1,52"},
        {"point is not this separator", TValidateDisplayFormat::Float, false, 0, "1.5", "15"},
    };
    for (const TypingCase& c : cases) {
        TValidateEdit edit;
        edit.SetDecimalSeparator(QLatin1Char(','));
        edit.SetDisplayFormat(c.format);
        edit.SetCheckMinValue(c.checkMin);
        edit.SetMinValue(c.minValue);
        edit.clear();
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text(), c.shown) << c.name;
    }
}

struct ValueCase {
    const char* name;
    TValidateDisplayFormat format;
    int places;
    bool trailingZeros;
    bool checkMin, checkMax;
    double minValue, maxValue;
    QString text;
    double value;
    QString normalized;
};

TEST(ValidateEdit, ValuesAreClampedAndShownInTheFormat) {
    const ValueCase cases[] = {
        {"whole number", TValidateDisplayFormat::Integer, 0, true, true, true, 0, 2000, "300", 300, "300"},
        {"above maximum", TValidateDisplayFormat::Integer, 0, true, true, true, 0, 2000, "2500", 2000,
         "2000"},
        {"below minimum", TValidateDisplayFormat::Integer, 0, true, true, true, 4, 500, "2", 4, "4"},
        {"maximum switched off", TValidateDisplayFormat::Integer, 0, true, true, false, 4, 500, "900", 900,
         "900"},
        {"empty is 0", TValidateDisplayFormat::Integer, 0, true, false, false, 0, 0, "", 0, "0"},
        {"lone minus is 0", TValidateDisplayFormat::Integer, 0, true, false, false, 0, 0, "-", 0, "0"},
        {"three places", TValidateDisplayFormat::Float, 3, true, false, false, 0, 0, "-12,5", -12.5,
         "-12,500"},
        {"rounded to places", TValidateDisplayFormat::Float, 3, true, false, false, 0, 0, "1,23456", 1.23456,
         "1,235"},
        {"without trailing zeros", TValidateDisplayFormat::Float, 3, false, false, false, 0, 0, "2,50", 2.5,
         "2,5"},
        {"negative limits", TValidateDisplayFormat::Integer, 0, true, true, true, -1000, 1000, "-1500", -1000,
         "-1000"},
    };
    for (const ValueCase& c : cases) {
        TValidateEdit edit;
        edit.SetDecimalSeparator(QLatin1Char(','));
        edit.SetDisplayFormat(c.format);
        edit.SetDecimalPlaces(c.places);
        edit.SetTrailingZeros(c.trailingZeros);
        edit.SetCheckMinValue(c.checkMin);
        edit.SetCheckMaxValue(c.checkMax);
        edit.SetMinValue(c.minValue);
        edit.SetMaxValue(c.maxValue);
        edit.setText(c.text);
        EXPECT_DOUBLE_EQ(edit.Value(), c.value) << c.name;
        edit.Normalize();
        EXPECT_EQ(edit.text(), c.normalized) << c.name;
    }
}

TEST(ValidateEdit, WholeNumbersRoundHalfToEven) {
    TValidateEdit edit;
    edit.SetValue(12.5);
    EXPECT_EQ(edit.text(), "12");
    edit.SetValue(13.5);
    EXPECT_EQ(edit.text(), "14");
    EXPECT_EQ(edit.AsInteger(), 14);
}

TEST(ValidateEdit, LeavingTheEditClamps) {
    QWidget window;
    auto* edit = new TValidateEdit(&window);
    auto* other = new TValidateEdit(&window);
    other->move(0, 40);
    edit->SetCheckMaxValue(true);
    edit->SetMaxValue(2000);
    window.show();
    QApplication::processEvents();
    window.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(edit->hasFocus());
    edit->setText("2500");
    other->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), "2000");
}

} // namespace
