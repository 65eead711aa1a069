#include "platform/widgets/ValidateEdit.h"

#include <QLocale>
#include <QRegularExpression>
#include <QValidator>

#include <cmath>

namespace {

class TNumberValidator : public QValidator {
public:
    explicit TNumberValidator(TValidateEdit* edit) : QValidator(edit), edit_(edit) {}
    State validate(QString& input, int&) const override {
        return edit_->Acceptable(input) ? Acceptable : Invalid;
    }

private:
    TValidateEdit* edit_;
};

} // namespace

TValidateEdit::TValidateEdit(QWidget* parent)
    : QLineEdit(parent), separator_(QLocale().decimalPoint().at(0)) {
    setValidator(new TNumberValidator(this));
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::editingFinished, this, [this] { Normalize(); });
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

bool TValidateEdit::Acceptable(const QString& Text) const {
    int i = 0;
    if (i < Text.size() && Text[i] == QLatin1Char('-')) {
        if (!AllowsNegative()) return false;
        ++i;
    }
    bool separatorSeen = false;
    int decimals = 0;
    for (; i < Text.size(); ++i) {
        const QChar c = Text[i];
        if (c.isDigit() && c.unicode() < 128) {
            if (separatorSeen) ++decimals;
            continue;
        }
        if (c == separator_ && format_ == TValidateDisplayFormat::Float && !separatorSeen) {
            separatorSeen = true;
            continue;
        }
        return false;
    }
    return true;
}

bool TValidateEdit::ParseNumber(const QString& Text, double& Value) const {
    if (!Acceptable(Text)) return false;
    QString t = Text;
    t.replace(separator_, QLatin1Char('.'));
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String(".") || t == QLatin1String("-."))
        return false;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return false;
    Value = v;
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
}

void TValidateEdit::Normalize() {
    SetValue(Value());
}

void TValidateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    Normalize();
}
