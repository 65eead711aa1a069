#include "platform/win/DynamicLibrary.h"

#include "platform/win/FileSizeLimit.h"
#include "platform/win/VersionInfo.h"

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace Win {

namespace {

// The machine this program is built for, as the ELF header names it.
constexpr uint16_t OwnMachine() {
#if defined(__x86_64__)
    return EM_X86_64;
#elif defined(__aarch64__)
    return EM_AARCH64;
#elif defined(__i386__)
    return EM_386;
#elif defined(__arm__)
    return EM_ARM;
#elif defined(__riscv)
    return EM_RISCV;
#elif defined(__powerpc64__)
    return EM_PPC64;
#else
#error "unknown machine: name its ELF machine id here"
#endif
}

constexpr unsigned char OwnClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
constexpr unsigned char OwnByteOrder = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? ELFDATA2LSB : ELFDATA2MSB;

bool Refuse(std::string* Reason, const std::string& why) {
    if (Reason) *Reason = why;
    return false;
}

// Reads count bytes at an offset of a module's bytes held whole; false when they end before.
struct TImageReader {
    std::string_view Image;
    uint64_t Size() const { return Image.size(); }
    bool ReadAt(uint64_t offset, void* buffer, size_t count) const {
        if (offset > Image.size() || count > Image.size() - offset) return false;
        std::memcpy(buffer, Image.data() + offset, count);
        return true;
    }
};

// The checks of IsLoadableModuleFile on a module's bytes, read at the few places they need
// (Reader: Size and ReadAt as TImageReader or TOpenedFile give them).
template <class Reader>
bool IsLoadableImage(const Reader& Image, const std::string& name, std::string* Reason) {
    const uint64_t size = Image.Size();
    ElfW(Ehdr) header;
    if (!Image.ReadAt(0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return Refuse(Reason, name + " is not a shared library");
    if (header.e_ident[EI_CLASS] != OwnClass || header.e_ident[EI_DATA] != OwnByteOrder ||
        header.e_machine != OwnMachine() || header.e_type != ET_DYN)
        return Refuse(Reason, name + " is a library for another machine");
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 || header.e_phoff > size ||
        uint64_t(header.e_phnum) * sizeof(ElfW(Phdr)) > size - header.e_phoff)
        return Refuse(Reason, name + " is incomplete");
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!Image.ReadAt(header.e_phoff, segments.data(), segments.size() * sizeof(ElfW(Phdr))))
        return Refuse(Reason, name + " is incomplete");
    for (const ElfW(Phdr) & segment : segments) {
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
        if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)
            return Refuse(Reason, name + " is incomplete");
    }
    return true;
}

bool WriteAll(int fd, const char* data, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, data, count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        count -= size_t(n);
    }
    return true;
}

} // namespace

bool IsLoadableModuleFile(const std::filesystem::path& path, std::string* Reason) {
    // Only the headers are read, each where it lies: the file is never held whole.
    const TOpenedFile file(path);
    if (!file.Refusal().empty()) return Refuse(Reason, file.Refusal());
    return IsLoadableImage(file, path.string(), Reason);
}

TModuleHandle LoadModule(const std::filesystem::path& path, std::string* Error) {
    if (!path.is_absolute()) {
        if (Error) *Error = "not an absolute path: " + path.string();
        return nullptr;
    }
    if (!IsLoadableModuleFile(path, Error)) return nullptr;
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr && Error) {
        const char* reason = dlerror();
        *Error = reason ? reason : "cannot load " + path.string();
    }
    return handle;
}

void* GetProcAddress(TModuleHandle module, const char* name) {
    if (module == nullptr || name == nullptr) return nullptr;
    dlerror();
    return dlsym(module, name);
}

void FreeModule(TModuleHandle module) {
    if (module != nullptr) dlclose(module);
}

std::unique_ptr<TSealedModuleImage> TSealedModuleImage::Create(std::string_view Image,
                                                               const std::string& Name, std::string* Error) {
    std::unique_ptr<TModuleImageWriter> writer = TModuleImageWriter::Open(Name, Error);
    if (!writer || !writer->Append(Image, Error)) return nullptr;
    return writer->Seal(Error);
}

std::unique_ptr<TModuleImageWriter> TModuleImageWriter::Open(const std::string& Name, std::string* Error) {
    const int fd = ::memfd_create(Name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) {
        Refuse(Error, "cannot hold " + Name + " in memory: " + std::strerror(errno));
        return nullptr;
    }
    return std::unique_ptr<TModuleImageWriter>(new TModuleImageWriter(fd, Name));
}

TModuleImageWriter::TModuleImageWriter(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

TModuleImageWriter::~TModuleImageWriter() {
    if (fd_ >= 0) ::close(fd_);
}

bool TModuleImageWriter::Append(std::string_view Piece, std::string* Error) {
    if (fd_ < 0) return Refuse(Error, "cannot hold " + name_ + " in memory: it was sealed");
    if (!WriteAll(fd_, Piece.data(), Piece.size()))
        return Refuse(Error, "cannot hold " + name_ + " in memory: " + std::strerror(errno));
    return true;
}

std::unique_ptr<TSealedModuleImage> TModuleImageWriter::Seal(std::string* Error) {
    const auto fail = [&](const std::string& why) -> std::unique_ptr<TSealedModuleImage> {
        if (Error) *Error = why;
        return nullptr;
    };
    if (fd_ < 0) return fail("cannot hold " + name_ + " in memory: it was sealed");
    // The image is the object's from here on, closed when it goes.
    std::unique_ptr<TSealedModuleImage> sealed(new TSealedModuleImage(std::exchange(fd_, -1), name_));
    struct stat st {};
    if (::fcntl(sealed->fd_, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0 ||
        ::fstat(sealed->fd_, &st) != 0)
        return fail("cannot hold " + name_ + " in memory: " + std::strerror(errno));

    // The sealed bytes are checked where they lie, through a read-only mapping of the memory
    // file: no copy of them is made.
    const size_t size = size_t(st.st_size);
    void* mapped = size == 0 ? nullptr : ::mmap(nullptr, size, PROT_READ, MAP_SHARED, sealed->fd_, 0);
    if (mapped == MAP_FAILED) return fail("cannot hold " + name_ + " in memory: " + std::strerror(errno));
    const std::string_view image(static_cast<const char*>(mapped), mapped == nullptr ? 0 : size);
    const bool loadable = IsLoadableImage(TImageReader{image}, name_, Error);
    if (loadable) sealed->recordedName_ = VersionRecordFileName(image);
    if (mapped != nullptr) ::munmap(mapped, size);
    if (!loadable) return nullptr;

    // The dynamic loader knows a library by the path it was opened with and hands out the loaded
    // one again for the same path. A descriptor number whose path still names a loaded library
    // (its descriptor closed long ago) is passed over for a higher one; while this object holds
    // its number, no other library can come to be known by its path.
    for (int tries = 0;; ++tries) {
        const std::string path = "/proc/self/fd/" + std::to_string(sealed->fd_);
        void* loaded = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
        if (loaded == nullptr) break;
        dlclose(loaded);
        if (tries == 64) return fail("cannot load " + name_ + ": no free descriptor");
        const int higher = ::fcntl(sealed->fd_, F_DUPFD_CLOEXEC, sealed->fd_ + 1);
        if (higher < 0) return fail("cannot load " + name_ + ": " + std::strerror(errno));
        ::close(sealed->fd_);
        sealed->fd_ = higher;
    }
    return sealed;
}

TSealedModuleImage::TSealedModuleImage(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

TSealedModuleImage::~TSealedModuleImage() {
    if (fd_ >= 0) ::close(fd_);
}

TModuleHandle TSealedModuleImage::Load(std::string* Error) const {
    const std::string path = "/proc/self/fd/" + std::to_string(fd_);
    dlerror();
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr && Error) {
        const char* reason = dlerror();
        *Error = reason ? name_ + ": " + reason : "cannot load " + name_;
    }
    return handle;
}

} // namespace Win
