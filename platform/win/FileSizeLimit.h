#pragma once
// The one limit on the size of a file the program reads whole: project, settings and catalogue
// files, registry hives, the user-folders file, the lists of default applications.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace Win {

// Largest file the program reads (256 MiB, the limit of a compressed container's contents). A
// larger file is refused from its size, before anything is read: no file the program writes or
// needs comes near it.
inline constexpr uint64_t MaxReadFileSize = uint64_t(256) << 20;

// Whether path names a regular file (links followed) of at most MaxReadFileSize bytes, judged
// from its size alone. A folder, a pipe or a device is refused too: reading one may never end.
bool IsReadableFileSize(const std::filesystem::path& path);

// A regular file (links followed) of at most Limit bytes, opened once for reading at offsets, with
// the refusals of ReadWholeFile below: for a check that needs a few parts of a large file.
class TOpenedFile {
public:
    explicit TOpenedFile(const std::filesystem::path& path, uint64_t Limit = MaxReadFileSize);
    // The file behind a descriptor the caller opened (and keeps: a copy of it is read).
    explicit TOpenedFile(int fd, uint64_t Limit = MaxReadFileSize);
    ~TOpenedFile();
    TOpenedFile(const TOpenedFile&) = delete;
    TOpenedFile& operator=(const TOpenedFile&) = delete;

    // Why the file cannot be read (naming it); empty when it can.
    const std::string& Refusal() const { return refusal_; }
    // Its size when it was opened.
    uint64_t Size() const { return size_; }
    // Reads count bytes at offset, all of them; false when they lie past Size or the file ends
    // before them (it is being replaced), or the file was refused.
    bool ReadAt(uint64_t offset, void* buffer, size_t count) const;
    // Whether the file still ends at Size (it did not grow since it was opened).
    bool EndsAtSize() const;

private:
    void Check(const std::string& name, uint64_t Limit); // refused unless a regular file within Limit
    int fd_ = -1;
    uint64_t size_ = 0;
    std::string refusal_;
};

// Reads the whole regular file at path (at most Limit bytes) into Bytes with one open, so that
// what is checked, loaded or parsed afterwards is exactly what was read. False, with Reason when
// given, for anything else: missing, a folder, pipe or device (never waited on), larger than
// Limit (refused from its size before anything is read), unreadable, or changed in size while
// it was read (it is being replaced). Bytes is then empty.
bool ReadWholeFile(const std::filesystem::path& path, std::string& Bytes, std::string* Reason = nullptr,
                   uint64_t Limit = MaxReadFileSize);
// The same for the file behind a descriptor the caller opened (and keeps).
bool ReadWholeFile(int fd, std::string& Bytes, uint64_t Limit = MaxReadFileSize);

// The largest piece ReadFileInPieces hands over: the size of its one buffer.
inline constexpr size_t FilePieceSize = size_t(64) << 10;

// Reads the file as ReadWholeFile does (one open, the same refusals with the same reasons), but
// through one buffer of FilePieceSize bytes: Piece receives the file's bytes in order, in pieces
// of at most that size (none for an empty file), and may stop the read by returning false (the
// answer is then false and Reason is left to Piece). For a file that is only checked or copied
// elsewhere: no block of the file's size is ever taken, so a large file leaves the heap as it was.
// Pieces handed over before a refusal count for nothing.
bool ReadFileInPieces(const std::filesystem::path& path, const std::function<bool(std::string_view)>& Piece,
                      std::string* Reason = nullptr, uint64_t Limit = MaxReadFileSize);

} // namespace Win
