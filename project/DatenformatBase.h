#pragma once
// Common part of the project views: a view wraps one data object of a project or settings
// list, found by its type id, and gives its short properties names, types and defaults.
//
// Binding rules: a view holds two non-owning pointers, the list it works on and the bound
// object. Whoever clears or replaces that list rebinds (Bind) or resets (Reset) the view at
// once. A Bind that finds no object leaves the view unbound; an unbound view answers every
// getter with the value its table gives for a missing property and its setters store nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dataobjects/UniObject.h"

// The project object type ids; each object's key equals its type id (id level 0).
enum : int32_t {
    DatenIdBelastung = 101,
    DatenIdGeometrie = 102,
    DatenIdMaterial = 103,
    DatenIdAnschlussprofil = 104,
    DatenIdDuebelList = 105,
    DatenIdDuebel = 106, // key of every anchor object
    DatenIdErgebnis = 107,
    DatenIdProgrammeinstellungen = 108,
    DatenIdProjektParameter = 109,
};

// Source of user-interface texts by text identifier (the language library's text function);
// an unset source gives empty texts.
using TViewTextSource = std::function<std::u16string(int32_t id)>;

// Value and argument types of the property kinds the views use.
using TViewValue_Byte = uint8_t;
using TViewValue_LongInt = int32_t;
using TViewValue_Double = double;
using TViewValue_Boolean = bool;
using TViewValue_Text = std::string;
using TViewValue_WideString = std::u16string;
using TViewValue_DateTime = double;
using TViewArg_Byte = uint8_t;
using TViewArg_LongInt = int32_t;
using TViewArg_Double = double;
using TViewArg_Boolean = bool;
using TViewArg_Text = const std::string&;
using TViewArg_WideString = const std::u16string&;
using TViewArg_DateTime = double;
// The short property class each kind is stored as.
using TViewProp_Byte = TPr_Byte_Short;
using TViewProp_LongInt = TPr_LongInt_Short;
using TViewProp_Double = TPr_Double_Short;
using TViewProp_Boolean = TPr_Boolean_Short;
using TViewProp_Text = TPr_Text_Short;
using TViewProp_WideString = TPr_WideString_Short;
using TViewProp_DateTime = TPr_DateTime_Short;

// One plain accessor pair of a view's table: the id constant, the getter answering Absent for
// a missing property (or one of another kind), and the setter (false when nothing was stored).
#define QUELVO_VIEW_ACCESSOR(Kind, Name, PropId, Absent)                                                     \
    static constexpr int32_t Id##Name = PropId;                                                              \
    TViewValue_##Kind Get##Name() const {                                                                    \
        return Read##Kind(PropId, Absent);                                                                   \
    }                                                                                                        \
    bool Set##Name(TViewArg_##Kind value) {                                                                  \
        return Write##Kind(PropId, value);                                                                   \
    }

// One row of a view's ListOtherKinds: the id when the bound object holds it as another kind.
#define QUELVO_VIEW_OTHER_KIND(Kind, Name, PropId, Absent)                                                   \
    if (HoldsOtherKind<TViewProp_##Kind>(PropId)) ids.push_back(PropId);

class TProjectView {
public:
    TProjectView(TUniversalList* list, int32_t typeId, const char* objectName)
        : FList(list), FTypeId(typeId), FObjectName(objectName) {}
    TProjectView(const TProjectView&) = delete;
    TProjectView& operator=(const TProjectView&) = delete;

    // Binds to the first object of the view's type id at id level 0 among the list's own
    // objects (no descent into their children).
    // The view takes the given list in every case; when no object is found it is unbound and
    // the answer is false.
    bool Bind(TUniversalList* list);
    // Drops the reference to the bound object (the list keeps and owns it).
    void Unbind() { FObject = nullptr; }

    TUniversalList* List() const { return FList; }
    TUniversalObject* Object() const { return FObject; }
    bool IsBound() const { return FObject != nullptr; }
    int32_t TypeId() const { return FTypeId; }

    // Whether the bound object holds the id as a short property of another kind than T, which
    // the getters then read as their absent value (a damaged or foreign file).
    template <class T> bool HoldsOtherKind(int32_t id) const {
        const TPropertyList_Short* props = FObject ? FObject->ShortPropList() : nullptr;
        const TCustomPropertyObject* p = props ? props->FindById(id) : nullptr;
        return p != nullptr && UniPropertyCast<const T>(p) == nullptr;
    }

    // Frees the bound object's short properties of these ids, so that their absent values are
    // what is read and a later edit stores a property of the kind the view reads.
    void DropProperties(const std::vector<int32_t>& ids);
    // Frees the id's short properties when the first is of another kind than T (a value an opened
    // file held so, kept as it was: Datenformat.h IsOptionalProjectValue), so that the engineer's
    // edit, which the setter would refuse, is stored in its place.
    template <class T> void DropOtherKind(int32_t id) {
        if (HoldsOtherKind<T>(id)) DropProperties({id});
    }

protected:
    ~TProjectView() = default;

    // Steps of every Reset: frees the bound object, appends a fresh one to the list, binds it
    // and creates its short property list. False (nothing done) without a list.
    bool ResetObject();

    // The value of the bound object's first short property of the id, as the object's typed
    // getters give it; absent when unbound, without such a property or for one of another kind.
    template <class T, class V> V ReadAs(int32_t id, V absent) const {
        const TPropertyList_Short* props = FObject ? FObject->ShortPropList() : nullptr;
        const T* typed = UniPropertyCast<const T>(props ? props->FindById(id) : nullptr);
        return typed ? typed->GetValue() : absent;
    }
    uint8_t ReadByte(int32_t id, uint8_t absent) const;
    int32_t ReadLongInt(int32_t id, int32_t absent) const;
    double ReadDouble(int32_t id, double absent) const;
    bool ReadBoolean(int32_t id, bool absent) const;
    std::string ReadText(int32_t id, const std::string& absent) const;
    std::u16string ReadWideString(int32_t id, const std::u16string& absent) const;
    // A missing date-time reads as the current date and time.
    double ReadDateTime(int32_t id, double absent) const;

    bool WriteByte(int32_t id, uint8_t value);
    bool WriteLongInt(int32_t id, int32_t value);
    bool WriteDouble(int32_t id, double value);
    bool WriteBoolean(int32_t id, bool value);
    bool WriteText(int32_t id, const std::string& value);
    bool WriteWideString(int32_t id, const std::u16string& value);
    bool WriteDateTime(int32_t id, double value);

    TUniversalList* FList = nullptr;
    TUniversalObject* FObject = nullptr;
    int32_t FTypeId;
    const char* FObjectName;
};

// The date-time getters' substitution for a missing value: the current date and time.
double ViewNow();
