// The graphics driver record: the driver's identity, the record's text, its rules and its files.
#include "platform/scene/GLDriverRecord.h"

#include "platform/win/FailureLog.h"
#include "platform/win/FileSave.h"
#include "platform/win/Sha256.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <link.h>
#include <map>
#include <random>
#include <set>
#include <span>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>

namespace {

constexpr std::string_view kRecordHeading = "Quelvo OpenGL driver record 3";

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
    std::set<std::string> entries;
    for (std::string entry : Split(Value, Separators)) {
        while (entry.size() > 1 && entry.back() == '/') entry.pop_back();
        entries.insert(entry);
    }
    std::string out;
    for (const std::string& entry : entries) out += (out.empty() ? "" : ":") + entry;
    return out;
}

// An X display as its kind: local (":39", ":39.0", "unix:40", a socket path) or over the network
// on a host ("host:10.0"), whatever its number and screen.
std::string DisplayKind(std::string_view Display) {
    const size_t colon = Display.rfind(':');
    if (colon == std::string_view::npos) return std::string(Display);
    const std::string_view host = Display.substr(0, colon);
    if (host.empty() || host == "unix" || host.front() == '/') return "local";
    return "host " + std::string(host);
}

const char* Lookup(const std::vector<std::pair<std::string, std::string>>& Environment,
                   std::string_view Name) {
    for (const auto& [name, value] : Environment)
        if (name == Name) return value.c_str();
    return nullptr;
}

bool IsHex(std::string_view Text) {
    return !Text.empty() && Text.size() <= 128 && std::all_of(Text.begin(), Text.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

template <typename T> bool Number(std::string_view Text, T& Value) {
    if (Text.empty() || Text.front() == '+' || Text.front() == '-') return false;
    const auto [end, ec] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    return ec == std::errc() && end == Text.data() + Text.size();
}

bool EndsWith(std::string_view Text, std::string_view End) {
    return Text.size() >= End.size() && Text.substr(Text.size() - End.size()) == End;
}

bool StartsWith(std::string_view Text, std::string_view Begin) {
    return Text.substr(0, Begin.size()) == Begin;
}

struct TFileStat {
    std::uint64_t Device = 0, Inode = 0, Size = 0;
    std::int64_t ModifiedNs = 0;
};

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
    const int fd = ::open(Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> digest;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        Stat = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                static_cast<std::uint64_t>(st.st_size),
                static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
        Win::TSha256 hash;
        std::vector<char> buffer(1 << 18);
        bool failed = false;
        for (;;) {
            const ssize_t n = ::read(fd, buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) failed = true;
            if (n <= 0) break;
            hash.Update(std::string_view(buffer.data(), static_cast<size_t>(n)));
        }
        if (!failed) digest = hash.FinalHex();
    }
    ::close(fd);
    return digest;
}

// A value on one line: backslashes and line ends escaped.
std::string Escaped(std::string_view Text) {
    std::string out;
    for (char c : Text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

std::string Unescaped(std::string_view Text) {
    std::string out;
    for (size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] != '\\' || i + 1 == Text.size()) {
            out += Text[i];
            continue;
        }
        const char next = Text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// A name as a record token: characters that cannot stand in one become '_', at most 64.
std::string AsToken(std::string_view Name) {
    std::string token(Name.substr(0, 64));
    for (char& c : token)
        if (!IsRecordToken(std::string_view(&c, 1))) c = '_';
    return token.empty() ? std::string("unknown") : token;
}

bool IsHow(std::string_view How) {
    return How == "crashed" || How == "stalled" || How == "ended";
}

// Newest first; of equal times the earlier entry stays first.
template <typename T> void NewestFirst(std::vector<T>& Items) {
    std::stable_sort(Items.begin(), Items.end(), [](const T& a, const T& b) { return a.Since > b.Since; });
}

// One entry per driver, the newest (of equal times the one that came last), newest first, at most
// kGLMaxVerdicts.
template <typename T> std::vector<T> NewestPerDriver(const std::vector<T>& Items) {
    std::vector<T> kept;
    for (const T& item : Items) {
        auto same =
            std::find_if(kept.begin(), kept.end(), [&](const T& k) { return k.Driver == item.Driver; });
        if (same == kept.end())
            kept.push_back(item);
        else if (item.Since >= same->Since)
            *same = item;
    }
    NewestFirst(kept);
    if (kept.size() > kGLMaxVerdicts) kept.resize(kGLMaxVerdicts);
    return kept;
}

// Whether a cleared entry outweighs the verdict (a verdict wins a tie).
bool TakenBack(const TGLRecord& Record, const TGLVerdict& Verdict) {
    return std::any_of(Record.Cleared.begin(), Record.Cleared.end(), [&](const TGLCleared& c) {
        return c.Driver == Verdict.Driver && c.Since > Verdict.Since;
    });
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Identity

bool IsDriverLibrary(std::string_view FileName) {
    // The dispatch and vendor libraries (libGL, libGLX, libGLX_<vendor>, libGLdispatch, libEGL,
    // libOpenGL, libGLES), the drivers (<name>_dri.so, the gallium and vendor driver libraries)
    // and what they load for the hardware (drm, gbm, the shader compiler).
    static constexpr std::array<std::string_view, 12> prefixes = {
        "libGL.",     "libGLX",    "libGLdispatch", "libEGL", "libOpenGL", "libGLES",
        "libgallium", "libnvidia", "libdrm",        "libgbm", "libglapi",  "libLLVM"};
    for (std::string_view p : prefixes)
        if (StartsWith(FileName, p)) return true;
    return FileName.find("_dri.so") != std::string_view::npos;
}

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

std::vector<std::pair<std::string, std::string>>
NormalisedSelection(const std::vector<std::pair<std::string, std::string>>& Environment) {
    std::vector<std::pair<std::string, std::string>> selection;
    for (const char* name : DriverSelectionVariables()) {
        const char* value = Lookup(Environment, name);
        if (value == nullptr || *value == '\0') continue;
        const std::string_view n = name;
        std::string normal;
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
        if (!normal.empty()) selection.emplace_back(name, normal);
    }
    return selection;
}

std::vector<std::string> DriverFiles(const TGLDriverSources& Sources) {
    std::set<std::string> files(Sources.Loaded.begin(), Sources.Loaded.end());
    const auto variable = [&](const char* name) -> std::string_view {
        const char* value = Lookup(Sources.Environment, name);
        return value ? value : "";
    };
    for (const std::string& entry : Split(variable("LD_PRELOAD"), ": \t"))
        if (entry.find('/') != std::string::npos) files.insert(entry);
    std::vector<std::string> libraryFolders = Sources.LibraryFolders;
    for (const std::string& folder : Split(variable("LD_LIBRARY_PATH"), ":"))
        if (folder.front() == '/') libraryFolders.push_back(folder);
    for (const std::string& folder : libraryFolders)
        AddFilesIn(
            folder,
            [](std::string_view name) {
                return (StartsWith(name, "libGLX_") || StartsWith(name, "libEGL_") ||
                        StartsWith(name, "libgallium")) &&
                       name.find(".so") != std::string_view::npos;
            },
            files);
    std::vector<std::string> driFolders = Split(variable("LIBGL_DRIVERS_PATH"), ":");
    if (driFolders.empty())
        for (const std::string& folder : libraryFolders) driFolders.push_back(folder + "/dri");
    for (const std::string& folder : driFolders)
        AddFilesIn(
            folder, [](std::string_view name) { return EndsWith(name, ".so"); }, files);
    std::vector<std::string> eglFolders = Split(variable("__EGL_VENDOR_LIBRARY_DIRS"), ":");
    if (eglFolders.empty()) eglFolders = Sources.EglVendorFolders;
    for (const std::string& folder : eglFolders)
        AddFilesIn(
            folder, [](std::string_view name) { return EndsWith(name, ".json"); }, files);
    for (const std::string& file : Split(variable("__EGL_VENDOR_LIBRARY_FILENAMES"), ":")) files.insert(file);

    std::vector<std::string> regular;
    for (const std::string& file : files)
        if (file.front() == '/' && file.find('\n') == std::string::npos && RegularFileStat(file))
            regular.push_back(file);
    return regular;
}

TGLDriverIdentity DriverIdentity(const TGLDriverSources& Sources, std::vector<TGLFileDigest>& Cache) {
    TGLDriverIdentity identity;
    std::string material = "selection\n";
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
        const auto cached = std::find_if(Cache.begin(), Cache.end(), [&](const TGLFileDigest& c) {
            return c.Path == path && c.Device == entry.Device && c.Inode == entry.Inode &&
                   c.Size == entry.Size && c.ModifiedNs == entry.ModifiedNs && c.Digest.size() == 64 &&
                   IsHex(c.Digest);
        });
        const auto sameFile = std::make_tuple(entry.Device, entry.Inode, entry.Size, entry.ModifiedNs);
        if (cached != Cache.end()) {
            entry.Digest = cached->Digest;
        } else if (const auto known = byInode.find(sameFile); known != byInode.end()) {
            entry.Digest = known->second;
        } else if (std::optional<std::string> digest = FileDigest(path, *stat)) {
            entry = {path, stat->Device, stat->Inode, stat->Size, stat->ModifiedNs, *digest};
        }
        if (entry.Digest.empty()) {
            const std::string name = path.substr(path.rfind('/') + 1);
            digests.insert("unreadable " + name);
            identity.Text += " " + path + " (unreadable)";
            continue;
        }
        byInode.emplace(std::make_tuple(entry.Device, entry.Inode, entry.Size, entry.ModifiedNs),
                        entry.Digest);
        digests.insert(entry.Digest);
        identity.Text += " " + path + " (" + entry.Digest.substr(0, 12) + ")";
        found.push_back(std::move(entry));
    }
    material += "files\n";
    for (const std::string& digest : digests) material += digest + "\n";
    identity.Key = Win::Sha256Hex(material);
    Cache = std::move(found);
    return identity;
}

namespace {

struct TLoadedObjects {
    std::vector<std::string> All;
};

int AddLoadedObject(dl_phdr_info* info, size_t, void* data) {
    if (info->dlpi_name != nullptr && info->dlpi_name[0] == '/')
        static_cast<TLoadedObjects*>(data)->All.emplace_back(info->dlpi_name);
    return 0;
}

std::string FileName(const std::string& Path) {
    return Path.substr(Path.rfind('/') + 1);
}

std::string RealFolderOf(const std::string& Path) {
    const std::string folder = Path.substr(0, Path.rfind('/'));
    char resolved[PATH_MAX];
    return ::realpath(folder.c_str(), resolved) ? std::string(resolved) : folder;
}

} // namespace

TGLDriverSources TGLDriverSources::OfThisProcess() {
    TGLDriverSources sources;
    for (const char* name : DriverSelectionVariables())
        if (const char* value = std::getenv(name)) sources.Environment.emplace_back(name, value);
    TLoadedObjects loaded;
    dl_iterate_phdr(AddLoadedObject, &loaded);
    std::set<std::string> preloadedNames;
    if (const char* preload = std::getenv("LD_PRELOAD"))
        for (const std::string& entry : Split(preload, ": \t"))
            if (entry.find('/') == std::string::npos) preloadedNames.insert(entry);
    std::set<std::string> folders;
    std::string cFolder;
    for (const std::string& path : loaded.All) {
        const std::string name = FileName(path);
        if (IsDriverLibrary(name)) {
            sources.Loaded.push_back(path);
            folders.insert(RealFolderOf(path));
        } else if (preloadedNames.count(name) != 0) {
            sources.Loaded.push_back(path);
        }
        if (StartsWith(name, "libc.so")) cFolder = RealFolderOf(path);
    }
    if (folders.empty() && !cFolder.empty()) folders.insert(cFolder);
    sources.LibraryFolders.assign(folders.begin(), folders.end());
    sources.EglVendorFolders = {"/etc/glvnd/egl_vendor.d", "/usr/share/glvnd/egl_vendor.d"};
    return sources;
}

TGLDriverIdentity DriverIdentityOfThisProcess(std::vector<TGLFileDigest>& Cache) {
    return DriverIdentity(TGLDriverSources::OfThisProcess(), Cache);
}

// ---------------------------------------------------------------------------------------------
// The record's text

bool IsRecordToken(std::string_view Token) {
    return !Token.empty() && Token.size() <= 64 && std::all_of(Token.begin(), Token.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '.' || c == ':' || c == '-';
    });
}

std::string VerdictLinePrefix(const std::string& Key, std::int64_t Since) {
    return "verdict " + Key + " " + std::to_string(Since) + " 0 ";
}

std::string RecordText(const TGLRecord& Record) {
    std::string out = std::string(kRecordHeading) + "\n";
    out += "# Written by the program: the graphics drivers that ended a start inside a call of theirs\n"
           "# (verdict), a start at a first call (open), the verdicts taken back (cleared), the digests\n"
           "# of the driver's files (digest).\n";
    for (const TGLVerdict& v : Record.Verdicts) {
        out += VerdictLinePrefix(v.Driver, v.Since);
        out.resize(out.size() - 2); // the prefix counts no start yet
        out +=
            std::to_string(v.Starts) + " " + (IsHow(v.How) ? v.How : "ended") + " " + AsToken(v.Call) + "\n";
        if (!v.Strings.empty())
            out += "strings " + v.Driver + " " + std::to_string(v.Since) + " " + Escaped(v.Strings) + "\n";
    }
    if (Record.Open)
        out += "open " + Record.Open->Driver + " " + std::to_string(Record.Open->Since) + " " +
               AsToken(Record.Open->Call) + "\n";
    for (const TGLCleared& c : Record.Cleared)
        out += "cleared " + c.Driver + " " + std::to_string(c.Since) + "\n";
    for (const TGLFileDigest& d : Record.Digests)
        out += "digest " + std::to_string(d.Device) + " " + std::to_string(d.Inode) + " " +
               std::to_string(d.Size) + " " + std::to_string(d.ModifiedNs) + " " + d.Digest + " " +
               Escaped(d.Path) + "\n";
    return out;
}

std::optional<TGLRecord> RecordFromText(std::string_view Text) {
    size_t begin = 0;
    auto nextLine = [&](std::string_view& line) {
        if (begin >= Text.size()) return false;
        const size_t end = std::min(Text.find('\n', begin), Text.size());
        line = Text.substr(begin, end - begin);
        begin = end + 1;
        return true;
    };
    std::string_view line;
    if (!nextLine(line) || line != kRecordHeading) return std::nullopt;
    TGLRecord record;
    std::vector<TGLOpenMark> marks;
    std::vector<std::tuple<std::string, std::int64_t, std::string>> strings;
    while (nextLine(line)) {
        if (line.empty() || line.front() == '#') continue;
        const size_t space = line.find(' ');
        const std::string_view kind = line.substr(0, space);
        const std::string_view rest =
            space == std::string_view::npos ? std::string_view() : line.substr(space + 1);
        if (kind == "strings" || kind == "digest") {
            // Fields, then the rest of the line as a value.
            const size_t fields = kind == "strings" ? 2 : 5;
            std::vector<std::string_view> parts;
            size_t at = 0;
            while (parts.size() < fields) {
                const size_t end = rest.find(' ', at);
                if (end == std::string_view::npos) return std::nullopt;
                parts.push_back(rest.substr(at, end - at));
                at = end + 1;
            }
            const std::string value = Unescaped(rest.substr(at));
            if (kind == "strings") {
                std::int64_t since = 0;
                if (!IsHex(parts[0]) || !Number(parts[1], since)) return std::nullopt;
                strings.emplace_back(std::string(parts[0]), since, value);
            } else {
                TGLFileDigest d;
                if (!Number(parts[0], d.Device) || !Number(parts[1], d.Inode) || !Number(parts[2], d.Size) ||
                    !Number(parts[3], d.ModifiedNs) || parts[4].size() != 64 || !IsHex(parts[4]) ||
                    value.empty() || value.front() != '/')
                    return std::nullopt;
                d.Digest = parts[4];
                d.Path = value;
                record.Digests.push_back(std::move(d));
            }
            continue;
        }
        const std::vector<std::string> f = Split(rest, " ");
        if (rest.empty() || rest.front() == ' ' || rest.back() == ' ' ||
            rest.find("  ") != std::string_view::npos)
            return std::nullopt;
        if (kind == "verdict") {
            TGLVerdict v;
            if (f.size() != 5 || !IsHex(f[0]) || !Number(f[1], v.Since) || !Number(f[2], v.Starts) ||
                !IsHow(f[3]) || !IsRecordToken(f[4]))
                return std::nullopt;
            v.Driver = f[0];
            v.How = f[3];
            v.Call = f[4];
            record.Verdicts.push_back(std::move(v));
        } else if (kind == "open") {
            TGLOpenMark m;
            if (f.size() != 3 || !IsHex(f[0]) || !Number(f[1], m.Since) || !IsRecordToken(f[2]))
                return std::nullopt;
            m.Driver = f[0];
            m.Call = f[2];
            marks.push_back(std::move(m));
        } else if (kind == "cleared") {
            TGLCleared c;
            if (f.size() != 2 || !IsHex(f[0]) || !Number(f[1], c.Since)) return std::nullopt;
            c.Driver = f[0];
            record.Cleared.push_back(std::move(c));
        } else {
            return std::nullopt;
        }
    }
    record.Verdicts = NewestPerDriver(record.Verdicts);
    record.Cleared = NewestPerDriver(record.Cleared);
    for (TGLVerdict& v : record.Verdicts)
        for (const auto& [driver, since, text] : strings)
            if (driver == v.Driver && since == v.Since) v.Strings = text;
    for (const TGLOpenMark& m : marks)
        if (!record.Open || m.Since >= record.Open->Since) record.Open = m;
    return record;
}

TGLRecord MergedRecords(const std::vector<TGLRecord>& Records) {
    TGLRecord merged;
    std::vector<TGLVerdict> verdicts;
    std::vector<TGLCleared> cleared;
    for (const TGLRecord& r : Records) {
        verdicts.insert(verdicts.end(), r.Verdicts.begin(), r.Verdicts.end());
        cleared.insert(cleared.end(), r.Cleared.begin(), r.Cleared.end());
        if (r.Open && (!merged.Open || r.Open->Since > merged.Open->Since)) merged.Open = r.Open;
        for (const TGLFileDigest& d : r.Digests)
            if (std::none_of(merged.Digests.begin(), merged.Digests.end(),
                             [&](const TGLFileDigest& m) { return m.Path == d.Path; }))
                merged.Digests.push_back(d);
    }
    // Of equal times the first file's: it is the one a start writes.
    std::reverse(verdicts.begin(), verdicts.end());
    std::reverse(cleared.begin(), cleared.end());
    merged.Verdicts = NewestPerDriver(verdicts);
    merged.Cleared = NewestPerDriver(cleared);
    return merged;
}

// ---------------------------------------------------------------------------------------------
// The rules

TGLRecord Settled(TGLRecord Record, std::int64_t) {
    if (Record.Open) {
        const TGLOpenMark mark = *Record.Open;
        Record.Open.reset();
        const bool told =
            std::any_of(Record.Verdicts.begin(), Record.Verdicts.end(), [&](const TGLVerdict& v) {
                return v.Driver == mark.Driver && v.Since >= mark.Since;
            });
        if (!told) {
            // A mark left standing is what the start that wrote it did last: it outweighs a verdict
            // taken back before.
            std::erase_if(Record.Cleared, [&](const TGLCleared& c) { return c.Driver == mark.Driver; });
            AddVerdict(Record, TGLVerdict{mark.Driver, mark.Since, 0, "ended", mark.Call, {}});
        }
    }
    std::erase_if(Record.Verdicts, [&](const TGLVerdict& v) { return TakenBack(Record, v); });
    Record.Verdicts = NewestPerDriver(Record.Verdicts);
    Record.Cleared = NewestPerDriver(Record.Cleared);
    return Record;
}

std::optional<TGLVerdict> VerdictOn(const TGLRecord& Record, const std::string& Driver) {
    std::optional<TGLVerdict> newest;
    for (const TGLVerdict& v : Record.Verdicts)
        if (v.Driver == Driver && !TakenBack(Record, v) && (!newest || v.Since > newest->Since)) newest = v;
    return newest;
}

TGLDecision Decide(const TGLRecord& Record, const TGLDriverIdentity& Driver, std::int64_t Now) {
    const std::optional<TGLVerdict> verdict = VerdictOn(Settled(Record, Now), Driver.Key);
    if (!verdict) return TGLDecision::Use;
    const bool expired =
        verdict->Starts >= kGLRetryAfterStarts || Now - verdict->Since >= kGLRetryAfterSeconds;
    return expired ? TGLDecision::Retry : TGLDecision::Off;
}

void CountStartWithoutOpenGL(TGLRecord& Record, const std::string& Driver) {
    TGLVerdict* newest = nullptr;
    for (TGLVerdict& v : Record.Verdicts)
        if (v.Driver == Driver && !TakenBack(Record, v) && (!newest || v.Since > newest->Since)) newest = &v;
    if (newest && newest->Starts < INT32_MAX) ++newest->Starts;
}

void RemoveVerdict(TGLRecord& Record, const std::string& Driver, std::int64_t Now) {
    std::erase_if(Record.Verdicts, [&](const TGLVerdict& v) { return v.Driver == Driver; });
    if (Record.Open && Record.Open->Driver == Driver) Record.Open.reset();
    std::erase_if(Record.Cleared, [&](const TGLCleared& c) { return c.Driver == Driver; });
    Record.Cleared.push_back({Driver, Now});
    Record.Cleared = NewestPerDriver(Record.Cleared);
}

void AddVerdict(TGLRecord& Record, TGLVerdict Verdict) {
    std::erase_if(Record.Verdicts, [&](const TGLVerdict& v) { return v.Driver == Verdict.Driver; });
    std::erase_if(Record.Cleared,
                  [&](const TGLCleared& c) { return c.Driver == Verdict.Driver && c.Since > Verdict.Since; });
    Record.Verdicts.push_back(std::move(Verdict));
    Record.Verdicts = NewestPerDriver(Record.Verdicts);
}

// ---------------------------------------------------------------------------------------------
// The files

std::vector<std::filesystem::path> TGLRecordFiles::FilesIn(const std::filesystem::path& ConfigFolder,
                                                           const std::filesystem::path& CacheFolder,
                                                           const std::filesystem::path& RuntimeFolder) {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path inProgramFolder =
        std::filesystem::path(".quelvo") / "Helmquad" / "OpenGLStart.guard";
    for (const std::filesystem::path& folder : {ConfigFolder, CacheFolder, RuntimeFolder})
        if (!folder.empty()) files.push_back(folder / inProgramFolder);
    return files;
}

std::vector<std::filesystem::path>
TGLRecordFiles::FilesOfThisUser(const std::filesystem::path& ConfigFolder) {
    auto absolute = [](const char* value) {
        const std::filesystem::path folder = value ? value : "";
        return folder.is_absolute() ? folder : std::filesystem::path();
    };
    std::filesystem::path cache = absolute(std::getenv("XDG_CACHE_HOME"));
    if (cache.empty()) {
        const std::filesystem::path home = absolute(std::getenv("HOME"));
        if (!home.empty()) cache = home / ".cache";
    }
    return FilesIn(ConfigFolder, cache, absolute(std::getenv("XDG_RUNTIME_DIR")));
}

namespace {

// Whether something other than a regular file stands at the place (a link, a folder, a pipe).
bool SomethingElseAt(const std::filesystem::path& File) {
    struct stat st {};
    return ::lstat(File.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

bool IsRegularFile(const std::filesystem::path& File) {
    struct stat st {};
    return ::lstat(File.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The text of a regular file (a pipe or device is not opened for reading: it could block).
std::optional<std::string> ReadRegularFile(const std::filesystem::path& File) {
    if (!IsRegularFile(File)) return std::nullopt;
    const int fd = ::open(File.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> text;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.emplace();
        char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text->append(buffer, static_cast<size_t>(n));
            if (text->size() > (1u << 20)) break;
        }
    }
    ::close(fd);
    return text;
}

} // namespace

TGLRecordRead TGLRecordFiles::ReadRecord() const {
    TGLRecordRead read;
    std::vector<TGLRecord> records;
    for (const std::filesystem::path& file : FFiles) {
        const std::optional<std::string> text = ReadRegularFile(file);
        if (!text) continue;
        read.Found = true;
        if (std::optional<TGLRecord> record = RecordFromText(*text)) {
            records.push_back(std::move(*record));
        } else {
            read.Unreadable.push_back(file.string());
            Win::LogFailure("OpenGL driver record unreadable, taken as none: " + file.string());
        }
    }
    read.Record = MergedRecords(records);
    return read;
}

std::optional<std::string> TGLRecordFiles::Read() const {
    for (const std::filesystem::path& file : FFiles)
        if (std::optional<std::string> text = ReadRegularFile(file)) return text;
    return std::nullopt;
}

bool TGLRecordFiles::Write(const std::string& Text) const {
    std::string failures;
    for (size_t i = 0; i < FFiles.size(); ++i) {
        const std::filesystem::path& file = FFiles[i];
        if (SomethingElseAt(file)) {
            failures += " " + file.string() + ": not a regular file;";
            continue;
        }
        if (ReadRegularFile(file) != Text) {
            std::error_code ec;
            std::filesystem::create_directories(file.parent_path(), ec);
            try {
                Win::WriteFileSafely(file.string(),
                                     std::span(reinterpret_cast<const uint8_t*>(Text.data()), Text.size()));
            } catch (const std::exception& e) {
                failures += " " + file.string() + ": " + e.what() + ";";
                continue;
            }
        }
        FWrittenAt = i;
        // Its verdicts are in this text (it was read with the others), and it would outlast it.
        for (size_t j = i + 1; j < FFiles.size(); ++j)
            if (IsRegularFile(FFiles[j])) ::unlink(FFiles[j].c_str());
        return true;
    }
    FWrittenAt.reset();
    Win::LogFailure("OpenGL driver record not written:" +
                    (failures.empty() ? std::string(" no folder for it") : failures));
    return false;
}

std::optional<TGLSignalWrite> TGLRecordFiles::PrepareSignalWrite() const {
    std::optional<size_t> at = FWrittenAt;
    for (size_t i = 0; !at && i < FFiles.size(); ++i) {
        std::error_code ec;
        std::filesystem::create_directories(FFiles[i].parent_path(), ec);
        if (!SomethingElseAt(FFiles[i]) && ::access(FFiles[i].parent_path().c_str(), W_OK | X_OK) == 0)
            at = i;
    }
    if (!at || *at >= FFiles.size()) return std::nullopt;
    char resolved[PATH_MAX];
    const std::filesystem::path parent = FFiles[*at].parent_path();
    if (::realpath(parent.c_str(), resolved) == nullptr) return std::nullopt;
    TGLSignalWrite target;
    target.Folder = resolved;
    const std::string base = FFiles[*at].filename().string();
    target.File = target.Folder + "/" + base;
    static constexpr std::string_view letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    std::string name = Win::SaveTemporaryStem(base);
    for (int i = 0; i < 6; ++i) name += letters[random() % letters.size()];
    target.Temporary = target.Folder + "/" + name;
    return target;
}
