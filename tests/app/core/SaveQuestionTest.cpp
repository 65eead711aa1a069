/*
 * Tests the two steps before a save writes a project file. Judge compares the file as agreed, if
 * any, with what lies under the name now, and picks the question to ask. Its rows pair chosen with
 * Save as and asked with an answer already given. Look resolves what a name really points at
 * through links on a real folder.
 */
#include "app/core/SaveQuestion.h"

#include "tests/platform/PlatformTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;
using SaveQuestion::TAsk;
using SaveQuestion::TTarget;

// A present file at the given written path whose state differs between calls only in its digest;
// rows with equal digests stand for the same bytes.
TTarget Found(const std::string& digest, const std::string& written = "/p/plate.rzq") {
    TTarget target;
    target.Present = true;
    target.State = {true, 10, 1, digest};
    target.Written = written;
    return target;
}
// Relies on the default TTarget being absent with its folder there, since FolderGone only clears
// FolderThere.
TTarget Gone() {
    TTarget target;
    target.Written = "/p/plate.rzq";
    return target;
}
TTarget FolderGone() {
    TTarget target = Gone();
    target.FolderThere = false;
    return target;
}

// Agreed: the project's own file as noted, or what the last question found; none for another file
// before a question.
TEST(SaveQuestion, AsksWhereTheFileIsNotWhatTheEngineerAgreedToReplace) {
    // linked has a's digest but another written path, so the rows show that the path under the
    // name counts as well as the bytes.
    const TTarget a = Found("a"), b = Found("b"), linked = Found("a", "/q/other.rzq"), gone = Gone();
    // Only ModifiedNs differs from a, and its row expects Nothing: a new timestamp with unchanged
    // bytes is not a change.
    TTarget touched = a; // written again with the same bytes: the same file
    touched.State.ModifiedNs = 2;
    struct Row {
        const char* what;
        std::optional<TTarget> agreed;
        TTarget now;
        bool asked, chosen;
        TAsk expected;
    };
    const Row rows[] = {
        {"Save over the file as noted", a, a, false, false, TAsk::Nothing},
        {"Save over the file written again with its bytes", a, touched, false, false, TAsk::Nothing},
        {"Save over a file another program changed", a, b, false, false, TAsk::Changed},
        {"Save over the file made a link to another file of the same bytes", a, linked, false, false,
         TAsk::Changed},
        {"Save over a file deleted", a, gone, false, false, TAsk::Gone},
        {"Save into a folder deleted", a, FolderGone(), false, false, TAsk::FolderGone},
        {"Save over a file never there, still not there", gone, gone, false, false, TAsk::Nothing},
        {"Save as onto the project's own file as noted", a, a, false, true, TAsk::Replace},
        {"Save as onto the project's own file changed", a, b, false, true, TAsk::Changed},
        {"Save as onto the project's own file deleted", a, gone, false, true, TAsk::Nothing},
        {"Save as onto another file", std::nullopt, b, false, true, TAsk::Replace},
        {"Save as onto a new name", std::nullopt, gone, false, true, TAsk::Nothing},
        {"Save as into a folder deleted", std::nullopt, FolderGone(), false, true, TAsk::FolderGone},
        {"after a Yes, the file as it was asked about", b, b, true, true, TAsk::Nothing},
        {"after a Yes, the file changed", b, a, true, true, TAsk::ChangedWhileAsked},
        {"after a Yes to Save, the file changed", b, a, true, false, TAsk::ChangedWhileAsked},
        {"after a Yes, the file deleted", b, gone, true, true, TAsk::Gone},
        {"after a Yes to write a gone file anew, still gone", gone, gone, true, false, TAsk::Nothing},
        {"after a Yes to write a gone file anew, one came", gone, a, true, false, TAsk::ChangedWhileAsked},
        {"after a Yes, the name made a link", a, linked, true, true, TAsk::ChangedWhileAsked},
    };
    // Arguments go in the order agreed, now, asked, chosen, and each failure is labelled with its
    // row's text.
    for (const Row& row : rows)
        EXPECT_EQ(SaveQuestion::Judge(row.agreed, row.now, row.asked, row.chosen), row.expected) << row.what;
}

// The temporary stream is destroyed at the end of the statement, so the bytes are flushed and
// closed before Look reads the file.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// What lies under a name: the file written through its links, whether something is there (a file
// that is no regular file too), and whether the folder of the file written is there.
TEST(SaveQuestion, LooksThroughLinksAtTheFileReallyWritten) {
    TTempFolder temp;
    const fs::path p = temp.Path();
    fs::create_directories(p / "a");
    fs::create_directories(p / "b");
    WriteFile(p / "a" / "plate.rzq", "plate");
    WriteFile(p / "b" / "other.rzq", "other");
    // A relative target resolves against the link's own folder, giving p/b/other.rzq as the
    // written path.
    fs::create_symlink("../b/other.rzq", p / "a" / "link.rzq");
    fs::create_symlink(p / "b" / "none.rzq", p / "a" / "dangling.rzq");
    // The target's folder does not exist, so its row expects FolderThere false as well as nothing
    // present.
    fs::create_symlink(p / "gone" / "x.rzq", p / "a" / "into-gone.rzq");
    // A link to itself cannot be resolved; its row expects Written to stay the name itself and
    // nothing present.
    fs::create_symlink("loop.rzq", p / "a" / "loop.rzq");
    // A folder under the name counts as Present but not as an existing file in State.
    fs::create_directories(p / "a" / "folder.rzq");
    struct Row {
        const char* name;
        fs::path written;
        bool present, exists, folderThere;
    };
    const Row rows[] = {
        {"plate.rzq", p / "a" / "plate.rzq", true, true, true},
        {"link.rzq", p / "b" / "other.rzq", true, true, true},
        {"dangling.rzq", p / "b" / "none.rzq", false, false, true},
        {"into-gone.rzq", p / "gone" / "x.rzq", false, false, false},
        {"new.rzq", p / "a" / "new.rzq", false, false, true},
        {"folder.rzq", p / "a" / "folder.rzq", true, false, true},
        {"loop.rzq", p / "a" / "loop.rzq", false, false, true},
    };
    for (const Row& row : rows) {
        const TTarget found = SaveQuestion::Look((p / "a" / row.name).string());
        EXPECT_EQ(found.Written, row.written.string()) << row.name;
        EXPECT_EQ(found.Present, row.present) << row.name;
        EXPECT_EQ(found.State.Exists, row.exists) << row.name;
        EXPECT_EQ(found.FolderThere, row.folderThere) << row.name;
    }
    // Through a link the state must be that of the target file, not of the link.
    EXPECT_EQ(SaveQuestion::Look((p / "a" / "link.rzq").string()).State,
              Recovery::StateOfFile(p / "b" / "other.rzq"));
    // A plain name, with no link, inside a missing folder also reports the folder as gone.
    EXPECT_EQ(SaveQuestion::Look((p / "gone" / "plate.rzq").string()).FolderThere, false);
}

} // namespace
