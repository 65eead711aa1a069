#pragma once
// File version text: each program and library of the build carries a version record
// (major.minor.release.build) in an ELF section of its own, which GetFileVersionString reads
// back from a file without loading it.

#include <cstdint>
#include <string>
#include <string_view>

namespace Win {

// The record as it lies in the section ".quelvo_version".
struct TVersionRecord {
    char Magic[8];          // "QVERSION"
    uint32_t FileVersionMS; // major << 16 | minor
    uint32_t FileVersionLS; // release << 16 | build
    // The file name the build gave the program or library ("Quelvo_EURO.so"), NUL-padded: which
    // file it is, whatever name it lies under.
    char OriginalFileName[48];
};
inline constexpr const char* kVersionSectionName = ".quelvo_version";
inline constexpr char kVersionMagic[8] = {'Q', 'V', 'E', 'R', 'S', 'I', 'O', 'N'};

// "major.minor.release.build" of the named file (UTF-8 path); "" when the file cannot be read,
// is no ELF file or carries no record.
std::string GetFileVersionString(const std::string& FileName);

// The original file name of the version record in a program's or library's bytes (as read
// whole); "" when the bytes are no ELF file or carry no record.
std::string VersionRecordFileName(std::string_view Image);

} // namespace Win
