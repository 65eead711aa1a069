/*
 * Loads a language's shared library with dlopen, binds its GetWRes export, and turns each system
 * string it hands back into a std::u16string before freeing it. A LanguageLibrary records its
 * first failure in error_, and loaded() is true only once GetWRes is bound, so Text may be called
 * only after loaded() holds. ExpectedIds builds, once, the set of identifiers the tests look for,
 * from runs per group plus a list of loose ones.
 */
#include "tests/languages/LanguageLibrary.h"

#include "platform/win/SysString.h"
#include "platform/win/WideText.h"

#include <dlfcn.h>
#include <iterator>

namespace quelvo::test {

std::string LibraryPath(const std::string& language) {
    // For "eng" this gives QUELVO_BIN_DIR/QuelvoResources_eng.so.
    return std::string(QUELVO_BIN_DIR) + "/QuelvoResources_" + language + ".so";
}

LanguageLibrary::LanguageLibrary(const std::string& language) {
    const std::string path = LibraryPath(language);
    // RTLD_NOW resolves every symbol at load, so an unresolved one fails here and not at its first
    // call.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* message = dlerror();
        // dlerror can answer null, so the path is named instead.
        error_ = message ? message : ("cannot load " + path);
        return;
    }
    getWRes_ = reinterpret_cast<TGetWRes>(dlsym(handle_, "GetWRes"));
    if (!getWRes_) error_ = path + " has no GetWRes";
}

LanguageLibrary::~LanguageLibrary() {
    if (handle_) dlclose(handle_);
}

std::optional<std::u16string> LanguageLibrary::Text(int32_t id) const {
    char16_t* text = nullptr;
    getWRes_(id, &text);
    if (!text) return std::nullopt;
    // The returned string is copied before SysFreeString releases the library's allocation.
    std::u16string result = SysStringToU16(text);
    SysFreeString(text);
    return result;
}

const std::set<int32_t>& ExpectedIds() {
    struct Group {
        int32_t group, first, last, missing; // missing 0: none
    };
    static const Group kGroups[] = {
        {2, 1, 69, 0},  {3, 1, 49, 0},  {4, 1, 13, 0},  {5, 1, 58, 0},  {6, 1, 46, 0},  {7, 1, 10, 7},
        {8, 1, 50, 0},  {9, 1, 53, 0},  {10, 1, 14, 0}, {11, 1, 1, 0},  {12, 1, 28, 0}, {13, 1, 8, 0},
        {14, 1, 32, 7}, {15, 1, 18, 0}, {16, 1, 6, 0},  {17, 1, 25, 0}, {18, 1, 3, 0},  {19, 1, 30, 0},
        {20, 1, 43, 0}, {21, 1, 2, 0},  {22, 2, 10, 0}, {23, 1, 22, 0}, {24, 1, 3, 0},  {27, 1, 6, 0},
    };
    // Texts numbered apart from their group's run.
    static const int32_t kApart[] = {80090, 80091, 80092, 80093, 80094, 80095, 80100, 80101, 80102,
                                     80103, 80104, 80110, 80111, 80112, 80113, 80114, 80115, 80116,
                                     80117, 80118, 80119, 80120, 80121, 80130, 80131, 80132, 80133,
                                     80134, 80135, 80136, 80137, 80138, 80139};
    // Built on the first call and shared after it; an id is group × 10000 + n, so {7, 1, 10, 7}
    // yields 70001 to 70010 without 70007, and {22, 2, 10, 0} starts at 220002.
    static const std::set<int32_t> ids = [] {
        std::set<int32_t> result;
        for (const Group& g : kGroups)
            for (int32_t n = g.first; n <= g.last; ++n)
                if (n != g.missing) result.insert(g.group * 10000 + n);
        result.insert(std::begin(kApart), std::end(kApart));
        return result;
    }();
    return ids;
}

std::string Utf8(const std::u16string& text) {
    return Win::Utf16ToUtf8(text);
}

} // namespace quelvo::test
