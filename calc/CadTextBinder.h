#pragma once
// Binds the text functions of the optional CAD text library DrafmoxelResources.so, which lies
// beside the program, into slots; a slot whose function is missing answers a fixed fallback.
// Nothing on the road of calc reads these texts; a missing library is silent. Like every library
// the program runs, the text library is loaded only when the installation record beside the
// program lists it, and from a sealed copy of the bytes checked (TInstallationRecord::SealTrusted).

#include <cstdint>
#include <string>

namespace quelvo::calc {

using TCadTextFunction = const char* (*)();
using TCadNumberFunction = int32_t (*)();

constexpr int CadTextSlotCount = 169;

const char* FallbackCadText();
int32_t FallbackCadNumber();

// True while the text library is loaded and bound.
bool CadTextLoaded();
inline constexpr char kCadTextLibrary[] = "DrafmoxelResources.so";

// Loads the text library beside the program and binds every slot.
void BindCadTexts();
// Loads the text library at a path and binds, when the installation record beside the program
// vouches for the file under the name kCadTextLibrary; otherwise the slots keep their fallbacks.
void BindCadTextsFrom(const std::string& libraryPath);
// Puts every slot back to its fallback and frees the text library.
void UnbindCadTexts();
// Every text slot to FallbackCadText, every identifier slot to FallbackCadNumber.
void ResetCadTextSlots();

// The name of slot i in binding order, and whether it is an identifier slot.
const char* CadTextSlotName(int index);
bool IsCadNumberSlot(int index);
// Calls the slot of that name: its text (empty for an unknown name or an identifier slot),
// or its number (0 for an unknown name or a text slot).
std::string CallCadText(const std::string& name);
int32_t CallCadNumber(const std::string& name);

} // namespace quelvo::calc
