#include "platform/win/VersionInfo.h"

#include <cstring>
#include <elf.h>
#include <fstream>
#include <vector>

namespace Win {

namespace {

template <class T> bool ReadAt(std::ifstream& in, uint64_t offset, T& value) {
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(reinterpret_cast<char*>(&value), sizeof value);
    return static_cast<size_t>(in.gcount()) == sizeof value;
}

bool ReadBytes(std::ifstream& in, uint64_t offset, uint64_t count, std::vector<char>& bytes) {
    if (count > (64u << 20)) return false;
    bytes.resize(static_cast<size_t>(count));
    in.clear();
    in.seekg(static_cast<std::streamoff>(offset));
    in.read(bytes.data(), static_cast<std::streamsize>(count));
    return static_cast<uint64_t>(in.gcount()) == count;
}

// The sections of a 64-bit or 32-bit little-endian ELF file, read through one template.
template <class Ehdr, class Shdr> std::string ReadRecord(std::ifstream& in) {
    Ehdr header;
    if (!ReadAt(in, 0, header) || header.e_shentsize != sizeof(Shdr) || header.e_shnum == 0 ||
        header.e_shstrndx >= header.e_shnum)
        return {};
    Shdr names;
    if (!ReadAt(in, header.e_shoff + uint64_t(header.e_shstrndx) * sizeof(Shdr), names)) return {};
    std::vector<char> nameTable;
    if (!ReadBytes(in, names.sh_offset, names.sh_size, nameTable)) return {};
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Shdr section;
        if (!ReadAt(in, header.e_shoff + uint64_t(i) * sizeof(Shdr), section)) return {};
        if (section.sh_name >= nameTable.size() || section.sh_type == SHT_NOBITS) continue;
        const char* name = nameTable.data() + section.sh_name;
        const size_t room = nameTable.size() - section.sh_name;
        if (strnlen(name, room) == room || std::strcmp(name, kVersionSectionName) != 0) continue;
        TVersionRecord record;
        if (section.sh_size < sizeof record || !ReadAt(in, section.sh_offset, record) ||
            std::memcmp(record.Magic, kVersionMagic, sizeof kVersionMagic) != 0)
            return {};
        return std::to_string(record.FileVersionMS >> 16) + '.' +
               std::to_string(record.FileVersionMS & 0xFFFF) + '.' +
               std::to_string(record.FileVersionLS >> 16) + '.' +
               std::to_string(record.FileVersionLS & 0xFFFF);
    }
    return {};
}

} // namespace

std::string GetFileVersionString(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    if (!in) return {};
    unsigned char ident[EI_NIDENT];
    in.read(reinterpret_cast<char*>(ident), EI_NIDENT);
    if (in.gcount() != EI_NIDENT || std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB)
        return {};
    if (ident[EI_CLASS] == ELFCLASS64) return ReadRecord<Elf64_Ehdr, Elf64_Shdr>(in);
    if (ident[EI_CLASS] == ELFCLASS32) return ReadRecord<Elf32_Ehdr, Elf32_Shdr>(in);
    return {};
}

} // namespace Win
