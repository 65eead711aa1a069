#pragma once
// What the project's save asks before it writes a file, decided from what lies under the name it
// writes: a file another program changed since the project last read or wrote it, a file chosen
// in a save dialog that is already there, a file that is gone, a folder that is gone. The file is
// looked at again just before the write: changed since the engineer answered, it is asked about
// again. A name that is a link is written through (the file it points to is replaced), so every
// question about it names that file too. Qt-free.

#include "app/core/RecoveryCopy.h"

#include <optional>
#include <string>

namespace SaveQuestion {

// What a save finds under the name it would write.
struct TTarget {
    bool Present = false;       // something is there under the name (links followed), read or not
    Recovery::TFileState State; // the file written (links followed)
    std::string Written;        // the file really written: the end of the name's chain of links
    bool FolderThere = true;    // the folder of the file written is there
};

// The file a write to name changes: name itself, or where its chain of links ends (whether or not
// a file is there), made plain ("a/../b" as "b"). A link that cannot be followed (a loop): name.
std::string WrittenFile(const std::string& name);
// What lies under name now.
TTarget Look(const std::string& name);
// Whether the same file would be written, there or not as before, with the same bytes (as
// SameFile decides).
bool Same(const TTarget& a, const TTarget& b);

enum class TAsk {
    Nothing,           // written without a question
    Replace,           // a file chosen in a save dialog is there: replace it?
    Changed,           // another program changed the file since the project last read or wrote it
    ChangedWhileAsked, // the file changed after the engineer was asked about it
    Gone,              // the file the project's Save or a question found is gone: write it anew?
    FolderGone,        // the folder of the file is gone: nothing is written
};

// The question before a write. Agreed: what the engineer has agreed to write over: the project's
// own file as the project last read or wrote it (where the save writes that name), or what the
// last question found; none for any other name before a question. Asked: a question of this
// write was answered Yes. Chosen: the name was chosen in a save dialog.
TAsk Judge(const std::optional<TTarget>& agreed, const TTarget& now, bool asked, bool chosen);

} // namespace SaveQuestion
