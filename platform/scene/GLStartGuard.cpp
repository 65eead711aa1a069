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

namespace {

int AddLoadedDriverLibrary(dl_phdr_info* info, size_t, void* data) {
    const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
    const size_t slash = path.rfind('/');
    if (slash != std::string_view::npos && IsDriverLibrary(path.substr(slash + 1)))
        static_cast<std::vector<std::string>*>(data)->emplace_back(path);
    return 0;
}

} // namespace

TGLDriverFileSet TGLDriverFileSet::OfThisProcess(const std::vector<std::string>& Also) {
    TGLDriverFileSet identity;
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

bool SameDriver(const TGLDriverFileSet& Recorded, const TGLDriverFileSet& Now) {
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

std::string GuardRecordText(const TGLDriverRecord& Record) {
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

std::optional<TGLDriverRecord> GuardRecordFromText(std::string_view Text) {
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

TGLStartVerdict TGLStartGuard::Verdict() {
    if (FVerdict) return *FVerdict;
    const std::optional<std::string> text = FFiles.Read();
    if (!text) return *(FVerdict = TGLStartVerdict::None);
    FFound = GuardRecordFromText(*text);
    if (!FFound) return *(FVerdict = TGLStartVerdict::Unreadable);
    for (const TGLDriverFile& f : FFound->Driver.Files) FKnownFiles.push_back(f.Path);
    if (FFound->OpenSpans.empty()) return *(FVerdict = TGLStartVerdict::None);
    const bool same = SameDriver(FFound->Driver, TGLDriverFileSet::OfThisProcess(FKnownFiles));
    return *(FVerdict = same ? TGLStartVerdict::ThisDriver : TGLStartVerdict::OtherDriver);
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
    if (Verdict() != TGLStartVerdict::Unreadable) return;
    TGLDriverRecord record;
    record.OpenSpans = {TGLSpan::Contexts}; // which one is not known: the first
    record.Driver = TGLDriverFileSet::OfThisProcess();
    FFiles.Write(GuardRecordText(record));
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
    const TGLDriverFileSet now = TGLDriverFileSet::OfThisProcess(FKnownFiles);
    record.Driver.Environment = now.Environment;
    record.Driver.Files = now.Files;
    // The same record as the last one written stands already.
    std::string text = GuardRecordText(record);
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
