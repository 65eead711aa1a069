#pragma once
// Collects the lines written to the failure log (Win::LogFailure) while it lives, in order; the
// sink that was in place before is put back when it goes.

#include "platform/win/FailureLog.h"

#include <string>
#include <vector>

class TFailureLogCapture {
public:
    TFailureLogCapture()
        : FPrevious(Win::SetFailureSink([this](const std::string& l) { Lines.push_back(l); })) {}
    ~TFailureLogCapture() { Win::SetFailureSink(FPrevious); }
    TFailureLogCapture(const TFailureLogCapture&) = delete;
    TFailureLogCapture& operator=(const TFailureLogCapture&) = delete;

    std::vector<std::string> Lines;

private:
    Win::TFailureSink FPrevious;
};
