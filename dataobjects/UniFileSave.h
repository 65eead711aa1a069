#pragma once
// Writing a whole file so that a failed or interrupted save never destroys the previous one: the
// store's names for the platform layer's atomic save (platform/win/FileSave.h), which says how.
//
// Errors are thrown as std::runtime_error with a short reason.

#include "platform/win/FileSave.h"

#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>

// The process's file-creation mask, read once at the first call; never changed.
inline mode_t UniProcessUmask() {
    return Win::ProcessUmask();
}

// The file a write to fileName really changes: fileName itself, or the target its chain of
// symbolic links ends at (which need not exist yet). Throws for a loop or an unreadable link.
inline std::string UniResolveSaveTarget(const std::string& fileName) {
    return Win::ResolveSaveTarget(fileName);
}

// Whether name is one of the temporary names a save of `base` (a file name without folder)
// creates: "." + base + ".~save-" + six letters or digits (base cut to fit the file-name limit).
inline bool UniIsSaveTemporaryOf(const std::string& name, const std::string& base) {
    return Win::IsSaveTemporaryOf(name, base);
}

// Writes bytes as fileName. The file keeps its permission bits; a new one gets 0666 less the
// process's mask.
inline void UniWriteFileSafely(const std::string& fileName, std::span<const uint8_t> bytes) {
    Win::WriteFileSafely(fileName, bytes);
}
