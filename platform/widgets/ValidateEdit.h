#pragma once
// A numeric edit field: whole numbers or decimals with a fixed number of decimal places, an
// optional minimum and maximum, shown with the locale's decimal separator. A decimal field
// takes "." and "," alike as its separator. A minus is taken only when negative values are
// allowed (no minimum, or a negative one) and the field is not unsigned.
//
// The field keeps exactly what is typed or pasted. A text that cannot be (the start of) such a
// number (a separator in a whole number, a second separator, a misplaced minus, a letter or a
// blank, digits that make no finite number, also once scaled to the stored unit) is Refused().
// The field then shows a sign: a red frame and its hint, the program's "Input invalid" and a
// ticked number it takes with its limits (a whole-number field: its limits and that it takes
// whole units). The end of the edit leaves the text as it is, and
// whoever stores the value does not store it but keeps the field open. The refusal goes with
// the text: corrected, replaced, emptied or set by the program.
//
// A value outside a switched-on limit is cut to it when the edit ends (Normalize, also on focus
// out); the field shows the kept value with a sign naming the limit, until the next edit. A value
// its decimal places turn into another number ("0,0004" with three places is 0) is shown kept
// with a sign of the same form naming the step.

#include "platform/win/NumberInput.h"

#include <QLineEdit>

enum class TValidateDisplayFormat { Integer, Float };

class TValidateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TValidateEdit(QWidget* parent = nullptr);

    TValidateDisplayFormat DisplayFormat() const { return format_; }
    void SetDisplayFormat(TValidateDisplayFormat Format);
    int DecimalPlaces() const { return decimalPlaces_; }
    void SetDecimalPlaces(int Places);
    // Whether a decimal value shows all its decimal places ("12.500" rather than "12.5").
    bool TrailingZeros() const { return trailingZeros_; }
    void SetTrailingZeros(bool On);
    double MinValue() const { return minValue_; }
    double MaxValue() const { return maxValue_; }
    bool CheckMinValue() const { return checkMin_; }
    bool CheckMaxValue() const { return checkMax_; }
    void SetMinValue(double Value);
    void SetMaxValue(double Value);
    void SetCheckMinValue(bool On);
    void SetCheckMaxValue(bool On);
    // The decimal separator (by default the locale's as the program writes it:
    // ShownDecimalSeparator).
    QChar DecimalSeparator() const { return separator_; }
    void SetDecimalSeparator(QChar Separator);
    // Takes no minus whatever its limits allow (a field of magnitudes).
    void SetUnsignedInput(bool On) { unsignedInput_ = On; }
    bool AllowsNegative() const { return !unsignedInput_ && (!checkMin_ || minValue_ < 0); }
    // The factor from the shown unit to the stored one (kN shown, N stored: 1000); a value
    // whose stored form is not finite is refused.
    void SetStoredScale(double Scale) { storedScale_ = Scale; }
    TNumberField Field() const;
    // The words in front of the sign's description (the program's "Input invalid").
    void SetRefusalText(const QString& Text) { refusalText_ = Text; }
    // The words after a whole-number field's limits in the sign, saying that it takes whole
    // units ("whole millimetres"); none by default.
    void SetWholeUnitsText(const QString& Text) { wholeUnitsText_ = Text; }
    // The words after the two numbers a text refused as a grouped thousand may mean, saying
    // that the field takes no thousands separator; none by default.
    void SetGroupingText(const QString& Text) { groupingText_ = Text; }
    // The word in front of the step in the sign of a value its decimal places changed
    // ("precision"); none by default.
    void SetStepText(const QString& Text) { stepText_ = Text; }
    // The unit shown with the limits in the sign ("mm", "kN"); none by default.
    void SetUnit(const QString& Unit) { unit_ = Unit; }
    // The sign of a refusal or of a cut value; empty while there is none.
    QString SignText() const { return signText_; }
    // Whether the text is refused: the value is not to be stored.
    bool Refused() const { return refused_; }

    // The value of the text, clamped to the switched-on limits; 0 for an empty text.
    double Value() const;
    int AsInteger() const;
    // Shows Value in the display format (whole numbers round half to even).
    void SetValue(double Value);
    // Clamps the text's value and shows it in the display format; a Refused() field keeps its
    // text. Returns the note of a value cut to a limit ("0 \u2192 4 mm  (4 \u2013 500 mm)") or changed
    // by the decimal places ("0,0004 \u2192 0,000 kN  (precision 0,001 kN)"), also when an earlier
    // end of the same edit made it; empty when the value is the one typed.
    QString Normalize();

    // Whether Text could be typed (a number or the start of one).
    bool Acceptable(const QString& Text) const;
    // The number of a text ("." or "," as separator); false when it is none.
    bool ParseNumber(const QString& Text, double& Value) const;
    QString FormatValue(double Value) const;
    // Shows the sign of a refused text again (its hint pops up).
    void ShowRefusal();

signals:
    // The text became refused, or a refused text was corrected.
    void RefusalChanged(bool Refused);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    double Clamp(double Value) const;
    TNumberLimits Limits() const;
    void TextChanged();
    // The sign of the refused text as it stands: the program's words, then the numbers it may
    // mean or an example the field takes.
    QString RefusalSign() const;
    void ShowSign(const QString& Text);
    void ClearSign();

    TValidateDisplayFormat format_ = TValidateDisplayFormat::Integer;
    int decimalPlaces_ = 0;
    bool trailingZeros_ = true;
    double minValue_ = 0;
    double maxValue_ = 0;
    bool checkMin_ = false;
    bool checkMax_ = false;
    QChar separator_;
    bool unsignedInput_ = false;
    double storedScale_ = 1;
    bool refused_ = false;
    QString refusalText_;
    QString wholeUnitsText_;
    QString groupingText_;
    QString stepText_;
    QString unit_;
    QString signText_;
    QString plainToolTip_; // the hint without the sign
    QString signToolTip_;  // the hint with it
};
