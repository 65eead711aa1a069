// Text, character, link, wide-string and date kinds.
#include <cmath>

#include "dataobjects/UniProperties.h"
#include "dataobjects/UniStreamIO.h"

namespace {
// Case-sensitive comparison in the manner of the user locale: letters compare without
// case first, and on a tie lower case comes before upper case. Answers -1, 0 or 1.
template <class C> int32_t LocaleCompare(const std::basic_string<C>& a, const std::basic_string<C>& b) {
    // fold lowers only ASCII 'A'..'Z' by adding 32, so 'B' (66) becomes 98 like 'b'. Other
    // characters keep their code. The cast through the unsigned type keeps bytes above 0x7F in a
    // plain char in the range 0x80..0xFF instead of turning them into huge values.
    auto fold = [](C c) -> uint32_t {
        const uint32_t u = static_cast<uint32_t>(static_cast<std::make_unsigned_t<C>>(c));
        return (u >= 'A' && u <= 'Z') ? u + 32 : u;
    };
    const size_t n = std::min(a.size(), b.size());
    // The first pass compares case-folded characters over the common prefix, and the first
    // difference decides. So "apple" sorts before "Banana" even though 'B' < 'a' in raw codes.
    for (size_t i = 0; i < n; ++i) {
        const uint32_t fa = fold(a[i]), fb = fold(b[i]);
        if (fa != fb) return fa < fb ? -1 : 1;
    }
    // The length decides only when the common prefix folds equal, so "ab" sorts before "ABC".
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    // Reached only when both strings have the same length and fold equal, so any raw difference is
    // one letter in upper case against the same letter in lower case. The first such position
    // decides: "abc" against "Abc" answers -1.
    for (size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) {
            const bool lowerA = a[i] >= 'a' && a[i] <= 'z';
            return lowerA ? -1 : 1;
        }
    return 0;
}

// Text of a long or short text kind (text, character and link kinds).
bool TextOf(const TCustomPropertyObject* p, std::string& value) {
    // value is written only inside the callback. Callers use the returned bool to know whether it
    // holds text from p.
    return UniReadLongOrShort<TPr_Text, TPr_Text_Short>(p,
                                                        [&](const auto& kind) { value = kind.GetValue(); });
}

// Text of a long or short wide-string kind.
bool WideTextOf(const TCustomPropertyObject* p, std::u16string& value) {
    return UniReadLongOrShort<TPr_WideString, TPr_WideString_Short>(
        p, [&](const auto& kind) { value = kind.GetValue(); });
}

// The fields of the link kinds after the text, long or short form alike: the type, then
// the two ids; older versions lack them.
template <class L> void WriteLinkFields(TMemoryStream& stream, const L& link) {
    // The order is type, first id, second id. ReadLinkFields reads in the same order, and both run
    // after the text part.
    UniWriteByte(stream, link.LinkType);
    UniWriteValue(stream, link.LinkId1);
    UniWriteValue(stream, link.LinkId2);
}
template <class L> void ReadLinkFields(TMemoryStream& stream, int32_t version, L& link) {
    // Version 5 or older streams have no link fields, so the type becomes 1 and both ids 0.
    // Version 6 has the type and first id. The second id exists from version 7 on.
    link.LinkType = version > 5 ? UniReadByte(stream) : uint8_t(1);
    link.LinkId1 = version > 5 ? UniReadInt32(stream) : 0;
    link.LinkId2 = version > 6 ? UniReadInt32(stream) : 0;
}
template <class To, class From> void CopyLinkFields(To& to, const From& from) {
    to.LinkType = from.LinkType;
    to.LinkId1 = from.LinkId1;
    to.LinkId2 = from.LinkId2;
}

// A negative maxLength means no limit. Otherwise the text is cut to that many bytes, e.g. "abcdef"
// with maxLength 3 gives "abc".
std::string CutText(const std::string& value, int32_t maxLength) {
    if (maxLength >= 0 && value.size() > static_cast<size_t>(maxLength))
        return value.substr(0, size_t(maxLength));
    return value;
}
} // namespace

// Each UTF-16 unit becomes one byte. Units below 0x80 and units from 0xA0 to 0xFF keep their
// value. Any other unit is looked up in high, and a match at index i gives byte 0x80 + i. A unit
// with no match becomes '?'. The zero entries are skipped so they never match.
std::string UniWideToAnsi(const std::u16string& text) {
    // Windows-1252 positions 0x80..0x9F.
    static const char16_t high[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    std::string out;
    out.reserve(text.size());
    for (char16_t c : text) {
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            out += static_cast<char>(c);
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (high[i] != 0 && high[i] == c) mapped = static_cast<char>(0x80 + i);
        out += mapped;
    }
    return out;
}

// ---- TPr_Text ---------------------------------------------------------------------------------------------
TPr_Text::TPr_Text(int32_t id, TUniversalObject* owner, const std::string& name)
    : TPropertyObject(id, pkText, owner, name) {}

// Stores the text as given and marks the object changed. The character kind overrides this to cut
// the text first.
void TPr_Text::SetValue(const std::string& value) {
    FValue = value;
    MarkChanged();
}

int32_t TPr_Text::StreamSize() const {
    // The size estimate grows with the byte length of FValue on top of the base head size.
    return TPropertyObject::StreamSize() + int32_t(FValue.size()) + 6;
}

// The text comes before TextInt16, and ReadText expects that order.
void TPr_Text::WriteText(TMemoryStream& stream) const {
    UniWriteAnsiString(stream, FValue);
    UniWriteValue(stream, TextInt16);
}

void TPr_Text::ReadText(TMemoryStream& stream, int32_t version) {
    FValue = UniReadAnsiString(stream);
    // Streams of version 10 or older carry no TextInt16, so -1 is used for them.
    TextInt16 = version > 10 ? UniReadInt16(stream) : int16_t(-1);
}

// The head comes first, then the text. The character and link kinds append their own fields after
// this, so their readers must call this first.
void TPr_Text::WriteToStream(TMemoryStream& stream, int32_t version) const {
    WriteHead(stream, version);
    WriteText(stream);
}

void TPr_Text::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    ReadText(stream, version);
}

// Takes the text of a long or short text kind through SetValue, which marks the change. On false
// this object keeps its value.
bool TPr_Text::AssignValue(const TCustomPropertyObject* other) {
    std::string v;
    if (!TextOf(other, v)) return false;
    SetValue(v);
    return true;
}

std::string TPr_Text::GetDisplayText() const {
    return DisplayedText(FValue);
}

// FValue is copied directly rather than through SetValue, so no cut and no MarkChanged call happen
// here. AssignLong handles the remaining common state.
void TPr_Text::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_Text>(source, this);
    FValue = s.FValue;
    TextInt16 = s.TextInt16;
    AssignLong(s);
}

// ---- TPr_CharN
// ----------------------------------------------------------------------------------------------
TPr_CharN::TPr_CharN(int32_t id, TUniversalObject* owner, const std::string& name, uint8_t kind)
    : TPr_Text(id, owner, name), MaxLength(UniCharNLength(kind)) {
    // The TPr_Text constructor set pkText, so the given kind replaces it here. MaxLength was
    // already derived from that same kind.
    SetKind(kind);
}

// The text is cut before it is stored, e.g. MaxLength 5 turns "abcdefgh" into "abcde".
void TPr_CharN::SetValue(const std::string& value) {
    TPr_Text::SetValue(CutText(value, MaxLength));
}

void TPr_CharN::WriteToStream(TMemoryStream& stream, int32_t version) const {
    TPr_Text::WriteToStream(stream, version);
    // MaxLength follows the text only from version 16 on. Older streams leave the value derived
    // from the kind in the constructor.
    if (version > 15) UniWriteValue(stream, MaxLength);
}

void TPr_CharN::ReadFromStream(TMemoryStream& stream, int32_t version) {
    TPr_Text::ReadFromStream(stream, version);
    // A MaxLength read here is not applied to the text already read, so a stored text longer than
    // it stays as it is.
    if (version > 15) MaxLength = UniReadInt32(stream);
}

// The text is copied first through the base Assign, then MaxLength. The copied text is not cut
// against either length.
void TPr_CharN::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_CharN>(source, this);
    TPr_Text::Assign(&s);
    MaxLength = s.MaxLength;
}

// ---- TPr_Link
// -------------------------------------------------------------------------------------------------
TPr_Link::TPr_Link(int32_t id, TUniversalObject* owner, const std::string& name) : TPr_Text(id, owner, name) {
    // Replaces the pkText kind set by the TPr_Text constructor.
    SetKind(pkLink);
}

void TPr_Link::WriteToStream(TMemoryStream& stream, int32_t version) const {
    TPr_Text::WriteToStream(stream, version);
    // The link fields follow the text part, matching ReadFromStream.
    WriteLinkFields(stream, *this);
}

void TPr_Link::ReadFromStream(TMemoryStream& stream, int32_t version) {
    TPr_Text::ReadFromStream(stream, version);
    ReadLinkFields(stream, version, *this);
}

// Accepts a long or short link. The text goes straight into FValue, not through SetValue, so no
// MarkChanged call happens here.
bool TPr_Link::AssignValue(const TCustomPropertyObject* other) {
    return UniReadLongOrShort<TPr_Link, TPr_Link_Short>(other, [this](const auto& link) {
        CopyLinkFields(*this, link);
        FValue = link.GetValue();
    });
}

// The link fields are taken first, then the text part and common state through TPr_Text::Assign.
void TPr_Link::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_Link>(source, this);
    CopyLinkFields(*this, s);
    TPr_Text::Assign(&s);
}

// ---- TPr_Text_Short
// -----------------------------------------------------------------------------------------------
TPr_Text_Short::TPr_Text_Short(TPropertyObject* definition, TUniversalObject* owner, uint8_t kind)
    : TPropertyObject_Short(definition, kind, owner) {}

// Same as the long form: store as given and mark the change.
void TPr_Text_Short::SetValue(const std::string& value) {
    FValue = value;
    MarkChanged();
}

int32_t TPr_Text_Short::StreamSize() const {
    return TPropertyObject_Short::StreamSize() + int32_t(FValue.size()) + 6;
}

void TPr_Text_Short::WriteText(TMemoryStream& stream) const {
    UniWriteAnsiString(stream, FValue);
    UniWriteValue(stream, TextInt16);
}

void TPr_Text_Short::ReadText(TMemoryStream& stream, int32_t version) {
    FValue = UniReadAnsiString(stream);
    TextInt16 = version > 10 ? UniReadInt16(stream) : int16_t(-1);
}

// The version is ignored on write, since the short head takes none, but reading still needs it for
// TextInt16.
void TPr_Text_Short::WriteToStream(TMemoryStream& stream, int32_t) const {
    WriteHead(stream);
    WriteText(stream);
}

void TPr_Text_Short::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    ReadText(stream, version);
}

// Answers -2 when other is not a short text kind, otherwise -1, 0 or 1 from LocaleCompare.
int32_t TPr_Text_Short::Compare(const TCustomPropertyObject* other) const {
    const auto* o = dynamic_cast<const TPr_Text_Short*>(other);
    return o ? LocaleCompare(FValue, o->FValue) : -2;
}

bool TPr_Text_Short::AssignValue(const TCustomPropertyObject* other) {
    std::string v;
    if (!TextOf(other, v)) return false;
    SetValue(v);
    return true;
}

std::string TPr_Text_Short::GetDisplayText() const {
    return DisplayedText(FValue);
}

// Copies the text fields directly, then the short base state through AssignBase.
void TPr_Text_Short::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_Text_Short>(source, this);
    FValue = s.FValue;
    TextInt16 = s.TextInt16;
    AssignBase(&s);
}

// Takes value and TextInt16 from the definition only when it is a long text kind. Otherwise
// nothing changes, and MarkChanged is not called in either case.
void TPr_Text_Short::LoadDefault() {
    if (const auto* def = DefinitionAs<TPr_Text>()) {
        FValue = def->GetValue();
        TextInt16 = def->TextInt16;
    }
}

// ---- TPr_CharN_Short
// ------------------------------------------------------------------------------------------------
TPr_CharN_Short::TPr_CharN_Short(TPropertyObject* definition, uint8_t kind, TUniversalObject* owner)
    : TPr_Text_Short(definition, owner, kind), MaxLength(UniCharNLength(kind)) {}

// Cuts to MaxLength before storing, as the long character kind does.
void TPr_CharN_Short::SetValue(const std::string& value) {
    TPr_Text_Short::SetValue(CutText(value, MaxLength));
}

// MaxLength is appended after the text only from version 16 on, matching ReadFromStream.
void TPr_CharN_Short::WriteToStream(TMemoryStream& stream, int32_t version) const {
    TPr_Text_Short::WriteToStream(stream, version);
    if (version > 15) UniWriteValue(stream, MaxLength);
}

void TPr_CharN_Short::ReadFromStream(TMemoryStream& stream, int32_t version) {
    TPr_Text_Short::ReadFromStream(stream, version);
    if (version > 15) MaxLength = UniReadInt32(stream);
}

void TPr_CharN_Short::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_CharN_Short>(source, this);
    TPr_Text_Short::Assign(&s);
    MaxLength = s.MaxLength;
}

// ---- TPr_Link_Short
// -----------------------------------------------------------------------------------------------------
TPr_Link_Short::TPr_Link_Short(TPropertyObject* definition, TUniversalObject* owner)
    : TPr_Text_Short(definition, owner, pkLink) {}

void TPr_Link_Short::WriteToStream(TMemoryStream& stream, int32_t version) const {
    TPr_Text_Short::WriteToStream(stream, version);
    WriteLinkFields(stream, *this);
}

void TPr_Link_Short::ReadFromStream(TMemoryStream& stream, int32_t version) {
    TPr_Text_Short::ReadFromStream(stream, version);
    ReadLinkFields(stream, version, *this);
}

// Between two short links, this object's LinkType decides. Types 1 and 5 compare by text. Other
// types answer 0 when both ids match and -1 otherwise, never 1. A non-link other falls back to the
// text comparison, which may answer -2.
int32_t TPr_Link_Short::Compare(const TCustomPropertyObject* other) const {
    if (const auto* link = dynamic_cast<const TPr_Link_Short*>(other)) {
        if (LinkType == 1 || LinkType == 5) return TPr_Text_Short::Compare(other);
        return (LinkId1 == link->LinkId1 && LinkId2 == link->LinkId2) ? 0 : -1;
    }
    return TPr_Text_Short::Compare(other);
}

// Accepts a long or short link and copies its text and link fields without SetValue.
bool TPr_Link_Short::AssignValue(const TCustomPropertyObject* other) {
    return UniReadLongOrShort<TPr_Link, TPr_Link_Short>(other, [this](const auto& link) {
        CopyLinkFields(*this, link);
        FValue = link.GetValue();
    });
}

// Link fields first, then the text part through TPr_Text_Short::Assign.
void TPr_Link_Short::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_Link_Short>(source, this);
    CopyLinkFields(*this, s);
    TPr_Text_Short::Assign(&s);
}

// The text defaults are loaded first. Link fields are copied only when the definition is a long
// link.
void TPr_Link_Short::LoadDefault() {
    TPr_Text_Short::LoadDefault();
    if (const auto* def = DefinitionAs<TPr_Link>()) CopyLinkFields(*this, *def);
}

// ---- wide strings
// -------------------------------------------------------------------------------------------------------
TPr_WideString::TPr_WideString(int32_t id, TUniversalObject* owner, const std::string& name)
    : TPropertyObject(id, pkWideString, owner, name) {}

void TPr_WideString::SetValue(const std::u16string& value) {
    FValue = value;
    MarkChanged();
}

int32_t TPr_WideString::StreamSize() const {
    // FValue.size() counts UTF-16 code units here, not bytes.
    return TPropertyObject::StreamSize() + int32_t(FValue.size()) + 6;
}

void TPr_WideString::WriteToStream(TMemoryStream& stream, int32_t version) const {
    WriteHead(stream, version);
    // Same layout as the text kinds, with the wide text in place of the single-byte text.
    UniWriteWideString(stream, FValue);
    UniWriteValue(stream, TextInt16);
}

void TPr_WideString::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    FValue = UniReadWideString(stream);
    TextInt16 = version > 10 ? UniReadInt16(stream) : int16_t(-1);
}

bool TPr_WideString::AssignValue(const TCustomPropertyObject* other) {
    std::u16string v;
    if (!WideTextOf(other, v)) return false;
    SetValue(v);
    return true;
}

// The text is narrowed through UniWideToAnsi before display, so characters it cannot map show as
// '?'.
std::string TPr_WideString::GetDisplayText() const {
    return DisplayedText(UniWideToAnsi(FValue));
}

void TPr_WideString::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_WideString>(source, this);
    FValue = s.FValue;
    TextInt16 = s.TextInt16;
    AssignLong(s);
}

TPr_WideString_Short::TPr_WideString_Short(TPropertyObject* definition, TUniversalObject* owner)
    : TPropertyObject_Short(definition, pkWideString, owner) {}

void TPr_WideString_Short::SetValue(const std::u16string& value) {
    FValue = value;
    MarkChanged();
}

int32_t TPr_WideString_Short::StreamSize() const {
    return TPropertyObject_Short::StreamSize() + int32_t(FValue.size()) + 6;
}

void TPr_WideString_Short::WriteToStream(TMemoryStream& stream, int32_t) const {
    WriteHead(stream);
    UniWriteWideString(stream, FValue);
    UniWriteValue(stream, TextInt16);
}

void TPr_WideString_Short::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    FValue = UniReadWideString(stream);
    TextInt16 = version > 10 ? UniReadInt16(stream) : int16_t(-1);
}

// Answers -2 unless other is a short wide-string kind. Case folding touches only ASCII letters.
int32_t TPr_WideString_Short::Compare(const TCustomPropertyObject* other) const {
    const auto* o = dynamic_cast<const TPr_WideString_Short*>(other);
    return o ? LocaleCompare(FValue, o->FValue) : -2;
}

bool TPr_WideString_Short::AssignValue(const TCustomPropertyObject* other) {
    std::u16string v;
    if (!WideTextOf(other, v)) return false;
    SetValue(v);
    return true;
}

// Narrowed through UniWideToAnsi like the long form.
std::string TPr_WideString_Short::GetDisplayText() const {
    return DisplayedText(UniWideToAnsi(FValue));
}

void TPr_WideString_Short::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_WideString_Short>(source, this);
    FValue = s.FValue;
    TextInt16 = s.TextInt16;
    AssignBase(&s);
}

// Copies from the definition only when it is a long wide-string kind.
void TPr_WideString_Short::LoadDefault() {
    if (const auto* def = DefinitionAs<TPr_WideString>()) {
        FValue = def->GetValue();
        TextInt16 = def->TextInt16;
    }
}

// ---- date kinds
// ---------------------------------------------------------------------------------------------------------
namespace {
// Truncation drops the fractional part of UniNow, keeping the whole-day part used by date kinds.
double Today() {
    return std::trunc(UniNow());
}
double CurrentTime() {
    return UniTimeWithoutMs(UniNow());
}
double NowWholeSeconds() {
    return UniDateTimeWithoutMs(UniNow());
}

// pkDate starts at today and pkTime at the current time without milliseconds. Every other kind
// starts at now, cut to whole seconds.
double DefaultValue(uint8_t kind) {
    switch (kind) {
    case pkDate:
        return Today();
    case pkTime:
        return CurrentTime();
    default:
        return NowWholeSeconds();
    }
}

// Kind and value of a long or short date kind.
bool DateOf(const TCustomPropertyObject* p, uint8_t& kind, double& value) {
    // kind and value are set only when the callback runs, and the bool reports whether it did.
    return UniReadLongOrShort<TPr_DateBase, TPr_DateBase_Short>(p, [&](const auto& date) {
        kind = date.Kind();
        value = date.Value;
    });
}

// The value a date kind of targetKind takes from a source, or false when it takes none.
bool DateValueFor(uint8_t targetKind, const TCustomPropertyObject* source, double& value) {
    uint8_t kind;
    double v;
    if (!DateOf(source, kind, v)) return false;
    switch (targetKind) {
    case pkDate:
        if (kind == pkDate)
            value = v;
        else if (kind == pkDateTime)
            value = std::trunc(v);
        else
            return false;
        return true;
    case pkTime:
        if (kind == pkTime)
            value = v;
        else if (kind == pkDateTime)
            value = v - std::trunc(v);
        else
            return false;
        return true;
    default:
        value = v;
        return true;
    }
}

// Formatting follows the kind: date only, time only, or both for every other kind.
std::string DateDisplay(uint8_t kind, double value) {
    switch (kind) {
    case pkDate:
        return UniFormatDate(value);
    case pkTime:
        return UniFormatTime(value);
    default:
        return UniFormatDateTime(value);
    }
}
} // namespace

// A time kind is limited to the range 0 to 0.99999999. The other kinds get fixed date limits.
// Value starts from DefaultValue for the kind.
TPr_DateBase::TPr_DateBase(int32_t id, TUniversalObject* owner, const std::string& name, uint8_t kind)
    : TPr_CustomNum(id, kind, owner, name), Value(DefaultValue(kind)),
      Minimum(kind == pkTime ? 0.0 : -53688.0), Maximum(kind == pkTime ? 0.99999999 : 2958465.0) {}

TPr_Date::TPr_Date(int32_t id, TUniversalObject* owner, const std::string& name)
    : TPr_DateBase(id, owner, name, pkDate) {}
TPr_Time::TPr_Time(int32_t id, TUniversalObject* owner, const std::string& name)
    : TPr_DateBase(id, owner, name, pkTime) {}
TPr_DateTime::TPr_DateTime(int32_t id, TUniversalObject* owner, const std::string& name)
    : TPr_DateBase(id, owner, name, pkDateTime) {}

// The answer is passed to UniCheckMinimum and UniCheckMaximum. It is 1 for date kinds and 2 for
// every other kind.
uint8_t TPr_DateBase::DisplayKind() const {
    return Kind() == pkDate ? 1 : 2;
}

bool TPr_DateBase::SetValue(double value) {
    // Date and time kinds are always checked against Minimum and Maximum. A date-time kind is
    // checked only when DisplayKind() answers 4. A refused value changes nothing and answers
    // false.
    const bool check = Kind() != pkDateTime || DisplayKind() == 4;
    if (check &&
        (!UniCheckMinimum(DisplayKind(), value, Minimum) || !UniCheckMaximum(DisplayKind(), value, Maximum)))
        return false;
    Value = value;
    MarkChanged();
    return true;
}

bool TPr_DateBase::SetValueAndLimits(double value, double minimum, double maximum) {
    // A reversed range is refused; it is reported as a message only when UniRangeErrorsAsMessages
    // is set.
    if (maximum < minimum) {
        if (UniRangeErrorsAsMessages) UniReportError(UniText::MaxBelowMin, umtError, UniButtonOK, 0);
        return false;
    }
    // The value must fit the new limits, e.g. minimum 0, maximum 10 and value 11 answer false.
    // Value and both limits change together, and only on success.
    if (!UniCheckMinimum(DisplayKind(), value, minimum) || !UniCheckMaximum(DisplayKind(), value, maximum))
        return false;
    Value = value;
    Minimum = minimum;
    Maximum = maximum;
    MarkChanged();
    return true;
}

void TPr_DateBase::WriteToStream(TMemoryStream& stream, int32_t version) const {
    WriteNumHead(stream, version);
    // Value and limits follow the numeric head, and ReadFromStream reads them in the same order.
    UniWriteValueAndLimits(stream, Value, Minimum, Maximum);
}

void TPr_DateBase::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadNumHead(stream, version);
    UniReadValueAndLimits(stream, Value, Minimum, Maximum);
}

// The value is derived by DateValueFor for this kind, then goes through SetValue with its limit
// check.
bool TPr_DateBase::AssignValue(const TCustomPropertyObject* other) {
    double v;
    if (!DateValueFor(Kind(), other, v)) return false;
    SetValue(v);
    return true;
}

std::string TPr_DateBase::GetDisplayText() const {
    return DisplayedText(DateDisplay(Kind(), Value));
}

void TPr_DateBase::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_DateBase>(source, this);
    // A copy takes the values as they are (values read from a stream were never checked).
    Value = s.Value;
    Minimum = s.Minimum;
    Maximum = s.Maximum;
    // AssignNumHead copies the remaining numeric state after the three values.
    AssignNumHead(s);
}

void TPr_DateTime::WriteToStream(TMemoryStream& stream, int32_t version) const {
    TPr_DateBase::WriteToStream(stream, version);
    // Mode follows the value and limits written by the base class.
    UniWriteByte(stream, Mode);
}

void TPr_DateTime::ReadFromStream(TMemoryStream& stream, int32_t version) {
    TPr_DateBase::ReadFromStream(stream, version);
    // From version 11 on, Mode is one byte. Older streams store an int32 that is kept when it lies
    // in 0..255 and becomes 0 otherwise, e.g. 7 stays 7 and 300 becomes 0.
    if (version > 10) {
        Mode = UniReadByte(stream);
    } else {
        const int32_t mode = UniReadInt32(stream);
        Mode = (mode >= 0 && mode <= 255) ? uint8_t(mode) : uint8_t(0);
    }
}

void TPr_DateTime::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_DateTime>(source, this);
    // The date part is copied first through the base Assign, then Mode.
    TPr_DateBase::Assign(&s);
    Mode = s.Mode;
}

// ---- short date kinds ----
TPr_DateBase_Short::TPr_DateBase_Short(TPropertyObject* definition, TUniversalObject* owner, uint8_t kind)
    : TPr_CustomNum_Short(definition, kind, owner), Value(DefaultValue(kind)) {}

namespace {
// The definition of a short date kind: a long date kind of the same kind code.
const TPr_DateBase* DateDefinition(const TCustomPropertyObject& p) {
    // Answers null when the definition is not a long date kind or its kind code differs. For
    // example, a short pkTime with a pkDate definition gets no limits and no default.
    const auto* def = dynamic_cast<const TPr_DateBase*>(p.Definition());
    return def && def->Kind() == p.Kind() ? def : nullptr;
}
} // namespace

bool TPr_DateBase_Short::SetValue(double value) {
    // The limits come from the definition, since the short form holds none. They are checked only
    // when CheckLimits is set and such a definition exists. The display code is 1 for dates, 2 for
    // times, and the definition's DisplayKind otherwise.
    if (const TPr_DateBase* def = DateDefinition(*this); CheckLimits && def) {
        const uint8_t display = Kind() == pkDate ? 1 : Kind() == pkTime ? 2 : def->DisplayKind();
        if (!UniCheckMinimum(display, value, def->Minimum) || !UniCheckMaximum(display, value, def->Maximum))
            return false;
    }
    Value = value;
    MarkChanged();
    return true;
}

void TPr_DateBase_Short::WriteToStream(TMemoryStream& stream, int32_t) const {
    WriteHead(stream);
    // Only the value is written; the limits live in the definition.
    UniWriteValue(stream, Value);
}

void TPr_DateBase_Short::ReadFromStream(TMemoryStream& stream, int32_t version) {
    ReadHead(stream, version);
    Value = UniReadDouble(stream);
}

int32_t TPr_DateBase_Short::Compare(const TCustomPropertyObject* other) const {
    const auto* o = dynamic_cast<const TPr_DateBase_Short*>(other);
    // Answers -2 when other is not a short date kind of the same kind code.
    return o && o->Kind() == Kind() ? UniCompareDouble(o->Value, Value) : -2;
}

bool TPr_DateBase_Short::AssignValue(const TCustomPropertyObject* other) {
    double v;
    if (!DateValueFor(Kind(), other, v)) return false;
    SetValue(v);
    return true;
}

std::string TPr_DateBase_Short::GetDisplayText() const {
    return DisplayedText(DateDisplay(Kind(), Value));
}

void TPr_DateBase_Short::Assign(const TCustomPropertyObject* source) {
    const auto& s = UniAssignSource<TPr_DateBase_Short>(source, this);
    Value = s.Value;
    AssignBase(&s);
}

// Does nothing without a matching definition. Without attribute flag 3, it takes the definition's
// stored Value. With the flag, it takes a fresh value from the clock.
void TPr_DateBase_Short::LoadDefault() {
    const TPr_DateBase* def = DateDefinition(*this);
    if (!def) return;
    if (!def->HasAttributeFlag(3)) {
        Value = def->Value;
        return;
    }
    double v;
    switch (Kind()) {
    case pkDate:
        v = Today();
        break;
    case pkTime:
        v = CurrentTime();
        break;
    default: {
        // For other kinds, the definition's DisplayKind picks the part of now: 1 keeps the whole
        // day, 2 keeps the fraction of the day, and anything else gives whole seconds.
        const uint8_t mode = def->DisplayKind();
        const double now = UniNow();
        v = mode == 1 ? std::trunc(now) : mode == 2 ? now - std::trunc(now) : UniDateTimeWithoutMs(now);
    }
    }
    // The clock value is clamped into the definition's limits, e.g. 50 with Maximum 40 becomes 40.
    if (v > def->Maximum)
        v = def->Maximum;
    else if (v < def->Minimum)
        v = def->Minimum;
    // Milliseconds are dropped after clamping, so a time clamped to Maximum also loses them.
    if (Kind() == pkTime) v = UniTimeWithoutMs(v);
    Value = v;
}
