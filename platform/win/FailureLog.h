#pragma once
// Failures the program survives without showing them to the engineer (a message handler that
// failed, a calculation run that ended early), kept where a developer finds them: each is
// written as one line to the failure log, standard error unless a test puts its own sink in
// its place. Header and source free of Qt, so every folder can log.

#include <functional>
#include <string>

namespace Win {

using TFailureSink = std::function<void(const std::string& line)>;

// Puts sink in the place of the failure log (empty: standard error again); answers the sink it
// replaced.
TFailureSink SetFailureSink(TFailureSink sink);

// Writes one line to the failure log.
void LogFailure(const std::string& line);

// The message of the exception being handled: what() of a standard exception, "exception of
// unknown type" for anything else, "no exception" outside a catch block.
std::string HandledExceptionText();

} // namespace Win
