#include "app/core/SaveQuestion.h"

#include "platform/win/FileSave.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace SaveQuestion {

std::string WrittenFile(const std::string& name) {
    try {
        const std::string written = Win::ResolveSaveTarget(name);
        return written == name ? name : std::filesystem::path(written).lexically_normal().string();
    } catch (const std::exception&) {
        return name; // the write fails with the reason
    }
}

TTarget Look(const std::string& name) {
    TTarget target;
    target.Written = WrittenFile(name);
    target.State = Recovery::StateOfFile(name);
    std::error_code error;
    target.Present = target.State.Exists || std::filesystem::exists(name, error);
    const std::filesystem::path folder = std::filesystem::path(target.Written).parent_path();
    target.FolderThere = folder.empty() || std::filesystem::is_directory(folder, error);
    return target;
}

bool Same(const TTarget& a, const TTarget& b) {
    return a.Written == b.Written && a.Present == b.Present && Recovery::SameFile(a.State, b.State);
}

TAsk Judge(const std::optional<TTarget>& agreed, const TTarget& now, bool asked, bool chosen) {
    if (!now.FolderThere) return TAsk::FolderGone;
    // A file chosen in the dialog is replaced only when the engineer says so, even the project's own.
    if (agreed && Same(*agreed, now)) return chosen && !asked && now.Present ? TAsk::Replace : TAsk::Nothing;
    // A name chosen where no file is shows none: asked about only when it went after a question.
    if (!now.Present) return agreed && agreed->Present && (asked || !chosen) ? TAsk::Gone : TAsk::Nothing;
    if (!agreed) return TAsk::Replace;
    return asked ? TAsk::ChangedWhileAsked : TAsk::Changed;
}

} // namespace SaveQuestion
