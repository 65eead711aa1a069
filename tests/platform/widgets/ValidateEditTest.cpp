// The validating numeric edit: formats, the characters it takes and the clamping at the end.

#include "platform/widgets/ValidateEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QLocale>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Input row for the typing test: the field's format and minimum set-up, the text sent key by key,
// and whether the field is expected to show a refusal.
struct TypingCase {
    const char* name;
    TValidateDisplayFormat format;
    bool checkMin;
    double minValue;
    QString typed;
    // Compared with Refused(), with a non-empty SignText(), with a tooltip that holds the refusal
    // text and with a non-empty style sheet, so all four must agree.
    bool sign; // a refused text shows the sign on the field
};

// The field shows exactly what was typed; a text that is no number is marked, never cut down to
// another number.
TEST(ValidateEdit, KeepsWhatIsTypedAndMarksARefusal) {
    // Each row uses ',' as decimal separator. "-12" passes with no minimum checked and "-5" passes
    // above a checked minimum of -1000, but a checked minimum of 0 refuses the minus. Float rows
    // read '.' as a separator too, so "1.5" passes, while a second separator ("1,5,2") or a point
    // before the comma ("1.000,5") is refused.
    const TypingCase cases[] = {
        {"digits", TValidateDisplayFormat::Integer, false, 0, "123", false},
        {"letters", TValidateDisplayFormat::Integer, false, 0, "1a2b", true},
        {"minus without minimum", TValidateDisplayFormat::Integer, false, 0, "-12", false},
        {"minus with negative minimum", TValidateDisplayFormat::Integer, true, -1000, "-5", false},
        {"no minus with minimum 0", TValidateDisplayFormat::Integer, true, 0, "-5", true},
        {"minus only first", TValidateDisplayFormat::Integer, false, 0, "1-2", true},
        {"no separator in whole numbers", TValidateDisplayFormat::Integer, false, 0, "1,5", true},
        {"no point in whole numbers", TValidateDisplayFormat::Integer, false, 0, "12.5", true},
        {"blank", TValidateDisplayFormat::Integer, false, 0, "12 5", true},
        {"one separator in decimals", TValidateDisplayFormat::Float, false, 0, "1,5,2", true},
        {"thousands point", TValidateDisplayFormat::Float, false, 0, "1.000,5", true},
        {"point is a separator too", TValidateDisplayFormat::Float, false, 0, "1.5", false},
        {"comma", TValidateDisplayFormat::Float, false, 0, "12,5", false},
        {"exponent", TValidateDisplayFormat::Float, false, 0, "1e3", true},
    };
    for (const TypingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new edit for each row, so no refusal state or text carries over from the row before.
        TValidateEdit edit;
        edit.SetDecimalSeparator(QLatin1Char(','));
        edit.SetDisplayFormat(c.format);
        edit.SetCheckMinValue(c.checkMin);
        edit.SetMinValue(c.minValue);
        edit.SetRefusalText(QStringLiteral("Input invalid"));
        // Clearing first means the typed keys build the whole text, so text() can be compared with
        // typed as it stands.
        edit.clear();
        // keyClicks sends one key event per character, so the text passes through every partial
        // state ("1", "1a", "1a2"…) rather than arriving in one step.
        QTest::keyClicks(&edit, c.typed);
        EXPECT_EQ(edit.text(), c.typed);
        EXPECT_EQ(edit.Refused(), c.sign);
        EXPECT_EQ(!edit.SignText().isEmpty(), c.sign);
        EXPECT_EQ(edit.toolTip().contains(QStringLiteral("Input invalid")), c.sign);
        EXPECT_EQ(!edit.styleSheet().isEmpty(), c.sign);
    }
}

// A refused text holds the field: ending the edit leaves it as typed and the field stays
// Refused() with its sign, until the text is a number again (corrected, typed or pasted over,
// emptied and typed anew, or set by the program).
TEST(ValidateEdit, ARefusedEditIsHeldUntilItsTextIsANumber) {
    using TStep = std::function<void(TValidateEdit&)>;
    // Leaves the refused text as typed, so the row checks only what ending the edit does to it.
    const TStep none = [](TValidateEdit&) {};
    // Ctrl+A selects the whole text, so the keys that follow replace the refused text instead of
    // being added to it.
    const auto typeOverAll = [](const QString& text) {
        return TStep([text](TValidateEdit& e) {
            QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(&e, text);
        });
    };
    // Puts the text on the application clipboard and pastes it over a full selection; the
    // clipboard is shared, so this replaces whatever it held.
    const auto pasteOverAll = [](const QString& text) {
        return TStep([text](TValidateEdit& e) {
            QGuiApplication::clipboard()->setText(text);
            QTest::keyClick(&e, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(&e, Qt::Key_V, Qt::ControlModifier);
        });
    };
    // Moves to the end first, so each Backspace removes the last character: "12.5" becomes "12."
    // after one and "12" after two.
    const auto backspaces = [](int count) {
        return TStep([count](TValidateEdit& e) {
            QTest::keyClick(&e, Qt::Key_End);
            for (int i = 0; i < count; ++i) QTest::keyClick(&e, Qt::Key_Backspace);
        });
    };
    // shown is compared with text() after Return and Normalize(); refused is compared with
    // Refused(), the tooltip, the style sheet and the last RefusalChanged value.
    struct Row {
        const char* name;
        TValidateDisplayFormat format;
        QString typed;
        TStep then;
        QString shown; // after the step and the end of the edit
        bool refused;
    };
    // These rows use 3 decimal places, so accepted Float values show three places: "2,5" ends as
    // "2,500", SetValue(7.25) as "7,250", and "1e3" with its 'e' deleted ("13") as "13,000";
    // Integer rows end without places ("12", "40").
    const Row rows[] = {
        {"separator in whole millimetres", TValidateDisplayFormat::Integer, "12.5", none, "12.5", true},
        {"minus without sign", TValidateDisplayFormat::Integer, "-5", none, "-5", true},
        {"second separator", TValidateDisplayFormat::Float, "1,5,2", none, "1,5,2", true},
        {"letter", TValidateDisplayFormat::Float, "2kN", none, "2kN", true},
        {"rubbing out the last digit leaves a refused text", TValidateDisplayFormat::Integer, "12.5",
         backspaces(1), "12.", true},
        {"rubbing out the separator too corrects it", TValidateDisplayFormat::Integer, "12.5", backspaces(2),
         "12", false},
        {"the exponent deleted", TValidateDisplayFormat::Float, "1e3",
         [](TValidateEdit& e) {
             // Home then Right puts the cursor after the "1", so Delete removes the 'e' and leaves
             // "13".
             QTest::keyClick(&e, Qt::Key_Home);
             QTest::keyClick(&e, Qt::Key_Right);
             QTest::keyClick(&e, Qt::Key_Delete);
         },
         "13,000", false},
        {"typing on", TValidateDisplayFormat::Integer, "12.5",
         [](TValidateEdit& e) { QTest::keyClicks(&e, "0"); }, "12.50", true},
        {"all selected and typed over", TValidateDisplayFormat::Integer, "12.5", typeOverAll("12"), "12",
         false},
        {"all selected and pasted over", TValidateDisplayFormat::Integer, "12.5", pasteOverAll("12"), "12",
         false},
        {"a paste that is no number is kept", TValidateDisplayFormat::Integer, "12", pasteOverAll("1.5"),
         "1.5", true},
        {"a refused key over all the text", TValidateDisplayFormat::Integer, "12.5", typeOverAll("x"), "x",
         true},
        {"emptied and typed anew", TValidateDisplayFormat::Integer, "12.5",
         [](TValidateEdit& e) {
             // Ctrl+A and Delete empty the field before "40" is typed, so the text passes through
             // the empty state on its way back to a number.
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
        // With a minimum of 0 checked, a leading minus is refused in every row, which is why "-5"
        // stays refused.
        edit.SetCheckMinValue(true);
        edit.SetMinValue(0);
        edit.SetRefusalText(QStringLiteral("Input invalid"));
        // changes counts RefusalChanged signals and last holds the latest value; last starts
        // false, so a row that is never refused passes without any signal.
        int changes = 0;
        bool last = false;
        // The connection belongs to edit, which is destroyed at the end of the iteration together
        // with changes and last, so the captured locals outlive every signal the edit can send.
        QObject::connect(&edit, &TValidateEdit::RefusalChanged, [&](bool refused) {
            ++changes;
            last = refused;
        });
        // Selecting all first makes the typed text replace anything the field starts with.
        edit.selectAll();
        QTest::keyClicks(&edit, r.typed);
        r.then(edit);
        // Normalize() is called right after Return, so the end-of-edit formatting runs in any case
        // before text() is read.
        QTest::keyClick(&edit, Qt::Key_Return); // ends the edit
        edit.Normalize();
        EXPECT_EQ(edit.text(), r.shown);
        EXPECT_EQ(edit.Refused(), r.refused);
        EXPECT_EQ(edit.toolTip().contains(QStringLiteral("Input invalid")), r.refused);
        EXPECT_EQ(!edit.styleSheet().isEmpty(), r.refused);
        // Whoever waits for the refusal to end hears of it.
        EXPECT_EQ(last, r.refused);
        // Only a refused row must have seen a signal; an accepted row may have none, since last
        // already starts false.
        if (r.refused) {
            EXPECT_GE(changes, 1);
        }
    }
}

// The sign of a refusal says, after the program's words, a number the field takes in its own
// form and its limits with the unit, ticked on a line of its own; a whole-number field says that
// it takes whole units.
TEST(ValidateEdit, TheRefusalHintNamesANumberAndTheLimits) {
    // Row of the hint test: format, limits, unsigned input, separator and unit set up the field,
    // and sign is the whole SignText() expected after typing.
    struct Row {
        const char* name;
        TValidateDisplayFormat format;
        bool checkLimits;
        double min, max;
        bool unsignedInput;
        QChar separator;
        QString unit;
        QString typed;
        QString sign;
    };
    // The first line of each sign is the refusal text. With limits checked, an Integer field names
    // the range "4 – 500 mm" and the whole-units text. Without limits, a Float field shows a
    // sample number in its own separator, negative unless input is unsigned ("-12,5 kN" against
    // "12.5 kNm"). A text read as a grouped thousand ("1.000" with ',') offers both readings plus
    // the grouping text, and "1.000.00" gets only the sample.
    const Row rows[] = {
        {"plate thickness", TValidateDisplayFormat::Integer, true, 4, 500, false, QLatin1Char(','), "mm",
         "12.5", QStringLiteral("Input invalid\n\u2713 4 \u2013 500 mm, whole millimetres")},
        {"load, German", TValidateDisplayFormat::Float, false, 0, 0, false, QLatin1Char(','), "kN", "1e3",
         QStringLiteral("Input invalid\n\u2713 -12,5 kN")},
        {"load magnitude, English", TValidateDisplayFormat::Float, false, 0, 0, true, QLatin1Char('.'), "kNm",
         "1.000,5", QStringLiteral("Input invalid\n\u2713 12.5 kNm")},
        {"grouped thousand, German", TValidateDisplayFormat::Float, false, 0, 0, false, QLatin1Char(','),
         "kN", "1.000",
         QStringLiteral("Input invalid\n\u2713 1000 kN  \u2713 1,000 kN, without thousands separator")},
        {"grouped thousand, English", TValidateDisplayFormat::Float, false, 0, 0, true, QLatin1Char('.'),
         "kNm", "12,500",
         QStringLiteral("Input invalid\n\u2713 12500 kNm  \u2713 12.500 kNm, without thousands separator")},
        // Typed on from a grouped thousand, the sign names what the whole text may mean.
        {"grouped million, English", TValidateDisplayFormat::Float, false, 0, 0, true, QLatin1Char('.'), "kN",
         "1,000,000", QStringLiteral("Input invalid\n\u2713 1000000 kN, without thousands separator")},
        {"grouped thousand with decimals, English", TValidateDisplayFormat::Float, false, 0, 0, true,
         QLatin1Char('.'), "kN", "1,000.5",
         QStringLiteral("Input invalid\n\u2713 1000.5 kN, without thousands separator")},
        {"grouped million, German", TValidateDisplayFormat::Float, false, 0, 0, false, QLatin1Char(','), "kN",
         "1.000.000", QStringLiteral("Input invalid\n\u2713 1000000 kN, without thousands separator")},
        {"grouped thousand with decimals, German", TValidateDisplayFormat::Float, false, 0, 0, false,
         QLatin1Char(','), "kN", "1.000,5",
         QStringLiteral("Input invalid\n\u2713 1000,5 kN, without thousands separator")},
        {"no grouped number after a grouped thousand", TValidateDisplayFormat::Float, false, 0, 0, false,
         QLatin1Char(','), "kN", "1.000.00", QStringLiteral("Input invalid\n\u2713 -12,5 kN")},
        {"grouped thousand in whole millimetres", TValidateDisplayFormat::Integer, true, 4, 500, false,
         QLatin1Char(','), "mm", "1.000",
         QStringLiteral("Input invalid\n\u2713 4 \u2013 500 mm, whole millimetres")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TValidateEdit edit;
        edit.SetDecimalSeparator(r.separator);
        edit.SetDisplayFormat(r.format);
        edit.SetCheckMinValue(r.checkLimits);
        edit.SetCheckMaxValue(r.checkLimits);
        edit.SetMinValue(r.min);
        edit.SetMaxValue(r.max);
        edit.SetUnsignedInput(r.unsignedInput);
        edit.SetUnit(r.unit);
        edit.SetRefusalText(QStringLiteral("Input invalid"));
        edit.SetWholeUnitsText(QStringLiteral("whole millimetres"));         // for whole-number fields only
        edit.SetGroupingText(QStringLiteral("without thousands separator")); // for grouped thousands only
        // A tooltip set before typing stays in front: the expected tooltip is "Thickness", a
        // newline, then the sign.
        edit.setToolTip(QStringLiteral("Thickness"));
        edit.clear();
        QTest::keyClicks(&edit, r.typed);
        EXPECT_EQ(edit.SignText(), r.sign);
        EXPECT_EQ(edit.toolTip(), QStringLiteral("Thickness\n") + r.sign);
    }
}

// Both separators read as the decimal separator, whatever the edit shows; a paste that is no
// number is kept as pasted and refused, never joined into another number.
TEST(ValidateEdit, BothSeparatorsAndWholePastes) {
    // value is what Value() must return after the insert; every refused row expects 0.
    struct Row {
        QChar separator;
        QString pasted;
        double value;
        bool refused;
    };
    // 309 nines make a number above the largest double (about 1.8e308), so it is refused although
    // every character is a digit; "1e9" is refused for its exponent and "1.2.3" for its second
    // separator.
    const Row rows[] = {
        {QLatin1Char('.'), "12,5", 12.5, false}, {QLatin1Char('.'), "12.5", 12.5, false},
        {QLatin1Char(','), "12.5", 12.5, false}, {QLatin1Char(','), "1e9", 0, true},
        {QLatin1Char(','), "1.2.3", 0, true},    {QLatin1Char('.'), QString(309, QLatin1Char('9')), 0, true},
    };
    for (const Row& r : rows) {
        // Only the first 12 characters go into the trace, so the 309-digit row stays readable in a
        // failure message.
        SCOPED_TRACE(r.pasted.left(12).toStdString());
        TValidateEdit edit;
        edit.SetDisplayFormat(TValidateDisplayFormat::Float);
        edit.SetDecimalPlaces(3);
        edit.SetDecimalSeparator(r.separator);
        edit.clear();
        // insert() puts the whole string in at once, as a paste does, so each row checks how a
        // complete text is read rather than how it builds up.
        edit.insert(r.pasted);
        EXPECT_EQ(edit.text(), r.pasted);
        EXPECT_DOUBLE_EQ(edit.Value(), r.value);
        EXPECT_EQ(edit.Refused(), r.refused);
        EXPECT_EQ(edit.SignText().isEmpty(), !r.refused);
    }
}

// A value cut to a limit is what the field shows, and the sign says why.
TEST(ValidateEdit, ClampedValueIsShownWithItsReason) {
    // sign is both what Normalize() returns and what SignText() shows afterwards; an empty sign
    // means the value was not cut.
    struct Row {
        double min, max;
        QString typed;
        QString shown;
        QString sign;
    };
    // "0" under a minimum of 4 is shown as "4" with "0 → 4 mm  (4 – 500 mm)"; "99999" over a
    // maximum of 2000 becomes "2000"; "120" lies inside 0 – 2000 and gets no sign.
    const Row rows[] = {
        {4, 500, "0", "4", QStringLiteral("0 \u2192 4 mm  (4 \u2013 500 mm)")},
        {0, 2000, "99999", "2000", QStringLiteral("99999 \u2192 2000 mm  (0 \u2013 2000 mm)")},
        {0, 2000, "120", "120", QString()},
    };
    for (const Row& r : rows) {
        TValidateEdit edit;
        edit.SetCheckMinValue(true);
        edit.SetCheckMaxValue(true);
        edit.SetMinValue(r.min);
        edit.SetMaxValue(r.max);
        edit.SetUnit(QStringLiteral("mm"));
        edit.clear();
        QTest::keyClicks(&edit, r.typed);
        // Normalize() returns the sign it sets, so the same expected string serves for its result
        // and for SignText().
        EXPECT_EQ(edit.Normalize(), r.sign);
        EXPECT_EQ(edit.text(), r.shown);
        EXPECT_EQ(edit.SignText(), r.sign);
        EXPECT_EQ(edit.Normalize(), r.sign); // a second end of the edit still names the cut
        // The note goes with the next edit.
        QTest::keyClicks(&edit, "1");
        EXPECT_TRUE(edit.SignText().isEmpty());
    }
}

// A value the field's decimal places turn into another number is shown as kept, and the sign
// names the step, as a cut value's names the limit; a value the places keep has no sign.
TEST(ValidateEdit, AValueThePlacesChangeIsShownWithItsStep) {
    // trailingZeros decides whether shown is padded to the three decimal places or cut after its
    // last non-zero digit.
    struct Row {
        QString typed;
        bool trailingZeros;
        QString shown;
        double value;
        QString sign;
    };
    // Three places give a step of 0,001. "0,0004" rounds to 0 and shows as "0,000", or "0" without
    // trailing zeros, and the sign writes the typed text with the field's separator even when
    // "0.0004" was typed. "-1,23456" becomes -1.235. "12,5" and "12,5000" keep 12.5 and get no
    // sign.
    const Row rows[] = {
        {"0,0004", true, "0,000", 0, QStringLiteral("0,0004 \u2192 0,000 kN  (precision 0,001 kN)")},
        {"0.0004", false, "0", 0, QStringLiteral("0,0004 \u2192 0 kN  (precision 0,001 kN)")},
        {"-1,23456", true, "-1,235", -1.235,
         QStringLiteral("-1,23456 \u2192 -1,235 kN  (precision 0,001 kN)")},
        {"12,5", true, "12,500", 12.5, QString()},
        {"12,5000", true, "12,500", 12.5, QString()},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.typed.toStdString());
        TValidateEdit edit;
        edit.SetDecimalSeparator(QLatin1Char(','));
        edit.SetDisplayFormat(TValidateDisplayFormat::Float);
        edit.SetDecimalPlaces(3);
        edit.SetTrailingZeros(r.trailingZeros);
        edit.SetUnit(QStringLiteral("kN"));
        edit.SetStepText(QStringLiteral("precision"));
        edit.clear();
        QTest::keyClicks(&edit, r.typed);
        EXPECT_EQ(edit.Normalize(), r.sign);
        EXPECT_EQ(edit.text(), r.shown);
        EXPECT_DOUBLE_EQ(edit.Value(), r.value);
        EXPECT_EQ(edit.SignText(), r.sign);
        EXPECT_EQ(edit.Normalize(), r.sign); // a second end of the edit still names it
    }
}

// Under a locale whose separator the program cannot write (U+066B in Arabic and Persian
// locales) a field shows the point, and it takes what it shows.
TEST(ValidateEdit, AFieldTakesWhatItShowsUnderEveryLocale) {
    struct Row {
        const char* locale;
        QChar shown;
    };
    // The Arabic and Persian locales get '.', de_CH also '.', while de_DE and fr_FR get ','. The
    // edit sets no separator, so DecimalSeparator() comes from the default locale in force when it
    // is built.
    const Row rows[] = {{"ar_EG", QLatin1Char('.')}, {"fa_IR", QLatin1Char('.')},
                        {"de_DE", QLatin1Char(',')}, {"de_CH", QLatin1Char('.')},
                        {"fr_FR", QLatin1Char(',')}, {"en_US", QLatin1Char('.')}};
    // QLocale::setDefault changes every later default-built QLocale in the process, so the
    // starting locale is saved here and restored after the loop to keep it out of other tests.
    const QLocale saved;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(r.locale)));
        TValidateEdit edit;
        edit.SetDisplayFormat(TValidateDisplayFormat::Float);
        edit.SetDecimalPlaces(3);
        edit.SetValue(1500);
        EXPECT_EQ(edit.DecimalSeparator(), r.shown);
        // 1500 with three places is "1500", the separator and "000", with no thousands grouping in
        // any of these locales.
        EXPECT_EQ(edit.text(), QStringLiteral("1500") + r.shown + QStringLiteral("000"));
        EXPECT_FALSE(edit.Refused());
        EXPECT_DOUBLE_EQ(edit.Value(), 1500);
    }
    QLocale::setDefault(saved);
}

// value is read with Value() straight after setText; normalized is the text after Normalize().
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
    // Value() applies the limits but not the places: "2500" under a maximum of 2000 reads 2000,
    // while "1,23456" reads 1.23456 and shows "1,235" only after Normalize(). An empty text and a
    // lone minus both read 0.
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
        // setText puts the text in one step without key events, so the values come from reading a
        // finished text.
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

// The maximum is applied when the focus leaves: a second edit in the same window takes the focus,
// and events are processed before "2500" must read "2000".
TEST(ValidateEdit, LeavingTheEditClamps) {
    QWidget window;
    auto* edit = new TValidateEdit(&window);
    auto* other = new TValidateEdit(&window);
    other->move(0, 40);
    edit->SetCheckMaxValue(true);
    edit->SetMaxValue(2000);
    // The window has to be shown and active for setFocus() to take, which the ASSERT checks before
    // the test goes on.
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
