// The real program on a graphics driver that crashes in every context creation (a preloaded
// stand-in): a start ends at most once, the next starts run without the drawing and with its
// note, and once the driver is mended (no stand-in) the drawing comes back by itself. The switch
// starts without OpenGL from the first start.

#include "platform/scene/GLStart.h"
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

// The built program with a configuration and runtime folder of the test's own, with or without
// the crashing stand-in preloaded.
class ProgramOpenGLStart : public ::testing::Test {
protected:
    void SetUp() override {
        WriteTextFile(folder_.Path() / "config" / ".quelvo" / "user.reg",
                      "[Software\\Quelvo Oy]\n\"ShowAdd\"=dword:00000000\n");
        std::filesystem::create_directories(folder_.Path() / "runtime");
        std::filesystem::permissions(folder_.Path() / "runtime", std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        ASSERT_TRUE(windows_.Connected()) << "the suite runs on a display";
    }
    void TearDown() override { Stop(); }

    struct TRun {
        std::unique_ptr<QProcess> Process;
        std::string Errors; // its standard error so far
    };
    TRun& Start(bool crashingDriver, const QStringList& arguments = {}) {
        Stop();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString((folder_.Path() / "config").string()));
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString((folder_.Path() / "runtime").string()));
        environment.insert("QT_QPA_PLATFORM", "xcb");
        environment.remove("QT_XCB_GL_INTEGRATION");
        environment.remove("LD_PRELOAD");
        if (crashingDriver) environment.insert("LD_PRELOAD", QUELVO_TEST_CRASHING_GL_DRIVER);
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
            if (ended) return false;
            if (windows_.ShownBy(run.Process->processId()) >= count) return true;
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
    bool GuardPresent() const {
        return TGLStartGuard(TGLStartGuard::FileIn(folder_.Path() / "config")).Present();
    }
    static bool Says(const TRun& run, const char* text) { return run.Errors.find(text) != std::string::npos; }

    TTempFolder folder_;
    TDisplayWindows windows_;
    TRun run_;
};

constexpr const char* kOffAfterCrash = "OpenGL off at this start: a start ended while the graphics driver";
constexpr const char* kOffAsked = "OpenGL off at this start: asked for on the command line";

TEST_F(ProgramOpenGLStart, ACrashingDriverEndsOneStartAndTheMendedDriverBringsTheDrawingBack) {
    // The stand-in crashes the start that makes the contexts in its own process; its guard stays.
    TRun& first = Start(true);
    WaitForEnd(first);
    EXPECT_EQ(first.Process->exitStatus(), QProcess::CrashExit) << first.Errors;
    EXPECT_TRUE(GuardPresent());

    // The next start finds the guard, its probe child crashes too: the window comes without the
    // drawing, with the note over it (a second window of the program), and the guard stays.
    TRun& second = Start(true);
    ASSERT_TRUE(ShowsWindows(second, 2)) << second.Errors;
    EXPECT_TRUE(Says(second, kOffAfterCrash)) << second.Errors;
    EXPECT_TRUE(ClosesNormally(second)) << second.Errors;
    EXPECT_TRUE(GuardPresent());
    // And so again, as long as the driver crashes.
    TRun& third = Start(true);
    ASSERT_TRUE(ShowsWindows(third, 2)) << third.Errors;
    EXPECT_TRUE(Says(third, kOffAfterCrash)) << third.Errors;

    // The driver mended: the probe child makes its context, this start makes its own, the guard
    // goes, and the drawing is back.
    TRun& mended = Start(false);
    ASSERT_TRUE(ShowsWindows(mended, 1)) << mended.Errors;
    EXPECT_FALSE(GuardPresent());
    EXPECT_TRUE(ClosesNormally(mended)) << mended.Errors;
    EXPECT_FALSE(Says(mended, "OpenGL off")) << mended.Errors;
    EXPECT_FALSE(GuardPresent());
}

TEST_F(ProgramOpenGLStart, TheSwitchStartsWithoutOpenGLOnACrashingDriverFromTheFirstStart) {
    TRun& run = Start(true, {QString::fromLatin1(kNoOpenGLSwitch.data(), kNoOpenGLSwitch.size())});
    ASSERT_TRUE(ShowsWindows(run, 1)) << run.Errors;
    EXPECT_TRUE(Says(run, kOffAsked)) << run.Errors;
    EXPECT_TRUE(ClosesNormally(run)) << run.Errors;
    EXPECT_FALSE(GuardPresent());
}

} // namespace
