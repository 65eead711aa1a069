// Loading the design library: a fresh copy of Quelvo_EURO.so in a folder of its own, with
// and without the CAD text library beside it.

#include "tests/calc/CalcCaseTrees.h"
#include "tests/calc/CalcTestCases.h"

#include "dataobjects/UniProperties.h"
#include "dataobjects/UniStreamIO.h"
#include "project/ResultIds.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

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

// The one-anchor tree with an obsolete short property of kind 25 (id 98) at the head of the
// catalogue record's short list, as older files held it: the base part of the short record,
// an ANSI string and one byte.
std::vector<uint8_t> OneAnchorTreeWithObsoleteProperty() {
    TCalcCase c = BaseCase(1, {Anchor(1, 0, 0)});
    c.Anchors[0].Tension[0] = 12000;
    TUniversalList tree(nullptr);
    // A record whose first short property is a known text, then the catalogue values.
    TUniversalObject* record = tree.Add(-2, 0, 1, "DuebelObject 1")->Children()->Add(1, 0, 0, "record");
    const TCustomPropertyObject* first = record->SetText("Kennung", 97);
    WriteProductRecord(*record, BaseProduct());
    TUniversalObject* caseObject = tree.Add(-3, 0, 2, "Lastfaelle ")
                                       ->Children()
                                       ->Add(-4, 0, 0, "Lastfall 1")
                                       ->Children()
                                       ->Add(-5, 0, 0, "Params 0");
    WriteCaseObjects(*caseObject->Children(), c);
    const int32_t count = record->ShortProps()->Count();
    std::vector<uint8_t> bytes = SaveTree(tree);

    TMemoryStream firstBytes;
    first->WriteToStream(firstBytes, 15);
    const TStreamBytes& known = firstBytes.Bytes();
    const auto at = std::search(bytes.begin(), bytes.end(), known.begin(), known.end());
    const size_t pos = static_cast<size_t>(at - bytes.begin());
    // The list head before it: marker 9 and the int32 count.
    int32_t stored = 0;
    if (at == bytes.end() || pos < 5 || bytes[pos - 5] != 9) return {};
    std::memcpy(&stored, &bytes[pos - 4], 4);
    if (stored != count) return {};
    ++stored;
    std::memcpy(&bytes[pos - 4], &stored, 4);

    TPropertyObject_Short obsolete(nullptr, 25, nullptr);
    obsolete.SetId(98);
    TMemoryStream extra;
    obsolete.WriteToStream(extra, 15);
    UniWriteAnsiString(extra, "bits");
    UniWriteByte(extra, 3);
    const TStreamBytes& inserted = extra.Bytes();
    bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(pos), inserted.begin(), inserted.end());
    return bytes;
}

} // namespace

TEST(CalcLibraryLoad, FirstCallPassesOverObsoletePropertyKinds) {
    // The library's store reads trees of any age from its first call on: an obsolete kind is
    // passed over and the case calculated; the tree comes back without it.
    const std::vector<uint8_t> input = OneAnchorTreeWithObsoleteProperty();
    ASSERT_FALSE(input.empty()) << "the catalogue record's short list was not found";
    TLibraryCopy copy(false);
    ASSERT_FALSE(copy.Folder.empty());
    TCalcFunction function = copy.Load();
    ASSERT_NE(function, nullptr);
    TTestStream stream(input);
    TStreamRef* ref = &stream.Ref;
    ASSERT_EQ(function(&ref), 0);
    auto back = LoadTree(stream.Bytes);
    TUniversalObject* record = back->FindByKey(1, true)->ChildList()->Items(0);
    EXPECT_EQ(record->FindShortProp(98), nullptr);
    std::string text;
    EXPECT_NE(record->GetText(97, text), nullptr);
    EXPECT_EQ(text, "Kennung");
    double nrks = 0;
    record->GetDouble(25, nrks);
    EXPECT_EQ(nrks, 60.0);
    TUniversalList* caseList = CaseList(*back, 0, 0);
    ASSERT_NE(caseList, nullptr);
    EXPECT_NEAR(ResultValue(*caseList, ResultId::SteelTensionUtilisation), 30.0, 1e-9);
    EXPECT_NEAR(ResultValue(*caseList, 750), 50.0, 1e-9);
}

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

TEST(CalcLibraryLoad, TextLibraryBesideTheLibraryIsNotLoaded) {
    // The text library is looked for beside the program and only through the installation record
    // (CadTextBinderTest); one beside the design library is never loaded, and calc works alike.
    TLibraryCopy copy(true);
    ASSERT_FALSE(copy.Folder.empty());
    const fs::path texts = copy.Folder / "DrafmoxelResources.so";
    TCalcFunction function = copy.Load();
    ASSERT_NE(function, nullptr);
    EXPECT_FALSE(IsMapped(texts));
    std::vector<uint8_t> bytes = OneAnchorTree();
    TTestStream stream(bytes);
    TStreamRef* ref = &stream.Ref;
    EXPECT_EQ(function(&ref), 0);
    auto back = LoadTree(stream.Bytes);
    EXPECT_NEAR(ResultValue(*CaseList(*back, 0, 0), 750), 50.0, 1e-9);
    copy.Unload();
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

namespace {

// What the process writes to standard error (where a library's failure log goes) while it lives.
class TStandardErrorCapture {
public:
    TStandardErrorCapture() {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = ::dup(2);
        if (file_ != nullptr && saved_ >= 0) ::dup2(::fileno(file_), 2);
    }
    ~TStandardErrorCapture() { Restore(); }
    // Ends the capture and answers what was written.
    std::string Text() {
        Restore();
        std::string text;
        if (file_ == nullptr) return text;
        std::rewind(file_);
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, n);
        std::fclose(file_);
        file_ = nullptr;
        return text;
    }

private:
    void Restore() {
        if (saved_ < 0) return;
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        saved_ = -1;
    }
    std::FILE* file_ = nullptr;
    int saved_ = -1;
};

} // namespace

// A call that fails or refuses its case answers only its code through calc; each library writes
// the cause to the failure log itself, naming itself, so that the developer finds it beside the
// program's line, and gives it through calc_cause to the program, which tells the engineer.
TEST(CalcLibraryLoad, EachLibraryLogsAndGivesTheCauseOfAFailedOrRefusedCall) {
    std::vector<uint8_t> truncated = OneAnchorTree();
    truncated.resize(truncated.size() - 9);
    // A tree both libraries read, with a case group but no anchor object: no case can be calculated.
    TUniversalList noAnchor(nullptr);
    noAnchor.Add(-3, 0, 2, "Lastfaelle ");
    const std::vector<uint8_t> refused = SaveTree(noAnchor);
    struct Row {
        const char* library;
        std::function<void(TTestStream&)> arrange;
        int32_t result;
        std::vector<std::string> logged;
    };
    const Row rows[] = {
        {"Quelvo_EURO.so",
         [&](TTestStream& s) { s.Bytes = truncated; },
         -1,
         {"Quelvo_EURO.so: calc answers -1: ", "exchange tree"}},
        {"Quelvo_EURO.so",
         [](TTestStream& s) { s.ClaimedSize = int64_t(1) << 40; },
         -1,
         {"Quelvo_EURO.so: calc answers -1: ", "could not be read"}},
        {"Quelvo_SK.so",
         [&](TTestStream& s) { s.Bytes = truncated; },
         -1,
         {"Quelvo_SK.so: calc answers -1: ", "exchange tree"}},
        {"Quelvo_SK.so",
         [](TTestStream& s) { s.ClaimedSize = int64_t(1) << 40; },
         -1,
         {"Quelvo_SK.so: calc answers -1: ", "could not be read"}},
        {"Quelvo_EURO.so",
         [&](TTestStream& s) { s.Bytes = refused; },
         CalcInputInvalid,
         {"Quelvo_EURO.so: calc answers 60004: ", "anchor"}},
        {"Quelvo_SK.so",
         [&](TTestStream& s) { s.Bytes = refused; },
         CalcInputInvalid,
         {"Quelvo_SK.so: calc answers 60004: ", "anchor"}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.library) + " " + r.logged.back());
        void* handle =
            dlopen((std::string(QUELVO_SHARED_DIR) + "/DLL/" + r.library).c_str(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle, nullptr) << dlerror();
        auto function = reinterpret_cast<TCalcFunction>(dlsym(handle, "calc"));
        ASSERT_NE(function, nullptr);
        TTestStream stream(OneAnchorTree());
        r.arrange(stream);
        TStreamRef* ref = &stream.Ref;
        auto cause = reinterpret_cast<TCalcCauseFunction>(dlsym(handle, "calc_cause"));
        ASSERT_NE(cause, nullptr);
        TStandardErrorCapture capture;
        EXPECT_EQ(function(&ref), r.result);
        const std::string logged = capture.Text();
        for (const std::string& part : r.logged) EXPECT_NE(logged.find(part), std::string::npos) << logged;
        // The cause given is the one logged, after the library's name and code.
        const std::string given = cause();
        EXPECT_FALSE(given.empty());
        EXPECT_EQ(logged, r.logged[0] + given + "\n");
        // A call that ends well leaves no cause.
        std::vector<uint8_t> good = OneAnchorTree();
        TTestStream fine(good);
        TStreamRef* fineRef = &fine.Ref;
        EXPECT_EQ(function(&fineRef), 0);
        EXPECT_STREQ(cause(), "");
        dlclose(handle);
    }
}
