#pragma once
// Dynamic libraries, loaded by absolute path only (a bare or relative name would let the
// loader search folders the program does not control).

#include <filesystem>
#include <string>

namespace Win {

using TModuleHandle = void*;

// Whether the file is a complete shared object for this machine: an ELF header of this
// class, byte order and machine, and program headers and loadable segments that lie inside
// the file. The loader maps a file without reading it through, so a file cut short would
// fault on first touch; it is judged here instead. Reason receives why not, when given.
bool IsLoadableModuleFile(const std::filesystem::path& path, std::string* Reason = nullptr);
// Loads the library at an absolute path with all its symbols bound at once and kept local.
// Null when the path is not absolute, the file is not a loadable module (above) or the library
// cannot be loaded; Error then receives the reason when given.
TModuleHandle LoadModule(const std::filesystem::path& path, std::string* Error = nullptr);
// The address of an export; null when the handle is null or the library lacks the name.
void* GetProcAddress(TModuleHandle module, const char* name);
// Unloads a library; null is ignored.
void FreeModule(TModuleHandle module);
// Whether the library at path loads and exports the name (it is loaded and unloaded again).
bool ModuleExports(const std::filesystem::path& path, const char* name);

} // namespace Win
