#include "platform/win/DynamicLibrary.h"
#include "platform/win/FileSizeLimit.h"
#include "platform/win/SysString.h"
#include "tests/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <memory>
#include <vector>

using namespace Win;

TEST(DynamicLibrary, RefusesPathsThatAreNotAbsolute) {
    std::string error;
    EXPECT_EQ(LoadModule("libc.so.6", &error), nullptr);
    EXPECT_NE(error.find("absolute"), std::string::npos);
    EXPECT_EQ(LoadModule("./" QUELVO_TEST_NOEXPORT_LIB), nullptr);
}

// Each failure gives no handle and a reason that names what is wrong: a file that cannot be
// opened is named with the system's reason, not judged by bytes that were never read.
TEST(DynamicLibrary, FailuresGiveNoHandleAndTheirReason) {
    TTempFolder temp;
    WriteTextFile(temp.Path() / "QuelvoResources_eng.so", "this is not a library\n");
    // A library cut short, a pipe (its read would wait) and a file beyond the read limit: judged
    // from their headers and sizes without reading them whole.
    const std::string library =
        ReadTextFile(std::filesystem::path(QUELVO_BIN_DIR) / "QuelvoResources_eng.so");
    ASSERT_GT(library.size(), 4096u);
    WriteTextFile(temp.Path() / "cut.so", library.substr(0, 4096));
    ASSERT_EQ(::mkfifo((temp.Path() / "pipe.so").c_str(), 0600), 0);
    WriteSparseFile(temp.Path() / "huge.so", library.substr(0, 4096), MaxReadFileSize + 1);
    // A whole library that its owner may not read (the super-user reads it all the same).
    const std::filesystem::path unreadable = temp.Path() / "unreadable.so";
    WriteTextFile(unreadable, library);
    ASSERT_EQ(::chmod(unreadable.c_str(), 0), 0);
    const bool unreadableReads = ::access(unreadable.c_str(), R_OK) == 0;
    const std::string missing = (temp.Path() / "missing.so").string();
    const std::string inMissingFolder = (temp.Path() / "gone" / "Quelvo_EURO.so").string();
    struct Row {
        std::filesystem::path path;
        std::string reason;
    } rows[] = {{temp.Path() / "QuelvoResources_eng.so",
                 (temp.Path() / "QuelvoResources_eng.so").string() + " is not a shared library"},
                {missing, "cannot open " + missing + ": " + std::strerror(ENOENT)},
                {inMissingFolder, "cannot open " + inMissingFolder + ": " + std::strerror(ENOENT)},
                {temp.Path(), temp.Path().string() + " is not a file"},
                {temp.Path() / "cut.so", (temp.Path() / "cut.so").string() + " is incomplete"},
                {temp.Path() / "pipe.so", (temp.Path() / "pipe.so").string() + " is not a file"},
                {temp.Path() / "huge.so", (temp.Path() / "huge.so").string() + " is too large"},
                {unreadable, "cannot open " + unreadable.string() + ": " + std::strerror(EACCES)}};
    for (const Row& r : rows) {
        if (r.path == unreadable && unreadableReads) continue; // nothing to refuse for the super-user
        std::string error;
        EXPECT_EQ(LoadModule(r.path, &error), nullptr) << r.path;
        EXPECT_EQ(error, r.reason);
    }
    EXPECT_EQ(GetProcAddress(nullptr, "GetWRes"), nullptr);
    FreeModule(nullptr);
}

TEST(DynamicLibrary, BindsExportsByName) {
    TModuleHandle lib = LoadModule(QUELVO_TEST_NOEXPORT_LIB);
    ASSERT_NE(lib, nullptr);
    auto marker = reinterpret_cast<int (*)()>(GetProcAddress(lib, "QuelvoTestMarker"));
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker(), 42);
    EXPECT_EQ(GetProcAddress(lib, "GetWRes"), nullptr);
    FreeModule(lib);
}

TEST(DynamicLibrary, LanguageLibraryWhenBuilt) {
    const std::filesystem::path eng = std::filesystem::path(QUELVO_BIN_DIR) / "QuelvoResources_eng.so";
    ASSERT_TRUE(std::filesystem::exists(eng)) << "language libraries not built";
    TModuleHandle lib = LoadModule(eng);
    ASSERT_NE(lib, nullptr);
    auto get = reinterpret_cast<void (*)(int32_t, char16_t**)>(GetProcAddress(lib, "GetWRes"));
    ASSERT_NE(get, nullptr);
    char16_t* text = nullptr;
    get(140028, &text);
    EXPECT_EQ(SysStringToU16(text), u"&Yes");
    SysFreeString(text);
    FreeModule(lib);
}

namespace {

std::u16string TextOf(TModuleHandle lib, int32_t id) {
    auto get = reinterpret_cast<void (*)(int32_t, char16_t**)>(GetProcAddress(lib, "GetWRes"));
    if (get == nullptr) return u"(no GetWRes)";
    char16_t* text = nullptr;
    get(id, &text);
    std::u16string result = SysStringToU16(text);
    SysFreeString(text);
    return result;
}

std::filesystem::path BuiltLanguage(const char* lang) {
    return std::filesystem::path(QUELVO_BIN_DIR) / (std::string("QuelvoResources_") + lang + ".so");
}

} // namespace

TEST(DynamicLibrary, ReadsAWholeFileAndNothingElse) {
    TTempFolder temp;
    std::string image;
    ASSERT_TRUE(ReadWholeFile(BuiltLanguage("eng"), image));
    EXPECT_EQ(image, ReadTextFile(BuiltLanguage("eng")));
    ASSERT_EQ(::mkfifo((temp.Path() / "pipe.so").c_str(), 0600), 0);
    WriteSparseFile(temp.Path() / "huge.so", "x", MaxReadFileSize + 1);
    struct Row {
        std::filesystem::path path;
    } rows[] = {
        {temp.Path() / "missing.so"}, {temp.Path()}, {temp.Path() / "pipe.so"}, {temp.Path() / "huge.so"}};
    for (const Row& r : rows) {
        std::string reason;
        image = "old";
        EXPECT_FALSE(ReadWholeFile(r.path, image, &reason)) << r.path; // a pipe does not block it
        EXPECT_EQ(image, "") << r.path;
        EXPECT_FALSE(reason.empty()) << r.path;
    }
}

// Loads a library from its bytes through a sealed image that goes at once: what is loaded keeps
// its mapping of the sealed copy.
static TModuleHandle LoadModuleImage(std::string_view image, const std::string& name,
                                     std::string* error = nullptr) {
    const std::unique_ptr<TSealedModuleImage> sealed = TSealedModuleImage::Create(image, name, error);
    return sealed ? sealed->Load(error) : nullptr;
}

// A library loaded from its bytes runs from its copy in memory: the file cut short afterwards
// does not reach it.
TEST(DynamicLibrary, ALibraryLoadedFromItsImageOutlivesItsFile) {
    TTempFolder temp;
    const std::filesystem::path file = temp.Path() / "QuelvoResources_eng.so";
    std::filesystem::copy_file(BuiltLanguage("eng"), file);
    std::string image;
    ASSERT_TRUE(ReadWholeFile(file, image));
    std::string error;
    TModuleHandle lib = LoadModuleImage(image, "QuelvoResources_eng.so", &error);
    ASSERT_NE(lib, nullptr) << error;
    std::filesystem::resize_file(file, 0);
    EXPECT_EQ(TextOf(lib, 140028), u"&Yes");
    EXPECT_EQ(TextOf(lib, 140019), u"Error");
    FreeModule(lib);
}

// Libraries loaded one after another from images are each their own library, also while an
// earlier one is still loaded and when one was unloaded in between.
TEST(DynamicLibrary, EveryImageIsItsOwnLibrary) {
    struct Row {
        const char* lang;
        const char16_t* yes;
    } rows[] = {{"eng", u"&Yes"}, {"fra", u"&Oui"}, {"deu", u"&Ja"}, {"eng", u"&Yes"}};
    std::vector<TModuleHandle> loaded;
    for (const Row& r : rows) {
        std::string image;
        ASSERT_TRUE(ReadWholeFile(BuiltLanguage(r.lang), image)) << r.lang;
        TModuleHandle lib = LoadModuleImage(image, r.lang);
        ASSERT_NE(lib, nullptr) << r.lang;
        EXPECT_EQ(TextOf(lib, 140028), r.yes) << r.lang;
        loaded.push_back(lib);
        if (loaded.size() == 2) { // the first goes, the second stays while the next are loaded
            FreeModule(loaded.front());
            loaded.erase(loaded.begin());
        }
    }
    for (size_t i = 1; i < loaded.size(); ++i) EXPECT_NE(loaded[i], loaded[i - 1]);
    for (TModuleHandle lib : loaded) FreeModule(lib);
}

// A sealed image loads again after it was unloaded, from the same held bytes, while images
// loaded from bytes in between (whose descriptors are closed at once) stay libraries of their own.
TEST(DynamicLibrary, ASealedImageLoadsAgainAfterItWasUnloaded) {
    std::string english, french;
    ASSERT_TRUE(ReadWholeFile(BuiltLanguage("eng"), english));
    ASSERT_TRUE(ReadWholeFile(BuiltLanguage("fra"), french));
    std::string error;
    const std::unique_ptr<TSealedModuleImage> sealed = TSealedModuleImage::Create(english, "eng", &error);
    ASSERT_NE(sealed, nullptr) << error;
    english.assign(english.size(), '\0'); // the held copy is the object's own
    for (int round = 0; round < 3; ++round) {
        TModuleHandle lib = sealed->Load(&error);
        ASSERT_NE(lib, nullptr) << error;
        EXPECT_EQ(TextOf(lib, 140028), u"&Yes") << round;
        TModuleHandle other = LoadModuleImage(french, "fra");
        ASSERT_NE(other, nullptr);
        EXPECT_EQ(TextOf(other, 140028), u"&Oui") << round;
        FreeModule(lib);
        if (round != 1) FreeModule(other); // one stays loaded while the image loads again
    }
    EXPECT_EQ(TSealedModuleImage::Create("not a library\n", "text", &error), nullptr);
    EXPECT_FALSE(error.empty());
}

// An image written piece by piece is the same library as one made from its bytes at once; the
// writer takes no bytes once it has sealed them, and bytes that are no library give no image.
TEST(DynamicLibrary, AnImageWrittenInPiecesIsTheLibrary) {
    std::string english;
    ASSERT_TRUE(ReadWholeFile(BuiltLanguage("eng"), english));
    ASSERT_GT(english.size(), FilePieceSize); // more than one piece
    std::string error;
    std::unique_ptr<TModuleImageWriter> writer = TModuleImageWriter::Open("eng", &error);
    ASSERT_NE(writer, nullptr) << error;
    for (size_t at = 0; at < english.size(); at += FilePieceSize)
        ASSERT_TRUE(writer->Append(std::string_view(english).substr(at, FilePieceSize), &error)) << error;
    const std::unique_ptr<TSealedModuleImage> sealed = writer->Seal(&error);
    ASSERT_NE(sealed, nullptr) << error;
    EXPECT_EQ(sealed->RecordedName(), "QuelvoResources_eng.so");
    TModuleHandle lib = sealed->Load(&error);
    ASSERT_NE(lib, nullptr) << error;
    EXPECT_EQ(TextOf(lib, 140028), u"&Yes");
    FreeModule(lib);
    error.clear();
    EXPECT_FALSE(writer->Append("more", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(writer->Seal(), nullptr);

    struct Row {
        const char* what;
        std::vector<std::string> pieces;
    } rows[] = {{"nothing", {}},
                {"text", {"not a ", "library\n"}},
                {"cut short", {english.substr(0, 4096), english.substr(4096, 4096)}}};
    for (const Row& r : rows) {
        std::unique_ptr<TModuleImageWriter> other = TModuleImageWriter::Open("other");
        ASSERT_NE(other, nullptr);
        for (const std::string& piece : r.pieces) ASSERT_TRUE(other->Append(piece)) << r.what;
        error.clear();
        EXPECT_EQ(other->Seal(&error), nullptr) << r.what;
        EXPECT_FALSE(error.empty()) << r.what;
    }
}

TEST(DynamicLibrary, ImagesThatAreNoLoadableLibraryGiveNoHandle) {
    std::string image;
    ASSERT_TRUE(ReadWholeFile(BuiltLanguage("eng"), image));
    struct Row {
        const char* what;
        std::string bytes;
    } rows[] = {{"no bytes", ""}, {"text", "not a library\n"}, {"cut short", image.substr(0, 4096)}};
    for (const Row& r : rows) {
        std::string error;
        EXPECT_EQ(LoadModuleImage(r.bytes, "QuelvoResources_eng.so", &error), nullptr) << r.what;
        EXPECT_FALSE(error.empty()) << r.what;
    }
}

// The held copy is sealed: nothing can write, grow or shrink it, nor take the seals off, even
// through a descriptor of its own; so what was checked is what every Load maps. The copy also
// knows which library it holds from the library's own version record.
TEST(DynamicLibrary, TheHeldCopyIsSealedAndKnowsWhichLibraryItIs) {
    std::string image;
    ASSERT_TRUE(ReadWholeFile(BuiltLanguage("eng"), image));
    const std::string name = "sealcheck_" + std::to_string(::getpid());
    std::string error;
    const std::unique_ptr<TSealedModuleImage> sealed = TSealedModuleImage::Create(image, name, &error);
    ASSERT_NE(sealed, nullptr) << error;
    EXPECT_EQ(sealed->RecordedName(), "QuelvoResources_eng.so");

    // The copy's descriptor, found by the name it carries in the process.
    int held = -1;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = std::filesystem::read_symlink(entry.path(), ec).string();
        if (!ec && target.rfind("/memfd:" + name, 0) == 0) held = std::stoi(entry.path().filename().string());
    }
    ASSERT_GE(held, 0);
    const int fd = ::open(("/proc/self/fd/" + std::to_string(held)).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    const int seals = ::fcntl(fd, F_GET_SEALS);
    EXPECT_EQ(seals & (F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL),
              F_SEAL_WRITE | F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL);
    const char byte = 'x';
    EXPECT_EQ(::pwrite(fd, &byte, 1, 0), -1);
    EXPECT_EQ(::ftruncate(fd, 0), -1);
    EXPECT_EQ(::ftruncate(fd, off_t(image.size()) + 4096), -1);
    EXPECT_NE(::fcntl(fd, F_ADD_SEALS, 0), 0) << "the seals could be changed";
    ::close(fd);
    // The library still loads from the untouched copy.
    TModuleHandle lib = sealed->Load(&error);
    ASSERT_NE(lib, nullptr) << error;
    EXPECT_EQ(TextOf(lib, 140028), u"&Yes");
    FreeModule(lib);
}
