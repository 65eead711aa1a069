#pragma once
// The record of the installation's files that the build writes beside the program, and the one
// way the program reads a file it must trust: whole, once, compared with the record before any
// of it runs or is parsed.
//
// The record holds one line "<SHA-256 in hexadecimal>  <file name>" per file the build made:
// the language libraries, the calculation libraries Quelvo_EURO.so and Quelvo_SK.so, and the
// catalogues QuelvoAnchors.db and profiles.db. The build writes a file's line each time it links
// or generates the file (cmake/RecordDigest.cmake). A file is known by its name alone, wherever
// the installation keeps it, so a file copied over another's name (the two calculation
// libraries swapped) is refused like a damaged one.

#include "project/Cause.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace Win {
class TSealedModuleImage;
}

// The record's file name, beside the program.
inline constexpr char kInstallationRecordName[] = "QuelvoResources.sha256";
// The largest record read: the lines of the installation's files take well under a kilobyte. A
// larger file is refused from its size, before anything of it is read.
inline constexpr uint64_t kMaxInstallationRecordSize = uint64_t(64) << 10;

class TInstallationRecord {
public:
    enum class TState {
        Read,       // the record names at least one file
        Missing,    // no record (or no program folder)
        TooLarge,   // larger than kMaxInstallationRecordSize
        Unreadable, // not a file, or it could not be read
        NoEntry,    // empty, or no line is of the record's form
    };

    // Reads the record at path, once: the object keeps what it read.
    explicit TInstallationRecord(const std::filesystem::path& path);
    // The record beside the program.
    static TInstallationRecord BesideProgram();

    TState State() const { return state_; }
    // Whether the record names any file; without one no file of the installation can be trusted.
    bool Usable() const { return state_ == TState::Read; }
    // The lines that are not of the record's form, and names recorded twice with different
    // digests (neither is trusted): a record damaged in part still vouches for its other lines.
    int32_t DamagedLines() const { return damaged_; }
    // What is wrong with the record, naming it; empty when it is usable.
    std::string Fault() const;
    // The same as a cause in the program's language.
    TCause FaultCause() const;
    // The digest recorded for a file name (64 lower-case hexadecimal digits); empty when none.
    std::string Digest(const std::string& name) const;

    // Whether the record lists name on two lines with different digests (it then vouches for
    // neither).
    bool Contradicts(const std::string& name) const { return contradicted_.count(name) != 0; }

    // Reads the file at path whole into Bytes when it is byte for byte the file recorded under
    // name; nothing of it runs or is parsed here. Otherwise false, Bytes empty, and Reason (when
    // given) says why, naming the file and, where the record is what refuses it, the record and
    // what is wrong with its line (none, or two that contradict each other).
    // Cause (when given) says the same in the program's language.
    bool ReadTrusted(const std::filesystem::path& path, const std::string& name, std::string& Bytes,
                     std::string* Reason = nullptr, TCause* Cause = nullptr) const;

    // A library checked as ReadTrusted checks it, held sealed in memory to be loaded from (never
    // from its file); null with Reason set as ReadTrusted sets it, or when the bytes are no
    // library. The file is read through a small buffer straight into the sealed memory and
    // checked on the way: it is never held whole on the heap.
    // The image tells which library its version record names (RecordedName), for a caller that
    // must know it is the library it loads.
    std::unique_ptr<Win::TSealedModuleImage> SealTrusted(const std::filesystem::path& path,
                                                         const std::string& name,
                                                         std::string* Reason = nullptr,
                                                         TCause* Cause = nullptr) const;

private:
    // Why the file at path, whose bytes have the digest given, is not trusted under name; empty
    // when it is.
    TCause Refusal(const std::filesystem::path& path, const std::string& name,
                   const std::string& digest) const;

    std::filesystem::path path_;
    TState state_ = TState::Missing;
    std::map<std::string, std::string> digests_;
    std::set<std::string> contradicted_; // names recorded twice with different digests
    int32_t damaged_ = 0;
};
