#include "platform/win/FileSizeLimit.h"

#include <system_error>

namespace Win {

bool IsReadableFileSize(const std::filesystem::path& path) {
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return false;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    return !ec && size <= MaxReadFileSize;
}

} // namespace Win
