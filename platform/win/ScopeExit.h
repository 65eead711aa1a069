#pragma once
// Work that must be done whichever way a block is left: the end of a Begin/End pair, a pushed
// matrix popped, a borrowed setting given back. Written once, beside the start it belongs to:
//
//     Tree->BeginUpdate();
//     const TScopeExit endUpdate([&] { Tree->EndUpdate(); });
//
// The cleanup runs when the guard goes out of scope, after everything declared after it, also
// when an exception leaves the block. A cleanup that throws on the normal way out passes its
// exception on; one that throws while another exception is leaving the block ends the program.
// Header only and free of Qt, so every folder can use it.

#include <utility>

template <class F> class TScopeExit {
public:
    explicit TScopeExit(F cleanup) : FCleanup(std::move(cleanup)) {}
    TScopeExit(const TScopeExit&) = delete;
    TScopeExit& operator=(const TScopeExit&) = delete;
    ~TScopeExit() noexcept(false) { FCleanup(); }

private:
    F FCleanup;
};
