#pragma once
// A numeric edit field: whole numbers or decimals with a fixed number of decimal places, an
// optional minimum and maximum, and the locale's decimal separator. It refuses characters that
// cannot form a number, and takes a minus sign only when negative values are allowed (no
// minimum, or a negative one). A value outside a switched-on limit is clamped when the edit
// ends (focus leaves it or Enter is pressed) and whenever the value is read.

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
    bool AllowsNegative() const { return !checkMin_ || minValue_ < 0; }

    // The value of the text, clamped to the switched-on limits; 0 for an empty text.
    double Value() const;
    int AsInteger() const;
    // Shows Value in the display format (whole numbers round half to even).
    void SetValue(double Value);
    // Clamps the text's value and shows it in the display format.
    void Normalize();

    // Whether Text could be typed (a number or the start of one).
    bool Acceptable(const QString& Text) const;
    // The number of a text with the edit's separator; false when it is none.
    bool ParseNumber(const QString& Text, double& Value) const;
    QString FormatValue(double Value) const;

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    double Clamp(double Value) const;

    TValidateDisplayFormat format_ = TValidateDisplayFormat::Integer;
    int decimalPlaces_ = 0;
    bool trailingZeros_ = true;
    double minValue_ = 0;
    double maxValue_ = 0;
    bool checkMin_ = false;
    bool checkMax_ = false;
    QChar separator_;
};
