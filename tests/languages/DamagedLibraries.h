#pragma once
// Damaged copies of a built library: what a disk fault, a broken download or a copy of another
// build leaves under a library's name. Shared by the tests of the language loader, the
// calculation driver and the main window, which make sure that none of them is loaded and none
// takes the program down.

#include "platform/win/Sha256.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace damaged_libraries {

using TBytes = std::vector<char>;

inline TBytes ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline bool WriteBytes(const std::filesystem::path& file, const TBytes& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

template <class T> T At(const TBytes& bytes, uint64_t offset) {
    T value{};
    if (offset <= bytes.size() && sizeof(T) <= bytes.size() - offset)
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

// The section headers of a library of this machine's class.
inline std::vector<ElfW(Shdr)> Sections(const TBytes& bytes) {
    const auto header = At<ElfW(Ehdr)>(bytes, 0);
    std::vector<ElfW(Shdr)> sections;
    for (uint32_t i = 0; i < header.e_shnum; ++i)
        sections.push_back(At<ElfW(Shdr)>(bytes, header.e_shoff + uint64_t(i) * sizeof(ElfW(Shdr))));
    return sections;
}

inline std::string SectionName(const TBytes& bytes, const std::vector<ElfW(Shdr)>& sections,
                               const ElfW(Shdr) & section) {
    const auto header = At<ElfW(Ehdr)>(bytes, 0);
    if (header.e_shstrndx >= sections.size()) return {};
    const uint64_t at = sections[header.e_shstrndx].sh_offset + section.sh_name;
    return at < bytes.size() ? std::string(bytes.data() + at) : std::string();
}

// The address and size of a symbol of the library's full symbol table; false when absent.
inline bool FindSymbol(const TBytes& bytes, const char* name, uint64_t& address, uint64_t& size) {
    const std::vector<ElfW(Shdr)> sections = Sections(bytes);
    for (const ElfW(Shdr) & table : sections) {
        if (table.sh_type != SHT_SYMTAB || table.sh_link >= sections.size()) continue;
        const ElfW(Shdr)& names = sections[table.sh_link];
        for (uint64_t at = table.sh_offset; at + sizeof(ElfW(Sym)) <= table.sh_offset + table.sh_size;
             at += sizeof(ElfW(Sym))) {
            const auto symbol = At<ElfW(Sym)>(bytes, at);
            const uint64_t nameAt = names.sh_offset + symbol.st_name;
            if (nameAt < bytes.size() && std::strcmp(bytes.data() + nameAt, name) == 0) {
                address = symbol.st_value;
                size = symbol.st_size;
                return true;
            }
        }
    }
    return false;
}

// A copy cut short after size bytes.
inline bool CutShort(const std::filesystem::path& from, const std::filesystem::path& to, uintmax_t size) {
    TBytes bytes = ReadBytes(from);
    if (bytes.size() <= size) return false;
    bytes.resize(size);
    return WriteBytes(to, bytes);
}

// A copy whose header names another machine.
inline bool ForOtherMachine(const std::filesystem::path& from, const std::filesystem::path& to) {
    TBytes bytes = ReadBytes(from);
    const auto header = At<ElfW(Ehdr)>(bytes, 0);
    const uint16_t other = header.e_machine == EM_ARM ? EM_386 : EM_ARM;
    std::memcpy(bytes.data() + offsetof(ElfW(Ehdr), e_machine), &other, sizeof other);
    return WriteBytes(to, bytes);
}

// A copy whose middle half (from a quarter to three quarters of the file) is overwritten; the
// headers at the start and the dynamic section at the end stay intact, so the library still loads.
inline bool MiddleOverwritten(const std::filesystem::path& from, const std::filesystem::path& to) {
    TBytes bytes = ReadBytes(from);
    for (size_t i = bytes.size() / 4; i < bytes.size() * 3 / 4; ++i) bytes[i] = char(0xA5);
    return WriteBytes(to, bytes);
}

// A copy whose text table rows point a long way out of the library: the addends of the
// relocations that set the rows' text addresses are moved by 1 TiB.
inline bool TextAddressesOutOfRange(const std::filesystem::path& from, const std::filesystem::path& to) {
#if defined(__x86_64__)
    constexpr uint64_t relative = R_X86_64_RELATIVE;
#elif defined(__aarch64__)
    constexpr uint64_t relative = R_AARCH64_RELATIVE;
#else
#error "name the relative relocation type of this machine here"
#endif
    TBytes bytes = ReadBytes(from);
    uint64_t table = 0, tableSize = 0;
    if (!FindSymbol(bytes, "_ZN6quelvo9languages10kTextTableE", table, tableSize)) return false;
    int moved = 0;
    for (const ElfW(Shdr) & section : Sections(bytes)) {
        if (section.sh_type != SHT_RELA) continue;
        for (uint64_t at = section.sh_offset; at + sizeof(ElfW(Rela)) <= section.sh_offset + section.sh_size;
             at += sizeof(ElfW(Rela))) {
            auto entry = At<ElfW(Rela)>(bytes, at);
            // The type is the low half of the information word.
            if ((entry.r_info & 0xffffffff) != relative || entry.r_offset < table ||
                entry.r_offset >= table + tableSize)
                continue;
            entry.r_addend += int64_t(1) << 40;
            std::memcpy(bytes.data() + at, &entry, sizeof entry);
            ++moved;
        }
    }
    return moved > 0 && WriteBytes(to, bytes);
}

// A copy with one bit flipped in the middle of its texts (the read-only data).
inline bool TextBitFlipped(const std::filesystem::path& from, const std::filesystem::path& to) {
    TBytes bytes = ReadBytes(from);
    const std::vector<ElfW(Shdr)> sections = Sections(bytes);
    for (const ElfW(Shdr) & section : sections) {
        if (SectionName(bytes, sections, section) != ".rodata" || section.sh_size == 0) continue;
        bytes[section.sh_offset + section.sh_size / 2] ^= 0x01;
        return WriteBytes(to, bytes);
    }
    return false;
}

// One kind of damage: writes the damaged copy of the library `from` as `to`; false when the
// library does not have the parts the damage needs (the test then fails).
struct TDamage {
    const char* what;
    std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)> make;
};

// Every kind of damage the program has to survive.
inline std::vector<TDamage> Damages() {
    namespace fs = std::filesystem;
    return {
        {"a text file",
         [](const fs::path&, const fs::path& to) {
             return WriteBytes(to, {'n', 'o', '\n'});
         }},
        {"cut short after 4,096 bytes",
         [](const fs::path& from, const fs::path& to) { return CutShort(from, to, 4096); }},
        {"cut short inside its program headers",
         [](const fs::path& from, const fs::path& to) { return CutShort(from, to, 80); }},
        {"for another machine", ForOtherMachine},
        {"its middle overwritten", MiddleOverwritten},
        {"text addresses out of range", TextAddressesOutOfRange},
        {"one bit of a text flipped", TextBitFlipped},
    };
}

// Writes the digest of a file into an installation record under a file name, replacing the line
// of that name, as the build does for the libraries it links and the catalogues it generates.
inline bool RecordAs(const std::filesystem::path& record, const std::filesystem::path& library,
                     const std::string& name) {
    const TBytes bytes = ReadBytes(library);
    std::string kept;
    std::ifstream in(record, std::ios::binary);
    for (std::string line; std::getline(in, line);)
        if (line.size() <= 66 || line.substr(66) != name) kept += line + "\n";
    in.close();
    kept += Win::Sha256Hex(std::string_view(bytes.data(), bytes.size())) + "  " + name + "\n";
    std::ofstream out(record, std::ios::binary | std::ios::trunc);
    out << kept;
    return bool(out);
}

// Runs Run in a child process, where a crash fails the test instead of ending the test program.
// Run returns what went wrong, one line each, or nothing; the child ends with it.
inline void ExpectSurvives(const std::function<std::string()>& Run) {
    EXPECT_EXIT(
        {
            const std::string failures = Run();
            std::fputs(failures.c_str(), stderr);
            std::fflush(stderr);
            std::_Exit(failures.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace damaged_libraries
