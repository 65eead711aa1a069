#pragma once
// The C library's locale of the process set for the life of a test's object, as the window
// toolkit sets it from the environment when the program starts. A German locale writes and reads
// numbers with a decimal comma (printf, strtod): the program's number texts must not follow it.
// scripts/deps.sh generates the locale; a test fails when it is missing.

#include <clocale>
#include <string>

inline constexpr const char* GermanLocale = "de_DE.UTF-8";

class TProcessLocale {
public:
    explicit TProcessLocale(const char* name) {
        if (const char* old = std::setlocale(LC_ALL, nullptr)) saved_ = old;
        active_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~TProcessLocale() { std::setlocale(LC_ALL, saved_.c_str()); }
    TProcessLocale(const TProcessLocale&) = delete;
    TProcessLocale& operator=(const TProcessLocale&) = delete;

    // The locale was set: it is installed.
    bool Installed() const { return active_; }
    // The locale was set (it is installed) and writes numbers with a decimal comma.
    bool Active() const { return active_ && std::localeconv()->decimal_point[0] == ','; }

private:
    std::string saved_ = "C";
    bool active_ = false;
};
