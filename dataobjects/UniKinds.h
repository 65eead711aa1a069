/*
 * Declares the store's property kinds. Most kinds come in two forms: a long form derived from
 * TPropertyObject, which carries its own id, name, value and, for numbers and dates, limits; and a
 * short form derived from TPropertyObject_Short, built from a definition pointer and an owner,
 * which holds only the value. Numeric kinds are templates over storage type and kind code, given
 * final names by macros, while Boolean/condition, text, char and date kinds share bases
 * parameterised by kind. Every kind sizes, writes and reads itself through StreamSize,
 * WriteToStream and ReadFromStream with a version, and copies through Assign and AssignValue.
 * Structured kinds own their sub-objects (columns, rows, nested lists, pictures, streams) through
 * unique_ptr.
 */
#pragma once
// The property kinds: numeric, Boolean and condition kinds, text, link and date-time kinds,
// and the structured kinds (table, choice, multi-list, graphic link, image, stream, error).
// Included by UniProperties.h.

#include <cstdint>
#include <memory>
#include <string>

#include "dataobjects/UniProperties.h"

// =============================== numeric kinds =================================================
class TPr_CustomNum : public TPropertyObject {
public:
    using TPropertyObject::TPropertyObject;
    int32_t NumInt1 = 0; // kept, copied and stored
    int32_t NumInt2 = 0;
    // The 8 bytes are NumInt1 and NumInt2, four each. The integer, real, Cardinal and date long
    // kinds below all add their own bytes to this sum by calling TPr_CustomNum::StreamSize()
    // directly.
    int32_t StreamSize() const override { return TPropertyObject::StreamSize() + 8; }

protected:
    // Counterpart of ReadNumHead. A kind that writes its head with one must read it back with the
    // other at the same point in its field order, or every field after the head comes off the
    // stream shifted.
    void WriteNumHead(TMemoryStream& stream, int32_t version) const;
    void ReadNumHead(TMemoryStream& stream, int32_t version);
    // Copies NumInt1, NumInt2 and the long-form fields of another number kind.
    void AssignNumHead(const TPr_CustomNum& source);
};

// Gives callers one int32 interface to the Byte, SmallInt and LongInt long kinds whatever their
// storage width T. The getters widen the stored value, so a Byte holding 200 answers 200. The
// setters answer bool so that a refused value can be reported rather than thrown.
class TPr_CustomNumInteger : public TPr_CustomNum {
public:
    using TPr_CustomNum::TPr_CustomNum;
    virtual int32_t GetAsInteger() const = 0;
    virtual bool SetAsInteger(int32_t value) = 0;
    virtual int32_t GetMaxAsInteger() const = 0;
    virtual bool SetMaxAsInteger(int32_t value) = 0;
    virtual int32_t GetMinAsInteger() const = 0;
    virtual bool SetMinAsInteger(int32_t value) = 0;
    virtual bool SetValueAndLimits(int32_t value, int32_t minimum, int32_t maximum) = 0;
};

// Real counterpart of TPr_CustomNumInteger: Single, Double and Money long kinds are read and set
// through double, whatever their storage type S.
class TPr_CustomNumReal : public TPr_CustomNum {
public:
    using TPr_CustomNum::TPr_CustomNum;
    virtual double GetAsReal() const = 0;
    virtual bool SetAsReal(double value) = 0;
    virtual double GetMaxAsReal() const = 0;
    virtual bool SetMaxAsReal(double value) = 0;
    virtual double GetMinAsReal() const = 0;
    virtual bool SetMinAsReal(double value) = 0;
    virtual bool SetValueAndLimits(double value, double minimum, double maximum) = 0;
};

// Base of the numeric short forms. These hold no limits of their own; per the template comments,
// the limits come from the linked long-form definition.
class TPr_CustomNum_Short : public TPropertyObject_Short {
public:
    using TPropertyObject_Short::TPropertyObject_Short;
    bool CheckLimits = true; // check values against a linked definition's limits
};

// Only the value is exposed here: a short form has no limit setters, unlike TPr_CustomNumInteger.
class TPr_CustomNumInteger_Short : public TPr_CustomNum_Short {
public:
    using TPr_CustomNum_Short::TPr_CustomNum_Short;
    virtual int32_t GetAsInteger() const = 0;
    virtual bool SetAsInteger(int32_t value) = 0;
};

class TPr_CustomNumReal_Short : public TPr_CustomNum_Short {
public:
    using TPr_CustomNum_Short::TPr_CustomNum_Short;
    virtual double GetAsReal() const = 0;
    virtual bool SetAsReal(double value) = 0;
};

// Integer kinds (Byte, SmallInt, LongInt), long form.
template <class T, uint8_t K> class TPr_IntegerT : public TPr_CustomNumInteger {
public:
    // T is the storage type and K the kind code. The concrete classes made by UNI_LONG_KIND
    // forward their (id, owner, name) to this constructor.
    TPr_IntegerT(int32_t id, TUniversalObject* owner, const std::string& name);
    T Value() const { return FValue; }
    T Minimum() const { return FMinimum; }
    T Maximum() const { return FMaximum; }
    T GetValue() const { return FValue; }
    bool SetValue(T value);
    bool SetMinimum(T value);
    bool SetMaximum(T value);

    // Value, minimum and maximum are each written at T's width. For SmallInt that is 3 × 2 = 6
    // bytes on top of the numeric head; for LongInt it is 3 × 4 = 12.
    int32_t StreamSize() const override { return TPr_CustomNum::StreamSize() + 3 * int32_t(sizeof(T)); }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    // Answers -2 for every argument without looking at it. Only the short forms here declare a
    // Compare that uses the other property.
    int32_t Compare(const TCustomPropertyObject*) const override { return -2; }
    bool AssignValue(const TCustomPropertyObject* other) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;
    int32_t GetAsInteger() const override { return FValue; }
    bool SetAsInteger(int32_t value) override;
    int32_t GetMaxAsInteger() const override { return FMaximum; }
    bool SetMaxAsInteger(int32_t value) override;
    int32_t GetMinAsInteger() const override { return FMinimum; }
    bool SetMinAsInteger(int32_t value) override;
    bool SetValueAndLimits(int32_t value, int32_t minimum, int32_t maximum) override;

private:
    // FValue starts at zero. FMinimum and FMaximum have no in-class initializer, so the
    // constructor is the only place they get values before the first read or assignment.
    T FValue{};
    T FMinimum;
    T FMaximum;
};

// Integer kinds, short form; TLong is the definition class whose limits apply.
template <class T, uint8_t K, class TLong> class TPr_IntegerShortT : public TPr_CustomNumInteger_Short {
public:
    // The base takes (definition, kind, owner) in that order, so K is slotted between the two
    // arguments this constructor receives.
    TPr_IntegerShortT(TPropertyObject* definition, TUniversalObject* owner)
        : TPr_CustomNumInteger_Short(definition, K, owner) {}
    T Value() const { return FValue; }
    T GetValue() const { return FValue; }
    bool SetValue(T value);

    // Only the value itself follows the short head: 1 byte for Byte, 2 for SmallInt and 4 for
    // LongInt.
    int32_t StreamSize() const override { return TPropertyObject_Short::StreamSize() + int32_t(sizeof(T)); }
    // Inline, so that a list being read makes and reads its plain properties in one go.
    void WriteToStream(TMemoryStream& stream, int32_t) const override { WriteHeadWith(stream, FValue); }
    // Reads the head and the value in one call, through ReadHeadWith<T>, so the value is read at
    // exactly the width WriteHeadWith wrote it with.
    void ReadFromStream(TMemoryStream& stream, int32_t version) override {
        FValue = ReadHeadWith<T>(stream, version);
    }
    int32_t Compare(const TCustomPropertyObject* other) const override;
    bool AssignValue(const TCustomPropertyObject* other) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override {
        // The value is copied first, and the shared short-form fields second through AssignBase.
        // UniAssignSource turns the generic source into this exact template instance before any
        // field is touched.
        const auto& s = UniAssignSource<TPr_IntegerShortT>(source, this);
        FValue = s.FValue;
        AssignBase(&s);
    }
    void LoadDefault() override;
    int32_t GetAsInteger() const override { return FValue; }
    bool SetAsInteger(int32_t value) override;

private:
    // Zero until ReadFromStream, Assign, a setter or LoadDefault replaces it, so a freshly made
    // short property shows 0.
    T FValue{};
};

// Real kinds: storage type S (float, double, or the int64 count of ten-thousandths).
template <class S, uint8_t K> class TPr_RealT : public TPr_CustomNumReal {
public:
    // The real kinds' long form. S is float for Single, double for Double, and int64 for Money; K
    // is the kind code.
    TPr_RealT(int32_t id, TUniversalObject* owner, const std::string& name);
    S Value() const { return FValue; }
    S Minimum() const { return FMinimum; }
    S Maximum() const { return FMaximum; }
    S GetValue() const { return FValue; }
    bool SetValue(S value);
    bool SetMinimum(S value);
    bool SetMaximum(S value);

    // Three values at S's width: 3 × 4 = 12 bytes for Single, and 3 × 8 = 24 for both Double and
    // Money.
    int32_t StreamSize() const override { return TPr_CustomNum::StreamSize() + 3 * int32_t(sizeof(S)); }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    int32_t Compare(const TCustomPropertyObject*) const override { return -2; }
    bool AssignValue(const TCustomPropertyObject* other) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;
    // The double view of the stored S. For Money, S counts ten-thousandths (per the comment above
    // the template), so a stored 125000 stands for 12.5.
    double GetAsReal() const override;
    bool SetAsReal(double value) override;
    double GetMaxAsReal() const override;
    bool SetMaxAsReal(double value) override;
    double GetMinAsReal() const override;
    bool SetMinAsReal(double value) override;
    bool SetValueAndLimits(double value, double minimum, double maximum) override;

private:
    // As with the integer kinds, only FValue has an in-class zero; the limits are left to the
    // constructor.
    S FValue{};
    S FMinimum;
    S FMaximum;
};

template <class S, uint8_t K, class TLong> class TPr_RealShortT : public TPr_CustomNumReal_Short {
public:
    TPr_RealShortT(TPropertyObject* definition, TUniversalObject* owner)
        : TPr_CustomNumReal_Short(definition, K, owner) {}
    S Value() const { return FValue; }
    S GetValue() const { return FValue; }
    bool SetValue(S value);

    // 4 bytes after the short head for Single, and 8 for Double and Money.
    int32_t StreamSize() const override { return TPropertyObject_Short::StreamSize() + int32_t(sizeof(S)); }
    void WriteToStream(TMemoryStream& stream, int32_t) const override { WriteHeadWith(stream, FValue); }
    // Read through ReadHeadWith<S>, so Money's int64 count is read raw and not as a double.
    void ReadFromStream(TMemoryStream& stream, int32_t version) override {
        FValue = ReadHeadWith<S>(stream, version);
    }
    int32_t Compare(const TCustomPropertyObject* other) const override;
    bool AssignValue(const TCustomPropertyObject* other) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override {
        const auto& s = UniAssignSource<TPr_RealShortT>(source, this);
        FValue = s.FValue;
        AssignBase(&s);
    }
    void LoadDefault() override;
    double GetAsReal() const override;
    bool SetAsReal(double value) override;

private:
    S FValue{};
};

// __VA_ARGS__ lets a template base such as TPr_IntegerT<int16_t, pkSmallInt> pass through as one
// argument despite its comma. The generated class is final and only forwards its (id, owner, name)
// to that base.
#define UNI_LONG_KIND(Name, ...)                                                                             \
    class Name final : public __VA_ARGS__ {                                                                  \
    public:                                                                                                  \
        Name(int32_t id, TUniversalObject* owner, const std::string& name) : __VA_ARGS__(id, owner, name) {} \
    };
// Short-form twin of UNI_LONG_KIND: the generated final class forwards (definition, owner) to the
// template base, which adds the kind code itself.
#define UNI_SHORT_KIND(Name, ...)                                                                            \
    class Name final : public __VA_ARGS__ {                                                                  \
    public:                                                                                                  \
        Name(TPropertyObject* definition, TUniversalObject* owner) : __VA_ARGS__(definition, owner) {}       \
    };

// Each short kind names its long kind as TLong, pairing for example TPr_Byte_Short with TPr_Byte
// as the definition class whose limits apply.
UNI_LONG_KIND(TPr_Byte, TPr_IntegerT<uint8_t, pkByte>)
UNI_LONG_KIND(TPr_SmallInt, TPr_IntegerT<int16_t, pkSmallInt>)
UNI_LONG_KIND(TPr_LongInt, TPr_IntegerT<int32_t, pkLongInt>)
UNI_SHORT_KIND(TPr_Byte_Short, TPr_IntegerShortT<uint8_t, pkByte, TPr_Byte>)
UNI_SHORT_KIND(TPr_SmallInt_Short, TPr_IntegerShortT<int16_t, pkSmallInt, TPr_SmallInt>)
UNI_SHORT_KIND(TPr_LongInt_Short, TPr_IntegerShortT<int32_t, pkLongInt, TPr_LongInt>)
UNI_LONG_KIND(TPr_Single, TPr_RealT<float, pkSingle>)
UNI_LONG_KIND(TPr_Double, TPr_RealT<double, pkDouble>)
UNI_LONG_KIND(TPr_Money, TPr_RealT<int64_t, pkMoney>)
UNI_SHORT_KIND(TPr_Single_Short, TPr_RealShortT<float, pkSingle, TPr_Single>)
UNI_SHORT_KIND(TPr_Double_Short, TPr_RealShortT<double, pkDouble, TPr_Double>)
UNI_SHORT_KIND(TPr_Money_Short, TPr_RealShortT<int64_t, pkMoney, TPr_Money>)
// A tree consists mostly of double properties: one fits in 56 bytes (a 64-byte heap block).
static_assert(sizeof(TPr_Double_Short) <= 56);

// Unsigned 32-bit kind. It derives from TPr_CustomNum and not from TPr_CustomNumInteger, so it
// offers no int32 GetAsInteger/SetAsInteger view. Its value and limits are public fields with no
// checking setter; only SetValueAndLimits takes all three together.
class TPr_Cardinal : public TPr_CustomNum {
public:
    TPr_Cardinal(int32_t id, TUniversalObject* owner, const std::string& name);
    uint32_t Value = 0;
    uint32_t Minimum = 0;
    // 4294967295 is the largest uint32, so by default the range 0..4294967295 admits every value.
    uint32_t Maximum = 4294967295u;
    bool SetValueAndLimits(uint32_t value, uint32_t minimum, uint32_t maximum);
    // 12 bytes: value, minimum and maximum, four bytes each.
    int32_t StreamSize() const override { return TPr_CustomNum::StreamSize() + 12; }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;
};

class TPr_Cardinal_Short : public TPr_CustomNum_Short {
public:
    TPr_Cardinal_Short(TPropertyObject* definition, TUniversalObject* owner);
    uint32_t Value = 0; // plain value: no check, no changed flag
    // Only the 4-byte value follows the short head.
    int32_t StreamSize() const override { return TPropertyObject_Short::StreamSize() + 4; }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    int32_t Compare(const TCustomPropertyObject* other) const override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;
    void LoadDefault() override;
};

// =============================== Boolean and condition ==========================================
// Boolean (16) and condition (28) are sibling kinds on one shared base.
class TPr_BooleanBase : public TPropertyObject {
public:
    // The kind byte passed here tells the Boolean (pkBoolean) and condition (pkCondition)
    // subclasses apart; everything else is shared.
    TPr_BooleanBase(int32_t id, TUniversalObject* owner, const std::string& name, uint8_t kind);
    // The value is kept as a byte and tested against zero, so a stored 2 reads back as true, just
    // like 1.
    bool GetValue() const { return FValue != 0; }
    void SetValue(bool value);
    // A single byte holds the value.
    int32_t StreamSize() const override { return TPropertyObject::StreamSize() + 1; }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    bool AssignValue(const TCustomPropertyObject* other) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;

protected:
    uint8_t FValue = 0;
};

class TPr_Boolean final : public TPr_BooleanBase {
public:
    TPr_Boolean(int32_t id, TUniversalObject* owner, const std::string& name)
        : TPr_BooleanBase(id, owner, name, pkBoolean) {}
};

class TPr_Condition final : public TPr_BooleanBase {
public:
    TPr_Condition(int32_t id, TUniversalObject* owner, const std::string& name)
        : TPr_BooleanBase(id, owner, name, pkCondition) {}
    // CondByte starts at 1 and CondInt at 0.
    uint8_t CondByte = 1; // kept, copied and stored
    int32_t CondInt = 0;
    // 6 = value byte 1 + CondByte 1 + CondInt 4, added directly to TPropertyObject's size rather
    // than to the Boolean base's +1.
    int32_t StreamSize() const override { return TPropertyObject::StreamSize() + 6; }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    void Assign(const TCustomPropertyObject* source) override;
};

class TPr_BooleanBase_Short : public TPropertyObject_Short {
public:
    TPr_BooleanBase_Short(TPropertyObject* definition, TUniversalObject* owner, uint8_t kind)
        : TPropertyObject_Short(definition, kind, owner) {}
    // Same nonzero test as the long form: any byte other than 0 is true.
    bool GetValue() const { return FValue != 0; }
    void SetValue(bool value);
    int32_t StreamSize() const override { return TPropertyObject_Short::StreamSize() + 1; }
    void WriteToStream(TMemoryStream& stream, int32_t) const override { WriteHeadWith(stream, FValue); }
    void ReadFromStream(TMemoryStream& stream, int32_t version) override {
        FValue = ReadHeadWith<uint8_t>(stream, version);
    }
    int32_t Compare(const TCustomPropertyObject* other) const override;
    bool AssignValue(const TCustomPropertyObject* other) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override {
        // UniAssignSource is given the shared base type here, not the final Boolean or Condition
        // class.
        const auto& s = UniAssignSource<TPr_BooleanBase_Short>(source, this);
        FValue = s.FValue;
        AssignBase(&s);
    }
    void LoadDefault() override;

protected:
    uint8_t FValue = 0;
};

class TPr_Boolean_Short final : public TPr_BooleanBase_Short {
public:
    TPr_Boolean_Short(TPropertyObject* definition, TUniversalObject* owner)
        : TPr_BooleanBase_Short(definition, owner, pkBoolean) {}
};

class TPr_Condition_Short final : public TPr_BooleanBase_Short {
public:
    TPr_Condition_Short(TPropertyObject* definition, TUniversalObject* owner)
        : TPr_BooleanBase_Short(definition, owner, pkCondition) {}
};

// =============================== text kinds ======================================================
class TPr_Text : public TPropertyObject {
public:
    // Text base for the Char kinds and the Link kind, which reuse its FValue and its
    // WriteText/ReadText helpers.
    TPr_Text(int32_t id, TUniversalObject* owner, const std::string& name);
    // Answers a reference to the stored text. It follows any later SetValue or Assign on this
    // property and is valid only while the property exists.
    const std::string& GetValue() const { return FValue; }
    // Virtual so that TPr_CharN can cut the text to MaxLength when it is set.
    virtual void SetValue(const std::string& value);
    int16_t TextInt16 = -1; // kept, copied and stored
    // Out of line because the size depends on the current text length.
    int32_t StreamSize() const override;
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    bool AssignValue(const TCustomPropertyObject* other) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;

protected:
    std::string FValue;
    // Shared by the derived text kinds, so that every one of them stores the text part in the same
    // layout.
    void WriteText(TMemoryStream& stream) const;
    void ReadText(TMemoryStream& stream, int32_t version);
};

class TPr_CharN : public TPr_Text {
public:
    TPr_CharN(int32_t id, TUniversalObject* owner, const std::string& name, uint8_t kind);
    // Has no in-class initializer; the constructor, given the kind code, is where it gets its
    // value.
    int32_t MaxLength;
    void SetValue(const std::string& value) override; // keeps the first MaxLength characters
    // The 4 extra bytes are MaxLength, which is stored with the text.
    int32_t StreamSize() const override { return TPr_Text::StreamSize() + 4; }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    void Assign(const TCustomPropertyObject* source) override;
};

// The kind code is a single plain value, so this macro takes it as a named parameter; no
// __VA_ARGS__ is needed.
#define UNI_CHAR_KIND(Name, Code)                                                                            \
    class Name final : public TPr_CharN {                                                                    \
    public:                                                                                                  \
        Name(int32_t id, TUniversalObject* owner, const std::string& name)                                   \
            : TPr_CharN(id, owner, name, Code) {}                                                            \
    };
UNI_CHAR_KIND(TPr_Char5, pkChar5)
UNI_CHAR_KIND(TPr_Char10, pkChar10)
UNI_CHAR_KIND(TPr_Char20, pkChar20)
UNI_CHAR_KIND(TPr_Char35, pkChar35)
UNI_CHAR_KIND(TPr_Char50, pkChar50)
UNI_CHAR_KIND(TPr_Char75, pkChar75)
UNI_CHAR_KIND(TPr_Char100, pkChar100)

class TPr_Link : public TPr_Text {
public:
    // Adds link fields to the text: LinkType starts at 1 and both ids at 0.
    TPr_Link(int32_t id, TUniversalObject* owner, const std::string& name);
    uint8_t LinkType = 1;
    int32_t LinkId1 = 0;
    int32_t LinkId2 = 0;
    // 9 = LinkType 1 + LinkId1 4 + LinkId2 4.
    int32_t StreamSize() const override { return TPr_Text::StreamSize() + 9; }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    bool AssignValue(const TCustomPropertyObject* other) override;
    void Assign(const TCustomPropertyObject* source) override;
};

class TPr_Text_Short : public TPropertyObject_Short {
public:
    // The kind defaults to pkText; TPr_CharN_Short and TPr_Link_Short pass their own kind code
    // instead.
    TPr_Text_Short(TPropertyObject* definition, TUniversalObject* owner, uint8_t kind = pkText);
    const std::string& GetValue() const { return FValue; }
    virtual void SetValue(const std::string& value);
    int16_t TextInt16 = -1;
    int32_t StreamSize() const override;
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    int32_t Compare(const TCustomPropertyObject* other) const override;
    bool AssignValue(const TCustomPropertyObject* other) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;
    void LoadDefault() override;

protected:
    std::string FValue;
    void WriteText(TMemoryStream& stream) const;
    void ReadText(TMemoryStream& stream, int32_t version);
};

class TPr_CharN_Short final : public TPr_Text_Short {
public:
    // Unlike the other short constructors, this one takes the kind between definition and owner,
    // because one class serves every Char length.
    TPr_CharN_Short(TPropertyObject* definition, uint8_t kind, TUniversalObject* owner);
    int32_t MaxLength;
    void SetValue(const std::string& value) override;
    int32_t StreamSize() const override { return TPr_Text_Short::StreamSize() + 4; }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    void Assign(const TCustomPropertyObject* source) override;
};

class TPr_Link_Short final : public TPr_Text_Short {
public:
    TPr_Link_Short(TPropertyObject* definition, TUniversalObject* owner);
    uint8_t LinkType = 1;
    int32_t LinkId1 = 0;
    int32_t LinkId2 = 0;
    // The same 9 link bytes as the long form.
    int32_t StreamSize() const override { return TPr_Text_Short::StreamSize() + 9; }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    int32_t Compare(const TCustomPropertyObject* other) const override;
    bool AssignValue(const TCustomPropertyObject* other) override;
    void Assign(const TCustomPropertyObject* source) override;
    void LoadDefault() override;
};

class TPr_WideString : public TPropertyObject {
public:
    // Holds UTF-16 text, where the other text kinds use std::string.
    TPr_WideString(int32_t id, TUniversalObject* owner, const std::string& name);
    const std::u16string& GetValue() const { return FValue; }
    void SetValue(const std::u16string& value);
    int16_t TextInt16 = -1;
    // Out of line because the size depends on the number of UTF-16 units held.
    int32_t StreamSize() const override;
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    bool AssignValue(const TCustomPropertyObject* other) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;

private:
    std::u16string FValue;
};

class TPr_WideString_Short final : public TPropertyObject_Short {
public:
    TPr_WideString_Short(TPropertyObject* definition, TUniversalObject* owner);
    const std::u16string& GetValue() const { return FValue; }
    void SetValue(const std::u16string& value);
    int16_t TextInt16 = -1;
    int32_t StreamSize() const override;
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    int32_t Compare(const TCustomPropertyObject* other) const override;
    bool AssignValue(const TCustomPropertyObject* other) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;
    void LoadDefault() override;

private:
    std::u16string FValue;
};

// UTF-16 to Windows-1252 (characters outside the code page become '?').
std::string UniWideToAnsi(const std::u16string& text);

// =============================== date kinds =======================================================
// Date (kind 8, display kind 1), Time (kind 9, display kind 2) and DateTime (kind 27, display
// kind = Mode) share one implementation.
class TPr_DateBase : public TPr_CustomNum {
public:
    // Value and both limits are day counts in the scale UniNow uses (day 0 = 30 December 1899), so
    // 1.5 is noon on 31 December 1899.
    TPr_DateBase(int32_t id, TUniversalObject* owner, const std::string& name, uint8_t kind);
    double Value;
    double Minimum;
    double Maximum;
    double GetValue() const { return Value; }
    bool SetValue(double value);
    bool SetValueAndLimits(double value, double minimum, double maximum);
    // 24 bytes: value, minimum and maximum as three doubles.
    int32_t StreamSize() const override { return TPr_CustomNum::StreamSize() + 24; }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    bool AssignValue(const TCustomPropertyObject* other) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;
    // Display kind of the limit messages.
    virtual uint8_t DisplayKind() const;
};

class TPr_Date final : public TPr_DateBase {
public:
    TPr_Date(int32_t id, TUniversalObject* owner, const std::string& name);
};
class TPr_Time final : public TPr_DateBase {
public:
    TPr_Time(int32_t id, TUniversalObject* owner, const std::string& name);
};
class TPr_DateTime final : public TPr_DateBase {
public:
    TPr_DateTime(int32_t id, TUniversalObject* owner, const std::string& name);
    // With the default Mode 0, DisplayKind answers 0. UniCheckMinimum and UniCheckMaximum treat a
    // display kind outside 1..3 as a plain number and print it with %.3f, and a Mode of 4 is shown
    // that way too.
    uint8_t Mode = 0; // 1 date, 2 time, 3 both, 4 checked; see the kind's rules
    // One byte on top of the date base holds Mode.
    int32_t StreamSize() const override { return TPr_DateBase::StreamSize() + 1; }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    void Assign(const TCustomPropertyObject* source) override;
    uint8_t DisplayKind() const override { return Mode; }
};

class TPr_DateBase_Short : public TPr_CustomNum_Short {
public:
    TPr_DateBase_Short(TPropertyObject* definition, TUniversalObject* owner, uint8_t kind);
    // A short date property keeps only the value; its limits, if any, belong to the definition.
    double Value;
    double GetValue() const { return Value; }
    bool SetValue(double value);
    // One 8-byte double after the short head.
    int32_t StreamSize() const override { return TPropertyObject_Short::StreamSize() + 8; }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    int32_t Compare(const TCustomPropertyObject* other) const override;
    bool AssignValue(const TCustomPropertyObject* other) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;
    void LoadDefault() override;
};

class TPr_Date_Short final : public TPr_DateBase_Short {
public:
    TPr_Date_Short(TPropertyObject* definition, TUniversalObject* owner)
        : TPr_DateBase_Short(definition, owner, pkDate) {}
};
class TPr_Time_Short final : public TPr_DateBase_Short {
public:
    TPr_Time_Short(TPropertyObject* definition, TUniversalObject* owner)
        : TPr_DateBase_Short(definition, owner, pkTime) {}
};
class TPr_DateTime_Short final : public TPr_DateBase_Short {
public:
    TPr_DateTime_Short(TPropertyObject* definition, TUniversalObject* owner)
        : TPr_DateBase_Short(definition, owner, pkDateTime) {}
};

// =============================== structured kinds ====================================================
// A picture as the store keeps it: the graphic's own bytes and its type byte
// (1 bitmap, 2 metafile, 3 JPEG, 4 icon, 10 any other graphic).
struct TUniPicture {
    // The graphic's own bytes. Empty() looks only at these, so a picture with a Type but no bytes
    // counts as empty.
    std::vector<uint8_t> Data;
    uint8_t Type = 0;
    bool Empty() const { return Data.empty(); }
};
// Picture: a sub-stream with the graphic, then the type byte; none or empty is size -1 alone.
void UniWritePicture(TMemoryStream& stream, const TUniPicture* picture);
// A size below 1 means no picture; otherwise the bytes and the type byte are kept as read.
std::unique_ptr<TUniPicture> UniReadPicture(TMemoryStream& stream);

class TPr_Table : public TPropertyObject {
public:
    // The column definitions live in a TPropertyList held by FColumns. Columns, ColumnItems and
    // ColumnCount all reach through that pointer, so they rely on it being set.
    TPr_Table(int32_t id, TUniversalObject* owner, const std::string& name);
    ~TPr_Table() override;
    TPropertyList& Columns() { return *FColumns; }
    const TPropertyList& Columns() const { return *FColumns; }
    TPropertyObject* ColumnItems(int32_t index) const { return FColumns->Items(index); }
    int32_t ColumnCount() const { return FColumns->Count(); }
    // 30 is binary 11110: bits 1 to 4, the ones SetOption handles, are all set by default.
    int32_t Options = 30;
    TIntegerList IntegerList1;
    TIntegerList IntegerList2;
    int32_t TableInt1 = 24, TableInt2 = 64, TableInt3 = 24;
    int16_t TableInt16 = -1;
    // Sets or clears one of bits 1..4 in Options; SetOption1 to SetOption4 are shorthands for each
    // bit.
    void SetOption(int bit, bool on); // bits 1..4
    void SetOption1(bool on) { SetOption(1, on); }
    void SetOption2(bool on) { SetOption(2, on); }
    void SetOption3(bool on) { SetOption(3, on); }
    void SetOption4(bool on) { SetOption(4, on); }
    void ClearColumnChanges();
    void ClearChanges(bool keepTableRows = false, bool includeMultiListContents = false) override;
    bool HasRight(int32_t rights) const override;
    int32_t StreamSize() const override;
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;

private:
    // Owned by the table: the column list is destroyed together with it.
    std::unique_ptr<TPropertyList> FColumns;
};

class TPr_Table_Short final : public TPropertyObject_Short {
public:
    TPr_Table_Short(TPropertyObject* definition, TUniversalObject* owner);
    ~TPr_Table_Short() override;
    // Comes from the vector size, narrowed to int32.
    int32_t RowCount() const { return static_cast<int32_t>(FRows.size()); }
    TRowPropertyList_Short* Rows(int32_t index) const; // validated
    int32_t MaxRowNumber() const;
    // Finds a row by its key, not by its position.
    TRowPropertyList_Short* FindRowByKey(int32_t key) const;
    int32_t NewRowKey(int32_t start) const;
    // newKey and start are passed on to the row-key rule; start defaults to -1.
    TRowPropertyList_Short* AddRow(bool newKey, int32_t start = -1);
    void ClearRows();
    void ClearRowChanges();
    int16_t TableInt16 = -1;
    void ClearChanges(bool keepTableRows = false, bool includeMultiListContents = false) override;
    bool HasRight(int32_t rights) const override;
    bool MatchesChangeFilter(uint8_t code) const override;
    int32_t StreamSize() const override;
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    bool AssignValue(const TCustomPropertyObject* other) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;

private:
    // The vector owns each row. Pointers from Rows, FindRowByKey and AddRow point into these
    // objects, and stay usable only while their unique_ptr here still holds them.
    std::vector<std::unique_ptr<TRowPropertyList_Short>> FRows;
};

class TPr_Choose : public TPropertyObject {
public:
    TPr_Choose(int32_t id, TUniversalObject* owner, const std::string& name);
    int32_t ChooseInt = 0;
    int32_t Transient = 0; // not stored
    TIntegerList Items;
    // Items' own size plus 4 bytes for ChooseInt. Transient is not counted, because it is not
    // stored.
    int32_t StreamSize() const override { return TPropertyObject::StreamSize() + Items.StreamSize() + 4; }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    bool AssignValue(const TCustomPropertyObject* other) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;
};

class TPr_Choose_Short final : public TPropertyObject_Short {
public:
    TPr_Choose_Short(TPropertyObject* definition, TUniversalObject* owner);
    TIntegerList Items;
    int32_t Transient = 0;
    // Only Items follows the short head: the short form has no ChooseInt, so there are no extra 4
    // bytes.
    int32_t StreamSize() const override { return TPropertyObject_Short::StreamSize() + Items.StreamSize(); }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    int32_t Compare(const TCustomPropertyObject* other) const override;
    bool AssignValue(const TCustomPropertyObject* other) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;
    void LoadDefault() override;
};

// The nested lists of a multi-list property, each created on first use.
class TUniMultiLists {
public:
    // Out of line, like the destructor, so that each list type only has to be complete where these
    // are defined.
    TUniMultiLists();
    ~TUniMultiLists();
    // Creates the list on first call and answers the same one afterwards; the IfAny accessors
    // answer the pointer without ever creating.
    TUniversalList* Objects();
    TIntegerList* Integers();
    TIntegerList2D* Integers2D(int32_t columnCount);
    TDoubleList* Doubles();
    TDoubleList2D* Doubles2D(int32_t columnCount);
    TIntegerDoubleList* IntegerDoubles();
    // Const and never creating: these answer null for any list not yet made, so they fit size,
    // write and copy paths that must not add lists.
    TUniversalList* ObjectsIfAny() const { return FObjects.get(); }
    TIntegerList* IntegersIfAny() const { return FIntegers.get(); }
    TIntegerList2D* Integers2DIfAny() const { return FIntegers2D.get(); }
    TDoubleList* DoublesIfAny() const { return FDoubles.get(); }
    TDoubleList2D* Doubles2DIfAny() const { return FDoubles2D.get(); }
    TIntegerDoubleList* IntegerDoublesIfAny() const { return FIntegerDoubles.get(); }
    void AssignLists(const TUniMultiLists& source);
    void ClearObjectChanges();
    int32_t ListsStreamSize() const;
    void WriteLists(TMemoryStream& stream, int32_t version) const;
    void ReadLists(TMemoryStream& stream, int32_t version);

private:
    std::unique_ptr<TUniversalList> FObjects;
    std::unique_ptr<TIntegerList> FIntegers;
    std::unique_ptr<TIntegerList2D> FIntegers2D;
    std::unique_ptr<TDoubleList> FDoubles;
    std::unique_ptr<TDoubleList2D> FDoubles2D;
    std::unique_ptr<TIntegerDoubleList> FIntegerDoubles;
};

// Gets the property head from TPropertyObject and the nested lists from TUniMultiLists; its stream
// size is the sum of the two.
class TPr_MultiList final : public TPropertyObject, public TUniMultiLists {
public:
    TPr_MultiList(int32_t id, TUniversalObject* owner, const std::string& name);
    void ClearChanges(bool keepTableRows = false, bool includeMultiListContents = false) override;
    int32_t StreamSize() const override { return TPropertyObject::StreamSize() + ListsStreamSize(); }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;
};

class TPr_MultiList_Short final : public TPropertyObject_Short, public TUniMultiLists {
public:
    TPr_MultiList_Short(TPropertyObject* definition, TUniversalObject* owner);
    void ClearChanges(bool keepTableRows = false, bool includeMultiListContents = false) override;
    int32_t StreamSize() const override { return TPropertyObject_Short::StreamSize() + ListsStreamSize(); }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;
};

// Fields of the graphic-link kinds (kept, copied and stored without meaning in the store).
struct TUniGraphicLinkFields {
    // Int1 and Int2 both start at 0.
    int32_t Int1 = 0;
    int32_t Int2 = 0;
    uint8_t Byte1 = 0, Byte2 = 0, Byte3 = 0;
    int32_t Int3 = 0;
    uint8_t Byte4 = 0;
};

class TPr_GraphicLink : public TPropertyObject {
public:
    TPr_GraphicLink(int32_t id, TUniversalObject* owner);
    TUniGraphicLinkFields Fields;
    TIntegerList Items;
    // 16 is the sum of the field widths one by one (4 + 4 + 1 + 1 + 1 + 4 + 1), not sizeof the
    // struct, which padding can make larger.
    int32_t StreamSize() const override { return TPropertyObject::StreamSize() + Items.StreamSize() + 16; }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;
};

class TPr_GraphicLink_Short final : public TPropertyObject_Short {
public:
    TPr_GraphicLink_Short(TPropertyObject* definition, TUniversalObject* owner);
    TIntegerList Items;
    TUniGraphicLinkFields Fields;
    // The same 16 field bytes plus Items as in the long form.
    int32_t StreamSize() const override {
        return TPropertyObject_Short::StreamSize() + Items.StreamSize() + 16;
    }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;
    void LoadDefault() override;
};

class TPr_Image : public TPropertyObject {
public:
    TPr_Image(int32_t id, TUniversalObject* owner, const std::string& name);
    // Answers the owned picture without handing over ownership; a caller should allow for both
    // null and an Empty() picture.
    const TUniPicture* GetPicture() const { return FPicture.get(); }
    void SetPicture(const TUniPicture* picture); // a copy (empty picture for none); marks changed
    int32_t ImageInt = 0;
    int16_t ImageWord1 = 35, ImageWord2 = 45;
    int32_t StreamSize() const override { return TPropertyObject::StreamSize() + 12; }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;

private:
    std::unique_ptr<TUniPicture> FPicture;
};

class TPr_Image_Short final : public TPropertyObject_Short {
public:
    TPr_Image_Short(TPropertyObject* definition, TUniversalObject* owner);
    const TUniPicture* GetPicture() const { return FPicture.get(); }
    void SetPicture(const TUniPicture* picture);
    int32_t StreamSize() const override { return TPropertyObject_Short::StreamSize() + 4; }
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;
    void LoadDefault() override;

private:
    std::unique_ptr<TUniPicture> FPicture;
};

class TPr_Stream : public TPropertyObject {
public:
    TPr_Stream(int32_t id, TUniversalObject* owner, const std::string& name);
    // The pointer is non-const although the method is const. Writing through it changes the stored
    // bytes without going through SetStream, which is what marks the property changed.
    TMemoryStream* GetStream() const { return FStream.get(); }
    void SetStream(const TMemoryStream* stream); // a copy of the whole stream; marks changed
    // Out of line because the size follows the current stream's length.
    int32_t StreamSize() const override;
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;

private:
    std::unique_ptr<TMemoryStream> FStream;
};

class TPr_Stream_Short final : public TPropertyObject_Short {
public:
    TPr_Stream_Short(TPropertyObject* definition, TUniversalObject* owner);
    TMemoryStream* GetStream() const { return FStream.get(); }
    void SetStream(const TMemoryStream* stream);
    int32_t StreamSize() const override;
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;
    void LoadDefault() override;

private:
    std::unique_ptr<TMemoryStream> FStream;
};

class TPr_Error final : public TPropertyObject {
public:
    explicit TPr_Error(TUniversalObject* owner); // id 999, name "Fehler"
    // Fields kept and stored alongside the error property; no method in this header gives them
    // meaning.
    int32_t ErrInt1 = 0;
    uint8_t ErrByte1 = 0;
    std::string ErrText1;
    uint8_t ErrByte2 = 0;
    int32_t ErrInt2 = 0;
    std::string ErrText2;
    std::string ErrText3;
    // Depends on the lengths of the three texts, so it is computed per call.
    int32_t StreamSize() const override;
    void WriteToStream(TMemoryStream& stream, int32_t version) const override;
    void ReadFromStream(TMemoryStream& stream, int32_t version) override;
    std::string GetDisplayText() const override;
    void Assign(const TCustomPropertyObject* source) override;
};
