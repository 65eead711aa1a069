#pragma once
// The one limit on the size of a file the program reads whole: project, settings and catalogue
// files, registry hives, the user-folders file, the lists of default applications.

#include <cstdint>
#include <filesystem>
#include <string>

namespace Win {

// Largest file the program reads (256 MiB, the limit of a compressed container's contents). A
// larger file is refused from its size, before anything is read: no file the program writes or
// needs comes near it.
inline constexpr uint64_t MaxReadFileSize = uint64_t(256) << 20;

// Whether path names a regular file (links followed) of at most MaxReadFileSize bytes, judged
// from its size alone. A folder, a pipe or a device is refused too: reading one may never end.
bool IsReadableFileSize(const std::filesystem::path& path);

// Reads the whole regular file at path (at most Limit bytes) into Bytes with one open, so that
// what is checked, loaded or parsed afterwards is exactly what was read. False, with Reason when
// given, for anything else: missing, a folder, pipe or device (never waited on), larger than
// Limit (refused from its size before anything is read), unreadable, or changed in size while
// it was read (it is being replaced). Bytes is then empty.
bool ReadWholeFile(const std::filesystem::path& path, std::string& Bytes, std::string* Reason = nullptr,
                   uint64_t Limit = MaxReadFileSize);

} // namespace Win
