#pragma once
// Monitors of one X screen, as a desktop of two heads side by side has them: the screen's area
// split into rectangles that the programs on the display read as its monitors (the RandR
// extension's monitor list, which window managers read through its Xinerama answers too). The
// first rectangle is the primary monitor and takes the screen's output; the others are monitors
// without one. Set after the display has started and before anything else connects to it: the
// connection that set them stays open until this object goes, because the server starts afresh,
// and forgets them, when its last client leaves.

#include <X11/extensions/randr.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/uio.h>
#include <vector>

struct TMonitorArea {
    int16_t Left = 0;
    int16_t Top = 0;
    uint16_t Width = 0;
    uint16_t Height = 0;
};

class TDisplayMonitors {
public:
    TDisplayMonitors() = default;
    TDisplayMonitors(const TDisplayMonitors&) = delete;
    TDisplayMonitors& operator=(const TDisplayMonitors&) = delete;
    ~TDisplayMonitors() {
        if (connection_ != nullptr) xcb_disconnect(connection_);
    }

    // Splits the screen of the display that DISPLAY names into `monitors`, the first the primary
    // one; false, with why in `error`, when the display does not then list exactly those.
    bool Split(const std::vector<TMonitorArea>& monitors, std::string& error) {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_) != 0) {
            error = "no display";
            return false;
        }
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        xcb_query_extension_reply_t* extension =
            xcb_query_extension_reply(connection_, xcb_query_extension(connection_, 5, "RANDR"), nullptr);
        const bool present = extension != nullptr && extension->present != 0;
        if (present) major_ = extension->major_opcode;
        std::free(extension);
        if (!present) {
            error = "the display has no RandR extension";
            return false;
        }
        // Monitors came with RandR 1.5; the server answers a client by the version it names.
        const TQueryVersion query{major_, X_RRQueryVersion, 3, 1, 6};
        std::free(Reply(&query, sizeof query));
        const std::vector<uint32_t> outputs = FirstMonitorsOutputs();
        if (outputs.empty()) {
            error = "the display lists no monitor with an output";
            return false;
        }
        for (size_t i = 0; i < monitors.size(); ++i) {
            const std::string name = "HEAD-" + std::to_string(i + 1);
            TSetMonitor request{};
            request.Major = major_;
            request.Minor = X_RRSetMonitor;
            request.Window = root_;
            request.Name = Atom(name);
            request.Primary = i == 0 ? 1 : 0;
            request.OutputCount = i == 0 ? 1 : 0;
            request.Length = static_cast<uint16_t>(sizeof(TSetMonitor) / 4 - (i == 0 ? 0 : 1));
            request.Left = monitors[i].Left;
            request.Top = monitors[i].Top;
            request.Width = monitors[i].Width;
            request.Height = monitors[i].Height;
            // 96 pixels per inch.
            request.WidthMillimetres = monitors[i].Width * 254u / 960u;
            request.HeightMillimetres = monitors[i].Height * 254u / 960u;
            request.Output = outputs.front();
            xcb_generic_error_t* failure =
                xcb_request_check(connection_, {Send(&request, request.Length * 4u, true)});
            if (failure != nullptr) {
                error = "monitor " + name + " refused with error " + std::to_string(failure->error_code);
                std::free(failure);
                return false;
            }
        }
        if (MonitorCount() != monitors.size()) {
            error = "the display lists " + std::to_string(MonitorCount()) + " monitors, not " +
                    std::to_string(monitors.size());
            return false;
        }
        return true;
    }

private:
    // The requests as the protocol lays them out.
    struct TQueryVersion {
        uint8_t Major, Minor;
        uint16_t Length;
        uint32_t MajorVersion, MinorVersion;
    };
    struct TGetMonitors {
        uint8_t Major, Minor;
        uint16_t Length;
        uint32_t Window;
        uint8_t ActiveOnly, Unused1;
        uint16_t Unused2;
    };
    struct TSetMonitor {
        uint8_t Major, Minor;
        uint16_t Length;
        uint32_t Window;
        uint32_t Name;
        uint8_t Primary, Automatic;
        uint16_t OutputCount;
        int16_t Left, Top;
        uint16_t Width, Height;
        uint32_t WidthMillimetres, HeightMillimetres;
        uint32_t Output; // only with an output
    };
    static_assert(sizeof(TQueryVersion) == 12 && sizeof(TGetMonitors) == 12 && sizeof(TSetMonitor) == 36);
    // The answer to GetMonitors: a header, then each monitor (24 bytes and its outputs).
    static constexpr size_t kReplyHeader = 32;
    static constexpr size_t kMonitorCountAt = 12;
    static constexpr size_t kMonitorInfo = 24;
    static constexpr size_t kOutputCountAt = 6;

    unsigned Send(const void* request, size_t size, bool noReply) {
        iovec parts[3];
        parts[2].iov_base = const_cast<void*>(request);
        parts[2].iov_len = size;
        xcb_protocol_request_t kind{1, nullptr, 0, static_cast<uint8_t>(noReply ? 1 : 0)};
        // The library may use the two parts before the request's own.
        return xcb_send_request(connection_, XCB_REQUEST_RAW | XCB_REQUEST_CHECKED, parts + 2, &kind);
    }
    uint8_t* Reply(const void* request, size_t size) {
        xcb_generic_error_t* failure = nullptr;
        void* reply = xcb_wait_for_reply(connection_, Send(request, size, false), &failure);
        std::free(failure);
        return static_cast<uint8_t*>(reply);
    }
    uint8_t* Monitors() {
        const TGetMonitors request{major_, X_RRGetMonitors, 3, root_, 1, 0, 0};
        return Reply(&request, sizeof request);
    }
    static uint32_t Read32(const uint8_t* at) {
        uint32_t value = 0;
        std::memcpy(&value, at, 4);
        return value;
    }
    size_t MonitorCount() {
        uint8_t* reply = Monitors();
        const size_t count = reply != nullptr ? Read32(reply + kMonitorCountAt) : 0;
        std::free(reply);
        return count;
    }
    std::vector<uint32_t> FirstMonitorsOutputs() {
        uint8_t* reply = Monitors();
        std::vector<uint32_t> outputs;
        if (reply != nullptr && Read32(reply + kMonitorCountAt) > 0) {
            const uint8_t* monitor = reply + kReplyHeader;
            uint16_t count = 0;
            std::memcpy(&count, monitor + kOutputCountAt, 2);
            for (uint16_t i = 0; i < count; ++i) outputs.push_back(Read32(monitor + kMonitorInfo + 4u * i));
        }
        std::free(reply);
        return outputs;
    }
    uint32_t Atom(const std::string& name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.c_str()),
            nullptr);
        const uint32_t atom = reply != nullptr ? reply->atom : 0;
        std::free(reply);
        return atom;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    uint8_t major_ = 0;
};
