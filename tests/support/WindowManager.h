#pragma once
// A window manager on the test's display, for the tests of what a user sees of a window's frame
// (title bar, borders) and of the screen's free area, which only a window manager gives. The test
// program starts fluxbox (scripts/deps.sh installs it) before its application object, which reads
// what the window manager supports when it connects, and waits until the window manager has
// announced itself on the display. Fluxbox keeps a tool bar along the screen's bottom edge, out of
// the free area, as a desktop's task bar is, and places a window where the program asks, as many
// window managers do (others move a dialog onto the screen themselves, which would hide where the
// program put it). Its settings go to a folder of its own, removed afterwards. Where another
// window manager already runs, fluxbox leaves and that one serves. The window manager started
// here ends with the program, also when the program dies. It is killed, not asked to end: fluxbox
// answers SIGTERM with calls to the X library from its signal handler, which wait forever when the
// signal came while it was inside the library itself (its lock is held). It needs no orderly end:
// the X server destroys its windows when its connection closes, and the program takes away what
// it left on the root window.

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

class TWindowManager {
public:
    // The display's atom of a name, made where none bore it yet.
    static xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
        std::free(reply);
        return atom;
    }

    TWindowManager() = default;
    TWindowManager(const TWindowManager&) = delete;
    TWindowManager& operator=(const TWindowManager&) = delete;

    // Starts the window manager and waits for it (a loaded machine starts one in well under the
    // minute allowed); false, with why in `error`, when none announced itself.
    bool Start(std::string& error) {
        int screenNumber = 0;
        xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection) != 0) {
            xcb_disconnect(connection);
            error = "no display";
            return false;
        }
        const xcb_window_t root = Root(connection, screenNumber);
        rootProperties_ = Properties(connection, root);
        const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
        const xcb_atom_t workArea = Atom(connection, "_NET_WORKAREA");
        std::array<char, 64> home{};
        std::strcpy(home.data(), "/tmp/quelvo-window-manager-XXXXXX");
        if (mkdtemp(home.data()) == nullptr) {
            xcb_disconnect(connection);
            error = "no folder for the window manager's settings";
            return false;
        }
        home_ = home.data();
        // No background: fluxbox would set its style's picture with a helper (fbsetbg) that,
        // without a picture viewer, leaves a window of its own on the display, which takes the
        // focus from the test's windows. Fluxbox runs the helper at its start even with the style's
        // background switched off, so the helper it finds first is one that does nothing.
        std::filesystem::create_directories(home_ + "/.fluxbox");
        std::filesystem::create_directories(home_ + "/bin");
        std::ofstream(home_ + "/.fluxbox/overlay") << "background: none\n";
        std::ofstream(home_ + "/.fluxbox/init") << "session.styleOverlay: " << home_ << "/.fluxbox/overlay\n";
        std::ofstream(home_ + "/bin/fbsetbg") << "#!/bin/sh\nexit 0\n";
        std::filesystem::permissions(home_ + "/bin/fbsetbg", std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        const std::string helpers = home_ + "/bin:" + (path != nullptr ? path : "/usr/bin:/bin");
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // Ends when the test program does.
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(1);
            setenv("HOME", home.data(), 1);
            setenv("PATH", helpers.c_str(), 1);
            // Its notes on settings it fills in itself are of no use to the test.
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, STDOUT_FILENO);
                dup2(quiet, STDERR_FILENO);
            }
            execlp("fluxbox", "fluxbox", static_cast<char*>(nullptr));
            _exit(127);
        }
        bool announced = false;
        for (int i = 0; i < 1200 && !announced; ++i) {
            announced = Announced(connection, root, check) && HasProperty(connection, root, workArea);
            if (announced) break;
            // Fluxbox left: another window manager serves, which has announced itself before
            // (looked at once more), or none does.
            int status = 0;
            if (pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                announced = Announced(connection, root, check) && HasProperty(connection, root, workArea);
                if (!announced && WIFEXITED(status))
                    error = WEXITSTATUS(status) == 127
                                ? "fluxbox is not installed"
                                : "fluxbox ended at its start with " + std::to_string(WEXITSTATUS(status));
                else if (!announced)
                    error = "fluxbox ended at its start by signal " + std::to_string(WTERMSIG(status));
                break;
            }
            usleep(50 * 1000);
        }
        xcb_disconnect(connection);
        if (!announced && error.empty()) error = "no window manager announced itself within a minute";
        return announced;
    }

    // Stops the window manager, as a machine too busy to run it does, and lets it go on: what the
    // display asks of it meanwhile (to frame a window, to size it) waits. It is stopped only where
    // it waits for the display's next event: stopped amid its work it may hold the whole display
    // for itself (a server grab, as while it frames or lets go of a window), and every other
    // program's requests would wait for it. False where none was started here, or where it never
    // came to wait (within a few seconds of its own time).
    bool Pause() const {
        if (pid_ <= 0) return false;
        for (int attempt = 0; attempt < 5000; ++attempt) {
            int status = 0;
            if (kill(pid_, SIGSTOP) != 0 || waitpid(pid_, &status, WUNTRACED) != pid_ || !WIFSTOPPED(status))
                return false;
            if (WaitsForEvents()) return true;
            Resume();
            // Its time to get on to its wait.
            usleep(1000);
        }
        return false;
    }
    bool Resume() const { return pid_ > 0 && kill(pid_, SIGCONT) == 0; }

    ~TWindowManager() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
            ForgetRootProperties();
        }
        std::error_code ignored;
        if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
    }

private:
    static xcb_window_t Root(xcb_connection_t* connection, int screenNumber) {
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
        return it.data->root;
    }
    static std::vector<xcb_atom_t> Properties(xcb_connection_t* connection, xcb_window_t window) {
        std::vector<xcb_atom_t> atoms;
        xcb_list_properties_reply_t* reply =
            xcb_list_properties_reply(connection, xcb_list_properties(connection, window), nullptr);
        if (reply != nullptr) {
            const xcb_atom_t* list = xcb_list_properties_atoms(reply);
            atoms.assign(list, list + xcb_list_properties_atoms_length(reply));
        }
        std::free(reply);
        return atoms;
    }
    // The properties the window manager left on the root window (its free area, its check
    // window) are taken away, so that the programs after this one find the display as it was.
    void ForgetRootProperties() const {
        int screenNumber = 0;
        xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(connection) == 0) {
            const xcb_window_t root = Root(connection, screenNumber);
            for (xcb_atom_t atom : Properties(connection, root))
                if (std::find(rootProperties_.begin(), rootProperties_.end(), atom) == rootProperties_.end())
                    xcb_delete_property(connection, root, atom);
            xcb_flush(connection);
        }
        xcb_disconnect(connection);
    }
    // Whether a running window manager names its check window on the root window (a window
    // manager that ended may have left the name of a window that is gone).
    static bool Announced(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t check) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, check, XCB_ATOM_WINDOW, 0, 1), nullptr);
        xcb_window_t window = XCB_WINDOW_NONE;
        if (reply != nullptr && xcb_get_property_value_length(reply) == 4)
            std::memcpy(&window, xcb_get_property_value(reply), 4);
        std::free(reply);
        if (window == XCB_WINDOW_NONE) return false;
        xcb_get_geometry_reply_t* geometry =
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
        const bool exists = geometry != nullptr;
        std::free(geometry);
        return exists;
    }
    static bool HasProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property) {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1),
            nullptr);
        const bool has =
            reply != nullptr && reply->type != XCB_ATOM_NONE && xcb_get_property_value_length(reply) > 0;
        std::free(reply);
        return has;
    }

    // Whether the stopped window manager is in its wait for events: fluxbox's main loop waits in
    // pselect. (In poll it waits for the display's answer amid its work, with the display maybe
    // held.) True where the system does not tell.
    bool WaitsForEvents() const {
        std::ifstream call("/proc/" + std::to_string(pid_) + "/syscall");
        long number = -1;
        if (!(call >> number)) return true;
        return number == SYS_pselect6 || number == SYS_select;
    }

    pid_t pid_ = -1;
    std::string home_;
    std::vector<xcb_atom_t> rootProperties_; // those on the root window before the start
};
