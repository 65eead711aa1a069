// The real program on a graphics driver that fails (a preloaded stand-in): while it makes a
// context, at the first draw, on a multisampled frame buffer, on a render buffer without samples,
// when a frame is read back, with an exit of a crash handler
// instead of the signal, or hanging. A start ends at most once, the next starts run without the
// drawing and with its note, and once the driver is mended (no stand-in) the drawing comes back
// at the next start. The switch starts without OpenGL from the first start. Only driver work is
// guarded, and the watchdog ends nothing after it.

#include "app/program/GLStart.h"
#include "project/ProjectDocument.h"
#include "tests/platform/PlatformTestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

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

// The built program with a configuration, cache and runtime folder of the test's own, with or
// without the faulty stand-in preloaded, and a project to open.
class ProgramOpenGLStart : public ::testing::Test {
protected:
    void SetUp() override {
        WriteTextFile(folder_.Path() / "config" / ".quelvo" / "user.reg",
                      "[Software\\Quelvo Oy]\n\"ShowAdd\"=dword:00000000\n");
        std::filesystem::create_directories(folder_.Path() / "runtime");
        std::filesystem::permissions(folder_.Path() / "runtime", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        ASSERT_TRUE(windows_.Connected()) << "the suite runs on a display";
        TParameters project;
        project.NewProject();
        ASSERT_TRUE(project.SaveProject(Project().toStdString()));
    }
    void TearDown() override { Stop(); }

    QString Project() const { return QString::fromStdString((folder_.Path() / "plate.rzq").string()); }

    struct TRun {
        std::unique_ptr<QProcess> Process;
        std::string Errors; // its standard error so far
    };
    struct TDriver {
        const char* Fault = nullptr; // the stand-in's failure; null: the real driver
        bool ExitsInstead = false;   // the stand-in exits with status 1 where it would crash
        const char* StallLimitMs = nullptr;
        const char* Display = nullptr; // another display than the suite's
    };
    TRun& Start(const TDriver& driver, const QStringList& arguments) {
        Stop();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((folder_.Path() / "config").string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((folder_.Path() / "runtime").string()));
        environment.insert("XDG_CACHE_HOME", QString::fromStdString((folder_.Path() / "cache").string()));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        for (const char* name : {"QT_XCB_GL_INTEGRATION", "LD_PRELOAD", "QUELVO_TEST_GL_FAULT",
                                 "QUELVO_TEST_GL_FAULT_EXIT", kStallLimitVariable})
            environment.remove(name);
        if (driver.Fault) {
            environment.insert("LD_PRELOAD", QUELVO_TEST_FAULTY_GL_DRIVER);
            environment.insert("QUELVO_TEST_GL_FAULT", driver.Fault);
            if (driver.ExitsInstead) environment.insert("QUELVO_TEST_GL_FAULT_EXIT", "1");
        }
        if (driver.StallLimitMs) environment.insert(kStallLimitVariable, driver.StallLimitMs);
        if (driver.Display) environment.insert("DISPLAY", driver.Display);
        run_.Process = std::make_unique<QProcess>();
        run_.Errors.clear();
        run_.Process->setProcessEnvironment(environment);
        run_.Process->start(
            QString::fromStdString((std::filesystem::path(QUELVO_BIN_DIR) / "QuelvoHelmquad").string()),
            arguments);
        EXPECT_TRUE(run_.Process->waitForStarted(-1));
        return run_;
    }
    // Waits until the program shows that many windows (true) or ends first (false); its standard
    // error is collected meanwhile. However slow the machine, only the test's timeout limits it.
    bool ShowsWindows(TRun& run, int count) {
        for (;;) {
            const bool ended = run.Process->waitForFinished(10);
            run.Errors += run.Process->readAllStandardError().toStdString();
            if (ended || run.Process->state() == QProcess::NotRunning) return false; // ended, or never began
            if (windows_.ShownBy(run.Process->processId()) >= count) return true;
        }
    }
    // The start after a driver is mended (defined below, beside the program's log lines).
    void ExpectTheMendedDriverBringsTheDrawingBack();

    // Waits until the guard is gone while the program runs (true), or the program ends first.
    bool GuardGoesWhileRunning(TRun& run) {
        for (;;) {
            if (!GuardPresent()) return run.Process->state() == QProcess::Running;
            const bool ended = run.Process->waitForFinished(10);
            run.Errors += run.Process->readAllStandardError().toStdString();
            if (ended) return false;
        }
    }
    // Waits for the program's end, collecting its standard error.
    void WaitForEnd(TRun& run) {
        EXPECT_TRUE(run.Process->waitForFinished(-1));
        run.Errors += run.Process->readAllStandardError().toStdString();
    }
    // Closes the program's windows as the engineer does (the note first, then the main window)
    // and tells whether it then ended normally.
    bool ClosesNormally(TRun& run) {
        for (;;) {
            windows_.AskToClose(run.Process->processId());
            const bool ended = run.Process->waitForFinished(10);
            run.Errors += run.Process->readAllStandardError().toStdString();
            if (ended)
                return run.Process->exitStatus() == QProcess::NormalExit && run.Process->exitCode() == 0;
        }
    }
    void Stop() {
        if (!run_.Process) return;
        run_.Process->kill();
        run_.Process->waitForFinished(-1);
        run_.Process.reset();
    }
    // Whether the driver record stands open: a start ended inside a span, or one is open now.
    bool GuardPresent() const {
        const std::optional<std::string> text =
            TGLRecordFiles(TGLRecordFiles::FilesIn(folder_.Path() / "config", folder_.Path() / "cache",
                                                   folder_.Path() / "runtime"))
                .Read();
        if (!text) return false;
        const std::optional<TGLDriverRecord> record = GuardRecordFromText(*text);
        return !record || !record->OpenSpans.empty();
    }
    static bool Says(const TRun& run, const char* text) { return run.Errors.find(text) != std::string::npos; }

    TTempFolder folder_;
    TDisplayWindows windows_;
    TRun run_;
};

constexpr const char* kOffAfterCrash = "OpenGL off at this start: a start ended while the graphics driver";
constexpr const char* kOffAsked = "OpenGL off at this start: asked for on the command line";
constexpr const char* kUsedAgain = "OpenGL used again at this start";
constexpr const char* kStalled = "OpenGL start stalled in the graphics driver";

// The driver mended: the next start uses OpenGL again, with the project open, and once its first
// uses are done the record is clear while the program runs.
void ProgramOpenGLStart::ExpectTheMendedDriverBringsTheDrawingBack() {
    TRun& drawing = Start({}, {Project()});
    ASSERT_TRUE(ShowsWindows(drawing, 1)) << drawing.Errors;
    EXPECT_TRUE(GuardGoesWhileRunning(drawing)) << drawing.Errors;
    EXPECT_TRUE(ClosesNormally(drawing)) << drawing.Errors;
    EXPECT_TRUE(Says(drawing, kUsedAgain)) << drawing.Errors;
    EXPECT_FALSE(Says(drawing, "OpenGL off")) << drawing.Errors;
    EXPECT_FALSE(GuardPresent());
}

// Where the driver fails, and how the first start ends there.
struct TFailingDriver {
    const char* Fault;
    bool ExitsInstead;
    const char* Name;
};

void PrintTo(const TFailingDriver& driver, std::ostream* out) {
    *out << driver.Name;
}

class ProgramOnAFailingDriver : public ProgramOpenGLStart,
                                public ::testing::WithParamInterface<TFailingDriver> {};

TEST_P(ProgramOnAFailingDriver, EndsOneStartAndTheMendedDriverBringsTheDrawingBackAtTheNext) {
    const TDriver failing{GetParam().Fault, GetParam().ExitsInstead};
    // The stand-in ends the start that uses OpenGL, with the project open; its record stays open.
    TRun& first = Start(failing, {Project()});
    WaitForEnd(first);
    if (GetParam().ExitsInstead)
        EXPECT_EQ(first.Process->exitCode(), 1) << first.Errors;
    else
        EXPECT_EQ(first.Process->exitStatus(), QProcess::CrashExit) << first.Errors;
    EXPECT_TRUE(GuardPresent());

    // The next starts on the same driver: the window comes without the drawing, with the note over
    // it (a second window of the program), and the verdict stays. Only one start was lost.
    for (int start = 2; start <= 3; ++start) {
        SCOPED_TRACE(::testing::Message() << "start " << start);
        TRun& again = Start(failing, {Project()});
        ASSERT_TRUE(ShowsWindows(again, 2)) << again.Errors;
        EXPECT_TRUE(Says(again, kOffAfterCrash)) << again.Errors;
        EXPECT_TRUE(ClosesNormally(again)) << again.Errors;
        ASSERT_TRUE(GuardPresent());
    }

    ExpectTheMendedDriverBringsTheDrawingBack();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ProgramOnAFailingDriver,
    ::testing::Values(TFailingDriver{"context", false, "CrashWhileMakingAContext"},
                      TFailingDriver{"draw", false, "CrashAtTheFirstDraw"},
                      TFailingDriver{"multisample", false, "CrashOnAMultisampledFrameBuffer"},
                      TFailingDriver{"renderbuffer", false, "CrashOnARenderBufferWithoutSamples"},
                      TFailingDriver{"read", false, "CrashWhenAFrameIsReadBack"},
                      TFailingDriver{"draw", true, "ExitOfACrashHandlerAtTheFirstDraw"}),
    [](const ::testing::TestParamInfo<TFailingDriver>& info) { return std::string(info.param.Name); });

// A driver that hangs while it makes a context, at its first clear (a view's first frame) or when
// the first frame is read back: the watchdog ends the first start after its limit, leaving the
// record open; the next start comes up without OpenGL, and once the driver is mended the drawing is
// back.
TEST_F(ProgramOpenGLStart, AHangingDriverIsEndedByTheWatchdog) {
    for (const char* fault : {"hang", "drawhang", "readhang"}) {
        SCOPED_TRACE(fault);
        TRun& first = Start({fault, false, "1500"}, {Project()});
        WaitForEnd(first);
        EXPECT_EQ(first.Process->exitStatus(), QProcess::NormalExit) << first.Errors;
        EXPECT_EQ(first.Process->exitCode(), kStalledInDriver) << first.Errors;
        EXPECT_TRUE(Says(first, kStalled)) << first.Errors;
        EXPECT_TRUE(GuardPresent());

        TRun& second = Start({fault}, {Project()});
        ASSERT_TRUE(ShowsWindows(second, 2)) << second.Errors;
        EXPECT_TRUE(Says(second, kOffAfterCrash)) << second.Errors;
        EXPECT_TRUE(ClosesNormally(second)) << second.Errors;
        EXPECT_TRUE(GuardPresent());

        ExpectTheMendedDriverBringsTheDrawingBack();
    }
}

// Once its first uses are done, a session lives past the watchdog's limit, and ends normally. The
// limit leaves a loaded machine room for the spans that come after the first frame (the report's
// picture buffer is made a while after it).
TEST_F(ProgramOpenGLStart, ASessionLivesPastTheLimitAfterItsFirstUses) {
    TRun& run = Start({nullptr, false, "4000"}, {Project()});
    ASSERT_TRUE(ShowsWindows(run, 1)) << run.Errors;
    ASSERT_TRUE(GuardGoesWhileRunning(run)) << run.Errors;
    // The limit under test, three times over: a watchdog that never disarmed would have ended the
    // program by then.
    EXPECT_FALSE(run.Process->waitForFinished(12000)) << run.Errors;
    EXPECT_TRUE(ClosesNormally(run)) << run.Errors;
    EXPECT_FALSE(Says(run, kStalled)) << run.Errors;
}

// A start that fails before the driver is reached (no display: the toolkit's platform ends it)
// leaves no verdict: the next start uses OpenGL.
TEST_F(ProgramOpenGLStart, AStartWithoutADisplayLeavesNoVerdict) {
    TDriver noDisplay;
    noDisplay.Display = ":4711";
    TRun& first = Start(noDisplay, {Project()});
    WaitForEnd(first);
    EXPECT_NE(first.Process->exitCode(), 0) << first.Errors;
    EXPECT_FALSE(GuardPresent()) << first.Errors;
    TRun& next = Start({}, {Project()});
    ASSERT_TRUE(ShowsWindows(next, 1)) << next.Errors;
    EXPECT_TRUE(ClosesNormally(next)) << next.Errors;
    EXPECT_FALSE(Says(next, "OpenGL off")) << next.Errors;
}

// The program's folder in the configuration folder is a file: the guard goes to the cache folder,
// and a crashing driver still ends one start only. Where no folder can hold it, the start says so.
TEST_F(ProgramOpenGLStart, TheGuardGoesWhereItCanBeWrittenOrTheStartSaysItRunsUnguarded) {
    WriteTextFile(folder_.Path() / "config" / ".quelvo" / "Helmquad", "a file where the folder would be");
    TRun& first = Start({"context"}, {});
    WaitForEnd(first);
    EXPECT_EQ(first.Process->exitStatus(), QProcess::CrashExit) << first.Errors;
    EXPECT_TRUE(
        std::filesystem::exists(folder_.Path() / "cache" / ".quelvo" / "Helmquad" / "OpenGLStart.guard"));
    TRun& second = Start({"context"}, {});
    ASSERT_TRUE(ShowsWindows(second, 2)) << second.Errors;
    EXPECT_TRUE(Says(second, kOffAfterCrash)) << second.Errors;
    EXPECT_TRUE(ClosesNormally(second)) << second.Errors;
    std::filesystem::remove_all(folder_.Path() / "cache");

    // Neither the cache nor the runtime folder can hold it either: the note says so over the
    // window.
    WriteTextFile(folder_.Path() / "cache" / ".quelvo" / "Helmquad", "a file");
    WriteTextFile(folder_.Path() / "runtime" / ".quelvo" / "Helmquad", "a file");
    TRun& unguarded = Start({}, {});
    ASSERT_TRUE(ShowsWindows(unguarded, 2)) << unguarded.Errors;
    EXPECT_TRUE(Says(unguarded, "OpenGL start guard not written")) << unguarded.Errors;
    EXPECT_FALSE(Says(unguarded, "OpenGL off")) << unguarded.Errors;
    EXPECT_TRUE(ClosesNormally(unguarded)) << unguarded.Errors;
}

TEST_F(ProgramOpenGLStart, TheSwitchStartsWithoutOpenGLOnACrashingDriverFromTheFirstStart) {
    TRun& run = Start({"context"}, {QString::fromLatin1(kNoOpenGLSwitch.data(), kNoOpenGLSwitch.size())});
    ASSERT_TRUE(ShowsWindows(run, 1)) << run.Errors;
    EXPECT_TRUE(Says(run, kOffAsked)) << run.Errors;
    EXPECT_TRUE(ClosesNormally(run)) << run.Errors;
    EXPECT_FALSE(GuardPresent());
}

// The switch of earlier releases typed by the engineer starts the program as usual.
TEST_F(ProgramOpenGLStart, TheProbeSwitchTypedByTheEngineerStartsAsUsual) {
    TRun& run = Start({}, {QString::fromLatin1(kProbeOpenGLSwitch.data(), kProbeOpenGLSwitch.size())});
    ASSERT_TRUE(ShowsWindows(run, 1)) << run.Errors;
    EXPECT_TRUE(Says(run, "is a switch of earlier releases")) << run.Errors;
    EXPECT_TRUE(ClosesNormally(run)) << run.Errors;
    EXPECT_FALSE(Says(run, "OpenGL off")) << run.Errors;
}

} // namespace
