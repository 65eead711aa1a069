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

// Copies count bytes at an offset of the module's bytes; false when they end before.
bool ReadAt(std::string_view Image, uint64_t offset, void* buffer, size_t count) {
    if (offset > Image.size() || count > Image.size() - offset) return false;
    std::memcpy(buffer, Image.data() + offset, count);
    return true;
}

// The checks of IsLoadableModuleFile on a module's bytes.
bool IsLoadableImage(std::string_view Image, const std::string& name, std::string* Reason) {
    const uint64_t size = Image.size();
    ElfW(Ehdr) header;
    if (!ReadAt(Image, 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return Refuse(Reason, name + " is not a shared library");
    if (header.e_ident[EI_CLASS] != OwnClass || header.e_ident[EI_DATA] != OwnByteOrder ||
        header.e_machine != OwnMachine() || header.e_type != ET_DYN)
        return Refuse(Reason, name + " is a library for another machine");
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 || header.e_phoff > size ||
        uint64_t(header.e_phnum) * sizeof(ElfW(Phdr)) > size - header.e_phoff)
        return Refuse(Reason, name + " is incomplete");
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!ReadAt(Image, header.e_phoff, segments.data(), segments.size() * sizeof(ElfW(Phdr))))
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
    std::string image;
    return ReadWholeFile(path, image, Reason) && IsLoadableImage(image, path.string(), Reason);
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
    const auto fail = [&](const std::string& why) -> std::unique_ptr<TSealedModuleImage> {
        if (Error) *Error = why;
        return nullptr;
    };
    if (!IsLoadableImage(Image, Name, Error)) return nullptr;

    int fd = ::memfd_create(Name.c_str(), MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (fd < 0) return fail("cannot hold " + Name + " in memory: " + std::strerror(errno));
    std::unique_ptr<TSealedModuleImage> sealed(new TSealedModuleImage(fd, Name));
    sealed->recordedName_ = VersionRecordFileName(Image);
    if (!WriteAll(fd, Image.data(), Image.size()) ||
        ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        return fail("cannot hold " + Name + " in memory: " + std::strerror(errno));

    // The dynamic loader knows a library by the path it was opened with and hands out the loaded
    // one again for the same path. A descriptor number whose path still names a loaded library
    // (its descriptor closed long ago) is passed over for a higher one; while this object holds
    // its number, no other library can come to be known by its path.
    for (int tries = 0;; ++tries) {
        const std::string path = "/proc/self/fd/" + std::to_string(sealed->fd_);
        void* loaded = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
        if (loaded == nullptr) break;
        dlclose(loaded);
        if (tries == 64) return fail("cannot load " + Name + ": no free descriptor");
        const int higher = ::fcntl(sealed->fd_, F_DUPFD_CLOEXEC, sealed->fd_ + 1);
        if (higher < 0) return fail("cannot load " + Name + ": " + std::strerror(errno));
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
