#pragma once
// Writing a whole file so that a failed or interrupted save never destroys the previous one:
// the bytes go to a temporary file beside the file that is really written (the end of a chain
// of symbolic links, so a link keeps pointing at the saved content), which is then renamed
// over it. The temporary has a hidden name of a form of its own (".plate.rzq.~save-Ab3xZ9" for
// plate.rzq). A successful save removes the temporaries of that form that earlier, interrupted
// saves of the same file left behind, unless another process still writes them; a file of any
// other name is never removed.
//
// Errors are thrown as std::runtime_error with a short reason.

#include <cstdint>
#include <span>
#include <string>
#include <sys/types.h>

namespace Win {

// The process's file-creation mask, read once at the first call; never changed.
mode_t ProcessUmask();

// The file a write to fileName really changes: fileName itself, or the target its chain of
// symbolic links ends at (which need not exist yet). Throws for a loop or an unreadable link.
std::string ResolveSaveTarget(const std::string& fileName);

// What the six letters or digits of a temporary's name for a save of `base` follow:
// "." + base + ".~save-" (base cut, at a character boundary, to fit the file-name limit).
std::string SaveTemporaryStem(const std::string& base);

// Whether name is one of the temporary names a save of `base` (a file name without folder)
// creates: "." + base + ".~save-" + six letters or digits (base cut to fit the file-name limit).
bool IsSaveTemporaryOf(const std::string& name, const std::string& base);

// Writes bytes as fileName (see above). The file keeps its permission bits; a new one gets
// 0666 less the process's mask. The bytes are synced to the disk before the rename, unless sync
// is false (the caller syncs the file later, or does without).
void WriteFileSafely(const std::string& fileName, std::span<const uint8_t> bytes, bool sync = true);

} // namespace Win
