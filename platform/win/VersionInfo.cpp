/*
 * Looks for the version record in an ELF file or in bytes held in memory. FindRecord checks the
 * identification bytes and picks the 32-bit or 64-bit header types. ReadRecord then follows the
 * section headers and their name table to the section named kVersionSectionName. Both readers
 * report whether every requested byte at an offset was copied, so one template serves both entry
 * points.
 */
#include "platform/win/VersionInfo.h"

#include <cstring>
#include <elf.h>
#include <fstream>
#include <vector>

namespace Win {

namespace {

// Reads count bytes at an offset: of a file, or of bytes read whole.
struct TFileReader {
    std::ifstream& In;
    bool operator()(uint64_t offset, void* buffer, uint64_t count) const {
        // A previous short read leaves eof or fail set on the stream, and without clearing them
        // the seek and every later read would fail.
        In.clear();
        In.seekg(static_cast<std::streamoff>(offset));
        In.read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
        return static_cast<uint64_t>(In.gcount()) == count;
    }
};
struct TImageReader {
    std::string_view Image;
    bool operator()(uint64_t offset, void* buffer, uint64_t count) const {
        // Two separate checks, so that offset + count is never computed and cannot wrap.
        if (offset > Image.size() || count > Image.size() - offset) return false;
        std::memcpy(buffer, Image.data() + offset, static_cast<size_t>(count));
        return true;
    }
};

template <class T, class Reader> bool ReadAt(const Reader& read, uint64_t offset, T& value) {
    return read(offset, &value, sizeof value);
}

template <class Reader>
bool ReadBytes(const Reader& read, uint64_t offset, uint64_t count, std::vector<char>& bytes) {
    // Caps one table at 64 MiB, so a damaged size field cannot request a huge allocation.
    if (count > (64u << 20)) return false;
    bytes.resize(static_cast<size_t>(count));
    return read(offset, bytes.data(), count);
}

// The record in the sections of a 64-bit or 32-bit little-endian ELF file, read through one
// template.
template <class Ehdr, class Shdr, class Reader> bool ReadRecord(const Reader& in, TVersionRecord& record) {
    Ehdr header;
    // An entry size that differs from the struct would misplace every indexed header read, and the
    // name-table index must name an existing section.
    if (!ReadAt(in, 0, header) || header.e_shentsize != sizeof(Shdr) || header.e_shnum == 0 ||
        header.e_shstrndx >= header.e_shnum)
        return false;
    Shdr names;
    if (!ReadAt(in, header.e_shoff + uint64_t(header.e_shstrndx) * sizeof(Shdr), names)) return false;
    std::vector<char> nameTable;
    if (!ReadBytes(in, names.sh_offset, names.sh_size, nameTable)) return false;
    for (unsigned i = 0; i < header.e_shnum; ++i) {
        Shdr section;
        if (!ReadAt(in, header.e_shoff + uint64_t(i) * sizeof(Shdr), section)) return false;
        // NOBITS sections have no bytes in the file. A name that runs to the end of the table
        // without a NUL is skipped by the strnlen check below.
        if (section.sh_name >= nameTable.size() || section.sh_type == SHT_NOBITS) continue;
        const char* name = nameTable.data() + section.sh_name;
        const size_t room = nameTable.size() - section.sh_name;
        if (strnlen(name, room) == room || std::strcmp(name, kVersionSectionName) != 0) continue;
        // The first section with the matching name decides the result: a section too small for the
        // record, a failed read or a wrong magic returns false without searching further.
        return section.sh_size >= sizeof record && ReadAt(in, section.sh_offset, record) &&
               std::memcmp(record.Magic, kVersionMagic, sizeof kVersionMagic) == 0;
    }
    return false;
}

template <class Reader> bool FindRecord(const Reader& in, TVersionRecord& record) {
    unsigned char ident[EI_NIDENT];
    if (!in(0, ident, EI_NIDENT) || std::memcmp(ident, ELFMAG, SELFMAG) != 0 || ident[EI_DATA] != ELFDATA2LSB)
        return false;
    if (ident[EI_CLASS] == ELFCLASS64) return ReadRecord<Elf64_Ehdr, Elf64_Shdr>(in, record);
    if (ident[EI_CLASS] == ELFCLASS32) return ReadRecord<Elf32_Ehdr, Elf32_Shdr>(in, record);
    return false;
}

} // namespace

std::string GetFileVersionString(const std::string& FileName) {
    std::ifstream in(FileName, std::ios::binary);
    TVersionRecord record;
    if (!in || !FindRecord(TFileReader{in}, record)) return {};
    return std::to_string(record.FileVersionMS >> 16) + '.' + std::to_string(record.FileVersionMS & 0xFFFF) +
           '.' + std::to_string(record.FileVersionLS >> 16) + '.' +
           std::to_string(record.FileVersionLS & 0xFFFF);
}

std::string VersionRecordFileName(std::string_view Image) {
    TVersionRecord record;
    if (!FindRecord(TImageReader{Image}, record)) return {};
    return std::string(record.OriginalFileName,
                       strnlen(record.OriginalFileName, sizeof record.OriginalFileName));
}

} // namespace Win
