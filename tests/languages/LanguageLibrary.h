#pragma once
// Loads one built language library by absolute path, as the program's loader does, and fetches
// its texts through GetWRes.

#include "languages/iResources.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quelvo::test {

inline const std::vector<std::string>& AllLanguages() {
    static const std::vector<std::string> languages{"deu", "eng", "fin", "fra", "pol"};
    return languages;
}

std::string LibraryPath(const std::string& language);

class LanguageLibrary {
public:
    explicit LanguageLibrary(const std::string& language);
    ~LanguageLibrary();
    LanguageLibrary(const LanguageLibrary&) = delete;
    LanguageLibrary& operator=(const LanguageLibrary&) = delete;

    bool loaded() const { return getWRes_ != nullptr; }
    const std::string& error() const { return error_; }
    void* handle() const { return handle_; }
    TGetWRes getWRes() const { return getWRes_; }

    // The text of id, or nothing when the library answers null.
    std::optional<std::u16string> Text(int32_t id) const;

private:
    void* handle_ = nullptr;
    TGetWRes getWRes_ = nullptr;
    std::string error_;
};

// The 601 identifiers every library defines: groups 2..27 without 25 and 26, numbered from 1
// without gaps except 70007, 140007 and 220001, and 80090 to 80095 apart from its group's run.
const std::set<int32_t>& ExpectedIds();

// A text as UTF-8, for failure messages.
std::string Utf8(const std::u16string& text);

} // namespace quelvo::test
