#include "platform/widgets/ValidateEdit.h"

#include <QLocale>
#include <QRegularExpression>
#include <QToolTip>
#include <QValidator>

#include <cmath>

namespace {

// A refused text stays in the field as it was typed: it is Intermediate, never Invalid (which
// would drop the character and show another number than the one typed). The edit keeps its
// sign with the text.
class TNumberValidator : public QValidator {
public:
    explicit TNumberValidator(TValidateEdit* edit) : QValidator(edit), edit_(edit) {}
    State validate(QString& input, int&) const override {
        return edit_->Acceptable(input) ? Acceptable : Intermediate;
    }

private:
    TValidateEdit* edit_;
};

} // namespace

TValidateEdit::TValidateEdit(QWidget* parent)
    : QLineEdit(parent), separator_(ShownDecimalSeparator(QLocale().decimalPoint().toStdU16String())) {
    setValidator(new TNumberValidator(this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::editingFinished, this, [this] { Normalize(); });
    connect(this, &QLineEdit::textChanged, this, [this] { TextChanged(); });
    // The note of a cut value lasts until the next edit.
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!refused_) ClearSign();
    });
    setText(QStringLiteral("0"));
}

void TValidateEdit::SetDisplayFormat(TValidateDisplayFormat Format) {
    const double value = Value();
    format_ = Format;
    SetValue(value);
}

void TValidateEdit::SetDecimalPlaces(int Places) {
    decimalPlaces_ = Places < 0 ? 0 : Places;
    if (format_ == TValidateDisplayFormat::Float) SetValue(Value());
}

void TValidateEdit::SetTrailingZeros(bool On) {
    trailingZeros_ = On;
}
void TValidateEdit::SetMinValue(double Value) {
    minValue_ = Value;
}
void TValidateEdit::SetMaxValue(double Value) {
    maxValue_ = Value;
}
void TValidateEdit::SetCheckMinValue(bool On) {
    checkMin_ = On;
}
void TValidateEdit::SetCheckMaxValue(bool On) {
    checkMax_ = On;
}

void TValidateEdit::SetDecimalSeparator(QChar Separator) {
    const double value = Value();
    separator_ = Separator;
    SetValue(value);
}

TNumberField TValidateEdit::Field() const {
    return {format_ == TValidateDisplayFormat::Float, AllowsNegative(), storedScale_, separator_.unicode()};
}

bool TValidateEdit::Acceptable(const QString& Text) const {
    return ParseNumberInput(Field(), Text.toStdU16String()).Accepted();
}

bool TValidateEdit::ParseNumber(const QString& Text, double& Value) const {
    const TNumberInput in = ParseNumberInput(Field(), Text.toStdU16String());
    if (!in.Accepted() || !in.Complete) return false;
    Value = in.Value;
    return true;
}

double TValidateEdit::Clamp(double Value) const {
    if (checkMin_ && Value < minValue_) Value = minValue_;
    if (checkMax_ && Value > maxValue_) Value = maxValue_;
    return Value;
}

double TValidateEdit::Value() const {
    double v = 0;
    if (!ParseNumber(text(), v)) v = 0;
    if (format_ == TValidateDisplayFormat::Integer) v = std::nearbyint(v);
    return Clamp(v);
}

int TValidateEdit::AsInteger() const {
    const double v = std::nearbyint(Value());
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

QString TValidateEdit::FormatValue(double Value) const {
    QString text;
    if (format_ == TValidateDisplayFormat::Integer) {
        text = QString::number(std::nearbyint(Value), 'f', 0);
    } else {
        text = QString::number(Value, 'f', decimalPlaces_);
        if (!trailingZeros_ && text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0'))) text.chop(1);
            if (text.endsWith(QLatin1Char('.'))) text.chop(1);
        }
    }
    if (text == QLatin1String("-0")) text = QStringLiteral("0");
    if (text.startsWith(QLatin1String("-0.")) && QString(text).remove(QRegularExpression("[-0.]")).isEmpty())
        text.remove(0, 1);
    text.replace(QLatin1Char('.'), separator_);
    return text;
}

void TValidateEdit::SetValue(double Value) {
    setText(FormatValue(Clamp(Value)));
    TextChanged(); // also when the text stayed: the field's settings may have changed
    ClearSign();
}

QString TValidateEdit::Normalize() {
    if (refused_) return {}; // the text stays for the engineer to correct
    double typed = 0;
    const bool number = ParseNumber(text(), typed);
    const double value = Value();
    if (text() == FormatValue(value)) return signText_; // as shown: the note of an earlier cut stays
    SetValue(value);
    if (!number) return signText_;
    if (value != (format_ == TValidateDisplayFormat::Integer ? std::nearbyint(typed) : typed)) {
        ShowSign(QString::fromStdU16String(NumberCutNote(FormatValue(typed).toStdU16String(),
                                                         FormatValue(value).toStdU16String(), Limits(),
                                                         separator_.unicode(), unit_.toStdU16String())));
    } else if (format_ == TValidateDisplayFormat::Float && Value() != typed) {
        // The decimal places kept another number than the one typed ("0,0004" kN is 0).
        ShowSign(QString::fromStdU16String(
            NumberResolutionNote(NumberHintText(typed, separator_.unicode()), text().toStdU16String(),
                                 std::pow(10.0, -decimalPlaces_), separator_.unicode(),
                                 unit_.toStdU16String(), stepText_.toStdU16String())));
    }
    return signText_;
}

TNumberLimits TValidateEdit::Limits() const {
    return {checkMin_, minValue_, checkMax_, maxValue_};
}

void TValidateEdit::TextChanged() {
    const bool refused = !Acceptable(text());
    if (refused == refused_) {
        // A text refused before and still refused gets the hint of the text as it now stands.
        if (refused && signText_ != RefusalSign()) ShowRefusal();
        return;
    }
    refused_ = refused;
    if (refused)
        ShowRefusal();
    else
        ClearSign();
    emit RefusalChanged(refused);
}

QString TValidateEdit::RefusalSign() const {
    // The example goes on a line of its own with a tick, so that it is not read as the refused
    // value.
    const QString tick = QStringLiteral("\u2713 ");
    QString example;
    const TNumberReadings readings =
        ParseNumberInput(Field(), text().toStdU16String()).Refusal == TNumberRefusal::Grouping
            ? NumberGroupingReadings(Field(), text().toStdU16String(), unit_.toStdU16String())
            : TNumberReadings{};
    if (!readings.Grouped.empty()) {
        // The numbers it may mean, each as the field takes it.
        example = tick + QString::fromStdU16String(readings.Grouped);
        if (!readings.Decimal.empty())
            example += QStringLiteral("  ") + tick + QString::fromStdU16String(readings.Decimal);
        if (!groupingText_.isEmpty()) example += QStringLiteral(", ") + groupingText_;
    } else {
        example = tick + QString::fromStdU16String(NumberFieldExample(Field(), Limits(), separator_.unicode(),
                                                                      unit_.toStdU16String()));
        if (format_ == TValidateDisplayFormat::Integer && !wholeUnitsText_.isEmpty())
            example += QStringLiteral(", ") + wholeUnitsText_;
    }
    return refusalText_.isEmpty() ? example : refusalText_ + QLatin1Char('\n') + example;
}

void TValidateEdit::ShowRefusal() {
    ShowSign(RefusalSign());
}

void TValidateEdit::ShowSign(const QString& Text) {
    if (signText_.isEmpty()) plainToolTip_ = toolTip();
    signText_ = Text;
    const QString hint = plainToolTip_.isEmpty() ? Text : plainToolTip_ + QLatin1Char('\n') + Text;
    setToolTip(hint);
    signToolTip_ = hint;
    setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #d00000; }"));
    // The tip stays visible after the editor closes (an in-place editor ends with its clamp).
    QToolTip::showText(mapToGlobal(QPoint(0, height())), hint, isVisible() ? this : nullptr);
}

void TValidateEdit::ClearSign() {
    if (signText_.isEmpty()) return;
    signText_.clear();
    if (toolTip() == signToolTip_) setToolTip(plainToolTip_); // a hint set meanwhile stays
    setStyleSheet(QString());
    QToolTip::hideText();
}

void TValidateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    Normalize();
}
