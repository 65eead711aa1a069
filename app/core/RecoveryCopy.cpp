#include "app/core/RecoveryCopy.h"

#include "platform/process/StartLiveness.h"
#include "platform/win/FileSave.h"
#include "platform/win/FileSizeLimit.h"
#include "platform/win/LineText.h"
#include "platform/win/Sha256.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <span>
#include <system_error>

namespace Recovery {
namespace {

constexpr std::string_view kMagic = "Quelvo Helmquad recovery copy";

template <class T> std::optional<T> Number(std::string_view text) {
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The next line of the header (without its line break); nullopt when no line break comes.
std::optional<std::string_view> NextLine(std::string_view bytes, size_t& at) {
    const size_t end = bytes.find('\n', at);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    return line;
}

// The value of a line "<key> <value>"; nullopt for another key.
std::optional<std::string_view> Field(std::optional<std::string_view> line, std::string_view key) {
    if (!line || line->size() < key.size() + 1 || line->substr(0, key.size()) != key ||
        (*line)[key.size()] != ' ')
        return std::nullopt;
    return line->substr(key.size() + 1);
}

bool IsCopyName(const std::string& name) {
    const std::string_view ext = CopyExtension;
    return name.size() == 32 + ext.size() && name.compare(32, ext.size(), ext) == 0 &&
           Proc::IsStartToken(std::string_view(name).substr(0, 32));
}

} // namespace

std::filesystem::path RecoveryFolder(const std::filesystem::path& programConfigFolder) {
    return programConfigFolder / "recovery";
}

std::filesystem::path StartsFolder(const std::filesystem::path& programConfigFolder) {
    return programConfigFolder / "starts";
}

std::filesystem::path CopyPath(const std::filesystem::path& recoveryFolder, std::string_view token) {
    return recoveryFolder / (std::string(token) + CopyExtension);
}

std::string EncodeCopy(const TRecoveryCopy& copy) {
    std::string out;
    out.reserve(copy.ProjectBytes.size() + 512);
    out += kMagic;
    out += '\n';
    out += "version " + std::to_string(CopyFormatVersion) + '\n';
    out += "installation " + Win::EscapedLine(copy.Installation) + '\n';
    out += "token " + copy.Token + '\n';
    out += "project " + Win::EscapedLine(copy.ProjectPath) + '\n';
    out += "changed " + std::to_string(copy.ChangedAt) + '\n';
    out += "size " + std::to_string(copy.ProjectBytes.size()) + '\n';
    out += "digest " + Win::Sha256Hex(copy.ProjectBytes) + '\n';
    out += '\n';
    out += copy.ProjectBytes;
    return out;
}

TCopyState DecodeCopy(std::string_view bytes, TRecoveryCopy& copy,
                      const std::function<bool(std::string_view)>& projectLoads) {
    copy = TRecoveryCopy();
    size_t at = 0;
    if (NextLine(bytes, at) != std::optional<std::string_view>(kMagic)) return TCopyState::Foreign;
    const auto version = Field(NextLine(bytes, at), "version");
    if (!version) return TCopyState::Damaged;
    if (Number<int32_t>(*version) != std::optional<int32_t>(CopyFormatVersion)) return TCopyState::Foreign;
    const auto installation = Field(NextLine(bytes, at), "installation");
    const auto token = Field(NextLine(bytes, at), "token");
    const auto project = Field(NextLine(bytes, at), "project");
    const auto changed = Field(NextLine(bytes, at), "changed");
    const auto size = Field(NextLine(bytes, at), "size");
    const auto digest = Field(NextLine(bytes, at), "digest");
    const auto blank = NextLine(bytes, at);
    if (!installation || !token || !project || !changed || !size || !digest || !blank || !blank->empty())
        return TCopyState::Damaged;
    const auto installationText = Win::UnescapedLine(*installation);
    const auto projectText = Win::UnescapedLine(*project);
    const auto changedAt = Number<int64_t>(*changed);
    const auto byteCount = Number<uint64_t>(*size);
    if (!installationText || !projectText || !changedAt || !byteCount || !Proc::IsStartToken(*token))
        return TCopyState::Damaged;
    const std::string_view projectBytes = bytes.substr(at);
    if (projectBytes.size() != *byteCount || Win::Sha256Hex(projectBytes) != *digest)
        return TCopyState::Damaged;
    if (projectLoads && !projectLoads(projectBytes)) return TCopyState::Damaged;
    copy.Installation = *installationText;
    copy.Token = std::string(*token);
    copy.ProjectPath = *projectText;
    copy.ChangedAt = *changedAt;
    copy.ProjectBytes = std::string(projectBytes);
    return TCopyState::Valid;
}

bool WriteCopy(const std::filesystem::path& recoveryFolder, const TRecoveryCopy& copy, std::string& reason) {
    reason.clear();
    const std::string bytes = EncodeCopy(copy);
    if (bytes.size() > Win::MaxReadFileSize) {
        reason = "the copy would be larger than " + std::to_string(Win::MaxReadFileSize) + " bytes";
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(recoveryFolder, error);
    if (error) {
        reason = error.message();
        return false;
    }
    try {
        Win::WriteFileSafely(
            CopyPath(recoveryFolder, copy.Token).string(),
            std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    } catch (const std::exception& e) {
        reason = e.what();
        return false;
    }
    return true;
}

bool RemoveCopy(const std::filesystem::path& recoveryFolder, std::string_view token) {
    std::error_code error;
    std::filesystem::remove(CopyPath(recoveryFolder, token), error);
    return !error;
}

TCopiesFound FindCopies(const std::filesystem::path& recoveryFolder, const std::string& installation,
                        const std::function<bool(std::string_view token)>& ended,
                        const std::function<bool(std::string_view)>& projectLoads) {
    TCopiesFound found;
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(recoveryFolder, error), end; !error && it != end;
         it.increment(error))
        if (IsCopyName(it->path().filename().string())) files.push_back(it->path());
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        const std::string token = file.filename().string().substr(0, 32);
        // A running start's copy is that start's: not read, whatever it holds.
        if (!ended(token)) continue;
        std::string bytes;
        TRecoveryCopy copy;
        const bool read = Win::ReadWholeFile(file, bytes);
        const TCopyState state = read ? DecodeCopy(bytes, copy, projectLoads) : TCopyState::Damaged;
        if (state == TCopyState::Valid && copy.Token == token) {
            if (copy.Installation == installation) found.Offered.push_back({file, std::move(copy)});
            continue;
        }
        TSetAsideCopy aside{file, {}};
        std::filesystem::path target = file;
        target += SetAsideExtension;
        std::error_code renameError;
        std::filesystem::rename(file, target, renameError);
        if (!renameError) aside.NewName = target;
        found.SetAside.push_back(std::move(aside));
    }
    std::stable_sort(
        found.Offered.begin(), found.Offered.end(),
        [](const TFoundCopy& a, const TFoundCopy& b) { return a.Copy.ChangedAt > b.Copy.ChangedAt; });
    return found;
}

} // namespace Recovery
