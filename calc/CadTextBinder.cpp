/*
 * Keeps one function pointer per named slot, filled from the text library when BindCadTextsFrom
 * loads it and otherwise from one of two fallbacks chosen by the slot's name. BindCadTexts builds
 * the path from the program folder. BindCadTextsFrom binds each slot through dlsym and gives any
 * slot still empty its fallback. UnbindCadTexts puts the fallbacks back before freeing the
 * library. Slots, TextLibrary and Loaded are shared by all these functions. CallCadText and
 * CallCadNumber find a slot by name and refuse a slot whose kind does not match the call.
 */
#include "calc/CadTextBinder.h"

#include "platform/win/DynamicLibrary.h"
#include "platform/win/SpecialFolders.h"
#include "project/InstallationRecord.h"

#include <dlfcn.h>

#include <cstring>
#include <filesystem>

namespace quelvo::calc {

namespace {

// Index i names slot i, so this order is the binding order that CadTextSlotName reports.
const char* const SlotNames[CadTextSlotCount] = {
#include "calc/CadTextNames.inc"
};

struct TSlot {
    void* Function = nullptr;
};

TSlot Slots[CadTextSlotCount];
void* TextLibrary = nullptr;
bool Loaded = false;

// A slot is an identifier slot when the first 15 characters of its name match this prefix.
bool IsNumberName(const char* name) {
    return std::strncmp(name, "idCBfrmLayerAll", 15) == 0;
}

void* FallbackFor(int index) {
    return IsNumberName(SlotNames[index]) ? reinterpret_cast<void*>(&FallbackCadNumber)
                                          : reinterpret_cast<void*>(&FallbackCadText);
}

// The slot receives the exported function of that name, nil when there is none.
bool BindCadText(void* library, const char* name, TSlot& slot) {
    slot.Function = nullptr;
    if (library == nullptr || name == nullptr) return false;
    // Clears any earlier dynamic-loader error before the lookup.
    dlerror();
    slot.Function = dlsym(library, name);
    return slot.Function != nullptr;
}

void FillMissingCadTextSlots() {
    for (int i = 0; i < CadTextSlotCount; ++i)
        if (Slots[i].Function == nullptr) Slots[i].Function = FallbackFor(i);
}

// Linear search that returns the first slot of that name, or -1 for an unknown name.
int FindSlot(const std::string& name) {
    for (int i = 0; i < CadTextSlotCount; ++i)
        if (name == SlotNames[i]) return i;
    return -1;
}

} // namespace

const char* FallbackCadText() {
    return "invalid Res-DLL";
}

int32_t FallbackCadNumber() {
    return 0;
}

bool CadTextLoaded() {
    return Loaded;
}

void ResetCadTextSlots() {
    for (int i = 0; i < CadTextSlotCount; ++i) Slots[i].Function = FallbackFor(i);
}

void UnbindCadTexts() {
    if (!Loaded) return;
    ResetCadTextSlots();
    Win::FreeModule(TextLibrary);
    TextLibrary = nullptr;
    Loaded = false;
}

void BindCadTextsFrom(const std::string& libraryPath) {
    if (Loaded) return;
    UnbindCadTexts();
    ResetCadTextSlots();
    // An absolute path only, and only the bytes the installation record lists, read once and
    // loaded from their sealed copy: never the file, which could change between check and load.
    if (libraryPath.empty() || libraryPath[0] != '/') return;
    const std::unique_ptr<Win::TSealedModuleImage> image =
        TInstallationRecord::BesideProgram().SealTrusted(std::filesystem::path(libraryPath), kCadTextLibrary);
    void* library = image ? image->Load() : nullptr;
    if (library == nullptr) return;
    TextLibrary = library;
    // A name the library does not export leaves its slot null until the next line gives it its
    // fallback.
    for (int i = 0; i < CadTextSlotCount; ++i) BindCadText(library, SlotNames[i], Slots[i]);
    FillMissingCadTextSlots();
    // Set last, so a later call returns early and does not bind again.
    Loaded = true;
}

void BindCadTexts() {
    const std::filesystem::path folder = Win::ProgramFolder();
    // With no program folder, no library is loaded and the slots keep their fallbacks.
    if (folder.empty()) {
        ResetCadTextSlots();
        return;
    }
    BindCadTextsFrom((folder / kCadTextLibrary).string());
}

const char* CadTextSlotName(int index) {
    return index >= 0 && index < CadTextSlotCount ? SlotNames[index] : "";
}

bool IsCadNumberSlot(int index) {
    return index >= 0 && index < CadTextSlotCount && IsNumberName(SlotNames[index]);
}

std::string CallCadText(const std::string& name) {
    const int i = FindSlot(name);
    if (i < 0 || IsNumberName(SlotNames[i])) return {};
    // A null slot puts every slot back to its fallback, so the call below never goes through null.
    if (Slots[i].Function == nullptr) ResetCadTextSlots();
    const char* text = reinterpret_cast<TCadTextFunction>(Slots[i].Function)();
    return text != nullptr ? std::string(text) : std::string();
}

int32_t CallCadNumber(const std::string& name) {
    const int i = FindSlot(name);
    if (i < 0 || !IsNumberName(SlotNames[i])) return 0;
    if (Slots[i].Function == nullptr) ResetCadTextSlots();
    return reinterpret_cast<TCadNumberFunction>(Slots[i].Function)();
}

} // namespace quelvo::calc
