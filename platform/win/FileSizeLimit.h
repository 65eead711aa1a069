#pragma once
// The one limit on the size of a file the program reads whole: project, settings and catalogue
// files, registry hives, the user-folders file, the lists of default applications.

#include <cstdint>
#include <filesystem>

namespace Win {

// Largest file the program reads (256 MiB, the limit of a compressed container's contents). A
// larger file is refused from its size, before anything is read: no file the program writes or
// needs comes near it.
inline constexpr uint64_t MaxReadFileSize = uint64_t(256) << 20;

// Whether path names a regular file (links followed) of at most MaxReadFileSize bytes, judged
// from its size alone. A folder, a pipe or a device is refused too: reading one may never end.
bool IsReadableFileSize(const std::filesystem::path& path);

} // namespace Win
