// Loading the design library: a fresh copy of Quelvo_EURO.so in a folder of its own, with
// and without the CAD text library beside it.

#include "CalcCaseTrees.h"
#include "CalcTestCases.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace quelvo::calc;
using namespace quelvo::calc::test;
namespace fs = std::filesystem;

namespace {

// A private folder with a copy of the library (and optionally the text library) that the
// test loads as a separate library instance.
class TLibraryCopy {
public:
    explicit TLibraryCopy(bool withTexts) {
        char pattern[] = "/tmp/calc_library_XXXXXX";
        const char* dir = mkdtemp(pattern);
        if (dir == nullptr) return;
        Folder = dir;
        fs::copy_file(LibraryPath(), Folder / "Quelvo_EURO.so");
        if (withTexts) fs::copy_file(QUELVO_CALC_TEXTS_FIXTURE, Folder / "DrafmoxelResources.so");
    }
    ~TLibraryCopy() {
        Unload();
        std::error_code ec;
        if (!Folder.empty()) fs::remove_all(Folder, ec);
    }
    TCalcFunction Load() {
        Handle = dlopen((Folder / "Quelvo_EURO.so").c_str(), RTLD_NOW | RTLD_LOCAL);
        if (Handle == nullptr) return nullptr;
        return reinterpret_cast<TCalcFunction>(dlsym(Handle, "calc"));
    }
    void Unload() {
        if (Handle != nullptr) dlclose(Handle);
        Handle = nullptr;
    }
    fs::path Folder;

private:
    void* Handle = nullptr;
};

// Whether a file of that path is mapped into the process.
bool IsMapped(const fs::path& path) {
    std::ifstream maps("/proc/self/maps");
    std::stringstream text;
    text << maps.rdbuf();
    return text.str().find(path.string()) != std::string::npos;
}

std::vector<uint8_t> OneAnchorTree() {
    TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
    c.Anchors[0].Tension[0] = 12000;
    TTreeContent content{BaseProduct(), {{c}}};
    return SaveTree(*BuildTree(content));
}

} // namespace

TEST(CalcLibraryLoad, FirstCallAfterLoadingRefusesADamagedTree) {
    // The first call of a fresh library instance reads the tree with the store in exception
    // mode too: a truncated tree fails the call instead of being calculated in part.
    std::vector<uint8_t> input = OneAnchorTree();
    input.resize(input.size() - 9);
    TLibraryCopy copy(false);
    ASSERT_FALSE(copy.Folder.empty());
    TCalcFunction function = copy.Load();
    ASSERT_NE(function, nullptr);
    TTestStream stream(input);
    TStreamRef* ref = &stream.Ref;
    EXPECT_EQ(function(&ref), -1);
    EXPECT_EQ(stream.Bytes, input);
    EXPECT_EQ(stream.WriteCalls, 0);
}

TEST(CalcLibraryLoad, TextLibraryBesideTheLibraryIsBoundAndFreed) {
    TLibraryCopy copy(true);
    ASSERT_FALSE(copy.Folder.empty());
    const fs::path texts = copy.Folder / "DrafmoxelResources.so";
    TCalcFunction function = copy.Load();
    ASSERT_NE(function, nullptr);
    EXPECT_TRUE(IsMapped(texts));
    std::vector<uint8_t> bytes = OneAnchorTree();
    TTestStream stream(bytes);
    TStreamRef* ref = &stream.Ref;
    EXPECT_EQ(function(&ref), 0);
    auto back = LoadTree(stream.Bytes);
    EXPECT_NEAR(ResultValue(*CaseList(*back, 0, 0), 750), 50.0, 1e-9);
    copy.Unload();
    EXPECT_FALSE(IsMapped(texts));
}

TEST(CalcLibraryLoad, TextLibraryIsNotSearchedElsewhere) {
    // A text library in the working folder is not the library's own folder: never loaded.
    TLibraryCopy copy(false);
    ASSERT_FALSE(copy.Folder.empty());
    char pattern[] = "/tmp/calc_cwd_XXXXXX";
    const char* cwd = mkdtemp(pattern);
    ASSERT_NE(cwd, nullptr);
    const fs::path stray = fs::path(cwd) / "DrafmoxelResources.so";
    fs::copy_file(QUELVO_CALC_TEXTS_FIXTURE, stray);
    const fs::path previous = fs::current_path();
    fs::current_path(cwd);
    TCalcFunction function = copy.Load();
    fs::current_path(previous);
    ASSERT_NE(function, nullptr);
    EXPECT_FALSE(IsMapped(stray));
    std::vector<uint8_t> bytes = OneAnchorTree();
    EXPECT_EQ(RunCalc(bytes), 0);
    copy.Unload();
    std::error_code ec;
    fs::remove_all(cwd, ec);
}
