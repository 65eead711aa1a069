#pragma once
// Dynamic libraries, loaded by absolute path only (a bare or relative name would let the
// loader search folders the program does not control).

#include <filesystem>
#include <string>

namespace Win {

using TModuleHandle = void*;

// Loads the library at an absolute path with all its symbols bound at once and kept local.
// Null when the path is not absolute or the library cannot be loaded; Error then receives the
// reason when given.
TModuleHandle LoadModule(const std::filesystem::path& path, std::string* Error = nullptr);
// The address of an export; null when the handle is null or the library lacks the name.
void* GetProcAddress(TModuleHandle module, const char* name);
// Unloads a library; null is ignored.
void FreeModule(TModuleHandle module);

} // namespace Win
