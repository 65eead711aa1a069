// Linked into the window and OpenGL test programs of the sanitized build only (see
// quelvo_test_suite). The OpenGL client library loads its driver when the first context is made
// and unloads it when the display is closed, which is before the leak check at the process's end.
// The memory the driver's globals still point at then reads as leaked, and what it allocated
// has no module name any suppression could match. Kept mapped to the end, the driver's globals
// are searched like every other library's, and what it really keeps is named by its module
// (tests/support/LeakSuppressions.txt). Every other library is unloaded as usual.

#include <cstring>
#include <dlfcn.h>
#include <link.h>

extern "C" int dlclose(void* handle) noexcept {
    using TClose = int (*)(void*);
    static const TClose next = reinterpret_cast<TClose>(::dlsym(RTLD_NEXT, "dlclose"));
    link_map* map = nullptr;
    if (::dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map != nullptr && map->l_name != nullptr &&
        std::strstr(map->l_name, "/dri/") != nullptr)
        return 0;
    return next(handle);
}
