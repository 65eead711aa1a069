// The OpenGL start guard: the driver record, the spans and the watchdog.
#include "platform/scene/GLStartGuard.h"

#include "platform/win/FailureLog.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <link.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct TSpanNames {
    TGLSpan Span;
    const char* Name;
    const char* Text;
};
constexpr std::array<TSpanNames, kGLSpanCount> kSpans = {{
    {TGLSpan::Contexts, "contexts", "making the first OpenGL contexts"},
    {TGLSpan::DrawingFrame, "drawing-frame", "drawing a view's first frame"},
    {TGLSpan::Picture, "picture", "using a picture buffer for the first time"},
}};

constexpr std::string_view kRecordHeading = "Quelvo OpenGL driver record 2";

} // namespace

const char* GLSpanName(TGLSpan Span) {
    return kSpans[static_cast<size_t>(Span)].Name;
}

const char* GLSpanText(TGLSpan Span) {
    return kSpans[static_cast<size_t>(Span)].Text;
}

std::optional<TGLSpan> GLSpanNamed(std::string_view Name) {
    for (const TSpanNames& s : kSpans)
        if (Name == s.Name) return s.Span;
    // Earlier releases composed the view's first frame into the window as a span of its own.
    if (Name == "window-frame") return TGLSpan::DrawingFrame;
    return std::nullopt;
}

std::optional<TGLDriverFile> DriverFileNow(const std::string& Path) {
    struct stat st {};
    if (Path.empty() || stat(Path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    TGLDriverFile file;
    file.Path = Path;
    file.Device = static_cast<std::uint64_t>(st.st_dev);
    file.Inode = static_cast<std::uint64_t>(st.st_ino);
    file.Size = static_cast<std::uint64_t>(st.st_size);
    file.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    return file;
}

bool IsDriverLibrary(std::string_view FileName) {
    // The dispatch and vendor libraries (libGL, libGLX, libGLX_<vendor>, libGLdispatch, libEGL,
    // libOpenGL, libGLES), the drivers (<name>_dri.so, the gallium and vendor driver libraries)
    // and what they load for the hardware (drm, gbm, the shader compiler).
    static constexpr std::array<std::string_view, 12> prefixes = {
        "libGL.",     "libGLX",    "libGLdispatch", "libEGL", "libOpenGL", "libGLES",
        "libgallium", "libnvidia", "libdrm",        "libgbm", "libglapi",  "libLLVM"};
    for (std::string_view p : prefixes)
        if (FileName.substr(0, p.size()) == p) return true;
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
                                                   "__NV_PRIME_RENDER_OFFLOAD",
                                                   "DRI_PRIME",
                                                   "QT_XCB_GL_INTEGRATION",
                                                   "QT_OPENGL",
                                                   "QT_QPA_PLATFORM",
                                                   "DISPLAY",
                                                   "WAYLAND_DISPLAY"};
    return names;
}

namespace {

int AddLoadedDriverLibrary(dl_phdr_info* info, size_t, void* data) {
    const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
    const size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && IsDriverLibrary(path.substr(slash + 1)))
        static_cast<std::vector<std::string>*>(data)->emplace_back(path);
    return 0;
}

} // namespace

TGLDriverIdentity TGLDriverIdentity::OfThisProcess(const std::vector<std::string>& Also) {
    TGLDriverIdentity identity;
    for (const char* name : DriverSelectionVariables())
        if (const char* value = std::getenv(name)) identity.Environment.emplace_back(name, value);
    std::vector<std::string> paths = Also;
    dl_iterate_phdr(AddLoadedDriverLibrary, &paths);
    if (const char* preload = std::getenv("LD_PRELOAD")) {
        std::string entry;
        std::istringstream entries(preload);
        // Entries are separated by blanks or colons; only those with a path name a file.
        while (std::getline(entries, entry, ':')) {
            std::istringstream words(entry);
            std::string word;
            while (words >> word)
                if (word.find('/') != std::string::npos) paths.push_back(word);
        }
    }
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    for (const std::string& path : paths)
        if (path.find('\n') == std::string::npos)
            if (std::optional<TGLDriverFile> file = DriverFileNow(path)) identity.Files.push_back(*file);
    return identity;
}

bool SameDriver(const TGLDriverIdentity& Recorded, const TGLDriverIdentity& Now) {
    return Recorded.Environment == Now.Environment && Recorded.Files == Now.Files;
}

namespace {

// A value on one line: backslashes and line ends escaped.
std::string Escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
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

std::string Unescaped(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char next = text[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

} // namespace

std::string RecordText(const TGLDriverRecord& Record) {
    std::ostringstream out;
    out << kRecordHeading << "\n"
        << "# Written by the program at each start that uses OpenGL. While spans are open, the\n"
        << "# graphics driver is at a first use; a start that finds them still open runs without\n"
        << "# OpenGL until the driver below has changed.\n";
    out << "open";
    for (TGLSpan span : Record.OpenSpans) out << ' ' << GLSpanName(span);
    out << "\n";
    if (!Record.Driver.Strings.empty()) out << "strings " << Escaped(Record.Driver.Strings) << "\n";
    for (const auto& [name, value] : Record.Driver.Environment)
        out << "env " << name << '=' << Escaped(value) << "\n";
    for (const TGLDriverFile& f : Record.Driver.Files)
        out << "file " << f.Device << ' ' << f.Inode << ' ' << f.Size << ' ' << f.ModifiedNs << ' ' << f.Path
            << "\n";
    return out.str();
}

std::optional<TGLDriverRecord> RecordFromText(std::string_view Text) {
    std::istringstream in{std::string(Text)};
    std::string line;
    if (!std::getline(in, line) || line != kRecordHeading) return std::nullopt;
    TGLDriverRecord record;
    bool openSeen = false;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const size_t space = line.find(' ');
        const std::string key = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (key == "open") {
            if (openSeen) return std::nullopt;
            openSeen = true;
            std::istringstream names(rest);
            std::string name;
            while (names >> name) {
                const std::optional<TGLSpan> span = GLSpanNamed(name);
                if (!span) return std::nullopt;
                record.OpenSpans.push_back(*span);
            }
        } else if (key == "strings") {
            record.Driver.Strings = Unescaped(rest);
        } else if (key == "env") {
            const size_t equals = rest.find('=');
            if (equals == std::string::npos || equals == 0) return std::nullopt;
            record.Driver.Environment.emplace_back(rest.substr(0, equals),
                                                   Unescaped(rest.substr(equals + 1)));
        } else if (key == "file") {
            std::istringstream fields(rest);
            TGLDriverFile file;
            if (!(fields >> file.Device >> file.Inode >> file.Size >> file.ModifiedNs) || fields.get() != ' ')
                return std::nullopt;
            std::getline(fields, file.Path);
            if (file.Path.empty() || file.Path[0] != '/') return std::nullopt;
            record.Driver.Files.push_back(file);
        } else {
            return std::nullopt;
        }
    }
    if (!openSeen) return std::nullopt;
    return record;
}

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

bool IsRegularFile(const std::filesystem::path& File) {
    struct stat st {};
    return lstat(File.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The text of a regular file (a pipe or device is not opened for reading: it could block).
std::optional<std::string> ReadRegularFile(const std::filesystem::path& File) {
    if (!IsRegularFile(File)) return std::nullopt;
    const int fd = open(File.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    struct stat st {};
    std::optional<std::string> text;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        text.emplace();
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            text->append(buffer, static_cast<size_t>(n));
            if (text->size() > (1u << 20)) break;
        }
    }
    close(fd);
    return text;
}

// Writes the text atomically: beside the file under a name of this process, then renamed over it.
// errno tells why when it fails.
bool WriteRecordFile(const std::filesystem::path& File, const std::string& Text) {
    std::error_code ec;
    std::filesystem::create_directories(File.parent_path(), ec);
    struct stat st {};
    if (lstat(File.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        errno = EEXIST; // something else is at its place: it stays
        return false;
    }
    const std::filesystem::path temporary =
        File.parent_path() / (File.filename().string() + "." + std::to_string(getpid()) + ".tmp");
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool written = fd >= 0;
    if (written) {
        size_t done = 0;
        while (written && done < Text.size()) {
            const ssize_t n = write(fd, Text.data() + done, Text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            written = n > 0;
            if (written) done += static_cast<size_t>(n);
        }
        written = close(fd) == 0 && written;
    }
    if (written) written = std::rename(temporary.c_str(), File.c_str()) == 0;
    if (!written) {
        const int err = errno;
        unlink(temporary.c_str());
        errno = err;
    }
    return written;
}

} // namespace

std::optional<std::string> TGLRecordFiles::Read() const {
    for (const std::filesystem::path& file : FFiles)
        if (std::optional<std::string> text = ReadRegularFile(file)) return text;
    return std::nullopt;
}

bool TGLRecordFiles::Write(const std::string& Text) const {
    std::string failures;
    for (size_t i = 0; i < FFiles.size(); ++i) {
        if (!WriteRecordFile(FFiles[i], Text)) {
            failures += " " + FFiles[i].string() + ": " + std::strerror(errno) + ";";
            continue;
        }
        // The record of an earlier start in a later folder would be found first no longer, but
        // it would still be found once this one is gone.
        for (size_t j = i + 1; j < FFiles.size(); ++j)
            if (IsRegularFile(FFiles[j])) unlink(FFiles[j].c_str());
        return true;
    }
    Win::LogFailure("OpenGL start guard not written:" +
                    (failures.empty() ? std::string(" no folder for it") : failures));
    return false;
}

TGLStartGuard::TGLStartGuard(TGLRecordFiles Files, std::chrono::milliseconds Limit)
    : FFiles(std::move(Files)), FLimit(Limit) {}

TGLStartGuard::~TGLStartGuard() {
    bool wasOpen = false;
    {
        std::lock_guard lock(FMutex);
        FStopping = true;
        for (int& open : FOpen) {
            wasOpen = wasOpen || open > 0;
            open = 0;
        }
        FDeadline.reset();
    }
    FWake.notify_all();
    if (FWatchdog.joinable()) FWatchdog.join();
    if (wasOpen && FActive) WriteRecord(false);
    if (InstalledGLStartGuard() == this) InstallGLStartGuard(nullptr);
}

TGLVerdict TGLStartGuard::Verdict() {
    if (FVerdict) return *FVerdict;
    const std::optional<std::string> text = FFiles.Read();
    if (!text) return *(FVerdict = TGLVerdict::None);
    FFound = RecordFromText(*text);
    if (!FFound) return *(FVerdict = TGLVerdict::Unreadable);
    for (const TGLDriverFile& f : FFound->Driver.Files) FKnownFiles.push_back(f.Path);
    if (FFound->OpenSpans.empty()) return *(FVerdict = TGLVerdict::None);
    const bool same = SameDriver(FFound->Driver, TGLDriverIdentity::OfThisProcess(FKnownFiles));
    return *(FVerdict = same ? TGLVerdict::ThisDriver : TGLVerdict::OtherDriver);
}

std::string TGLStartGuard::VerdictSpans() const {
    std::string names;
    if (FFound)
        for (TGLSpan span : FFound->OpenSpans)
            names += (names.empty() ? "" : ", ") + std::string(GLSpanText(span));
    return names;
}

std::string TGLStartGuard::VerdictStrings() const {
    return FFound ? FFound->Driver.Strings : std::string();
}

void TGLStartGuard::KeepVerdict() {
    if (Verdict() != TGLVerdict::Unreadable) return;
    TGLDriverRecord record;
    record.OpenSpans = {TGLSpan::Contexts}; // which one is not known: the first
    record.Driver = TGLDriverIdentity::OfThisProcess();
    FFiles.Write(RecordText(record));
}

void TGLStartGuard::Activate() {
    std::lock_guard lock(FMutex);
    if (FActive) return;
    FActive = true;
    FWatchdog = std::thread([this] { Watch(); });
}

TGLStartGuard::TState TGLStartGuard::State() const {
    std::lock_guard lock(FMutex);
    if (!FActive) return TState::Idle;
    const bool open = std::any_of(std::begin(FOpen), std::end(FOpen), [](int n) { return n > 0; });
    if (!open) return TState::Clear;
    return FUnguarded ? TState::Unguarded : TState::Open;
}

std::optional<TGLSpan> TGLStartGuard::WatchedSpanLocked() const {
    for (const TSpanNames& s : kSpans)
        if (FOpen[static_cast<int>(s.Span)] > 0) return s.Span;
    return std::nullopt;
}

bool TGLStartGuard::WatchedLocked() const {
    return WatchedSpanLocked().has_value();
}

bool TGLStartGuard::Watched() const {
    std::lock_guard lock(FMutex);
    return FActive && WatchedLocked();
}

void TGLStartGuard::ArmOrDisarm(std::unique_lock<std::mutex>&) {
    // Each opening or closing is progress: the clock starts anew.
    if (WatchedLocked())
        FDeadline = std::chrono::steady_clock::now() + FLimit;
    else
        FDeadline.reset();
    FWake.notify_all();
}

bool TGLStartGuard::Begin(TGLSpan Span) {
    {
        std::unique_lock lock(FMutex);
        if (!FActive) return true;
        ++FOpen[static_cast<int>(Span)];
        ArmOrDisarm(lock);
    }
    WriteRecord(true);
    std::lock_guard lock(FMutex);
    return !FUnguarded;
}

void TGLStartGuard::End(TGLSpan Span) {
    bool nowClear = false;
    {
        std::unique_lock lock(FMutex);
        int& open = FOpen[static_cast<int>(Span)];
        if (!FActive || open == 0) return;
        --open;
        nowClear = std::all_of(std::begin(FOpen), std::end(FOpen), [](int n) { return n == 0; });
        ArmOrDisarm(lock);
    }
    WriteRecord(!nowClear);
}

void TGLStartGuard::DriverStrings(std::string Strings) {
    bool open = false;
    {
        std::lock_guard lock(FMutex);
        FStrings = std::move(Strings);
        open = FActive && std::any_of(std::begin(FOpen), std::end(FOpen), [](int n) { return n > 0; });
    }
    if (open) WriteRecord(true);
}

void TGLStartGuard::NotTheDriver() {
    {
        std::unique_lock lock(FMutex);
        if (!FActive) return;
        for (int& open : FOpen) open = 0;
        ArmOrDisarm(lock);
    }
    WriteRecord(false);
}

int TGLStartGuard::OpenCount(TGLSpan Span) const {
    std::lock_guard lock(FMutex);
    return FOpen[static_cast<int>(Span)];
}

void TGLStartGuard::WriteRecord(bool open) {
    TGLDriverRecord record;
    {
        std::lock_guard lock(FMutex);
        if (open)
            for (const TSpanNames& s : kSpans)
                if (FOpen[static_cast<int>(s.Span)] > 0) record.OpenSpans.push_back(s.Span);
        record.Driver.Strings = FStrings;
    }
    const TGLDriverIdentity now = TGLDriverIdentity::OfThisProcess(FKnownFiles);
    record.Driver.Environment = now.Environment;
    record.Driver.Files = now.Files;
    // The same record as the last one written stands already.
    std::string text = RecordText(record);
    if (FWritten && *FWritten == text) return;
    const bool written = FFiles.Write(text);
    if (written)
        FWritten = std::move(text);
    else
        FWritten.reset();
    std::lock_guard lock(FMutex);
    FUnguarded = open && !written;
    for (const TGLDriverFile& f : record.Driver.Files)
        if (std::find(FKnownFiles.begin(), FKnownFiles.end(), f.Path) == FKnownFiles.end())
            FKnownFiles.push_back(f.Path);
}

namespace {

// Ends the process from the watchdog's thread: only calls that need no lock another thread may hold.
[[noreturn]] void EndStalledStart(const char* what) {
    char line[512];
    size_t n = 0;
    auto add = [&](const char* text) {
        while (text && *text && n < sizeof line - 1) line[n++] = *text++;
    };
    add("OpenGL start stalled in the graphics driver while ");
    add(what);
    add(": the start ends, and the next starts run without OpenGL until the driver changes\n");
    ssize_t ignored = write(STDERR_FILENO, line, n);
    (void)ignored;
    _exit(TGLStartGuard::kStalledInDriver);
}

} // namespace

void TGLStartGuard::Watch() {
    std::unique_lock lock(FMutex);
    while (!FStopping) {
        if (!FDeadline) {
            FWake.wait(lock);
            continue;
        }
        const std::chrono::steady_clock::time_point deadline = *FDeadline;
        if (FWake.wait_until(lock, deadline) != std::cv_status::timeout) continue;
        if (FStopping || !FDeadline || *FDeadline != deadline || !WatchedLocked()) continue;
        EndStalledStart(GLSpanText(*WatchedSpanLocked()));
    }
}

namespace {
TGLStartGuard*& Installed() {
    static TGLStartGuard* guard = nullptr;
    return guard;
}
} // namespace

void InstallGLStartGuard(TGLStartGuard* Guard) {
    Installed() = Guard;
}

TGLStartGuard* InstalledGLStartGuard() {
    return Installed();
}

TGLGuardedSpan::TGLGuardedSpan(TGLSpan Span) : FSpan(Span), FGuard(InstalledGLStartGuard()) {
    if (FGuard) FGuard->Begin(FSpan);
}

TGLGuardedSpan::~TGLGuardedSpan() {
    if (FGuard) FGuard->End(FSpan);
}
