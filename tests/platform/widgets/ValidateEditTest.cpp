// The validating numeric edit: formats, the characters it takes and the clamping at the end.

#include "platform/widgets/ValidateEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

struct TypingCase {
    const char* name;
    TValidateDisplayFormat format;
    bool checkMin;
    double minValue;
    QString typed;
    QString shown;
    bool sign; // a refused character leaves the sign on the field
};

TEST(ValidateEdit, RefusesWhatCannotFormANumberWithASign) {
    const TypingCase cases[] = {
        {"digits", TValidateDisplayFormat::Integer, false, 0, "123", "123", false},
        {"letter refused", TValidateDisplayFormat::Integer, false, 0, "1a2b", "12", true},
        {"minus without minimum", TValidateDisplayFormat::Integer, false, 0, "-12", "-12", false},
        {"minus with negative minimum", TValidateDisplayFormat::Integer, true, -1000, "-5", "-5", false},
        {"no minus with minimum 0", TValidateDisplayFormat::Integer, true, 0, "-5", "5", true},
        {"minus only first", TValidateDisplayFormat::Integer, false, 0, "1-2", "12", true},
        {"no separator in whole numbers", TValidateDisplayFormat::Integer, false, 0, "1,5", "15", true},
        {"no point in whole numbers", TValidateDisplayFormat::Integer, false, 0, "12.5", "125", true},
        {"one separator in decimals", TValidateDisplayFormat::Float, false, 0, "1,5,2", "1,52", true},
        {"point after comma", TValidateDisplayFormat::Float, false, 0, "1,5.2", "1,52", true},
        {"point is a separator too", TValidateDisplayFormat::Float, false, 0, "1.5", "1.5", false},
        {"comma", TValidateDisplayFormat::Float, false, 0, "12,5", "12,5", false},
        {"exponent refused", TValidateDisplayFormat::Float, false, 0, "1e9", "19", true},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        TValidateEdit edit;
        edit.SetDecimalSeparator(QLatin1Char(','));
        edit.SetDisplayFormat(c.format);
        edit.SetCheckMinValue(c.checkMin);
        edit.SetMinValue(c.minValue);
        edit.SetRefusalText(QStringLiteral("Input invalid"));
        edit.clear();
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text(), c.shown);
        EXPECT_EQ(!edit.SignText().isEmpty(), c.sign);
        EXPECT_EQ(edit.toolTip().contains(QStringLiteral("Input invalid")), c.sign);
        EXPECT_EQ(!edit.styleSheet().isEmpty(), c.sign);
    }
}

// A refused character holds the field: its text is not the number meant, so ending the edit
// leaves it and the field stays Refused() with its sign, until the text is new (emptied, or
// all selected and typed or pasted over, or set by the program).
TEST(ValidateEdit, ARefusedEditIsHeldUntilItsTextIsNew) {
    using TStep = std::function<void(TValidateEdit&)>;
    const TStep none = [](TValidateEdit&) {};
    const auto typeOverAll = [](const QString& text) {
        return TStep([text](TValidateEdit& e) {
            QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(&e, text);
        });
    };
    const auto pasteOverAll = [](const QString& text) {
        return TStep([text](TValidateEdit& e) {
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        });
    };
    struct Row {
        const char* name;
        TValidateDisplayFormat format;
        QString typed;
        TStep then;
        QString shown; // after the step and the end of the edit
        bool refused;
    };
    const Row rows[] = {
        {"separator in whole millimetres", TValidateDisplayFormat::Integer, "12.5", none, "125", true},
        {"minus without sign", TValidateDisplayFormat::Integer, "-5", none, "5", true},
        {"second separator", TValidateDisplayFormat::Float, "1,5,2", none, "1,52", true},
        {"letter", TValidateDisplayFormat::Float, "2kN", none, "2", true},
        {"rubbing out the last digit is no new text", TValidateDisplayFormat::Integer, "12.5",
         [](TValidateEdit& e) {
             QTest::keyClick(&e, Qt::Key_End);
             QTest::keyClick(&e, Qt::Key_Backspace);
         },
         "12", true},
        {"typing on", TValidateDisplayFormat::Integer, "12.5",
         [](TValidateEdit& e) { QTest::keyClicks(&e, "0"); }, "1250", true},
        {"all selected and typed over", TValidateDisplayFormat::Integer, "12.5", typeOverAll("12"), "12",
         false},
        {"all selected and pasted over", TValidateDisplayFormat::Integer, "12.5", pasteOverAll("12"), "12",
         false},
        {"a paste that is no number keeps the hold", TValidateDisplayFormat::Integer, "12.5",
         pasteOverAll("1.5"), "125", true},
        {"a refused key over all the text keeps the hold", TValidateDisplayFormat::Integer, "12.5",
         typeOverAll("x"), "125", true},
        {"emptied and typed anew", TValidateDisplayFormat::Integer, "12.5",
         [](TValidateEdit& e) {
             QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
             QTest::keyClick(&e, Qt::Key_Delete);
             QTest::keyClicks(&e, "40");
         },
         "40", false},
        {"a value set by the program", TValidateDisplayFormat::Float, "1,5,2",
         [](TValidateEdit& e) { e.SetValue(7.25); }, "7,250", false},
        {"no refusal", TValidateDisplayFormat::Float, "2,5", none, "2,500", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TValidateEdit edit;
        edit.SetDecimalSeparator(QLatin1Char(','));
        edit.SetDisplayFormat(r.format);
        edit.SetDecimalPlaces(3);
        edit.SetCheckMinValue(true);
        edit.SetMinValue(0);
        edit.SetRefusalText(QStringLiteral("Input invalid"));
        edit.selectAll();
        QTest::keyClicks(&edit, r.typed);
        r.then(edit);
        QTest::keyClick(&edit, Qt::Key_Return); // ends the edit
        edit.Normalize();
        EXPECT_EQ(edit.text(), r.shown);
        EXPECT_EQ(edit.Refused(), r.refused);
        EXPECT_EQ(edit.toolTip().contains(QStringLiteral("Input invalid")), r.refused);
        EXPECT_EQ(!edit.styleSheet().isEmpty(), r.refused);
    }
}

// Both separators read as the decimal separator, whatever the edit shows; a paste that is no
// number is refused whole, never joined into another number.
TEST(ValidateEdit, BothSeparatorsAndWholePastes) {
    struct Row {
        QChar separator;
        QString pasted;
        QString shown;
        double value;
    };
    const Row rows[] = {
        {QLatin1Char('.'), "12,5", "12,5", 12.5}, {QLatin1Char('.'), "12.5", "12.5", 12.5},
        {QLatin1Char(','), "12.5", "12.5", 12.5}, {QLatin1Char(','), "1e9", "", 0},
        {QLatin1Char(','), "1.2.3", "", 0},       {QLatin1Char('.'), QString(309, QLatin1Char('9')), "", 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pasted.left(12).toStdString());
        TValidateEdit edit;
        edit.SetDisplayFormat(TValidateDisplayFormat::Float);
        edit.SetDecimalPlaces(3);
        edit.SetDecimalSeparator(r.separator);
        edit.clear();
        edit.insert(r.pasted);
        EXPECT_EQ(edit.text(), r.shown);
        EXPECT_DOUBLE_EQ(edit.Value(), r.value);
        EXPECT_EQ(edit.SignText().isEmpty(), r.shown == r.pasted);
    }
}

// A value cut to a limit is what the field shows, and the sign says why.
TEST(ValidateEdit, ClampedValueIsShownWithItsReason) {
    struct Row {
        double min, max;
        QString typed;
        QString shown;
        QString sign;
    };
    const Row rows[] = {
        {4, 500, "0", "4", QStringLiteral("0 \u2192 4  [4 \u2026 500]")},
        {0, 2000, "99999", "2000", QStringLiteral("99999 \u2192 2000  [0 \u2026 2000]")},
        {0, 2000, "120", "120", QString()},
    };
    for (const Row& r : rows) {
        TValidateEdit edit;
        edit.SetCheckMinValue(true);
        edit.SetCheckMaxValue(true);
        edit.SetMinValue(r.min);
        edit.SetMaxValue(r.max);
        edit.clear();
        QTest::keyClicks(&edit, r.typed);
        edit.Normalize();
        EXPECT_EQ(edit.text(), r.shown);
        EXPECT_EQ(edit.SignText(), r.sign);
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
