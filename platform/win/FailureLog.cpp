/*
 * Sends each failure line to a sink that can be replaced under one lock, or to standard error when
 * no sink is set, and turns the exception being handled into text.
 */
#include "platform/win/FailureLog.h"

#include <cstdio>
#include <exception>
#include <mutex>

namespace Win {

namespace {

std::mutex& SinkLock() {
    static std::mutex lock;
    return lock;
}

TFailureSink& Sink() {
    static TFailureSink sink;
    return sink;
}

} // namespace

TFailureSink SetFailureSink(TFailureSink sink) {
    std::lock_guard<std::mutex> guard(SinkLock());
    std::swap(Sink(), sink);
    return sink;
}

void LogFailure(const std::string& line) {
    // The sink is copied under the lock and called outside it, so a sink that logs or replaces the
    // sink itself cannot deadlock on that lock.
    TFailureSink sink;
    {
        std::lock_guard<std::mutex> guard(SinkLock());
        sink = Sink();
    }
    if (sink) {
        sink(line);
        return;
    }
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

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

} // namespace Win
