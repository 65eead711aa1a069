#pragma once
// A numeric edit field: whole numbers or decimals with a fixed number of decimal places, an
// optional minimum and maximum, shown with the locale's decimal separator. A decimal field
// takes "." and "," alike as its separator. A character that cannot belong to the number (a
// separator in a whole number, a second separator, a minus where the value has no sign, a
// letter, digits that make no finite number, also once scaled to the stored unit) is refused
// as it is typed, and the field shows a sign: a red frame and its hint, naming what it takes.
// A minus is taken only when negative values are allowed (no minimum, or a negative one) and
// the field is not unsigned. A value outside a switched-on limit is clamped when the edit ends
// (focus leaves it or Enter is pressed) and whenever the value is read; the clamped value is
// shown with a sign saying why.
//
// A refused character holds the field: what is typed after it is not the number the engineer
// meant ("12.5" in whole millimetres reads "125"), so while the sign of a refusal shows the
// field is Refused(): the end of the edit leaves its text as it is, and whoever stores the
// value does not store it but keeps the field open. The hold and the sign go only with a new
// text after the refusal: the field emptied, or its whole text selected and typed or pasted
// over, or a value set by the program.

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
    // The decimal separator (by default the locale's).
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
    // The sign of the last refusal or clamp; empty while there is none (cleared by a new value
    // or by emptying the field).
    QString SignText() const { return signText_; }
    // Whether a character was refused since the text was last new: the value is not to be
    // stored.
    bool Refused() const { return refused_; }

    // The value of the text, clamped to the switched-on limits; 0 for an empty text.
    double Value() const;
    int AsInteger() const;
    // Shows Value in the display format (whole numbers round half to even).
    void SetValue(double Value);
    // Clamps the text's value and shows it in the display format; a Refused() field keeps its
    // text.
    void Normalize();

    // Whether Text could be typed (a number or the start of one).
    bool Acceptable(const QString& Text) const;
    // The number of a text ("." or "," as separator); false when it is none.
    bool ParseNumber(const QString& Text, double& Value) const;
    QString FormatValue(double Value) const;
    // Shows the sign of a refused text: what the field takes, and its limits.
    void ShowRefusal();

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    double Clamp(double Value) const;
    QString LimitsText() const;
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
    bool wholeTextReplaced_ = true; // the next edit replaces all the text (empty, or all selected)
    bool refusing_ = false;         // within the event of a refusal
    QString refusalText_;
    QString signText_;
    QString plainToolTip_; // the hint without the sign
    QString signToolTip_;  // the hint with it
};
