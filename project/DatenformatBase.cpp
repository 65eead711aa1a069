/*
 * Implements the base of the project views: binding to a list's object, replacing it with a fresh
 * one, and typed reads and writes of its short properties. Byte, long, double and boolean reads go
 * through ReadAs; text, wide-string and date-time reads use the object's own typed getters. Either
 * way a read answers the caller's absent value when the view is unbound or the getter finds
 * nothing. Writes answer false while unbound.
 */
#include "project/DatenformatBase.h"

// Called anew each time a table's absent value uses it, so a missing date reads as the time of
// that read.
double ViewNow() {
    return UniNow();
}

void TProjectView::DropProperties(const std::vector<int32_t>& ids) {
    // Unbound, or an object without a short property list: nothing is dropped.
    TPropertyList_Short* props = FObject ? FObject->ShortPropList() : nullptr;
    if (props == nullptr) return;
    for (int32_t id : ids) props->DeleteById(id);
}

bool TProjectView::Bind(TUniversalList* list) {
    // The list is kept even when null; then FObject is cleared too and the answer is false.
    FList = list;
    // Only the list's own objects: a project object is never nested, and a deeper object that
    // happens to carry the same id (anchor number 109, say) is not the project's.
    FObject = list ? list->FindById(FTypeId, 0, true) : nullptr;
    return FObject != nullptr;
}

bool TProjectView::ResetObject() {
    if (!FList) return false;
    if (FObject) {
        // Release takes the object out of whichever list holds it.
        TUniversalObject* old = FObject;
        // Cleared before Release, so the view never holds the released object.
        FObject = nullptr;
        old->Release();
    }
    // Key and type are both the type id at level 0, which is what Bind searches for.
    FObject = FList->Add(FTypeId, 0, FTypeId, FObjectName);
    if (!FObject) return false;
    FObject->ShortProps();
    return true;
}

uint8_t TProjectView::ReadByte(int32_t id, uint8_t absent) const {
    return ReadAs<TPr_Byte_Short>(id, absent);
}

int32_t TProjectView::ReadLongInt(int32_t id, int32_t absent) const {
    return ReadAs<TPr_LongInt_Short>(id, absent);
}

double TProjectView::ReadDouble(int32_t id, double absent) const {
    return ReadAs<TPr_Double_Short>(id, absent);
}

bool TProjectView::ReadBoolean(int32_t id, bool absent) const {
    return ReadAs<TPr_Boolean_Short>(id, absent);
}

std::string TProjectView::ReadText(int32_t id, const std::string& absent) const {
    std::string value;
    return FObject && FObject->GetText(id, value) ? value : absent;
}

std::u16string TProjectView::ReadWideString(int32_t id, const std::u16string& absent) const {
    std::u16string value;
    return FObject && FObject->GetWideString(id, value) ? value : absent;
}

double TProjectView::ReadDateTime(int32_t id, double absent) const {
    double value = 0;
    return FObject && FObject->GetDateTime(id, value) ? value : absent;
}

// The object's setters take the value first and the id second.
bool TProjectView::WriteByte(int32_t id, uint8_t value) {
    return FObject && FObject->SetByte(value, id);
}
bool TProjectView::WriteLongInt(int32_t id, int32_t value) {
    return FObject && FObject->SetLongInt(value, id);
}
bool TProjectView::WriteDouble(int32_t id, double value) {
    return FObject && FObject->SetDouble(value, id);
}
bool TProjectView::WriteBoolean(int32_t id, bool value) {
    return FObject && FObject->SetBoolean(value, id);
}
bool TProjectView::WriteText(int32_t id, const std::string& value) {
    return FObject && FObject->SetText(value, id);
}
bool TProjectView::WriteWideString(int32_t id, const std::u16string& value) {
    return FObject && FObject->SetWideString(value, id);
}
bool TProjectView::WriteDateTime(int32_t id, double value) {
    return FObject && FObject->SetDateTime(value, id);
}
