// Numeric, Boolean and condition kinds.
#include <cmath>
#include <limits>

#include "dataobjects/UniProperties.h"
#include "dataobjects/UniStreamIO.h"

namespace {
// Integer value of an integer kind (Byte, SmallInt, LongInt; long or short form).
bool IntegerOf(const TCustomPropertyObject* p, int32_t& value) {
    // The result is whatever UniReadLongOrShort reports, and value is written only from inside the
    // callback, so callers read value only after a true result.
    return UniReadLongOrShort<TPr_CustomNumInteger, TPr_CustomNumInteger_Short>(
        p, [&](const auto& kind) { value = kind.GetAsInteger(); });
}

// Real value of a real kind (Single, Double, Money; long or short form).
bool RealOf(const TCustomPropertyObject* p, double& value) {
    return UniReadLongOrShort<TPr_CustomNumReal, TPr_CustomNumReal_Short>(
        p, [&](const auto& kind) { value = kind.GetAsReal(); });
}

// Shows the text as an error message only when UniRangeErrorsAsMessages is set; otherwise it does
// nothing, and the callers still return false, so a refused limit change can fail silently.
void ReportLimitError(const char* text) {
    if (UniRangeErrorsAsMessages) UniReportError(text, umtError, UniButtonOK, 0);
}

// ---- traits of the integer kinds ----
template <class T> struct IntTraits {
    static constexpr T Min = std::numeric_limits<T>::min();
    static constexpr T Max = std::numeric_limits<T>::max();
    // Accepts only int32_t values that fit in T, so a caller can reject a value before the
    // narrowing cast. For Byte, 300 is refused here rather than being cast and wrapping to 44.
    static bool PreCheck(int32_t v) { return v >= Min && v <= Max; }
};
template <> struct IntTraits<int32_t> {
    static constexpr int32_t Min = -2147483647; // not -2147483648
    static constexpr int32_t Max = 2147483647;
    // Every int32_t passes, so any range limit for LongInt comes only from the stored minimum and
    // maximum.
    static bool PreCheck(int32_t) { return true; }
};

// ---- traits of the real kinds ----
template <class S> struct RealTraits;
template <> struct RealTraits<float> {
    // Default limits of a new long-form Single; the constructor stores them as its minimum and
    // maximum.
    static float DefaultMin() { return static_cast<float>(-3.3e37); }
    static float DefaultMax() { return static_cast<float>(3.4e37); }
    // NaN is refused before any conversion, and so is any value that UniIsSingle rejects.
    static bool PreCheck(double x) { return !std::isnan(x) && UniIsSingle(x); }
    static float FromReal(double x) { return static_cast<float>(x); }
    static double ToReal(float s) { return s; }
    // The float is widened and compared exactly. For example, 0.1 is stored as 0.1f, which widens
    // to 0.100000001490116…, so the comparison is false even though the value was stored.
    static bool Equals(float s, double x) { return static_cast<double>(s) == x; }
};
template <> struct RealTraits<double> {
    static double DefaultMin() { return -1.6e307; }
    static double DefaultMax() { return 1.7e307; }
    static bool PreCheck(double) { return true; }
    static double FromReal(double x) { return x; }
    static double ToReal(double s) { return s; }
    static bool Equals(double s, double x) { return s == x; }
};
template <> struct RealTraits<int64_t> { // Money: count of ten-thousandths
    // These limits are counts of ten-thousandths, so the default range is about
    // ±910,000,000,000,000 currency units.
    static int64_t DefaultMin() { return -9100000000000000000LL; }
    static int64_t DefaultMax() { return 9100000000000000000LL; }
    static bool PreCheck(double x) { return !std::isnan(x) && UniIsCurrency(x); }
    static int64_t FromReal(double x) {
        // nearbyint follows the current rounding mode; under round-to-nearest, a product of
        // exactly 2.5 becomes 2 and one of exactly 3.5 becomes 4.
        const double r = std::nearbyint(x * 10000.0); // halves to even
        // The double 9223372036854775807.0 rounds up to 2^63, so any r at or past that bound would
        // overflow the cast and is clamped instead. The lower clamp gives min()+1, which is
        // -9223372036854775807.
        if (r >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
        if (r <= -9223372036854775807.0) return std::numeric_limits<int64_t>::min() + 1;
        return static_cast<int64_t>(r);
    }
    // Turns the count back into units: 15000 becomes 1.5.
    static double ToReal(int64_t s) { return static_cast<double>(s) / 10000.0; }
    // Compares in ten-thousandths. For 1.5, the product 15000 equals the stored count, giving
    // true; for 1.23456, the stored 12346 differs from 12345.6, giving false.
    static bool Equals(int64_t s, double x) { return x * 10000.0 == static_cast<double>(s); }
};
} // namespace

// ---- TPr_CustomNum ---------------------------------------------------------------------------------
void TPr_CustomNum::WriteNumHead(TMemoryStream& stream, int32_t version) const {
    // The numeric head is the common head followed by NumInt1 and NumInt2. ReadNumHead reads them
    // back in the same order as int32 values, so the two must change together.
    WriteHead(stream, version);
    UniWriteValue(stream, NumInt1);
    UniWriteValue(stream, NumInt2);
}

void TPr_CustomNum::ReadNumHead(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    NumInt1 = UniReadInt32(stream);
    NumInt2 = UniReadInt32(stream);
}

// Copies the two numeric head fields and then defers the rest of the head to AssignLong.
void TPr_CustomNum::AssignNumHead(const TPr_CustomNum& source) {
    NumInt1 = source.NumInt1;
    NumInt2 = source.NumInt2;
    AssignLong(source);
}

// ---- integer kinds, long form ---------------------------------------------------------------------------
template <class T, uint8_t K>
TPr_IntegerT<T, K>::TPr_IntegerT(int32_t id, TUniversalObject* owner, const std::string& name)
    : TPr_CustomNumInteger(id, K, owner, name), FMinimum(IntTraits<T>::Min), FMaximum(IntTraits<T>::Max) {}

// Checks against this object's own limits. On refusal, neither the value nor the changed mark is
// touched.
template <class T, uint8_t K> bool TPr_IntegerT<T, K>::SetValue(T value) {
    if (!UniCheckMinimum(0, value, FMinimum) || !UniCheckMaximum(0, value, FMaximum)) return false;
    FValue = value;
    MarkChanged();
    return true;
}

// Only the current value is compared, so a minimum above the value is refused, with a message when
// UniRangeErrorsAsMessages is set.
template <class T, uint8_t K> bool TPr_IntegerT<T, K>::SetMinimum(T value) {
    if (FValue < value) {
        ReportLimitError(UniText::MinAboveValue);
        return false;
    }
    FMinimum = value;
    MarkChanged();
    return true;
}

// Mirror of SetMinimum: a maximum below the current value is refused.
template <class T, uint8_t K> bool TPr_IntegerT<T, K>::SetMaximum(T value) {
    if (value < FValue) {
        ReportLimitError(UniText::MaxBelowValue);
        return false;
    }
    FMaximum = value;
    MarkChanged();
    return true;
}

template <class T, uint8_t K> bool TPr_IntegerT<T, K>::SetAsInteger(int32_t value) {
    // The type-range check comes before the cast, so the cast below cannot wrap.
    if (!IntTraits<T>::PreCheck(value)) return false;
    SetValue(static_cast<T>(value));
    // The result is read from the stored value, not from SetValue. It is true when the value was
    // stored, and also when SetValue refused it but FValue already held the same number.
    return FValue == value;
}

template <class T, uint8_t K> bool TPr_IntegerT<T, K>::SetMaxAsInteger(int32_t value) {
    if (!IntTraits<T>::PreCheck(value)) return false;
    SetMaximum(static_cast<T>(value));
    return FMaximum == value;
}

template <class T, uint8_t K> bool TPr_IntegerT<T, K>::SetMinAsInteger(int32_t value) {
    if (!IntTraits<T>::PreCheck(value)) return false;
    SetMinimum(static_cast<T>(value));
    return FMinimum == value;
}

template <class T, uint8_t K>
bool TPr_IntegerT<T, K>::SetValueAndLimits(int32_t value, int32_t minimum, int32_t maximum) {
    // The checks run in a fixed order: all three numbers against the type range, then maximum
    // against minimum, then the value against the new limits. Fields are written only after every
    // check passes, so a refusal leaves value and limits unchanged.
    if (!IntTraits<T>::PreCheck(value) || !IntTraits<T>::PreCheck(minimum) ||
        !IntTraits<T>::PreCheck(maximum))
        return false;
    if (maximum < minimum) {
        ReportLimitError(UniText::MaxBelowMin);
        return false;
    }
    // The value is checked against the new limits given here, not against the stored ones.
    if (!UniCheckMinimum(0, value, minimum) || !UniCheckMaximum(0, value, maximum)) return false;
    FValue = static_cast<T>(value);
    FMinimum = static_cast<T>(minimum);
    FMaximum = static_cast<T>(maximum);
    MarkChanged();
    return true;
}

template <class T, uint8_t K>
void TPr_IntegerT<T, K>::WriteToStream(TMemoryStream& stream, int32_t version) const {
    WriteNumHead(stream, version);
    // Value, minimum and maximum follow the numeric head; ReadFromStream must read them in this
    // same order.
    UniWriteValueAndLimits(stream, FValue, FMinimum, FMaximum);
}

template <class T, uint8_t K>
void TPr_IntegerT<T, K>::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadNumHead(stream, version);
    // Fields are read as stored in the stream, without any limit checks.
    UniReadValueAndLimits(stream, FValue, FMinimum, FMaximum);
}

template <class T, uint8_t K> bool TPr_IntegerT<T, K>::AssignValue(const TCustomPropertyObject* other) {
    int32_t v;
    // A source that is neither a long nor a short integer kind gives false.
    if (!IntegerOf(other, v)) return false;
    SetAsInteger(v);
    // Returns true for any integer source, even when SetAsInteger refused the value as out of
    // range.
    return true;
}

template <class T, uint8_t K> std::string TPr_IntegerT<T, K>::GetDisplayText() const {
    return DisplayedText(std::to_string(FValue));
}

template <class T, uint8_t K> void TPr_IntegerT<T, K>::Assign(const TCustomPropertyObject* source) {
    // UniAssignSource yields the source as this same class, so the private fields can be copied
    // directly.
    const auto& s = UniAssignSource<TPr_IntegerT>(source, this);
    // A copy takes the values as they are (values read from a stream were never checked).
    FValue = s.FValue;
    FMinimum = s.FMinimum;
    FMaximum = s.FMaximum;
    AssignNumHead(s);
}

// ---- integer kinds, short form
// -----------------------------------------------------------------------------
template <class T, uint8_t K, class TLong> bool TPr_IntegerShortT<T, K, TLong>::SetValue(T value) {
    // The short form keeps no limits of its own. It checks against the definition's limits only
    // when CheckLimits is set and the definition is a TLong; otherwise any T is accepted.
    if (const TLong* def = DefinitionAs<TLong>(); CheckLimits && def)
        if (!UniCheckMinimum(0, value, def->Minimum()) || !UniCheckMaximum(0, value, def->Maximum()))
            return false;
    FValue = value;
    MarkChanged();
    return true;
}

template <class T, uint8_t K, class TLong> bool TPr_IntegerShortT<T, K, TLong>::SetAsInteger(int32_t value) {
    if (!IntTraits<T>::PreCheck(value)) return false;
    SetValue(static_cast<T>(value));
    return FValue == value;
}

template <class T, uint8_t K, class TLong>
int32_t TPr_IntegerShortT<T, K, TLong>::Compare(const TCustomPropertyObject* other) const {
    const auto* o = dynamic_cast<const TPr_IntegerShortT*>(other);
    // -2 marks a source that is not this same short class. Otherwise UniCompareDouble is given the
    // other value first and this value second.
    return o ? UniCompareDouble(o->FValue, FValue) : -2;
}

template <class T, uint8_t K, class TLong>
bool TPr_IntegerShortT<T, K, TLong>::AssignValue(const TCustomPropertyObject* other) {
    int32_t v;
    if (!IntegerOf(other, v)) return false;
    SetAsInteger(v);
    return true;
}

template <class T, uint8_t K, class TLong>
std::string TPr_IntegerShortT<T, K, TLong>::GetDisplayText() const {
    return DisplayedText(std::to_string(FValue));
}

template <class T, uint8_t K, class TLong> void TPr_IntegerShortT<T, K, TLong>::LoadDefault() {
    // Without a TLong definition, the value stays as it was. The default is copied without
    // MarkChanged and without limit checks.
    if (const TLong* def = DefinitionAs<TLong>()) FValue = def->Value();
}

// ---- real kinds, long form
// -------------------------------------------------------------------------------------
template <class S, uint8_t K>
TPr_RealT<S, K>::TPr_RealT(int32_t id, TUniversalObject* owner, const std::string& name)
    : TPr_CustomNumReal(id, K, owner, name), FMinimum(RealTraits<S>::DefaultMin()),
      FMaximum(RealTraits<S>::DefaultMax()) {}

template <class S, uint8_t K> bool TPr_RealT<S, K>::SetValue(S value) {
    using R = RealTraits<S>;
    // Limits are compared as doubles via ToReal, so for Money the comparison is in units, not in
    // ten-thousandths.
    if (!UniCheckMinimum(0, R::ToReal(value), R::ToReal(FMinimum)) ||
        !UniCheckMaximum(0, R::ToReal(value), R::ToReal(FMaximum)))
        return false;
    FValue = value;
    MarkChanged();
    return true;
}

template <class S, uint8_t K> bool TPr_RealT<S, K>::SetMinimum(S value) {
    using R = RealTraits<S>;
    // Written as a negated >= so that an unordered comparison, such as one involving a NaN read
    // from a stream, also refuses the change.
    if (!(R::ToReal(FValue) >= R::ToReal(value))) {
        ReportLimitError(UniText::MinAboveValue);
        return false;
    }
    FMinimum = value;
    MarkChanged();
    return true;
}

template <class S, uint8_t K> bool TPr_RealT<S, K>::SetMaximum(S value) {
    using R = RealTraits<S>;
    // Same negated form as SetMinimum: only a maximum that compares at or above the value is
    // accepted.
    if (!(R::ToReal(value) >= R::ToReal(FValue))) {
        ReportLimitError(UniText::MaxBelowValue);
        return false;
    }
    FMaximum = value;
    MarkChanged();
    return true;
}

template <class S, uint8_t K> double TPr_RealT<S, K>::GetAsReal() const {
    return RealTraits<S>::ToReal(FValue);
}
template <class S, uint8_t K> double TPr_RealT<S, K>::GetMaxAsReal() const {
    return RealTraits<S>::ToReal(FMaximum);
}
template <class S, uint8_t K> double TPr_RealT<S, K>::GetMinAsReal() const {
    return RealTraits<S>::ToReal(FMinimum);
}

template <class S, uint8_t K> bool TPr_RealT<S, K>::SetAsReal(double value) {
    if (!RealTraits<S>::PreCheck(value)) return false;
    // Intended: the rounded value stays stored on False, because False only means "not held exactly".
    SetValue(RealTraits<S>::FromReal(value));
    // Returns true only when the stored value equals the requested double exactly. Money 1.23456
    // stores 12346 ten-thousandths and returns false.
    return RealTraits<S>::Equals(FValue, value);
}

template <class S, uint8_t K> bool TPr_RealT<S, K>::SetMaxAsReal(double value) {
    if (!RealTraits<S>::PreCheck(value)) return false;
    // The bound is rounded first and then checked against the current value, and the result
    // reports whether the stored maximum equals the request exactly.
    SetMaximum(RealTraits<S>::FromReal(value));
    return RealTraits<S>::Equals(FMaximum, value);
}

template <class S, uint8_t K> bool TPr_RealT<S, K>::SetMinAsReal(double value) {
    if (!RealTraits<S>::PreCheck(value)) return false;
    SetMinimum(RealTraits<S>::FromReal(value));
    return RealTraits<S>::Equals(FMinimum, value);
}

template <class S, uint8_t K>
bool TPr_RealT<S, K>::SetValueAndLimits(double value, double minimum, double maximum) {
    using R = RealTraits<S>;
    if (!R::PreCheck(value) || !R::PreCheck(minimum) || !R::PreCheck(maximum)) return false;
    // All three numbers are converted before they are compared, so the order and range checks use
    // exactly what would be stored. For Money, a minimum of 0.00004 becomes 0 before the checks.
    const S v = R::FromReal(value), lo = R::FromReal(minimum), hi = R::FromReal(maximum);
    if (R::ToReal(hi) < R::ToReal(lo)) {
        ReportLimitError(UniText::MaxBelowMin);
        return false;
    }
    // The value is checked against the new converted limits; nothing is stored unless both checks
    // pass.
    if (!UniCheckMinimum(0, R::ToReal(v), R::ToReal(lo)) || !UniCheckMaximum(0, R::ToReal(v), R::ToReal(hi)))
        return false;
    FValue = v;
    FMinimum = lo;
    FMaximum = hi;
    MarkChanged();
    return true;
}

template <class S, uint8_t K>
void TPr_RealT<S, K>::WriteToStream(TMemoryStream& stream, int32_t version) const {
    WriteNumHead(stream, version);
    UniWriteValueAndLimits(stream, FValue, FMinimum, FMaximum);
}

template <class S, uint8_t K> void TPr_RealT<S, K>::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadNumHead(stream, version);
    // The value and limits are read unchecked, in the order WriteToStream wrote them.
    UniReadValueAndLimits(stream, FValue, FMinimum, FMaximum);
}

template <class S, uint8_t K> bool TPr_RealT<S, K>::AssignValue(const TCustomPropertyObject* other) {
    double real;
    int32_t integer;
    // Real kinds are tried before integer kinds; an integer source is widened to double and goes
    // through the same rounding and limit checks.
    if (RealOf(other, real)) {
        SetAsReal(real);
        return true;
    }
    if (IntegerOf(other, integer)) {
        SetAsReal(integer);
        return true;
    }
    // The source is neither a real nor an integer kind, so nothing changes.
    return false;
}

template <class S, uint8_t K> std::string TPr_RealT<S, K>::GetDisplayText() const {
    // The display goes through double, so Money shows in units, such as 1.5 for a stored 15000.
    return DisplayedText(UniFormatGeneral(RealTraits<S>::ToReal(FValue)));
}

template <class S, uint8_t K> void TPr_RealT<S, K>::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_RealT>(source, this);
    FValue = s.FValue;
    FMinimum = s.FMinimum;
    FMaximum = s.FMaximum;
    AssignNumHead(s);
}

// ---- real kinds, short form
// --------------------------------------------------------------------------------------

template <class S, uint8_t K, class TLong> bool TPr_RealShortT<S, K, TLong>::SetValue(S value) {
    using R = RealTraits<S>;
    // Same rule as the integer short form, with the definition's limits read as doubles.
    if (const TLong* def = DefinitionAs<TLong>(); CheckLimits && def)
        if (!UniCheckMinimum(0, R::ToReal(value), def->GetMinAsReal()) ||
            !UniCheckMaximum(0, R::ToReal(value), def->GetMaxAsReal()))
            return false;
    FValue = value;
    MarkChanged();
    return true;
}

template <class S, uint8_t K, class TLong> double TPr_RealShortT<S, K, TLong>::GetAsReal() const {
    return RealTraits<S>::ToReal(FValue);
}

template <class S, uint8_t K, class TLong> bool TPr_RealShortT<S, K, TLong>::SetAsReal(double value) {
    if (!RealTraits<S>::PreCheck(value)) return false;
    SetValue(RealTraits<S>::FromReal(value));
    // As in the long form, the result means the stored value equals the request exactly.
    return RealTraits<S>::Equals(FValue, value);
}

template <class S, uint8_t K, class TLong>
int32_t TPr_RealShortT<S, K, TLong>::Compare(const TCustomPropertyObject* other) const {
    const auto* o = dynamic_cast<const TPr_RealShortT*>(other);
    // Both sides go through GetAsReal, so Money is compared in units.
    return o ? UniCompareDouble(o->GetAsReal(), GetAsReal()) : -2;
}

template <class S, uint8_t K, class TLong>
bool TPr_RealShortT<S, K, TLong>::AssignValue(const TCustomPropertyObject* other) {
    double real;
    int32_t integer;
    if (RealOf(other, real)) {
        SetAsReal(real);
        return true;
    }
    if (IntegerOf(other, integer)) {
        SetAsReal(integer);
        return true;
    }
    return false;
}

template <class S, uint8_t K, class TLong> std::string TPr_RealShortT<S, K, TLong>::GetDisplayText() const {
    // Formats the double obtained through GetAsReal, so Money shows in units just as in the long
    // form.
    return DisplayedText(UniFormatGeneral(GetAsReal()));
}

template <class S, uint8_t K, class TLong> void TPr_RealShortT<S, K, TLong>::LoadDefault() {
    // Copies the definition's value in its stored form. Nothing changes without a TLong
    // definition.
    if (const TLong* def = DefinitionAs<TLong>()) FValue = def->Value();
}

// The templates are defined in this file, so each kind and form used elsewhere must be
// instantiated explicitly here for other translation units to link.
template class TPr_IntegerT<uint8_t, pkByte>;
template class TPr_IntegerT<int16_t, pkSmallInt>;
template class TPr_IntegerT<int32_t, pkLongInt>;
template class TPr_IntegerShortT<uint8_t, pkByte, TPr_Byte>;
template class TPr_IntegerShortT<int16_t, pkSmallInt, TPr_SmallInt>;
template class TPr_IntegerShortT<int32_t, pkLongInt, TPr_LongInt>;
template class TPr_RealT<float, pkSingle>;
template class TPr_RealT<double, pkDouble>;
template class TPr_RealT<int64_t, pkMoney>;
template class TPr_RealShortT<float, pkSingle, TPr_Single>;
template class TPr_RealShortT<double, pkDouble, TPr_Double>;
template class TPr_RealShortT<int64_t, pkMoney, TPr_Money>;

// ---- Cardinal
// ------------------------------------------------------------------------------------------------------
TPr_Cardinal::TPr_Cardinal(int32_t id, TUniversalObject* owner, const std::string& name)
    : TPr_CustomNum(id, pkCardinal, owner, name) {}

// Parameters are already uint32_t, so no type-range pre-check is needed. The order test and the
// value check against the new limits must both pass before any field is written.
bool TPr_Cardinal::SetValueAndLimits(uint32_t value, uint32_t minimum, uint32_t maximum) {
    if (maximum < minimum) {
        ReportLimitError(UniText::MaxBelowMin);
        return false;
    }
    if (!UniCheckMinimum(0, value, minimum) || !UniCheckMaximum(0, value, maximum)) return false;
    Value = value;
    Minimum = minimum;
    Maximum = maximum;
    MarkChanged();
    return true;
}

void TPr_Cardinal::WriteToStream(TMemoryStream& stream, int32_t version) const {
    WriteNumHead(stream, version);
    // The same layout as the other long numeric kinds: the numeric head, then value, minimum and
    // maximum.
    UniWriteValueAndLimits(stream, Value, Minimum, Maximum);
}

void TPr_Cardinal::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadNumHead(stream, version);
    // Value and limits are read as they were written and are not checked.
    UniReadValueAndLimits(stream, Value, Minimum, Maximum);
}

std::string TPr_Cardinal::GetDisplayText() const {
    return DisplayedText(std::to_string(Value));
}

void TPr_Cardinal::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_Cardinal>(source, this);
    Value = s.Value;
    Minimum = s.Minimum;
    Maximum = s.Maximum;
    AssignNumHead(s);
}

TPr_Cardinal_Short::TPr_Cardinal_Short(TPropertyObject* definition, TUniversalObject* owner)
    : TPr_CustomNum_Short(definition, pkCardinal, owner) {}

// The short form writes a head with no version argument and then only the value; its limits live
// on the definition.
void TPr_Cardinal_Short::WriteToStream(TMemoryStream& stream, int32_t) const {
    WriteHead(stream);
    UniWriteValue(stream, Value);
}

void TPr_Cardinal_Short::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    // The value is read as a raw uint32_t right after the head.
    Value = UniReadValue<uint32_t>(stream);
}

int32_t TPr_Cardinal_Short::Compare(const TCustomPropertyObject* other) const {
    const auto* o = dynamic_cast<const TPr_Cardinal_Short*>(other);
    // -2 marks a source that is not a short Cardinal; otherwise both values are passed to
    // UniCompareDouble, the other value first.
    return o ? UniCompareDouble(o->Value, Value) : -2;
}

std::string TPr_Cardinal_Short::GetDisplayText() const {
    return DisplayedText(std::to_string(Value));
}

void TPr_Cardinal_Short::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_Cardinal_Short>(source, this);
    Value = s.Value;
    // Only the value is copied here; AssignBase takes care of the short-form base.
    AssignBase(&s);
}

void TPr_Cardinal_Short::LoadDefault() {
    // Copies the definition's value only when the definition is a TPr_Cardinal, again without
    // MarkChanged.
    if (const auto* def = DefinitionAs<TPr_Cardinal>()) Value = def->Value;
}

// ---- Boolean and condition
// -----------------------------------------------------------------------------------------
namespace {
bool GetBooleanValue(const TCustomPropertyObject* p, bool& value) {
    // Accepts both the long and the short boolean kinds, so a Boolean or condition can take its
    // value from either form.
    return UniReadLongOrShort<TPr_BooleanBase, TPr_BooleanBase_Short>(
        p, [&](const auto& kind) { value = kind.GetValue(); });
}
} // namespace

TPr_BooleanBase::TPr_BooleanBase(int32_t id, TUniversalObject* owner, const std::string& name, uint8_t kind)
    : TPropertyObject(id, kind, owner, name) {}

void TPr_BooleanBase::SetValue(bool value) {
    // The value is stored as a byte holding 1 or 0.
    FValue = value ? 1 : 0;
    MarkChanged();
}

void TPr_BooleanBase::WriteToStream(TMemoryStream& stream, int32_t version) const {
    WriteHead(stream, version);
    UniWriteByte(stream, FValue);
}

void TPr_BooleanBase::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    // The byte is taken as read, without mapping it to 0 or 1.
    FValue = UniReadByte(stream);
}

// False only when the source is not a boolean kind; otherwise the value is always taken.
bool TPr_BooleanBase::AssignValue(const TCustomPropertyObject* other) {
    bool v;
    if (!GetBooleanValue(other, v)) return false;
    SetValue(v);
    return true;
}

std::string TPr_BooleanBase::GetDisplayText() const {
    return DisplayedText(UniBooleanText(GetValue()));
}

// Copies the raw byte and then the long-form head through AssignLong.
void TPr_BooleanBase::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_BooleanBase>(source, this);
    FValue = s.FValue;
    AssignLong(s);
}

void TPr_Condition::WriteToStream(TMemoryStream& stream, int32_t version) const {
    TPr_BooleanBase::WriteToStream(stream, version);
    // The condition's own fields follow the complete boolean data: first CondByte, then CondInt.
    // ReadFromStream reads them in the same order.
    UniWriteByte(stream, CondByte);
    UniWriteValue(stream, CondInt);
}

void TPr_Condition::ReadFromStream(TMemoryStream& stream, int32_t version) {
    TPr_BooleanBase::ReadFromStream(stream, version);
    CondByte = UniReadByte(stream);
    CondInt = UniReadInt32(stream);
}

void TPr_Condition::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_Condition>(source, this);
    // The base is assigned first, carrying the boolean byte and head, and then the condition's own
    // fields are copied.
    TPr_BooleanBase::Assign(&s);
    CondByte = s.CondByte;
    CondInt = s.CondInt;
}

void TPr_BooleanBase_Short::SetValue(bool value) {
    FValue = value ? 1 : 0;
    MarkChanged();
}

int32_t TPr_BooleanBase_Short::Compare(const TCustomPropertyObject* other) const {
    const auto* o = dynamic_cast<const TPr_BooleanBase_Short*>(other);
    // Differing Kind values give -2, just as a source that is not a short boolean does.
    if (!o || o->Kind() != Kind()) return -2;
    if (o->GetValue() == GetValue()) return 0;
    // Equal values give 0; otherwise the result is 1 when this value is true and -1 when it is
    // false.
    return GetValue() ? 1 : -1;
}

bool TPr_BooleanBase_Short::AssignValue(const TCustomPropertyObject* other) {
    bool v;
    if (!GetBooleanValue(other, v)) return false;
    SetValue(v);
    return true;
}

std::string TPr_BooleanBase_Short::GetDisplayText() const {
    return DisplayedText(UniBooleanText(GetValue()));
}

void TPr_BooleanBase_Short::LoadDefault() {
    // The definition's value is normalised to 1 or 0; with no TPr_BooleanBase definition, nothing
    // changes.
    if (const auto* def = DefinitionAs<TPr_BooleanBase>()) FValue = def->GetValue() ? 1 : 0;
}
