// Each language library exports GetWRes and nothing else: read the defined global symbols of the
// file's dynamic symbol table.

#include "tests/languages/LanguageLibrary.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace quelvo::test {
namespace {

// Names of the defined global and weak symbols in the .dynsym of a 64-bit ELF file; fails the
// test on a file it cannot read.
std::vector<std::string> ExportedSymbols(const std::string& path) {
    // Reads the whole file into memory; an unreadable path gives an empty vector, which the size
    // check below reports as not readable.
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> names;
    // True when the range from offset of length size lies inside the file; comparing size with
    // file.size() - offset, rather than adding the two, keeps offsets and sizes read from the
    // headers from wrapping around.
    auto fits = [&](uint64_t offset, uint64_t size) {
        return offset <= file.size() && size <= file.size() - offset;
    };
    Elf64_Ehdr header;
    if (!fits(0, sizeof header)) {
        ADD_FAILURE() << path << ": not readable";
        return names;
    }
    std::memcpy(&header, file.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64) {
        ADD_FAILURE() << path << ": not a 64-bit ELF file";
        return names;
    }
    // Returns the header of the section at index, or an all-zero header when the index is not
    // below e_shnum or the entry would run past the file end; such a header has type 0 (SHT_NULL)
    // and size 0, so it is skipped as a table and gives no names as a string section.
    auto section = [&](size_t index) {
        Elf64_Shdr s{};
        const uint64_t at = header.e_shoff + uint64_t(index) * header.e_shentsize;
        if (index < header.e_shnum && fits(at, sizeof s)) std::memcpy(&s, file.data() + at, sizeof s);
        return s;
    };
    for (size_t i = 0; i < header.e_shnum; ++i) {
        const Elf64_Shdr symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM) continue;
        const Elf64_Shdr strings = section(symbols.sh_link);
        // A symbol table or string section that runs past the file end stops the scan, so only the
        // names found before it are returned.
        if (!fits(symbols.sh_offset, symbols.sh_size) || !fits(strings.sh_offset, strings.sh_size)) break;
        for (uint64_t at = 0; at + sizeof(Elf64_Sym) <= symbols.sh_size; at += sizeof(Elf64_Sym)) {
            Elf64_Sym symbol;
            std::memcpy(&symbol, file.data() + symbols.sh_offset + at, sizeof symbol);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            // Undefined symbols are imports and local ones are not visible to other objects, so
            // only defined global and weak symbols count as exports; the null entry at the start
            // of .dynsym is undefined and drops out here.
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK)) continue;
            if (symbol.st_name >= strings.sh_size) continue;
            const char* name = file.data() + strings.sh_offset + symbol.st_name;
            // strnlen bounds the name by what is left of the string section, so a name without a
            // terminating NUL cannot be read past it.
            names.emplace_back(name, strnlen(name, strings.sh_size - symbol.st_name));
        }
    }
    return names;
}

class ExportsTest : public ::testing::TestWithParam<std::string> {};

INSTANTIATE_TEST_SUITE_P(AllLanguages, ExportsTest, ::testing::ValuesIn(AllLanguages()),
                         [](const auto& info) { return info.param; });

// The list must equal exactly one name, so any further export, weak ones included, fails the test.
TEST_P(ExportsTest, OnlyGetWResIsExported) {
    EXPECT_EQ(ExportedSymbols(LibraryPath(GetParam())), std::vector<std::string>{"GetWRes"});
}

// dlsym on a library handle searches that library and the libraries it depends on, so a null
// result shows that these functions are neither exported by it nor reached through a shared
// dependency.
TEST_P(ExportsTest, SystemStringFunctionsStayInside) {
    LanguageLibrary library(GetParam());
    ASSERT_TRUE(library.loaded()) << library.error();
    for (const char* name : {"SysAllocString", "SysAllocStringLen", "SysFreeString", "SysStringLen"})
        EXPECT_EQ(dlsym(library.handle(), name), nullptr) << name;
}

} // namespace
} // namespace quelvo::test
