// The graphics driver record: the driver's identity, the record's text, its rules and its files.
#include "platform/scene/GLDriverRecord.h"

#include "platform/win/FailureLog.h"
#include "platform/win/FileSave.h"
#include "platform/win/FileSizeLimit.h"
#include "platform/win/LineText.h"
#include "platform/win/Sha256.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <link.h>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <span>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

// Splits at any one of the separator characters and drops empty pieces, so "a::b:" split at ":"
// gives "a" and "b". The loop runs while begin is at most the size, so the piece after the last
// separator is taken, and a failed find (npos) is clamped to the text's end.
std::vector<std::string> Split(std::string_view Text, std::string_view Separators) {
    std::vector<std::string> parts;
    size_t begin = 0;
    while (begin <= Text.size()) {
        const size_t end = std::min(Text.find_first_of(Separators, begin), Text.size());
        if (end > begin) parts.emplace_back(Text.substr(begin, end - begin));
        begin = end + 1;
    }
    return parts;
}

// A path list as a sorted set of its entries (a trailing slash is no other folder).
std::string PathSet(std::string_view Value, std::string_view Separators) {
    // The set sorts the entries and drops duplicates, and trailing slashes are cut first, so "/b:
    // /a/ /a" read with ": " becomes "/a:/b". A lone "/" keeps its slash, because the loop stops
    // at one character.
    std::set<std::string> entries;
    for (std::string entry : Split(Value, Separators)) {
        while (entry.size() > 1 && entry.back() == '/') entry.pop_back();
        entries.insert(entry);
    }
    std::string out;
    // The entries are joined with ':' whatever the separators were, so a space-separated
    // LD_PRELOAD reads the same as a colon-separated one.
    for (const std::string& entry : entries) out += (out.empty() ? "" : ":") + entry;
    return out;
}

// An X display as its kind: local (":39", ":39.0", "unix:40", a socket path) or over the network
// on a host ("host:10.0"), whatever its number and screen.
std::string DisplayKind(std::string_view Display) {
    // The last colon splits the host from the display number: "host:10.0" gives host "host",
    // ":39.0" an empty host and so "local". A value with no colon at all is returned unchanged.
    const size_t colon = Display.rfind(':');
    if (colon == std::string_view::npos) return std::string(Display);
    const std::string_view host = Display.substr(0, colon);
    if (host.empty() || host == "unix" || host.front() == '/') return "local";
    return "host " + std::string(host);
}

// The first entry with the name wins. The pointer points into the vector's own string, so it is
// valid only while that entry lives unchanged.
const char* Lookup(const std::vector<std::pair<std::string, std::string>>& Environment,
                   std::string_view Name) {
    for (const auto& [name, value] : Environment)
        if (name == Name) return value.c_str();
    return nullptr;
}

// Lowercase hex digits only, between 1 and 128 of them. Uppercase letters and the empty text fail.
bool IsHex(std::string_view Text) {
    return !Text.empty() && Text.size() <= 128 && std::all_of(Text.begin(), Text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// Signs are refused before from_chars, which would accept '-' for a signed type. The whole text
// must be consumed, so "12x" fails. A value too large for T gives an error code and fails too.
template <typename T> bool Number(std::string_view Text, T& Value) {
    if (Text.empty() || Text.front() == '+' || Text.front() == '-') return false;
    const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return ec == std::errc() && end == Text.data() + Text.size();
}

// A text shorter than the ending is false before any substring is taken.
bool EndsWith(std::string_view Text, std::string_view End) {
    return Text.size() >= End.size() && Text.substr(Text.size() - End.size()) == End;
}

// substr clamps to the text's length, so a text shorter than Begin compares unequal.
bool StartsWith(std::string_view Text, std::string_view Begin) {
    return Text.substr(0, Begin.size()) == Begin;
}

// What tells one version of a file from another: device, inode, size and modification time in
// nanoseconds. A cached digest is reused only while all four match.
struct TFileStat {
    std::uint64_t Device = 0, Inode = 0, Size = 0;
    std::int64_t ModifiedNs = 0;
};

// stat follows links, so a link to a regular file counts as that file. An empty path, a missing
// file and anything not regular give nullopt. The time is seconds times 1e9 plus nanoseconds.
std::optional<TFileStat> RegularFileStat(const std::string& Path) {
    struct stat st {};
    if (Path.empty() || ::stat(Path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return TFileStat{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                     static_cast<std::uint64_t>(st.st_size),
                     static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// The names in a folder that pass the test, with the folder before them.
template <typename Test>
void AddFilesIn(const std::string& Folder, Test Wanted, std::set<std::string>& Files) {
    // A folder that cannot be opened adds nothing. Names are tested only by the predicate, not by
    // file type; DriverFiles later keeps the regular files only.
    DIR* dir = ::opendir(Folder.c_str());
    if (dir == nullptr) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (name != "." && name != ".." && Wanted(name)) Files.insert(Folder + "/" + std::string(name));
    }
    ::closedir(dir);
}

// The file's SHA-256, read through a descriptor of its own; nullopt when it cannot be read.
std::optional<std::string> FileDigest(const std::string& Path, TFileStat& Stat) {
    // O_NONBLOCK keeps the open from waiting on a pipe. The fstat below checks the descriptor that
    // was opened, so the digest and the stat handed back describe the same file.
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> digest;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        // Stat is overwritten with the opened file's values, so the caller's entry carries the
        // stat of the bytes that were actually hashed.
        Stat = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                static_cast<std::uint64_t>(st.st_size),
                static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
        Win::TSha256 hash;
        // The file is read in 256 KiB pieces.
        std::vector<char> buffer(1 << 18);
        bool failed = false;
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            // An interrupted read is retried. Any other error marks the digest failed, and end of
            // file ends the loop.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) break;
            hash.Update(std::string_view(buffer.data(), static_cast<size_t>(n)));
        }
        // A read error part way gives no digest at all, never the digest of a partial file.
        if (!failed) digest = hash.FinalHex();
    }
    ::close(fd);
    return digest;
}

// A name as a record token: characters that cannot stand in one become '_', at most 64.
std::string AsToken(std::string_view Name) {
    // Cut to 64 characters first, then each character IsRecordToken refuses becomes '_': "gl Read"
    // becomes "gl_Read". An empty name becomes "unknown", so the result is always a valid token.
    std::string token(Name.substr(0, 64));
    for (char& c : token)
        if (!IsRecordToken(std::string_view(&c, 1))) c = '_';
    return token.empty() ? std::string("unknown") : token;
}

// The only three words a verdict line may carry in its how field.
bool IsHow(std::string_view How) {
    return How == "crashed" || How == "stalled" || How == "ended";
}

// Newest first; of equal times the earlier entry stays first.
template <typename T> void NewestFirst(std::vector<T>& Items) {
    // stable_sort keeps the input order among equal times, which NewestPerKey depends on.
    std::stable_sort(Items.begin(), Items.end(), [](const T& a, const T& b) { return a.Since > b.Since; });
}

// Whether a is at least as new as b. Of two verdicts since one start, the one that counted more
// starts without OpenGL since: a copy left in a folder that cannot be written is not newer.
bool AtLeastAsNew(const TGLVerdict& a, const TGLVerdict& b) {
    // Since is compared first, then Starts. So of two copies since one start, the one that has
    // counted more starts without OpenGL is the newer.
    return std::tie(a.Since, a.Starts) >= std::tie(b.Since, b.Starts);
}
bool AtLeastAsNew(const TGLCleared& a, const TGLCleared& b) {
    return a.Since >= b.Since;
}
bool AtLeastAsNew(const TGLOpenMark& a, const TGLOpenMark& b) {
    return a.Since >= b.Since;
}

// Verdicts and cleared lines are keyed by driver, open marks by the start's token.
const std::string& KeyOf(const TGLVerdict& Item) {
    return Item.Driver;
}
const std::string& KeyOf(const TGLCleared& Item) {
    return Item.Driver;
}
const std::string& KeyOf(const TGLOpenMark& Item) {
    return Item.Token;
}

// The bound NewestPerKey takes to keep every key.
constexpr std::size_t kUnbounded = SIZE_MAX;

// One entry per driver (marks: per start), the newest (of equal ones the one
// that came last), newest first, at most Bound.
template <typename T> std::vector<T> NewestPerKey(const std::vector<T>& Items, std::size_t Bound) {
    // Each key keeps the place of its first item, but any later item at least as new replaces it.
    // So for two items of one key with equal times, the later one stays. Example: A then B, both
    // since 5, keeps B. The result is sorted newest first and then cut to Bound.
    std::vector<T> kept;
    for (const T& item : Items) {
        auto same =
            std::find_if(kept.begin(), kept.end(), [&](const T& k) { return KeyOf(k) == KeyOf(item); });
        if (same == kept.end())
            kept.push_back(item);
        else if (AtLeastAsNew(item, *same))
            *same = item;
    }
    NewestFirst(kept);
    if (kept.size() > Bound) kept.resize(Bound);
    return kept;
}

// The verdicts per driver as NewestPerKey keeps them, but a verdict a withdrawn line takes back
// never hides an older one that stands (two threads' faults, the later recovered from): the
// withdrawn ones are kept beside, each once, for Settled to take back.
std::vector<TGLVerdict> NewestStandingVerdicts(const std::vector<TGLVerdict>& Verdicts,
                                               const std::vector<TGLWithdrawn>& Withdrawn) {
    // A verdict is withdrawn when a withdrawn line has its token and number. A verdict without a
    // token is never withdrawn.
    std::vector<TGLVerdict> standing, taken;
    for (const TGLVerdict& v : Verdicts) {
        const bool isWithdrawn =
            !v.Token.empty() &&
            std::find(Withdrawn.begin(), Withdrawn.end(), TGLWithdrawn{v.Token, v.Number}) != Withdrawn.end();
        if (!isWithdrawn)
            standing.push_back(v);
        else if (std::find(taken.begin(), taken.end(), v) == taken.end())
            taken.push_back(v);
    }
    // Only the verdicts that stand are reduced to one per driver, so a newer withdrawn verdict
    // cannot push out an older standing one.
    standing = NewestPerKey(standing, kUnbounded);
    // The withdrawn verdicts follow the standing ones, unbounded and each once, so Settled can
    // pair them with their withdrawn lines.
    standing.insert(standing.end(), taken.begin(), taken.end());
    return standing;
}

// Whether a cleared entry outweighs the verdict (a verdict wins a tie).
bool TakenBack(const TGLDriverRecord& Record, const TGLVerdict& Verdict) {
    // Only a cleared line strictly newer than the verdict takes it back. With equal times the
    // verdict still stands.
    return std::any_of(Record.Cleared.begin(), Record.Cleared.end(), [&](const TGLCleared& c) {
        return c.Driver == Verdict.Driver && c.Since > Verdict.Since;
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Identity

bool IsDriverLibrary(std::string_view FileName) {
    // The dispatch and vendor libraries (libGL, libGLX, libGLX_<vendor>, libGLdispatch, libEGL,
    // libOpenGL, libGLES), GLU (a fault in it is taken for the driver's, so a GLU replaced makes
    // another driver), the drivers (<name>_dri.so, the gallium and vendor driver libraries) and
    // what they load for the hardware (drm, gbm, the shader compiler).
    // An OpenGL driver may run on a Vulkan driver: the Vulkan loader and Mesa's Vulkan drivers
    // (libvulkan_<name>) are the driver too.
    static constexpr std::array<std::string_view, 14> prefixes = {
        "libGL.",     "libGLX",    "libGLdispatch", "libEGL", "libOpenGL", "libGLES", "libGLU",
        "libgallium", "libnvidia", "libdrm",        "libgbm", "libglapi",  "libLLVM", "libvulkan"};
    // A prefix of the file name, so "libGLX_mesa.so.0" matches "libGLX". "libGL." carries its dot
    // so that it matches the plain libGL only. Any name containing "_dri.so" is a driver too.
    for (std::string_view p : prefixes)
        if (StartsWith(FileName, p)) return true;
    return FileName.find("_dri.so") != std::string_view::npos;
}

std::vector<std::string>
VulkanDriverLibraries(const std::vector<std::pair<std::string, std::string>>& Environment) {
    // An unset variable reads as empty, so Split gives no entries for it.
    const auto variable = [&](const char* name) -> std::string_view {
        const char* value = Lookup(Environment, name);
        return value ? value : "";
    };
    // A set: the manifests are taken in sorted order and each once.
    std::set<std::string> manifests;
    // Both variables' lists are taken together when both are set.
    for (const char* chosen : {"VK_DRIVER_FILES", "VK_ICD_FILENAMES"})
        for (const std::string& file : Split(variable(chosen), ":")) manifests.insert(file);
    // The folders are searched only when neither variable names a manifest: the config folders,
    // /etc/vulkan/icd.d, the user's data folder (XDG_DATA_HOME, else HOME/.local/share), then the
    // data folders.
    if (manifests.empty()) {
        std::vector<std::string> folders;
        // The fallback is used only when the variable is empty. The fallback "" splits into
        // nothing, so an unset data home adds no folder.
        const auto under = [&](std::string_view base, std::string_view fallback) {
            for (const std::string& folder : Split(base.empty() ? fallback : base, ":"))
                folders.push_back(folder + "/vulkan/icd.d");
        };
        under(variable("XDG_CONFIG_DIRS"), "/etc/xdg");
        folders.push_back("/etc/vulkan/icd.d");
        if (!variable("XDG_DATA_HOME").empty())
            under(variable("XDG_DATA_HOME"), "");
        else if (!variable("HOME").empty())
            under(std::string(variable("HOME")) + "/.local/share", "");
        under(variable("XDG_DATA_DIRS"), "/usr/local/share:/usr/share");
        for (const std::string& folder : folders)
            AddFilesIn(
                folder, [](std::string_view name) { return EndsWith(name, ".json"); }, manifests);
    }
    // Files named by VK_ADD_DRIVER_FILES are added whichever way the others were found.
    for (const std::string& file : Split(variable("VK_ADD_DRIVER_FILES"), ":")) manifests.insert(file);
    std::vector<std::string> libraries;
    for (const std::string& manifest : manifests) {
        std::string text;
        // At most 64 KiB of each manifest is read. A manifest that cannot be read is skipped.
        if (!Win::ReadWholeFile(manifest, text, nullptr, 1u << 16)) continue;
        // "library_path": "<path>" (no escapes in a path the loader can use).
        const std::size_t key = text.find("\"library_path\"");
        if (key == std::string::npos) continue;
        // The opening quote after the colon that follows the key. When a find fails, npos carries
        // through both finds, and the check below skips the manifest.
        const std::size_t open = text.find('"', text.find(':', key));
        const std::size_t close = open == std::string::npos ? open : text.find('"', open + 1);
        // A missing closing quote or an empty path skips the manifest.
        if (close == std::string::npos || close == open + 1) continue;
        // Example: "../lib/libvulkan_x.so" in "/usr/share/vulkan/icd.d/x.json" becomes
        // "/usr/share/vulkan/lib/libvulkan_x.so". An absolute path or a bare name is kept as
        // written.
        std::string path = text.substr(open + 1, close - open - 1);
        // A path with a slash is the manifest's folder's when relative; a bare name is searched for.
        if (path.front() != '/' && path.find('/') != std::string::npos)
            path = (std::filesystem::path(manifest).parent_path() / path).lexically_normal().string();
        libraries.push_back(std::move(path));
    }
    return libraries;
}

// The variables whose values choose the OpenGL driver or how the program reaches the display. The
// list is built once and its order is the order of the identity's text.
const std::vector<const char*>& DriverSelectionVariables() {
    static const std::vector<const char*> names = {"LD_PRELOAD",
                                                   "LD_LIBRARY_PATH",
                                                   "LIBGL_ALWAYS_SOFTWARE",
                                                   "LIBGL_ALWAYS_INDIRECT",
                                                   "LIBGL_DRIVERS_PATH",
                                                   "MESA_LOADER_DRIVER_OVERRIDE",
                                                   "GALLIUM_DRIVER",
                                                   "__GLX_VENDOR_LIBRARY_NAME",
                                                   "__EGL_VENDOR_LIBRARY_FILENAMES",
                                                   "__EGL_VENDOR_LIBRARY_DIRS",
                                                   "__NV_PRIME_RENDER_OFFLOAD",
                                                   "DRI_PRIME",
                                                   "QT_XCB_GL_INTEGRATION",
                                                   "QT_OPENGL",
                                                   "QT_QPA_PLATFORM",
                                                   "DISPLAY",
                                                   "WAYLAND_DISPLAY"};
    return names;
}

// The pairs follow this list's order, not the environment's. Unset and empty variables leave no
// entry.
std::vector<std::pair<std::string, std::string>>
NormalisedSelection(const std::vector<std::pair<std::string, std::string>>& Environment) {
    std::vector<std::pair<std::string, std::string>> selection;
    for (const char* name : DriverSelectionVariables()) {
        const char* value = Lookup(Environment, name);
        if (value == nullptr || *value == '\0') continue;
        const std::string_view n = name;
        std::string normal;
        // The display is reduced to its kind, so ":39" and ":40" give one identity; a Wayland
        // display counts only as set. Path lists are reduced to sorted sets, so a reordered
        // LD_LIBRARY_PATH changes nothing.
        if (n == "DISPLAY")
            normal = DisplayKind(value);
        else if (n == "WAYLAND_DISPLAY")
            normal = "set";
        else if (n == "LD_PRELOAD")
            normal = PathSet(value, ": \t");
        else if (n == "LD_LIBRARY_PATH" || n == "LIBGL_DRIVERS_PATH" ||
                 n == "__EGL_VENDOR_LIBRARY_FILENAMES" || n == "__EGL_VENDOR_LIBRARY_DIRS")
            normal = PathSet(value, ":");
        else
            normal = value;
        // A value that normalises to nothing, such as a path list of separators only, leaves no
        // entry.
        if (!normal.empty()) selection.emplace_back(name, normal);
    }
    return selection;
}

namespace {

// The dispatch and vendor libraries, and GLU: what the program loads before any context, and
// what the loader chooses among. What a context loads besides (the shader compiler, drm) is not
// counted, so that the identity is the same before and after the first context; the drivers
// themselves are found in their folders.
bool IsDispatchOrVendorLibrary(std::string_view FileName) {
    // A subset of IsDriverLibrary's prefixes: only what is loaded before a context exists.
    static constexpr std::array<std::string_view, 7> prefixes = {
        "libGL.", "libGLX", "libGLdispatch", "libEGL", "libOpenGL", "libGLES", "libGLU"};
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](std::string_view p) { return StartsWith(FileName, p); });
}

// With no slash, rfind gives npos, and npos + 1 is 0, so the whole text is the name.
std::string BaseName(std::string_view Path) {
    return std::string(Path.substr(Path.rfind('/') + 1));
}

} // namespace

// The driver's files come from several sources: preloaded libraries, the dispatch libraries
// loaded, the library folders and the dri folders, and the EGL vendor files. The set makes the
// order sorted and drops duplicates.
std::vector<std::string> DriverFiles(const TGLDriverSources& Sources) {
    std::set<std::string> files;
    const auto variable = [&](const char* name) -> std::string_view {
        const char* value = Lookup(Sources.Environment, name);
        return value ? value : "";
    };
    // Preload entries with a slash are files of their own. Every entry's base name is remembered,
    // so a loaded library of that name counts as well.
    std::set<std::string> preloaded;
    for (const std::string& entry : Split(variable("LD_PRELOAD"), ": \t")) {
        if (entry.find('/') != std::string::npos) files.insert(entry);
        preloaded.insert(BaseName(entry));
    }
    for (const std::string& path : Sources.Loaded)
        if (IsDispatchOrVendorLibrary(BaseName(path)) || preloaded.count(BaseName(path)) != 0)
            files.insert(path);
    std::vector<std::string> libraryFolders = Sources.LibraryFolders;
    // Only absolute LD_LIBRARY_PATH folders are added. Split drops empty entries, so front() is
    // taken on a non-empty string.
    for (const std::string& folder : Split(variable("LD_LIBRARY_PATH"), ":"))
        if (folder.front() == '/') libraryFolders.push_back(folder);
    for (const std::string& folder : libraryFolders)
        AddFilesIn(
            folder,
            [](std::string_view name) {
                // In the library folders, the dispatch and vendor libraries and the gallium
                // libraries, each with ".so" in its name.
                return (IsDispatchOrVendorLibrary(name) || StartsWith(name, "libgallium")) &&
                       name.find(".so") != std::string_view::npos;
            },
            files);
    // LIBGL_DRIVERS_PATH replaces the default "<library folder>/dri" folders; it is not added to
    // them.
    std::vector<std::string> driFolders = Split(variable("LIBGL_DRIVERS_PATH"), ":");
    if (driFolders.empty())
        for (const std::string& folder : libraryFolders) driFolders.push_back(folder + "/dri");
    for (const std::string& folder : driFolders)
        AddFilesIn(
            folder, [](std::string_view name) { return EndsWith(name, ".so"); }, files);
    // __EGL_VENDOR_LIBRARY_DIRS replaces the default vendor folders.
    std::vector<std::string> eglFolders = Split(variable("__EGL_VENDOR_LIBRARY_DIRS"), ":");
    if (eglFolders.empty()) eglFolders = Sources.EglVendorFolders;
    for (const std::string& folder : eglFolders)
        AddFilesIn(
            folder, [](std::string_view name) { return EndsWith(name, ".json"); }, files);
    // Files named directly are added even where none of the folders holds them.
    for (const std::string& file : Split(variable("__EGL_VENDOR_LIBRARY_FILENAMES"), ":")) files.insert(file);

    // Only absolute paths without a newline are kept, and only those that are regular files after
    // links are followed.
    std::vector<std::string> regular;
    for (const std::string& file : files)
        if (!file.empty() && file.front() == '/' && file.find('\n') == std::string::npos &&
            RegularFileStat(file))
            regular.push_back(file);
    return regular;
}

// The key is the SHA-256 of the normalised selection and the sorted set of file digests. Paths are
// not part of the material, so the same files found under other paths give the same key. The Text
// is only for people to read.
TGLDriverIdentity DriverIdentity(const TGLDriverSources& Sources, std::vector<TGLFileDigest>& Cache) {
    TGLDriverIdentity identity;
    std::string material = "selection\n";
    // Each pair goes into the hashed material and into the readable text.
    for (const auto& [name, value] : NormalisedSelection(Sources.Environment)) {
        material += name + "=" + value + "\n";
        identity.Text += name + "=" + value + "; ";
    }
    std::vector<TGLFileDigest> found;
    std::map<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::int64_t>, std::string> byInode;
    std::set<std::string> digests;
    identity.Text += "files:";
    for (const std::string& path : DriverFiles(Sources)) {
        std::optional<TFileStat> stat = RegularFileStat(path);
        if (!stat) continue;
        TGLFileDigest entry{path, stat->Device, stat->Inode, stat->Size, stat->ModifiedNs, {}};
        // A cached digest is used only for the same path with the same device, inode, size and
        // time, and only when it is 64 hex digits.
        const auto cached = std::find_if(Cache.begin(), Cache.end(), [&](const TGLFileDigest& c) {
            return c.Path == path && c.Device == entry.Device && c.Inode == entry.Inode &&
                   c.Size == entry.Size && c.ModifiedNs == entry.ModifiedNs && c.Digest.size() == 64 &&
                   IsHex(c.Digest);
        });
        // Two paths that stat resolves to one file, such as a library and its versioned link, are
        // hashed once through byInode.
        const auto sameFile = std::make_tuple(entry.Device, entry.Inode, entry.Size, entry.ModifiedNs);
        if (cached != Cache.end()) {
            entry.Digest = cached->Digest;
        } else if (const auto known = byInode.find(sameFile); known != byInode.end()) {
            entry.Digest = known->second;
        } else if (std::optional<std::string> digest = FileDigest(path, *stat)) {
            // FileDigest may have refreshed the stat to the opened file's values, so the entry is
            // rebuilt from them.
            entry = {path, stat->Device, stat->Inode, stat->Size, stat->ModifiedNs, *digest};
        }
        // An unreadable file still enters the material, by its base name, so the key changes when
        // such a file appears or goes.
        if (entry.Digest.empty()) {
            const std::string name = path.substr(path.rfind('/') + 1);
            digests.insert("unreadable " + name);
            identity.Text += " " + path + " (unreadable)";
            continue;
        }
        byInode.emplace(std::make_tuple(entry.Device, entry.Inode, entry.Size, entry.ModifiedNs),
                        entry.Digest);
        // The digests form a set, so a file found twice counts once in the key.
        digests.insert(entry.Digest);
        // The readable text shows the first 12 hex digits of each digest.
        identity.Text += " " + path + " (" + entry.Digest.substr(0, 12) + ")";
        found.push_back(std::move(entry));
    }
    material += "files\n";
    for (const std::string& digest : digests) material += digest + "\n";
    identity.Key = Win::Sha256Hex(material);
    // The cache is replaced by the entries found this time; entries for files no longer found, and
    // unreadable ones, are dropped.
    Cache = std::move(found);
    return identity;
}

namespace {

struct TLoadedObjects {
    std::vector<std::string> All;
};

// A dl_iterate_phdr callback: only absolute names are kept, which leaves out the entries with
// empty names. Returning 0 continues the iteration.
int AddLoadedObject(dl_phdr_info* info, size_t, void* data) {
    if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/')
        static_cast<TLoadedObjects*>(data)->All.emplace_back(info->dlpi_name);
    return 0;
}

// realpath resolves the links in the folder; when it fails, the folder is returned as written.
std::string RealFolderOf(const std::string& Path) {
    const std::string folder = Path.substr(0, Path.rfind('/'));
    char resolved[PATH_MAX];
    return ::realpath(folder.c_str(), resolved) ? std::string(resolved) : folder;
}

} // namespace

// Gathers what DriverFiles needs from this process: the selection variables, the loaded libraries
// and their folders, and the fixed EGL vendor folders.
TGLDriverSources TGLDriverSources::OfThisProcess() {
    TGLDriverSources sources;
    for (const char* name : DriverSelectionVariables())
        if (const char* value = std::getenv(name)) sources.Environment.emplace_back(name, value);
    TLoadedObjects loaded;
    dl_iterate_phdr(AddLoadedObject, &loaded);
    std::set<std::string> preloadedNames;
    // Only bare-name preload entries are collected here; entries with a slash are taken as files
    // by DriverFiles itself.
    if (const char* preload = std::getenv("LD_PRELOAD"))
        for (const std::string& entry : Split(preload, ": \t"))
            if (entry.find('/') == std::string::npos) preloadedNames.insert(entry);
    // The system's library folder (the C library's) is where the loader looks for vendor
    // libraries by default, whether or not a dispatch library is loaded yet.
    std::set<std::string> folders;
    for (const std::string& path : loaded.All) {
        const std::string name = BaseName(path);
        if (IsDispatchOrVendorLibrary(name)) {
            sources.Loaded.push_back(path);
            folders.insert(RealFolderOf(path));
        } else if (preloadedNames.count(name) != 0) {
            sources.Loaded.push_back(path);
        }
        // The C library's folder is added even when no dispatch library is loaded yet (existing
        // comment above).
        if (StartsWith(name, "libc.so")) folders.insert(RealFolderOf(path));
    }
    sources.LibraryFolders.assign(folders.begin(), folders.end());
    // The EGL vendor folders DriverFiles searches when __EGL_VENDOR_LIBRARY_DIRS is unset.
    sources.EglVendorFolders = {"/etc/glvnd/egl_vendor.d", "/usr/share/glvnd/egl_vendor.d"};
    return sources;
}

TGLDriverIdentity DriverIdentityOfThisProcess(std::vector<TGLFileDigest>& Cache) {
    return DriverIdentity(TGLDriverSources::OfThisProcess(), Cache);
}

// ---------------------------------------------------------------------------------------------
// The record's text

namespace {

// Every record's first line: this stem followed by a version number.
constexpr std::string_view kHeadingStem = "Quelvo OpenGL driver record ";
// The version written by this release.
constexpr unsigned kRecordVersion = 4;
// An earlier release's record (one for all hosts) is read for its verdicts: from version 3 on.
constexpr unsigned kEarliestVersion = 3;
// Reads stop past this size, and the signal handler does not append past it.
constexpr std::size_t kMaxRecordBytes = 1u << 20; // what is read of a file

// A heading of this release's record or of a later one.
bool IsHeading(std::string_view Line) {
    // Later versions are accepted too, so a newer release's record still reads and its unknown
    // lines are kept. "... record 2" is refused, "... record 3" reads, and a number of ten digits
    // or more fails.
    if (!StartsWith(Line, kHeadingStem)) return false;
    const std::string_view number = Line.substr(kHeadingStem.size());
    unsigned version = 0;
    return number.size() <= 9 && Number(number, version) && version >= kEarliestVersion;
}

// Comment lines are never kept, because RecordText writes its own at every write. Overlong lines
// and lines with a newline are dropped as well.
bool IsKeepable(std::string_view Line) {
    return !Line.empty() && Line.size() <= kGLMaxKeptLineBytes && Line.front() != '#' &&
           Line.find('\n') == std::string_view::npos;
}

// Keeps a line not understood: once, within the bounds.
void Keep(std::vector<std::string>& Kept, std::string_view Line) {
    // At most kGLMaxKeptLines lines, and each text once.
    if (!IsKeepable(Line) || Kept.size() >= kGLMaxKeptLines) return;
    if (std::find(Kept.begin(), Kept.end(), Line) == Kept.end()) Kept.emplace_back(Line);
}

using TStrings = std::vector<std::tuple<std::string, std::int64_t, std::string>>;

// Reads one line into the record; false when it is of no kind this release knows, or does not
// read.
bool ReadLine(std::string_view Line, TGLDriverRecord& Record, TStrings& Strings) {
    // The kind is the first word; with no space, the whole line is the kind and the rest is empty.
    const size_t space = Line.find(' ');
    const std::string_view kind = Line.substr(0, space);
    const std::string_view rest =
        space == std::string_view::npos ? std::string_view() : Line.substr(space + 1);
    // "strings <driver> <since> <escaped text>" and "digest <device> <inode> <size> <time> <hex>
    // <escaped path>": a fixed number of fields, then the rest, which may hold spaces once
    // unescaped.
    if (kind == "strings" || kind == "digest") {
        // Fields, then the rest of the line as a value.
        const size_t fields = kind == "strings" ? 2 : 5;
        std::vector<std::string_view> parts;
        size_t at = 0;
        while (parts.size() < fields) {
            const size_t end = rest.find(' ', at);
            // A line with too few fields fails.
            if (end == std::string_view::npos) return false;
            parts.push_back(rest.substr(at, end - at));
            at = end + 1;
        }
        std::optional<std::string> escaped = Win::UnescapedLine(rest.substr(at));
        if (!escaped) return false;
        std::string value = std::move(*escaped);
        if (kind == "strings") {
            std::int64_t since = 0;
            // The text is held aside by driver and time until the verdicts are settled, and is
            // then given to the verdict it belongs to.
            if (!IsHex(parts[0]) || !Number(parts[1], since)) return false;
            Strings.emplace_back(std::string(parts[0]), since, std::move(value));
        } else {
            TGLFileDigest d;
            // The digest must be 64 hex digits and the path absolute: the same tests RecordText
            // applies when writing.
            if (!Number(parts[0], d.Device) || !Number(parts[1], d.Inode) || !Number(parts[2], d.Size) ||
                !Number(parts[3], d.ModifiedNs) || parts[4].size() != 64 || !IsHex(parts[4]) ||
                value.empty() || value.front() != '/')
                return false;
            d.Digest = parts[4];
            d.Path = std::move(value);
            Record.Digests.push_back(std::move(d));
        }
        return true;
    }
    // The other kinds must be spaced by single spaces with none at either end. Split drops empty
    // pieces, so "a  b" would otherwise read silently as two fields.
    if (rest.empty() || rest.front() == ' ' || rest.back() == ' ' ||
        rest.find("  ") != std::string_view::npos)
        return false;
    const std::vector<std::string> f = Split(rest, " ");
    if (kind == "verdict") {
        TGLVerdict v;
        // Five fields (driver, time, starts, how, call), or seven with the start's token and the
        // verdict's number after them.
        if ((f.size() != 5 && f.size() != 7) || !IsHex(f[0]) || !Number(f[1], v.Since) ||
            !Number(f[2], v.Starts) || !IsHow(f[3]) || !IsRecordToken(f[4]))
            return false;
        if (f.size() == 7 && (!IsRecordToken(f[5]) || !Number(f[6], v.Number))) return false;
        if (f.size() == 7) v.Token = f[5];
        v.Driver = f[0];
        v.How = f[3];
        v.Call = f[4];
        Record.Verdicts.push_back(std::move(v));
    } else if (kind == "open") {
        TGLOpenMark m;
        if (f.size() != 4 || !IsHex(f[0]) || !Number(f[1], m.Since) || !IsRecordToken(f[2]) ||
            !IsRecordToken(f[3]))
            return false;
        m.Driver = f[0];
        m.Call = f[2];
        m.Token = f[3];
        Record.Open.push_back(std::move(m));
    } else if (kind == "withdrawn") {
        TGLWithdrawn w;
        if (f.size() != 2 || !IsRecordToken(f[0]) || !Number(f[1], w.Number)) return false;
        w.Token = f[0];
        if (std::find(Record.Withdrawn.begin(), Record.Withdrawn.end(), w) == Record.Withdrawn.end())
            Record.Withdrawn.push_back(std::move(w));
    } else if (kind == "cleared") {
        TGLCleared c;
        if (f.size() != 2 || !IsHex(f[0]) || !Number(f[1], c.Since)) return false;
        c.Driver = f[0];
        Record.Cleared.push_back(std::move(c));
    } else if (kind == "closed") {
        if (f.size() != 1 || !IsRecordToken(f[0])) return false;
        if (std::find(Record.Closed.begin(), Record.Closed.end(), TGLClosed{f[0]}) == Record.Closed.end())
            Record.Closed.push_back({f[0]});
    } else {
        // An unknown kind returns false, so the caller keeps the line and writes it back.
        return false;
    }
    return true;
}

// Appends text to a line being made in a caller's buffer, without allocating.
class TLineInto {
public:
    // Writes into a caller's buffer without allocating; the signal handler path allows no
    // allocation.
    TLineInto(char* Buffer, std::size_t Size) : FBegin(Buffer), FAt(Buffer), FEnd(Buffer + Size) {}
    void Put(std::string_view Text) {
        // Once one piece does not fit, every later Put does nothing and Made gives 0, so a partial
        // line is never reported as made.
        if (!FFits || static_cast<std::size_t>(FEnd - FAt) < Text.size()) {
            FFits = false;
            return;
        }
        std::memcpy(FAt, Text.data(), Text.size());
        FAt += Text.size();
    }
    // The digits come out least significant first and are then reversed: 305 gives "503", then
    // "305". Twenty places hold the largest 64-bit value.
    void Put(std::uint64_t Number) {
        char digits[20];
        std::size_t n = 0;
        do {
            digits[n++] = static_cast<char>('0' + Number % 10);
            Number /= 10;
        } while (Number != 0);
        char reversed[20];
        for (std::size_t i = 0; i < n; ++i) reversed[i] = digits[n - 1 - i];
        Put(std::string_view(reversed, n));
    }
    // 0 when something did not fit or the buffer is null.
    std::size_t Made() const {
        return FFits && FBegin != nullptr ? static_cast<std::size_t>(FAt - FBegin) : 0;
    }

private:
    char* FBegin;
    char* FAt;
    char* FEnd;
    bool FFits = true;
};

} // namespace

// 1 to 64 characters of letters, digits, '_', '.', ':' or '-'. With no space in it, a token is
// always a single field.
bool IsRecordToken(std::string_view Token) {
    return !Token.empty() && Token.size() <= 64 && std::all_of(Token.begin(), Token.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '.' || c == ':' || c == '-';
    });
}

// Builds one verdict line ending in '\n' and returns its length; 0 when a field is invalid or the
// line does not fit. The starts count is always written as 0, and an empty token gives the
// five-field form.
std::size_t VerdictLineInto(char* Buffer, std::size_t Size, std::string_view Driver, std::int64_t Since,
                            std::string_view How, std::string_view Call, std::string_view Token,
                            std::uint64_t Number) {
    if (!IsHex(Driver) || Since < 0 || !IsHow(How) || !IsRecordToken(Call) ||
        (!Token.empty() && !IsRecordToken(Token)))
        return 0;
    TLineInto line(Buffer, Size);
    line.Put("verdict ");
    line.Put(Driver);
    line.Put(" ");
    line.Put(static_cast<std::uint64_t>(Since));
    line.Put(" 0 ");
    line.Put(How);
    line.Put(" ");
    line.Put(Call);
    if (!Token.empty()) {
        line.Put(" ");
        line.Put(Token);
        line.Put(" ");
        line.Put(Number);
    }
    line.Put("\n");
    return line.Made();
}

// "withdrawn <token> <number>\n"; 0 when the token is invalid or the buffer is too small.
std::size_t WithdrawnLineInto(char* Buffer, std::size_t Size, std::string_view Token, std::uint64_t Number) {
    if (!IsRecordToken(Token)) return 0;
    TLineInto line(Buffer, Size);
    line.Put("withdrawn ");
    line.Put(Token);
    line.Put(" ");
    line.Put(Number);
    line.Put("\n");
    return line.Made();
}

// "closed <token>\n"; 0 when the token is invalid or the buffer is too small.
std::size_t ClosedLineInto(char* Buffer, std::size_t Size, std::string_view Token) {
    if (!IsRecordToken(Token)) return 0;
    TLineInto line(Buffer, Size);
    line.Put("closed ");
    line.Put(Token);
    line.Put("\n");
    return line.Made();
}

// The heading and comment lines, then verdicts (each followed by its strings line), marks,
// withdrawn, cleared and closed lines, digests, and last the kept lines. Each entry is checked the
// way ReadLine checks it, so the text always reads back.
std::string RecordText(const TGLDriverRecord& Record) {
    std::string out = std::string(kHeadingStem) + std::to_string(kRecordVersion) + "\n";
    out += "# Written by the program: the graphics drivers that ended a start inside a call of theirs\n"
           "# (verdict), the starts at a first call (open) and those whose marks went (closed), the\n"
           "# verdicts taken back (cleared), the digests of the driver's files (digest).\n";
    // Only what reads back is written: an entry without a driver key, or a digest of no file, is
    // left out rather than making the whole record unreadable.
    const auto time = [](std::int64_t t) { return std::to_string(std::max<std::int64_t>(t, 0)); };
    // A verdict without a hex driver is skipped. An unknown how is written as "ended", the call as
    // a token, and a negative starts count as 0.
    for (const TGLVerdict& v : Record.Verdicts) {
        if (!IsHex(v.Driver)) continue;
        out += "verdict " + v.Driver + " " + time(v.Since) + " " + std::to_string(std::max(v.Starts, 0)) +
               " " + (IsHow(v.How) ? v.How : "ended") + " " + AsToken(v.Call);
        // A verdict whose token is not valid is written in the five-field form, without a number.
        if (IsRecordToken(v.Token)) out += " " + v.Token + " " + std::to_string(v.Number);
        out += "\n";
        // The strings line carries the verdict's driver and time, so RecordFromText can give it
        // back to that verdict.
        if (!v.Strings.empty())
            out += "strings " + v.Driver + " " + time(v.Since) + " " + Win::EscapedLine(v.Strings) + "\n";
    }
    // A mark is written only with a valid token; without one it could not be closed.
    for (const TGLOpenMark& m : Record.Open) {
        if (!IsHex(m.Driver)) continue;
        if (IsRecordToken(m.Token))
            out += "open " + m.Driver + " " + time(m.Since) + " " + AsToken(m.Call) + " " + m.Token + "\n";
    }
    for (const TGLWithdrawn& w : Record.Withdrawn)
        if (IsRecordToken(w.Token)) out += "withdrawn " + w.Token + " " + std::to_string(w.Number) + "\n";
    for (const TGLCleared& c : Record.Cleared)
        if (IsHex(c.Driver)) out += "cleared " + c.Driver + " " + time(c.Since) + "\n";
    for (const TGLClosed& c : Record.Closed)
        if (IsRecordToken(c.Token)) out += "closed " + c.Token + "\n";
    for (const TGLFileDigest& d : Record.Digests)
        if (d.Digest.size() == 64 && IsHex(d.Digest) && !d.Path.empty() && d.Path.front() == '/')
            out += "digest " + std::to_string(d.Device) + " " + std::to_string(d.Inode) + " " +
                   std::to_string(d.Size) + " " + time(d.ModifiedNs) + " " + d.Digest + " " +
                   Win::EscapedLine(d.Path) + "\n";
    // The kept lines pass through Keep again, so they are bounded and each appears once.
    std::vector<std::string> kept;
    for (const std::string& line : Record.Kept) Keep(kept, line);
    for (const std::string& line : kept) out += line + "\n";
    return out;
}

std::optional<TGLDriverRecord> RecordFromText(std::string_view Text) {
    size_t begin = 0;
    // The last line is read even without a newline. Text ending in '\n' gives no empty line after
    // it, since begin then reaches the size.
    auto nextLine = [&](std::string_view& line) {
        if (begin >= Text.size()) return false;
        const size_t end = std::min(Text.find('\n', begin), Text.size());
        line = Text.substr(begin, end - begin);
        begin = end + 1;
        return true;
    };
    std::string_view line;
    // Without a heading line first, the text is not a record; the callers take that as unreadable.
    if (!nextLine(line) || !IsHeading(line)) return std::nullopt;
    TGLDriverRecord record;
    TStrings strings;
    while (nextLine(line)) {
        if (line.empty() || line.front() == '#') continue;
        // Lines of unknown kinds, and lines that fail to read, are kept to be written back
        // unchanged.
        if (!ReadLine(line, record, strings)) Keep(record.Kept, line);
    }
    // One standing verdict per driver, plus the withdrawn ones; cleared lines and marks are
    // reduced to the newest per key.
    record.Verdicts = NewestStandingVerdicts(record.Verdicts, record.Withdrawn);
    record.Cleared = NewestPerKey(record.Cleared, kUnbounded);
    record.Open = NewestPerKey(record.Open, kUnbounded);
    // The strings are given out only after the reduction, each to the verdict with the same driver
    // and time.
    for (TGLVerdict& v : record.Verdicts)
        for (const auto& [driver, since, text] : strings)
            if (driver == v.Driver && since == v.Since) v.Strings = text;
    return record;
}

// Joins the records of several files in file order. Closed and withdrawn lines are joined once
// each, a digest is taken from the first file that has its path, and kept lines pass through Keep.
TGLDriverRecord MergedRecords(const std::vector<TGLDriverRecord>& Records) {
    TGLDriverRecord merged;
    for (const TGLDriverRecord& r : Records) {
        merged.Verdicts.insert(merged.Verdicts.end(), r.Verdicts.begin(), r.Verdicts.end());
        merged.Cleared.insert(merged.Cleared.end(), r.Cleared.begin(), r.Cleared.end());
        merged.Open.insert(merged.Open.end(), r.Open.begin(), r.Open.end());
        for (const TGLClosed& c : r.Closed)
            if (std::find(merged.Closed.begin(), merged.Closed.end(), c) == merged.Closed.end())
                merged.Closed.push_back(c);
        for (const TGLFileDigest& d : r.Digests)
            if (std::none_of(merged.Digests.begin(), merged.Digests.end(),
                             [&](const TGLFileDigest& m) { return m.Path == d.Path; }))
                merged.Digests.push_back(d);
        for (const std::string& line : r.Kept) Keep(merged.Kept, line);
        for (const TGLWithdrawn& w : r.Withdrawn)
            if (std::find(merged.Withdrawn.begin(), merged.Withdrawn.end(), w) == merged.Withdrawn.end())
                merged.Withdrawn.push_back(w);
    }
    // Of equal ones the first file's: it is the one a start writes.
    const auto newest = [](auto& items) {
        // Reversed, the first file's item comes last, and NewestPerKey keeps the later of equal
        // ones. So of two cleared lines since 10 for one driver, the first file's stays.
        std::reverse(items.begin(), items.end());
        items = NewestPerKey(items, kUnbounded);
    };
    // Verdicts are reversed for the same reason before the standing ones are chosen.
    std::reverse(merged.Verdicts.begin(), merged.Verdicts.end());
    merged.Verdicts = NewestStandingVerdicts(merged.Verdicts, merged.Withdrawn);
    newest(merged.Cleared);
    newest(merged.Open);
    return merged;
}

// ---------------------------------------------------------------------------------------------
// The rules

TGLDriverRecord Settled(TGLDriverRecord Record, const TGLLivenessCheck& Liveness, const TGLNoteRead& Note) {
    // A withdrawn line stays while a verdict it takes back is read, and takes it back.
    const auto withdrawn = [&](const TGLVerdict& v) {
        // Matched by token and number; a verdict without a token is never withdrawn.
        return !v.Token.empty() && std::find(Record.Withdrawn.begin(), Record.Withdrawn.end(),
                                             TGLWithdrawn{v.Token, v.Number}) != Record.Withdrawn.end();
    };
    // A withdrawn line that names no verdict read is done, and goes.
    std::erase_if(Record.Withdrawn, [&](const TGLWithdrawn& w) {
        return std::none_of(Record.Verdicts.begin(), Record.Verdicts.end(),
                            [&](const TGLVerdict& v) { return v.Token == w.Token && v.Number == w.Number; });
    });
    // The verdicts are removed only after the lines that name them were kept.
    std::erase_if(Record.Verdicts, withdrawn);
    // A closed line stays while a mark of its start is read, and takes it away.
    const auto closed = [&](const std::string& Token) {
        return std::find(Record.Closed.begin(), Record.Closed.end(), TGLClosed{Token}) != Record.Closed.end();
    };
    // A closed line whose start has no mark left is done, and goes.
    std::erase_if(Record.Closed, [&](const TGLClosed& c) {
        return std::none_of(Record.Open.begin(), Record.Open.end(),
                            [&](const TGLOpenMark& m) { return m.Token == c.Token; });
    });
    // The marks are taken out and judged one by one; only those whose start still runs, here or
    // elsewhere, go back.
    std::vector<TGLOpenMark> marks = std::move(Record.Open);
    Record.Open.clear();
    std::vector<TGLVerdict> ended;
    for (TGLOpenMark& mark : marks) {
        if (closed(mark.Token)) continue;
        // With no liveness check, every mark not closed is judged ended.
        if (Liveness && Liveness(mark.Token) != Proc::TStartLiveness::Ended) {
            Record.Open.push_back(std::move(mark));
            continue;
        }
        // Its start ended at a first call: a verdict since the mark, unless a newer one stands. The
        // mark names the call it was written or last renamed for; the note, stored before each
        // first call, the one that ran last.
        std::string call = Note ? Note(mark.Token) : std::string();
        // A note that is not a valid token is replaced by the call the mark names.
        if (!IsRecordToken(call)) call = mark.Call;
        // The verdict keeps the mark's driver and time, with no starts counted and "ended" as its
        // how.
        ended.push_back(TGLVerdict{mark.Driver, mark.Since, 0, "ended", std::move(call), {}, {}, 0});
    }
    // Before the verdicts read: of two since one second, the one written at the fault wins.
    Record.Verdicts.insert(Record.Verdicts.begin(), ended.begin(), ended.end());
    // Verdicts a newer cleared line takes back go before the bound is applied, so they take no
    // place in it.
    std::erase_if(Record.Verdicts, [&](const TGLVerdict& v) { return TakenBack(Record, v); });
    // At most kGLMaxVerdicts drivers, newest first. The ended verdicts were put first, so a read
    // verdict of the same time comes later and NewestPerKey keeps it.
    Record.Verdicts = NewestPerKey(Record.Verdicts, kGLMaxVerdicts);
    // A cleared line that takes back what a mark read made stays beyond the bound: the mark (in a
    // file that could not be written again) is judged again at every read.
    std::vector<TGLCleared> cleared = NewestPerKey(Record.Cleared, kUnbounded);
    Record.Cleared.clear();
    // The newest kGLMaxVerdicts cleared lines stay, plus any that is newer than a verdict made
    // from a mark in this call.
    for (const TGLCleared& c : cleared)
        if (Record.Cleared.size() < kGLMaxVerdicts ||
            std::any_of(ended.begin(), ended.end(),
                        [&](const TGLVerdict& v) { return v.Driver == c.Driver && v.Since < c.Since; }))
            Record.Cleared.push_back(c);
    // Marks of running starts, newest first, at most kGLMaxMarks.
    Record.Open = NewestPerKey(Record.Open, kGLMaxMarks);
    return Record;
}

// The newest verdict on the driver that no cleared line takes back. Because the test is strictly
// newer, of equal times the first in order wins.
std::optional<TGLVerdict> VerdictOn(const TGLDriverRecord& Record, const std::string& Driver) {
    std::optional<TGLVerdict> newest;
    for (const TGLVerdict& v : Record.Verdicts)
        if (v.Driver == Driver && !TakenBack(Record, v) && (!newest || v.Since > newest->Since)) newest = v;
    return newest;
}

TGLDecision Decide(const TGLDriverRecord& Record, const TGLDriverIdentity& Driver, std::int64_t Now,
                   const TGLLivenessCheck& Liveness) {
    // Settled without notes: an ended start's verdict names the call of its mark. Nothing is
    // written here.
    const std::optional<TGLVerdict> verdict = VerdictOn(Settled(Record, Liveness), Driver.Key);
    if (!verdict) return TGLDecision::Use;
    // Retry once the starts without OpenGL reach kGLRetryAfterStarts, or once the verdict is
    // kGLRetryAfterSeconds old; until then Off. With no verdict, Use.
    const bool expired =
        verdict->Starts >= kGLRetryAfterStarts || Now - verdict->Since >= kGLRetryAfterSeconds;
    return expired ? TGLDecision::Retry : TGLDecision::Off;
}

void CountStartWithoutOpenGL(TGLDriverRecord& Record, const std::string& Driver) {
    TGLVerdict* newest = nullptr;
    for (TGLVerdict& v : Record.Verdicts)
        if (v.Driver == Driver && !TakenBack(Record, v) && (!newest || v.Since > newest->Since)) newest = &v;
    // Counts on the newest standing verdict only, and stops at INT32_MAX instead of overflowing.
    if (newest && newest->Starts < INT32_MAX) ++newest->Starts;
}

void RemoveVerdict(TGLDriverRecord& Record, const std::string& Driver, std::int64_t Now) {
    // Every verdict on the driver goes, whatever its time.
    std::erase_if(Record.Verdicts, [&](const TGLVerdict& v) { return v.Driver == Driver; });
    // Marks of the driver older than Now go; a mark set at Now or later stays.
    std::erase_if(Record.Open, [&](const TGLOpenMark& m) { return m.Driver == Driver && m.Since < Now; });
    std::erase_if(Record.Cleared, [&](const TGLCleared& c) { return c.Driver == Driver; });
    // One cleared line at Now replaces the driver's others, so copies of the verdict in files not
    // written are taken back when read. A copy whose time equals Now still stands.
    Record.Cleared.push_back({Driver, Now});
    Record.Cleared = NewestPerKey(Record.Cleared, kGLMaxVerdicts);
}

void AddVerdict(TGLDriverRecord& Record, TGLVerdict Verdict) {
    // The new verdict replaces the driver's older ones in this record.
    std::erase_if(Record.Verdicts, [&](const TGLVerdict& v) { return v.Driver == Verdict.Driver; });
    // Cleared lines newer than the verdict go, as they would take it back at once.
    std::erase_if(Record.Cleared,
                  [&](const TGLCleared& c) { return c.Driver == Verdict.Driver && c.Since > Verdict.Since; });
    Record.Verdicts.push_back(std::move(Verdict));
    Record.Verdicts = NewestPerKey(Record.Verdicts, kGLMaxVerdicts);
}

void SetMark(TGLDriverRecord& Record, TGLOpenMark Mark) {
    // One mark per start: an older mark of the token is replaced.
    std::erase_if(Record.Open, [&](const TGLOpenMark& m) { return m.Token == Mark.Token; });
    // A closed line for the token would take the new mark away, so it goes.
    std::erase_if(Record.Closed, [&](const TGLClosed& c) { return c.Token == Mark.Token; });
    Record.Open.push_back(std::move(Mark));
}

void RemoveMark(TGLDriverRecord& Record, const std::string& Token) {
    // The closed line is added even where this record held no mark, so copies in other files are
    // closed when read.
    std::erase_if(Record.Open, [&](const TGLOpenMark& m) { return m.Token == Token; });
    if (std::find(Record.Closed.begin(), Record.Closed.end(), TGLClosed{Token}) == Record.Closed.end())
        Record.Closed.push_back({Token});
}

// ---------------------------------------------------------------------------------------------
// The files

std::vector<std::filesystem::path> TGLRecordFiles::FilesIn(const std::filesystem::path& ConfigFolder,
                                                           const std::filesystem::path& CacheFolder,
                                                           const std::filesystem::path& RuntimeFolder,
                                                           const std::string& Host) {
    std::vector<std::filesystem::path> files;
    // One file per machine: the host's token, or this machine's name when Host is empty.
    const std::filesystem::path inProgramFolder =
        std::filesystem::path(".quelvo") / "Helmquad" /
        ("OpenGLStart." + (Host.empty() ? Proc::ThisMachine() : AsToken(Host)) + ".guard");
    // Config, cache and runtime folders in that order; an empty folder gives no file.
    for (const std::filesystem::path& folder : {ConfigFolder, CacheFolder, RuntimeFolder})
        if (!folder.empty()) files.push_back(folder / inProgramFolder);
    return files;
}

std::vector<std::filesystem::path>
TGLRecordFiles::FilesOfThisUser(const std::filesystem::path& ConfigFolder) {
    // Unset or relative values give an empty folder, which FilesIn then skips.
    auto absolute = [](const char* value) {
        const std::filesystem::path folder = value ? value : "";
        return folder.is_absolute() ? folder : std::filesystem::path();
    };
    // XDG_CACHE_HOME, else HOME/.cache, else no cache folder.
    std::filesystem::path cache = absolute(std::getenv("XDG_CACHE_HOME"));
    if (cache.empty()) {
        const std::filesystem::path home = absolute(std::getenv("HOME"));
        if (!home.empty()) cache = home / ".cache";
    }
    return FilesIn(ConfigFolder, cache, absolute(std::getenv("XDG_RUNTIME_DIR")));
}

namespace {

namespace fs = std::filesystem;

// Whether something other than a regular file stands at the place (a link, a folder, a pipe).
bool SomethingElseAt(const fs::path& File) {
    // lstat does not follow links, so a link counts as something else. A missing file is false.
    struct stat st {};
    return ::lstat(File.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool IsRegularFile(const fs::path& File) {
    struct stat st {};
    return ::lstat(File.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The text of a regular file, at most kMaxRecordBytes: of a longer one, the whole lines in them
// (a pipe or device is not opened for reading: it could block).
std::optional<std::string> ReadRegularFile(const fs::path& File) {
    // The lstat test keeps a pipe from being opened. O_NOFOLLOW and the fstat on the descriptor
    // keep the read to the regular file that was tested.
    if (!IsRegularFile(File)) return std::nullopt;
    const int fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.emplace();
        char buffer[16384];
        bool cut = false;
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text->append(buffer, static_cast<size_t>(n));
            // Reading stops as soon as the text passes the limit.
            if (text->size() > kMaxRecordBytes) {
                cut = true;
                break;
            }
        }
        // Cut to the limit, then back to after the last newline, so no half line is read. With no
        // newline at all, the text is empty and fails as a record.
        if (cut) {
            text->resize(kMaxRecordBytes);
            const size_t lastLine = text->rfind('\n');
            text->resize(lastLine == std::string::npos ? 0 : lastLine + 1);
        }
    }
    ::close(fd);
    return text;
}

// Syncs a regular file or a folder; every failure is ignored.
void SyncPath(const fs::path& Path, int Flags) {
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | Flags);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) ::fsync(fd);
    ::close(fd);
}

// The lock file beside the record, in the first folder where it can be opened (made where
// missing; only a regular file): read-write, else read-only (a flock needs no more); -1 where none
// can be. Its place goes to Path.
int OpenLockFile(const std::vector<fs::path>& Files, std::string& Path) {
    for (const fs::path& file : Files) {
        // The lock is "<record file>.lock" beside the record.
        const fs::path lock = file.parent_path() / (file.filename().string() + ".lock");
        std::error_code ec;
        // The folder is made first; errors show up as the open failing.
        fs::create_directories(lock.parent_path(), ec);
        constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
        int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | flags, 0666);
        // Without permission to create or write, an existing lock file is opened read-only: flock
        // works on either.
        if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
            fd = ::open(lock.c_str(), O_RDONLY | flags);
        if (fd < 0) continue;
        struct stat st {};
        // O_NOFOLLOW makes a link fail to open; anything else that is not a regular file is closed
        // and skipped.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            ::close(fd);
            continue;
        }
        Path = lock.string();
        return fd;
    }
    return -1;
}

// The records earlier releases wrote beside File, where File is this machine's: one for all hosts,
// and one named by the host name, before files named the machine by its id. Read for their
// verdicts only.
std::vector<fs::path> EarlierFilesOf(const fs::path& File) {
    // Only a per-machine file "OpenGLStart.<x>.guard" has earlier files; the shared
    // "OpenGLStart.guard" itself has none.
    const std::string name = File.filename().string();
    if (!StartsWith(name, "OpenGLStart.") || !EndsWith(name, ".guard") || name == "OpenGLStart.guard")
        return {};
    std::vector<fs::path> files{File.parent_path() / "OpenGLStart.guard"};
    // The host-named file is added only when the host name differs from the machine's id and File
    // is this machine's file.
    if (const std::string& host = Proc::ThisMachinesHostName();
        host != Proc::ThisMachine() && name == "OpenGLStart." + Proc::ThisMachine() + ".guard")
        files.push_back(File.parent_path() / ("OpenGLStart." + host + ".guard"));
    return files;
}

// The verdicts and cleared lines of the earlier releases' records beside Files.
TGLDriverRecord EarlierVerdicts(const std::vector<fs::path>& Files) {
    // Only verdicts and cleared lines are taken; a file missing or unreadable adds nothing.
    TGLDriverRecord earlier;
    for (const fs::path& file : Files)
        for (const fs::path& place : EarlierFilesOf(file)) {
            const std::optional<std::string> text = ReadRegularFile(place);
            const std::optional<TGLDriverRecord> record = text ? RecordFromText(*text) : std::nullopt;
            if (!record) continue;
            earlier.Verdicts.insert(earlier.Verdicts.end(), record->Verdicts.begin(), record->Verdicts.end());
            earlier.Cleared.insert(earlier.Cleared.end(), record->Cleared.begin(), record->Cleared.end());
        }
    return earlier;
}

} // namespace

struct TGLRecordFiles::TState {
    std::mutex UpdateMutex; // one Update at a time in this process: threads share the lock's description
    // The lock file is opened at most once, even when opening failed.
    bool LockTried = false;
    int LockFd = -1;
    std::string LockPath;
    // A write without the lock is logged once per state.
    bool LockMissLogged = false;
    bool WriteFailing = false; // the last Update wrote nowhere (logged once, and once it works again)
    // LastWritten has a mutex of its own, so SyncLastWrite does not wait for a running Update.
    std::mutex WrittenMutex;
    fs::path LastWritten;
    // The lock file's descriptor lives as long as the state.
    ~TState() {
        if (LockFd >= 0) ::close(LockFd);
    }
    // Opens the lock file once (UpdateMutex held).
    void OpenLock(const std::vector<fs::path>& Files) {
        // Called with UpdateMutex held, which keeps two threads from opening the lock file twice.
        if (LockTried) return;
        LockTried = true;
        LockFd = OpenLockFile(Files, LockPath);
    }
};

// The mutexes and the lock descriptor are in a state held through a shared pointer.
TGLRecordFiles::TGLRecordFiles(std::vector<std::filesystem::path> Files)
    : FFiles(std::move(Files)), FState(std::make_shared<TState>()) {}

std::filesystem::path TGLRecordFiles::StartsFolder() const {
    // The starts folder beside the first record file; empty when there is no file.
    return FFiles.empty() ? fs::path() : FFiles.front().parent_path() / "starts";
}

std::vector<std::filesystem::path> TGLRecordFiles::StartsFolders() const {
    std::vector<fs::path> folders;
    for (const fs::path& file : FFiles) folders.push_back(file.parent_path() / "starts");
    return folders;
}

std::string TGLRecordFiles::StartToken() const {
    // The token from the first folder that gives one; empty when none does.
    for (const fs::path& folder : StartsFolders())
        if (std::string token = Proc::ThisStartToken(folder); !token.empty()) return token;
    return {};
}

std::string TGLRecordFiles::WhyNoToken() const {
    std::string why;
    for (const fs::path& folder : StartsFolders())
        if (const std::string reason = Proc::WhyNoStartToken(folder); !reason.empty())
            why += (why.empty() ? "" : "; ") + reason;
    // The reasons of every folder, joined by "; ". "no folder for it" is given only when there are
    // no files at all.
    return why.empty() && FFiles.empty() ? std::string("no folder for it") : why;
}

Proc::TStartLiveness TGLRecordFiles::StartStateOf(std::string_view Token) const {
    Proc::TStartLiveness state = Proc::TStartLiveness::Ended;
    // Running in any folder wins at once; Elsewhere outranks Ended. With no folders, the start
    // counts as ended.
    for (const fs::path& folder : StartsFolders()) switch (Proc::LivenessOf(folder, Token)) {
        case Proc::TStartLiveness::Running:
            return Proc::TStartLiveness::Running;
        case Proc::TStartLiveness::Elsewhere:
            state = Proc::TStartLiveness::Elsewhere;
            break;
        case Proc::TStartLiveness::Ended:
            break;
        }
    return state;
}

Proc::TStartNote TGLRecordFiles::StartNote() const {
    for (const fs::path& folder : StartsFolders())
        if (!Proc::ThisStartToken(folder).empty()) return Proc::ThisStartNote(folder);
    return {};
}

std::string TGLRecordFiles::NoteOf(std::string_view Token) const {
    for (const fs::path& folder : StartsFolders())
        if (std::string note = Proc::StartNoteOf(folder, Token); !note.empty()) return note;
    return {};
}

TGLRecordRead TGLRecordFiles::ReadRecord() const {
    TGLRecordRead read;
    std::vector<TGLDriverRecord> records;
    for (const fs::path& file : FFiles) {
        const std::optional<std::string> text = ReadRegularFile(file);
        if (!text) continue;
        // Found is set for any regular file, even one that does not read as a record.
        read.Found = true;
        if (std::optional<TGLDriverRecord> record = RecordFromText(*text)) {
            records.push_back(std::move(*record));
        } else {
            read.Unreadable.push_back(file.string());
            Win::LogFailure("OpenGL driver record unreadable, taken as none: " + file.string());
        }
    }
    // The earlier releases' verdicts come last, so of equal entries a current file's wins the
    // merge.
    records.push_back(EarlierVerdicts(FFiles));
    read.Record = MergedRecords(records);
    return read;
}

namespace {

// Holds the record's lock while it lives: flock on the lock file, waited for about 2 s at most.
class TRecordLock {
public:
    explicit TRecordLock(int Fd) : FFd(Fd) {
        // With no lock file, the lock is not held and the reason says so.
        if (FFd < 0) return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        for (;;) {
            // A non-blocking try every 5 ms until about 2 s have passed, roughly 400 tries, so a
            // stuck holder cannot hold up the window thread for long.
            if (::flock(FFd, LOCK_EX | LOCK_NB) == 0) {
                FHeld = true;
                return;
            }
            if (errno == EINTR) continue;
            // Any error other than the lock being busy gives up at once, with the error's text as
            // the reason.
            if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
                FReason = errno == EWOULDBLOCK ? "another process held it for 2 s" : std::strerror(errno);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ~TRecordLock() {
        // Unlocked only when it was taken.
        if (FHeld) ::flock(FFd, LOCK_UN);
    }
    TRecordLock(const TRecordLock&) = delete;
    TRecordLock& operator=(const TRecordLock&) = delete;
    bool Held() const { return FHeld; }
    const std::string& Reason() const { return FReason; }

private:
    int FFd;
    bool FHeld = false;
    std::string FReason = "no folder for its lock file";
};

} // namespace

// Under the in-process mutex and the file lock, reads every file, merges and settles them with the
// starts' liveness and notes, applies Change, and writes the result to the first file that takes
// it. Later files are removed, since the written text now holds their entries.
TGLRecordUpdate TGLRecordFiles::Update(const std::function<void(TGLDriverRecord&)>& Change, bool Sync) {
    TState& state = *FState;
    const std::lock_guard inProcess(state.UpdateMutex);
    state.OpenLock(FFiles);
    // The update goes ahead even when the lock is not held; that is logged once.
    const TRecordLock lock(state.LockFd);
    if (!lock.Held() && !state.LockMissLogged) {
        state.LockMissLogged = true;
        Win::LogFailure("OpenGL driver record written without its lock (" + lock.Reason() + ")");
    }

    TGLRecordUpdate update;
    // The texts are kept, so a file whose text would not change is not written again.
    std::vector<std::optional<std::string>> texts(FFiles.size());
    std::vector<TGLDriverRecord> readable;
    std::vector<std::set<std::string>> marked(FFiles.size()); // the tokens of each file's marks
    // The verdicts each file holds that a withdrawn line can name (the earlier release's last).
    using TNumbered = std::set<std::pair<std::string, std::uint64_t>>;
    // One more slot than files: the earlier releases' verdicts.
    std::vector<TNumbered> numbered(FFiles.size() + 1);
    const auto noteNumbered = [](const TGLDriverRecord& Record, TNumbered& Into) {
        for (const TGLVerdict& v : Record.Verdicts)
            if (!v.Token.empty()) Into.emplace(v.Token, v.Number);
    };
    for (size_t i = 0; i < FFiles.size(); ++i) {
        texts[i] = ReadRegularFile(FFiles[i]);
        if (!texts[i]) continue;
        if (std::optional<TGLDriverRecord> record = RecordFromText(*texts[i])) {
            for (const TGLOpenMark& m : record->Open) marked[i].insert(m.Token);
            noteNumbered(*record, numbered[i]);
            readable.push_back(std::move(*record));
        } else {
            update.Unreadable.push_back(FFiles[i].string());
            Win::LogFailure("OpenGL driver record unreadable, taken as none: " + FFiles[i].string());
        }
    }
    // The earlier releases' record fills the last slot.
    readable.push_back(EarlierVerdicts(FFiles));
    noteNumbered(readable.back(), numbered.back());
    TGLDriverRecord merged = MergedRecords(readable);
    TGLDriverRecord result = Settled(
        merged, [&](std::string_view Token) { return StartStateOf(Token); },
        [&](std::string_view Token) { return NoteOf(Token); });
    // The starts whose marks were judged now (or closed): their files go once this is written.
    std::set<std::string> judged;
    // Every mark Settled did not keep, whether ended, closed or beyond the bound, marks a start
    // whose files can go.
    for (const TGLOpenMark& m : merged.Open)
        if (std::none_of(result.Open.begin(), result.Open.end(),
                         [&](const TGLOpenMark& kept) { return kept.Token == m.Token; }))
            judged.insert(m.Token);
    // Change sees the settled record; with no Change, the record is only settled and written.
    if (Change) Change(result);

    std::string failures;
    // The files are tried in order; the first one written returns.
    for (size_t i = 0; i < FFiles.size(); ++i) {
        const fs::path& file = FFiles[i];
        // A link, folder or pipe at the place is left alone, and the next file is tried.
        if (SomethingElseAt(file)) {
            failures += " " + file.string() + ": not a regular file;";
            continue;
        }
        // A closed line is needed where another file holds a mark of its start (one that could
        // not be written, or removed).
        TGLDriverRecord out = result;
        // A closed line stays only where another file still holds a mark of its start.
        std::erase_if(out.Closed, [&](const TGLClosed& c) {
            for (size_t j = 0; j < FFiles.size(); ++j)
                if (j != i && marked[j].count(c.Token) != 0) return false;
            return true;
        });
        // So is a withdrawn line: the verdict it takes back is not in this text (Settled), and
        // the two go together where no other file holds that verdict.
        std::erase_if(out.Withdrawn, [&](const TGLWithdrawn& w) {
            // A withdrawn line stays only where another file, or an earlier release's record,
            // still holds the verdict it names.
            for (size_t j = 0; j < numbered.size(); ++j)
                if (j != i && numbered[j].count({w.Token, w.Number}) != 0) return false;
            return true;
        });
        const std::string text = RecordText(out);
        // A file that was not read (nullopt) always compares unequal, so it is written.
        if (texts[i] != text) {
            try {
                std::error_code ec;
                fs::create_directories(file.parent_path(), ec);
                // Any exception while writing leads to the next file, with the reason kept for the
                // log.
                Win::WriteFileSafely(file.string(),
                                     std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                                     Sync);
            } catch (const std::exception& e) {
                failures += " " + file.string() + ": " + e.what() + ";";
                continue;
            }
        }
        // Its entries are in this text (it was read with the others).
        for (size_t j = i + 1; j < FFiles.size(); ++j)
            if (IsRegularFile(FFiles[j])) ::unlink(FFiles[j].c_str());
        // A judged start's files (its note read) go, unless an earlier file that could not be
        // written still holds its mark: that is judged again, with the note.
        for (const std::string& token : judged) {
            // The start's files stay while an earlier file, one that could not be written, still
            // holds its mark: that mark is judged again later and needs the note.
            bool markLeft = false;
            for (size_t j = 0; j < i; ++j) markLeft = markLeft || marked[j].count(token) != 0;
            if (!markLeft)
                for (const fs::path& folder : StartsFolders()) Proc::RemoveEndedStartFile(folder, token);
        }
        {
            // Kept for SyncLastWrite.
            const std::lock_guard written(state.WrittenMutex);
            state.LastWritten = file;
        }
        // With Sync, the folder is synced too, so the rename into it is kept.
        if (Sync) SyncPath(file.parent_path(), O_DIRECTORY);
        // A recovery is logged once, after a failure.
        if (std::exchange(state.WriteFailing, false))
            Win::LogFailure("OpenGL driver record written again: " + file.string());
        // The record as this file now holds it: closed and withdrawn lines are only those it
        // needs.
        update.Record = std::move(out);
        update.Written = true;
        return update;
    }
    // No file taken: logged once until a write works again. The settled and changed record is
    // still returned, with Written false.
    if (!std::exchange(state.WriteFailing, true))
        Win::LogFailure("OpenGL start guard not written:" +
                        (failures.empty() ? std::string(" no folder for it") : failures));
    update.Record = std::move(result);
    return update;
}

void TGLRecordFiles::SyncLastWrite() const {
    // The path is copied under the mutex; the slow syncs run after the lock is released.
    fs::path file;
    {
        const std::lock_guard written(FState->WrittenMutex);
        file = FState->LastWritten;
    }
    if (file.empty()) return;
    SyncPath(file, O_NOFOLLOW);
    SyncPath(file.parent_path(), O_DIRECTORY);
}

// Works out ahead of time everything a signal handler needs to write: the heading, each folder as
// a resolved path, the final file and four free temporary names per folder, and a lock descriptor
// of its own. nullopt when no folder exists or could be made.
std::optional<TGLSignalAppend> TGLRecordFiles::PrepareSignalAppend() const {
    TGLSignalAppend prepared;
    prepared.Heading = std::string(kHeadingStem) + std::to_string(kRecordVersion) + "\n";
    static constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Seeded once per call; the temporaries only need names no other file is likely to have.
    std::random_device seed;
    std::mt19937 random(seed());
    std::uniform_int_distribution<size_t> pick(0, letters.size() - 1);
    bool reached = false;
    for (const fs::path& file : FFiles) {
        const fs::path folder = file.parent_path();
        std::error_code ec;
        // The first folder that can be there is made, for a record made new.
        if (!reached && !fs::is_directory(folder, ec)) fs::create_directories(folder, ec);
        char resolved[PATH_MAX];
        struct stat st {};
        TGLSignalAppend::TFile target;
        // realpath resolves the folder's links now, so the handler opens a fixed path.
        if (::realpath(folder.c_str(), resolved) != nullptr && ::stat(resolved, &st) == 0 &&
            S_ISDIR(st.st_mode)) {
            target.Folder = resolved;
            reached = true;
        } else {
            // A folder a later write may make: looked for as it is named.
            target.Folder = fs::absolute(folder, ec).lexically_normal().string();
            if (ec || target.Folder.empty()) continue;
            while (target.Folder.size() > 1 && target.Folder.back() == '/') target.Folder.pop_back();
        }
        const std::string base = file.filename().string();
        target.File = target.Folder + "/" + base;
        // Four temporary names per file: the save stem plus 6 characters chosen from the 62
        // letters and digits.
        for (int n = 0; n < 4; ++n) {
            std::string temporary = target.Folder + "/" + Win::SaveTemporaryStem(base);
            for (int k = 0; k < 6; ++k) temporary += letters[pick(random)];
            target.Temporaries.push_back(std::move(temporary));
        }
        prepared.Files.push_back(std::move(target));
    }
    // With no folder that exists or could be made, there is no way for the handler to append.
    if (!reached) return std::nullopt;
    std::string lockPath;
    {
        // OpenLock touches the shared state, so it runs under the same mutex as Update.
        const std::lock_guard inProcess(FState->UpdateMutex);
        FState->OpenLock(FFiles);
        lockPath = FState->LockPath;
    }
    if (!lockPath.empty()) {
        // A description of its own: a handler on a thread of this process waits for another
        // thread's Update too.
        constexpr int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
        // Read-write if possible, else read-only: flock needs either.
        int fd = ::open(lockPath.c_str(), O_RDWR | flags);
        if (fd < 0) fd = ::open(lockPath.c_str(), O_RDONLY | flags);
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd);
            fd = -1;
        }
        if (fd >= 0) {
            prepared.LockFd = fd;
            // A shared pointer to nothing whose deleter closes the descriptor once the last copy
            // goes.
            prepared.LockOwner = std::shared_ptr<const void>(static_cast<const void*>(nullptr),
                                                             [fd](const void*) { ::close(fd); });
        }
    }
    return prepared;
}

// ---------------------------------------------------------------------------------------------
// The append from a signal handler: async-signal-safe calls only, no allocation.

namespace {

// Writes until all is written, retrying on EINTR; an error or a write of 0 bytes gives false.
bool WriteWhole(int Fd, std::string_view Text) {
    while (!Text.empty()) {
        const ssize_t n = ::write(Fd, Text.data(), Text.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        Text.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Up to 100 tries 10 ms apart, about 1 s. An interrupted try counts as one, and any other error
// gives up at once.
bool LockInSignal(int Fd) {
    if (Fd < 0) return false;
    for (int i = 0; i < 100; ++i) {
        if (::flock(Fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        const timespec pause{0, 10'000'000};
        ::nanosleep(&pause, nullptr);
    }
    return false;
}

// Appends to the record at File when it is one (a regular file that begins with a heading) and
// stays within what is read of it; false otherwise.
bool AppendToRecord(const char* File, std::string_view Line) {
    // O_APPEND puts each write at the end, whatever else has grown the file.
    const int fd = ::open(File, O_RDWR | O_APPEND | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    bool appended = false;
    struct stat st {};
    char head[64];
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
        static_cast<std::uint64_t>(st.st_size) + Line.size() + 1 <= kMaxRecordBytes) {
        // The heading must lie whole within the first 64 bytes.
        const ssize_t n = ::pread(fd, head, sizeof head, 0);
        const std::string_view start(head, n > 0 ? static_cast<size_t>(n) : 0);
        const size_t end = start.find('\n');
        char last = '\n';
        // The file's last byte, read to know whether it ends in a newline.
        if (end != std::string_view::npos && IsHeading(start.substr(0, end)) &&
            ::pread(fd, &last, 1, st.st_size - 1) == 1) {
            // A line cut short before (a full disk) stays a line of its own.
            appended = (last == '\n' || WriteWhole(fd, "\n")) && WriteWhole(fd, Line);
            // The append counts only once it is synced to the disk.
            appended = ::fsync(fd) == 0 && appended;
        }
    }
    // A failed close also counts as a failed append.
    appended = ::close(fd) == 0 && appended;
    return appended;
}

// Makes the record at a free place: the heading and the line in an exclusive temporary, synced,
// renamed into place, the folder synced.
bool MakeRecord(const TGLSignalAppend::TFile& Target, std::string_view Heading, std::string_view Line) {
    struct stat st {};
    // Only where nothing stands at the place; an lstat error other than ENOENT gives up.
    if (::lstat(Target.File.c_str(), &st) == 0 || errno != ENOENT) return false;
    for (const std::string& temporary : Target.Temporaries) {
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0666);
        if (fd < 0) {
            // A temporary already there is skipped for the next name; any other open error gives
            // up.
            if (errno == EEXIST) continue;
            return false;
        }
        bool made = WriteWhole(fd, Heading) && WriteWhole(fd, Line);
        made = ::fsync(fd) == 0 && made;
        made = ::close(fd) == 0 && made;
        // The place is checked again just before the rename, so a record made meanwhile is not
        // replaced.
        made = made && ::lstat(Target.File.c_str(), &st) != 0 && errno == ENOENT &&
               ::rename(temporary.c_str(), Target.File.c_str()) == 0;
        // On any failure the temporary is removed, and no other temporary is tried.
        if (!made) {
            ::unlink(temporary.c_str());
            return false;
        }
        // The folder is synced so the rename is kept; a failure here still counts as made.
        const int folder = ::open(Target.Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder >= 0) {
            ::fsync(folder);
            ::close(folder);
        }
        return true;
    }
    // Every temporary name was taken.
    return false;
}

} // namespace

bool TGLSignalVerdicts::Take(std::uint64_t Number, bool Last) {
    // The last place is kept for a taker with Last set: with N places, others use only the first
    // N−1.
    const std::size_t places = Last ? kGLMaxSignalVerdicts : kGLMaxSignalVerdicts - 1;
    for (std::size_t i = 0; i < places; ++i) {
        int free = kFree;
        // The compare-exchange from free to filling lets only one taker claim a place, even from
        // concurrent handlers.
        if (!FPlaces[i].State.compare_exchange_strong(free, kFilling)) continue;
        // The number is stored before the state says standing, so a reader that sees standing also
        // sees the number.
        FPlaces[i].Number.store(Number);
        FPlaces[i].State.store(kStanding);
        return true;
    }
    return false;
}

void TGLSignalVerdicts::MarkWithdrawn(std::uint64_t Number) {
    for (TPlace& place : FPlaces) {
        int standing = kStanding;
        // Marks the first standing place with the number; a place still being filled is passed
        // over.
        if (place.Number.load() == Number && place.State.compare_exchange_strong(standing, kWithdrawn))
            return;
    }
}

void TGLSignalVerdicts::GiveBack(std::uint64_t Number) {
    for (TPlace& place : FPlaces) {
        const int state = place.State.load();
        // Frees a standing or withdrawn place with the number; the exchange fails if another
        // thread changed the state first.
        if ((state == kStanding || state == kWithdrawn) && place.Number.load() == Number) {
            int expected = state;
            if (place.State.compare_exchange_strong(expected, kFree)) return;
        }
    }
}

std::vector<std::uint64_t> TGLSignalVerdicts::Withdrawn() const {
    std::vector<std::uint64_t> numbers;
    // The numbers of the places marked withdrawn, in place order.
    for (const TPlace& place : FPlaces)
        if (place.State.load() == kWithdrawn) numbers.push_back(place.Number.load());
    return numbers;
}

std::size_t TGLSignalVerdicts::Taken() const {
    return static_cast<std::size_t>(
        std::count_if(std::begin(FPlaces), std::end(FPlaces),
                      [](const TPlace& place) { return place.State.load() != kFree; }));
}

bool AppendInSignal(const TGLSignalAppend& Prepared, std::string_view Line) {
    // Exactly one line: at least one character followed by the only newline, which is last.
    if (Line.size() < 2 || Line.back() != '\n' || Line.find('\n') != Line.size() - 1) return false;
    // errno is saved and set back, so the interrupted code sees it unchanged.
    const int saved = errno;
    // The append goes ahead even when the lock was not taken within about a second.
    const bool locked = LockInSignal(Prepared.LockFd);
    bool done = false;
    // The line goes into the first record that takes it; only when none does is a new record made,
    // at the first free place.
    for (const TGLSignalAppend::TFile& target : Prepared.Files)
        if (!done) done = AppendToRecord(target.File.c_str(), Line);
    for (const TGLSignalAppend::TFile& target : Prepared.Files)
        if (!done) done = MakeRecord(target, Prepared.Heading, Line);
    // Unlocked only when it was locked.
    if (locked) ::flock(Prepared.LockFd, LOCK_UN);
    errno = saved;
    return done;
}
