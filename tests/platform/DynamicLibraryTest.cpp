#include "platform/win/DynamicLibrary.h"
#include "platform/win/SysString.h"
#include "tests/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

using namespace Win;

TEST(DynamicLibrary, RefusesPathsThatAreNotAbsolute) {
    std::string error;
    EXPECT_EQ(LoadModule("libc.so.6", &error), nullptr);
    EXPECT_NE(error.find("absolute"), std::string::npos);
    EXPECT_EQ(LoadModule("./" QUELVO_TEST_NOEXPORT_LIB), nullptr);
}

TEST(DynamicLibrary, FailuresGiveNoHandle) {
    TTempFolder temp;
    WriteTextFile(temp.Path() / "QuelvoResources_eng.so", "this is not a library\n");
    struct Row {
        std::filesystem::path path;
    } rows[] = {{temp.Path() / "QuelvoResources_eng.so"}, {temp.Path() / "missing.so"}, {temp.Path()}};
    for (const Row& r : rows) {
        std::string error;
        EXPECT_EQ(LoadModule(r.path, &error), nullptr) << r.path;
        EXPECT_FALSE(error.empty()) << r.path;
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
