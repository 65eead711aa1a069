// The real program on a graphics driver that fails (a preloaded stand-in) at any call it makes:
// crashing, killed, exiting from its own crash handler or hanging at the first call of every
// function a start makes up to its first uses done, at a later frame's read back and at a resize;
// a slow but healthy driver; the session's end asked by a signal inside a driver call; drivers and
// names that alternate; a record the start cannot replace or cannot read; a read back that brings
// nothing. A failing driver ends one start only: the next starts on it come up without the
// drawing and with the note, and a start on a sound driver draws. Nothing but the driver is taken
// for it. Every wait is bounded, and a start that ends unexpectedly is described (its exit code or
// signal and the end of its standard error).

#include "app/program/GLStart.h"
#include "platform/scene/GLDriverRecord.h"
#include "project/ProjectDocument.h"
#include "tests/platform/PlatformTestSupport.h"
#include "tests/support/WaitFor.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Far beyond what a start needs on a loaded machine: a safety net that turns a start that never
// comes into a failure that says why.
constexpr int kStartLimitMs = 120000;
// How long a provoked start may run on before the program is provoked again.
constexpr int kProvokeAgainMs = 5000;
// The watchdog's limit of the tests that hang the driver: short, so that a hang is ended soon.
constexpr const char* kShortStallLimitMs = "1500";

// The top-level windows of a process that the display shows, seen as an X client sees them.
class TDisplayWindows {
public:
    TDisplayWindows() : FConnection(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(FConnection)) return;
        FRoot = xcb_setup_roots_iterator(xcb_get_setup(FConnection)).data->root;
        FPidAtom = Atom("_NET_WM_PID");
        FProtocolsAtom = Atom("WM_PROTOCOLS");
        FDeleteAtom = Atom("WM_DELETE_WINDOW");
    }
    ~TDisplayWindows() { xcb_disconnect(FConnection); }
    TDisplayWindows(const TDisplayWindows&) = delete;
    TDisplayWindows& operator=(const TDisplayWindows&) = delete;
    bool Connected() const { return !xcb_connection_has_error(FConnection) && FPidAtom != XCB_ATOM_NONE; }

    // How many mapped top-level windows have the process's _NET_WM_PID.
    int ShownBy(qint64 pid) const { return static_cast<int>(WindowsOf(pid).size()); }

    // Asks every shown window of the process to close, as its close button does (a window that a
    // modal one blocks stays).
    void AskToClose(qint64 pid) const {
        for (const xcb_window_t window : WindowsOf(pid)) {
            xcb_client_message_event_t event{};
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = window;
            event.type = FProtocolsAtom;
            event.data.data32[0] = FDeleteAtom;
            event.data.data32[1] = XCB_CURRENT_TIME;
            xcb_send_event(FConnection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                           reinterpret_cast<const char*>(&event));
        }
        xcb_flush(FConnection);
    }

    // Gives every shown window of the process a new size, as the engineer dragging its frame.
    void Resize(qint64 pid, uint32_t width, uint32_t height) const {
        const uint32_t size[] = {width, height};
        for (const xcb_window_t window : WindowsOf(pid))
            xcb_configure_window(FConnection, window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT,
                                 size);
        xcb_flush(FConnection);
    }

    // The share of (nearly) black pixels in the process's largest shown window as the screen shows
    // it: memory nobody drew (fresh pages are zero, a fill that marks pixels not yet read back is
    // near black), where the program shows widgets and the view's background or drawing. With
    // QUELVO_SCREENSHOTS naming a folder, the window is saved there as <name>.ppm for a look.
    std::optional<double> BlackShare(qint64 pid, const char* name) const {
        std::optional<double> share;
        uint32_t largest = 0;
        for (const xcb_window_t window : WindowsOf(pid)) {
            xcb_get_geometry_reply_t* geometry =
                xcb_get_geometry_reply(FConnection, xcb_get_geometry(FConnection, window), nullptr);
            if (!geometry) continue;
            const uint16_t width = geometry->width, height = geometry->height;
            std::free(geometry);
            xcb_translate_coordinates_reply_t* place = xcb_translate_coordinates_reply(
                FConnection, xcb_translate_coordinates(FConnection, window, FRoot, 0, 0), nullptr);
            if (!place) continue;
            const int16_t x = place->dst_x, y = place->dst_y;
            std::free(place);
            if (static_cast<uint32_t>(width) * height <= largest) continue;
            xcb_get_image_reply_t* image = xcb_get_image_reply(
                FConnection,
                xcb_get_image(FConnection, XCB_IMAGE_FORMAT_Z_PIXMAP, FRoot, x, y, width, height, ~0u),
                nullptr);
            if (!image) continue;
            const int bytes = xcb_get_image_data_length(image);
            const uint8_t* data = xcb_get_image_data(image);
            if (bytes >= 4 * width * height) {
                size_t black = 0;
                for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i)
                    black += std::max({data[4 * i], data[4 * i + 1], data[4 * i + 2]}) <= 8;
                largest = static_cast<uint32_t>(width) * height;
                share = static_cast<double>(black) / largest;
                if (const char* folder = std::getenv("QUELVO_SCREENSHOTS")) {
                    std::ofstream picture(std::filesystem::path(folder) / (std::string(name) + ".ppm"),
                                          std::ios::binary);
                    picture << "P6\n" << width << ' ' << height << "\n255\n";
                    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
                        const char rgb[] = {static_cast<char>(data[4 * i + 2]),
                                            static_cast<char>(data[4 * i + 1]),
                                            static_cast<char>(data[4 * i])};
                        picture.write(rgb, 3);
                    }
                }
            }
            std::free(image);
        }
        return share;
    }

private:
    xcb_atom_t Atom(const char* name) const {
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            FConnection, xcb_intern_atom(FConnection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t found = atom ? atom->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(atom);
        return found;
    }
    // The mapped top-level windows whose _NET_WM_PID is the process's.
    std::vector<xcb_window_t> WindowsOf(qint64 pid) const {
        std::vector<xcb_window_t> shown;
        xcb_query_tree_reply_t* tree =
            xcb_query_tree_reply(FConnection, xcb_query_tree(FConnection, FRoot), nullptr);
        if (!tree) return shown;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) {
            xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
                FConnection, xcb_get_window_attributes(FConnection, children[i]), nullptr);
            const bool mapped = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(attributes);
            if (!mapped) continue;
            xcb_get_property_reply_t* property = xcb_get_property_reply(
                FConnection, xcb_get_property(FConnection, 0, children[i], FPidAtom, XCB_ATOM_CARDINAL, 0, 1),
                nullptr);
            if (property && xcb_get_property_value_length(property) == 4 &&
                *static_cast<const uint32_t*>(xcb_get_property_value(property)) == static_cast<uint32_t>(pid))
                shown.push_back(children[i]);
            std::free(property);
        }
        std::free(tree);
        return shown;
    }

    xcb_connection_t* FConnection;
    xcb_window_t FRoot = XCB_WINDOW_NONE;
    xcb_atom_t FPidAtom = XCB_ATOM_NONE;
    xcb_atom_t FProtocolsAtom = XCB_ATOM_NONE;
    xcb_atom_t FDeleteAtom = XCB_ATOM_NONE;
};

// The driver a start runs on: the real one, or the stand-in preloaded (failing at a call, slow,
// counting), and the variables that select a driver or name the display.
struct TDriver {
    bool StandIn = false;
    std::string Call;          // the stand-in's failing function; empty: none fails
    std::string How = "crash"; // how it fails (the stand-in's QUELVO_TEST_GL_FAULT_HOW)
    std::string Nth;           // at which of its calls ("3", "3+"); empty: the first
    std::string DelayUs;       // every call this slow
    std::string CountFile;     // where the stand-in writes the functions called
    // The functions a start calls up to its first uses done, as a counting run saw them; empty:
    // only that its view's frame was read back.
    std::vector<std::string> StartCalls;
    std::string StallLimitMs; // the watchdog's limit; empty: the program's own
    std::vector<std::pair<std::string, std::string>> Variables; // set for this start
};
TDriver FailingAt(const std::string& call, const std::string& how = "crash") {
    TDriver driver;
    driver.StandIn = true;
    driver.Call = call;
    driver.How = how;
    return driver;
}

// How a start is expected to end: by a signal, or with an exit code.
struct TEnd {
    bool BySignal;
    int Number;
};
constexpr TEnd kCrashed{true, SIGSEGV};
constexpr TEnd kKilled{true, SIGKILL};
constexpr TEnd kExitedFromTheCrashHandler{false, 1};
constexpr TEnd kStalled{false, kStalledInDriver};

constexpr const char* kOff = "OpenGL off at this start";
constexpr const char* kOffAsked = "OpenGL off at this start: asked for on the command line";
constexpr const char* kStalledText = "the graphics driver stalled in";

// The stand-in's count file: each function called so far, with its calls.
std::map<std::string, unsigned long> CountedCalls(const std::string& file) {
    std::map<std::string, unsigned long> calls;
    std::istringstream lines(ReadTextFile(file));
    std::string name;
    unsigned long count = 0;
    while (lines >> name >> count) calls[name] = count;
    return calls;
}

// One started program and its standard error so far.
struct TRun {
    std::unique_ptr<QProcess> Process;
    std::string Errors;

    void Collect() { Errors += Process->readAllStandardError().toStdString(); }
    bool Running() const { return Process->state() != QProcess::NotRunning; }
    bool Says(const char* text) const { return Errors.find(text) != std::string::npos; }
    // How the program stands or ended, and the end of its standard error: for a failure message.
    std::string Why() {
        Collect();
        std::ostringstream why;
        if (Running())
            why << "the program still runs";
        else if (Process->exitStatus() == QProcess::CrashExit)
            why << "the program ended by signal " << Process->exitCode();
        else
            why << "the program exited with code " << Process->exitCode();
        const size_t tail = Errors.size() > 3000 ? Errors.size() - 3000 : 0;
        why << "; its standard error" << (tail ? " ends" : "") << ":\n" << Errors.substr(tail);
        return why.str();
    }
    bool EndedAs(const TEnd& end) const {
        return !Running() && (Process->exitStatus() == QProcess::CrashExit) == end.BySignal &&
               Process->exitCode() == end.Number;
    }
};

// A series of starts of the built program with a home of its own (configuration, cache and
// runtime folder, a project to open): the record, the single instance and the settings of one
// series are not another's, so series run side by side.
class TSeries {
public:
    explicit TSeries(const TDisplayWindows& windows) : FWindows(windows) {
        WriteTextFile(Config() / ".quelvo" / "user.reg",
                      "[Software\\Quelvo Oy]\n\"ShowAdd\"=dword:00000000\n");
        std::filesystem::create_directories(Runtime());
        std::filesystem::permissions(Runtime(), std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        TParameters project;
        project.NewProject();
        FReady = project.SaveProject(Project().toStdString());
    }
    ~TSeries() { Stop(); }
    TSeries(const TSeries&) = delete;
    TSeries& operator=(const TSeries&) = delete;

    bool Ready() const { return FReady; }
    const std::filesystem::path& Folder() const { return FFolder.Path(); }
    std::filesystem::path Config() const { return Folder() / "config"; }
    std::filesystem::path Runtime() const { return Folder() / "runtime"; }
    std::filesystem::path RecordFolder() const { return Config() / ".quelvo" / "Helmquad"; }
    QString Project() const { return QString::fromStdString((Folder() / "plate.rzq").string()); }

    TRun& Start(const TDriver& driver, QStringList arguments = {}) {
        Stop();
        if (arguments.isEmpty()) arguments << Project();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(Config().string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(Runtime().string()));
        environment.insert("XDG_CACHE_HOME", QString::fromStdString((Folder() / "cache").string()));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        for (const char* name :
             {"QT_XCB_GL_INTEGRATION", "LD_PRELOAD", "DRI_PRIME", "QUELVO_TEST_GL_FAULT_CALL",
              "QUELVO_TEST_GL_FAULT_HOW", "QUELVO_TEST_GL_FAULT_NTH", "QUELVO_TEST_GL_DELAY_US",
              "QUELVO_TEST_GL_COUNT_FILE", "QUELVO_TEST_GL_LATER_MS", kStallLimitVariable})
            environment.remove(name);
        auto set = [&environment](const char* name, const std::string& value) {
            if (!value.empty()) environment.insert(name, QString::fromStdString(value));
        };
        if (driver.StandIn) {
            environment.insert("LD_PRELOAD", QUELVO_TEST_FAULTY_GL_DRIVER);
            set("QUELVO_TEST_GL_FAULT_CALL", driver.Call);
            set("QUELVO_TEST_GL_FAULT_HOW", driver.How);
            set("QUELVO_TEST_GL_FAULT_NTH", driver.Nth);
            set("QUELVO_TEST_GL_DELAY_US", driver.DelayUs);
            set("QUELVO_TEST_GL_COUNT_FILE", driver.CountFile);
        }
        set(kStallLimitVariable, driver.StallLimitMs);
        for (const auto& [name, value] : driver.Variables)
            environment.insert(QString::fromStdString(name), QString::fromStdString(value));
        FMarkSeen = false;
        FStampsAtShow.reset();
        FRun.Process = std::make_unique<QProcess>();
        FRun.Errors.clear();
        FRun.Process->setProcessEnvironment(environment);
        FRun.Process->start(
            QString::fromStdString((std::filesystem::path(QUELVO_BIN_DIR) / "QuelvoHelmquad").string()),
            arguments);
        EXPECT_TRUE(FRun.Process->waitForStarted(kStartLimitMs)) << FRun.Why();
        return FRun;
    }
    void Stop() {
        if (!FRun.Process) return;
        FRun.Process->kill();
        FRun.Process->waitForFinished(kStartLimitMs);
        FRun.Process.reset();
    }

    // Waits until the program shows that many windows (true), or ends first, or the limit passes.
    bool Shows(TRun& run, int count) {
        return WaitFor(
                   [&] {
                       run.Process->waitForFinished(10);
                       run.Collect();
                       return !run.Running() || FWindows.ShownBy(run.Process->processId()) >= count;
                   },
                   kStartLimitMs) &&
               run.Running();
    }
    // Waits until the program has ended (true) within the limit.
    bool Ends(TRun& run, int limitMs = kStartLimitMs) {
        const bool ended =
            WaitFor([&] { return run.Process->waitForFinished(10) || !run.Running(); }, limitMs);
        run.Collect();
        return ended;
    }
    // Waits while the program runs until its first uses of the driver are done (true): the
    // program has replaced the record since it started (its open mark, then the record clear of
    // it), and no open mark stands; false at once when it runs without OpenGL.
    bool FirstUsesDone(TRun& run) {
        return WaitFor(
                   [&] {
                       run.Process->waitForFinished(10);
                       run.Collect();
                       return !run.Running() || run.Says(kOff) || FirstUsesDoneNow();
                   },
                   kStartLimitMs) &&
               run.Running() && !run.Says(kOff);
    }
    // Whether the start's first uses are done: no open mark stands, and one was seen since the
    // start, or the record was replaced since its window showed (the decision's write before the
    // window is not them: a start still before its first call would pass for done).
    bool FirstUsesDoneNow() {
        const bool marked = OpenMarkStands();
        FMarkSeen = FMarkSeen || marked;
        if (!FStampsAtShow && FRun.Process && FWindows.ShownBy(FRun.Process->processId()) > 0)
            FStampsAtShow = RecordStamps();
        return !marked && (FMarkSeen || (FStampsAtShow && RecordStamps() != *FStampsAtShow));
    }
    // Closes the program's windows as the engineer does (the note first, then the main window)
    // and tells whether it then ended normally.
    bool ClosesNormally(TRun& run) {
        const bool ended = WaitFor(
            [&] {
                FWindows.AskToClose(run.Process->processId());
                return run.Process->waitForFinished(10) || !run.Running();
            },
            kStartLimitMs);
        run.Collect();
        return ended && run.EndedAs({false, 0});
    }

    // The record's files where the program looks for them.
    std::vector<std::filesystem::path> RecordFiles() const {
        return TGLRecordFiles::FilesIn(Config(), Folder() / "cache", Runtime());
    }
    // Whether a start's mark of its first uses stands in a record (or a record cannot be read).
    bool OpenMarkStands() const {
        for (const std::filesystem::path& file : RecordFiles()) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec)) continue;
            const std::string text = ReadTextFile(file);
            const std::optional<TGLDriverRecord> record = RecordFromText(text);
            if (record && !record->Open.empty()) return true;
        }
        return false;
    }

private:
    // Each record file's inode and time of change (zeros where there is none): a replaced file
    // has another.
    std::vector<std::pair<ino_t, long long>> RecordStamps() const {
        std::vector<std::pair<ino_t, long long>> stamps;
        for (const std::filesystem::path& file : RecordFiles()) {
            struct stat info {};
            if (lstat(file.c_str(), &info) != 0) info = {};
            stamps.emplace_back(info.st_ino, static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL +
                                                 info.st_mtim.tv_nsec);
        }
        return stamps;
    }

    const TDisplayWindows& FWindows;
    TTempFolder FFolder;
    TRun FRun;
    // Of the start under way: an open mark was seen; the record's stamps when its window showed.
    bool FMarkSeen = false;
    std::optional<std::vector<std::pair<ino_t, long long>>> FStampsAtShow;
    bool FReady = false;
};

// A start on a sound driver (or the stand-in failing nowhere): the drawing with the project
// open, its first uses done, closed normally, no word of OpenGL being off.
void ExpectDraws(TSeries& series, const TDriver& driver = {}) {
    TRun& run = series.Start(driver);
    ASSERT_TRUE(series.Shows(run, 1)) << run.Why();
    ASSERT_TRUE(series.FirstUsesDone(run)) << run.Why();
    EXPECT_TRUE(series.ClosesNormally(run)) << run.Why();
    EXPECT_FALSE(run.Says(kOff)) << run.Why();
    EXPECT_FALSE(run.Says(kStalledText)) << run.Why();
}

// A start on a driver with a verdict: the window at once without the drawing, the note over it
// (a second window of the program), closed normally.
void ExpectNoteWithoutDrawing(TSeries& series, const TDriver& driver) {
    TRun& run = series.Start(driver);
    ASSERT_TRUE(series.Shows(run, 2)) << run.Why();
    EXPECT_TRUE(run.Says(kOff)) << run.Why();
    EXPECT_FALSE(run.Says(kOffAsked)) << run.Why();
    EXPECT_TRUE(series.ClosesNormally(run)) << run.Why();
}

// The first start on a failing driver ends as expected; `provoke`, when given, acts on the
// program once its first uses are done (the fault then comes later in the session), and again
// while the program runs on: on a busy display the window may take the last of two sizes before
// it drew at the first, so that the call never comes.
bool ExpectFirstStartEnds(TSeries& series, const TDriver& failing, const TEnd& end,
                          const std::function<void(TRun&)>& provoke = {}) {
    TRun& first = series.Start(failing);
    if (provoke) {
        if (series.Shows(first, 1) && series.FirstUsesDone(first))
            for (int round = 0; round < kStartLimitMs / kProvokeAgainMs && first.Running(); ++round) {
                provoke(first);
                if (series.Ends(first, kProvokeAgainMs)) break;
            }
    } else if (!failing.CountFile.empty()) {
        // A start that got as far as the counting run without calling the function: the fault
        // never comes. As far: every other function the counting run saw called (on a busy
        // machine the frame's passes may come after the first uses seem done: the program's first
        // call there marks them again).
        const auto asFar = [&](const std::map<std::string, unsigned long>& calls) {
            if (failing.StartCalls.empty()) return calls.count("glReadPixels") > 0;
            return std::all_of(failing.StartCalls.begin(), failing.StartCalls.end(),
                               [&](const std::string& f) { return f == failing.Call || calls.count(f) > 0; });
        };
        bool missed = false;
        WaitFor(
            [&] {
                first.Process->waitForFinished(10);
                first.Collect();
                if (!first.Running()) return true;
                const std::map<std::string, unsigned long> calls = CountedCalls(failing.CountFile);
                missed = asFar(calls) && !calls.count(failing.Call) && series.FirstUsesDoneNow();
                return missed;
            },
            kStartLimitMs);
        if (missed) {
            ADD_FAILURE() << "the start got through its first uses without calling " << failing.Call << "; "
                          << first.Why();
            return false;
        }
    }
    if (!series.Ends(first)) {
        ADD_FAILURE() << "the start did not end: " << first.Why();
        return false;
    }
    EXPECT_TRUE(first.EndedAs(end)) << first.Why();
    return true;
}

// A failing driver costs one start: the first ends, the next two come up without the drawing
// and with the note, and a start without the failing driver draws. Brief: only the first two
// starts (the table of every first call, whose later starts the other tests show alike).
enum class TStarts { All, Brief };
void ExpectOneStartLost(TSeries& series, TDriver failing, const TEnd& end,
                        const std::function<void(TRun&)>& provoke = {}, TStarts starts = TStarts::All) {
    ASSERT_TRUE(series.Ready());
    if (failing.StandIn && failing.CountFile.empty())
        failing.CountFile = (series.Folder() / "calls").string();
    {
        SCOPED_TRACE("start 1");
        if (!ExpectFirstStartEnds(series, failing, end, provoke)) return;
    }
    if (starts == TStarts::Brief) {
        SCOPED_TRACE("start 2");
        ExpectNoteWithoutDrawing(series, failing);
        return;
    }
    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE(::testing::Message() << "start " << start);
        ExpectNoteWithoutDrawing(series, failing);
    }
    SCOPED_TRACE("start 4, without the failing driver");
    ExpectDraws(series);
}

// Runs the jobs on a few threads at once: independent series side by side.
void RunSideBySide(const std::vector<std::function<void()>>& jobs, unsigned width) {
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < width; ++i)
        threads.emplace_back([&] {
            for (size_t job = next++; job < jobs.size(); job = next++) jobs[job]();
        });
    for (std::thread& thread : threads) thread.join();
}

class ProgramOpenGLStart : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(windows_.Connected()) << "the suite runs on a display"; }

    // The functions a start on the healthy stand-in calls up to its first uses done (as the
    // record tells) and its view's first frame read back, in the order of their first calls, with
    // their calls so far (the stand-in counts them).
    std::vector<std::pair<std::string, unsigned long>> CallsOfAStart() {
        TSeries series(windows_);
        TDriver counting;
        counting.StandIn = true;
        counting.CountFile = (series.Folder() / "calls").string();
        TRun& run = series.Start(counting);
        EXPECT_TRUE(series.Shows(run, 1)) << run.Why();
        EXPECT_TRUE(series.FirstUsesDone(run)) << run.Why();
        EXPECT_TRUE(WaitFor([&] {
            return ReadTextFile(counting.CountFile).find("\nglReadPixels ") != std::string::npos ||
                   !run.Running();
        })) << run.Why();
        std::vector<std::pair<std::string, unsigned long>> functions;
        std::istringstream calls(ReadTextFile(counting.CountFile));
        std::string name;
        unsigned long count = 0;
        std::string table;
        while (calls >> name >> count) {
            functions.emplace_back(name, count);
            table += " " + name + " " + std::to_string(count);
        }
        std::printf("the start's driver calls up to its first uses done:%s\n", table.c_str());
        EXPECT_TRUE(series.ClosesNormally(run)) << run.Why();
        return functions;
    }

    TDisplayWindows windows_;
};

// The table of first calls: every function the start calls up to its first uses done (read from
// a counting run, so a new path is in the table by construction), crashing at its first call. The
// table is cut in shards (each its own test, within the test's time limit), each running its
// series side by side.
constexpr int kShards = 8;
constexpr unsigned kSideBySide = 3;

class ProgramCrashingAtAFirstCall : public ProgramOpenGLStart, public ::testing::WithParamInterface<int> {};

TEST_P(ProgramCrashingAtAFirstCall, CostsOneStart) {
    const std::vector<std::pair<std::string, unsigned long>> functions = CallsOfAStart();
    ASSERT_GT(functions.size(), 10u) << "the counting run saw the start's driver calls";
    std::vector<std::string> names;
    for (const auto& function : functions) names.push_back(function.first);
    std::vector<std::function<void()>> series;
    for (size_t i = static_cast<size_t>(GetParam()); i < functions.size(); i += kShards)
        series.push_back([this, &names, function = functions[i].first] {
            SCOPED_TRACE("crash at the first call of " + function);
            TSeries crashing(windows_);
            TDriver failing = FailingAt(function);
            failing.StartCalls = names;
            ExpectOneStartLost(crashing, failing, kCrashed, {}, TStarts::Brief);
        });
    RunSideBySide(series, kSideBySide);
}

INSTANTIATE_TEST_SUITE_P(Shards, ProgramCrashingAtAFirstCall, ::testing::Range(0, kShards));

// A crash handler of the driver's own that exits, and a SIGKILL, at first calls: the context, the
// first clear, the first read back.
TEST_F(ProgramOpenGLStart, AKillOrAnExitAtAFirstCallCostsOneStart) {
    struct TRow {
        const char* Call;
        const char* How;
        TEnd End;
    };
    const TRow rows[] = {
        {"glXCreateContextAttribsARB", "kill", kKilled},
        {"glClear", "kill", kKilled},
        {"glReadPixels", "kill", kKilled},
        {"glXCreateContextAttribsARB", "exit", kExitedFromTheCrashHandler},
        {"glClear", "exit", kExitedFromTheCrashHandler},
        {"glReadPixels", "exit", kExitedFromTheCrashHandler},
    };
    std::vector<std::function<void()>> series;
    for (const TRow& row : rows)
        series.push_back([this, row] {
            SCOPED_TRACE(std::string(row.How) + " at the first call of " + row.Call);
            TSeries failing(windows_);
            ExpectOneStartLost(failing, FailingAt(row.Call, row.How), row.End);
        });
    RunSideBySide(series, kSideBySide);
}

// A fault after the first uses: at the next read back or resolve once the window is resized, and
// at the next plain render buffer (a picture of another size). It ends that session, and the
// driver's next starts come up without the drawing.
TEST_F(ProgramOpenGLStart, AFaultAfterTheFirstUsesCostsOneStart) {
    const std::vector<std::pair<std::string, unsigned long>> calls = CallsOfAStart();
    for (const char* call : {"glReadPixels", "glBlitFramebuffer", "glRenderbufferStorageMultisample"}) {
        SCOPED_TRACE(std::string("crash at the first call of ") + call + " after the first uses");
        unsigned long before = 0;
        for (const auto& [name, count] : calls)
            if (name == call) before = count;
        TDriver failing = FailingAt(call);
        failing.Nth = std::to_string(before + 1) + "+";
        TSeries series(windows_);
        ExpectOneStartLost(series, failing, kCrashed, [this](TRun& run) {
            windows_.Resize(run.Process->processId(), 1100, 800);
            windows_.Resize(run.Process->processId(), 700, 500);
        });
    }
}

// A call that never returns is ended after the limit, once: the context, a clear of the first
// frame, the first read back, and the first resolve, made on the thread that readies the drawing's
// context (the window thread waits for it when the drawing needs its context).
TEST_F(ProgramOpenGLStart, AHangingCallIsEndedAfterTheLimitOnce) {
    std::vector<std::function<void()>> series;
    for (const char* call : {"glXCreateContextAttribsARB", "glClear", "glReadPixels", "glBlitFramebuffer"})
        series.push_back([this, call] {
            SCOPED_TRACE(std::string("hang at the first call of ") + call);
            TDriver hanging = FailingAt(call, "hang");
            hanging.StallLimitMs = kShortStallLimitMs;
            TSeries failing(windows_);
            ExpectOneStartLost(failing, hanging, kStalled);
        });
    RunSideBySide(series, kSideBySide);
}

// A profiler's SIGPROF a thousand times a second of processor time, its handler installed before
// the program, while the driver exits (its crash handler) in the second resolve (the first compiled
// the driver's programs meanwhile), made on the thread that readies the drawing's context: the
// ticks, which the program goes on after, leave the start's mark standing, so that start is lost
// and the next ones run without OpenGL and say why.
TEST_F(ProgramOpenGLStart, AnExitInTheReadyingAmidAProfilersTicksCostsOneStart) {
    TSeries series(windows_);
    ASSERT_TRUE(series.Ready());
    TDriver failing = FailingAt("glBlitFramebuffer", "exit");
    failing.Nth = "2";
    failing.Variables = {
        {"LD_PRELOAD", std::string(QUELVO_TEST_FAULTY_GL_DRIVER) + ":" + QUELVO_TEST_PROFILER}};
    {
        SCOPED_TRACE("start 1");
        TRun& first = series.Start(failing);
        ASSERT_TRUE(series.Ends(first)) << first.Why();
        EXPECT_TRUE(first.EndedAs(kExitedFromTheCrashHandler)) << first.Why();
        EXPECT_TRUE(first.Says("profiler: ticks come")) << first.Why();
    }
    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE(::testing::Message() << "start " << start);
        ExpectNoteWithoutDrawing(series, failing);
    }
    SCOPED_TRACE("start 4, without the failing driver");
    ExpectDraws(series);
}

// A slow but healthy driver is not taken for a failing one: every call a tenth of a millisecond
// late, the first frame's tens of thousands of calls take several times the watchdog's limit
// (which stays ten times what the toolkit's context creation, a thousand calls, then takes).
TEST_F(ProgramOpenGLStart, ASlowButHealthyDriverIsNotTakenForAFailingOne) {
    TSeries series(windows_);
    ASSERT_TRUE(series.Ready());
    TDriver slow;
    slow.StandIn = true;
    slow.DelayUs = "100";
    slow.StallLimitMs = "2000";
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(::testing::Message() << "start " << start);
        ExpectDraws(series, slow);
    }
}

// A thread the driver started faulting: its own worker while the first clear waits for it, one
// that faults after that call has returned, a worker started at the first clear that faults when
// given work, and the same at the first read back. Each costs that start.
TEST_F(ProgramOpenGLStart, AFaultOnADriversThreadCostsOneStart) {
    struct TRow {
        const char* Call;
        const char* How;
    };
    const TRow rows[] = {
        {"glClear", "worker"}, {"glClear", "later"}, {"glClear", "pool"}, {"glReadPixels", "worker"}};
    std::vector<std::function<void()>> series;
    for (const TRow& row : rows)
        series.push_back([this, row] {
            SCOPED_TRACE(std::string(row.How) + " thread at the first call of " + row.Call);
            TSeries failing(windows_);
            ExpectOneStartLost(failing, FailingAt(row.Call, row.How), kCrashed, {}, TStarts::Brief);
        });
    RunSideBySide(series, kSideBySide);
}

// A thread the driver started past the program's own thread creation faulting while the first
// clear waits for it: one started through the C library's pthread_create looked up directly, one
// started with thrd_create, one of a pool the driver's library started when it was loaded. Each
// costs that start.
TEST_F(ProgramOpenGLStart, AFaultOnADriversThreadHoweverStartedCostsOneStart) {
    std::vector<std::function<void()>> series;
    for (const char* how : {"nextworker", "c11worker", "ctorpool"})
        series.push_back([this, how] {
            SCOPED_TRACE(std::string(how) + " thread at the first clear");
            TSeries failing(windows_);
            ExpectOneStartLost(failing, FailingAt("glClear", how), kCrashed, {}, TStarts::Brief);
        });
    RunSideBySide(series, kSideBySide);
}

// A handler of a library that recovers from a fault inside a driver call (a write barrier that
// mends its page and returns, at the first clear; a memory probe that jumps out, at every read
// back) decides it: the start goes on and draws, and so does the next.
TEST_F(ProgramOpenGLStart, AFaultAHandlerRecoversFromCostsNoStart) {
    struct TRow {
        const char* Call;
        const char* How;
        const char* Nth;
    };
    const TRow rows[] = {{"glClear", "barrier", "1"}, {"glReadPixels", "probe", "1+"}};
    std::vector<std::function<void()>> series;
    for (const TRow& row : rows)
        series.push_back([this, row] {
            SCOPED_TRACE(std::string(row.How) + " recovering at " + row.Call);
            TSeries recovering(windows_);
            ASSERT_TRUE(recovering.Ready());
            TDriver driver = FailingAt(row.Call, row.How);
            driver.Nth = row.Nth;
            for (int start = 1; start <= 2; ++start) {
                SCOPED_TRACE(::testing::Message() << "start " << start);
                ExpectDraws(recovering, driver);
            }
        });
    RunSideBySide(series, kSideBySide);
}

// SIGSEGV sent by another process while the first clear runs (kill, sigqueue, tgkill to the
// window thread) ends that start as it asks, but is not the driver's: the next start draws.
TEST_F(ProgramOpenGLStart, AFaultSignalSentByAnotherProcessIsNotTheDriver) {
    std::vector<std::function<void()>> series;
    for (const char* how : {"sent-kill", "sent-queue", "sent-tgkill"})
        series.push_back([this, how] {
            SCOPED_TRACE(std::string(how) + " inside the first glClear");
            TSeries sent(windows_);
            ASSERT_TRUE(sent.Ready());
            TRun& first = sent.Start(FailingAt("glClear", how));
            ASSERT_TRUE(sent.Ends(first)) << first.Why();
            EXPECT_TRUE(first.EndedAs(kCrashed)) << first.Why();
            TDriver same;
            same.StandIn = true;
            ExpectDraws(sent, same);
        });
    RunSideBySide(series, kSideBySide);
}

// A start stopped inside its first clear (Ctrl+Z, a debugger) for longer than the watchdog's
// limit is not stalled: once continued it draws, and so does the next start.
TEST_F(ProgramOpenGLStart, AStartStoppedInsideACallIsNotStalled) {
    TSeries series(windows_);
    ASSERT_TRUE(series.Ready());
    TDriver stopping = FailingAt("glClear", "stop");
    stopping.StallLimitMs = kShortStallLimitMs;
    TRun& run = series.Start(stopping);
    const auto stopped = [&] {
        const std::string stat = ReadTextFile("/proc/" + std::to_string(run.Process->processId()) + "/stat");
        const size_t end = stat.rfind(')');
        return end != std::string::npos && end + 2 < stat.size() && stat[end + 2] == 'T';
    };
    ASSERT_TRUE(WaitFor([&] { return stopped() || !run.Running(); }, kStartLimitMs)) << run.Why();
    ASSERT_TRUE(run.Running()) << run.Why();
    // Stopped for three limits.
    std::this_thread::sleep_for(std::chrono::milliseconds(3 * std::stoi(kShortStallLimitMs)));
    kill(static_cast<pid_t>(run.Process->processId()), SIGCONT);
    EXPECT_TRUE(series.FirstUsesDone(run)) << run.Why();
    EXPECT_FALSE(run.Says(kStalledText)) << run.Why();
    TDriver same;
    same.StandIn = true;
    ExpectDraws(series, same);
}

// The session's end asked by a signal (logout, Ctrl+C, a closed terminal, quit) while a driver
// call of the first frame runs is not the driver's failure: the next start on it draws.
TEST_F(ProgramOpenGLStart, ASignalDuringTheFirstFrameIsNotTheDriver) {
    struct TRow {
        const char* How;
        int Signal;
    };
    const TRow rows[] = {{"term", SIGTERM}, {"int", SIGINT},   {"hup", SIGHUP},
                         {"quit", SIGQUIT}, {"usr1", SIGUSR1}, {"pipe", SIGPIPE}};
    std::vector<std::function<void()>> series;
    for (const TRow& row : rows)
        series.push_back([this, row] {
            SCOPED_TRACE(std::string("SIG") + row.How + " inside the first glClear");
            TSeries signalled(windows_);
            ASSERT_TRUE(signalled.Ready());
            TRun& first = signalled.Start(FailingAt("glClear", row.How));
            ASSERT_TRUE(signalled.Ends(first)) << first.Why();
            EXPECT_FALSE(first.EndedAs({false, 0})) << "the signal ended the program: " << first.Why();
            TDriver same;
            same.StandIn = true;
            ExpectDraws(signalled, same);
        });
    RunSideBySide(series, kSideBySide);
}

// Drivers and names that alternate: the failing driver (DRI_PRIME=1, crashing at its first clear)
// costs one start however often a start on the sound one comes between; one display written two
// ways and a search path in another order are the same driver.
TEST_F(ProgramOpenGLStart, AlternatingDriversAndNamesCostOneStart) {
    std::vector<std::function<void()>> series;
    series.push_back([this] {
        SCOPED_TRACE("DRI_PRIME=1 failing, none sound, alternately");
        TSeries alternating(windows_);
        ASSERT_TRUE(alternating.Ready());
        TDriver failing = FailingAt("glClear");
        failing.Variables = {{"DRI_PRIME", "1"}};
        if (!ExpectFirstStartEnds(alternating, failing, kCrashed)) return;
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE(::testing::Message() << "round " << round);
            ExpectDraws(alternating);
            ExpectNoteWithoutDrawing(alternating, failing);
        }
        ExpectDraws(alternating);
    });
    const std::string display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    const std::string screen = display.find('.') == std::string::npos ? display + ".0" : display;
    series.push_back([this, display, screen] {
        SCOPED_TRACE("the display as " + display + " and " + screen);
        TSeries names(windows_);
        ASSERT_TRUE(names.Ready());
        TDriver one = FailingAt("glClear"), other = one;
        one.Variables = {{"DISPLAY", display}};
        other.Variables = {{"DISPLAY", screen}};
        if (!ExpectFirstStartEnds(names, one, kCrashed)) return;
        ExpectNoteWithoutDrawing(names, other);
        ExpectNoteWithoutDrawing(names, one);
    });
    series.push_back([this] {
        SCOPED_TRACE("LD_LIBRARY_PATH in two orders");
        TSeries paths(windows_);
        ASSERT_TRUE(paths.Ready());
        const std::filesystem::path a = paths.Folder() / "lib-a", b = paths.Folder() / "lib-b";
        std::filesystem::create_directories(a);
        std::filesystem::create_directories(b);
        TDriver one = FailingAt("glClear"), other = one;
        one.Variables = {{"LD_LIBRARY_PATH", a.string() + ":" + b.string()}};
        other.Variables = {{"LD_LIBRARY_PATH", b.string() + ":" + a.string()}};
        if (!ExpectFirstStartEnds(paths, one, kCrashed)) return;
        ExpectNoteWithoutDrawing(paths, other);
        ExpectNoteWithoutDrawing(paths, one);
    });
    RunSideBySide(series, kSideBySide);
}

// A damaged record (random bytes) costs no start on a sound driver, and no note names a call
// that never failed.
TEST_F(ProgramOpenGLStart, ADamagedRecordCostsAtMostOneStart) {
    TSeries series(windows_);
    ASSERT_TRUE(series.Ready());
    std::mt19937 random(71);
    std::string bytes(3000, '\0');
    for (char& byte : bytes) byte = static_cast<char>(random() & 0xff);
    WriteTextFile(series.RecordFolder() / "OpenGLStart.guard", bytes);
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(::testing::Message() << "start " << start);
        ExpectDraws(series);
    }
}

// A read back that brings nothing: the program goes on, its window shows no memory nobody drew,
// and the driver is not taken for one that crashes.
TEST_F(ProgramOpenGLStart, AnEmptyReadBackShowsNoMemoryNobodyDrew) {
    TSeries series(windows_);
    ASSERT_TRUE(series.Ready());
    TDriver empty = FailingAt("glReadPixels", "nothing");
    empty.Nth = "1+";
    TRun& run = series.Start(empty);
    ASSERT_TRUE(series.Shows(run, 1)) << run.Why();
    ASSERT_TRUE(series.FirstUsesDone(run)) << run.Why();
    // Once painted, the window holds no more than a trace of black.
    std::optional<double> black;
    EXPECT_TRUE(WaitFor(
        [&] {
            black = windows_.BlackShare(run.Process->processId(), "OpenGLStartEmptyReadBack");
            return black && *black < 0.05;
        },
        30000))
        << "share of black: " << black.value_or(-1) << "; " << run.Why();
    EXPECT_TRUE(series.ClosesNormally(run)) << run.Why();
    ExpectDraws(series);
}

// A start that fails before the driver is reached (no display: the toolkit's platform ends it)
// leaves no verdict: the next start uses OpenGL.
TEST_F(ProgramOpenGLStart, AStartWithoutADisplayLeavesNoVerdict) {
    TSeries series(windows_);
    ASSERT_TRUE(series.Ready());
    TDriver noDisplay;
    noDisplay.Variables = {{"DISPLAY", ":4711"}};
    TRun& first = series.Start(noDisplay);
    ASSERT_TRUE(series.Ends(first)) << first.Why();
    EXPECT_FALSE(first.EndedAs({false, 0})) << first.Why();
    ExpectDraws(series);
}

// Once its first uses are done, a session lives past the watchdog's limit (three times over: a
// watchdog that kept counting would have ended it), and ends normally.
TEST_F(ProgramOpenGLStart, ASessionLivesPastTheLimitAfterItsFirstUses) {
    TSeries series(windows_);
    ASSERT_TRUE(series.Ready());
    TDriver limited;
    limited.StallLimitMs = "5000";
    TRun& run = series.Start(limited);
    ASSERT_TRUE(series.Shows(run, 1)) << run.Why();
    ASSERT_TRUE(series.FirstUsesDone(run)) << run.Why();
    EXPECT_FALSE(series.Ends(run, 15000)) << run.Why();
    EXPECT_TRUE(series.ClosesNormally(run)) << run.Why();
    EXPECT_FALSE(run.Says(kStalledText)) << run.Why();
}

// The program's folder in the configuration folder is a file: the record goes to the cache
// folder, and a crashing driver still ends one start only. Where no folder can hold it, the start
// says so over the window.
TEST_F(ProgramOpenGLStart, TheRecordGoesWhereItCanBeWrittenOrTheStartSaysItRunsUnguarded) {
    TSeries series(windows_);
    ASSERT_TRUE(series.Ready());
    WriteTextFile(series.RecordFolder(), "a file where the folder would be");
    ASSERT_TRUE(ExpectFirstStartEnds(series, FailingAt("glClear"), kCrashed));
    EXPECT_TRUE(std::filesystem::exists(TGLRecordFiles::FilesIn({}, series.Folder() / "cache").front()));
    ExpectNoteWithoutDrawing(series, FailingAt("glClear"));
    std::filesystem::remove_all(series.Folder() / "cache");

    WriteTextFile(series.Folder() / "cache" / ".quelvo" / "Helmquad", "a file");
    WriteTextFile(series.Runtime() / ".quelvo" / "Helmquad", "a file");
    TRun& unguarded = series.Start({});
    ASSERT_TRUE(series.Shows(unguarded, 2)) << unguarded.Why();
    EXPECT_TRUE(unguarded.Says("this start runs unguarded")) << unguarded.Why();
    EXPECT_FALSE(unguarded.Says(kOff)) << unguarded.Why();
    EXPECT_TRUE(series.ClosesNormally(unguarded)) << unguarded.Why();
}

TEST_F(ProgramOpenGLStart, TheSwitchStartsWithoutOpenGLOnACrashingDriverFromTheFirstStart) {
    TSeries series(windows_);
    ASSERT_TRUE(series.Ready());
    TRun& run = series.Start(FailingAt("glXCreateContextAttribsARB"),
                             {QString::fromLatin1(kNoOpenGLSwitch.data(), kNoOpenGLSwitch.size())});
    ASSERT_TRUE(series.Shows(run, 1)) << run.Why();
    EXPECT_TRUE(run.Says(kOffAsked)) << run.Why();
    EXPECT_TRUE(series.ClosesNormally(run)) << run.Why();
    EXPECT_FALSE(series.OpenMarkStands());
}

// The switch of earlier releases typed by the engineer starts the program as usual.
TEST_F(ProgramOpenGLStart, TheProbeSwitchTypedByTheEngineerStartsAsUsual) {
    TSeries series(windows_);
    ASSERT_TRUE(series.Ready());
    TRun& run = series.Start({}, {QString::fromLatin1(kProbeOpenGLSwitch.data(), kProbeOpenGLSwitch.size())});
    ASSERT_TRUE(series.Shows(run, 1)) << run.Why();
    EXPECT_TRUE(run.Says("is a switch of earlier releases")) << run.Why();
    EXPECT_TRUE(series.ClosesNormally(run)) << run.Why();
    EXPECT_FALSE(run.Says(kOff)) << run.Why();
}

// A memory probe preloaded beside a sound driver, recovering from its own faults every few
// milliseconds on a thread of its own (through the first uses too), is not the driver: no start
// says the driver failed, the record holds no verdict and no line taking one back, and the next
// start draws as well.
TEST_F(ProgramOpenGLStart, APreloadedProbeRecoveringFromItsOwnFaultsIsNotTheDriver) {
    TSeries series(windows_);
    ASSERT_TRUE(series.Ready());
    TDriver probed;
    probed.Variables = {{"LD_PRELOAD", QUELVO_TEST_MEMORY_PROBE}};
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(::testing::Message() << "start " << start);
        TRun& run = series.Start(probed);
        ASSERT_TRUE(series.Shows(run, 1)) << run.Why();
        ASSERT_TRUE(series.FirstUsesDone(run)) << run.Why();
        ASSERT_TRUE(WaitFor([&] {
            run.Collect();
            return run.Says("memory probe: 50 faults recovered") || !run.Running();
        })) << run.Why();
        for (const std::filesystem::path& file : series.RecordFiles()) {
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec)) continue;
            const std::optional<TGLDriverRecord> record = RecordFromText(ReadTextFile(file));
            ASSERT_TRUE(record) << file;
            EXPECT_TRUE(record->Verdicts.empty()) << ReadTextFile(file);
            EXPECT_TRUE(record->Withdrawn.empty()) << ReadTextFile(file);
        }
        EXPECT_TRUE(series.ClosesNormally(run)) << run.Why();
        EXPECT_FALSE(run.Says("the graphics driver failed")) << run.Why();
        EXPECT_FALSE(run.Says(kOff)) << run.Why();
    }
}

// Another library's handlers of SIGUSR2 and SIGPROF, installed before the program without asking
// for an alternate stack, each using 256 kB of stack: sent to the window thread again and again,
// they run and the program runs on, with OpenGL (its first uses done) and without, and ends
// normally.
TEST_F(ProgramOpenGLStart, AnotherLibrarysHandlerUsingALargeStackRunsOn) {
    for (const bool withOpenGL : {true, false}) {
        SCOPED_TRACE(withOpenGL ? "with OpenGL" : "without OpenGL");
        TSeries series(windows_);
        ASSERT_TRUE(series.Ready());
        TDriver handled;
        handled.Variables = {{"LD_PRELOAD", QUELVO_TEST_LARGE_STACK_HANDLER}};
        QStringList arguments;
        if (!withOpenGL) arguments << QString::fromLatin1(kNoOpenGLSwitch.data(), kNoOpenGLSwitch.size());
        TRun& run = series.Start(handled, arguments);
        ASSERT_TRUE(series.Shows(run, 1)) << run.Why();
        if (withOpenGL) {
            ASSERT_TRUE(series.FirstUsesDone(run)) << run.Why();
        }
        const pid_t pid = static_cast<pid_t>(run.Process->processId());
        for (const int signal : {SIGUSR2, SIGPROF, SIGUSR2, SIGPROF}) {
            const std::size_t before = run.Errors.size();
            // The window thread is the process's first.
            ASSERT_EQ(syscall(SYS_tgkill, pid, pid, signal), 0);
            const char* said =
                signal == SIGUSR2 ? "large handler: SIGUSR2 ran" : "large handler: SIGPROF ran";
            ASSERT_TRUE(WaitFor([&] {
                run.Process->waitForFinished(10);
                run.Collect();
                return run.Errors.find(said, before) != std::string::npos || !run.Running();
            })) << run.Why();
            ASSERT_TRUE(run.Running()) << run.Why();
        }
        EXPECT_TRUE(series.ClosesNormally(run)) << run.Why();
        EXPECT_FALSE(run.Says("the graphics driver failed")) << run.Why();
    }
}

} // namespace
