#pragma once
// Failures that a drawing path survives: the frame (or the window) goes on without the part
// that failed, and the failure is logged with qWarning so that a field report can name it.
// Each kind is logged once for the run of the program, with the message of the exception that
// was caught, so that a failure repeated on every frame does not flood the log.

#include <string>

// Call inside a catch block. Logs "<kind>: <message of the exception being handled>" the first
// time this kind is seen; later failures of the same kind are not logged again.
void LogSwallowedFailure(const std::string& kind);

// Forgets the kinds already logged, so that the next failure of each is logged again.
void ForgetSwallowedFailures();
