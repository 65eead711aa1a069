#pragma once
// The sign of a number as the load input keeps it: one definition for the project document and
// the windows.

// +1 when X >= 0 (also for -0), else -1; a value that compares with nothing (NaN) gives -1.
constexpr int SignOf(double X) {
    return X >= 0 ? 1 : -1;
}
