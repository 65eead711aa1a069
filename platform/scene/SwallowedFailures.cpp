/*
 * Logs each swallowed failure kind once per run: a mutex-guarded set of seen kinds decides whether
 * the handled exception's text goes to qWarning, and forgetting empties that set.
 */
#include "platform/scene/SwallowedFailures.h"

#include "platform/win/FailureLog.h"

#include <QtGlobal>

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

} // namespace

void LogSwallowedFailure(const std::string& kind) {
    {
        std::lock_guard<std::mutex> guard(LoggedLock());
        // A kind already seen returns here; the text is read and logged after the lock is
        // released.
        if (!LoggedKinds().insert(kind).second) return;
    }
    const std::string what = Win::HandledExceptionText();
    qWarning("%s: %s", kind.c_str(), what.c_str());
}

void ForgetSwallowedFailures() {
    std::lock_guard<std::mutex> guard(LoggedLock());
    LoggedKinds().clear();
}
