#include "platform/scene/SwallowedFailures.h"

#include <QtGlobal>

#include <exception>
#include <mutex>
#include <set>

namespace {

std::mutex& LoggedLock() {
    static std::mutex lock;
    return lock;
}

std::set<std::string>& LoggedKinds() {
    static std::set<std::string> kinds;
    return kinds;
}

// The message of the exception being handled.
std::string HandledExceptionText() {
    const std::exception_ptr handled = std::current_exception();
    if (!handled) return "no exception";
    try {
        std::rethrow_exception(handled);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "exception of unknown type";
    }
}

} // namespace

void LogSwallowedFailure(const std::string& kind) {
    {
        std::lock_guard<std::mutex> guard(LoggedLock());
        if (!LoggedKinds().insert(kind).second) return;
    }
    const std::string what = HandledExceptionText();
    qWarning("%s: %s", kind.c_str(), what.c_str());
}

void ForgetSwallowedFailures() {
    std::lock_guard<std::mutex> guard(LoggedLock());
    LoggedKinds().clear();
}
