#pragma once
// The time zone (TZ) set for the life of a test's object, for dates across a daylight-saving change.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// Sets the time zone for the life of the object.
class TScopedTimeZone {
public:
    explicit TScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) saved_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TScopedTimeZone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};
