#include "platform/win/DynamicLibrary.h"

#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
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

// Reads count bytes at offset; false when the file ends before.
bool ReadExactly(int fd, uint64_t offset, void* buffer, size_t count) {
    auto* at = static_cast<char*>(buffer);
    while (count > 0) {
        const ssize_t n = ::pread(fd, at, count, static_cast<off_t>(offset));
        if (n <= 0) return false;
        at += n;
        offset += uint64_t(n);
        count -= size_t(n);
    }
    return true;
}

bool Refuse(std::string* Reason, const std::string& why) {
    if (Reason) *Reason = why;
    return false;
}

} // namespace

bool IsLoadableModuleFile(const std::filesystem::path& path, std::string* Reason) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Refuse(Reason, "cannot open " + path.string() + ": " + std::strerror(errno));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Refuse(Reason, path.string() + " is not a file");
    const uint64_t size = uint64_t(st.st_size);
    ElfW(Ehdr) header;
    if (!ReadExactly(fd, 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return Refuse(Reason, path.string() + " is not a shared library");
    if (header.e_ident[EI_CLASS] != OwnClass || header.e_ident[EI_DATA] != OwnByteOrder ||
        header.e_machine != OwnMachine() || header.e_type != ET_DYN)
        return Refuse(Reason, path.string() + " is a library for another machine");
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 || header.e_phoff > size ||
        uint64_t(header.e_phnum) * sizeof(ElfW(Phdr)) > size - header.e_phoff)
        return Refuse(Reason, path.string() + " is incomplete");
    std::vector<ElfW(Phdr)> segments(header.e_phnum);
    if (!ReadExactly(fd, header.e_phoff, segments.data(), segments.size() * sizeof(ElfW(Phdr))))
        return Refuse(Reason, path.string() + " is incomplete");
    for (const ElfW(Phdr) & segment : segments) {
        if (segment.p_type != PT_LOAD && segment.p_type != PT_DYNAMIC) continue;
        if (segment.p_offset > size || segment.p_filesz > size - segment.p_offset)
            return Refuse(Reason, path.string() + " is incomplete");
    }
    return true;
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

bool ModuleExports(const std::filesystem::path& path, const char* name) {
    TModuleHandle module = LoadModule(path);
    const bool found = GetProcAddress(module, name) != nullptr;
    FreeModule(module);
    return found;
}

} // namespace Win
