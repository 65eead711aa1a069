#pragma once
// Dynamic libraries, loaded by absolute path only (a bare or relative name would let the
// loader search folders the program does not control).

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace Win {

using TModuleHandle = void*;

// Whether the file is a complete shared object for this machine: an ELF header of this
// class, byte order and machine, and program headers and loadable segments that lie inside
// the file. The loader maps a file without reading it through, so a file cut short would
// fault on first touch; it is judged here instead, from its headers read where they lie (the
// refusals and size limit of ReadWholeFile of FileSizeLimit.h hold). Reason receives why not,
// when given.
bool IsLoadableModuleFile(const std::filesystem::path& path, std::string* Reason = nullptr);
// Loads the library at an absolute path with all its symbols bound at once and kept local.
// Null when the path is not absolute, the file is not a loadable module (above) or the library
// cannot be loaded; Error then receives the reason when given.
TModuleHandle LoadModule(const std::filesystem::path& path, std::string* Error = nullptr);
// The address of an export; null when the handle is null or the library lacks the name.
void* GetProcAddress(TModuleHandle module, const char* name);
// Unloads a library; null is ignored.
void FreeModule(TModuleHandle module);

// A library's bytes (as ReadWholeFile of FileSizeLimit.h gave them, or handed piece by piece to a
// TModuleImageWriter) copied into a sealed anonymous memory file, for as long as the object lives. Libraries
// are loaded from that copy, with all their symbols bound at once and kept local, so neither their code nor
// their data is ever read from the file the bytes came from: a file replaced or cut short afterwards cannot
// take the program down. Each Load maps the same sealed pages again; a loaded library keeps its mapping when
// the object goes. Name is what the copy is called in the process's memory map, for diagnostics.
class TSealedModuleImage {
public:
    // Null when the bytes are not a loadable module (the checks of IsLoadableModuleFile) or cannot
    // be held; Error then says why.
    static std::unique_ptr<TSealedModuleImage> Create(std::string_view Image, const std::string& Name,
                                                      std::string* Error = nullptr);
    ~TSealedModuleImage();
    TSealedModuleImage(const TSealedModuleImage&) = delete;
    TSealedModuleImage& operator=(const TSealedModuleImage&) = delete;

    // Loads the held library (bound at once, kept local); null with Error set when it cannot be.
    TModuleHandle Load(std::string* Error = nullptr) const;
    // The file name the held library's version record gives (VersionInfo.h): which library the
    // bytes are, whatever they were called; empty when they carry no record.
    const std::string& RecordedName() const { return recordedName_; }

private:
    friend class TModuleImageWriter;
    TSealedModuleImage(int fd, std::string name);
    int fd_;
    std::string name_;
    std::string recordedName_;
};

// A sealed image written piece by piece, for bytes checked while they are read (a file read
// through a small buffer, ReadFileInPieces of FileSizeLimit.h): the bytes go straight into the
// memory file, so they are never held whole on the heap. Append the pieces in order, then Seal.
class TModuleImageWriter {
public:
    // Null when no memory file can be made; Error then says why. Name as for TSealedModuleImage.
    static std::unique_ptr<TModuleImageWriter> Open(const std::string& Name, std::string* Error = nullptr);
    ~TModuleImageWriter();
    TModuleImageWriter(const TModuleImageWriter&) = delete;
    TModuleImageWriter& operator=(const TModuleImageWriter&) = delete;

    // Appends the next bytes; false with Error set when they cannot be held.
    bool Append(std::string_view Piece, std::string* Error = nullptr);
    // The image of every byte appended, sealed and checked as TSealedModuleImage::Create checks
    // its bytes (where they lie in the memory file, without a copy); null with Error set when they
    // are not a loadable module or cannot be sealed. The writer takes no more bytes after it.
    std::unique_ptr<TSealedModuleImage> Seal(std::string* Error = nullptr);

private:
    TModuleImageWriter(int fd, std::string name);
    int fd_;
    std::string name_;
};

} // namespace Win
